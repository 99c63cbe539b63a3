#pragma once

#include <QObject>

namespace glimpsehold {

/// Every request to quit (the menus' Quit, Ctrl+Q, the session's end) ends
/// the event loop at once. Qt 6 first asks every window to close and gives
/// up the quit when one stays: the tray only hides itself, and the library
/// window only hides, so a quit would end in hidden windows and a running app.
/// Nothing of ours waits for its window to close: what quitting must finish
/// runs from aboutToQuit. Ctrl+Q quits from every window of ours, not only
/// from the library window whose menu carries it (Settings, the naming
/// window, an alert).
class QuitAtOnce final : public QObject {
    Q_OBJECT
public:
    /// Watches the application object while this lives.
    explicit QuitAtOnce(QObject *parent = nullptr);
    ~QuitAtOnce() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace glimpsehold
