/*
 * Picks the system folder from ARVIK_SYSTEM_DIR, and uses /etc when that variable is unset or
 * empty.
 */
#include "core/platform/SystemDir.h"

namespace Platform {

QString SystemDirectory()
{
    const QString dir = qEnvironmentVariable("ARVIK_SYSTEM_DIR");
    return dir.isEmpty() ? QStringLiteral("/etc") : dir;
}

} // namespace Platform
