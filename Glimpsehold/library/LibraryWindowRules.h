#pragma once

#include "models/PanelResizeRules.h"
#include "services/app/AppRouter.h"

#include <QKeyCombination>
#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

namespace glimpsehold {

/// How the screenshot lists of the library window are laid out.
enum class FileLayout { cards, list };

/// The library window's decisions that need no widget: when the inspector is
/// part of the layout and how wide, which layout the lists take, and the
/// words of the frame's controls.
namespace LibraryWindowRules {

inline constexpr double minimumInspectorWidth = PanelResizeRules::minimumWidth;
inline constexpr double maximumInspectorWidth = PanelResizeRules::maximumWidth;
inline constexpr double defaultInspectorWidth = PanelResizeRules::defaultWidth;

inline constexpr QKeyCombination toggleInspectorKey{Qt::ControlModifier, Qt::Key_B};
inline constexpr QKeyCombination undoRemovalKey{Qt::ControlModifier, Qt::Key_Z};
inline constexpr QKeyCombination findFolderKey{Qt::ControlModifier, Qt::Key_K};
/// What opens the focused control's context menu on keyboards without a Menu key.
inline constexpr QKeyCombination contextMenuKey{Qt::ShiftModifier, Qt::Key_F10};

/// The inspector shows only while the user wants it, a record is selected
/// and the library still holds that record.
[[nodiscard]] bool isInspectorShown(bool wanted, bool selectedRecordExists);

/// The width the inspector is shown at: the stored width kept within
/// 240…480; a stored value that is no number at all (NaN, an infinity)
/// shows the default 300. The stored value itself is never corrected.
[[nodiscard]] double shownInspectorWidth(double stored);

/// "list" lays every list out as rows; any other value, as cards.
[[nodiscard]] FileLayout fileLayout(const QString &stored);
/// What the setting stores for a layout.
[[nodiscard]] QString rawValue(FileLayout layout);

/// The window's title while a section shows: "Inbox" or "Saved".
[[nodiscard]] QString navigationTitle(LibrarySection section);

/// A shortcut as the interface shows it: "Ctrl+B".
[[nodiscard]] QString keyLabel(QKeyCombination key);

/// The inspector toggle's symbol and help text for the stored wish.
[[nodiscard]] QString inspectorToggleSymbol(bool inspectorVisible);
[[nodiscard]] QString inspectorToggleHelp(bool inspectorVisible);
/// "Go to Folder (Ctrl+K)".
[[nodiscard]] QString goToFolderHelp();

/// Where the missing-files banner's buttons go in a banner whose content
/// (inside its insets) is `width` wide: beside the texts while these keep
/// `textMinimum` for themselves; else under the texts, in a row while the
/// buttons fit there, else one under the other. Nothing is ever cut off.
enum class BannerButtons { beside, belowInARow, belowStacked };
struct BannerMeasures {
    int lead = 0;          // the symbol and its spacing, before the texts
    int spacing = 0;       // between the items of a row
    int gap = 0;           // the least room between the texts and the buttons
    int textMinimum = 0;   // the texts' least width beside the buttons
    QList<int> buttons;    // each button's width
};
[[nodiscard]] BannerButtons bannerButtons(int width, const BannerMeasures &measures);

/// The parts of the window in the order the Tab key goes through them.
enum class WindowPart { topBar, rail, section, inspector, statusBar };
/// One control the Tab key stops at: its part and the centre of its frame in the window.
struct FocusStop {
    WindowPart part = WindowPart::topBar;
    QPoint centre;
};
/// Where Tab (`forward`) or Shift+Tab moves the focus from the stop
/// `current` (none: from outside every stop): part by part, each part read
/// line by line from the top and leading to trailing on a line; after the
/// last stop comes the first again. None when there is no stop.
[[nodiscard]] std::optional<qsizetype> nextFocusStop(const QList<FocusStop> &stops, std::optional<qsizetype> current,
                                                     bool forward);

/// The rail's count on the Inbox button: plain digits, none below 1.
[[nodiscard]] std::optional<QString> badgeText(qsizetype count);

} // namespace LibraryWindowRules
} // namespace glimpsehold
