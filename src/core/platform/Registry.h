#pragma once
// The settings store that stands in for the Windows registry. Machine-wide keys
// (HKEY_LOCAL_MACHINE) are QSettings in SystemScope, per-user keys (HKEY_CURRENT_USER)
// are QSettings in UserScope; organisation "KelvaroSoft", application "Arvik" or "Lib".

#include <QString>
#include <stdexcept>

namespace Platform {

enum class Hive { LocalMachine, CurrentUser };

class RegistryError : public std::runtime_error
{
public:
    explicit RegistryError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// One key such as HKEY_LOCAL_MACHINE "SOFTWARE\KelvaroSoft\Arvik".
class RegistryKey
{
public:
    RegistryKey(Hive hive, QString application);

    // The key's display path, e.g. "HKEY_LOCAL_MACHINE\SOFTWARE\KelvaroSoft\Arvik".
    QString path() const;
    // The file that holds the key on this platform.
    QString fileName() const;

    bool exists() const;
    // A missing value reads as the empty text; a value stored with another type than
    // text raises RegistryError naming the value.
    QString readString(const QString &name) const;

    // Creates the key (and its parent) when missing; a key that cannot be created raises
    // RegistryError with its path (the parent's, when that is the one that failed) and the
    // folder or file that stands for it.
    void create() const;
    // Whether the key can be opened for writing.
    bool isWritable() const;
    // Stores a text value exactly as passed; a refused write raises RegistryError.
    void writeString(const QString &name, const QString &value) const;

private:
    Hive m_hive;
    QString m_application;
};

// The machine-wide key "SOFTWARE\KelvaroSoft\Arvik": the database connection, this terminal's
// card reader, the fallback operator password.
RegistryKey ArvikMachineKey();

// The folder of the machine-wide store ("SOFTWARE\KelvaroSoft" on Windows).
QString MachineSettingsFolder();

} // namespace Platform
