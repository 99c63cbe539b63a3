// Runs the real app in child processes of this test: the same executable
// started with GLIMPSEHOLD_TEST_CHILD set runs runGlimpsehold() instead of
// the tests, and reports what it sees on its standard output.
#include "services/library/LibraryModel.h"
#include "services/text/TextRecognitionCoordinator.h"
#include "shell/ApplicationMain.h"
#include "shell/GlimpseholdApp.h"
#include "library/LibraryAppWindow.h"
#include "library/LibraryWindowController.h"

#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace glimpsehold;

namespace {

void report(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

/// Tells the parent about window shows and the quit path.
class ChildProbe final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            report("library window shown");
        return false;
    }
};

// With no system tray under Xvfb the window opens at launch: close it, then
// watch for the next show. Leave a removal pending for the quit to finish.
void childStarted(GlimpseholdApp &app)
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { report("quit path ran"); });
    QTimer::singleShot(0, &app, [&app] {
        if (auto *window = app.libraryWindow().window()) {
            report("library window opened at launch");
            window->close();
            window->installEventFilter(new ChildProbe(window));
        }
        const QString source = QDir(qEnvironmentVariable("GLIMPSEHOLD_DATA_DIR")).filePath(u"../shot.png"_qs);
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(source);
        QCoro::connect(app.library().importImages({source}), &app, [&app](const QList<ScreenshotRecord> &added) {
            if (added.isEmpty()) {
                report("import refused");
                report("ready");
                return;
            }
            QCoro::connect(app.library().moveToTrash({added.first().id}, LibraryModel::RemovalReason::user), &app,
                           [](const LibraryModel::TrashOutcome &outcome) {
                               if (outcome.removed.size() == 1)
                                   report("removal pending");
                               report("ready");
                           });
        });
    });
}

// A long page of text, slow to read: seconds of recognition each.
QString savedPage(const QString &path, int seed)
{
    QImage image(1800, 3000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_qs);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QStringList words = {u"quarterly"_qs, u"revenue"_qs, u"meeting"_qs, u"notes"_qs, u"release"_qs,
                               u"candidate"_qs, u"tonight"_qs, u"deploy"_qs, u"window"_qs, u"library"_qs};
    for (int line = 0; line < 120; ++line) {
        QStringList text;
        for (int word = 0; word < 18; ++word)
            text << words[(seed + line * 7 + word * 3) % words.size()];
        painter.drawText(20, 40 + 24 * line, text.join(u' '));
    }
    painter.end();
    image.save(path);
    return path;
}

// Imports pages for text recognition and says when the first is being read.
void childReadsText(GlimpseholdApp &app)
{
    QTimer::singleShot(0, &app, [&app] {
        const QDir outside = QDir(qEnvironmentVariable("GLIMPSEHOLD_DATA_DIR")).filePath(u".."_qs);
        QStringList pages;
        for (int i = 0; i < 4; ++i)
            pages << savedPage(outside.filePath(u"page%1.png"_qs.arg(i)), i);
        QObject::connect(&app.textRecognition(), &TextRecognitionCoordinator::processingIDChanged, &app, [&app] {
            if (app.textRecognition().processingID())
                report("recognizing");
        });
        QCoro::connect(app.library().importImages(pages), &app, [](const QList<ScreenshotRecord> &added) {
            report(added.size() == 4 ? "imported" : "import failed");
        });
    });
}

class Child {
public:
    explicit Child(const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

    /// Waits until the child printed `line`; everything printed is kept.
    bool waitFor(const QByteArray &line, int milliseconds = 10000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!output.contains(line + '\n')) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return output.contains(line + '\n');
            process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
            output += process.readAllStandardOutput();
        }
        return true;
    }

    QProcess process;
    QByteArray output;
};

} // namespace

class tst_Instance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void secondLaunchReopensTheFirstAndLeaves();
    void sigtermRunsTheQuitPath();
    void anotherRuntimeFolderStillFindsTheLibraryTaken();
    void quitWhileReadingTextLeavesPromptlyAndWhole();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcessEnvironment m_environment;
};

void tst_Instance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString runtime = m_dir->filePath(u"run"_qs);
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(u"GLIMPSEHOLD_TEST_CHILD"_qs, u"1"_qs);
    m_environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
    m_environment.insert(u"XDG_CONFIG_HOME"_qs, m_dir->filePath(u"config"_qs));
    m_environment.insert(u"XDG_DATA_HOME"_qs, m_dir->filePath(u"data"_qs));
    m_environment.insert(u"GLIMPSEHOLD_DATA_DIR"_qs, m_dir->filePath(u"Library"_qs));
}

