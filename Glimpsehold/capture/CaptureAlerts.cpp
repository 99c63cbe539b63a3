#include "capture/CaptureAlerts.h"

#include "services/capture/ScreenCaptureService.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace glimpsehold::CaptureAlerts {

namespace {

QMessageBox *alert(QMessageBox::Icon icon, const QString &message, const QString &informative)
{
    auto *box = new QMessageBox(icon, message, message);
    box->setInformativeText(informative);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

// The app has no window of its own in front: the alert must come forward.
void present(QMessageBox *box)
{
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace

QMessageBox *showPermissionNeeded()
{
    QMessageBox *box = alert(QMessageBox::Information, u"Screen Recording Permission Needed"_qs,
                             u"To take screenshots, turn on Glimpsehold in System Settings → Privacy & Security → "
                             u"Screen & System Audio Recording. macOS may ask you to quit and reopen Glimpsehold "
                             u"afterwards."_qs);
    QPushButton *open = box->addButton(u"Open System Settings"_qs, QMessageBox::AcceptRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(open);
    QObject::connect(open, &QPushButton::clicked, box,
                     [] { QDesktopServices::openUrl(ScreenCaptureService::privacySettingsURL()); });
    present(box);
    return box;
}

QMessageBox *showError(const QString &message)
{
    QMessageBox *box = alert(QMessageBox::Warning, u"Screenshot Failed"_qs, message);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    present(box);
    return box;
}

} // namespace glimpsehold::CaptureAlerts
