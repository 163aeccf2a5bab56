#pragma once
#include <QString>

namespace Platform {
// The system folder that holds "Arvik.ini": $ARVIK_SYSTEM_DIR when set, else /etc.
QString SystemDirectory();
} // namespace Platform
