#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "tray/TrayTile.h"

#include "TestMain.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPaintEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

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

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// The other program: a window that takes file drops and prints, for each
// file, its URI and whether it reads as a PNG. It tells when it shows, and
// each position of a drag over it: the source sends the next position only
// once it has the answer to the last, so at the second it knows the drop is
// welcome.
class DropTarget final : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        event->acceptProposedAction();
        say("over " + QByteArray::number(++m_positions));
    }
    void dropEvent(QDropEvent *event) override
    {
        for (const QUrl &url : event->mimeData()->urls()) {
            QFile file(url.toLocalFile());
            const bool png = file.open(QIODevice::ReadOnly) && file.read(8) == "\x89PNG\r\n\x1a\n";
            say((png ? "png " : "unreadable ") + url.toEncoded());
        }
        say("offered " + QByteArray::number(int(event->possibleActions())));
        event->acceptProposedAction();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!std::exchange(m_painted, true))
            say("ready"); // mapped, and where the pointer will find it
    }

private:
    int m_positions = 0;
    bool m_painted = false;
};

int runDropTarget(int argc, char **argv)
{
    QApplication application(argc, argv);
    DropTarget target;
    target.setWindowFlag(Qt::FramelessWindowHint);
    target.setGeometry(dropTargetFrame);
    target.show();
    QTimer::singleShot(30000, &application, &QCoreApplication::quit); // never outlives a failed test
    return application.exec();
}

} // namespace

void tst_TrayDragOut::aDropElsewhereGetsReadableNamedPngCopies()
{
    // The pointer's steps, each given once what it needs has happened: the
    // drag runs an event loop of its own, so they follow events, not the test.
    std::vector<std::unique_ptr<QProcess>> steps;
    const auto pointerStep = [&steps](const QStringList &arguments) {
        steps.push_back(std::make_unique<QProcess>());
        steps.back()->start(u"xdotool"_qs, arguments);
    };
    const QPoint over = dropTargetFrame.center();
    QProcess target;
    QByteArrayList said;
    connect(&target, &QProcess::readyReadStandardOutput, this, [&] {
        while (target.canReadLine()) {
            said << target.readLine().trimmed();
            if (said.last() == "over 1") // a second position over it
                pointerStep({u"mousemove"_qs, QString::number(over.x() + 5), QString::number(over.y())});
            else if (said.last() == "over 2") // the drop is welcome
                pointerStep({u"mouseup"_qs, u"1"_qs});
        }
    });
    target.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(dropTargetArgument)});
    QTRY_VERIFY_WITH_TIMEOUT(said.contains("ready"), 10000);

    TrayFixture fixture;
    TrayController &tray = fixture.open();
    TrayTile tile(tray, *fixture.model().record(TrayFixture::id(1)));
    tile.setWindowFlag(Qt::FramelessWindowHint);
    tile.setGeometry(100, 100, 140, 132);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));

    // Pressed on the tile and moved past the drag threshold; once the drag
    // runs, over the other window.
    QTimer dragging;
    connect(&dragging, &QTimer::timeout, this, [&] {
        if (tray.draggingCount() == 0)
            return;
        dragging.stop();
        pointerStep({u"mousemove"_qs, QString::number(over.x() - 10), QString::number(over.y()), u"mousemove"_qs,
                     QString::number(over.x()), QString::number(over.y())});
    });
    dragging.start(20);
    pointerStep({u"mousemove"_qs, u"160"_qs, u"160"_qs, u"mousedown"_qs, u"1"_qs, u"mousemove"_qs, u"180"_qs,
                 u"170"_qs});
    QTRY_VERIFY_WITH_TIMEOUT(target.state() == QProcess::NotRunning, 20000);
    for (const std::unique_ptr<QProcess> &step : steps)
        QVERIFY(step->state() == QProcess::NotRunning || step->waitForFinished(5000));

    QByteArrayList dropped;
    for (const QByteArray &line : std::as_const(said)) {
        if (line.startsWith("png ") || line.startsWith("unreadable ") || line.startsWith("offered "))
            dropped << line;
    }
    QCOMPARE(dropped.size(), 2);
    const QList<QByteArray> file = dropped.first().split(' ');
    QCOMPARE(file.first(), QByteArray("png")); // readable by another program, and an image
    const QUrl url = QUrl::fromEncoded(file.last());
    QVERIFY(url.toLocalFile().startsWith(fixture.stagingRoot())); // a copy, never the library's own file
    QCOMPARE(url.fileName(), fixture.model().displayName(*fixture.model().record(TrayFixture::id(1))) + u".png"_qs);
    QCOMPARE(dropped.last(), "offered " + QByteArray::number(int(Qt::CopyAction)));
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
