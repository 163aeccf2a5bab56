// Windows as a window manager frames them: run on a virtual X server of its own (CTest starts
// it) with a window manager this test starts on it. Sizes, places and pixels are read back from
// the X server, not from the widgets.

#include "core/startup/unGlobal.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "widgets/maintenance/frmSetZoomInOut.h"
#include "widgets/maintenance/frmYKTCanShu.h"
#include "widgets/startup/FormSupport.h"
#include "widgets/startup/MainBlock.h"
#include "widgets/startup/frmDbPara.h"
#include "widgets/startup/frmFlash.h"
#include "widgets/terminal/frmXuZhi.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What an X tool prints about a window, or about the root window without one.
QString xTool(const QString &tool, QStringList arguments)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    p.setProcessEnvironment(e);
    p.start(tool, arguments);
    if (!p.waitForFinished() || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A property of a window as the X server holds it, as xprop prints it after "= ".
QString xProperty(const QWidget *window, const char *name)
{
    const QString out = xTool(u"xprop"_s, {u"-id"_s, QString::number(window->winId()), QLatin1String(name)});
    const qsizetype equals = out.indexOf(u" = "_s);
    return equals < 0 ? QString() : out.mid(equals + 3).trimmed();
}

// The window with its frame, where the screen shows it: the window's own place and size, and
// the frame the window manager put around it.
QRect outerGeometry(const QWidget *window)
{
    const QString id = QString::number(window->winId());
    const QString info = xTool(u"xwininfo"_s, {u"-id"_s, id});
    const auto number = [&info](const char *label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(label) + QStringLiteral(R"(:\s+(-?\d+))")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const QRegularExpressionMatch extents = QRegularExpression(QStringLiteral(R"(= (\d+), (\d+), (\d+), (\d+))"))
                                                .match(xTool(u"xprop"_s, {u"-id"_s, id, u"_NET_FRAME_EXTENTS"_s}));
    const int left = extents.captured(1).toInt(), right = extents.captured(2).toInt();
    const int top = extents.captured(3).toInt(), bottom = extents.captured(4).toInt();
    return QRect(number("Absolute upper-left X") - left, number("Absolute upper-left Y") - top,
                 number("Width") + left + right, number("Height") + top + bottom);
}

bool windowManagerRuns()
{
    return xTool(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}).contains(u"window id"_s);
}

} // namespace

// Counts the presses and releases of one key that reach the program.
class KeyCounter final : public QObject
{
public:
    KeyCounter(int key, int *presses, int *releases) : m_key(key), m_presses(presses), m_releases(releases)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each key event is counted once, at the window it is sent to first.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType() &&
            static_cast<QKeyEvent *>(event)->key() == m_key)
            ++*(event->type() == QEvent::KeyPress ? m_presses : m_releases);
        return false;
    }

private:
    int m_key;
    int *m_presses;
    int *m_releases;
};

