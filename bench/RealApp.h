#pragma once

// The real app, started as a user starts it, for the benches that measure it
// from outside: its process with folders of its own, the windows it maps, a
// full-screen desktop beneath it, the keys a person presses, and a child
// process of the bench on an Xvfb of its own.

#include "platform/x11/X11Connection.h"

#include "VirtualScreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace glimpsehold::bench {

inline QString appPath()
{
    const QString configured = qEnvironmentVariable("GLIMPSEHOLD_APP");
    return configured.isEmpty() ? QCoreApplication::applicationDirPath() + u"/../Glimpsehold/glimpsehold"_qs
                                : configured;
}

inline bool waitUntil(const std::function<bool()> &done, int seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

inline qsizetype occurrences(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count(text) : 0;
}

// The app's environment: settings and runtime folders in `home`, and `library` as its library.
inline QProcessEnvironment appEnvironment(const QString &library, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home + u'/' + QString::fromLatin1(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QString::fromLatin1(name), folder);
    }
    environment.insert(u"GLIMPSEHOLD_DATA_DIR"_qs, library);
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    return environment;
}

// The app, with settings and runtime folders of its own and `library` as its library.
class App {
public:
    /// With `textLog`, what the app logs goes there instead of to the bench's
    /// own error output, with a line for each text it reads (textsReadIn()).
    App(const QString &library, const QString &home, const QString &textLog = {})
    {
        QProcessEnvironment environment = appEnvironment(library, home);
        if (!textLog.isEmpty()) {
            environment.insert(u"QT_LOGGING_RULES"_qs, u"local.glimpsehold.native.textrecognition.debug=true"_qs);
            m_process.setStandardErrorFile(textLog);
        } else {
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(appPath(), {});
        if (!m_process.waitForStarted(10000))
            qFatal("could not start %s", qPrintable(appPath()));
    }
    ~App()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    /// The resident memory of the kind `field` of /proc/PID/status ("VmRSS", "RssAnon", …).
    [[nodiscard]] double residentMegabytes(const QByteArray &field = "VmRSS") const
    {
        QFile status(u"/proc/%1/status"_qs.arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
        }
        return -1;
    }
    /// Starts the app's peak resident memory ("VmHWM") afresh from what it holds now.
    void resetPeak() const
    {
        QFile clear(u"/proc/%1/clear_refs"_qs.arg(m_process.processId()));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    void printResidentParts(const char *when) const
    {
        std::printf("resident %s: %.1f MB (heap and stacks %.1f, files %.1f, shared memory %.1f)\n", when,
                    residentMegabytes(), residentMegabytes("RssAnon"), residentMegabytes("RssFile"),
                    residentMegabytes("RssShmem"));
    }

private:
    QProcess m_process;
};

// Watches the root for top-level windows being mapped and tells when one of
// them shows anything but the empty root.
class PaintWatch {
public:
    PaintWatch()
    {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x.get(), m_x.root(), XCB_CW_EVENT_MASK, &mask);
        // The pointer waits in a corner. A window that opens under it shows the
        // card beneath it hovered, a little larger, and that would count as a
        // thumbnail still being painted.
        xcb_warp_pointer(m_x.get(), XCB_WINDOW_NONE, m_x.root(), 0, 0, 0, 0, 0, 0);
        X11Reply<xcb_get_image_reply_t> corner(xcb_get_image_reply(
            m_x.get(), xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, m_x.root(), 0, 0, 1, 1, ~0u), nullptr));
        if (corner)
            std::memcpy(&m_empty, xcb_get_image_data(corner.get()), sizeof m_empty);
    }

    /// The top-level windows mapped so far.
    [[nodiscard]] const std::vector<xcb_window_t> &mapped() const { return m_mapped; }

    /// The pixels of every mapped window that have the colour `rgb`.
    [[nodiscard]] qsizetype pixelsOf(std::uint32_t rgb)
    {
        qsizetype count = 0;
        for (const xcb_window_t window : m_mapped) {
            forEachPixel(window, [&](const std::uint32_t *pixels, int n) {
                count += std::count_if(pixels, pixels + n, [rgb](std::uint32_t p) { return (p & 0xffffff) == rgb; });
            });
        }
        return count;
    }

    /// How many times a top-level window has been mapped so far.
    [[nodiscard]] std::size_t windowsMapped()
    {
        while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(m_x.get())}) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                m_mapped.push_back(reinterpret_cast<xcb_map_notify_event_t *>(event.get())->window);
        }
        return m_mapped.size();
    }

    [[nodiscard]] bool somethingPainted()
    {
        (void)windowsMapped();
        for (const xcb_window_t window : m_mapped) {
            bool painted = false;
            forEachPixel(window, [&](const std::uint32_t *pixels, int count) {
                painted = std::any_of(pixels, pixels + count, [this](std::uint32_t p) { return (p & 0xffffff) != m_empty; });
            });
            if (painted)
                return true;
        }
        return false;
    }

