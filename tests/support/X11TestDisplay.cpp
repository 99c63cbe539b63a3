/*
 * Gives tests real X11 windows to work against: some made on the test's own connection, some owned
 * by a second process, with openbox to manage them if wanted. X11TestDisplay sends its requests
 * through xcb, which may hold them in a buffer until sync() makes a round trip.
 * FixtureWindowProcess runs the test program again with a flag; runFixtureWindowIfAsked() takes
 * over in that child, and the two talk through its stdin and stdout. The free helpers check
 * frames, keyboard grabs and picture colours.
 */
#include "X11TestDisplay.h"

#include "platform/x11/X11WindowList.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <functional>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace glimpsehold::test {

namespace {

const char fixtureFlag[] = "--fixture-window";

xcb_window_t makeWindow(xcb_connection_t *c, xcb_window_t root, const QRect &rect, QRgb colour)
{
    // The values must stand in the order of their mask bits, back pixel before event mask. The
    // alpha byte is cut off: 0xff3366cc becomes 0x3366cc.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {colour & 0xFFFFFF, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, std::int16_t(rect.x()), std::int16_t(rect.y()),
                      std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // Placed where asked, also under a window manager.
    const std::uint32_t hints[18] = {(1u << 0) | (1u << 2), std::uint32_t(rect.x()), std::uint32_t(rect.y())};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    return window;
}

void setClass(xcb_connection_t *c, xcb_window_t window, const QByteArray &instance, const QByteArray &className)
{
    // WM_CLASS is two strings, each with its own terminating zero, and both zeros count in the
    // length: "files" and "Files" make 12 bytes.
    const QByteArray value = instance + '\0' + className + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        std::uint32_t(value.size()), value.constData());
}

} // namespace

X11TestDisplay::~X11TestDisplay()
{
    if (!m_x.isOpen())
        return;
    // The root window outlives this connection, so properties left on it would mislead the next
    // test. The final sync() has the server handle the clean-up before the connection goes.
    stopActingAsWindowManager();
    for (const xcb_window_t window : std::as_const(m_windows))
        xcb_destroy_window(m_x.get(), window);
    sync();
}

// The window stays unmapped until map(), and the destructor destroys it unless destroy() did so
// earlier.
xcb_window_t X11TestDisplay::createWindow(const QRect &rect, QRgb colour)
{
    const xcb_window_t window = makeWindow(m_x.get(), m_x.root(), rect, colour);
    m_windows.append(window);
    return window;
}

void X11TestDisplay::map(xcb_window_t window)
{
    xcb_map_window(m_x.get(), window);
    sync();
}

void X11TestDisplay::destroy(xcb_window_t window)
{
    xcb_destroy_window(m_x.get(), window);
    // Forgotten here, or the destructor would destroy the same id a second time.
    m_windows.removeAll(window);
    sync();
}

// Replaces the whole property. Like the other property setters it does not wait for the server, so
// call sync() before another client has to see the change.
void X11TestDisplay::setCardinals(xcb_window_t window, const char *property, const QList<std::uint32_t> &values)
{
    xcb_change_property(m_x.get(), XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32,
                        std::uint32_t(values.size()), values.constData());
}

void X11TestDisplay::setWindows(xcb_window_t window, const char *property, const QList<xcb_window_t> &windows)
{
    xcb_change_property(m_x.get(), XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_WINDOW, 32,
                        std::uint32_t(windows.size()), windows.constData());
}

void X11TestDisplay::setAtoms(xcb_window_t window, const char *property, const QList<const char *> &atoms)
{
    QList<xcb_atom_t> values;
    for (const char *name : atoms)
        values.append(atom(name));
    xcb_change_property(m_x.get(), XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_ATOM, 32,
                        std::uint32_t(values.size()), values.constData());
}

void X11TestDisplay::setWmClass(xcb_window_t window, const QByteArray &instance, const QByteArray &className)
{
    setClass(m_x.get(), window, instance, className);
}

void X11TestDisplay::removeProperty(xcb_window_t window, const char *property)
{
    xcb_delete_property(m_x.get(), window, atom(property));
}

