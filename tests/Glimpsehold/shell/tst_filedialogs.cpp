// The open dialog as the app builds it: the prompt it was asked for stays on
// its accept button, and what it chose reaches the files by their bytes. The
// app's alerts fit their screen.
#include "platform/files/FileNames.h"
#include "shared/AlertSize.h"
#include "shared/FileDialogs.h"

#include "TestMain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTextEdit>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace glimpsehold;

class tst_FileDialogs : public QObject {
    Q_OBJECT
private slots:
    void acceptButtonKeepsItsPromptInFolders();
    void chosenNamesReachTheirFiles();
    void longAlertsFitTheirScreen_data();
    void longAlertsFitTheirScreen();
    void shortenedMessagesCountWhatTheyLeaveOut();
};

void tst_FileDialogs::acceptButtonKeepsItsPromptInFolders()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(u"Holiday/Beach"_qs));
    const auto dialog =
        FileDialogs::makeOpenDialog({u"Import Images"_qs, u"Import"_qs, folder.path(), true});
    auto *accept = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
    auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs);
    QVERIFY(accept && name);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QCOMPARE(accept->text(), u"Import"_qs);

    // A folder typed, then entered: Qt's own dialog would call the button "Open".
    QTest::keyClicks(name, u"Holiday"_qs);
    QTRY_COMPARE(accept->text(), u"Import"_qs);
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(QDir(dialog->directory()).dirName(), u"Holiday"_qs);
    QTRY_COMPARE(accept->text(), u"Import"_qs);

    // A folder clicked in the list.
    auto *list = dialog->findChild<QListView *>(u"listView"_qs);
    QVERIFY(list);
    QModelIndex beach;
    QTRY_VERIFY((beach = list->model()->index(0, 0, list->rootIndex())).isValid());
    QCOMPARE(beach.data().toString(), u"Beach"_qs);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(beach).center());
    QTRY_COMPARE(accept->text(), u"Import"_qs);
    QCOMPARE(accept->grab().size(), accept->size()); // painted as it reads
    QCOMPARE(accept->text(), u"Import"_qs);
}

// Qt's GTK dialog reads a name's bytes as UTF-8, each byte that is not as
// U+FFFD; a URL with the bytes as escapes keeps them.
void tst_FileDialogs::chosenNamesReachTheirFiles()
{
    QTemporaryDir folder;
    const QByteArray name = QFile::encodeName(folder.path()) + "/Caf\xe9.png";
    // QTemporaryDir cannot remove a name that is no UTF-8.
    const auto removeName = qScopeGuard([&name] { ::unlink(name.constData()); });
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0 && ::close(fd) == 0);
    const QString plain = folder.filePath(u"Plain.png"_qs);

    const QStringList paths = FileDialogs::chosenPaths({QUrl::fromLocalFile(QFile::decodeName(name)),
                                                        QUrl::fromEncoded("file://" + name.toPercentEncoding("/")),
                                                        QUrl::fromLocalFile(plain)});
    QCOMPARE(paths.size(), 3);
    QCOMPARE(FileNames::encoded(paths[0]), name);
    QCOMPARE(FileNames::encoded(paths[1]), name);
    QCOMPARE(paths[2], plain);
}

void tst_FileDialogs::longAlertsFitTheirScreen_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("three failed files") << 3 << false;
    QTest::newRow("250 failed files") << 250 << true;
}

void tst_FileDialogs::longAlertsFitTheirScreen()
{
    QFETCH(int, files);
    QFETCH(bool, shortened);
    QStringList failures;
    for (int n = 1; n <= files; ++n)
        failures << u"The file “Screenshot %1.png” couldn’t be read. The image data is damaged."_qs.arg(n);
    QMessageBox box(QMessageBox::Warning, u"Glimpsehold"_qs, u"Import Failed"_qs, QMessageBox::Ok);
    box.setInformativeText(failures.join(u'\n'));
    AlertSize::fit(box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const int workArea = box.screen()->availableGeometry().height();
    QVERIFY2(box.height() < workArea, qPrintable(u"%1 of %2"_qs.arg(box.height()).arg(workArea)));
    QCOMPARE(box.informativeText() != failures.join(u'\n'), shortened);
    if (!shortened) {
        QVERIFY(box.detailedText().isEmpty());
        return;
    }
    // The first failures and a count of the rest; every one in the details,
    // which still fit when shown.
    QVERIFY(box.informativeText().startsWith(failures.first() + u'\n'));
    const QStringList shown = box.informativeText().split(u'\n');
    QCOMPARE(shown.last(), u"…and %1 more."_qs.arg(files - shown.size() + 1));
    QCOMPARE(box.detailedText(), failures.join(u'\n'));
    for (QAbstractButton *button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click(); // "Show Details…"
    }
    QTRY_VERIFY(box.findChild<QTextEdit *>() && box.findChild<QTextEdit *>()->isVisible());
    QTRY_VERIFY2(box.height() < workArea, qPrintable(u"%1 of %2"_qs.arg(box.height()).arg(workArea)));
}

void tst_FileDialogs::shortenedMessagesCountWhatTheyLeaveOut()
{
    const QStringList lines{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
    QCOMPARE(AlertSize::shortened(lines, {1, 1, 1, 1}, 4), u"a\nb\nc\nd"_qs);
    QCOMPARE(AlertSize::shortened(lines, {1, 1, 1, 1}, 3), u"a\nb\n…and 2 more."_qs);
    QCOMPARE(AlertSize::shortened(lines, {2, 1, 1, 1}, 3), u"a\n…and 3 more."_qs); // a wrapped line takes two
    QCOMPARE(AlertSize::shortened(lines, {5, 1, 1, 1}, 3), u"…and 4 more."_qs);
}

GLIMPSEHOLD_TEST_MAIN(tst_FileDialogs)
#include "tst_filedialogs.moc"
