#pragma once

// An Xvfb of its own for a bench: started on a free display number (or the
// one GLIMPSEHOLD_BENCH_DISPLAY names, ":N" or "N"), stopped when this goes.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace glimpsehold::bench {

class VirtualScreen {
public:
    /// `size` as Xvfb takes it: "3840x2160".
    explicit VirtualScreen(const QString &size)
    {
        m_server.setProgram(u"Xvfb"_qs);
        QStringList arguments{u"-displayfd"_qs, u"1"_qs, u"-nolisten"_qs, u"tcp"_qs, u"-screen"_qs, u"0"_qs,
                              size + u"x24"_qs};
        if (QString display = qEnvironmentVariable("GLIMPSEHOLD_BENCH_DISPLAY"); !display.isEmpty())
            arguments.prepend(display.startsWith(u':') ? display : u":"_qs + display);
        m_server.setArguments(arguments);
        m_server.start();
        if (!m_server.waitForStarted(5000) || !m_server.waitForReadyRead(10000)) {
            std::fprintf(stderr, "could not start Xvfb (install the package xvfb)\n");
            return;
        }
        m_display = u":"_qs + QString::fromLatin1(m_server.readLine().trimmed());
    }
    ~VirtualScreen()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    VirtualScreen(const VirtualScreen &) = delete;
    VirtualScreen &operator=(const VirtualScreen &) = delete;

    /// ":N", or empty when the server did not start.
    [[nodiscard]] const QString &display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};

} // namespace glimpsehold::bench
