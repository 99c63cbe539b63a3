#pragma once

#include <functional>

namespace glimpsehold {

class GlimpseholdApp;

/// Names the app to the desktop (its windows' class, its desktop entry),
/// gives every window the brand icon and keeps the app running without a
/// window. Run right after the QApplication is made.
void configureApplication();

/// The whole run of the app: one instance per user, the application object,
/// the system-tray item, the launch notification and the event loop.
/// `started` runs once the app is built (tests observe the running app).
int runGlimpsehold(int argc, char *argv[], const std::function<void(GlimpseholdApp &)> &started = {});

} // namespace glimpsehold
