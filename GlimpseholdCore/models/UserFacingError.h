#pragma once

#include <QString>

#include <exception>

namespace glimpsehold {

/// The base of every error whose message() is the sentence the user reads
/// (GlimpseholdError, LibraryFileError, ShortcutProblem, the recognizer's
/// unavailability). Where an action starts, one catch of this type shows
/// message(); a last catch of std::exception logs whatever is not ours.
class UserFacingError : public std::exception {
public:
    [[nodiscard]] virtual QString message() const = 0;
};

} // namespace glimpsehold
