#include "shared/FileDialogs.h"

#include "platform/files/FileNames.h"
#include "shared/AlertSize.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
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
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    }
    patterns.sort();
    return u"Images (%1)"_qs.arg(patterns.join(u' '));
}

// Qt's own dialog names its accept button "Open" while a folder is
// selected, and may keep that name after the folder was entered. The button
// enters a folder whatever it is called, as a prompt button does elsewhere:
// the name asked for is given back before the button is painted, and after
// every change of it.
class AcceptLabel final : public QObject {
public:
    AcceptLabel(QFileDialog &dialog, QString label) : QObject(&dialog), m_dialog(dialog), m_label(std::move(label))
    {
        if (auto *box = dialog.findChild<QDialogButtonBox *>()) {
            m_button = box->button(QDialogButtonBox::Open);
            box->installEventFilter(this); // a new text asks its box for a new layout
        }
        if (m_button)
            m_button->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::LayoutRequest) {
            if (m_button && m_button->text() != m_label)
                m_dialog.setLabelText(QFileDialog::Accept, m_label);
        }
        return false;
    }

private:
    QFileDialog &m_dialog;
    QString m_label;
    QPointer<QPushButton> m_button;
};

QStringList openPanel(const OpenPanelRequest &request)
{
    const std::unique_ptr<QFileDialog> dialog = makeOpenDialog(request, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return chosenPaths(dialog->selectedUrls());
}

int alert(const AlertRequest &request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setText(request.message);
    box.setInformativeText(request.informativeText);
    QList<QAbstractButton *> buttons;
    for (const QString &title : request.buttons)
        buttons << box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    AlertSize::fit(box);
    box.exec();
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

std::unique_ptr<QFileDialog> makeOpenDialog(const OpenPanelRequest &request, QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QString filter = imagesFilter();
    dialog->setNameFilters({filter});
    dialog->selectNameFilter(filter);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    new AcceptLabel(*dialog, request.prompt);
    if (request.folder)
        dialog->setDirectory(*request.folder);
    return dialog;
}

QStringList chosenPaths(const QList<QUrl> &urls)
{
    // As URLs: a dialog that gives a name's bytes whole gives them there. One
    // that decoded them as UTF-8 (Qt's GTK dialog) gives U+FFFD for each byte
    // that is not, and such a path is matched back to its file.
    QStringList paths;
    for (const QUrl &url : urls)
        paths << FileNames::matchingOnDisk(FileNames::fromUrl(url));
    return paths;
}

} // namespace glimpsehold::FileDialogs
