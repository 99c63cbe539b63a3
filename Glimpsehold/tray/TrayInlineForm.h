#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace glimpsehold {

class LibraryModel;
class ThumbnailView;
class TrayHintLine;
class TrayHoverButton;
class TraySaveSession;

/// One folder of the inline form's list: its name over the folder it is in,
/// checked when it is the destination. The whole row is one button.
class TrayFolderRow final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowHeight = 32;

    TrayFolderRow(const QString &folder, QWidget *parent = nullptr);
    [[nodiscard]] const QString &folder() const { return m_folder; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    [[nodiscard]] QSize sizeHint() const override { return {200, rowHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_folder;
    bool m_selected = false;
};

/// The accent-filled Save button of the inline form.
class TraySaveButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit TraySaveButton(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// The tray's inline Name & Save form, in place of the captures while a save
/// session is open: the name (one, or shared by several), the folder list,
/// Back and Save, then the success card until the tray closes the form. It
/// writes only the session's name and destination; everything else goes to
/// the three actions.
class TraySaveView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> cancel;
        std::function<void()> save;
        std::function<void()> chooseFolder;
    };

    TraySaveView(QSharedPointer<TraySaveSession> session, LibraryModel &library, Actions actions,
                 QWidget *parent = nullptr);
    ~TraySaveView() override;

    /// The session shown: a new one needs a new form.
    [[nodiscard]] const QSharedPointer<TraySaveSession> &session() const { return m_session; }
    [[nodiscard]] QLineEdit *nameField() const { return m_name; }
    [[nodiscard]] QAbstractButton *saveButton() const { return m_save; }
    [[nodiscard]] QAbstractButton *backButton() const;
    [[nodiscard]] QScrollArea *folderList() const { return m_folders; }
    [[nodiscard]] QList<TrayFolderRow *> folderRows() const { return m_rows; }
    [[nodiscard]] bool showsSuccess() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildFolders();

    QSharedPointer<TraySaveSession> m_session;
    LibraryModel &m_library;
    Actions m_actions;
    QStackedLayout *m_pages;
    QWidget *m_editor;
    ThumbnailView *m_preview;
    QLabel *m_title;
    QLineEdit *m_name;
    TrayHintLine *m_hint;
    TrayHoverButton *m_chooseFirstFolder;
    QScrollArea *m_folders;
    QVBoxLayout *m_rowsLayout;
    QList<TrayFolderRow *> m_rows;
    QLabel *m_error;
    TrayHoverButton *m_back;
    QProgressBar *m_progress;
    TraySaveButton *m_save;
    QLabel *m_savedTitle;
    QLabel *m_savedFolder;
    bool m_focusedOnce = false;
    bool m_refocusName = false;
};

} // namespace glimpsehold
