#include "widgets/startup/frmFlash.h"

#include "core/startup/unGlobal.h"
#include "ui_frmFlash.h"

#include <QGuiApplication>
#include <QScreen>

TFlash::TFlash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui(new Ui::TFlash)
{
    ui->setupUi(this);
    setFixedSize(400, 300);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormCreate();
}

TFlash::~TFlash() = default;

void TFlash::FormCreate()
{
    ui->lbView->setText(ShareMsg);
}
