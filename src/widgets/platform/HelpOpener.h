#pragma once
#include <QString>

namespace Platform {
// Opens a help page with the desktop's default handler. A relative name resolves against
// the current folder; "\" and "/" both separate folders. The handler's result is ignored.
void OpenHelpPage(const QString &fileName);
} // namespace Platform
