/*
 * Lets the user choose the zoom factor on a slider while a panel previews the work area that
 * factor would leave on this screen. The constructor measures the owner's screen and wires the
 * slider and buttons; FormCreate then sizes the preview and sets the slider from ZoomRate. Each
 * slider move redraws the preview panel, the factor label and the preview font. OK writes the
 * factor to ZoomRate and to the user setting, then accepts the dialog.
 */
#include "widgets/maintenance/frmSetZoomInOut.h"

#include "core/maintenance/ZoomMath.h"
#include "core/startup/unGlobal.h"
#include "ui_frmSetZoomInOut.h"
#include "widgets/startup/FormSupport.h"

#include <QGuiApplication>
#include <QScreen>

TSetZoomInOut::TSetZoomInOut(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      ui(new Ui::TSetZoomInOut)
{
    ui->setupUi(this);
    EnterPressesOnlyTheFocusedButton(this);
    KeepFrameCentred(this);
    ui->lbNum->setFont(WideLatinFont(ui->lbNum->font()));
    // The kiosk may run on another screen than the primary one: measure the one it is on.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // With no screen found, both sizes stay 0 and are passed on to ZoomMath as they are.
    if (screen) {
        m_screenW = screen->geometry().width();
        m_screenH = screen->geometry().height();
    }

    connect(ui->tbPos, &QSlider::valueChanged, this, [this] { Guarded([this] { tbPosChange(); }); });
    connect(ui->btDefault, &QPushButton::clicked, this, [this] { Guarded([this] { btDefaultClick(); }); });
    connect(ui->btOK, &QPushButton::clicked, this, [this] { Guarded([this] { btOKClick(); }); });
    connect(ui->btClose, &QPushButton::clicked, this, [this] { Guarded([this] { btCloseClick(); }); });
    Guarded([this] { FormCreate(); });
}

TSetZoomInOut::~TSetZoomInOut() = default;

void TSetZoomInOut::FormCreate()
{
    ui->palScreen->resize(ui->palScreen->width(), ZoomMath::PreviewHeight(m_screenW, m_screenH));
    resize(width(), ZoomMath::DialogClientHeight(ui->palScreen->y(), ui->palScreen->height()));
    ui->lbScreen->setText(ZoomMath::ScreenText(m_screenW, m_screenH));
    ui->tbPos->setValue(ZoomMath::TrackBarPosition(ZoomRate));
    // Called directly because setValue emits nothing when the slider already holds that value.
    tbPosChange();
}

void TSetZoomInOut::tbPosChange()
{
    const int p = ui->tbPos->value();
    ui->palWork->setGeometry(ZoomMath::WorkArea(p, m_screenW, ui->palScreen->size()));
    ui->lbNum->setText(ZoomMath::FactorText(p));
    setWorkAreaFont();
}

void TSetZoomInOut::setWorkAreaFont()
{
    QFont f = ui->palWork->font();
    f.setPointSize(ZoomMath::PreviewFontPoints(ui->tbPos->value()));
    ui->palWork->setFont(f);
}

void TSetZoomInOut::btDefaultClick()
{
    // A changed value redraws the preview through the slider's signal; the font is set again for
    // the case where the slider already held the value.
    ui->tbPos->setValue(ZoomMath::RecommendedFactor(m_screenW, m_screenH));
    setWorkAreaFont();
}

void TSetZoomInOut::btOKClick()
{
    const int p = ui->tbPos->value();
    // Only ZoomRate changes here; CurZoomRate, which other forms read when they are created, is
    // left as it is.
    ZoomRate = p;
    // A store that refuses the value is reported by the guard and the dialog stays open.
    WriteUserSetting(QStringLiteral("WIN_ZOOM_RATE_"), QString::number(p));
    accept();
}

void TSetZoomInOut::btCloseClick()
{
    close();
}
