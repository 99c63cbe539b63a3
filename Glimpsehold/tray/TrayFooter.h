#pragma once

#include <QWidget>

class QLabel;

namespace glimpsehold {

class ThemePrimaryButton;
class TrayController;
class TrayHoverButton;

/// The open tray's footer: the message (or the undoable removal's line)
/// with Undo, and below it the trash confirmation or "Inbox" and "Clear all…".
class TrayFooterView final : public QWidget {
    Q_OBJECT
public:
    explicit TrayFooterView(TrayController &tray, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *message() const { return m_message; }
    [[nodiscard]] TrayHoverButton *undoButton() const { return m_undo; }
    [[nodiscard]] TrayHoverButton *inboxButton() const { return m_inbox; }
    [[nodiscard]] TrayHoverButton *clearAllButton() const { return m_clearAll; }
    [[nodiscard]] QWidget *confirmation() const { return m_confirmation; }
    [[nodiscard]] QLabel *question() const { return m_question; }
    [[nodiscard]] TrayHoverButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    TrayController &m_tray;
    QWidget *m_messageRow;
    QLabel *m_message;
    TrayHoverButton *m_undo;
    QWidget *m_standing;
    TrayHoverButton *m_inbox;
    TrayHoverButton *m_clearAll;
    QWidget *m_confirmation;
    QLabel *m_question;
    TrayHoverButton *m_cancel;
    ThemePrimaryButton *m_moveToTrash;
};

} // namespace glimpsehold
