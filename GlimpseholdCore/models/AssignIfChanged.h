#pragma once

#include <utility>

namespace glimpsehold {

/// Assigns `value` to `field` when it differs; true when it did. Observers
/// hear of an assignment only when it changes the value:
///
///     if (assignIfChanged(m_isSaving, saving))
///         emit isSavingChanged();
template <typename T>
bool assignIfChanged(T &field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

} // namespace glimpsehold
