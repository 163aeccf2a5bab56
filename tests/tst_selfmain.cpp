// The kiosk window: start-up (room, settings file, parameter tables, settings store), show,
// close and the blocked keys.

#include "core/platform/CardLibrary.h"
#include "core/platform/TaskSwitch.h"
#include "core/startup/unGlobal.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "testing/FakeCardReader.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QScreen>
#include <QStringEncoder>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Counts the presses of one key that reach the object it watches.
class KeySpy final : public QObject
{
public:
    // Only KeyPress events whose key equals this value are counted; releases and every other key
    // are ignored, and the modifiers held do not matter.
    explicit KeySpy(int key) : m_key(key) {}
    int presses = 0;
    // Always returns false, so every event still reaches the watched object: the spy only counts
    // and never changes where a key goes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++presses;
        return false;
    }

private:
    int m_key;
};

// Each test builds the kiosk through the shared fixture member. init resets the room before every
// test function and every data row, and cleanup disconnects and unloads the card library, so no
// connection or loaded library carries over into the next run.
class TestSelfMain : public QObject
{
    Q_OBJECT
    TerminalFixture fixture;

private Q_SLOTS:
    void init() { TerminalFixture::setUpRoom(); }
    void cleanup()
    {
        TestEnv::instance().disconnect();
        Platform::CardLibrary::instance().unload();
    }

    // With only the room from init and no other settings, opening the window raises no message
    // box. The checks then cover the values read at start, the window's kiosk state and how the
    // two entry fields show their text.
    void configuredStart()
    {
        ModalHelper boxes;
        auto w = fixture.open();
        Screen s(w.get());
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(w->AllowClose, false);
        QCOMPARE(w->RoomId, QStringLiteral("1"));
        QCOMPARE(w->RoomName, QStringLiteral("测试阅览室"));
        QCOMPARE(TerminalFixture::child<QLabel>(w.get(), "lbYLS")->text(), QStringLiteral("测试阅览室"));
        QCOMPARE(w->MaxKeyInMs, 2000);
        QCOMPARE(w->CodeFocused, true);
        // Task switching was set exactly once at start, to 1. The close tests below expect a 0 to
        // follow it.
        QCOMPARE(TestEnv::instance().taskSwitch.history(), QList<int>{1});
        QCOMPARE(
            s.memOpr()->toPlainText(),
            QStringLiteral(
                "按[F9]配置一卡通参数[接口]\n按[F8]切换人员认证方式\n      密码或非密码认证\n      人脸/指纹/读卡等"));
        QCOMPARE(s.memNotice()->toPlainText(), QString());
        QCOMPARE(TerminalFixture::child<QGroupBox>(w.get(), "GroupBox2")->title(), QStringLiteral("签到"));
        // 15809 is the same port that the parameter-table rows expect as BroadcastPort when the
        // table keeps its default.
        QCOMPARE(w->udpRemotePort(), quint16(15809));
        // No card reader is configured here, so the read-card poll timer is never started.
        QVERIFY(!w->tmReadCard().isActive());
        // Kiosk: borderless, on top, maximised, at the top left, the working box centred.
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QCOMPARE(w->windowTitle(), QStringLiteral("电子阅览室自助签到端"));
        const QRect screen = w->screen()->geometry();
        auto *box = TerminalFixture::child<QGroupBox>(w.get(), "grbBox");
        // The box sits in the middle of the screen, with integer halves. For example, on a 1920 by
        // 1080 screen with the 657 by 465 box of zoom 10, it goes to (631, 307).
        QCOMPARE(box->pos(), QPoint((screen.width() - box->width()) / 2, (screen.height() - box->height()) / 2));
        QCOMPARE(QApplication::focusWidget(), s.edCode());
        QVERIFY(!s.grpPeople()->isVisible());
        // Codes show in capitals, passwords as stars.
        QTest::keyClicks(s.edCode(), QStringLiteral("ab1"));
        // The field turns typed lower-case letters into capitals as they arrive: "ab1" becomes
        // "AB1".
        QCOMPARE(s.edCode()->text(), QStringLiteral("AB1"));
        s.edPass()->setText(QStringLiteral("pw"));
        // setText bypasses typing, yet displayText still shows one star per character: two
        // characters give "**".
        QCOMPARE(s.edPass()->displayText(), QStringLiteral("**"));
    }

    void roomNameGrowsToTheLeft()
    {
        // The stored name has blanks at both ends. The window must show it trimmed.
        TestEnv::instance().sql("update lib_arvik set ar_name = '  一个名字非常非常长的电子阅览室  '");
        auto w = fixture.open();
        auto *label = TerminalFixture::child<QLabel>(w.get(), "lbYLS");
        QCOMPARE(label->text(), QStringLiteral("一个名字非常非常长的电子阅览室"));
        // The right edge stays at 644 however long the name is, so a longer name moves the left
        // edge. The next check makes sure the label is still wide enough for all of its glyphs.
        QCOMPARE(label->geometry().right(), 644);
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    }

