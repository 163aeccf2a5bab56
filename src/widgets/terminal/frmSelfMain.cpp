#include "widgets/terminal/frmSelfMain.h"

#include "core/db/ServerClock.h"
#include "core/maintenance/CardSettings.h"
#include "core/platform/CardLibrary.h"
#include "core/platform/Clock.h"
#include "core/platform/FallbackPassword.h"
#include "core/platform/Gbk.h"
#include "core/platform/HostAddress.h"
#include "core/platform/ProfileFile.h"
#include "core/platform/Registry.h"
#include "core/platform/SystemDir.h"
#include "core/platform/TaskSwitch.h"
#include "core/startup/unGlobal.h"
#include "core/terminal/SelfMainSql.h"
#include "core/terminal/SignInRules.h"
#include "ui_frmSelfMain.h"
#include "widgets/maintenance/frmSetZoomInOut.h"
#include "widgets/maintenance/frmYKTCanShu.h"
#include "widgets/platform/KioskWindow.h"
#include "widgets/platform/ScreenReaderNotice.h"
#include "widgets/startup/CardReads.h"
#include "widgets/startup/ClickFilter.h"
#include "widgets/startup/FormSupport.h"
#include "widgets/terminal/UpperCaseValidator.h"
#include "widgets/terminal/frmXuZhi.h"
#include "widgets/terminal/rptPinTiao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QUdpSocket>

#include <limits>

TSelfMain *SelfMain = nullptr;

namespace {

const QString CloseWarning = QStringLiteral("别试图关闭此窗口，否则后果自负！！！");
const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");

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

// A key that puts a character into an edit (Enter and Backspace included), as opposed to the
// keys that move the focus or only act as commands.
bool isCharacterKey(const QKeyEvent *event)
{
    return !event->text().isEmpty() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab;
}

// Gives a field its text. The same text again is left as it stands: setting it would lay it
// out and repaint it for nothing, and most of a reader's details match the last reader's.
void replaceText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

// Gives a field a text to be read from its start (a reader's detail, a proposed computer):
// setting a text leaves the caret at its end, and a text longer than its field would show only
// its end.
void showDetail(QLineEdit *field, const QString &text)
{
    replaceText(field, text);
    field->setCursorPosition(0);
}

// Hides a widget when asked, or at the latest when the scope ends (an error included), unless
// it is kept.
class DeferredHide
{
public:
    explicit DeferredHide(QWidget *widget) : m_widget(widget) {}
    DeferredHide(const DeferredHide &) = delete;
    DeferredHide &operator=(const DeferredHide &) = delete;
    ~DeferredHide() { now(); }
    void now()
    {
        if (m_widget)
            m_widget->hide();
        m_widget = nullptr;
    }
    void keep() { m_widget = nullptr; }

private:
    QWidget *m_widget;
};

} // namespace

