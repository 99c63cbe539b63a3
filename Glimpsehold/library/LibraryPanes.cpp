/*
 * Builds the factories that give the library window its real views. Each call makes a new widget
 * over the models of the one AppContext. The factories hold that context by reference, so it must
 * outlive the returned LibraryPanes and every copy of its functions.
 */
#include "library/LibraryPanes.h"

#include "library/InboxView.h"
#include "library/InspectorView.h"
#include "library/LibraryWindowSettings.h"
#include "library/PanelResizeHandle.h"
#include "library/SavedView.h"
#include "platform/desktop/FileManager.h"
#include "services/naming/NamingCoordinator.h"
#include "shared/AppContext.h"

#include <QDir>

namespace glimpsehold {

namespace {

// "Name & Save…": the record in the naming window, when start-up made one.
std::function<void(const QUuid &)> openInNamingWindow(const AppContext &context)
{
    // An empty function tells the views that there is no naming window to open.
    if (!context.naming)
        return {};
    // The weak pointer keeps a view from extending the coordinator's life; once that is gone, the
    // call does nothing.
    return [naming = std::weak_ptr(context.naming)](const QUuid &id) {
        if (const auto coordinator = naming.lock())
            coordinator->open(id);
    };
}

} // namespace

LibraryPanes LibraryPanes::standard(const AppContext &context)
{
    LibraryPanes panes;
    panes.makeSection = [&context](LibrarySection section, LibraryWindowSettings &settings) -> QWidget * {
        const ScreenshotGrid::Models models{*context.library, *context.router, *context.textRecognition, settings};
        if (section == LibrarySection::saved)
            return new SavedView(models, context.preferences(), SavedView::Desktop::system());
        return new InboxView(models, openInNamingWindow(context));
    };
    panes.makeInspector = [&context]() -> QWidget * {
        InspectorView::Surroundings surroundings;
        surroundings.openNaming = openInNamingWindow(context);
        surroundings.showInFileManager = &FileManager::reveal;
        surroundings.home = QDir::homePath();
        return new InspectorView(*context.library, *context.router, std::move(surroundings));
    };
    panes.makeResizeHandle = [](LibraryWindowSettings &settings, std::function<void()> collapse) -> QWidget * {
        // Both lambdas refer to the settings object itself, so the handle reads the current width
        // and writes back to the same place. The settings must outlive the handle.
        PanelResizeHandle::WidthBinding width{[&settings] { return settings.inspectorWidth(); },
                                              [&settings](double value) { settings.setInspectorWidth(value); }};
        return new PanelResizeHandle(std::move(width), true, std::move(collapse));
    };
    return panes;
}

} // namespace glimpsehold
