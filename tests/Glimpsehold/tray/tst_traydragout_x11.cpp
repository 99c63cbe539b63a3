#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "tray/TrayTile.h"

#include "TestMain.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace glimpsehold;
using test::TrayFixture;

// A tile dragged out with the real pointer (xdotool) and dropped on a window
// of another process, which reports what it was given.
class tst_TrayDragOut : public QObject {
    Q_OBJECT
private slots:
    void aDropElsewhereGetsReadableNamedPngCopies();
};

namespace {

constexpr char dropTargetArgument[] = "--drop-target";
const QRect dropTargetFrame(1000, 300, 400, 300);

// The other program: a window that takes file drops and prints, for each
// file, its URI and whether it reads as a PNG.
class DropTarget final : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        for (const QUrl &url : event->mimeData()->urls()) {
            QFile file(url.toLocalFile());
            const bool png = file.open(QIODevice::ReadOnly) && file.read(8) == "\x89PNG\r\n\x1a\n";
            std::printf("%s %s\n", png ? "png" : "unreadable", url.toEncoded().constData());
        }
        std::printf("offered %d\n", int(event->possibleActions()));
        std::fflush(stdout);
        event->acceptProposedAction();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    void showEvent(QShowEvent *) override
    {
        QTimer::singleShot(0, this, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }
};

int runDropTarget(int argc, char **argv)
{
    QApplication application(argc, argv);
    DropTarget target;
    target.setWindowFlag(Qt::FramelessWindowHint);
    target.setGeometry(dropTargetFrame);
    target.show();
    QTimer::singleShot(15000, &application, &QCoreApplication::quit); // never outlives a failed test
    return application.exec();
}

} // namespace

void tst_TrayDragOut::aDropElsewhereGetsReadableNamedPngCopies()
{
    QProcess target;
    target.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(dropTargetArgument)});
    QVERIFY(target.waitForReadyRead(10000));
    QCOMPARE(target.readLine().trimmed(), QByteArray("ready"));

    TrayFixture fixture;
    TrayController &tray = fixture.open();
    TrayTile tile(tray, *fixture.model().record(TrayFixture::id(1)));
    tile.setWindowFlag(Qt::FramelessWindowHint);
    tile.setGeometry(100, 100, 140, 132);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));

    // Pressed on the tile, past the drag threshold, over the other window, released.
    const QPoint over = dropTargetFrame.center();
    QProcess pointer;
    pointer.start(u"xdotool"_qs, {u"mousemove"_qs, u"160"_qs, u"160"_qs, u"mousedown"_qs, u"1"_qs,
                                  u"sleep"_qs, u"0.1"_qs, u"mousemove"_qs, u"180"_qs, u"170"_qs,
                                  u"sleep"_qs, u"0.1"_qs, u"mousemove"_qs, QString::number(over.x() - 10),
                                  QString::number(over.y()), u"sleep"_qs, u"0.2"_qs, u"mousemove"_qs,
                                  QString::number(over.x()), QString::number(over.y()), u"sleep"_qs, u"0.2"_qs,
                                  u"mouseup"_qs, u"1"_qs});
    QTRY_VERIFY_WITH_TIMEOUT(target.state() == QProcess::NotRunning, 10000);
    QVERIFY(pointer.state() == QProcess::NotRunning || pointer.waitForFinished(5000));

    const QList<QByteArray> lines = target.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const QList<QByteArray> dropped = lines.first().split(' ');
    QCOMPARE(dropped.first(), QByteArray("png")); // readable by another program, and an image
    const QUrl url = QUrl::fromEncoded(dropped.last());
    QVERIFY(url.toLocalFile().startsWith(fixture.stagingRoot())); // a copy, never the library's own file
    QCOMPARE(url.fileName(), fixture.model().displayName(*fixture.model().record(TrayFixture::id(1))) + u".png"_qs);
    QCOMPARE(lines.last(), "offered " + QByteArray::number(int(Qt::CopyAction)));
    QCOMPARE(tray.draggingCount(), 0);
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], dropTargetArgument) == 0)
        return runDropTarget(argc, argv);
    QApplication application(argc, argv);
    tst_TrayDragOut test;
    QTEST_SET_MAIN_SOURCE_PATH
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_traydragout_x11.moc"
