#pragma once

#include "models/KeyCombo.h"
#include "models/ShortcutProblem.h"
#include "persistence/PreferenceStore.h"
#include "services/shortcut/GlobalHotKey.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace glimpsehold {

/// The one owner of the global capture shortcut. Keeps the hot key registered
/// while the shortcut is enabled and not being recorded, accepts a new
/// combination only after the rules and a successful registration, saves every
/// accepted change and emits triggered() on the GUI thread when the shortcut
/// is pressed. isActive is true only while the hot key holds `combo`.
class ShortcutCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(glimpsehold::KeyCombo combo READ combo NOTIFY comboChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
    Q_PROPERTY(std::optional<glimpsehold::ShortcutProblem> problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
public:
    /// The desktop's enabled shortcuts, read afresh on every change.
    using SystemShortcutsSource = std::function<QList<KeyCombo>()>;

    /// Loads the settings and applies the registration. The stored combination
    /// is not checked against the reserved or desktop shortcuts.
    ShortcutCenter(PreferenceStore store, std::unique_ptr<GlobalHotKey> hotKey,
                   SystemShortcutsSource systemShortcuts, QObject *parent = nullptr);
    ~ShortcutCenter() override;

    [[nodiscard]] const KeyCombo &combo() const { return m_combo; }
    [[nodiscard]] bool isEnabled() const { return m_isEnabled; }
    [[nodiscard]] bool isActive() const { return m_isActive; }
    /// Why the last registration or change failed; shown with its message().
    [[nodiscard]] const std::optional<ShortcutProblem> &problem() const { return m_problem; }
    [[nodiscard]] bool isRecording() const { return m_isRecording; }

    /// Switches the shortcut on or off, clears the problem and saves.
    void setEnabled(bool enabled);
    /// Takes `combo` when the rules and (if enabled) the registration accept it;
    /// otherwise sets `problem`, keeps the old shortcut registered and answers false.
    bool change(const KeyCombo &combo);
    /// Gives up the registration so the recorder receives the keys.
    void beginRecording();
    /// Registers again when nothing is registered.
    void endRecording();

signals:
    /// The shortcut was pressed.
    void triggered();
    void comboChanged();
    void isEnabledChanged();
    void isActiveChanged();
    void problemChanged();
    void isRecordingChanged();

private:
    void applyRegistration();
    /// The hot key lost its grab by itself: inactive, with the problem.
    void registrationLost(const ShortcutProblem &problem);
    /// Registers `candidate` with the hot key; what went wrong, if anything.
    std::optional<ShortcutProblem> registrationProblem(const KeyCombo &candidate);
    void save();

    void setCombo(const KeyCombo &combo);
    void setIsEnabled(bool enabled);
    void setIsActive(bool active);
    void setProblem(std::optional<ShortcutProblem> problem);
    void setIsRecording(bool recording);

    PreferenceStore m_store;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    SystemShortcutsSource m_systemShortcuts;
    KeyCombo m_combo;
    bool m_isEnabled = true;
    bool m_isActive = false;
    std::optional<ShortcutProblem> m_problem;
    bool m_isRecording = false;
};

} // namespace glimpsehold
