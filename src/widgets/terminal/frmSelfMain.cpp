#include "widgets/terminal/frmSelfMain.h"

#include "core/db/DbError.h"
#include "core/db/ServerClock.h"
#include "core/platform/CardLibrary.h"
#include "core/platform/Clock.h"
#include "core/platform/FallbackPassword.h"
#include "core/platform/Gbk.h"
#include "core/platform/ProfileFile.h"
#include "core/platform/Registry.h"
#include "core/platform/SystemDir.h"
#include "core/platform/TaskSwitch.h"
#include "core/startup/unGlobal.h"
#include "core/terminal/SelfMainSql.h"
#include "core/terminal/SignInRules.h"
#include "ui_frmSelfMain.h"
#include "widgets/maintenance/frmSetZoomInOut.h"
#include "widgets/startup/ClickFilter.h"
#include "widgets/startup/FormSupport.h"
#include "widgets/terminal/UpperCaseValidator.h"
#include "widgets/terminal/frmXuZhi.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScreen>
#include <QUdpSocket>

#include <limits>

TSelfMain *SelfMain = nullptr;

namespace {

const QString Caption = QStringLiteral("提示信息");
const QString CloseWarning = QStringLiteral("别试图关闭此窗口，否则后果自负！！！");
const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");

// Converts a settings text to a whole number the strict way: anything else is an error.
int StrToInt(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return n;
}

// Masks a password with '*', whatever the platform's style would use.
class StarMaskStyle final : public QProxyStyle
{
public:
    explicit StarMaskStyle(QObject *owner) : QProxyStyle() { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

const char *weekColumn(int n)
{
    static const char *const columns[] = {"dz_in_week_1", "dz_in_week_2", "dz_in_week_3", "dz_in_week_4",
                                          "dz_in_week_5", "dz_in_week_6", "dz_in_week_7"};
    return columns[n - 1];
}

// The moment before the first stamp of the keying time.
QDateTime zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

TSelfMain::TSelfMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui(new Ui::TSelfMain)
{
    ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);
    KeyInStart = zeroDateTime();

    ui->edCode->setValidator(new UpperCaseValidator(ui->edCode));
    ui->edPass->setStyle(new StarMaskStyle(ui->edPass));
    ui->edPass->setEchoMode(QLineEdit::Password); // takes the mask character from its style
    // The reader panel shows, and never takes input: it covers the hint lines beneath it.
    ui->grpPeople->setEnabled(true);
    ui->grpPeople->setAutoFillBackground(true);
    ui->grpPeople->setAttribute(Qt::WA_TransparentForMouseEvents);

    udpSocket = new QUdpSocket(this);
    udpSocket->bind(QHostAddress::AnyIPv4, 0);

    m_tmReadCard.setInterval(2000);
    m_tmRefresh.setSingleShot(true);
    m_tmRefresh.setInterval(5000);
    connect(&m_tmRefresh, &QTimer::timeout, this, [this] { Guarded([this] { tmRefreshTimer(); }); });
    connect(ui->btSelect, &QPushButton::clicked, this, [this] { Guarded([this] { btSelectClick(); }); });
    connect(ui->btXuZhi, &QPushButton::clicked, this, [this] { Guarded([this] { btXuZhiClick(); }); });
    connect(new ClickFilter(ui->Image14), &ClickFilter::clicked, this, [this] { Guarded([this] { Image14Click(); }); });
    new KeyPreview(this, [this](QObject *, QEvent *event) {
        return event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event));
    });

    Guarded([this] { FormCreate(); });
}

TSelfMain::~TSelfMain()
{
    if (SelfMain == this)
        SelfMain = nullptr;
}

// ---------------------------------------------------------------------------------------
// Start-up

