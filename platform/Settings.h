#pragma once
#include <QString>
QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue);
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
