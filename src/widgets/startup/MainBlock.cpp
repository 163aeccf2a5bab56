#include "widgets/startup/MainBlock.h"

#include "core/platform/CardLibrary.h"
#include "core/startup/dmLibData.h"
#include "core/startup/unGlobal.h"
#include "widgets/platform/KioskWindow.h"
#include "widgets/platform/LineEditAccessible.h"
#include "widgets/startup/FormSupport.h"
#include "widgets/startup/frmDbPara.h"
#include "widgets/startup/frmFlash.h"
#include "widgets/terminal/frmSelfMain.h"

#include <QApplication>

#include <memory>

QWidget *CreateMainWindow()
{
    // The pictures live in the library's resources, which a static library must register.
    Q_INIT_RESOURCE(arvik);
    QWidget *mainWindow = nullptr;
    // The splash shows while the connection opens and is gone before any window is made.
    std::unique_ptr<TFlash> splash;
    TLibDM::Events events;
    events.beforeOpen = [&splash] {
        splash = std::make_unique<TFlash>();
        ShowAtOnce(splash.get());
    };
    events.afterOpen = [&splash] { splash.reset(); };
    try {
        LibDM = new TLibDM(events);
        if (ShareMsg == QLatin1String("OK"))
            mainWindow = SelfMain = new TSelfMain();
        else
            mainWindow = DbPara = new TDbPara();
    } catch (...) {
        // The reason is not shown: the dialog itself says what to check.
        splash.reset();
        SelfMain = nullptr;
        mainWindow = DbPara = new TDbPara();
    }
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    return mainWindow;
}

void InitApplication()
{
    // The application title is the default error box's caption (ShowDefaultError), not a display
    // name: on X11 Qt would append a display name to every window's title.
    QApplication::setApplicationName(QStringLiteral("Arvik"));
    QApplication::setOrganizationName(QStringLiteral("KelvaroSoft"));
    InstallFontSubstitutes();
    InstallQtChineseTexts();
    InstallLineEditAccessibility();
    KeepWindowsWithoutMinimiseBoxOnScreen();
    Platform::ReportOnlyRealKeyReleases();
}

void ShowMainWindow(QWidget *mainWindow)
{
    mainWindow->show();
    mainWindow->activateWindow();
}

int MainBlock(QApplication &app)
{
    ShareMsg.clear();
    InitApplication();
    app.setQuitOnLastWindowClosed(true);
    Platform::CardLibrary::instance().load();
    QWidget *mainWindow = CreateMainWindow();
    ShowMainWindow(mainWindow);
    const int rc = app.exec();
    delete LibDM;
    return rc;
}
