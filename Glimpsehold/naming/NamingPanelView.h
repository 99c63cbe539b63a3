#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace glimpsehold {

class DestinationRow;
class NamingCoordinator;
class NamingPreview;
class ThemedLabel;
class WarningLine;

/// The content of the "Name Screenshot" panel: a scrolling form for the
/// record on screen (preview, name, destination, note, failure line) over a
/// footer with "Name Later", copy and "Save". It shows the coordinator's state
/// and forwards what the user does; with no record on screen it is empty.
/// Return is Save wherever the focus is, except in the note, which keeps it
/// for new lines; Esc is "Name Later". The name is selected whenever the
/// panel puts the focus into its field.
class NamingPanelView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString namePlaceholder = u"e.g. Login page — validation error"_qs;
    static inline const QString noteCaption = u"Notes are kept in Glimpsehold’s library, not inside the PNG."_qs;

    explicit NamingPanelView(NamingCoordinator &naming, QWidget *parent = nullptr);
    ~NamingPanelView() override;

    /// "%lld more waiting".
    [[nodiscard]] static QString waitingText(qsizetype count);

    // What the panel shows, for tests and accessibility checks.
    [[nodiscard]] QWidget *form() const { return m_form; }
    [[nodiscard]] NamingPreview *preview() const { return m_preview; }
    [[nodiscard]] QLineEdit *nameField() const { return m_nameField; }
    [[nodiscard]] ThemedLabel *nameProblem() const { return m_nameProblem; }
    [[nodiscard]] DestinationRow *destinationRow() const { return m_destination; }
    [[nodiscard]] QToolButton *noteToggle() const { return m_noteToggle; }
    [[nodiscard]] QPlainTextEdit *noteEditor() const { return m_noteEditor; }
    [[nodiscard]] WarningLine *errorLine() const { return m_errorLine; }
    [[nodiscard]] QLabel *errorText() const;
    [[nodiscard]] QPushButton *nameLaterButton() const { return m_nameLater; }
    [[nodiscard]] ThemedLabel *waitingLabel() const { return m_waiting; }
    [[nodiscard]] ThemedLabel *copiedLabel() const { return m_copied; }
    [[nodiscard]] QPushButton *copyButton() const { return m_copy; }
    [[nodiscard]] QPushButton *saveButton() const { return m_save; }
    [[nodiscard]] bool isNoteShown() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildForm();
    QWidget *buildNameSection();
    QWidget *buildNoteSection();
    QWidget *buildFooter();

    void recordChanged();
    void draftNameChanged();
    void draftNoteChanged();
    void errorChanged();
    void savingChanged();
    void copyConfirmationChanged();
    void pendingCountChanged();
    void focusName();
    void setNoteShown(bool shown);
    void tintCopyIcon();

    NamingCoordinator &m_naming;
    std::optional<QUuid> m_shownRecordID;
    QWidget *m_form = nullptr;
    QScrollArea *m_scroll = nullptr;
    NamingPreview *m_preview = nullptr;
    QLineEdit *m_nameField = nullptr;
    ThemedLabel *m_nameProblem = nullptr;
    DestinationRow *m_destination = nullptr;
    QToolButton *m_noteToggle = nullptr;
    QWidget *m_noteBody = nullptr;
    bool m_noteShown = false;
    QPlainTextEdit *m_noteEditor = nullptr;
    WarningLine *m_errorLine = nullptr;
    QPushButton *m_nameLater = nullptr;
    ThemedLabel *m_waiting = nullptr;
    ThemedLabel *m_copied = nullptr;
    QPropertyAnimation *m_copiedFade = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_spinner = nullptr;
};

} // namespace glimpsehold
