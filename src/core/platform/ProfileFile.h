#pragma once
// Reads a Windows profile (INI) file the way the system's profile reading does: sections and
// keys without regard to letter case, values trimmed, one pair of surrounding quotes removed,
// a missing file, section or key reading as the default. The file may be UTF-8 or GBK.

#include <QString>

namespace Platform {
QString ReadProfileString(const QString &fileName, const QString &section, const QString &key,
                          const QString &defaultValue = {});
} // namespace Platform
