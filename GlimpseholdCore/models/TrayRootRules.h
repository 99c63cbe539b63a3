#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>

namespace glimpsehold {

/// How one tray panel's root view composes its layers: which header and
/// closed form each kind of panel shows, what the open body holds, the rim,
/// the drop highlight and the fades, and which drops it takes.
namespace TrayRootRules {

/// The top band of the open tray.
enum class HeaderZone {
    /// Top-centre: a clear band as tall as the drawn notch, then the plain header.
    drawnNotchThenHeader,
    /// The wings beside a camera notch.
    notchWings,
    /// Floating, or an attached tray without notch geometry.
    plainHeader,
};
[[nodiscard]] HeaderZone headerZone(bool isArtificialNotch, qreal notchHeight);

/// The closed form.
enum class CompactForm { notch, islandIcon, plainHeader };
[[nodiscard]] CompactForm compactForm(qreal notchHeight, bool isMovable);

/// What the open tray's body shows.
struct Body {
    bool showsSaveForm = false;
    bool showsFooter = true;
    friend bool operator==(const Body &, const Body &) = default;
};
/// The inline form takes the place of the captures and the footer.
[[nodiscard]] Body body(bool hasSaveSession);

/// A closed notch shows no rim; everything else does.
[[nodiscard]] bool showsRim(bool isCollapsed, bool isNotched);
/// A file drag from elsewhere: the tray's own tiles hovering it show nothing.
[[nodiscard]] bool showsDropHighlight(bool isDropTargeted, int draggingCount);

/// The fade of the open layer: quick out when collapsing, slower in.
[[nodiscard]] int expandedFadeMilliseconds(bool collapsing);
/// The closed form fades the same way both ways.
inline constexpr int compactFadeMilliseconds = 120;

/// The local files among dropped URLs, in drop order, each made a path by
/// `localPath` (FileNames::fromUrl keeps any name's bytes whole).
[[nodiscard]] QStringList droppedFiles(const QList<QUrl> &urls, const std::function<QString(const QUrl &)> &localPath);
/// A file drag may hover the tray (it highlights); a drop is taken only with
/// files in it and no inline form open.
[[nodiscard]] bool acceptsDrop(bool hasSaveSession, const QStringList &files);

/// A capture arriving at the floating island makes it pulse: a new id, in
/// floating mode only.
[[nodiscard]] bool pulses(bool isMovable, const QList<QUuid> &before, const QList<QUuid> &after);

} // namespace TrayRootRules

} // namespace glimpsehold
