/*
 * Checks that showing a folder or revealing a file goes to the file manager service on the session
 * bus, and to the default handler of file URLs when that service is absent or answers with an
 * error. A fake service and a fake URL handler record what reaches them; each test builds the ones
 * it needs on its stack, so they are gone before the next test starts. The private bus and the
 * folder made in initTestCase are shared by all tests.
 */
#include "library/SavedView.h"
#include "platform/desktop/FileManager.h"

#include "PrivateSessionBus.h"

#include "TestMain.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace glimpsehold;

namespace {

const QString fileManagerService = u"org.freedesktop.FileManager1"_qs;
const QString fileManagerPath = u"/org/freedesktop/FileManager1"_qs;

// A file manager on a connection of its own to the test's bus: it notes what
// it was asked to show, or answers every call with an error.
class FakeFileManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // The connection has a name of its own, apart from the session bus connection, so requests
    // really cross the bus.
    explicit FakeFileManager(const QString &address)
        : m_connection(QDBusConnection::connectToBus(address, u"fake-file-manager"_qs))
    {
    }
    ~FakeFileManager() override
    {
        // The service name must be given up here, or a later test that expects no file manager
        // would still find one.
        m_connection.unregisterObject(fileManagerPath);
        m_connection.unregisterService(fileManagerService);
        QDBusConnection::disconnectFromBus(u"fake-file-manager"_qs);
    }
    bool registerOnBus()
    {
        // The object goes first, so a caller that sees the service name also finds the object
        // behind it.
        return m_connection.registerObject(fileManagerPath, this, QDBusConnection::ExportAllSlots)
            && m_connection.registerService(fileManagerService);
    }

    bool fails = false;
    QStringList calls; // "Method uri"

public slots:
    // Slot names and argument types make up the D-Bus methods, so renaming one breaks the call.
    // The second argument, a startup ID, is ignored.
    void ShowItems(const QStringList &uris, const QString &) { note(u"ShowItems"_qs, uris); }
    void ShowFolders(const QStringList &uris, const QString &) { note(u"ShowFolders"_qs, uris); }
    void ShowItemProperties(const QStringList &uris, const QString &) { note(u"ShowItemProperties"_qs, uris); }

signals:
    void called();

private:
    void note(const QString &method, const QStringList &uris)
    {
        // Noted before the failure is sent, so failed calls count too.
        calls.append(method + u' ' + uris.join(u','));
        if (fails)
            sendErrorReply(QDBusError::Failed, u"cannot show that"_qs);
        emit called();
    }

    QDBusConnection m_connection;
};

// Stands in for the desktop's default handler of file URLs.
class FolderHandler final : public QObject {
    Q_OBJECT
public:
    // The handler is found by slot name, so open must stay a slot that takes a QUrl.
    FolderHandler() { QDesktopServices::setUrlHandler(u"file"_qs, this, "open"); }
    ~FolderHandler() override { QDesktopServices::unsetUrlHandler(u"file"_qs); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class tst_FileManager : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void foldersAndFilesGoToTheFileManagerOnTheBus();
    void withoutAFileManagerTheFolderOpensWithTheDefaultHandler();
    void aFailingFileManagerLeavesItToTheDefaultHandler();

private:
    test::PrivateSessionBus m_bus;
    QTemporaryDir m_home;
    QString m_folder;
};

void tst_FileManager::initTestCase()
{
    // The bus must be up before the first use of sessionBus(), because Qt keeps that connection
    // from then on.
    const QString failed = m_bus.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    // The space and the # need escaping in a URL: a bare # would start a fragment and cut the path
    // short.
    m_folder = m_home.filePath(u"Saved shots #1"_qs);
    QVERIFY(QDir().mkpath(m_folder));
}

void tst_FileManager::foldersAndFilesGoToTheFileManagerOnTheBus()
{
    FakeFileManager fileManager(m_bus.address());
    QVERIFY(fileManager.registerOnBus());
    FolderHandler handler;
    QSignalSpy called(&fileManager, &FakeFileManager::called);
    const QString folderURI = QUrl::fromLocalFile(m_folder).toString(QUrl::FullyEncoded);
    QVERIFY(folderURI.contains(u"Saved%20shots%20%231"_qs));

    // "Show folder in File Manager", as the library window wires it.
    QVERIFY(SavedView::Desktop::system().openFolder(m_folder));
    QVERIFY(called.wait(5000));
    FileManager::reveal(m_folder + u"/Shot.png"_qs);
    QVERIFY(called.wait(5000));
    QCOMPARE(fileManager.calls,
             QStringList({u"ShowFolders "_qs + folderURI, u"ShowItems "_qs + folderURI + u"/Shot.png"_qs}));
    // Leaves time for a late fallback to show up before checking that there was none.
    QTest::qWait(50);
    QVERIFY(handler.opened.isEmpty()); // one file manager, not a second program
}

void tst_FileManager::withoutAFileManagerTheFolderOpensWithTheDefaultHandler()
{
    FolderHandler handler;
    // The trailing slash must not reach the handler: the expected URL is built from the folder
    // without it.
    QVERIFY(FileManager::showFolder(m_folder + u"/"_qs));
    // At once, so a desktop with no handler either gets its alert.
    QCOMPARE(handler.opened, QList<QUrl>{QUrl::fromLocalFile(m_folder)});

    FileManager::reveal(m_folder + u"/Shot.png"_qs);
    QTRY_COMPARE(handler.opened.size(), 2);
    QCOMPARE(handler.opened.last(), QUrl::fromLocalFile(m_folder));
}

void tst_FileManager::aFailingFileManagerLeavesItToTheDefaultHandler()
{
    FakeFileManager fileManager(m_bus.address());
    fileManager.fails = true;
    QVERIFY(fileManager.registerOnBus());
    FolderHandler handler;
    QVERIFY(FileManager::showFolder(m_folder));
    QTRY_COMPARE(handler.opened, QList<QUrl>{QUrl::fromLocalFile(m_folder)});
    // One call only: the error leads to the fallback, not to a second try.
    QCOMPARE(fileManager.calls.size(), 1);
}

GLIMPSEHOLD_TEST_MAIN(tst_FileManager)
#include "tst_filemanager.moc"
