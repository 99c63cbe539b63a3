#include "settings/ShortcutRecorderView.h"

#include "platform/x11/X11ButtonPresses.h"
#include "services/shortcut/RecorderKeys.h"
#include "services/shortcut/ShortcutCenter.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QKeyEvent>

namespace glimpsehold {

namespace {
constexpr int labelMinimumWidth = 120;
}

ShortcutRecorderView::ShortcutRecorderView(ShortcutCenter &shortcuts, QWidget *parent)
    : QPushButton(parent), m_shortcuts(&shortcuts)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setMinimumWidth(labelMinimumWidth);
    connect(this, &QPushButton::clicked, this, &ShortcutRecorderView::toggleRecording);
    connect(&shortcuts, &ShortcutCenter::comboChanged, this, &ShortcutRecorderView::refresh);
    connect(&shortcuts, &ShortcutCenter::isRecordingChanged, this, &ShortcutRecorderView::refresh);
    refresh();
}

ShortcutRecorderView::~ShortcutRecorderView()
{
    stop(std::nullopt);
}

void ShortcutRecorderView::toggleRecording()
{
    if (m_listening) {
        stop(std::nullopt);
        return;
    }
    if (!m_shortcuts)
        return;
    // Suspends the global shortcut first, so pressing it now reaches us.
    m_shortcuts->beginRecording();
    qApp->installEventFilter(this);
    // A press outside the window ends listening too, in any program: the
    // window manager may leave the keyboard with us (openbox did for a
    // click into a terminal), and the press never reaches Qt.
    m_outsidePresses = connect(&X11ButtonPresses::shared(), &X11ButtonPresses::pressed, this, [this] {
        if (!window()->frameGeometry().contains(QCursor::pos()))
            stop(std::nullopt);
    });
    m_listening = true;
    // A combination another program has grabbed would never reach us: while
    // we hold the whole keyboard, no other grab takes a press.
    grabKeyboard();
}

bool ShortcutRecorderView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_listening)
        return QPushButton::eventFilter(watched, event);
    // Keys are ours only while the user stays with us: the window losing the
    // keyboard ends listening and lets the keyboard go, so typing reaches
    // the program the user went to.
    if (event->type() == QEvent::WindowDeactivate && watched == window()) {
        stop(std::nullopt);
        return QPushButton::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // a menu shortcut must not fire: the press is ours
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QPushButton::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    const RecorderKeys::Outcome outcome = RecorderKeys::outcome(key->key(), key->modifiers());
    switch (outcome.kind) {
    case RecorderKeys::Outcome::Kind::keepListening:
        break;
    case RecorderKeys::Outcome::Kind::cancel:
        stop(std::nullopt);
        break;
    case RecorderKeys::Outcome::Kind::record:
        stop(outcome.combo);
        break;
    }
    return true; // the press reaches no window
}

void ShortcutRecorderView::hideEvent(QHideEvent *event)
{
    stop(std::nullopt);
    QPushButton::hideEvent(event);
}

void ShortcutRecorderView::stop(std::optional<KeyCombo> combo)
{
    if (m_listening) {
        releaseKeyboard();
        qApp->removeEventFilter(this);
        disconnect(m_outsidePresses);
        m_listening = false;
    }
    if (!m_shortcuts || !m_shortcuts->isRecording())
        return;
    m_shortcuts->endRecording();
    if (combo)
        m_shortcuts->change(*combo);
}

void ShortcutRecorderView::refresh()
{
    if (!m_shortcuts)
        return;
    const QString label = m_shortcuts->combo().label();
    const bool recording = m_shortcuts->isRecording();
    setText(recording ? u"Type shortcut…"_qs : label);
    setToolTip(recording ? u"Press the new shortcut, or Escape to cancel"_qs : u"Click to record a new shortcut"_qs);
    setAccessibleName(u"Capture shortcut "_qs + label);
}

} // namespace glimpsehold
