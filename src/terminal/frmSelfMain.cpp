/*
 * Builds the kiosk window from its form; destroying it clears SelfMain only when SelfMain points
 * to it.
 */
#include "terminal/frmSelfMain.h"

#include "ui_frmSelfMain.h"

TSelfMain *SelfMain = nullptr;

TSelfMain::TSelfMain(QWidget *parent) : QWidget(parent), ui(new Ui::TSelfMain)
{
    ui->setupUi(this);
}

TSelfMain::~TSelfMain()
{
    if (SelfMain == this)
        SelfMain = nullptr;
}