TSelfMain::TSelfMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ui(new Ui::TSelfMain)
{
    ui->setupUi(this);
    setWindowState(Qt::WindowMaximized);
    KeyInStart = zeroDateTime();

    ui->edCode->setValidator(new UpperCaseValidator(ui->edCode));
    MaskWithStars(ui->edPass);
    for (QLineEdit *field : {ui->edCode, ui->edPass, ui->edJSJCode})
        SelectAllOnEntry(field);
    // The reader panel shows, and never takes input: it covers the hint lines beneath it.
    ui->grpPeople->setEnabled(true);
    ui->grpPeople->setAutoFillBackground(true);
    ui->grpPeople->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_screenReaderNotice = new ScreenReaderNotice(this);
    udpSocket = new QUdpSocket(this);
    udpSocket->bind(QHostAddress::AnyIPv4, 0);

    m_tmReadCard.setInterval(2000);
    m_tmRefresh.setSingleShot(true);
    m_tmRefresh.setInterval(5000);
    // The log and the notice line are only ever appended to or replaced: no undo history.
    ui->memOpr->setUndoRedoEnabled(false);
    ui->memNotice->setUndoRedoEnabled(false);
    // The read-only sentence gets a caret all the same: the arrow keys (and a screen reader
    // following them) reach its second line.
    ui->memNotice->setTextInteractionFlags(ui->memNotice->textInteractionFlags() | Qt::TextSelectableByKeyboard);
    // Chinese, digits and Latin letters need no complex shaping: the window's texts are laid out
    // faster without it (scripts that need it are still shaped). Each control is told on its own,
    // as controls under a style sheet do not take the font of their parent.
    for (QWidget *control : findChildren<QWidget *>()) {
        QFont font = control->font();
        font.setStyleStrategy(QFont::PreferNoShaping);
        control->setFont(font);
    }

    connect(&m_tmRefresh, &QTimer::timeout, this, [this] { Guarded([this] { tmRefreshTimer(); }); });
    connect(&m_tmReadCard, &QTimer::timeout, this, [this] { Guarded([this] { tmReadCardTimer(); }); });
    connect(ui->btSelect, &QPushButton::clicked, this, [this] { Guarded([this] { btSelectClick(); }); });
    // The boxes' click handlers run on every change of state, by mouse, key or program.
    connect(ui->ckbSelect, &QCheckBox::toggled, this, [this] { Guarded([this] { ckbSelectClick(); }); });
    connect(ui->ckbPrint, &QCheckBox::toggled, this, [this] { Guarded([this] { ckbPrintClick(); }); });
    connect(ui->cbNotice, &QCheckBox::toggled, this, [this] { Guarded([this] { cbNoticeClick(); }); });
    connect(ui->btXuZhi, &QPushButton::clicked, this, [this] { Guarded([this] { btXuZhiClick(); }); });
    connect(new ClickFilter(ui->Image14), &ClickFilter::clicked, this, [this] { Guarded([this] { Image14Click(); }); });
    // The code field's enter and exit follow this window's focus. A box in front takes no focus
    // from the window's controls; but when the window comes back with the focus on another
    // control (moved there while the box stood), the code field has left it all the same.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now->window() == this)
            Guarded([&] { now == ui->edCode ? edCodeEnter() : edCodeExit(); });
    });
    connect(ui->edCode, &QLineEdit::textEdited, this, [this] { tellScreenReaders(QString()); });
    ui->memOpr->installEventFilter(this);
    // The window sees every key first: the blocked keys on key-down, the function keys on
    // key-up, then the fields' own key handlers.
    new KeyPreview(this, [this](QObject *target, QEvent *event) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::KeyRelease) {
            FormKeyUp(key);
            return false;
        }
        if (FormKeyDown(key))
            return true;
        if (!isCharacterKey(key))
            return false;
        if (target == ui->edCode)
            edCodeKeyPress(key);
        else if (target == ui->edPass)
            edPassKeyPress(key);
        else if (target == ui->edJSJCode)
            edJSJCodeKeyPress(key);
        return false;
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
    showPasswordField(!ZhiWenMode);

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
        showBox(QStringLiteral("请先用Zumo.exe配置好此服务器的有关参数，只配置“服务器地址”。"), InfoCaption,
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
        showBox(QStringLiteral("请先运行光盘中的zumo.exe 以及“Arvik”配置好此阅览室参数。"), InfoCaption,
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
    // Lines as close as the original font's, and a narrow margin: the installed CJK fonts have
    // taller lines, and the longest sentence must still show its three lines whole in the box.
    // Every later line of the notice takes this from its first.
    QTextBlockFormat tightLines;
    tightLines.setLineHeight(75, QTextBlockFormat::ProportionalHeight);
    QTextCursor(ui->memNotice->document()).setBlockFormat(tightLines);
    ui->memNotice->document()->setDocumentMargin(2);
    ui->memOpr->clear();
    m_logEntryLines.clear();
    for (const char *line :
         {"按[F9]配置一卡通参数[接口]", "按[F8]切换人员认证方式", "      密码或非密码认证", "      人脸/指纹/读卡等"})
        ui->memOpr->appendPlainText(QString::fromUtf8(line));
    m_logEntryLines.append(4);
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
    const Platform::RegistryKey arvik = Platform::ArvikMachineKey();
    if (arvik.exists())
        JSPara.YktOk = Platform::TrimControl(arvik.readString(QStringLiteral("YKT_OK")));

    ReadCardPollSettings();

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
    // A group inside another is announced by the outer one's title unless it is named.
    ui->GroupBox2->setAccessibleName(ui->GroupBox2->title());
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
    // Once the window is shown: showing it writes the window system's hints anew.
    QMetaObject::invokeMethod(
        this, [this] { Platform::HoldKioskInPlace(this); }, Qt::QueuedConnection);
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

void TSelfMain::FormKeyUp(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F1:
    case Qt::Key_F12:
        ReadOneYiKaTong();
        break;
    case Qt::Key_F8:
        if (CheckSystemPass())
            SetZhiWenType();
        break;
    case Qt::Key_F9:
        if (CheckSystemPass())
            openCardSettings();
        break;
    case Qt::Key_F2:
        ui->ckbSelect->setChecked(!ui->ckbSelect->isChecked());
        break;
    case Qt::Key_F3:
        ui->ckbPrint->setChecked(true);
        ui->edCode->setFocus();
        break;
    case Qt::Key_F5:
        ui->edCode->setFocus();
        break;
    case Qt::Key_F6:
        // A hidden password field (reader-device mode) cannot take the focus: nothing happens.
        if (ui->edPass->isVisible())
            ui->edPass->setFocus();
        break;
    default:
        break;
    }
}

bool TSelfMain::eventFilter(QObject *watched, QEvent *event)
{
    // The focus is sent back once the log has taken it: sent from inside its arrival, it would
    // reach the code field before the log's own arrival is told to screen readers, which would
    // then read out the log while the keys go to the code field.
    if (watched == ui->memOpr && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { memOprEnter(); }); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Identification input

void TSelfMain::edCodeKeyPress(QKeyEvent *event)
{
    // Reader-device mode tells a device from hand typing by the keying time, counted from the
    // key press that finds one character (one byte) in the field.
    if (ZhiWenMode && Platform::GbkLength(ui->edCode->text()) == 1)
        KeyInStart = Platform::LocalNow();
    if (!IsEnter(event))
        return;
    if (!ZhiWenMode) {
        ui->edPass->setFocus();
        return;
    }
    // Only the operator code exactly as it stands asks for the password here; one with blanks
    // around it goes on to the check, which takes it for the operator's all the same.
    if (ui->edCode->text().toUpper() == SignInRules::OperatorCode) {
        showPasswordField(true);
        ui->edPass->setFocus();
        return;
    }
    btSelectClick();
}

void TSelfMain::edPassKeyPress(QKeyEvent *event)
{
    if (IsEnter(event))
        btSelectClick();
}

void TSelfMain::edJSJCodeKeyPress(QKeyEvent *event)
{
    if (IsEnter(event))
        ui->edCode->setFocus();
}

void TSelfMain::edCodeEnter()
{
    CodeFocused = true;
}

void TSelfMain::edCodeExit()
{
    CodeFocused = false;
}

void TSelfMain::memOprEnter()
{
    ui->edCode->setFocus();
}

void TSelfMain::ckbPrintClick()
{
    ui->edCode->setFocus();
}

void TSelfMain::openCardSettings()
{
    // The card poll rests while the operator works in the dialog, whatever becomes of it.
    DialogOpen = true;
    const auto pollAgain = qScopeGuard([this] { DialogOpen = false; });
    TYKTCanShu YKTCanShu(this);
    ExecModal(YKTCanShu);
}

void TSelfMain::SetZhiWenType()
{
    ZhiWenMode = !ZhiWenMode;
    showPasswordField(!ZhiWenMode);
    WriteUserSetting(QStringLiteral("ZHIWEN"), ZhiWenMode ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void TSelfMain::tmReadCardTimer()
{
    const bool windowInFront = QApplication::applicationState() == Qt::ApplicationActive && isActiveWindow() &&
                               !QApplication::activeModalWidget();
    if (DialogOpen || !windowInFront || isMinimized() || !CardTimerFree || !CodeFocused)
        return;
    CardTimerFree = false;
    // The flag is back whatever happens in the read, so that polling goes on at the next tick.
    const auto freeAgain = qScopeGuard([] { CardTimerFree = true; });
    QString code;
    const int result = ReadYktCardNo(code);
    if (result <= 0 && !Platform::TrimControl(code).isEmpty())
        enterCardCode(code);
}

void TSelfMain::ReadOneYiKaTong()
{
    if (!ReaderReady)
        return;
    QString code;
    if (ReadYktCardNoBeep(code) <= 0)
        enterCardCode(code);
}

void TSelfMain::enterCardCode(const QString &code)
{
    tellScreenReaders(QString());
    ui->edCode->setText(Platform::TrimControl(code));
    ui->edCode->selectAll();
    ui->edCode->setFocus();
    // A card read is no hand typing: its keying time starts when the read fills the field.
    KeyInStart = Platform::LocalNow();
    // Enter for the reader, handled after this handler like a key the reader pressed in the
    // field that has the focus now (a box just closed may not have handed the keyboard back yet).
    QCoreApplication::postEvent(ui->edCode,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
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
        if (label->palette().color(QPalette::WindowText) == colour)
            continue;
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    ui->lbNotice->setText(a);
    ui->lbNotice1->setText(b);
}

void TSelfMain::tellScreenReaders(const QString &sentence)
{
    // The notice is never focused, and a screen reader reads out only what happens where the
    // focus is. The sentence becomes the description of the two fields, which a screen reader
    // reads with the field the focus comes back to. Where the focus stays (a wrong password, a
    // code read by a device), it is read out as a notification once the handler has ended:
    // told both ways, it would be read twice. It goes once the reader types the next code, so
    // as not to be read again with it.
    for (QLineEdit *field : {ui->edCode, ui->edPass})
        if (field->accessibleDescription() != sentence)
            field->setAccessibleDescription(sentence);
    m_screenReaderNotice->announce(QString());
    if (sentence.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, sentence, focus = QPointer<QWidget>(QApplication::focusWidget())] {
            if (focus && focus == QApplication::focusWidget())
                m_screenReaderNotice->announce(sentence);
        },
        Qt::QueuedConnection);
}

void TSelfMain::setNotice(const QString &sentence)
{
    tellScreenReaders(sentence);
    // The same sentence again (the next reader signed in, or refused for the same reason) is
    // left as it stands, read from its start: laying it out again would change nothing seen.
    if (ui->memNotice->toPlainText() == QString(sentence).replace(QLatin1String("\r\n"), QLatin1String("\n"))) {
        const QTextCursor caret = ui->memNotice->textCursor();
        if (caret.position() != 0 || caret.hasSelection())
            ui->memNotice->moveCursor(QTextCursor::Start);
        return;
    }
    // The new sentence goes in after the old one, which then goes: the notice keeps its
    // document, its layout and its view, and lays the text out once, at the end of the edit
    // block. Each sentence is read from its start: the notice's caret stays there, and as the
    // text goes in away from it, the caret carries no selection along.
    QTextCursor cursor(ui->memNotice->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    const int oldLength = cursor.position();
    cursor.insertText(sentence);
    cursor.setPosition(0);
    cursor.setPosition(oldLength, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    if (oldLength == 0) // into an empty notice the text went in at the caret, which moved on
        ui->memNotice->moveCursor(QTextCursor::Start);
}

void TSelfMain::appendLog(const QStringList &outcome)
{
    QStringList lines{QStringLiteral(" "), Platform::LocalNow().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                      QStringLiteral("证号：") + Platform::TrimControl(ui->edCode->text())};
    lines += outcome;
    // One edit for the whole entry: the log lays its lines out once.
    ui->memOpr->appendPlainText(lines.join(QLatin1Char('\n')));
    m_logEntryLines.append(int(lines.size()));
    // The oldest entries go a hundred at a time, which costs the log far less than one by one.
    if (m_logEntryLines.size() >= MaxLogEntries + LogEntriesDroppedAtOnce) {
        int blocks = 0;
        for (int i = 0; i < LogEntriesDroppedAtOnce; ++i)
            blocks += m_logEntryLines.takeFirst();
        // Selected in one step, in an edit block: a cursor walking over the old lines would
        // lay out every one of them on its way, only for them to be removed.
        QTextDocument *log = ui->memOpr->document();
        QTextCursor cursor(log);
        cursor.beginEditBlock();
        cursor.setPosition(log->findBlockByNumber(blocks).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
    }
}

void TSelfMain::inputReset()
{
    // The focus first: a screen reader then reads the code field, with the outcome, before the
    // fields' text changes, which it would otherwise take as the focus having arrived.
    ui->edCode->setFocus();
    ui->edCode->clear();
    ui->edPass->clear();
}

void TSelfMain::showPasswordField(bool shown)
{
    // A field that hides takes its focus along to the next control, the OK button, where typed
    // codes and card reads would no longer arrive: the focus goes to the code field instead.
    const bool hadFocus = focusWidget() == ui->edPass;
    ui->lbPass->setVisible(shown);
    ui->edPass->setVisible(shown);
    if (hadFocus && !shown)
        ui->edCode->setFocus();
}

void TSelfMain::refuse(const QString &sentence, const QString &line)
{
    setVerdict(QStringLiteral("签到"), QStringLiteral("失败"), false);
    setNotice(sentence);
    appendLog({line});
    inputReset();
}

// ---------------------------------------------------------------------------------------
// Sign-in checks

void TSelfMain::btSelectClick()
{
    // The last reader's panel goes. Most checks fill it again before anything reaches the screen,
    // so it is hidden only when this one does not, or before a box comes up: hiding and showing
    // its thirty controls in one click costs a repaint of all of them.
    DeferredHide lastReader(ui->grpPeople);
    ui->lbNotice->clear();
    ui->lbNotice1->clear();
    showPasswordField(!ZhiWenMode);

    if (SignInRules::IsOperatorCode(ui->edCode->text())) {
        lastReader.now();
        operatorExit();
        return;
    }

    replaceText(ui->edCode, Platform::TrimControl(ui->edCode->text()));
    if (ui->edCode->text().isEmpty()) {
        ui->edCode->setFocus();
        return;
    }

    if (ZhiWenMode) {
        if (!SignInRules::KeyedByDevice(KeyInStart, Platform::LocalNow(), MaxKeyInMs)) {
            lastReader.now();
            showBox(QStringLiteral("请用阅读器读取号码！\r\n系统不允许通过键盘输入！"), InfoCaption,
                    QMessageBox::Information);
            ui->edCode->clear();
            ui->edCode->setFocus();
            return;
        }
    }

    InputCode = Platform::TrimControl(ui->edCode->text());
    replaceText(ui->edCode, CutCardCode(ui->edCode->text()));
    if (JSPara.CardYktAll >= 1)
        replaceText(ui->edCode, FindReaderId(Platform::TrimControl(ui->edCode->text()), InputCode, JSPara.CardYktAll));

    qrPeople.open(SelfMainSql::ReaderWithType, {Platform::TrimControl(ui->edCode->text())});
    if (qrPeople.eof()) {
        setVerdict(QStringLiteral("无此"), QStringLiteral("证号"), false);
        setNotice(QStringLiteral("您输入的证号不存在！"));
        appendLog({QStringLiteral(" *证号不存在")});
        ui->edCode->selectAll();
        ui->edCode->setFocus();
        qrPeople.close();
        return;
    }

    if (!ZhiWenMode) {
        const QString stored = Platform::TrimControl(qrPeople.text("pe_passwd"));
        if (stored != MakePassDigest(Platform::TrimControl(ui->edPass->text()))) {
            setNotice(QStringLiteral("您输入的密码不正确，注意密码的大小写，初始密码中的字符为大写！"));
            setVerdict(QStringLiteral("密码"), QStringLiteral("错误"), false);
            appendLog({QStringLiteral(" *密码不正确")});
            ui->edPass->selectAll();
            ui->edPass->setFocus();
            qrPeople.close();
            return;
        }
    }

    showReaderPanel();
    lastReader.keep();

    const QVariant sign = qrPeople.value("pe_sign");
    if (!sign.isNull() && sign.toString() == QLatin1String("2")) {
        showBox(QStringLiteral("你正在使用[") + Platform::TrimControl(qrPeople.textOrEmpty("pe_termno")) +
                    QStringLiteral("]号机，请在你使用的机器或在管理员监控系统的机器上签退！"),
                InfoCaption, QMessageBox::Critical);
        inputReset();
        return;
    }
    if (!sign.isNull() && sign.toString() == QLatin1String("1")) {
        // A sign-in that waits for a computer is cancelled, whatever the checks would say now.
        cancelWaitingSignIn();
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
    for (int n = 1; n <= 7; ++n) {
        const QVariant allowed = qrPeople.value(weekColumn(n));
        days[n - 1] = !allowed.isNull() && allowed.toInt() == 1;
    }
    QString begin, end;
    if (SignInRules::AnyDay(days)) {
        begin = qrPeople.text("dz_in_time_b");
        end = qrPeople.text("dz_in_time_e");
    }
    if (!SignInRules::InTimeWindow(days, now.date().dayOfWeek(), begin, end, now.toString(QStringLiteral("HH:mm")))) {
        const QString sentence = SignInRules::TimeWindowSentence(days, begin, end);
        refuse(sentence, QStringLiteral(" *") + sentence);
        return;
    }

    // Minutes left today, counted on the server's day (read again, and the local day when the
    // server's clock cannot be read).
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
    signIn(remaining);
}

// ---------------------------------------------------------------------------------------
// Cancellation, sign-in and computer choice

void TSelfMain::cancelWaitingSignIn()
{
    // Nothing is charged for a sign-in that never reached a computer.
    const int minutes = 0;
    const double amount = 0;
    SvrDateTime = GetSvrCurDateTime();
    qrTmp.exec(SelfMainSql::CancelSignIn,
               {amount, TimeText(SvrDateTime), Platform::TrimControl(qrPeople.text("pe_id"))});
    setNotice(
        QStringLiteral("取消已分配的计算机，[%1]分钟,共[%2]元！").arg(minutes).arg(QString::number(amount, 'f', 2)));
    setVerdict(QStringLiteral("签退"), QStringLiteral("成功"), true);
    appendLog({QStringLiteral(" *取消已分配")});
    inputReset();
}

void TSelfMain::signIn(int minutesLeft)
{
    const int roomId = RoomId.toInt();
    qrTmp.open(SelfMainSql::FreeComputerCount, {roomId});
    const int free = qrTmp.integer("iC");
    qrTmp.close();
    if (free <= 0) {
        showBox(QStringLiteral("已没有计算机可使用！"), InfoCaption, QMessageBox::Critical);
        inputReset();
        return;
    }

    const QString computer = Platform::TrimControl(ui->edJSJCode->text());
    if (ui->ckbSelect->isChecked()) {
        if (computer.isEmpty()) {
            showBox(QStringLiteral("没有输入计算机编号！"), InfoCaption, QMessageBox::Critical);
            ui->edJSJCode->setFocus();
            return;
        }
        qrTmp.open(SelfMainSql::ChosenComputer, {computer, roomId});
        if (qrTmp.eof()) {
            qrTmp.close();
            refuseComputer(QStringLiteral("当前阅览室没有此编号的计算机！"));
            return;
        }
        const QVariant status = qrTmp.value("cp_status");
        qrTmp.close();
        if (status.isNull() || status.toString() != QLatin1String("1")) {
            refuseComputer(QStringLiteral("当前阅览室此编号计算机的状态不为“空闲”，不能使用！"));
            return;
        }
    }

    if (!ui->cbNotice->isChecked()) {
        qrTmp.open(SelfMainSql::WaitingReaderCount, {roomId});
        const int waiting = qrTmp.integer("iC");
        qrTmp.close();
        if (free <= waiting &&
            MessageBox(QStringLiteral("此电子阅览室签到的人数已大于可用的计算机台数，您确定还要签到吗？"), InfoCaption,
                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                       this) != QMessageBox::Yes) {
            showBox(QStringLiteral("此电子阅览室签到的人数已超额，请与管理员联系！"), InfoCaption,
                    QMessageBox::Critical);
            inputReset();
            return;
        }
    }

    qrTmp.exec(SelfMainSql::RecordSignIn,
               {roomId, TimeText(GetSvrCurDateTime()), Platform::TrimControl(qrPeople.text("pe_id"))});
    const QString printProblem = ui->ckbPrint->isChecked() ? printReceipt() : QString();

    QStringList outcome{QStringLiteral(" *您签到成功！")};
    if (ui->ckbSelect->isChecked()) {
        setNotice(QStringLiteral("您签到成功！\r\n *编号：") + computer);
        outcome << QStringLiteral(" *编号：") + computer;
    } else {
        setNotice(QStringLiteral("您签到成功！"));
    }
    setVerdict(QStringLiteral("签到"), QStringLiteral("成功"), true);
    if (minutesLeft > 0)
        outcome << QStringLiteral(" *可上机时间为：%1 分钟").arg(minutesLeft);
    appendLog(outcome);

    if (ui->ckbSelect->isChecked()) {
        // The reader is signed in already. A datagram that cannot go out is said in the default
        // error box, and the proposal and the input reset come all the same: a code and password
        // left standing would cancel the sign-in at the next Enter.
        Guarded([&] {
            SendAutoLogin(RoomId, computer, Platform::TrimControl(ui->edCode->text()));
            Platform::Pause(500);
        });
    }
    // A slip that could not be printed is said once the screen shows the sign-in (beside the
    // last reader's outcome the box would read as a refusal, and identifying again cancels the
    // sign-in) and the chosen computer has its datagram: the box waits for somebody to answer
    // it, and the reader may be on the way to the computer already.
    if (!printProblem.isEmpty())
        showBox(printProblem, InfoCaption, QMessageBox::Warning);
    // So too a proposal that cannot be read: the input reset comes all the same.
    Guarded([this] { GetFreeOkComputer(); });
    inputReset();
}

QString TSelfMain::printReceipt()
{
    // The receipt's time is a reading of its own, and the last sign-in time of the terminal.
    SvrDateTime = GetSvrCurDateTime();
    const QList<ReceiptRow> rows = FillAndReadReceipt(Platform::TrimControl(qrPeople.text("pe_id")),
                                                      qrPeople.textOrEmpty("pe_name"), SvrDateTime, RoomId.toInt());
    QString problem;
    return PrintReceipt(rows, &problem) ? QString() : problem;
}

void TSelfMain::refuseComputer(const QString &text)
{
    // The reader's code and password stay: only the computer number is to be corrected.
    showBox(text, InfoCaption, QMessageBox::Critical);
    ui->edJSJCode->selectAll();
    ui->edJSJCode->setFocus();
}

void TSelfMain::GetFreeOkComputer()
{
    if (!ui->ckbSelect->isChecked())
        return;
    // The field is empty unless a free computer is found, also when the search fails. A number
    // proposed again (the one just chosen is still free) is left as it stands.
    auto emptyOnError = qScopeGuard([this] { ui->edJSJCode->clear(); });
    qrTmp.open(SelfMainSql::FirstFreeComputer, {RoomId.toInt()});
    const QString proposal = qrTmp.eof() ? QString() : Platform::TrimControl(qrTmp.textOrEmpty("cp_code"));
    qrTmp.close();
    emptyOnError.dismiss();
    showDetail(ui->edJSJCode, proposal);
    if (ui->edJSJCode->text().isEmpty())
        ui->edJSJCode->setFocus();
    else
        ui->edCode->setFocus();
}

void TSelfMain::ckbSelectClick()
{
    ui->edJSJCode->setVisible(ui->ckbSelect->isChecked());
    GetFreeOkComputer();
}

void TSelfMain::cbNoticeClick()
{
    WriteUserSetting(QStringLiteral("ARVIK_MORE_NOTICE"),
                     ui->cbNotice->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
}

void TSelfMain::SendAutoLogin(const QString &roomId, const QString &compCode, const QString &readerCode)
{
    // The room computers' client logs the reader in with the password as the database holds
    // it (or its digest): that is what it expects, so that is what goes out.
    qrTmp.open(SelfMainSql::StoredPassword, {readerCode});
    const QString password = qrTmp.eof() ? QString() : qrTmp.textOrEmpty("pe_passwd");
    qrTmp.close();
    const QByteArray datagram = SignInRules::AutoLoginDatagram(readerCode, password);

    qrTmp.open(SelfMainSql::ComputerAddress, {roomId.toInt(), compCode});
    const QString address = qrTmp.eof() ? QString() : qrTmp.textOrEmpty("cp_ip");
    qrTmp.close();
    if (Platform::TrimControl(address).isEmpty()) {
        showBox(QStringLiteral("此计算机的信息还没有上传到服务器，请检查或直接到此计算机上进行登录。"), InfoCaption,
                QMessageBox::NoIcon);
        return;
    }
    const QHostAddress computer = Platform::ResolveIPv4(address);
    if (computer.isNull())
        throw std::runtime_error(
            QStringLiteral("计算机地址[%1]不能解析，自动登录信息没有发出。").arg(address).toStdString());
    udpSocket->writeDatagram(datagram, computer, m_udpRemotePort);
}

quint16 TSelfMain::udpLocalPort() const
{
    return udpSocket->localPort();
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
    auto date = [this](const char *column) { // nothing for NULL or an unreadable date
        return ToDate(qrPeople.value(column)).toString(ShortDateFormat);
    };
    showDetail(ui->Editpe_name, text("pe_name"));
    showDetail(ui->Editpe_id, text("pe_id"));
    showDetail(ui->DBEdit2, text("pe_sex"));
    showDetail(ui->Editpe_telno, text("pe_telno"));
    showDetail(ui->DBEdit5, text("dz_dzlx"));
    showDetail(ui->Editpe_cost, number("pe_cost"));
    showDetail(ui->Editpe_leftamt, amount("pe_leftamt"));
    showDetail(ui->Editpe_deptment, text("pe_deptment"));
    showDetail(ui->Editpe_address, text("pe_address"));
    showDetail(ui->Editpe_email, text("pe_email"));
    showDetail(ui->DBEdit6, date("pe_bdate"));
    showDetail(ui->DBEdit7, date("pe_edate"));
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

void TSelfMain::operatorExit()
{
    const QString password = Platform::TrimControl(ui->edPass->text());
    try {
        qrTmp.open(SelfMainSql::OperatorForExit, {Platform::TrimControl(ui->edCode->text())});
        if (!qrTmp.eof() && OperatorPasswordMatches(password, qrTmp.text("us_pass"))) {
            AllowClose = true;
            qrTmp.close();
            close();
            return;
        }
    } catch (...) {
        // The operator table cannot be read: only the configured fallback password closes.
        qrTmp.close();
        const QString fallback = Platform::FallbackOperatorPassword();
        if (!fallback.isEmpty() && password == fallback) {
            AllowClose = true;
            close();
            return;
        }
    }
    qrTmp.close();
    setNotice(QStringLiteral("密码错误！"));
    showPasswordField(true);
    ui->edPass->selectAll();
    ui->edPass->setFocus();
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
    KeepFrameCentred(&box);
    const QString s = ExecModal(box) == QDialog::Accepted ? box.textValue() : QString();

    const qsizetype at = s.indexOf(QLatin1Char('@'));
    const QString account = at >= 0 ? s.left(at) : QStringLiteral("system");
    const QString password = at >= 0 ? s.mid(at + 1) : s;

    qrTmp.open(SelfMainSql::OperatorForCheck, {account});
    const bool passed = !qrTmp.eof() && OperatorPasswordMatches(password, qrTmp.text("us_pass"));
    qrTmp.close();
    if (!passed)
        showBox(QStringLiteral("操作员认证失败，不能操作！"), InfoCaption, QMessageBox::NoIcon);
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
    ExecModal(XuZhi);
}

void TSelfMain::Image14Click()
{
    if (MessageBox(QStringLiteral("配置此参数，系统将退出。退出后请重新启动。您确定要处理吗？"), InfoCaption,
                   QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, this) != QMessageBox::Yes)
        return;
    {
        TSetZoomInOut SetZoomInOut(this);
        ExecModal(SetZoomInOut);
    }
    // Said after OK and after Cancel alike: a new factor takes effect at the next start.
    MessageBox(QStringLiteral("界面缩放参数已经设置好，系统退出后请重新运行！"), InfoCaption, QMessageBox::NoIcon,
               QMessageBox::Ok, QMessageBox::NoButton, this);
}
