#pragma once

#include "models/KeyCombo.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

/// The shortcuts the desktop itself has enabled, as combinations a new capture
/// shortcut must not take. Callers only test membership; duplicates may occur.
namespace glimpsehold::SystemShortcuts {

/// Reads the desktop's settings afresh (GNOME's keybinding settings and KDE's
/// global shortcuts). A missing source adds nothing; never fails.
[[nodiscard]] QList<KeyCombo> current();

/// The dictionary form: entries {"enabled": true, "value": {"parameters":
/// [_, keyCode, eventFlags]}}; malformed or disabled entries are skipped.
[[nodiscard]] QList<KeyCombo> parse(const QVariantMap &hotKeys);

/// One GNOME accelerator ("<Primary><Alt>t", "<Super>space"); none for an
/// empty or "disabled" one, and for keys or modifiers a combination can't hold.
[[nodiscard]] std::optional<KeyCombo> parseGnomeAccelerator(QStringView accelerator);
[[nodiscard]] QList<KeyCombo> parseGnomeAccelerators(const QStringList &accelerators);

/// The text of KDE's kglobalshortcutsrc: "action=active,default,friendly" lines,
/// several shortcuts in the active field separated by "\t", "none" for none.
[[nodiscard]] QList<KeyCombo> parseKdeShortcuts(const QString &configText);

} // namespace glimpsehold::SystemShortcuts
