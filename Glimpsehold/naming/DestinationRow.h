#pragma once

#include "naming/DestinationRowState.h"

#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;

namespace glimpsehold {

class NamingCoordinator;

class ThemedLabel;

namespace NamingForm {
class ElidedLabel;
} // namespace NamingForm

/// The "Save to" block of the naming panel: the folder the record goes to,
/// a warning when that folder cannot take it, "Change…" and "Recent
/// Folders". Everything it changes goes through the coordinator.
///
/// Whether the folder can take the file is checked when the folder, the
/// saving state or the recent folders change and when the window becomes
/// active, never while painting: on a network mount that stopped answering,
/// a check can block.
class DestinationRow final : public QWidget {
    Q_OBJECT
public:
    /// Throws when a folder cannot take a save; the system's check unless a test passes its own.
    using FolderCheck = std::function<void(const QString &folder)>;

    explicit DestinationRow(NamingCoordinator &naming, QWidget *parent = nullptr, FolderCheck check = {});

    [[nodiscard]] const DestinationRowState &state() const { return m_state; }
    [[nodiscard]] QPushButton *changeButton() const { return m_change; }
    [[nodiscard]] QPushButton *recentButton() const { return m_recent; }

    /// Checks the folder again and shows the current state.
    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private:
    void present(const DestinationRowState &state);
    void fillRecentMenu();

    NamingCoordinator &m_naming;
    FolderCheck m_check;
    DestinationRowState m_state;
    NamingForm::ElidedLabel *m_folderName;
    NamingForm::ElidedLabel *m_folderPath;
    ThemedLabel *m_warning;
    ThemedLabel *m_placeholder;
    QPushButton *m_change;
    QPushButton *m_recent;
    QMenu *m_recentMenu;
};

} // namespace glimpsehold
