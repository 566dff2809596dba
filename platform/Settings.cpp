#include "Settings.h"

#include "runtime.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {
// The application's name as a folder and file name: no separators, no "." or
// "..", so a name can never point outside the configuration directory.
QString folderName(const QString& app) {
    QString name = app;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QString();
    return name;
}

bool usable(const QString& app, const QString& section, const QString& key) {
    return !folderName(app).isEmpty() && !section.isEmpty() && !key.isEmpty();
}

QString settingsFile(const QString& app) {
    const QString name = folderName(app);
    // Asked afresh each time: QSettings' own default paths are fixed at first
    // use and would miss a later XDG_CONFIG_HOME.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(name + QLatin1Char('/') + name + QStringLiteral(".ini"));
}
}  // namespace

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue) {
    if (!usable(app, section, key)) return defaultValue;
    QSettings store(settingsFile(app), QSettings::IniFormat);
    store.beginGroup(section);
    const QVariant v = store.value(key);
    if (!v.isValid()) return defaultValue;
    // A hand-edited value with unquoted commas comes back as a list.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    if (!usable(app, section, key)) Raise(errInvalidCall);
    const QString path = settingsFile(app);
    QSettings store(path, QSettings::IniFormat);
    store.beginGroup(section);
    store.setValue(key, value);
    store.endGroup();
    store.sync();
    if (store.status() != QSettings::NoError)
        Raise(errPathFileAccess, QStringLiteral("Cannot write the settings file %1").arg(QDir::toNativeSeparators(path)));
}
