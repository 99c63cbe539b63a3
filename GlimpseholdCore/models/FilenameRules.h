#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace glimpsehold::FilenameRules {

/// Saved images are always PNG files, their names end in "." and this, in lower case.
inline constexpr QStringView fileExtension = u"png";

/// What the user typed → the stem to save under: trimmed, with any typed
/// ".png" endings dropped. Throws GlimpseholdError of kind invalidFilename; its
/// message() is the one sentence shown under the name field.
[[nodiscard]] QString validatedStem(const QString &typed);

/// The sentence validatedStem() refuses `typed` with; none when it accepts it.
/// For views that show the reason while the user types.
[[nodiscard]] std::optional<QString> problemWith(const QString &typed);

/// "Shot.png" for attempt 1 (or less), "Shot (2).png" from attempt 2 on: no
/// name carries the number 1.
[[nodiscard]] QString filename(const QString &stem, qint64 attempt);

/// Whether `name` is one that filename(stem, attempt) gives for some attempt.
/// Case-sensitive; the number may carry a sign or leading zeros ("x (0002).png").
[[nodiscard]] bool filenameMatchesStem(const QString &name, const QString &stem);

} // namespace glimpsehold::FilenameRules
