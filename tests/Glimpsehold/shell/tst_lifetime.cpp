// The whole app as users run it, built and destroyed: the sanitizer build
// runs this under AddressSanitizer, where an object that outlives what it
// refers to, or a callback that reaches a destroyed one, fails the test.
#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "shell/GlimpseholdApp.h"
#include "shell/LibraryCommands.h"
#include "library/LibraryAppWindow.h"
#include "library/LibraryWindowController.h"
#include "shared/TrayPlace.h"

#include "TestMain.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {
QWidget *settingsWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == u"Glimpsehold Settings"_qs)
            return window;
    }
    return nullptr;
}
} // namespace

class tst_Lifetime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void appIsBuiltUsedAndDestroyed();
};

void tst_Lifetime::initTestCase()
{
    // Settings, the library and the drag copies stay inside the test's folder.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_qs).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(u"data"_qs).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.filePath(u"runtime"_qs).toUtf8());
    qputenv("GLIMPSEHOLD_DATA_DIR", home.filePath(u"library"_qs).toUtf8());
}

void tst_Lifetime::appIsBuiltUsedAndDestroyed()
{
    for (int run = 0; run < 2; ++run) { // the second launch reads what the first left
        auto app = std::make_unique<GlimpseholdApp>(ShellParts::standard());
        app->showMenuBarItem();
        app->launched();
        QCoreApplication::processEvents();
        QVERIFY(app->tray().isVisible()); // the tray controller, shown at launch
        app->router().showLibrary(LibrarySection::saved);
        QVERIFY(app->libraryWindow().window());

        QImage screen(64, 48, QImage::Format_RGB32);
        screen.fill(Qt::darkCyan);
        QCoro::waitFor(app->library().addCapture(screen, CaptureMode::entireScreen, std::nullopt,
                                                 QDateTime::currentDateTimeUtc()));
        const QUuid id = app->library().records().last().id;
        app->router().setSelectedRecordID(id);
        QCOMPARE(test::run(app->library().moveToTrash({id}, LibraryModel::RemovalReason::user)).removed, QList<QUuid>{id});
        QCOMPARE(app->router().selectedRecordID(), std::nullopt);
        app->reopened();
        // The one Settings window, built on the first call and raised on the next.
        app->commands().openSettings();
        QWidget *settings = settingsWindow();
        QVERIFY(settings && settings->isVisible());
        settings->close();
        app->commands().openSettings();
        QCOMPARE(settingsWindow(), settings);

        app.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!settingsWindow()); // gone with what it showed
    }
}

GLIMPSEHOLD_TEST_MAIN(tst_Lifetime)
#include "tst_lifetime.moc"
