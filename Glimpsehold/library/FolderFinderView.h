#pragma once

#include "looks/ThumbnailView.h"
#include "services/folderfinder/FolderFinderListModel.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;

namespace glimpsehold {

class FolderFinderDelegate;
class FolderFinderModel;
class LibraryModel;

/// The folder finder's card, hanging from the top of its panel: the search
/// field, the folders it finds (at most six rows in sight, the rest
/// scrolled), and a line of key hints. It shows the shared model and tells
/// the user's choice through its three callbacks; the keys of the field and
/// the listing come from the pure rules beside the model.
class FolderFinderView final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool translucent = false; // the desktop shows through: fades and a shadow
        bool reduceMotion = false;
        QString home;             // written "~" in the paths shown
        ThumbnailView::Loader thumbnails;
    };

    FolderFinderView(FolderFinderModel &model, LibraryModel &library, Options options, QWidget *parent = nullptr);

    /// Reveal the folder in the library window (Enter, a click).
    std::function<void(const QString &)> onChoose;
    /// Show it in the file manager (Ctrl+Enter).
    std::function<void(const QString &)> onReveal;
    /// Close the finder (Esc).
    std::function<void()> onCancel;
    /// Ctrl+K: what it does everywhere in the app.
    std::function<void()> onToggle;

    /// Shows the model's shown state at once, stopping any motion.
    void settle();

    static constexpr QSize panelSize{660, 498};
    static constexpr int cardInset = 30;
    static constexpr int cardWidth = 600;
    static constexpr int cornerRadius = 20;

    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] QLabel *noRowsLine() const { return m_noRows; }
    [[nodiscard]] QLabel *folderCount() const { return m_count; }
    [[nodiscard]] QWidget *listArea() const { return m_listArea; }
    [[nodiscard]] QWidget *card() const { return m_card; }
    [[nodiscard]] FolderFinderListModel &rows() { return m_rows; }

signals:
    /// The card moved or changed height (the panel's outline follows it).
    void cardGeometryChanged(const QRect &card);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void listingChanged();
    void restyle();
    void move(int step);
    void activateSelection(bool reveal);
    void showProgress(double progress);

    FolderFinderModel &m_model;
    Options m_options;
    FolderFinderListModel m_rows;
    FolderFinderDelegate *m_delegate;
    QWidget *m_card;
    QLineEdit *m_field;
    QLabel *m_count;
    QWidget *m_listArea; // dividers, list or its line, footer
    QListView *m_list;
    QLabel *m_noRows;
    QVariantAnimation m_shown;
    QVariantAnimation m_rowsCascade; // its running time drives every row's own motion
    double m_progress = 0; // 0 hidden, 1 shown
};

} // namespace glimpsehold
