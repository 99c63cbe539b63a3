#pragma once

#include "library/LibraryWindowRules.h"
#include "services/library/LibraryModel.h"

#include <QWidget>

#include <optional>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPushButton;

namespace glimpsehold {

class MiniSpinner;

/// The orange notice at the top of the Saved section while saved files are
/// missing: how many, and two ways to deal with all of them at once. "Restore
/// Files" writes each missing PNG again from the library's copy (never over a
/// file), "Remove from Library…" removes those records once the user agrees.
/// An outcome that went partly wrong replaces the explanation and stays.
class MissingFilesBanner final : public QWidget {
    Q_OBJECT
public:
    explicit MissingFilesBanner(LibraryModel &library, QWidget *parent = nullptr);

    /// "1 saved screenshot can’t be found", "3 saved screenshots can’t be found".
    [[nodiscard]] static QString title(qsizetype count);
    [[nodiscard]] static QString explanation();
    /// "Remove 3 missing screenshots from the library?"
    [[nodiscard]] static QString removalQuestion(qsizetype count);
    [[nodiscard]] static QString removalMessage();
    /// "Restored 2. Couldn’t restore 1: …" after a restore with failures; none without.
    [[nodiscard]] static std::optional<QString> restoreSummary(const LibraryModel::RestoreOutcome &outcome);

    [[nodiscard]] QPushButton *restoreButton() const { return m_restore; }
    [[nodiscard]] QPushButton *removeButton() const { return m_remove; }
    [[nodiscard]] QString titleText() const;
    [[nodiscard]] QString explanationText() const;
    [[nodiscard]] bool isWorking() const { return m_isWorking; }
    /// Where the buttons stand now, by the banner's width.
    [[nodiscard]] LibraryWindowRules::BannerButtons arrangement() const;

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void restoreAll();
    void removeAll(qsizetype count);
    QCoro::Task<> runRemoval(QList<QUuid> ids);
    void setWorking(bool working);
    void setResult(const QString &text);
    void arrange();

    LibraryModel &m_library;
    bool m_isWorking = false;
    std::optional<QString> m_result;
    QLabel *m_title = nullptr;
    QLabel *m_explanation = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_remove = nullptr;
    MiniSpinner *m_spinner = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_buttons = nullptr;
    QBoxLayout *m_buttonRow = nullptr;
    LibraryWindowRules::BannerButtons m_arrangement = LibraryWindowRules::BannerButtons::beside;
};

} // namespace glimpsehold
