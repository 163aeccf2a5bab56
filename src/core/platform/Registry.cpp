#include "core/platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace Platform {

namespace {

QSettings::Scope scopeOf(Hive hive)
{
    return hive == Hive::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
}

} // namespace

RegistryKey::RegistryKey(Hive hive, QString application) : m_hive(hive), m_application(std::move(application)) {}

QString RegistryKey::path() const
{
    return m_hive == Hive::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\KelvaroSoft\\") + m_application
                                        : QStringLiteral("HKEY_CURRENT_USER\\Software\\KelvaroSoft\\") + m_application;
}

QString RegistryKey::fileName() const
{
    QSettings s(QSettings::NativeFormat, scopeOf(m_hive), QStringLiteral("KelvaroSoft"), m_application);
    return s.fileName();
}

bool RegistryKey::exists() const
{
    return QFileInfo(fileName()).isFile();
}

QString RegistryKey::readString(const QString &name) const
{
    if (!exists())
        return {};
    QSettings s(QSettings::NativeFormat, scopeOf(m_hive), QStringLiteral("KelvaroSoft"), m_application);
    s.setFallbacksEnabled(false);
    const QVariant v = s.value(name);
    if (!v.isValid())
        return {};
    if (v.typeId() != QMetaType::QString)
        throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v.toString();
}

void RegistryKey::create() const
{
    // The folder stands for the parent key and the file for the key itself: a created key
    // exists, empty, before any value is written to it. An error names the key, and the folder
    // or file that stands for it on this system.
    const QFileInfo info(fileName());
    if (!QDir().mkpath(info.absolutePath()))
        throw RegistryError(QStringLiteral("Failed to create key %1 (%2)")
                                .arg(path().section(QLatin1Char('\\'), 0, -2), info.absolutePath()));
    if (info.exists()) // a key already, or something in its place that cannot be opened for writing
        return;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw RegistryError(QStringLiteral("Failed to create key %1 (%2)").arg(path(), info.absoluteFilePath()));
}

bool RegistryKey::isWritable() const
{
    const QFileInfo info(fileName());
    if (info.exists())
        return info.isFile() && info.isWritable();
    return QFileInfo(info.absolutePath()).isWritable();
}

void RegistryKey::writeString(const QString &name, const QString &value) const
{
    QSettings s(QSettings::NativeFormat, scopeOf(m_hive), QStringLiteral("KelvaroSoft"), m_application);
    s.setFallbacksEnabled(false);
    s.setValue(name, value);
    s.sync();
    if (s.status() != QSettings::NoError)
        throw RegistryError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

RegistryKey ArvikMachineKey()
{
    return RegistryKey(Hive::LocalMachine, QStringLiteral("Arvik"));
}

QString MachineSettingsFolder()
{
    return QFileInfo(ArvikMachineKey().fileName()).absolutePath();
}

} // namespace Platform