void X11TestDisplay::sync()
{
    // The server handles a connection's requests in order, so once this reply is in, the earlier
    // ones have been carried out. The answer itself is of no interest.
    std::free(xcb_get_input_focus_reply(m_x.get(), xcb_get_input_focus(m_x.get()), nullptr));
}

QRect X11TestDisplay::rootGeometry(xcb_window_t window)
{
    // The geometry's own x and y are relative to the parent, which is a frame once a window
    // manager has reparented the window. Translating the window's origin to the root gives the
    // position on the screen. If either request fails the result is a null rectangle.
    auto *geometry = xcb_get_geometry_reply(m_x.get(), xcb_get_geometry(m_x.get(), window), nullptr);
    auto *position = xcb_translate_coordinates_reply(
        m_x.get(), xcb_translate_coordinates(m_x.get(), window, m_x.root(), 0, 0), nullptr);
    const QRect rect = geometry && position ? QRect(position->dst_x, position->dst_y, geometry->width, geometry->height)
                                            : QRect();
    std::free(geometry);
    std::free(position);
    return rect;
}

bool X11TestDisplay::isViewable(xcb_window_t window)
{
    auto *reply = xcb_get_window_attributes_reply(m_x.get(), xcb_get_window_attributes(m_x.get(), window), nullptr);
    // Viewable means that the window and its ancestors are mapped; a mapped window in an unmapped
    // frame does not count.
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

void X11TestDisplay::actAsWindowManager()
{
    // A second call keeps the check window and only sets the properties again.
    if (m_wmCheck == XCB_WINDOW_NONE) {
        m_wmCheck = xcb_generate_id(m_x.get());
        xcb_create_window(m_x.get(), XCB_COPY_FROM_PARENT, m_wmCheck, m_x.root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    // A window manager is recognised by this pair: the root names the check window, and the check
    // window names itself.
    setWindows(m_wmCheck, "_NET_SUPPORTING_WM_CHECK", {m_wmCheck});
    setWindows(m_x.root(), "_NET_SUPPORTING_WM_CHECK", {m_wmCheck});
    sync();
}

void X11TestDisplay::stopActingAsWindowManager()
{
    if (m_wmCheck == XCB_WINDOW_NONE)
        return;
    // This includes properties actAsWindowManager() does not set itself but a test may have put on
    // the root while playing window manager.
    for (const char *property : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW",
                                 "_NET_CURRENT_DESKTOP"})
        removeProperty(m_x.root(), property);
    xcb_destroy_window(m_x.get(), m_wmCheck);
    m_wmCheck = XCB_WINDOW_NONE;
    sync();
}

FixtureWindowProcess::FixtureWindowProcess(const QByteArray &instance, const QByteArray &className, const QRect &rect,
                                           bool namesItsPID)
{
    // The child is this same test program, so its main() must call runFixtureWindowIfAsked(). The
    // eight arguments arrive there as argv[1] to argv[8], in this order.
    m_process.setProgram(QCoreApplication::applicationFilePath());
    m_process.setArguments({QString::fromLatin1(fixtureFlag), QString::fromLatin1(instance),
                            QString::fromLatin1(className), QString::number(rect.x()), QString::number(rect.y()),
                            QString::number(rect.width()), QString::number(rect.height()),
                            namesItsPID ? u"pid"_qs : u"no-pid"_qs});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return;
    // The child prints its window id as one decimal line once the window exists. The wait also
    // ends when 5 s pass without output or the child exits; m_window is then left as it was.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
    }
    bool ok = false;
    const xcb_window_t window = m_process.readLine().trimmed().toUInt(&ok);
    if (ok)
        m_window = window;
}

void FixtureWindowProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // the fixture ends at the end of its input
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(1000);
    m_window = XCB_WINDOW_NONE;
}

namespace {

// Waits, serving the event loop, until `done` holds or 10 s have passed.
bool waitUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

} // namespace

