#include "../../GlimpseholdCore/services/library/LibraryFixture.h"

#include "X11TestDisplay.h"

#include "naming/DestinationRow.h"
#include "naming/NamingPanelController.h"
#include "naming/NamingPanelView.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "platform/x11/X11Connection.h"
#include "services/naming/NamingCoordinator.h"

#include "TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTest>

using namespace glimpsehold;
using test::xdotool;
using test::at;
using test::LibraryFixture;

// The naming window under openbox: it offers neither minimise nor maximise,
// and opening a screenshot brings it to the front as the active window, also
// when a window manager that offers minimising minimised it.
class tst_NamingPanelX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void offersNeitherMinimiseNorMaximise();
    void openingBringsItBackActiveFromMinimised();
    void draftNameIsSelectedAndReturnSavesFromAnyButton();

private:
    std::unique_ptr<test::X11TestDisplay> m_x;
    test::OpenboxProcess m_openbox;
};

namespace {

const QUuid A = LibraryFixture::uuid(1);
const QUuid B = LibraryFixture::uuid(2);

/// Inbox records A and B with their images, and the app's own naming window.
struct Naming {
    LibraryFixture library;
    NamingPanelController *controller = nullptr;
    std::unique_ptr<NamingCoordinator> naming;

    /// `draftName`: the name A was given before, kept as its draft.
    explicit Naming(const QString &draftName = {})
    {
        ScreenshotRecord a = LibraryFixture::capture(A, at(9, 1), 1);
        a.name = draftName;
        const QList<ScreenshotRecord> records{a, LibraryFixture::capture(B, at(9, 2), 2)};
        for (const ScreenshotRecord &record : records)
            LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename);
        library.seed(records);
        library.open();
        naming = std::make_unique<NamingCoordinator>(
            *library.model,
            [this](NamingCoordinator &coordinator) {
                auto made = std::make_unique<NamingPanelController>(
                    coordinator, std::make_shared<MemoryUserDefaults>(), library.clock);
                made->isPortalRunning = [] { return false; };
                controller = made.get();
                return made;
            },
            library.clock);
    }
    [[nodiscard]] NamingPanel *panel() const { return controller ? controller->panel() : nullptr; }
    [[nodiscard]] bool isActive() const { return panel() && QApplication::activeWindow() == panel(); }
};

/// The window manager's actions for the X window `window`, by name.
QStringList allowedActions(xcb_window_t window)
{
    X11Connection &x = X11Connection::shared();
    const std::optional<QByteArray> bytes = x.property(window, "_NET_WM_ALLOWED_ACTIONS", XCB_ATOM_ATOM);
    QStringList names;
    if (!bytes)
        return names;
    for (const char *name : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                             "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE",
                             "_NET_WM_ACTION_RESIZE"}) {
        if (X11Property::cardinals(*bytes).contains(x.atom(name)))
            names << QString::fromLatin1(name).mid(int(qstrlen("_NET_WM_ACTION_")));
    }
    return names;
}

} // namespace

void tst_NamingPanelX11::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    m_x = std::make_unique<test::X11TestDisplay>();
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_NamingPanelX11::cleanupTestCase()
{
    m_openbox.stop();
    m_x.reset();
}

void tst_NamingPanelX11::offersNeitherMinimiseNorMaximise()
{
    Naming naming;
    naming.naming->open(A);
    QTRY_VERIFY(naming.isActive());
    // Closable, movable and resizable, nothing else of these.
    const QStringList offered{u"CLOSE"_qs, u"MOVE"_qs, u"RESIZE"_qs};
    QTRY_COMPARE(allowedActions(xcb_window_t(naming.panel()->winId())), offered);

    // Closed by the user, its X window is gone (Qt 6 destroys a closed
    // window); the next one offers no more.
    naming.panel()->close();
    QTRY_VERIFY(!naming.panel()->isVisible());
    naming.naming->open(B);
    QTRY_VERIFY(naming.isActive());
    QTRY_COMPARE(allowedActions(xcb_window_t(naming.panel()->winId())), offered);
}

void tst_NamingPanelX11::openingBringsItBackActiveFromMinimised()
{
    Naming naming;
    naming.naming->open(A);
    QTRY_VERIFY(naming.isActive());
    // As a window manager that offers minimising sees it: a plain utility
    // window, which openbox reads when it starts again.
    const auto window = xcb_window_t(naming.panel()->winId());
    m_openbox.stop();
    m_x->setAtoms(window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_UTILITY"});
    m_x->sync();
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_VERIFY(allowedActions(window).contains(u"MINIMIZE"_qs));

    // Minimised while another program has the keyboard.
    const xcb_window_t other = m_x->createWindow(QRect(50, 50, 300, 200), qRgb(40, 90, 160));
    m_x->map(other);
    xdotool({u"windowminimize"_qs, u"--sync"_qs, QString::number(window)});
    QTRY_VERIFY(naming.panel()->isMinimized());
    xdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(other)});
    QTRY_VERIFY(QApplication::activeWindow() == nullptr);

    // Return on a card, "Name & Save…" or a double-click: the panel is back in front, active.
    naming.naming->open(B);
    QTRY_VERIFY(naming.isActive());
    QVERIFY(!naming.panel()->isMinimized());
    QVERIFY(m_x->isViewable(window));
    QCOMPARE(naming.naming->currentRecord()->id, B);
    m_x->destroy(other);
}

void tst_NamingPanelX11::draftNameIsSelectedAndReturnSavesFromAnyButton()
{
    Naming naming(u"Login page"_qs);
    const QString shots = naming.library.dir.path() + u"/Shots"_qs;
    QDir().mkpath(shots);
    naming.naming->open(A);
    QTRY_VERIFY(naming.isActive());
    NamingPanelView &view = *naming.controller->view();
    QTRY_COMPARE(QApplication::focusWidget(), view.nameField());
    QCOMPARE(view.nameField()->selectedText(), u"Login page"_qs);
    // Typing replaces the draft name rather than extending it.
    xdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"Signup"_qs});
    QTRY_COMPARE(naming.naming->draftName(), u"Signup"_qs);

    // "Change…", its chooser cancelled: the keyboard is back on the button,
    // where Return is Save.
    naming.naming->chooseDestination(shots);
    QPushButton *change = view.destinationRow()->changeButton();
    const QPoint onChange = change->mapToGlobal(change->rect().center());
    xdotool({u"mousemove"_qs, QString::number(onChange.x()), QString::number(onChange.y()), u"click"_qs, u"1"_qs});
    QTRY_VERIFY(naming.panel()->findChild<QFileDialog *>() && naming.panel()->findChild<QFileDialog *>()->isVisible());
    xdotool({u"key"_qs, u"Escape"_qs});
    QTRY_VERIFY(naming.isActive());
    QTRY_COMPARE(QApplication::focusWidget(), change);
    xdotool({u"key"_qs, u"Return"_qs});
    QTRY_VERIFY(QFileInfo::exists(shots + u"/Signup.png"_qs));
}

GLIMPSEHOLD_TEST_MAIN(tst_NamingPanelX11)
#include "tst_namingpanel_x11.moc"
