#pragma once

#include "services/notices/NotchNoticeState.h"
#include "notices/NotchNoticePresentation.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace glimpsehold {

class CapturePlace;
class LibraryModel;
class NotchNoticePanel;
class NotchNoticeTray;
class ShortcutCenter;

/// Decides which status notice shows, from the facts of the moment, and
/// presents it in one panel at the top of a screen.
class NotchNoticeController : public QObject {
    Q_OBJECT
public:
    /// The facts a notice is made from, read at the moment it is made.
    struct Sources {
        std::function<std::optional<QString>()> shortcutText; // none while no shortcut is registered
        std::function<int()> inboxCount;
        std::function<bool()> libraryIsHealthy;
        std::function<bool()> hasPermission;
        /// Asks for capture access; true once granted.
        std::function<bool()> requestPermission;
        std::function<bool()> reduceMotion;

        /// The app's own sources: the shortcut centre, the library, the
        /// capture service's permission and the desktop.
        [[nodiscard]] static Sources from(ShortcutCenter &shortcuts, LibraryModel &library, CapturePlace &capture);
    };

    NotchNoticeController(Sources sources, NotchNoticeTray &tray, std::function<void()> openLibrary,
                          UserDefaults &defaults, Clock &clock = Clock::shared(), QObject *parent = nullptr);
    ~NotchNoticeController() override;

    [[nodiscard]] NotchNoticeState &state() { return m_state; }
    [[nodiscard]] NotchNoticePresentation &presentation() { return m_presentation; }
    /// None until the first notice was placed.
    [[nodiscard]] NotchNoticePanel *panel() const;

    /// The greeting after launch, followed by a card when one is due.
    void showStartup();
    /// A capture on `displayID` has just been added to the Inbox.
    void captured(std::optional<std::uint32_t> displayID);
    /// A capture found screen capture not allowed.
    void permissionRequired();
    /// The app became active: the desktop's motion setting and the permission
    /// may have changed meanwhile.
    void applicationBecameActive();

    /// The notice view's actions.
    void enableCapture();
    void openLibraryFromNotice();

private:
    void update(const std::optional<NotchNotice> &notice);
    [[nodiscard]] QScreen *screenFor(const NotchNotice &notice) const;
    void present(const NotchNotice &notice, QScreen *screen);
    void hidePanel();
    NotchNoticePanel &ensurePanel();
    void watchScreen(QScreen *screen);
    void screensChanged();
    [[nodiscard]] std::optional<std::uint32_t> anchorDisplay(const NotchNotice &notice) const;

    Sources m_sources;
    NotchNoticeTray &m_tray;
    std::function<void()> m_openLibrary;
    Clock &m_clock;
    NotchNoticePresentation m_presentation;
    NotchNoticeState m_state;
    std::unique_ptr<NotchNoticePanel> m_panel;
    TaskSlot m_transition;
    bool m_awaitingPermission = false;
    bool m_reduceMotion = false;
    std::optional<std::uint32_t> m_captureDisplayID;
};

} // namespace glimpsehold
