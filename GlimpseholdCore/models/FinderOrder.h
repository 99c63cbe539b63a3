#pragma once

#include <QString>

namespace glimpsehold::FinderOrder {

/// The one comparison for names in the order the file manager shows them:
/// letter case disregarded and runs of digits compared by value ("Shots 2"
/// before "Shots 10"), under the user's locale; English under C/POSIX, where
/// the collator would ignore numbers. Negative, zero or positive.
[[nodiscard]] int compare(const QString &a, const QString &b);

/// compare(a, b) < 0.
[[nodiscard]] inline bool lessThan(const QString &a, const QString &b)
{
    return compare(a, b) < 0;
}

} // namespace glimpsehold::FinderOrder
