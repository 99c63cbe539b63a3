// The open dialog as the app builds it: the prompt it was asked for stays on
// its accept button, and what it chose reaches the files by their bytes.
#include "platform/FileNames.h"
#include "shared/FileDialogs.h"

#include "TestMain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace glimpsehold;

class tst_FileDialogs : public QObject {
    Q_OBJECT
private slots:
    void acceptButtonKeepsItsPromptInFolders();
    void chosenNamesReachTheirFiles();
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

GLIMPSEHOLD_TEST_MAIN(tst_FileDialogs)
#include "tst_filedialogs.moc"