class TestFramed : public QObject
{
    Q_OBJECT

public:
    pid_t windowManager = -1;

private:
    // A window standing for the kiosk, on the screen in its frame.
    static void showFramedOwner(QWidget &owner)
    {
        owner.setWindowTitle(u"kiosk"_s);
        owner.setGeometry(100, 80, 1000, 700);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QTRY_VERIFY(outerGeometry(&owner).width() > 1000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X server could be reached");
        QVERIFY2(windowManager > 0, "openbox could not be started (tools/install-deps.sh installs it)");
        QVERIFY2(windowManagerRuns(), "openbox did not take the screen");
        InitApplication();
    }
    void cleanup() { TestEnv::instance().disconnect(); }

    // The splash is shown before the program blocks in the database's open: it must be on the
    // screen, drawn, before the call returns. The window manager maps it only once it has framed
    // it, and a window painted before that is left black.
    void theSplashIsDrawnOnTheScreenBeforeTheProgramGoesOn()
    {
        ShareMsg = u"系统正在连接数据库，请稍候..."_s;
        TFlash splash;
        ShowAtOnce(&splash);
        // Read from the X server at once, with no event handled in between, as when the
        // program blocks.
        const QImage onScreen = splash.screen()->grabWindow(splash.winId()).toImage();
        QVERIFY2(!onScreen.isNull(), "the splash is not on the screen");
        QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32),
                 splash.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // The kiosk fills the screen: the window manager offers nothing to move or resize it with
    // (Alt and a drag, in many), it stands on every desktop, so that switching to another one
    // does not leave an empty screen, and a request to close it is answered with the warning.
    void theWindowManagerHoldsTheKioskInPlace()
    {
        TerminalFixture::setUpRoom();
        TerminalFixture fixture;
        auto kiosk = fixture.open();
        QVERIFY(QTest::qWaitForWindowExposed(kiosk.get()));
        QTRY_COMPARE(xProperty(kiosk.get(), "_NET_WM_DESKTOP"), u"4294967295"_s);
        const auto allowed = [&kiosk] { return xProperty(kiosk.get(), "_NET_WM_ALLOWED_ACTIONS").split(u", "_s); };
        QTRY_VERIFY2(!allowed().contains(u"_NET_WM_ACTION_MOVE"_s), qPrintable(allowed().join(u' ')));
        QVERIFY2(!allowed().contains(u"_NET_WM_ACTION_RESIZE"_s), qPrintable(allowed().join(u' ')));
        // Still the whole screen, on top, and maximised, not full screen: some window managers
        // keep a window in the full screen above others no more.
        QCOMPARE(outerGeometry(kiosk.get()), kiosk->screen()->geometry());
        const QString state = xProperty(kiosk.get(), "_NET_WM_STATE");
        QVERIFY2(!state.contains(u"_NET_WM_STATE_FULLSCREEN"_s) && state.contains(u"_NET_WM_STATE_ABOVE"_s),
                 qPrintable(state));
        // The close request is still offered (some window managers follow these hints to the
        // letter), and answered with the warning.
        QCOMPARE(xProperty(kiosk.get(), "_MOTIF_WM_HINTS"), u"0x3, 0x30, 0x0, 0x0, 0x0"_s);
        ModalHelper boxes;
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"key"_s, u"alt+F4"_s}), 0);
        QTRY_COMPARE(boxes.texts(), QStringList{u"别试图关闭此窗口，否则后果自负！！！"_s});
        QVERIFY(kiosk->isVisible());
    }

    // A function key acts as it comes up. A held key, which the keyboard repeats, acts once,
    // when it really comes up: it must not also act on a release reported with a repeat.
    void aHeldFunctionKeyActsOnceAsItComesUp()
    {
        TerminalFixture::setUpRoom();
        TerminalFixture fixture;
        auto kiosk = fixture.open();
        QVERIFY(QTest::qWaitForWindowExposed(kiosk.get()));
        QTRY_VERIFY(kiosk->isActiveWindow());
        auto *choose = kiosk->findChild<QCheckBox *>(u"ckbSelect"_s);
        QVERIFY(choose && !choose->isChecked());
        // The keyboard repeats a held key after 200 ms, 50 times a second.
        QCOMPARE(QProcess::execute(u"xset"_s, {u"r"_s, u"rate"_s, u"200"_s, u"50"_s}), 0);
        int presses = 0, releases = 0, toggles = 0;
        KeyCounter counter(Qt::Key_F2, &presses, &releases);
        connect(choose, &QCheckBox::toggled, this, [&toggles] { ++toggles; });

        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"keydown"_s, u"F2"_s}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(presses >= 5, 20000); // held, and repeated by the keyboard
        QCOMPARE(toggles, 0);
        // A release reported with a repeat comes before the repeated press.
        QCOMPARE(releases, 0);
        QCOMPARE(QProcess::execute(u"xdotool"_s, {u"keyup"_s, u"F2"_s}), 0);
        QTRY_COMPARE(toggles, 1);
        QVERIFY(choose->isChecked());
        QCOMPARE(toggles, 1);
        QCOMPARE(releases, 1);
    }

    // The windows that the kiosk opens stand with their frames centred on it; the connection
    // dialog, which has no owner, on the screen.
    void eachWindowIsCentredWithItsFrame_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("notice window") << u"notice"_s;
        QTest::newRow("zoom dialog") << u"zoom"_s;
        QTest::newRow("connection dialog") << u"connection"_s;
        QTest::newRow("message box") << u"box"_s;
    }
    void eachWindowIsCentredWithItsFrame()
    {
        QFETCH(QString, window);
        TestEnv::instance().reset();
        QVERIFY(TestEnv::instance().connect());
        ShareMsg = u"VIEW"_s;
        ZoomRate = CurZoomRate = 10;
        ModalHelper boxes;
        QWidget owner;
        showFramedOwner(owner);
        if (QTest::currentTestFailed())
            return;
        if (window == u"box") {
            std::optional<QPoint> offCentre;
            boxes.inspect = [&](QWidget *box) {
                QVERIFY(QTest::qWaitForWindowExposed(box));
                const auto off = [&] { return outerGeometry(box).center() - outerGeometry(&owner).center(); };
                QTRY_VERIFY2(off().manhattanLength() <= 2, qPrintable(QStringLiteral("%1, %2 off the centre; box %3")
                                                                          .arg(off().x())
                                                                          .arg(off().y())
                                                                          .arg(QDebug::toString(outerGeometry(box)))));
                offCentre = off();
            };
            MessageBox(u"别试图关闭此窗口，否则后果自负！！！"_s, u"警告信息"_s, QMessageBox::Critical, QMessageBox::Ok,
                       QMessageBox::NoButton, &owner);
            QVERIFY(offCentre);
            QVERIFY2(offCentre->manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1, %2 off the centre").arg(offCentre->x()).arg(offCentre->y())));
            return;
        }
        std::unique_ptr<QWidget> w;
        if (window == u"notice")
            w = std::make_unique<TXuZhi>(&owner);
        else if (window == u"zoom")
            w = std::make_unique<TSetZoomInOut>(&owner);
        else
            w = std::make_unique<TDbPara>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect area = window == u"connection" ? w->screen()->availableGeometry() : outerGeometry(&owner);
        const auto offCentre = [&] { return outerGeometry(w.get()).center() - area.center(); };
        QTRY_VERIFY2(offCentre().manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1, %2 off the centre").arg(offCentre().x()).arg(offCentre().y())));
        QVERIFY(outerGeometry(w.get()).height() > w->height()); // framed
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    }

    // The campus-card settings dialog is 525 x 325 with its frame, and its frame's centre is
    // the kiosk's: the window manager reports the frame only after the dialog first shows.
    void theCardSettingsDialogIsItsSizeWithItsFrame()
    {
        TestEnv::instance().reset();
        TestEnv::instance().sql("insert into lib_yikatong (yk_len, yk_lenb, yk_lene, yk_cardsign, yk_yktnosign) "
                                "values (12, 2, 1, 1, 0)");
        QVERIFY(TestEnv::instance().connect());
        JSPara.YktOk = u"0"_s;
        YktLibOk = true;
        ZoomRate = CurZoomRate = 10;
        ModalHelper boxes;
        QWidget owner;
        showFramedOwner(owner);
        if (QTest::currentTestFailed())
            return;
        QPointer<TYKTCanShu> dialog = new TYKTCanShu(&owner);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTRY_COMPARE(outerGeometry(dialog).size(), QSize(525, 325));
        const auto offCentre = [&] { return outerGeometry(dialog).center() - outerGeometry(&owner).center(); };
        QTRY_VERIFY2(offCentre().manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1, %2 off the centre").arg(offCentre().x()).arg(offCentre().y())));
        QVERIFY(boxes.boxes().isEmpty());
        delete dialog;
    }
};

// The window manager runs before the program connects to the X server, as on a real desktop:
// what it supports is read as the connection opens. On a busy machine its first connection to a
// server that has just started may fail; it is then started again.
pid_t startWindowManager(const QByteArray &home)
{
    if (qgetenv("DISPLAY").isEmpty() || QStandardPaths::findExecutable(u"openbox"_s).isEmpty())
        return -1;
    const auto start = [&home] {
        const pid_t pid = fork();
        if (pid == 0) {
            // Its own settings, not those of whoever runs the tests.
            setenv("HOME", home.constData(), 1);
            setenv("XDG_CONFIG_HOME", home.constData(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
            _exit(127);
        }
        return pid;
    };
    pid_t pid = start();
    const auto ready = [&pid, &start] {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid)
            pid = start();
        return pid > 0 && windowManagerRuns();
    };
    // Whether it took the screen in time is the first test's to say.
    [[maybe_unused]] const bool inTime = QTest::qWaitFor(ready, 30000);
    return pid;
}

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QTemporaryDir home;
    TestFramed t;
    t.windowManager = startWindowManager(QFile::encodeName(home.path()));
    int result = 0;
    {
        // The X server this program was given; without one, Qt falls back and the tests skip.
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        result = QTest::qExec(&t, argc, argv);
    }
    if (t.windowManager > 0) {
        kill(t.windowManager, SIGTERM);
        waitpid(t.windowManager, nullptr, 0);
    }
    return result;
}

#include "tst_framed.moc"
