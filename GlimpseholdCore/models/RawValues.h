#pragma once

#include "models/Coding.h"

namespace glimpsehold {

/// The case of E whose rawValue() is `raw`: the body of fromRaw<E> for an
/// enumeration that lists allCases<E>().
template <typename E>
std::optional<E> caseWithRawValue(QStringView raw)
{
    for (const E candidate : allCases<E>()) {
        if (rawValue(candidate) == raw)
            return candidate;
    }
    return std::nullopt;
}

} // namespace glimpsehold
