#pragma once

#include "persistence/PreferenceStore.h"
#include "services/images/DragStaging.h"

#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace glimpsehold {

class AppRouter;
class AppearanceController;
class CapturePlace;
class FinderReconciliation;
class LibraryModel;
class NamingCoordinator;
class ShortcutCenter;
class TextRecognitionCoordinator;
class ThumbnailLoader;
class TrayPlace;

/// What every factory of ShellParts builds from: the settings and shared
/// services, given before anything is built, and the long-lived objects in
/// the order start-up builds them. A factory sees the objects built before
/// its own; the later ones are still empty. Objects that follow the library
/// subscribe to its signals (recordsAdded, recordsRemoved, recordsUpdated)
/// when they are made.
struct AppContext {
    /// The process environment, read afresh for every store that takes it.
    std::function<QProcessEnvironment()> environment;
    /// The user's own settings: whatever does not follow the data folder.
    std::shared_ptr<UserDefaults> standardDefaults;
    /// The settings that follow the data folder (an isolated suite when
    /// GLIMPSEHOLD_DATA_DIR is set, else the standard settings).
    std::shared_ptr<UserDefaults> dataFolderDefaults;
    /// Every setting of the preference table, over the two above.
    [[nodiscard]] PreferenceStore preferences() const { return PreferenceStore(standardDefaults, dataFolderDefaults); }
    /// Copies dragged out of the app ("Glimpsehold Drag"); purged at launch.
    DragStaging dragStaging{DragStaging::defaultRoot()};
    /// The one thumbnail maker and its cache.
    ThumbnailLoader *thumbnails = nullptr;

    // Built in this order.
    std::shared_ptr<LibraryModel> library;
    /// When the library looks at its saved files again; built with it.
    std::shared_ptr<FinderReconciliation> finderReconciliation;
    std::shared_ptr<CapturePlace> capture;
    std::shared_ptr<NamingCoordinator> naming;
    std::shared_ptr<AppRouter> router;
    std::shared_ptr<TrayPlace> tray;
    std::shared_ptr<TextRecognitionCoordinator> textRecognition;
    std::shared_ptr<AppearanceController> appearance;
    std::shared_ptr<ShortcutCenter> shortcuts;
};

} // namespace glimpsehold
