#pragma once

#include <QObject>

class QSocketNotifier;

namespace glimpsehold {

/// Turns SIGTERM, SIGINT and SIGHUP into QCoreApplication::exit() on the GUI
/// thread, so the work that runs at quit (finishing a pending removal) runs
/// when the session ends or the user presses Ctrl+C too.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace glimpsehold
