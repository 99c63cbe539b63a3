/*
 * Connects the app's NoticePlace and TrayPlace interfaces to the notice controller, which knows
 * neither. Calls from the app pass through NotchNotices to the controller or its state, and the
 * controller's questions about the tray pass back through TrayPlaceNoticeTray. The factory at the
 * end hands out the result as a plain NoticePlace.
 */
#include "notices/NotchNoticePlace.h"

#include "notices/NotchNoticeController.h"
#include "notices/NotchNoticeTray.h"
#include "shared/TrayPlace.h"

namespace glimpsehold {

namespace {

// The tray as the notices see it.
class TrayPlaceNoticeTray final : public NotchNoticeTray {
public:
    // Keeps a reference, so the tray place must outlive this adapter.
    explicit TrayPlaceNoticeTray(TrayPlace &tray) : m_tray(tray) {}
    TrayMode mode() const override { return m_tray.mode(); }
    bool isEnabled() const override { return m_tray.isEnabled(); }
    bool isVisible() const override { return m_tray.isVisible(); }
    void show() override { m_tray.show(); }
    std::optional<QRectF> noticeAnchor(std::optional<std::uint32_t> displayID) const override
    {
        return m_tray.noticeAnchor(displayID);
    }

private:
    TrayPlace &m_tray;
};

class NotchNotices final : public NoticePlace {
public:
    NotchNotices(ShortcutCenter &shortcuts, LibraryModel &library, CapturePlace &capture, TrayPlace &tray,
                 std::function<void()> openLibrary, std::shared_ptr<UserDefaults> defaults)
        : m_defaults(std::move(defaults)), m_tray(tray),
          m_controller(NotchNoticeController::Sources::from(shortcuts, library, capture), m_tray,
                       std::move(openLibrary), *m_defaults)
    {
    }
    void captured(std::optional<std::uint32_t> displayID) override { m_controller.captured(displayID); }
    void permissionRequired() override { m_controller.permissionRequired(); }
    void showStartup() override { m_controller.showStartup(); }
    void dismiss() override { m_controller.state().dismiss(); }
    void showFailure(const QString &title, const QString &detail) override
    {
        // The ready-made failure supplies everything but the title, which is replaced before
        // show() so that the placement measures the right text.
        NotchNotice failure = NotchNotice::captureFailure(detail);
        failure.title = title;
        m_controller.state().show(failure);
    }

private:
    // The order of these members matters: the controller is given references to the defaults and
    // the tray adapter, so both must be built before it and destroyed after it. The shared pointer
    // must not be null, as the constructor dereferences it.
    std::shared_ptr<UserDefaults> m_defaults;
    TrayPlaceNoticeTray m_tray;
    NotchNoticeController m_controller;
};

} // namespace

std::shared_ptr<NoticePlace> makeNotchNoticePlace(ShortcutCenter &shortcuts, LibraryModel &library,
                                                  CapturePlace &capture, TrayPlace &tray,
                                                  std::function<void()> openLibrary,
                                                  std::shared_ptr<UserDefaults> defaults)
{
    // The result shares ownership of the defaults but only refers to the other services, which
    // must live at least as long as it does.
    return std::make_shared<NotchNotices>(shortcuts, library, capture, tray, std::move(openLibrary),
                                          std::move(defaults));
}

} // namespace glimpsehold
