/*
 * Builds the message boxes that tell the user a capture could not be made. Each entry point fills
 * a box, gives it an OK button, brings it forward and returns while it is still open. A box
 * deletes itself when it is closed, so a caller that keeps the returned pointer must expect it to
 * dangle after that.
 */
#include "capture/CaptureAlerts.h"

#include <QMessageBox>

namespace glimpsehold::CaptureAlerts {

namespace {

// The message serves as both window title and main text. The box has no parent, so
// WA_DeleteOnClose is what frees it.
QMessageBox *alert(QMessageBox::Icon icon, const QString &message, const QString &informative)
{
    auto *box = new QMessageBox(icon, message, message);
    box->setInformativeText(informative);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), because a change of modality has no effect on a window that is already
    // visible.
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
                             u"This desktop session doesn’t let Glimpsehold read the screen, so it can’t take "
                             u"screenshots. Sign in to a session that allows screen capture, such as an X11 session, "
                             u"then open Glimpsehold again."_qs);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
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