    // The frame of the working screen runs behind its caption: the room name below it and the
    // hint beside it stand clear of its line, at every zoom.
    void theFrameLineRunsClearOfTheRoomNameAndTheHint_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::newRow("as designed") << 10;
        QTest::newRow("zoom 1.3") << 13;
        QTest::newRow("zoom 1.8") << 18;
    }
    void theFrameLineRunsClearOfTheRoomNameAndTheHint()
    {
        QFETCH(int, zoom);
        TerminalFixture::storeZoom(zoom);
        // The long room name makes sure the name label really reaches towards the frame's caption
        // line.
        TestEnv::instance().sql("update lib_arvik set ar_name = '图书馆东区三楼电子阅览室多媒体中心'");
        auto w = fixture.open();
        auto *box = TerminalFixture::child<QGroupBox>(w.get(), "grbBox");
        const QImage drawn = box->grab().toImage();
        // The frame's colour, where its left side runs down the middle of the screen.
        const QRgb line = drawn.pixel(0, drawn.height() / 2);
        for (const char *name : {"lbYLS", "Label25"}) {
            // The label's rectangle is clipped to the grabbed image. An empty result would mean
            // the label lies outside the box entirely and nothing could be checked, so that counts
            // as a failure.
            const QRect shown = TerminalFixture::child<QLabel>(w.get(), name)->geometry() & drawn.rect();
            QVERIFY(!shown.isEmpty());
            for (int y = shown.top(); y <= shown.bottom(); ++y)
                for (int x = shown.left(); x <= shown.right(); ++x)
                    if (drawn.pixel(x, y) == line)
                        QFAIL(qPrintable(u"the frame crosses %1 at %2,%3"_s.arg(QLatin1String(name)).arg(x).arg(y)));
        }
    }

    // At a zoom the glyphs do not grow in proportion to the labels (their advances are whole
    // pixels): each label still shows its whole text.
    void labelsShowTheirWholeTextAtEveryZoom_data()
    {
        QTest::addColumn<int>("zoom");
        // There are thirty rows, zoom 11 to 40. Zoom 10 is the design size, and 40 is where a
        // stored zoom of 99 is clamped in the per-user test.
        for (int zoom = 11; zoom <= 40; ++zoom)
            QTest::addRow("zoom %d", zoom) << zoom;
    }
    void labelsShowTheirWholeTextAtEveryZoom()
    {
        QFETCH(int, zoom);
        TerminalFixture::storeZoom(zoom);
        auto w = fixture.open();
        QStringList cut;
        for (QLabel *label : w->findChildren<QLabel *>()) {
            // Word-wrapped labels may break their text over several lines, so a single-line width
            // says nothing about them.
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            // contentsRect leaves out the label's frame and margins, so the text must fit inside
            // what is left. Every label that fails is collected, so one run reports all of them.
            if (needed > label->contentsRect().width())
                cut << u"%1 (%2 of %3)"_s.arg(label->objectName()).arg(label->contentsRect().width()).arg(needed);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
    }

    void unconfiguredStartSaysSoAndClosesAtFirstShow_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("message");
        // Three rows get this first message: the file is missing, the address is empty, or the key
        // is outside the section. An address that is present but matches no room gets the second
        // message.
        const QString noAddress = QStringLiteral("请先用Zumo.exe配置好此服务器的有关参数，只配置“服务器地址”。");
        const QString noRoom = QStringLiteral("请先运行光盘中的zumo.exe 以及“Arvik”配置好此阅览室参数。");
        QTest::newRow("no settings file") << QByteArray() << noAddress;
        QTest::newRow("empty address") << QByteArray("[参数]\nSERVERIP=\n") << noAddress;
        QTest::newRow("section missing") << QByteArray("[其他]\nSERVERIP=127.0.0.1\n") << noAddress;
        QTest::newRow("no room has the address") << QByteArray("[参数]\nSERVERIP=10.9.9.9\n") << noRoom;
        // This address contains quotes. It must find no room, just like an unknown address, so the
        // value is not being spliced into SQL text where '1'='1 would match every row.
        QTest::newRow("quote in the address is no SQL") << QByteArray("[参数]\nSERVERIP=x' or '1'='1\n") << noRoom;
    }
    void unconfiguredStartSaysSoAndClosesAtFirstShow()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, message);
        auto &env = TestEnv::instance();
        // Removing the file means the row without bytes really starts with no settings file. The
        // other rows then write their own bytes anew.
        QFile::remove(env.systemDir() + QStringLiteral("/Arvik.ini"));
        if (!ini.isEmpty())
            env.writeIniBytes(ini);
        ModalHelper boxes;
        // create rather than open, because the message must already appear while the window is
        // being built, before any show.
        auto w = fixture.create();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).text, message);
        QCOMPARE(boxes.boxes().at(0).caption, QStringLiteral("提示信息"));
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Critical);
        // AllowClose is true, so the close at first show is not refused with the warning that
        // closeRequestsAreRefused expects.
        QVERIFY(w->AllowClose);
        QVERIFY(JSPara.YktOk.isEmpty());
        QVERIFY(TestEnv::instance().taskSwitch.history().isEmpty());
        w->show();
        // The close happens after the show has been handled, not inside show(), so the check waits
        // for it.
        QTRY_VERIFY(!w->isVisible());
        // No card message at the show; the close switches task switching off all the same.
        QCOMPARE(boxes.boxes().size(), 1);
        // History {0}: task switching was never switched on, yet the close still switches it off.
        QCOMPARE(TestEnv::instance().taskSwitch.history(), QList<int>{0});
    }

    void settingsFileEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("serverIp");
        QTest::addColumn<int>("hideSeconds");
        // The same settings text, encoded as GBK bytes, checks that the reader recognises that
        // encoding and not only UTF-8.
        QStringEncoder gbk("GBK");
        QTest::newRow("utf-8") << QByteArray("[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=8\n") << "127.0.0.1" << 8;
        // The bytes EF BB BF are the UTF-8 byte order mark. Together with CRLF line ends, the
        // address must still come out clean. HIDEPEOPLE is missing here, so the default of 5
        // applies.
        QTest::newRow("utf-8 with BOM, CRLF")
            << QByteArray("\xEF\xBB\xBF[参数]\r\nSERVERIP=127.0.0.1\r\n") << "127.0.0.1" << 5;
        QTest::newRow("gbk") << QByteArray(gbk(QStringLiteral("[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=0\n")))
                             << "127.0.0.1" << 0;
        // A leading ';' comment line, blanks around the section name, the keys and the values, and
        // lower-case keys must all be accepted.
        QTest::newRow("blanks, letter case, comments")
            << QByteArray("; set by the configuration tool\n  [参数]  \n  serverip =  127.0.0.1  \n hidepeople = 12 \n")
            << "127.0.0.1" << 12;
        // The quotes around the address are removed. HIDEPEOPLE=abc is not a number, so the
        // default of 5 applies, as it does for -3 below.
        QTest::newRow("quoted value") << QByteArray("[参数]\nSERVERIP=\"127.0.0.1\"\nHIDEPEOPLE=abc\n") << "127.0.0.1"
                                      << 5;
        // 3,000,000 seconds would be 3,000,000,000 milliseconds, which is above the 2,147,483,647
        // that an int timer interval holds. Such a value gives 0, the same as HIDEPEOPLE=0 in the
        // gbk row.
        QTest::newRow("beyond what a timer counts: never hide")
            << QByteArray("[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=3000000\n") << "127.0.0.1" << 0;
        // The earlier section [a] has its own SERVERIP of 1.1.1.1. Only the value under [参数] is
        // taken.
        QTest::newRow("other sections first")
            << QByteArray("[a]\nSERVERIP=1.1.1.1\n[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=-3\n") << "127.0.0.1" << 5;
    }
    void settingsFileEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, serverIp);
        QFETCH(int, hideSeconds);
        TestEnv::instance().writeIniBytes(bytes);
        ModalHelper boxes;
        auto w = fixture.create();
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(w->ServerIP, serverIp);
        QCOMPARE(w->RoomId, QStringLiteral("1"));
        QCOMPARE(w->HidePeopleSec, hideSeconds);
    }

    void parameterTablesFillTheSettingsRecord_data()
    {
        QTest::addColumn<QStringList>("sql");
        // Only the fields listed in a row are checked, so a row can name just the ones it is
        // about.
        QTest::addColumn<QString>("expected"); // field=value;...
        QTest::newRow("rows as set up")
            << QStringList{}
            << "FineCont=0;HeiMingDan=3;MaxCardBarLen=20;CardCutRight=0;CardYktAll=0;BroadcastPort=15809;"
               "YkLen=9;YkLenB=0;YkLenE=0;YkCardSign=1;YkYktNoSign=0;PassDigestOn=0";
        // With all three parameter tables empty, the defaults apply. FineCont stays empty, and
        // PassDigestOn is not checked here.
        QTest::newRow("no rows: defaults")
            << QStringList{u"delete from lib_canshub"_s, u"delete from lib_canshub_e"_s, u"delete from lib_yikatong"_s}
            << "FineCont=;HeiMingDan=0;MaxCardBarLen=9;CardCutRight=0;CardYktAll=0;BroadcastPort=15809;"
               "YkLen=9;YkLenB=0;YkLenE=0;YkCardSign=1;YkYktNoSign=0";
        // The ver_manage row with this exact mark turns PassDigestOn on. The last data row shows
        // that a different mark does not.
        QTest::newRow("overrides")
            << QStringList{u"update lib_canshub set cs_finecont_e='1', cs_heimingdan=5, cs_maxcardbarlen=12, "_s
                           u"cs_cardcut_right=1, cs_card_ykt_all=2"_s,
                           u"update lib_canshub_e set cs_broadcastport=16000"_s,
                           u"update lib_yikatong set yk_len=12, yk_lenb=2, yk_lene=1, yk_cardsign=0, yk_yktnosign=0"_s,
                           u"insert into ver_manage values ('ZZ80240619.BEFORE_EN_PASS')"_s}
            << "FineCont=1;HeiMingDan=5;MaxCardBarLen=12;CardCutRight=1;CardYktAll=2;BroadcastPort=16000;"
               "YkLen=12;YkLenB=2;YkLenE=1;YkCardSign=0;YkYktNoSign=0;PassDigestOn=1";
        // Lookup mode 1 forces YkYktNoSign to 1, even though the yikatong row as set up holds 0.
        QTest::newRow("lookup mode 1 forces the card mapping")
            << QStringList{u"update lib_canshub set cs_card_ykt_all=1"_s} << "CardYktAll=1;YkYktNoSign=1";
        // The column's text is kept as it is, with its leading blank: " 0" is neither trimmed nor
        // turned into a number.
        QTest::newRow("finecont is taken as the column gives it")
            << QStringList{u"update lib_canshub set cs_finecont_e=' 0'"_s} << "FineCont= 0";
        QTest::newRow("another version mark is no digest switch")
            << QStringList{u"insert into ver_manage values ('ZZ80240619.AFTER')"_s} << "PassDigestOn=0";
    }
    void parameterTablesFillTheSettingsRecord()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, expected);
        for (const QString &s : sql)
            TestEnv::instance().sql(s);
        ModalHelper boxes;
        auto w = fixture.create();
        QVERIFY(boxes.boxes().isEmpty());
        // Every field is turned into a string, so all the checks are text comparisons.
        // PassDigestOn becomes "1" or "0".
        const QMap<QString, QString> actual{
            {u"FineCont"_s, JSPara.FineCont},
            {u"HeiMingDan"_s, QString::number(JSPara.HeiMingDan)},
            {u"MaxCardBarLen"_s, QString::number(JSPara.MaxCardBarLen)},
            {u"CardCutRight"_s, QString::number(JSPara.CardCutRight)},
            {u"CardYktAll"_s, QString::number(JSPara.CardYktAll)},
            {u"BroadcastPort"_s, QString::number(JSPara.BroadcastPort)},
            {u"YkLen"_s, QString::number(JSPara.YkLen)},
            {u"YkLenB"_s, QString::number(JSPara.YkLenB)},
            {u"YkLenE"_s, QString::number(JSPara.YkLenE)},
            {u"YkCardSign"_s, QString::number(JSPara.YkCardSign)},
            {u"YkYktNoSign"_s, QString::number(JSPara.YkYktNoSign)},
            {u"PassDigestOn"_s, PassDigestOn ? u"1"_s : u"0"_s},
        };
        for (const QString &pair : expected.split(QLatin1Char(';'))) {
            const QString field = pair.section(QLatin1Char('='), 0, 0);
            // The whole "field=value" text is compared, so a failure shows the actual and the
            // expected value side by side. A field missing from the map reads as an empty value
            // and fails.
            QCOMPARE(field + QLatin1Char('=') + actual.value(field), pair);
        }
        // The window's UDP port follows BroadcastPort: 15809 by default, 16000 in the overrides
        // row.
        QCOMPARE(w->udpRemotePort(), quint16(JSPara.BroadcastPort));
    }

    void aNullWhereANumberIsReadIsReportedAndTheWindowStillOpens()
    {
        // A null in a column that is read as a number must give a single Critical box captioned
        // with the application's title. The window still opens, and it still refuses to close.
        TestEnv::instance().sql("update lib_canshub set cs_heimingdan = null");
        ModalHelper boxes;
        auto w = fixture.open();
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).caption, ApplicationTitle());
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Critical);
        QVERIFY(w->isVisible());
        QCOMPARE(w->AllowClose, false);
        QCOMPARE(w->RoomId, QStringLiteral("1"));
        // The start-up stopped there: the card layout was not read.
        QCOMPARE(JSPara.YkLen, 0);
    }

    void aRoomTableWithoutTheAddressIsReported()
    {
        auto &env = TestEnv::instance();
        // The table is rebuilt with only the room id and name columns, so reading the server
        // address fails. The message must name the missing column, ar_serverip.
        env.sql("drop table lib_arvik");
        env.sql("create table lib_arvik (ar_roomid integer, ar_name varchar(40))");
        ModalHelper boxes;
        auto w = fixture.open();
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY(boxes.boxes().at(0).text.contains(QLatin1String("ar_serverip")));
        QVERIFY(w->isVisible());
        QCOMPARE(w->AllowClose, false);
    }

    void settingsStoreValues_data()
    {
        // An empty string means the key is not written at all, which is different from a key that
        // exists without the value.
        QTest::addColumn<QString>("arvik"); // machine-wide Arvik key, "" = missing
        QTest::addColumn<QString>("lib");   // machine-wide Lib key, "" = missing
        QTest::addColumn<QString>("yktOk");
        QTest::addColumn<QString>("yktAuto");
        QTest::addColumn<int>("stepSec");
        // When both keys are missing, YKT_AUTO reads as "0" and the poll step as 1500. In the row
        // with a Lib key but no YKT_AUTO or YKT_STEPSEC, they read as "" and 0 instead.
        QTest::newRow("both keys missing") << ""
                                           << ""
                                           << "0"
                                           << "0" << 1500;
        QTest::newRow("values set") << "[General]\nODBCNAME=ArvikODBC\nYKT_OK=\" 1 \"\n"
                                    << "[General]\nYKT_AUTO=1\nYKT_STEPSEC=800\n"
                                    << "0"
                                    << "1" << 800;
        QTest::newRow("YKT_OK missing under the key") << "[General]\nODBCNAME=ArvikODBC\n"
                                                      << "[General]\nYKT_PORT=1\n"
                                                      << "0"
                                                      << "" << 0;
        // The quoted " 0800 " is trimmed and read as the number 800.
        QTest::newRow("step with blanks and zeros") << "[General]\nODBCNAME=ArvikODBC\nYKT_OK=0\n"
                                                    << "[General]\nYKT_STEPSEC=\" 0800 \"\n"
                                                    << "0"
                                                    << "" << 800;
    }
    void settingsStoreValues()
    {
        QFETCH(QString, arvik);
        QFETCH(QString, lib);
        QFETCH(QString, yktOk);
        QFETCH(QString, yktAuto);
        QFETCH(int, stepSec);
        auto &env = TestEnv::instance();
        if (!arvik.isEmpty())
            env.writeMachineSettings(QStringLiteral("Arvik"), arvik);
        if (!lib.isEmpty())
            env.writeMachineSettings(QStringLiteral("Lib"), lib);
        ModalHelper boxes;
        auto w = fixture.open();
        QVERIFY(boxes.boxes().isEmpty());
        // Without a card interface the reader is off whatever YKT_OK says.
        QCOMPARE(JSPara.YktOk, yktOk);
        QCOMPARE(JSPara.YktAuto, yktAuto);
        QCOMPARE(JSPara.YktStepSec, stepSec);
        // The reader stays off, so the group's caption is the plain "签到" without the card hint.
        QCOMPARE(w->ReaderReady, false);
        QCOMPARE(YktLibOk, false);
        QCOMPARE(TerminalFixture::child<QGroupBox>(w.get(), "GroupBox2")->title(), QStringLiteral("签到"));
    }

    void aPollIntervalThatIsNotANumberIsReported()
    {
        TestEnv::instance().writeMachineSettings(QStringLiteral("Lib"),
                                                 QStringLiteral("[General]\nYKT_AUTO=1\nYKT_STEPSEC=fast\n"));
        ModalHelper boxes;
        auto w = fixture.open();
        QCOMPARE(boxes.boxes().size(), 1);
        // YKT_STEPSEC=fast is not a number. The check looks for the text "0fast" in the message.
        QVERIFY(boxes.boxes().at(0).text.contains(QLatin1String("0fast")));
        QCOMPARE(JSPara.YktAuto, QStringLiteral("1"));
        // The message does not stop the start-up here: YKT_AUTO has already been read as "1", and
        // the window is shown.
        QVERIFY(w->isVisible());
    }

    void perUserValuesAtStart_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("deviceMode");
        QTest::addColumn<bool>("noticeTicked");
        QTest::addColumn<int>("zoom");
        QTest::newRow("nothing stored") << "" << false << false << 10;
        // Only "Yes", after the blanks are trimmed, turns on device mode. "yes" and "YES" in the
        // next rows leave it off. ARVIK_MORE_NOTICE=0 ticks the notice box, while 1 or a missing
        // value leaves it unticked.
        QTest::newRow("Yes with blanks, notice 0") << "[General]\nZHIWEN=\" Yes \"\nARVIK_MORE_NOTICE=0\n"
                                                   << true << true << 10;
        QTest::newRow("yes in lower case") << "[General]\nZHIWEN=yes\nARVIK_MORE_NOTICE=1\n" << false << false << 10;
        QTest::newRow("YES") << "[General]\nZHIWEN=YES\n" << false << false << 10;
        QTest::newRow("zoom abc") << "[General]\nWIN_ZOOM_RATE_=abc\n" << false << false << 10;
        QTest::newRow("zoom empty") << "[General]\nWIN_ZOOM_RATE_=\n" << false << false << 10;
        QTest::newRow("zoom 15") << "[General]\nWIN_ZOOM_RATE_=15\n" << false << false << 15;
        // A zoom that is not a plain number, is empty, or is stored as another type falls back to
        // 10. A zoom above the range is clamped to 40.
        QTest::newRow("zoom of another type") << "[General]\nWIN_ZOOM_RATE_=@ByteArray(15)\n" << false << false << 10;
        QTest::newRow("zoom beyond the range") << "[General]\nWIN_ZOOM_RATE_=99\n" << false << false << 40;
    }
    void perUserValuesAtStart()
    {
        QFETCH(QString, user);
        QFETCH(bool, deviceMode);
        QFETCH(bool, noticeTicked);
        QFETCH(int, zoom);
        if (!user.isEmpty())
            TestEnv::instance().writeUserSettings(QStringLiteral("Arvik"), user);
        auto w = fixture.open();
        Screen s(w.get());
        QCOMPARE(w->ZhiWenMode, deviceMode);
        // In device mode the password field and its caption are both hidden, so only the code is
        // asked for.
        QCOMPARE(s.edPass()->isVisible(), !deviceMode);
        QCOMPARE(s.lbPass()->isVisible(), !deviceMode);
        QCOMPARE(TerminalFixture::child<QCheckBox>(w.get(), "cbNotice")->isChecked(), noticeTicked);
        QCOMPARE(ZoomRate, zoom);
        QCOMPARE(CurZoomRate, zoom);
    }

    void zoomScalesControlsAndFonts_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QRect>("edCode");
        QTest::addColumn<QSize>("grbBox");
        // Zoom 15 scales every value by 1.5, with halves rounded up. For the code field, 105
        // becomes 157.5, shown as 158, and 23 becomes 34.5, shown as 35. For the box, 657 by 465
        // becomes 986 by 698.
        QTest::newRow("10") << 10 << QRect(56, 20, 105, 23) << QSize(657, 465);
        QTest::newRow("15") << 15 << QRect(84, 30, 158, 35) << QSize(986, 698);
    }
    void zoomScalesControlsAndFonts()
    {
        QFETCH(int, zoom);
        QFETCH(QRect, edCode);
        QFETCH(QSize, grbBox);
        TerminalFixture::storeZoom(zoom);
        auto w = fixture.create();
        Screen s(w.get());
        QCOMPARE(s.edCode()->geometry(), edCode);
        QCOMPARE(TerminalFixture::child<QGroupBox>(w.get(), "grbBox")->size(), grbBox);
        // The font is 11 points at zoom 10 and scales with the zoom: 16.5 points at zoom 15.
        QCOMPARE(s.edCode()->font().pointSizeF(), 11.0 * zoom / 10);
    }

    void closeRequestsAreRefused()
    {
        auto w = fixture.open();
        ModalHelper boxes;
        // close() returns false and the window stays up. The one warning box appears, and task
        // switching remains on (1).
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("别试图关闭此窗口，否则后果自负！！！"));
        QCOMPARE(boxes.boxes().at(0).caption, QStringLiteral("警告信息"));
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Critical);
        QCOMPARE(TestEnv::instance().taskSwitch.value(), 1);
    }

    void altF4ShowsTheWarningAndNothingCloses()
    {
        auto w = fixture.open();
        Screen s(w.get());
        ModalHelper boxes;
        // Both Alt+F4 and Ctrl+Alt+F4 must be caught. Each one raises its own warning, which makes
        // two boxes in all.
        for (auto mods :
             {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier)}) {
            QTest::keyClick(s.edCode(), Qt::Key_F4, mods);
            QVERIFY(w->isVisible());
        }
        QCOMPARE(boxes.boxes().size(), 2);
        QCOMPARE(boxes.boxes().at(1).caption, QStringLiteral("警告信息"));
        QCOMPARE(TestEnv::instance().taskSwitch.value(), 1);
    }

    void blockedKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("discarded");
        // Alt or Ctrl with Esc, Alt+Tab, both Windows keys and Meta must be discarded. Esc and F4
        // alone or with Shift or Ctrl, Shift+Tab and plain letters must go on.
        QTest::newRow("Alt+Esc") << int(Qt::Key_Escape) << int(Qt::AltModifier) << true;
        QTest::newRow("Ctrl+Esc") << int(Qt::Key_Escape) << int(Qt::ControlModifier) << true;
        QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << int(Qt::AltModifier) << true;
        QTest::newRow("left Windows key") << int(Qt::Key_Super_L) << int(Qt::NoModifier) << true;
        QTest::newRow("right Windows key with Shift") << int(Qt::Key_Super_R) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Meta") << int(Qt::Key_Meta) << int(Qt::MetaModifier) << true;
        QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << int(Qt::ControlModifier) << false;
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
    }
    // A key pressed in a field either goes on (the field takes it, or passes it up to
    // its parents, or it moves the focus) or the kiosk discards it before anything sees it.
    void blockedKeys()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, discarded);
        auto w = fixture.open();
        Screen s(w.get());
        KeySpy spy(key);
        // The spy sits on GroupBox2, so a key that the password field ignores and passes up to its
        // parents is counted there.
        TerminalFixture::child<QGroupBox>(w.get(), "GroupBox2")->installEventFilter(&spy);
        // The focus is put on the password field first, so a key that moves the focus can be seen
        // as having gone on.
        s.edPass()->setFocus();
        QTest::keyPress(s.edPass(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        // There are three signs that the key went on: its press reached the group, the focus left
        // the field, or the field took text. If none of these happened, the key was discarded.
        const bool wentOn =
            spy.presses > 0 || QApplication::focusWidget() != s.edPass() || !s.edPass()->text().isEmpty();
        QCOMPARE(wentOn, !discarded);
    }

    void swallowedKeysNeverReachTheField()
    {
        auto w = fixture.open();
        Screen s(w.get());
        s.edCode()->setText(QStringLiteral("AB"));
        // Alt+Tab would otherwise move the focus; Shift+Tab goes through to the focus chain.
        QTest::keyClick(s.edCode(), Qt::Key_Tab, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), s.edCode());
        QTest::keyClick(s.edCode(), Qt::Key_A);
        // The text grows from "AB" to "ABA": the swallowed Alt+Tab added nothing, and the field
        // still takes ordinary keys afterwards.
        QCOMPARE(s.edCode()->text(), QStringLiteral("ABA"));
    }

    void cardReaderAtStart_data()
    {
        QTest::addColumn<QString>("yktOk");  // YKT_OK under the machine-wide key
        QTest::addColumn<QString>("device"); // "pty", or a path
        QTest::addColumn<QString>("lib");    // further values under the Lib key
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pollMs"); // -1: the poll timer is off
        QTest::addColumn<bool>("failureMessage");
        // The caption with the F1/F12 hint appears only when the reader opened. A device that
        // fails to open gives the failure caption, and a reader switched off keeps the plain "签到".
        const QString ok = QStringLiteral("签到【按[F1]或[F12]读卡】");
        const QString failed = QStringLiteral("签到【一卡通初始化失败！】");
        QTest::newRow("opened, polling every 800 ms") << "1"
                                                      << "pty"
                                                      << "YKT_AUTO=1\nYKT_STEPSEC=800\n"
                                                      << true << ok << 800 << false;
        QTest::newRow("stored with blanks around") << " 1 "
                                                   << "pty"
                                                   << "YKT_AUTO=1\nYKT_STEPSEC=800\n"
                                                   << true << ok << 800 << false;
        QTest::newRow("opened, no polling") << "1"
                                            << "pty"
                                            << "YKT_AUTO=0\nYKT_STEPSEC=800\n"
                                            << true << ok << -1 << false;
        // YKT_AUTO=1 with an empty YKT_STEPSEC leaves the timer off, even though the reader is
        // open.
        QTest::newRow("opened, empty interval never polls") << "1"
                                                            << "pty"
                                                            << "YKT_AUTO=1\nYKT_STEPSEC=\n"
                                                            << true << ok << -1 << false;
        QTest::newRow("device missing") << "1"
                                        << "/dev/no-such-reader"
                                        << "YKT_AUTO=1\nYKT_STEPSEC=800\n"
                                        << false << failed << -1 << true;
        QTest::newRow("reader switched off") << "0"
                                             << "pty"
                                             << "YKT_AUTO=1\n"
                                             << false << "签到" << -1 << false;
        QTest::newRow("YKT_OK missing") << ""
                                        << "pty"
                                        << "YKT_AUTO=1\n"
                                        << false << "签到" << -1 << false;
    }
    void cardReaderAtStart()
    {
        QFETCH(QString, yktOk);
        QFETCH(QString, device);
        QFETCH(QString, lib);
        QFETCH(bool, ready);
        QFETCH(QString, caption);
        QFETCH(int, pollMs);
        QFETCH(bool, failureMessage);
        // The fake reader supplies the device path used by the "pty" rows. It also takes the data
        // that the reader would send.
        KvYktTesting::FakeCardReader reader;
        // The settings must be accepted before the window is opened, because the reader is set up
        // while the window opens.
        QVERIFY(
            TerminalFixture::useCardReader(device == QLatin1String("pty") ? reader.devicePath() : device, yktOk, lib));
        auto &card = TestEnv::instance().cardReader;
        ModalHelper boxes;
        auto w = fixture.open();
        // The card library is loaded in every row, including those where the reader is switched
        // off or its device is missing.
        QCOMPARE(YktLibOk, true);
        QCOMPARE(w->ReaderReady, ready);
        QCOMPARE(TerminalFixture::child<QGroupBox>(w.get(), "GroupBox2")->title(), caption);
        // What a screen reader announces for the group.
        QAccessibleInterface *group =
            QAccessible::queryAccessibleInterface(TerminalFixture::child<QGroupBox>(w.get(), "GroupBox2"));
        QCOMPARE(group->text(QAccessible::Name), caption);
        // The poll timer runs only when the reader opened, YKT_AUTO is 1 and the interval is not
        // empty. Its interval is YKT_STEPSEC in milliseconds, for example 800.
        QCOMPARE(w->tmReadCard().isActive(), pollMs >= 0);
        if (pollMs >= 0)
            QCOMPARE(w->tmReadCard().interval(), pollMs);
        // The port is opened once exactly when YKT_OK is "1" after trimming. " 1 " counts; "0" and
        // a missing value do not try at all.
        QCOMPARE(card.counts().initCom, yktOk.trimmed() == QLatin1String("1") ? 1 : 0);
        if (failureMessage) {
            QCOMPARE(boxes.boxes().size(), 1);
            const BoxRecord &box = boxes.boxes().at(0);
            QCOMPARE(box.caption, QStringLiteral("错误信息"));
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(box.text, QStringLiteral("           一卡通设备连接失败！\r\n\r\n"
                                              "系统将不能读取一卡通卡的信息，请检查有关设备或参数配置。\r\n"
                                              "假如没有使用一卡通设备，请在“维护->一卡通参数配置”中关闭此功能。\r\n"
                                              "或者退出此界面，重新进入；或与有关人员联系！"));
            QVERIFY(w->isVisible()); // the terminal works on without the reader
        } else {
            QVERIFY(boxes.boxes().isEmpty());
        }
    }

    void withoutTheCardLibraryTheReaderIsOff()
    {
        TestEnv::instance().writeMachineSettings(QStringLiteral("Arvik"),
                                                 QStringLiteral("[General]\nODBCNAME=ArvikODBC\nYKT_OK=1\n"));
        // The path points to a library that does not exist. The reader is then switched off,
        // although YKT_OK is 1, and no message is shown.
        Platform::CardLibrary::instance().load(TestEnv::instance().root() + QStringLiteral("/no-such-library.so"));
        ModalHelper boxes;
        auto w = fixture.open();
        QCOMPARE(YktLibOk, false);
        QCOMPARE(JSPara.YktOk, QStringLiteral("0"));
        QCOMPARE(w->ReaderReady, false);
        QCOMPARE(TerminalFixture::child<QGroupBox>(w.get(), "GroupBox2")->title(), QStringLiteral("签到"));
        QVERIFY(boxes.boxes().isEmpty());
    }

    void permittedCloseReleasesTheReaderFirst()
    {
        KvYktTesting::FakeCardReader reader;
        QVERIFY(TerminalFixture::useCardReader(reader.devicePath()));
        auto &card = TestEnv::instance().cardReader;
        auto w = fixture.open();
        QVERIFY(w->ReaderReady);
        // The counts are reset after the window has opened, so only closes made from here on are
        // counted.
        card.reset();
        ModalHelper boxes;
        QVERIFY(!w->close());
        QCOMPARE(card.counts().closeCom, 0);                                        // a refused close keeps the reader
        // Signing in as SYSTEM with the operator's password is the permitted exit. The port is
        // closed once, and task switching goes from 1 to 0.
        Screen(w.get()).signIn(QStringLiteral("SYSTEM"), QStringLiteral("oper12")); // the operator's exit
        QVERIFY(!w->isVisible());
        QCOMPARE(card.counts().closeCom, 1);
        QCOMPARE(TestEnv::instance().taskSwitch.history(), (QList<int>{1, 0}));
        // The port is really closed: what the reader sends now is not read.
        QVERIFY(reader.send("123456789\r\n"));
        QString number;
        QCOMPARE(kvReadCardNo(number), 1);
    }

    void permittedCloseSwitchesTaskSwitchingOff()
    {
        auto w = fixture.open();
        // Even without a card reader, the operator's exit still switches task switching off after
        // the start had switched it on.
        Screen(w.get()).signIn(QStringLiteral("SYSTEM"), QStringLiteral("oper12"));
        QVERIFY(!w->isVisible());
        QCOMPARE(TestEnv::instance().taskSwitch.history(), (QList<int>{1, 0}));
    }
};

int main(int argc, char **argv)
{
    // The process-wide test setup runs before the QApplication is built, so it is already in place
    // when the application starts.
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TestSelfMain t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_selfmain.moc"
