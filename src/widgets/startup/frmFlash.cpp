#include "widgets/startup/frmFlash.h"

#include "core/startup/unGlobal.h"
#include "ui_frmFlash.h"

#include <QGuiApplication>
#include <QScreen>

TFlash::TFlash(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui(new Ui::TFlash)
{
    ui->setupUi(this);
    setFixedSize(400, 300);
    fitMakerName();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormCreate();
}

TFlash::~TFlash() = default;

void TFlash::fitMakerName()
{
    // The maker's name keeps its font, size and place beside the logo. Where this machine's fonts
    // draw it wider than the room left before the splash's edge, its letters are narrowed to fit.
    QLabel *label = ui->Label1;
    const int room = width() - label->x();
    QFont font = label->font();
    for (int stretch = 100; label->sizeHint().width() > room && stretch > 50; stretch -= 1) {
        font.setStretch(stretch - 1);
        label->setFont(font);
    }
    label->resize(room, label->height());
}

void TFlash::FormCreate()
{
    ui->lbView->setText(ShareMsg);
}
