#pragma once

#include "platform/time/Clock.h"
#include "services/naming/NamingPanelPresenting.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QFileDialog;

#include <memory>

namespace glimpsehold {

class FrameAutosave;
class PortalFolderChooser;
class NamingCoordinator;
class NamingPanelView;
class UserDefaults;

/// The "Name Screenshot" window: a utility window (no minimise or maximise
/// where the window manager honours that) that stays above the others and
/// takes typing, closable and resizable. Closing it hides it; the same window
/// and view come back at the next show().
class NamingPanel final : public QWidget {
    Q_OBJECT
public:
    NamingPanel();

    /// The user closed it (its close button, or the window manager).
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override;
};

/// The window side of the naming window: builds the panel on first show,
/// hosts NamingPanelView in it, keeps its frame under "NamingPanel", runs the
/// folder chooser and tells the coordinator when the user closes the panel.
class NamingPanelController final : public QObject, public NamingPanelPresenting {
    Q_OBJECT
public:
    static constexpr QSize contentSize{460, 640};
    static constexpr QSize minimumContentSize{380, 420};
    static inline const QString frameKey = u"NamingPanel"_qs;
    static inline const QString chooserTitle = u"Choose a Folder"_qs;
    static inline const QString chooserAcceptLabel = u"Choose"_qs;
    static inline const QString chooserMessage = u"Choose where to save the screenshot."_qs;

    /// `coordinator` owns the controller. `defaults` keep the panel's frame.
    NamingPanelController(NamingCoordinator &coordinator, std::shared_ptr<UserDefaults> defaults,
                          Clock &clock = Clock::shared());
    ~NamingPanelController() override;

    void show() override;
    /// Hides a visible panel; a hide is no close, so the coordinator hears nothing.
    void closeSilently() override;
    /// The desktop's folder chooser through its portal when one runs, else
    /// Qt's dialog: on the panel while it shows (it blocks only the panel),
    /// else on its own. It opens at the destination, else the last folder
    /// saved into, else the pictures folder, else home (FolderChooserStart).
    void chooseFolder(const std::optional<QString> &startingAt,
                      std::function<void(const std::optional<QString> &folder)> completion) override;

    /// Whether to ask the desktop's portal; tests answer no.
    std::function<bool()> isPortalRunning;

    /// None before the first show().
    [[nodiscard]] NamingPanel *panel() const { return m_panel.get(); }
    [[nodiscard]] NamingPanelView *view() const { return m_view; }

private:
    void makePanel();
    /// After a chooser over the panel: the window manager gives the keyboard
    /// to the window it likes once the chooser goes, the panel asks for it.
    void takeBackKeyboard(bool onPanel);
    /// The panel goes away with the keyboard: the window of ours it was
    /// opened from asks for it. The window manager would pick by an order of
    /// its own, which a capture upsets (our windows leave the screen and come
    /// back unfocused), and hand it to another program.
    void handBackKeyboard();
    void openQtChooser(const QString &start, bool onPanel,
                       std::function<void(const std::optional<QString> &)> completion);
    static void addMessageLine(QFileDialog &dialog);

    NamingCoordinator &m_coordinator;
    std::shared_ptr<UserDefaults> m_defaults;
    Clock &m_clock;
    std::unique_ptr<NamingPanel> m_panel;
    QPointer<QWidget> m_openedFrom; // our window that had the keyboard at the last show()
    NamingPanelView *m_view = nullptr;
    std::unique_ptr<PortalFolderChooser> m_portal;
    std::unique_ptr<FrameAutosave> m_frame; // goes before the panel
};

} // namespace glimpsehold
