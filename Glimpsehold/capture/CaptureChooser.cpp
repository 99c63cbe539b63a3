/*
 * Runs one chooser popup from opening to choice or cancel. show() builds a panel around a fresh
 * card and wires the callbacks of both to this object; clicks arrive from the card, keys and loss
 * of the popup from the panel. Every way out goes through close(), which detaches the panel before
 * hiding it, and a choice is announced by chosen() after that.
 */
#include "capture/CaptureChooser.h"

#include "capture/CaptureChooserView.h"
#include "capture/ChooserPanel.h"
#include "looks/GlimpseholdThemeModifier.h"
#include "models/KeyMapping.h"
#include "platform/x11/DisplayIdentity.h"
#include "platform/x11/X11Compositor.h"
#include "services/capture/ChooserKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainterPath>
#include <QScreen>

#include <limits>

namespace glimpsehold {

namespace {

// The character a key gives in the active layout, Shift and the rest aside:
// Qt names a letter key by its upper-case letter whatever is held.
std::optional<QString> unmodifiedCharacters(const QKeyEvent &event)
{
    // Key codes below Key_Escape are Unicode code points, those from it upwards are keys such as
    // arrows and function keys that give no character. Key_S is 0x53, "S", and comes back as "s"
    // with or without Shift.
    const int key = event.key();
    if (key <= 0 || key >= Qt::Key_Escape || key == Qt::Key_Space)
        return std::nullopt;
    const auto character = char32_t(key);
    return QString::fromUcs4(&character, 1).toLower();
}

} // namespace

CaptureChooser::~CaptureChooser()
{
    // The panel has no parent, so nothing else would take it down with the chooser.
    close();
}

QPoint CaptureChooser::centredOrigin(const QRect &visibleFrame, const QSize &size)
{
    // Computed in floating point because QRect::center() rounds to a whole pixel. A 240 × 200
    // panel in a 1920 × 1080 frame at (0, 0) has its centre at (960, 540) and so its origin at
    // (840, 440).
    const QPointF centre = QRectF(visibleFrame).center();
    return QPoint(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(centre.y() - size.height() / 2.0)));
}

void CaptureChooser::show(const std::optional<QString> &shortcut)
{
    if (m_panel) {
        close();
        return;
    }
    // Sent before the panel exists: a directly connected slot still sees isOpen() as false.
    emit opened();
    QScreen *screen = DisplayIdentity::underMouse();
    auto *panel = new ChooserPanel;
    auto *view = new CaptureChooserView(shortcut);
    // The callbacks live in the panel and its card, which are deleted later than close() returns,
    // so they hold a guarded pointer instead of a bare `this`.
    QPointer<CaptureChooser> guard(this);
    view->onChoose = [guard](CaptureMode mode) {
        if (guard)
            guard->choose(mode);
    };
    view->onCancel = [guard] {
        if (guard)
            guard->dismiss();
    };
    panel->setContent(view);
    GlimpseholdThemeModifier::apply(panel);
    if (X11Compositor::isRunningOnQtDisplay()) {
        panel->setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // Without a compositor a clear corner shows black: cut the corners off.
        QPainterPath card;
        card.addRoundedRect(QRectF(QPointF(), QSizeF(panel->size())), CaptureChooserView::cornerRadius,
                            CaptureChooserView::cornerRadius);
        // The mask and the centring below both read the panel's size, which setContent() has
        // fixed; neither may move above it.
        panel->setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
    if (screen) {
        panel->setScreen(screen);
        panel->move(centredOrigin(screen->availableGeometry(), panel->size()));
    }
    panel->onKey = [guard](QKeyEvent *event) { return guard && guard->handleKey(event); };
    panel->onResignKey = [guard] {
        if (guard)
            guard->dismiss();
    };
    m_panel = panel;
    panel->show();
}

void CaptureChooser::dismiss()
{
    close();
}

bool CaptureChooser::handleKey(QKeyEvent *event)
{
    const std::optional<KeyCombo> combo = KeyMapping::combo(event->key(), event->modifiers());
    // A key without a combo is passed as the largest quint32, so the lookup still gets a key code
    // while the character alone can decide.
    const ChooserKeyAction action =
        ChooserKeys::action(unmodifiedCharacters(*event), combo ? combo->keyCode : std::numeric_limits<quint32>::max(),
                            KeyMapping::modifiers(event->modifiers()), event->isAutoRepeat());
    switch (action.kind) {
    case ChooserKeyAction::Kind::cancel: dismiss(); return true;
    case ChooserKeyAction::Kind::choose: choose(*action.mode); return true;
    case ChooserKeyAction::Kind::ignore: return false;
    }
    return false;
}

void CaptureChooser::choose(CaptureMode mode)
{
    // Closed first, so the chooser is off the screen when the capture starts.
    close();
    emit chosen(mode);
}

void CaptureChooser::close()
{
    // Forgotten before it is hidden, so a nested close() finds nothing to do and isOpen() is
    // already false.
    ChooserPanel *panel = m_panel;
    m_panel = nullptr;
    if (!panel)
        return;
    // Cleared first: hiding the panel must not dismiss a second time.
    panel->onResignKey = nullptr;
    panel->onKey = nullptr;
    panel->close();
    // Deletion waits for the event loop because close() may be running inside this panel's key
    // handler or a click on one of its rows.
    panel->deleteLater();
}

} // namespace glimpsehold