void TSelfMain::FormCreate()
{
    // Zoom: any failure on the way gives 10. Only 10 to 40 are ever stored; anything else
    // could only come from a hand-edited store and would make the kiosk unusable.
    ZoomRate = 10;
    try {
        bool ok = false;
        const int z = ReadUserSetting(QStringLiteral("WIN_ZOOM_RATE_")).toInt(&ok, 10);
        if (ok)
            ZoomRate = std::clamp(z, 10, 40);
    } catch (...) {
    }
    CurZoomRate = ZoomRate;
    ApplyZoomRule(this, CurZoomRate);
    m_roomNameRight = ui->lbYLS->geometry().right();

    AllowClose = false;
    CodeFocused = true;
    DialogOpen = false;

    ZhiWenMode = ReadUserSetting(QStringLiteral("ZHIWEN")) == QLatin1String("Yes");
    ui->lbPass->setVisible(!ZhiWenMode);
    ui->edPass->setVisible(!ZhiWenMode);

    MaxKeyInMs = 2000;

    const QString ini = Platform::SystemDirectory() + QStringLiteral("/Arvik.ini");
    const QString section = QStringLiteral("参数");
    ServerIP = Platform::ReadProfileString(ini, section, QStringLiteral("SERVERIP"));
    {
        bool ok = false;
        const int sec = Platform::TrimControl(Platform::ReadProfileString(ini, section, QStringLiteral("HIDEPEOPLE")))
                            .toInt(&ok, 10);
        // Longer than a timer can count (about 24 days) is as good as never hiding.
        HidePeopleSec = !ok || sec < 0 ? 5 : sec > std::numeric_limits<int>::max() / 1000 ? 0 : sec;
    }

    if (ServerIP.isEmpty()) {
        showBox(QStringLiteral("请先用Zumo.exe配置好此服务器的有关参数，只配置“服务器地址”。"), Caption,
                QMessageBox::Critical);
        AllowClose = true;
        return;
    }

    RoomId.clear();
    RoomName.clear();
    qrTmp.open(SelfMainSql::RoomByServerIp, {ServerIP});
    if (!qrTmp.eof()) {
        RoomId = QString::number(qrTmp.integer("ar_roomid"));
        RoomName = Platform::TrimControl(qrTmp.text("ar_name"));
    }
    qrTmp.close();
    if (RoomId.isEmpty()) {
        showBox(QStringLiteral("请先运行光盘中的zumo.exe 以及“Arvik”配置好此阅览室参数。"), Caption,
                QMessageBox::Critical);
        AllowClose = true;
        return;
    }

    ui->lbYLS->setText(RoomName);
    placeRoomName();

    Platform::SetFastTaskSwitch(1);

    move(0, 0);
    if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Maximised covers the screen only where a window manager does it: fill it ourselves.
        resize(s.size());
        ui->grbBox->move((s.width() - ui->grbBox->width()) / 2, (s.height() - ui->grbBox->height()) / 2);
    }

    ui->memNotice->clear();
    ui->memOpr->clear();
    for (const char *line :
         {"按[F9]配置一卡通参数[接口]", "按[F8]切换人员认证方式", "      密码或非密码认证", "      人脸/指纹/读卡等"})
        ui->memOpr->appendPlainText(QString::fromUtf8(line));
    ui->lbNotice->clear();
    ui->lbNotice1->clear();

    loadSettings();
    startCardReader();
}

