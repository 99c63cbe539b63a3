#pragma once

#include "library/ScreenshotGrid.h"

#include <QWidget>

namespace glimpsehold {

class SavedGroupHeader;
class ShellIconButton;

/// One saved folder in the Saved section: a rounded card holding the group's
/// header and folder button and, while the group is expanded, a grid of the
/// folder's screenshots. The card draws its state (highlighted after a
/// reveal, lit while a collapsed group is under the pointer) and asks the
/// Saved view to toggle, to show the folder, and tells when the pointer
/// comes and goes.
class SavedGroupCard final : public QWidget {
    Q_OBJECT
public:
    /// How the card is drawn, first match wins.
    enum class Look { highlighted, hovered, normal };
    [[nodiscard]] static Look look(bool highlighted, bool hovered, bool expanded);

    /// `records` is the folder's list in the Saved section's model; it outlives the card.
    SavedGroupCard(ScreenshotGrid::Models models, ScreenshotGrid::Behaviour behaviour, const SavedFolderGroup &group,
                   LibraryItemModel &records, QWidget *parent = nullptr);

    [[nodiscard]] const QString &folderPath() const { return m_folderPath; }
    [[nodiscard]] SavedGroupHeader *header() const { return m_header; }
    [[nodiscard]] ShellIconButton *folderButton() const { return m_folderButton; }
    /// The folder's screenshots; none while collapsed.
    [[nodiscard]] ScreenshotGrid *grid() const { return m_grid; }
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }

    void setGroup(const SavedFolderGroup &group);
    void setExpanded(bool expanded);
    void setHovered(bool hovered);
    void setHighlighted(bool highlighted);

signals:
    void toggleRequested();
    void showFolderRequested();
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ScreenshotGrid::Models m_models;
    ScreenshotGrid::Behaviour m_behaviour;
    LibraryItemModel &m_records;
    QString m_folderPath;
    SavedGroupHeader *m_header = nullptr;
    ShellIconButton *m_folderButton = nullptr;
    ScreenshotGrid *m_grid = nullptr;
    bool m_expanded = true;
    bool m_hovered = false;
    bool m_highlighted = false;
};

} // namespace glimpsehold
