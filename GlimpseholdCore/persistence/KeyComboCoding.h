#pragma once

#include "models/KeyCombo.h"
#include "persistence/JsonTree.h"

#include <QJsonObject>

namespace glimpsehold {

/// {"keyCode": n, "modifiers": raw}: how the capture shortcut is stored.
QJsonObject toJson(const KeyCombo &combo);
/// Throws LibraryCodingError when a member is missing or is not an
/// unsigned 32-bit integer.
template <> KeyCombo fromJson<KeyCombo>(const QJsonObject &json);

} // namespace glimpsehold
