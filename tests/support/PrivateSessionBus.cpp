/*
 * Runs a dbus-daemon as a child process on a socket in a temporary folder and makes it this
 * process's session bus. start() writes the configuration, launches the daemon, reads the address
 * it prints and publishes that in the environment. The destructor ends the daemon.
 */
#include "PrivateSessionBus.h"

#include <QFile>

namespace glimpsehold::test {

namespace {

// Everyone may own and call anything; no service directories, so nothing is
// started on demand.
const char *const configuration = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(2000))
            m_daemon.kill();
        // A killed daemon is waited for too, so that it is gone before the folder with its socket
        // is removed.
        m_daemon.waitForFinished(2000);
    }
}

QString PrivateSessionBus::start()
{
    if (!m_folder.isValid())
        return u"no temporary folder"_qs;
    QFile config(m_folder.filePath(u"session.conf"_qs));
    if (!config.open(QIODevice::WriteOnly)
        || config.write(QString::fromLatin1(configuration).arg(m_folder.path()).toUtf8()) < 0)
        return u"cannot write the bus configuration"_qs;
    // Closing writes out what QFile still buffers; the daemon must find the whole file.
    config.close();

    // --nofork keeps the bus in the very process m_daemon holds, so the destructor can end it.
    m_daemon.start(u"dbus-daemon"_qs, {u"--config-file"_qs, config.fileName(), u"--nofork"_qs, u"--nopidfile"_qs,
                                       u"--print-address=1"_qs});
    if (!m_daemon.waitForStarted(5000))
        return u"dbus-daemon did not start (scripts/setup installs it): "_qs + m_daemon.errorString();
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(5000))
            return u"dbus-daemon printed no address: "_qs + QString::fromLocal8Bit(m_daemon.readAllStandardError());
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    return {};
}

} // namespace glimpsehold::test