void TSelfMain::loadSettings()
{
    JSPara.BroadcastPort = 15809;
    qrTmp.open(SelfMainSql::ClientPortParams);
    if (!qrTmp.eof())
        JSPara.BroadcastPort = qrTmp.integer("cs_broadcastport");
    qrTmp.close();
    m_udpRemotePort = quint16(JSPara.BroadcastPort);

    JSPara.MaxCardBarLen = 9;
    JSPara.CardCutRight = 0;
    JSPara.CardYktAll = 0;
    qrTmp.open(SelfMainSql::SystemParams);
    if (!qrTmp.eof()) {
        JSPara.FineCont = qrTmp.text("cs_finecont_e");
        JSPara.HeiMingDan = qrTmp.integer("cs_heimingdan");
        JSPara.MaxCardBarLen = qrTmp.integer("cs_maxcardbarlen");
        JSPara.CardCutRight = qrTmp.integer("cs_cardcut_right");
        JSPara.CardYktAll = qrTmp.integer("cs_card_ykt_all");
    }
    qrTmp.close();

    JSPara.YkLen = 9;
    JSPara.YkLenB = 0;
    JSPara.YkLenE = 0;
    JSPara.YkCardSign = 1;
    JSPara.YkYktNoSign = 0;
    qrTmp.open(SelfMainSql::CardLayoutParams);
    if (!qrTmp.eof()) {
        JSPara.YkLen = qrTmp.integer("yk_len");
        JSPara.YkLenB = qrTmp.integer("yk_lenb");
        JSPara.YkLenE = qrTmp.integer("yk_lene");
        JSPara.YkCardSign = qrTmp.integer("yk_cardsign");
        JSPara.YkYktNoSign = qrTmp.integer("yk_yktnosign");
    }
    qrTmp.close();

    qrTmp.open(SelfMainSql::DigestMarker);
    PassDigestOn = !qrTmp.eof();
    qrTmp.close();

    if (JSPara.CardYktAll == 1)
        JSPara.YkYktNoSign = 1;

    JSPara.YktOk = QStringLiteral("0");
    const Platform::RegistryKey arvik(Platform::Hive::LocalMachine, QStringLiteral("Arvik"));
    if (arvik.exists())
        JSPara.YktOk = Platform::TrimControl(arvik.readString(QStringLiteral("YKT_OK")));

    const Platform::RegistryKey lib(Platform::Hive::LocalMachine, QStringLiteral("Lib"));
    if (lib.exists()) {
        JSPara.YktAuto = Platform::TrimControl(lib.readString(QStringLiteral("YKT_AUTO")));
        JSPara.YktStepSec =
            StrToInt(QLatin1Char('0') + Platform::TrimControl(lib.readString(QStringLiteral("YKT_STEPSEC"))));
    } else {
        JSPara.YktAuto = QStringLiteral("0");
        JSPara.YktStepSec = 1500;
    }

    ui->cbNotice->setChecked(ReadUserSetting(QStringLiteral("ARVIK_MORE_NOTICE")) == QLatin1String("0"));
}

void TSelfMain::startCardReader()
{
    YktLibOk = kvYktExist() == 0;
    if (!YktLibOk)
        JSPara.YktOk = QStringLiteral("0");
    ReaderReady = JSPara.YktOk == QLatin1String("1");
    CardTimerFree = true;
    if (JSPara.YktOk != QLatin1String("1"))
        return;
    if (kvInitCom() != 0) {
        ReaderReady = false;
        m_tmReadCard.stop();
    } else if (JSPara.YktAuto == QLatin1String("1")) {
        m_tmReadCard.setInterval(JSPara.YktStepSec);
        // An interval of 0 would poll without pause; it stands for "never".
        if (JSPara.YktStepSec > 0)
            m_tmReadCard.start();
    } else {
        m_tmReadCard.stop();
    }
    ui->GroupBox2->setTitle(ReaderReady ? QStringLiteral("签到【按[F1]或[F12]读卡】")
                                        : QStringLiteral("签到【一卡通初始化失败！】"));
}

void TSelfMain::placeRoomName()
{
    // Right-aligned and sized to its text: a longer name grows to the left.
    QLabel *label = ui->lbYLS;
    const int width = label->fontMetrics().horizontalAdvance(label->text()) + 4;
    label->setGeometry(m_roomNameRight - width + 1, label->y(), width, label->height());
}

// ---------------------------------------------------------------------------------------
// Show, close and keys

void TSelfMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { FormShow(); }); }, Qt::QueuedConnection);
}

