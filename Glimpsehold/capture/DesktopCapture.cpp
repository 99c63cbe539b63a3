/*
 * Assembles the capture flow from its desktop parts and hides it behind the app's CapturePlace
 * interface. makePlace() builds a place that owns the library intake and the coordinator. Calls on
 * the place go straight to the coordinator, and the coordinator's signals come back out as the
 * place's own.
 */
#include "capture/DesktopCapture.h"

#include "capture/CaptureAlerts.h"
#include "capture/CaptureChooser.h"
#include "capture/CaptureMenuItems.h"
#include "capture/SelectionOverlay.h"
#include "services/capture/CaptureCoordinator.h"
#include "services/capture/LibraryCaptureIntake.h"
#include "shared/CapturePlace.h"

#include <QApplication>
#include <QMenu>

namespace glimpsehold::DesktopCapture {

namespace {

std::unique_ptr<CaptureCoordinator> makeCoordinator(CaptureIntake &library, UserDefaults &defaults,
                                                    std::unique_ptr<ScreenCaptureService> service)
{
    // An empty pointer means the system's service; one passed in is used as it is and owned by the
    // coordinator's parts.
    if (!service)
        service = ScreenCaptureService::system();
    // Parts are given by position, so this order must match the order of the struct's members.
    CaptureCoordinator::Parts parts{
        std::move(service),
        std::make_unique<SourceAppTracker>(),
        std::make_unique<SelectionOverlay>(),
        std::make_unique<CaptureChooser>(),
        &WindowCandidates::onScreen,
        &QApplication::beep,
        [](const QString &message) { CaptureAlerts::showError(message); },
    };
    return std::make_unique<CaptureCoordinator>(library, defaults, std::move(parts));
}

// The coordinator in the app's capture place; its signals become the place's,
// which start-up follows.
class DesktopCapturePlace final : public CapturePlace {
public:
    DesktopCapturePlace(LibraryModel &library, UserDefaults &defaults, std::unique_ptr<ScreenCaptureService> service)
        : m_intake(library), m_coordinator(makeCoordinator(m_intake, defaults, std::move(service)))
    {
        // The place's signal carries only the display, so the rest of the context ends here. The
        // other two signals pass through unchanged.
        connect(m_coordinator.get(), &CaptureCoordinator::captured, this,
                [this](const ScreenshotRecord &record, const CaptureContext &context) {
                    emit captured(record, context.displayID);
                });
        connect(m_coordinator.get(), &CaptureCoordinator::failed, this, &CapturePlace::failed);
        connect(m_coordinator.get(), &CaptureCoordinator::permissionNeeded, this, &CapturePlace::permissionNeeded);
    }
    bool isCapturing() const override { return m_coordinator->isCapturing(); }
    void showChooser(const std::optional<QString> &shortcut) override { m_coordinator->chooser().show(shortcut); }
    // The menu is the parent of the new items, so they live exactly as long as it does and need no
    // member here. Each call adds another full set.
    void addMenuItems(QMenu *menu) override { (new CaptureMenuItems(*m_coordinator, menu))->addTo(menu); }
    bool hasPermission() const override { return m_coordinator->hasPermission(); }
    bool requestPermission() override { return m_coordinator->requestPermission(); }
    void setReadingText(bool reading) override { m_coordinator->setReadingText(reading); }

private:
    // Declared before the coordinator, which is built with a reference to it: members are created
    // in this order and destroyed in reverse, so the intake is there for the coordinator's whole
    // life.
    LibraryCaptureIntake m_intake;
    std::unique_ptr<CaptureCoordinator> m_coordinator;
};

} // namespace

std::shared_ptr<CapturePlace> makePlace(LibraryModel &library, UserDefaults &defaults,
                                        std::unique_ptr<ScreenCaptureService> service)
{
    return std::make_shared<DesktopCapturePlace>(library, defaults, std::move(service));
}

} // namespace glimpsehold::DesktopCapture
