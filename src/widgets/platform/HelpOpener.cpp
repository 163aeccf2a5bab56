/*
 * Turns a help file name into a local file URL under the current folder and hands it to the
 * desktop.
 */
#include "widgets/platform/HelpOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace Platform {

void OpenHelpPage(const QString &fileName)
{
    QString path = fileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::current().absoluteFilePath(path)));
}

} // namespace Platform
