#include "startup/MainBlock.h"

#include "platform/CardLibrary.h"
#include "startup/FormSupport.h"
#include "startup/dmLibData.h"
#include "startup/frmDbPara.h"
#include "startup/unGlobal.h"
#include "terminal/frmSelfMain.h"

#include <QApplication>

QWidget *CreateMainWindow()
{
    // The pictures live in the library's resources, which a static library must register.
    Q_INIT_RESOURCE(arvik);
    QWidget *mainWindow = nullptr;
    try {
        LibDM = new TLibDM();
        if (ShareMsg == QLatin1String("OK"))
            mainWindow = SelfMain = new TSelfMain();
        else
            mainWindow = DbPara = new TDbPara();
    } catch (...) {
        // The reason is not shown: the dialog itself says what to check.
        SelfMain = nullptr;
        mainWindow = DbPara = new TDbPara();
    }
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    return mainWindow;
}

int MainBlock(QApplication &app)
{
    ShareMsg.clear();
    QApplication::setApplicationName(QStringLiteral("Arvik"));
    QApplication::setApplicationDisplayName(ApplicationTitle());
    QApplication::setOrganizationName(QStringLiteral("KelvaroSoft"));
    app.setQuitOnLastWindowClosed(true);
    InstallFontSubstitutes();
    Platform::CardLibrary::instance().load();
    QWidget *mainWindow = CreateMainWindow();
    mainWindow->show();
    const int rc = app.exec();
    delete LibDM;
    return rc;
}
