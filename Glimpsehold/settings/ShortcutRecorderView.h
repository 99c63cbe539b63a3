#pragma once

#include "models/KeyCombo.h"

#include <QPointer>
#include <QPushButton>

#include <optional>

namespace glimpsehold {

class ShortcutCenter;

/// The button that records a new capture shortcut. Clicking it suspends the
/// global shortcut and takes the next key press of the app as the new
/// combination; Escape, a second click, hiding the button, its window losing
/// the keyboard or a press outside its window, in any program, cancels.
class ShortcutRecorderView : public QPushButton {
    Q_OBJECT
public:
    explicit ShortcutRecorderView(ShortcutCenter &shortcuts, QWidget *parent = nullptr);
    ~ShortcutRecorderView() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void toggleRecording();
    /// Stops listening; when the centre was recording, ends it and offers
    /// `combo` (a refusal shows through the centre's problem).
    void stop(std::optional<KeyCombo> combo);
    void refresh();

    QPointer<ShortcutCenter> m_shortcuts;
    bool m_listening = false;
    QMetaObject::Connection m_outsidePresses;
};

} // namespace glimpsehold
