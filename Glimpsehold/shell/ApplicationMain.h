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

/// What main() returns after runGlimpsehold(): `code`, unless background
/// work still runs past the quit's bound; then the process leaves at once
/// with `code`, so no worker sees the process's statics destroyed under it.
int leaveAfterRun(int code);

} // namespace glimpsehold
