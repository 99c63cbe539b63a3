#pragma once

#include "models/UserFacingError.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace glimpsehold {

/// Why a shortcut was refused or could not be registered; also what hot-key
/// registration throws. message() is the sentence shown under the recorder.
class ShortcutProblem : public UserFacingError {
public:
    enum class Kind {
        reservedBySystem,      // name: what the system uses the shortcut for
        registrationFailed,    // status
        needsCommandOrControl,
        modifierOnly,
        inUseByAnotherApp,
    };

    [[nodiscard]] static ShortcutProblem reservedBySystem(const QString &name);
    [[nodiscard]] static ShortcutProblem registrationFailed(qint32 status);
    [[nodiscard]] static ShortcutProblem needsCommandOrControl();
    [[nodiscard]] static ShortcutProblem modifierOnly();
    [[nodiscard]] static ShortcutProblem inUseByAnotherApp();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] qint32 status() const { return m_status; }

    /// The user-facing sentence.
    [[nodiscard]] QString message() const override;
    /// For logs: the case name, with the status in parentheses for a failed
    /// registration ("registrationFailed(-1)").
    [[nodiscard]] QString description() const;
    [[nodiscard]] const char *what() const noexcept override;

    friend bool operator==(const ShortcutProblem &a, const ShortcutProblem &b)
    {
        return a.m_kind == b.m_kind && a.m_name == b.m_name && a.m_status == b.m_status;
    }

private:
    ShortcutProblem(Kind kind, QString name, qint32 status);

    Kind m_kind;
    QString m_name;
    qint32 m_status = 0;
    QByteArray m_what;
};

} // namespace glimpsehold
