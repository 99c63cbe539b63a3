#pragma once

#include "models/ScreenshotRecord.h"

#include <QAbstractButton>

#include <functional>

namespace glimpsehold {

class ThumbnailView;

/// The head of a saved folder group: the folder's icon, name and path, the
/// newest screenshots as a filmstrip while the group is collapsed, and a
/// chevron. One button: a click anywhere on it asks to expand or collapse.
/// It draws what it is told; the Saved view keeps the expansion and hover.
class SavedGroupHeader final : public QAbstractButton {
    Q_OBJECT
public:
    /// Around its content, the room its focus ring takes: the ring never
    /// crosses the icon or the chevron. The group's card lets it reach this
    /// far into its padding.
    static constexpr int focusRoom = 5;

    /// `originalPath` gives a record's image in the library.
    SavedGroupHeader(std::function<QString(const ScreenshotRecord &)> originalPath, QWidget *parent = nullptr);

    void setGroup(const SavedFolderGroup &group);
    void setExpanded(bool expanded);
    void setHovered(bool hovered);
    void setReduceMotion(bool reduceMotion);

    [[nodiscard]] bool isExpanded() const { return m_expanded; }
    /// The thumbnails the filmstrip holds (none while expanded); a header too
    /// narrow for them beside the name shows none of them.
    [[nodiscard]] QList<ThumbnailView *> filmstripThumbnails() const;
    /// "+2", empty when there is no badge or no filmstrip.
    [[nodiscard]] QString badgeText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildFilmstrip();
    void placeFilmstrip();
    void describe();
    [[nodiscard]] int filmstripWidth() const;
    [[nodiscard]] int fullFilmstripWidth() const;
    [[nodiscard]] bool isFilmstripShown() const;
    [[nodiscard]] int contentWidth() const;
    [[nodiscard]] int contentHeight() const;
    [[nodiscard]] QRectF chevronFrame() const;

    std::function<QString(const ScreenshotRecord &)> m_originalPath;
    SavedFolderGroup m_group;
    bool m_expanded = true;
    bool m_hovered = false;
    bool m_reduceMotion = false;
    QList<ThumbnailView *> m_thumbnails;
    QString m_badge;
};

} // namespace glimpsehold
