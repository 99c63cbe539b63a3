#pragma once

#include "models/GlimpseholdError.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <optional>

namespace glimpsehold {

class LibraryModel;

/// Shows what the library has to tell the user (its presentedError) as an
/// alert, and clears it once the alert is closed. At launch this is how
/// "Could Not Open Library" and the "Library Notice" of the repairs reach the
/// user; later, failed imports. A newer message replaces the one on screen.
class LibraryAlerts final : public QObject {
    Q_OBJECT
public:
    /// Shows the library's current message, if any, on the next turn of the
    /// event loop, and every later one as it comes.
    explicit LibraryAlerts(LibraryModel &library, QObject *parent = nullptr);
    ~LibraryAlerts() override;

    /// The alert on screen, if any.
    [[nodiscard]] QMessageBox *alert() const { return m_alert; }

private:
    void present();

    LibraryModel &m_library;
    QPointer<QMessageBox> m_alert;
    std::optional<QUuid> m_shownID;
};

} // namespace glimpsehold