void tst_Instance::secondLaunchReopensTheFirstAndLeaves()
{
    Child first(m_environment);
    QVERIFY2(first.waitFor("ready"), first.output.constData());
    QVERIFY(first.output.contains("library window opened at launch")); // no system tray here

    Child second(m_environment);
    QVERIFY(second.process.waitForFinished(10000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QVERIFY(!second.process.readAllStandardOutput().contains("ready")); // it never built a second app

    QVERIFY2(first.waitFor("library window shown"), first.output.constData());
    QCOMPARE(first.process.state(), QProcess::Running);
}

void tst_Instance::sigtermRunsTheQuitPath()
{
    Child app(m_environment);
    QVERIFY2(app.waitFor("ready"), app.output.constData());

    ::kill(pid_t(app.process.processId()), SIGTERM);

    QVERIFY(app.process.waitForFinished(10000));
    app.output += app.process.readAllStandardOutput();
    QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process.exitCode(), 0);
    QVERIFY(app.output.contains("quit path ran\n"));
    QVERIFY(app.output.contains("removal pending\n"));
    // the undo window ended at quit: the staged copy is in the Trash
    const QDir trash(m_dir->filePath(u"data/Trash/files"_qs));
    QCOMPARE(trash.entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{u"shot.png"_qs});

    // the lock went with it: the next launch runs
    Child next(m_environment);
    QVERIFY2(next.waitFor("ready"), next.output.constData());
}

// Sessions with runtime folders of their own: each claims its own single
// instance, but the library lock lives in the library folder.
void tst_Instance::anotherRuntimeFolderStillFindsTheLibraryTaken()
{
    Child first(m_environment);
    QVERIFY2(first.waitFor("ready"), first.output.constData());
    const QString document = m_dir->filePath(u"Library/library.json"_qs);
    QFile file(document);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();

    QProcessEnvironment elsewhere = m_environment;
    const QString runtime = m_dir->filePath(u"run2"_qs);
    QVERIFY(QDir().mkpath(runtime));
    // Qt refuses a runtime folder others can read and falls back to a shared
    // one, where another session's instance may be listening.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    elsewhere.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
    Child second(elsewhere);
    QVERIFY2(second.waitFor("ready"), second.output.constData());
    QVERIFY(second.output.contains("import refused\n"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), written);
    QCOMPARE(QDir(m_dir->filePath(u"Library/Originals"_qs)).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(first.process.state(), QProcess::Running);
}

// The quit gives up the page being read and the ones queued behind it: the
// app is gone in about the quit's bound at most, however much text waits,
// with no image marked as failed and no file half-written.
void tst_Instance::quitWhileReadingTextLeavesPromptlyAndWhole()
{
    m_environment.insert(u"GLIMPSEHOLD_TEST_CHILD"_qs, u"reads text"_qs);
    Child app(m_environment);
    QVERIFY2(app.waitFor("imported", 30000), app.output.constData());
    QVERIFY2(app.waitFor("recognizing", 30000), app.output.constData());
    QTest::qWait(300); // into the first page

    QElapsedTimer quitting;
    quitting.start();
    ::kill(pid_t(app.process.processId()), SIGTERM);
    QVERIFY(app.process.waitForFinished(30000));
    QVERIFY2(quitting.elapsed() < 15000, qPrintable(QString::number(quitting.elapsed())));
    QCOMPARE(app.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.process.exitCode(), 0);

    const QDir library(m_dir->filePath(u"Library"_qs));
    const QStringList hidden = library.entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(u"^\\."_qs));
    QCOMPARE(hidden, QStringList());
    QCOMPARE(QDir(library.filePath(u"Originals"_qs)).entryList(QDir::Files | QDir::Hidden).size(), 4);
    QFile index(library.filePath(u"text-index.json"_qs));
    if (index.open(QIODevice::ReadOnly))
        QVERIFY2(!index.readAll().contains("failed"), "a page given up at quit was marked as failed");
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariable("GLIMPSEHOLD_TEST_CHILD") == u"reads text"_qs)
        return leaveAfterRun(runGlimpsehold(argc, argv, childReadsText));
    if (qEnvironmentVariableIsSet("GLIMPSEHOLD_TEST_CHILD"))
        return runGlimpsehold(argc, argv, childStarted);
    QCoreApplication app(argc, argv);
    tst_Instance test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_instance_x11.moc"
