/*
 * Runs the external desktop-file-validate program on the desktop entry, first as it lies in the
 * source tree and then as the install script writes it. Both tests go through complaints, where an
 * empty text means a pass, and print what it returns on failure. The install runs in a temporary
 * home.
 */
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The two literals join at compile time, so the macro has to expand to a string literal.
const QString sourceFolder = QStringLiteral(GLIMPSEHOLD_TEST_DATA "/../..");
const QString entryName = u"local.glimpsehold.Glimpsehold.desktop"_qs;

// desktop-file-validate's complaints about the entry at `path`, or an empty
// text when it passes (hints included: a second main category is one).
QString complaints(const QString &path)
{
    QProcess validate;
    validate.start(u"desktop-file-validate"_qs, {path});
    // False both when the program cannot start and when it takes over 30 seconds. The text
    // returned is not empty, so the caller fails.
    if (!validate.waitForFinished(30000))
        return u"desktop-file-validate did not run: "_qs + validate.errorString();
    const QString said = QString::fromLocal8Bit(validate.readAllStandardOutput() + validate.readAllStandardError());
    // A failure without output still needs some text, or it would look like a pass.
    if (validate.exitStatus() != QProcess::NormalExit || validate.exitCode() != 0 || !said.trimmed().isEmpty())
        return said.isEmpty() ? u"exit code %1"_qs.arg(validate.exitCode()) : said;
    return {};
}

} // namespace

class tst_DesktopEntry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedEntryValidates();
    void installedEntryValidatesForAnAwkwardPath();
};

void tst_DesktopEntry::initTestCase()
{
    // A failure in initTestCase keeps the other tests from running, so a missing tool is reported
    // once.
    QVERIFY2(!QStandardPaths::findExecutable(u"desktop-file-validate"_qs).isEmpty(),
             "desktop-file-validate is missing: scripts/setup installs it (desktop-file-utils)");
}

void tst_DesktopEntry::shippedEntryValidates()
{
    const QString entry = sourceFolder + u"/packaging/"_qs + entryName;
    QVERIFY(QFile::exists(entry));
    const QString said = complaints(entry);
    QVERIFY2(said.isEmpty(), qPrintable(said));
}

void tst_DesktopEntry::installedEntryValidatesForAnAwkwardPath()
{
    // The install script writes the executable's path into Exec, quoted.
    QTemporaryDir home;
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_qs, home.path());
    // Sends the script's output to the data folder, where the checks below look for it.
    environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
    install.setProcessEnvironment(environment);
    // Space, percent sign, quotes, dollar, backslash and backtick need care in an Exec line.
    // Nothing is created at this path.
    const QString executable = home.filePath(u"My Apps/100% \"new\" $HOME\\`x`/glimpsehold"_qs);
    install.start(sourceFolder + u"/scripts/install-desktop-entry"_qs, {executable});
    QVERIFY(install.waitForFinished(30000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    const QString installed = home.filePath(u"data/applications/"_qs + entryName);
    const QString said = complaints(installed);
    QVERIFY2(said.isEmpty(), qPrintable(said));
    QVERIFY(QFile::exists(home.filePath(u"data/icons/hicolor/scalable/apps/glimpsehold.svg"_qs)));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_DesktopEntry)
#include "tst_desktopentry.moc"