void TSelfMain::FormShow()
{
    if (JSPara.YktOk == QLatin1String("1") && !ReaderReady)
        showBox(QStringLiteral("           一卡通设备连接失败！\r\n\r\n"
                               "系统将不能读取一卡通卡的信息，请检查有关设备或参数配置。\r\n"
                               "假如没有使用一卡通设备，请在“维护->一卡通参数配置”中关闭此功能。\r\n"
                               "或者退出此界面，重新进入；或与有关人员联系！"),
                QStringLiteral("错误信息"), QMessageBox::Information);
    if (AllowClose)
        close();
}

void TSelfMain::closeEvent(QCloseEvent *event)
{
    bool allowed = false;
    Guarded([&] { allowed = FormClose(); });
    if (allowed)
        event->accept();
    else
        event->ignore();
}

bool TSelfMain::FormClose()
{
    if (!AllowClose) {
        showBox(CloseWarning, QStringLiteral("警告信息"), QMessageBox::Critical);
        return false;
    }
    if (ReaderReady)
        kvCloseCom();
    Platform::SetFastTaskSwitch(0);
    return true;
}

bool TSelfMain::FormKeyDown(QKeyEvent *event)
{
    const auto mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_F4:
        if (mods & Qt::AltModifier) {
            showBox(CloseWarning, QStringLiteral("警告信息"), QMessageBox::Critical);
            return true;
        }
        return false;
    case Qt::Key_Escape:
        return (mods & Qt::AltModifier) || (mods & Qt::ControlModifier);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return (mods & Qt::AltModifier) != 0;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Outcome conventions

void TSelfMain::showBox(const QString &text, const QString &caption, QMessageBox::Icon icon)
{
    MessageBox(text, caption, icon, QMessageBox::Ok, QMessageBox::NoButton, this);
}

void TSelfMain::setVerdict(const QString &a, const QString &b, bool success)
{
    const QColor colour = success ? QColor(0, 0, 255) : QColor(255, 0, 0);
    for (QLabel *label : {ui->lbNotice, ui->lbNotice1}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    ui->lbNotice->setText(a);
    ui->lbNotice1->setText(b);
}

void TSelfMain::appendLog(const QString &line)
{
    ui->memOpr->appendPlainText(QStringLiteral(" "));
    ui->memOpr->appendPlainText(Platform::LocalNow().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    ui->memOpr->appendPlainText(QStringLiteral("证号：") + Platform::TrimControl(ui->edCode->text()));
    ui->memOpr->appendPlainText(line);
}

void TSelfMain::inputReset()
{
    ui->edCode->clear();
    ui->edPass->clear();
    ui->edCode->setFocus();
}

void TSelfMain::refuse(const QString &sentence, const QString &line)
{
    setVerdict(QStringLiteral("签到"), QStringLiteral("失败"), false);
    ui->memNotice->setPlainText(sentence);
    appendLog(line);
    inputReset();
}

// ---------------------------------------------------------------------------------------
// Sign-in checks

void TSelfMain::btSelectClick()
{
    ui->grpPeople->hide();
    ui->lbNotice->clear();
    ui->lbNotice1->clear();
    ui->lbPass->setVisible(!ZhiWenMode);
    ui->edPass->setVisible(!ZhiWenMode);

    if (SignInRules::IsOperatorCode(ui->edCode->text())) {
        operatorExit();
        return;
    }

    ui->edCode->setText(Platform::TrimControl(ui->edCode->text()));
    if (ui->edCode->text().isEmpty()) {
        ui->edCode->setFocus();
        return;
    }

    if (ZhiWenMode) {
        if (!SignInRules::KeyedByDevice(KeyInStart, Platform::LocalNow(), MaxKeyInMs)) {
            showBox(QStringLiteral("请用阅读器读取号码！\r\n系统不允许通过键盘输入！"), Caption,
                    QMessageBox::Information);
            ui->edCode->clear();
            ui->edCode->setFocus();
            return;
        }
    }

    InputCode = Platform::TrimControl(ui->edCode->text());
    ui->edCode->setText(CutCardCode(ui->edCode->text()));
    if (JSPara.CardYktAll >= 1)
        ui->edCode->setText(FindReaderId(Platform::TrimControl(ui->edCode->text()), InputCode, JSPara.CardYktAll));

    qrPeople.open(SelfMainSql::ReaderWithType, {Platform::TrimControl(ui->edCode->text())});
    if (qrPeople.eof()) {
        setVerdict(QStringLiteral("无此"), QStringLiteral("证号"), false);
        ui->memNotice->setPlainText(QStringLiteral("您输入的证号不存在！"));
        appendLog(QStringLiteral(" *证号不存在"));
        ui->edCode->selectAll();
        ui->edCode->setFocus();
        qrPeople.close();
        return;
    }

    if (!ZhiWenMode) {
        const QString stored = Platform::TrimControl(qrPeople.text("pe_passwd"));
        if (stored != MakePassDigest(Platform::TrimControl(ui->edPass->text()))) {
            ui->memNotice->setPlainText(
                QStringLiteral("您输入的密码不正确，注意密码的大小写，初始密码中的字符为大写！"));
            setVerdict(QStringLiteral("密码"), QStringLiteral("错误"), false);
            appendLog(QStringLiteral(" *密码不正确"));
            ui->edPass->selectAll();
            ui->edPass->setFocus();
            qrPeople.close();
            return;
        }
    }

    showReaderPanel();

    const QVariant sign = qrPeople.value("pe_sign");
    if (!sign.isNull() && sign.toString() == QLatin1String("2")) {
        showBox(QStringLiteral("你正在使用[") + Platform::TrimControl(qrPeople.textOrEmpty("pe_termno")) +
                    QStringLiteral("]号机，请在你使用的机器或在管理员监控系统的机器上签退！"),
                Caption, QMessageBox::Critical);
        inputReset();
        return;
    }
    if (!sign.isNull() && sign.toString() == QLatin1String("1")) {
        // Cancelling a sign-in that waits for a computer is not part of this terminal yet.
        return;
    }

    const QString mark = qrPeople.text("pe_mark");
    if (mark != QStringLiteral("正常")) {
        refuse(QStringLiteral("此证号状态为[") + mark + QStringLiteral("]，不能使用！"),
               QStringLiteral(" *状态为[") + mark + QStringLiteral("]，不能使用"));
        return;
    }

    const double owed = qrPeople.number("pe_leftamt");
    if (SignInRules::RefusedForArrears(owed, JSPara.FineCont)) {
        const QString a = SignInRules::AmountText(owed);
        refuse(QStringLiteral("您有欠款[") + a + QStringLiteral("]，不能使用！"),
               QStringLiteral(" *有欠款[") + a + QStringLiteral("]，不能使用"));
        return;
    }

    // Weekday and time of day, by the server's clock (no fall-back here).
    const QDateTime now = ServerNow();
    SignInRules::WeekDays days{};
    for (int n = 1; n <= 7; ++n)
        days[n - 1] = !qrPeople.isNull(weekColumn(n)) && qrPeople.value(weekColumn(n)).toInt() == 1;
    QString begin, end;
    if (SignInRules::AnyDay(days)) {
        begin = qrPeople.text("dz_in_time_b");
        end = qrPeople.text("dz_in_time_e");
    }
    const QString sentence = SignInRules::TimeWindowSentence(days, begin, end);
    if (!SignInRules::InTimeWindow(days, now.date().dayOfWeek(), begin, end, now.toString(QStringLiteral("HH:mm")))) {
        refuse(sentence, QStringLiteral(" *") + sentence);
        return;
    }

    // Minutes left today, counted on the server's day.
    int remaining = qrPeople.integer("dz_day_times");
    if (remaining >= 0) {
        const QDate day = GetSvrCurDateTime().date();
        qrTmp.open(SelfMainSql::MinutesUsedOnDay,
                   {Platform::TrimControl(ui->edCode->text()), day.toString(ShortDateFormat),
                    day.addDays(1).toString(ShortDateFormat)});
        const int used = qrTmp.eof() ? 0 : qrTmp.integerOrZero("iC");
        qrTmp.close();
        remaining = SignInRules::MinutesLeft(remaining, used);
        if (!SignInRules::EnoughMinutesLeft(remaining)) {
            refuse(QStringLiteral("今天上机时间已用完，不能使用！"), QStringLiteral(" *今天上机时间已用完！"));
            return;
        }
    }

    // Blacklist: a reader without entries is never refused here, whatever the limit.
    qrTmp.open(SelfMainSql::BlacklistCount, {Platform::TrimControl(qrPeople.text("pe_id"))});
    if (!qrTmp.eof() && !qrTmp.isNull("iCount")) {
        const int count = qrTmp.integer("iCount");
        if (SignInRules::RefusedByBlacklist(count, JSPara.HeiMingDan)) {
            qrTmp.close();
            refuse(QStringLiteral("您在读者黑名单中已登记") + QString::number(count) + QStringLiteral("次，不能使用！"),
                   QStringLiteral(" *黑名单中人，不能使用"));
            return;
        }
    }
    qrTmp.close();
    // The reader passed every check. Counting free computers and storing the sign-in are not
    // part of this terminal yet, so nothing is written and no success is shown.
}

void TSelfMain::showReaderPanel()
{
    auto text = [this](const char *column) { return qrPeople.textOrEmpty(column); };
    auto number = [this](const char *column) {
        const QVariant v = qrPeople.value(column);
        return v.isNull() ? QString() : QString::number(v.toString().toDouble(), 'g', 15);
    };
    auto amount = [this](const char *column) { // yuan, with two decimals
        const QVariant v = qrPeople.value(column);
        return v.isNull() ? QString() : QString::number(v.toString().toDouble(), 'f', 2);
    };
    auto date = [this](const char *column) {
        const QVariant v = qrPeople.value(column);
        return v.isNull() ? QString() : ToDateTime(v).date().toString(ShortDateFormat);
    };
    ui->Editpe_name->setText(text("pe_name"));
    ui->Editpe_id->setText(text("pe_id"));
    ui->DBEdit2->setText(text("pe_sex"));
    ui->Editpe_telno->setText(text("pe_telno"));
    ui->DBEdit5->setText(text("dz_dzlx"));
    ui->Editpe_cost->setText(number("pe_cost"));
    ui->Editpe_leftamt->setText(amount("pe_leftamt"));
    ui->Editpe_deptment->setText(text("pe_deptment"));
    ui->Editpe_address->setText(text("pe_address"));
    ui->Editpe_email->setText(text("pe_email"));
    ui->DBEdit6->setText(date("pe_bdate"));
    ui->DBEdit7->setText(date("pe_edate"));
    QPixmap photo;
    const QVariant picture = qrPeople.value("pe_photo");
    if (!picture.isNull())
        photo.loadFromData(picture.toByteArray());
    ui->DBImage1->setPixmap(photo);

    ui->grpPeople->show();
    // The count is not restarted while it runs: a panel shown meanwhile hides when it ends.
    if (HidePeopleSec > 0 && !m_tmRefresh.isActive()) {
        m_tmRefresh.setInterval(HidePeopleSec * 1000);
        m_tmRefresh.start();
    }
}

void TSelfMain::tmRefreshTimer()
{
    m_tmRefresh.stop();
    ui->grpPeople->hide();
}

QDateTime TSelfMain::GetSvrCurDateTime()
{
    // The server's time, or silently the local clock when the server's cannot be read.
    try {
        return ServerNow();
    } catch (const std::exception &) {
        return Platform::LocalNow();
    }
}

// ---------------------------------------------------------------------------------------
// Operators

bool TSelfMain::operatorExit()
{
    const QString password = Platform::TrimControl(ui->edPass->text());
    try {
        qrTmp.open(SelfMainSql::OperatorForExit, {Platform::TrimControl(ui->edCode->text())});
        if (!qrTmp.eof()) {
            const QString typed = MakePassDigest(password).left(6);
            const QString stored = Platform::TrimControl(qrTmp.text("us_pass"));
            if (typed == stored) {
                AllowClose = true;
                qrTmp.close();
                close();
                return true;
            }
        }
    } catch (...) {
        // The operator table cannot be read: only the configured fallback password closes.
        qrTmp.close();
        const QString fallback = Platform::FallbackOperatorPassword();
        if (!fallback.isEmpty() && password == fallback) {
            AllowClose = true;
            close();
            return true;
        }
    }
    qrTmp.close();
    ui->memNotice->setPlainText(QStringLiteral("密码错误！"));
    ui->lbPass->setVisible(true);
    ui->edPass->setVisible(true);
    ui->edPass->selectAll();
    ui->edPass->setFocus();
    return false;
}

bool TSelfMain::CheckSystemPass()
{
    QInputDialog box(this);
    box.setWindowTitle(QStringLiteral("管理员密码验证"));
    box.setLabelText(QStringLiteral("请输入管理员用户system的密码，或者其他用户输入：账户@密码"));
    box.setInputMode(QInputDialog::TextInput);
    // The text holds a password: typed masked.
    box.setTextEchoMode(QLineEdit::Password);
    box.setTextValue(QString());
    if (auto *edit = box.findChild<QLineEdit *>())
        edit->setMaxLength(255);
    const QString s = box.exec() == QDialog::Accepted ? box.textValue() : QString();

    const qsizetype at = s.indexOf(QLatin1Char('@'));
    const QString account = at >= 0 ? s.left(at) : QStringLiteral("system");
    const QString password = at >= 0 ? s.mid(at + 1) : s;

    qrTmp.open(SelfMainSql::OperatorForCheck, {account});
    bool passed = false;
    if (!qrTmp.eof()) {
        const QString stored = Platform::TrimControl(qrTmp.text("us_pass"));
        passed = MakePassDigest(password).left(6) == stored;
    }
    qrTmp.close();
    if (!passed)
        showBox(QStringLiteral("操作员认证失败，不能操作！"), Caption, QMessageBox::NoIcon);
    return passed;
}

// ---------------------------------------------------------------------------------------
// The notice window and the zoom dialog

void TSelfMain::btXuZhiClick()
{
    DialogOpen = true;
    // However the window ends, the poll resumes and the reader code has the focus again; the
    // kiosk takes the keyboard back itself rather than wait for the desktop to give it.
    const auto restore = qScopeGuard([this] {
        activateWindow();
        ui->edCode->setFocus();
        DialogOpen = false;
    });
    ShareMsg = QStringLiteral("VIEW");
    TXuZhi XuZhi(this);
    XuZhi.exec();
}

void TSelfMain::Image14Click()
{
    const QString caption = QStringLiteral("提示信息");
    if (MessageBox(QStringLiteral("配置此参数，系统将退出。退出后请重新启动。您确定要处理吗？"), caption,
                   QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) != QMessageBox::Yes)
        return;
    {
        TSetZoomInOut SetZoomInOut(this);
        SetZoomInOut.exec();
    }
    // Said after OK and after Cancel alike: a new factor takes effect at the next start.
    MessageBox(QStringLiteral("界面缩放参数已经设置好，系统退出后请重新运行！"), caption, QMessageBox::NoIcon,
               QMessageBox::Ok, QMessageBox::NoButton, this);
}
