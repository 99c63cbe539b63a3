#include "tray/TrayKeyboardHandOff.h"

#include "platform/x11/X11InputFocus.h"
#include "services/tray/TrayController.h"
#include "tray/BesideTray.h"
#include "tray/TrayInlineForm.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QWindow>

#include <cstdint>
#include <memory>
#include <utility>

namespace glimpsehold {

namespace {

// The tray's folder chooser. It hands the keyboard on before its window goes,
// while it still has it: a window manager gives the keyboard of a focused
// window that vanishes to a window of its own choice (the library window, say),
// which would take it from the panel again.
class TrayFolderChooser final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    std::function<void()> beforeClosing;

protected:
    void done(int result) override
    {
        if (beforeClosing)
            beforeClosing();
        QFileDialog::done(result);
    }
};

} // namespace

TrayKeyboardHandOff::TrayKeyboardHandOff(TrayController &tray) : m_tray(tray) {}

TrayKeyboardHandOff::~TrayKeyboardHandOff() = default;

void TrayKeyboardHandOff::setWindow(QWidget *window)
{
    m_window = window;
}

void TrayKeyboardHandOff::take()
{
    if (!m_window)
        return;
    m_hasKeyboard = true;
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Qt refuses to activate a window that accepts no focus, so the form's
    // field could never take the keyboard.
    if (QWindow *handle = m_window->windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    // A press on a folder row or a button leaves no control with the keys:
    // typing goes on into the name.
    if (!m_window->focusWidget())
        if (auto *form = m_window->findChild<TraySaveView *>(); form && form->nameField()->isEnabled())
            form->nameField()->setFocus(Qt::OtherFocusReason);
    m_window->raise();
    m_window->activateWindow();
}

void TrayKeyboardHandOff::release(bool backToWindowManager)
{
    m_hasKeyboard = false;
    if (!m_window)
        return;
    if (QWidget *focused = m_window->focusWidget())
        focused->clearFocus();
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    QWindow *handle = m_window->windowHandle();
    if (!handle)
        return;
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
    if (backToWindowManager)
        X11InputFocus::giveUp(std::uint32_t(handle->winId()));
}

void TrayKeyboardHandOff::formPressed()
{
    if (!m_tray.saveSession() || m_tray.isCollapsed() || (m_hasKeyboard && m_window && m_window->isActiveWindow()))
        return;
    take();
}

void TrayKeyboardHandOff::chooseFolder(const std::optional<QString> &startingAt,
                                       std::function<void(std::optional<QString>)> completion)
{
    if (!m_window) {
        completion(std::nullopt);
        return;
    }
    auto *chooser = new TrayFolderChooser(m_window, u"Choose a Folder"_qs, startingAt.value_or(QString()));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    chooser->setLabelText(QFileDialog::Accept, u"Choose"_qs);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_folderChooser = chooser;
    BesideTray::place(*chooser, *m_window);
    // The form keeps the keyboard once the chooser is done, chosen or not.
    chooser->beforeClosing = [this] {
        if (!m_isEndingChooser && m_tray.saveSession())
            take();
    };
    // finished() comes once, whether chosen, cancelled or ended by
    // endChooser(). The answer goes out once the chooser's window has gone
    // (it is deleted on closing), when nothing can take the keyboard from the
    // panel any more; when endChooser() ends it, at once.
    struct Answer {
        std::function<void(std::optional<QString>)> completion;
        std::optional<QString> folder;
        void give()
        {
            if (const auto run = std::exchange(completion, {}))
                run(folder);
        }
    };
    auto answer = std::make_shared<Answer>(Answer{std::move(completion), std::nullopt});
    connect(chooser, &QFileDialog::finished, chooser, [this, chooser, answer](int result) {
        const QStringList chosen = chooser->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            answer->folder = chosen.first();
        if (m_isEndingChooser)
            answer->give();
    });
    connect(
        chooser, &QObject::destroyed, this,
        [this, answer] {
            if (!answer->completion)
                return;
            answer->give(); // the form takes input again
            if (m_tray.saveSession() && m_window && m_window->isVisible())
                take(); // should the window manager have moved it meanwhile
        },
        Qt::QueuedConnection);
    chooser->open();
}

void TrayKeyboardHandOff::endChooser()
{
    if (!m_folderChooser)
        return;
    const QScopedValueRollback ending(m_isEndingChooser, true);
    m_folderChooser->reject(); // its completion reports no folder, at once
}

} // namespace glimpsehold
