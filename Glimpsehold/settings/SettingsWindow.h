#pragma once

#include "settings/SettingsView.h"

#include <QPointer>

namespace glimpsehold {

/// Owns the one Settings window: built on the first open(), kept when the
/// user closes it, brought back on every later open(). The window goes with
/// the first of its four sources to go, so it never outlives what it shows.
class SettingsWindow final {
public:
    explicit SettingsWindow(SettingsView::Sources sources);
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow &) = delete;
    SettingsWindow &operator=(const SettingsWindow &) = delete;

    /// Builds the window when there is none, restores it when minimised,
    /// and raises it as the active window. Does nothing once a source went.
    void open();

    /// The window; none before the first open() or after a source went.
    [[nodiscard]] QWidget *window() const { return m_window; }
    [[nodiscard]] SettingsView *view() const { return m_view; }

private:
    void build();

    SettingsView::Sources m_sources;
    QPointer<QWidget> m_window;
    QPointer<SettingsView> m_view;
    bool m_sourceWent = false;
};

} // namespace glimpsehold
