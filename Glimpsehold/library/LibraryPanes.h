#pragma once

#include "services/app/AppRouter.h"

#include <functional>

class QWidget;

namespace glimpsehold {

struct AppContext;
class LibraryWindowSettings;

/// What the library window hosts in the places the section views, the
/// inspector and its resize handle fill. The window lays them out, gives the
/// inspector its width and shows or hides it; each view follows the models
/// itself. Start-up passes the real ones, tests their own.
struct LibraryPanes {
    /// A section's content (the Inbox or Saved view), made each time that
    /// section is shown; the settings tell the lists' layout.
    std::function<QWidget *(LibrarySection, LibraryWindowSettings &)> makeSection;
    /// The inspector's content, made once; it shows the router's selection.
    std::function<QWidget *()> makeInspector;
    /// The strip between the section and the inspector, made once, or none
    /// for a plain gap. It writes the width to the settings and calls
    /// `collapse` to hide the inspector.
    std::function<QWidget *(LibraryWindowSettings &, std::function<void()> collapse)> makeResizeHandle;

    /// The views of the app over its models.
    [[nodiscard]] static LibraryPanes standard(const AppContext &context);
};

} // namespace glimpsehold