private:
    template <typename Look>
    void forEachPixel(xcb_window_t window, Look &&look)
    {
        X11Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_x.get(), xcb_get_geometry(m_x.get(), window), nullptr));
        if (!geometry)
            return;
        X11Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            m_x.get(),
            xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
            nullptr));
        if (!image)
            return;
        look(reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image.get())),
             xcb_get_image_data_length(image.get()) / 4);
    }


    X11Connection m_x;
    std::uint32_t m_empty = 0;
    std::vector<xcb_window_t> m_mapped;
};

// A full-screen desktop, so captures cost what a real screen costs.
class Desktop final : public QRasterWindow {
public:
    explicit Desktop(QImage image) : m_image(std::move(image))
    {
        setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }
    void showImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

// A man page in a terminal filling the screen: the text-densest screen people
// capture. `line` is the first line shown, so a run of captures scrolls.
class ManPage {
public:
    ManPage()
    {
        QProcess man;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"MANWIDTH"_qs, u"200"_qs);
        man.setProcessEnvironment(environment);
        man.start(u"man"_qs, {u"-P"_qs, u"cat"_qs, u"bash"_qs});
        if (man.waitForFinished(30000) && man.exitCode() == 0)
            m_lines = QString::fromUtf8(man.readAllStandardOutput()).split(u'\n');
        if (m_lines.size() < 100)
            qFatal("man -P cat bash gave no page (install man-db and the bash manual)");
    }
    [[nodiscard]] QImage screen(QSize size, int line) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(255, 255, 255));
        QPainter p(&image);
        QFont font(u"DejaVu Sans Mono"_qs);
        font.setPixelSize(15);
        p.setFont(font);
        p.setPen(QColor(24, 24, 24));
        const int height = QFontMetrics(font).lineSpacing();
        for (int y = height; y < size.height(); y += height, ++line)
            p.drawText(8, y, m_lines[line % m_lines.size()]);
        return image;
    }

private:
    QStringList m_lines;
};

inline void press(const char *keys)
{
    if (QProcess::execute(u"xdotool"_qs, {u"key"_qs, QString::fromLatin1(keys)}) != 0)
        qFatal("xdotool is not installed (scripts/setup installs it)");
}

/// The `capture`-th capture of the app whose library is `library`: the
/// shortcut, a person's pause once the chooser shows, then `choice` ("s" for
/// the screen under the pointer); returns once its record is in the library
/// document.
inline void captureThroughShortcut(PaintWatch &watch, const QString &library, int capture, const char *choice = "s")
{
    const std::size_t mappedBefore = watch.windowsMapped();
    press("ctrl+alt+super+s");
    // Keys pressed before the chooser is up would go elsewhere.
    if (!waitUntil([&] { return watch.windowsMapped() > mappedBefore; }, 10))
        qFatal("the chooser did not open for capture %d", capture);
    QThread::msleep(300); // a person's pause before choosing
    press(choice);
    const QString document = library + u"/library.json"_qs;
    if (!waitUntil([&] { return occurrences(document, "\"storedFilename\"") >= capture; }, 60))
        qFatal("capture %d was not recorded", capture);
}

/// How many texts an app started with `textLog` has read so far.
inline qsizetype textsReadIn(const QString &textLog)
{
    return occurrences(textLog, "Read the text of");
}

/// How many texts an app started with `textLog` has begun to read so far.
inline qsizetype textsBegunIn(const QString &textLog)
{
    return occurrences(textLog, "Reading the text of");
}

/// How many texts the app's index holds.
inline qsizetype textsRead(const QString &library)
{
    return occurrences(library + u"/text-index.json"_qs, "\"recordID\"");
}

/// Shows `desktop` full screen and waits until the server has drawn it.
inline void showDesktop(QRasterWindow &desktop)
{
    desktop.show();
    waitUntil([&] { return desktop.isExposed(); }, 10);
    QThread::msleep(300);
    QCoreApplication::processEvents();
}

// Runs the measurements `arguments` name in a child on an Xvfb of `size`,
// passing its output on; gives its exit code and the figures it printed.
inline int measureOnScreen(const QString &size, const QStringList &arguments, QHash<QByteArray, double> &figures)
{
    const bench::VirtualScreen screen(size);
    if (screen.display().isEmpty())
        return 1;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_qs, screen.display());
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    environment.remove(u"QT_SCALE_FACTOR"_qs);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{u"--measure"_qs} + arguments);
    const auto passOn = [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            std::fputs(line.constData(), stdout);
            std::fflush(stdout);
            if (line.startsWith("figure: ")) {
                const QList<QByteArray> words = line.mid(8).trimmed().split(' ');
                if (words.size() == 2)
                    figures.insert(words[0], words[1].toDouble());
            }
        }
    };
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(1000);
        passOn();
    }
    passOn();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}

} // namespace glimpsehold::bench
