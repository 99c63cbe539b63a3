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

/// Whether `error` is one of ours, whose message is meant for the user.
[[nodiscard]] bool isUserFacing(const std::exception &error);
/// What the user reads of `error`: our message, or the text of a failure
/// that is not ours (which the caller also logs).
[[nodiscard]] QString userFacingText(const std::exception &error);

} // namespace glimpsehold
