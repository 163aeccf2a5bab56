/*
 * Reads and stores the enciphered fallback operator password in the machine-wide Arvik key.
 */
#include "core/platform/FallbackPassword.h"

#include "core/platform/Cipher.h"
#include "core/platform/Gbk.h"
#include "core/platform/Registry.h"

namespace Platform {

QString FallbackOperatorPassword()
{
    try {
        const RegistryKey key = ArvikMachineKey();
        if (!key.exists())
            return QStringLiteral("TelMorn");
        const QString stored = TrimControl(key.readString(QLatin1String(FallbackOperatorValue)));
        if (stored.isEmpty())
            return QStringLiteral("TelMorn");
        // A value that does not decipher under this machine's key comes back as the empty text.
        return Decipher(stored);
    } catch (const std::exception &) {
        // Any failure, such as a RegistryError for a value of another type or a cipher error,
        // yields the empty text.
        return {};
    }
}

void StoreFallbackOperatorPassword(const QString &password)
{
    const RegistryKey key = ArvikMachineKey();
    if (!key.exists()) {
        // Seeding happens only for a new key; an existing key keeps its connection values.
        key.create();
        key.writeString(QStringLiteral("ODBCNAME"), QStringLiteral("ArvikODBC"));
        key.writeString(QStringLiteral("USERNAME"), Encipher(QStringLiteral("sa")));
        key.writeString(QStringLiteral("PASSWORD"), Encipher(QString()));
    }
    key.writeString(QLatin1String(FallbackOperatorValue), Encipher(password));
}

} // namespace Platform
