/*
 * Keeps one global hot key in step with the stored combination, the enabled flag and whether a
 * recorder is open. Enabling, ending a recording and refused changes go through
 * applyRegistration(), which reads those three and registers or lets go; an accepted change
 * registers its candidate directly, before adopting it. Failures end up in m_problem, and presses
 * come back through a callback as triggered(). The private setters emit only when a value differs,
 * after storing it, so slots read the new state.
 */
#include "services/shortcut/ShortcutCenter.h"

#include "models/ShortcutRules.h"
#include "services/shortcut/ShortcutLog.h"

#include <QPointer>

namespace glimpsehold {

ShortcutCenter::ShortcutCenter(PreferenceStore store, std::unique_ptr<GlobalHotKey> hotKey,
                               SystemShortcutsSource systemShortcuts, QObject *parent)
    : QObject(parent),
      m_store(store),
      m_hotKey(std::move(hotKey)),
      m_systemShortcuts(std::move(systemShortcuts))
{
    const ShortcutPreferences preferences = m_store.shortcutPreferences();
    m_combo = preferences.combo;
    m_isEnabled = preferences.isEnabled;
    // The hot key holds this callback, so it captures a QPointer, which turns null once the center
    // is gone.
    m_hotKey->setAction([center = QPointer(this)] {
        qCInfo(lcShortcut, "Global shortcut pressed");
        if (center)
            emit center->triggered();
    });
    m_hotKey->setOnRegistrationLost([center = QPointer(this)](const ShortcutProblem &problem) {
        if (center)
            center->registrationLost(problem);
    });
    // Runs last because it needs the loaded settings, and a press or a loss can be reported as
    // soon as the key is registered.
    applyRegistration();
}

ShortcutCenter::~ShortcutCenter()
{
    // Both callbacks go before unregister(), so letting go of the key can't call into an object
    // being destroyed.
    m_hotKey->setAction({});
    m_hotKey->setOnRegistrationLost({});
    m_hotKey->unregister();
}

void ShortcutCenter::setEnabled(bool enabled)
{
    setIsEnabled(enabled);
    // Cleared before applyRegistration(), which may set a new problem. Calling this with the value
    // already held still tries the registration again.
    setProblem(std::nullopt);
    save();
    applyRegistration();
}

bool ShortcutCenter::change(const KeyCombo &combo)
{
    // The desktop's list is fetched for this call, so a shortcut just added there is refused too.
    if (auto refused = ShortcutRules::problem(combo, m_systemShortcuts())) {
        setProblem(std::move(refused));
        applyRegistration();
        return false;
    }
    // While disabled, only the rules are checked; a registration conflict shows up later, when
    // setEnabled(true) registers the combination.
    if (m_isEnabled) {
        if (auto failure = registrationProblem(combo)) {
            setProblem(std::move(failure));
            applyRegistration(); // the previous shortcut again
            return false;
        }
    }
    setCombo(combo);
    setProblem(std::nullopt);
    // When enabled, the candidate was registered above, so the flag alone tells whether the key is
    // held.
    setIsActive(m_isEnabled);
    save();
    qCInfo(lcShortcut, "Changed global shortcut to %s", qUtf8Printable(combo.label()));
    return true;
}

void ShortcutCenter::beginRecording()
{
    setIsRecording(true);
    m_hotKey->unregister();
    setIsActive(false);
}

void ShortcutCenter::endRecording()
{
    setIsRecording(false);
    // A change() accepted during recording has already registered its combination; after a
    // cancelled recording nothing is held and the old one returns.
    if (!m_hotKey->registered())
        applyRegistration();
}

void ShortcutCenter::applyRegistration()
{
    if (!m_isEnabled || m_isRecording) {
        m_hotKey->unregister();
        setIsActive(false);
        return;
    }
    // Success leaves m_problem alone, so the reason for a refused change stays visible after the
    // previous shortcut is registered again.
    if (auto failure = registrationProblem(m_combo)) {
        setIsActive(false);
        qCCritical(lcShortcut, "Could not register %s: %s", qUtf8Printable(m_combo.label()),
                   qUtf8Printable(failure->description()));
        setProblem(std::move(failure));
        return;
    }
    setIsActive(true);
    qCInfo(lcShortcut, "Registered global shortcut %s", qUtf8Printable(m_combo.label()));
}

void ShortcutCenter::registrationLost(const ShortcutProblem &problem)
{
    if (m_hotKey->registered())
        return; // registered again meanwhile
    setIsActive(false);
    qCCritical(lcShortcut, "Could not register %s: %s", qUtf8Printable(m_combo.label()),
               qUtf8Printable(problem.description()));
    setProblem(problem);
}

// Turns the hot key's exceptions into a value; a std::exception of another type is reported as a
// failed registration with code -1.
std::optional<ShortcutProblem> ShortcutCenter::registrationProblem(const KeyCombo &candidate)
{
    try {
        m_hotKey->registerCombo(candidate);
        return std::nullopt;
    } catch (const ShortcutProblem &problem) {
        return problem;
    } catch (const std::exception &) {
        return ShortcutProblem::registrationFailed(-1);
    }
}

void ShortcutCenter::save()
{
    m_store.setShortcutPreferences({m_combo, m_isEnabled});
}

void ShortcutCenter::setCombo(const KeyCombo &combo)
{
    if (m_combo == combo)
        return;
    m_combo = combo;
    emit comboChanged();
}

void ShortcutCenter::setIsEnabled(bool enabled)
{
    if (m_isEnabled == enabled)
        return;
    m_isEnabled = enabled;
    emit isEnabledChanged();
}

void ShortcutCenter::setIsActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

void ShortcutCenter::setProblem(std::optional<ShortcutProblem> problem)
{
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    emit problemChanged();
}

void ShortcutCenter::setIsRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    emit isRecordingChanged();
}

} // namespace glimpsehold