// Returns an empty text when openbox is ready or already running, otherwise what went wrong.
QString OpenboxProcess::start(X11TestDisplay &x)
{
    if (m_process.state() == QProcess::Running)
        return {};
    m_process.setProgram(u"openbox"_qs);
    m_process.setArguments({u"--sm-disable"_qs});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return u"openbox is not installed (scripts/setup installs it)"_qs;
    if (!waitUntil([] { return X11WindowList().hasWindowManager(); }))
        return u"openbox did not announce itself"_qs;
    // openbox announces itself before it handles map requests, and drops
    // those that come too early: ready once it has mapped a probe window.
    const xcb_window_t probe = x.createWindow({0, 0, 60, 60}, 0xff3366cc);
    const bool mapped = waitUntil([&] {
        // Mapping is asked for again on each round, because an early request may have been
        // dropped.
        x.map(probe);
        return x.isViewable(probe);
    });
    x.destroy(probe);
    return mapped ? QString() : u"openbox maps no window"_qs;
}

void OpenboxProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
}

bool isFramed(xcb_window_t window)
{
    // The window manager sets this property on windows it manages: four widths, for the left,
    // right, top and bottom edges.
    const auto extents = X11Connection::shared().property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (!extents || X11Property::cardinals(*extents).size() != 4)
        return false;
    const std::optional<WindowFacts> facts = X11WindowList().facts(std::uint32_t(window));
    return facts && facts->isViewable;
}

bool isFramedAndPlaced(const QWindow &window)
{
    if (!window.isExposed() || !isFramed(xcb_window_t(window.winId())))
        return false;
    const std::optional<WindowFacts> facts = X11WindowList().facts(std::uint32_t(window.winId()));
    const QRect frame = window.frameGeometry();
    const qreal ratio = window.devicePixelRatio();
    // Qt's frame is in device-independent pixels and the server's in native ones. At a ratio of
    // 1.5, a 300 × 200 frame at (10, 20) must be 450 × 300 at (15, 30).
    return facts
        && facts->nativeFrame == QRect((QPointF(frame.topLeft()) * ratio).toPoint(), (QSizeF(frame.size()) * ratio).toSize());
}

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_qs, arguments);
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 10000);
    QCOMPARE(process.exitCode(), 0);
}

bool isKeyboardGrabbed()
{
    // The test is to try a grab. A client that already holds the keyboard may grab it again, so
    // asking over the application's connection would miss the application's own grab.
    static X11Connection probe; // a client of its own
    xcb_connection_t *x = probe.get();
    const X11Reply<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
        x, xcb_grab_keyboard(x, 0, probe.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (!grab)
        return false;
    if (grab->status == XCB_GRAB_STATUS_SUCCESS) {
        // Nobody held the keyboard, so the trial grab is given back at once; without the flush the
        // request could stay in the buffer and keep the keyboard taken.
        xcb_ungrab_keyboard(x, XCB_CURRENT_TIME);
        xcb_flush(x);
        return false;
    }
    return grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

// The colour shared by all pixels, or 0 when they differ. RGB32 pixels read as opaque, so black is
// 0xff000000 and cannot be mistaken for that 0.
QRgb uniformColour(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixel(x, y) != first)
                return 0;
        }
    }
    return first;
}

// No value means this is an ordinary test run and main() goes on; otherwise the value is the
// child's exit code.
std::optional<int> runFixtureWindowIfAsked(int argc, char **argv)
{
    if (argc < 9 || std::strcmp(argv[1], fixtureFlag) != 0)
        return std::nullopt;
    X11Connection x;
    if (!x.isOpen())
        return 1;
    xcb_connection_t *c = x.get();
    const QRect rect(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
    const xcb_window_t window = makeWindow(c, x.root(), rect, 0x2a9d8f);
    setClass(c, window, argv[2], argv[3]);
    if (std::strcmp(argv[8], "pid") == 0) {
        const std::uint32_t pid = std::uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    xcb_map_window(c, window);
    // A round trip before the id is printed, so the server knows the window by the time the parent
    // reads about it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("%u\n", window);
    // Stdout is a pipe here and fully buffered; unflushed, the line would not reach the waiting
    // parent.
    std::fflush(stdout);
    char buffer[64];
    // Input is only waited on, not used. When the parent closes the pipe or dies, read() returns
    // 0, the child ends and its window goes with the connection.
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

} // namespace glimpsehold::test
