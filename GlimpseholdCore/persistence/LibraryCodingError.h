#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace glimpsehold {

/// A library file, or one value in it, that cannot be read or written in the
/// library's JSON form. Readers of whole documents turn it into their own
/// failure; `member` names the member at fault (empty for the text itself).
class LibraryCodingError : public std::exception {
public:
    LibraryCodingError(QString member, QString problem)
        : m_member(std::move(member)), m_problem(std::move(problem))
    {
        m_what = message().toUtf8();
    }

    [[nodiscard]] const QString &member() const { return m_member; }
    [[nodiscard]] const QString &problem() const { return m_problem; }
    /// "“savedAt” is not a date in the library’s form." or, without a member,
    /// the problem alone.
    [[nodiscard]] QString message() const
    {
        return m_member.isEmpty() ? m_problem : u"“"_qs + m_member + u"” "_qs + m_problem;
    }
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_member;
    QString m_problem;
    QByteArray m_what;
};

} // namespace glimpsehold
