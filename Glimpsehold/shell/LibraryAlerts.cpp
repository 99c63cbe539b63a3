#include "shell/LibraryAlerts.h"

#include "services/library/LibraryModel.h"
#include "shared/AlertSize.h"
#include "tray/BesideTray.h"

#include <QMessageBox>

namespace glimpsehold {

LibraryAlerts::LibraryAlerts(LibraryModel &library, QObject *parent) : QObject(parent), m_library(library)
{
    connect(&m_library, &LibraryModel::presentedErrorChanged, this, &LibraryAlerts::present);
    // Start-up builds the rest of the app first; the alert comes with the event loop.
    QMetaObject::invokeMethod(this, &LibraryAlerts::present, Qt::QueuedConnection);
}

LibraryAlerts::~LibraryAlerts()
{
    delete m_alert;
}

void LibraryAlerts::present()
{
    const std::optional<PresentableError> &error = m_library.presentedError();
    if (!error || error->id == m_shownID)
        return;
    delete m_alert;
    m_shownID = error->id;
    // An app without a window of its own at launch: the alert stands alone.
    m_alert = new QMessageBox(QMessageBox::Warning, u"Glimpsehold"_qs, error->title, QMessageBox::Ok);
    m_alert->setInformativeText(error->message);
    AlertSize::fit(*m_alert);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    BesideTray::placeBesideOpenTray(*m_alert); // the open tray would hide it
    connect(m_alert, &QMessageBox::finished, this, [this, id = error->id] {
        if (m_library.presentedError() && m_library.presentedError()->id == id)
            m_library.setPresentedError(std::nullopt);
    });
    m_alert->show();
}

} // namespace glimpsehold
