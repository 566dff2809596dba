// The per-user settings store, addressed by application, section and key, with
// values kept as text. Each application has one INI file,
// $XDG_CONFIG_HOME/<app>/<app>.ini (~/.config when XDG_CONFIG_HOME is unset),
// whose groups are the sections.
#pragma once

#include <QString>

// The stored text, or defaultValue when the key (or the file) is missing.
QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue);
// Stores the text at once; error 5 for an empty or unusable name, 75 when the
// file cannot be written.
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
