/*
 * Runs the open panel and the alert as modal Qt dialogs over the active window, returning once the
 * user has answered. Callers reach them through two replaceable function variables, which start
 * out holding the functions defined here. Chosen files come back as paths, and a clicked button as
 * its position in the request.
 */
#include "shell/FileDialogs.h"

#include "platform/FileNames.h"
#include "shell/AlertSize.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>

namespace glimpsehold::FileDialogs {

namespace {
QString imagesFilter()
{
    // One filter for every readable type: a filter per type would open on
    // the first of them and hide the rest.
    const QMimeDatabase types;
    QStringList patterns;
    for (const QByteArray &name : QImageReader::supportedMimeTypes()) {
        for (const QString &pattern : types.mimeTypeForName(QString::fromLatin1(name)).globPatterns()) {
            // Image types can share a pattern, so each pattern is added once.
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    }
    patterns.sort();
    // Patterns *.jpg and *.png give "Images (*.jpg *.png)"; Qt reads the patterns from inside the
    // brackets.
    return u"Images (%1)"_qs.arg(patterns.join(u' '));
}

QStringList openPanel(const OpenPanelRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QString filter = imagesFilter();
    dialog.setNameFilters({filter});
    dialog.selectNameFilter(filter);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (request.folder)
        dialog.setDirectory(*request.folder);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // As URLs: the desktop's dialog gives any file name's bytes whole there.
    QStringList paths;
    for (const QUrl &url : dialog.selectedUrls())
        paths << FileNames::fromUrl(url);
    return paths;
}

int alert(const AlertRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(request.message);
    box.setInformativeText(request.informativeText);
    QList<QAbstractButton *> buttons;
    // The list is still empty when the first title is added, so only that button gets AcceptRole:
    // "Delete", "Cancel" become accept and reject.
    for (const QString &title : request.buttons)
        buttons << box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    AlertSize::fit(box);
    box.exec();
    // The index follows the request's order, even where the desktop's style lays the buttons out
    // differently. A button outside the list gives -1, such as the OK button Qt adds when the
    // request names none.
    return int(buttons.indexOf(box.clickedButton()));
}
} // namespace

std::function<QStringList(const OpenPanelRequest &)> runOpenPanel = openPanel;
std::function<int(const AlertRequest &)> runAlert = alert;

void restore()
{
    runOpenPanel = openPanel;
    runAlert = alert;
}

} // namespace glimpsehold::FileDialogs
