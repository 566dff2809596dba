#include "Settings.h"
#include <QSettings>
#include <QStandardPaths>
namespace { QString path(const QString& app) { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/" + app + "/" + app + ".ini"; } }
QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& d) { QSettings s(path(app), QSettings::IniFormat); return s.value(section + "/" + key, d).toString(); }
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& v) { QSettings s(path(app), QSettings::IniFormat); s.setValue(section + "/" + key, v); }
