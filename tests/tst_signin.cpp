// The sign-in checks of the OK button, up to the blacklist: each refusal with its verdict,
// sentence and log entry, the order of the checks, the boundaries, NULL columns and bad input.
// A reader who passes every check is signed in: that is what "passed" means here.

#include "core/db/SqlQuery.h"
#include "core/platform/Clock.h"
#include "core/startup/unGlobal.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// A Wednesday noon, server time.
const QDateTime Noon(QDate(2026, 12, 9), QTime(12, 0));
// The verdict colour that every refusal must show. verifyRefused, the unknown-code test and the
// password test all compare it against verdictColour().
const QColor Red(255, 0, 0);

// Counts the events of one type that reach a widget.
class EventCounter : public QObject
{
public:
    // Filtering starts as soon as the counter is built. The int behind count belongs to the caller
    // and must outlive this object, since every matching event writes through it.
    EventCounter(QObject *target, QEvent::Type type, int *count) : m_type(type), m_count(count)
    {
        target->installEventFilter(this);
    }

protected:
    // The filter returns false for every event, so the target still gets each one. The counter
    // only watches, and the panel under test behaves as it would without it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        return false;
    }

private:
    // The one event type that is counted. Every other type passes without effect.
    QEvent::Type m_type;
    // This pointer is not owned. It points at the caller's tally, which starts at whatever the
    // caller set.
    int *m_count;
};
} // namespace

// The three verify helpers set out what a success, a refusal and an empty write look like. Each
// slot then holds only its setup and the outcome it expects, and many slots share the same checks.
class TestSignIn : public TerminalTestCase
{
    Q_OBJECT

    // The reader passed every check and reached the end: signed in to this room.
    void verifyPassed(const QString &reader = QStringLiteral("R1"))
    {
        // No message box may have come up. If one did, the failure message gives the texts of all
        // the boxes joined by '|', which shows which check stopped the reader.
        QVERIFY2(boxes->boxes().isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("签到"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("成功"));
        // newLogLines() returns the entries written since logSize. As the unknown-code test shows,
        // each sign-in writes four lines: a blank, the local time, the code, and the outcome. So
        // index 3 is the outcome line.
        QCOMPARE(newLogLines().value(3), QStringLiteral(" *您签到成功！"));
        // After a success the reader's panel is on screen.
        QVERIFY(s->grpPeople()->isVisible());
        verifyNoticeReadFromItsStart();
        auto &env = TestEnv::instance();
        // Success is checked in the database as well as on screen. pe_sign must be '1' and
        // pe_roomid must be 1 for the reader given, which is R1 unless a test passes another id.
        QCOMPARE(env.scalar("select pe_sign from lib_people where pe_id = ?", {reader}).toString(),
                 QStringLiteral("1"));
        QCOMPARE(env.scalar("select pe_roomid from lib_people where pe_id = ?", {reader}).toInt(), 1);
    }
    // A screen reader finds the notice's caret at the start of the sentence, and nothing of it
    // is selected: not for the screen reader, and not on the screen, where a selection would
    // show in the highlight colour.
    void verifyNoticeReadFromItsStart()
    {
        // The notice is read through its accessibility interface, as a screen reader would read
        // it. If there is no text interface, QVERIFY ends the helper before the calls that need
        // it.
        QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(s->memNotice());
        QVERIFY(notice && notice->textInterface());
        QCOMPARE(notice->textInterface()->cursorPosition(), 0);
        QCOMPARE(notice->textInterface()->selectionCount(), 0);
        // The check then moves to the screen. The viewport is grabbed as an image and searched for
        // the highlight colour, because a selection would be drawn in that colour.
        const QImage shown = s->memNotice()->viewport()->grab().toImage();
        const QPalette palette = s->memNotice()->palette();
        // Both the Active and the Inactive group are checked. The kiosk window may or may not have
        // focus when it is drawn, and each group has its own highlight colour.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QRgb highlight = palette.color(group, QPalette::Highlight).rgb();
            // Every pixel is compared in turn. The first one that matches fails the test and
            // reports its x and y.
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) == highlight)
                        QFAIL(qPrintable(QStringLiteral("the notice shows highlighted at %1,%2").arg(x).arg(y)));
        }
    }
    // The whole sentence shows in the box: the glyphs of its last line end within it.
    void verifyNoticeShowsWhole()
    {
        // The bottom of the last line's ink is worked out in document coordinates. It is the top
        // of the last block, plus the line's y within that block, plus its ascent and descent.
        const QTextDocument *doc = s->memNotice()->document();
        const QTextBlock last = doc->lastBlock();
        const QTextLine line = last.layout()->lineAt(last.layout()->lineCount() - 1);
        const qreal inkEnds =
            doc->documentLayout()->blockBoundingRect(last).top() + line.y() + line.ascent() + line.descent();
        // The ink must end within the viewport's height. If it ends below, the tail of the
        // sentence would only show after scrolling.
        QVERIFY2(inkEnds <= s->memNotice()->viewport()->height(),
                 qPrintable(QStringLiteral("the last line ends at %1, the box at %2")
                                .arg(inkEnds)
                                .arg(s->memNotice()->viewport()->height())));
    }
    // Nothing was written for any reader.
    void verifyNothingWritten()
    {
        // This counts signed-in readers across the whole table. A stray write to any reader fails
        // the test, not only a write to the reader under test.
        QCOMPARE(TestEnv::instance().scalar("select count(*) from lib_people where pe_sign = '1'").toInt(), 0);
    }
    // A refusal with the verdict "签到"/"失败".
    void verifyRefused(const QString &sentence, const QString &line)
    {
        // The two labels together give the failure verdict. The sentence on screen and the logged
        // line are worded differently, so callers pass both.
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("签到"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("失败"));
        QCOMPARE(s->verdictColour(), Red);
        QCOMPARE(s->memNotice()->toPlainText(), sentence);
        verifyNoticeReadFromItsStart();
        verifyNoticeShowsWhole();
        QCOMPARE(newLogLines().value(3), line);
        // A refusal empties both fields and gives focus back to the code field, ready for the next
        // reader. An unknown code and a wrong password behave differently: they keep what was
        // typed.
        QCOMPARE(s->edCode()->text(), QString());
        QCOMPARE(s->edPass()->text(), QString());
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        verifyNothingWritten();
    }

private Q_SLOTS:
    // This runs before every slot. The server clock is set to Noon and the local clock to
    // 11:58:30, 90 seconds behind it. The log's timestamp therefore reads 11:58, while the checks
    // for day and time use the server's 12:00.
    void init()
    {
        TerminalFixture::setUpRoom();
        TestEnv::instance().setServerClock(Noon);
        TestEnv::instance().setLocalClock(QDateTime(QDate(2026, 12, 9), QTime(11, 58, 30)));
    }
    // This pairs every start() in a slot with a stop(), so the next init begins from a fresh room.
    void cleanup() { stop(); }

    void aCodeOfBlanksOnlyDoesNothingVisible()
    {
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        verifyPassed();
        // The log mark is moved past R1's successful sign-in. After that, newLogLines() holds only
        // what the blank code wrote, and the test expects that to be nothing.
        logSize = s->logLines().size();
        // A code made of blanks alone clears both labels and hides the panel. It logs nothing and
        // leaves the previous sentence in the notice.
        s->signIn(QStringLiteral("   "));
        QVERIFY(!s->grpPeople()->isVisible());
        QCOMPARE(s->lbNotice()->text(), QString());
        QCOMPARE(s->lbNotice1()->text(), QString());
        QCOMPARE(s->memNotice()->toPlainText(), QStringLiteral("您签到成功！")); // the last sentence stays
        QCOMPARE(newLogLines(), QStringList());
        QCOMPARE(QApplication::focusWidget(), s->edCode());
    }

    void unknownCodeKeepsTheCodeForCorrection()
    {
        start();
        // The code is padded with blanks and typed in lower case. The field and the log show it as
        // 'NOBODY', so it is trimmed and upper-cased before the lookup.
        s->signIn(QStringLiteral(" nobody "), QStringLiteral("pw"));
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("无此"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("证号"));
        QCOMPARE(s->verdictColour(), Red);
        QCOMPARE(s->memNotice()->toPlainText(), QStringLiteral("您输入的证号不存在！"));
        QCOMPARE(newLogLines(), (QStringList{QStringLiteral(" "), QStringLiteral("2026-12-09 11:58"),
                                             QStringLiteral("证号：NOBODY"), QStringLiteral(" *证号不存在")}));
        QCOMPARE(s->edCode()->text(), QStringLiteral("NOBODY"));
        // The whole code is left selected, so the reader can type over it. The password stays and
        // focus is on the code.
        QVERIFY(s->edCode()->hasSelectedText() && s->edCode()->selectedText() == s->edCode()->text());
        QCOMPARE(s->edPass()->text(), QStringLiteral("pw"));
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        QVERIFY(!s->grpPeople()->isVisible());
    }

    // Each row holds a code that has to be looked up as plain text and find no reader. The '%' row
    // matters most: if it were taken as a wildcard, it would match the one reader, A.
    void awkwardCodesAreJustCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("quotes") << "' or '1'='1";
        QTest::newRow("percent") << "%";
        QTest::newRow("backslash") << "A\\B";
        QTest::newRow("chinese") << "读者一号";
        QTest::newRow("1000 characters") << QString(1000, QLatin1Char('9'));
        // The literal is split so that the B does not follow \x02 directly. Written together, the
        // B would be read as part of the hex escape, giving the single character 0x2B instead of
        // two.
        QTest::newRow("control characters inside (pasted)") << QStringLiteral("A\x01\x02"
                                                                              "B");
        QTest::newRow("semicolon and comment") << "A'; drop table lib_people; --";
    }
    void awkwardCodesAreJustCodes()
    {
        QFETCH(QString, code);
        TerminalFixture::addReader(QStringLiteral("A"));
        start();
        // Only the row tagged 'pasted' goes through the clipboard. The data tag decides, because
        // typed keys could not put control characters into the field.
        if (QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("pasted"))) {
            // Keys would not put control characters into the field; a paste does.
            QApplication::clipboard()->setText(code);
            // The code field is put in a known empty state before the paste.
            s->type(s->edCode(), QString());
            QTest::keyClick(s->edCode(), Qt::Key_V, Qt::ControlModifier);
            // The field must hold the control characters exactly as pasted. Otherwise this row
            // would test a different code from the one in the data.
            QCOMPARE(s->edCode()->text(), code);
            s->type(s->edPass(), QStringLiteral("pw"));
            // This row presses the OK button with the mouse instead of going through signIn.
            QTest::mouseClick(s->btSelect(), Qt::LeftButton);
        } else {
            s->signIn(code, QStringLiteral("pw"));
        }
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("无此"));
        QVERIFY(boxes->boxes().isEmpty());
        // The table still has its single reader. No code, not even the statement separator or the
        // quote trick, changed or removed rows.
        QCOMPARE(TestEnv::instance().scalar("select count(*) from lib_people").toInt(), 1);
    }

    void codeIsCutAndLookedUpBeforeTheReaderQuery()
    {
        // Longest code 6, the tail kept; mode 4 maps an identity-card number to the reader id.
        TestEnv::instance().sql("update lib_canshub set cs_maxcardbarlen = 6, cs_card_ykt_all = 4");
        TerminalFixture::addReader(QStringLiteral("R00042"));
        TestEnv::instance().sql("update lib_people set pe_shenfenzheng = '110101200001011234'");
        start();
        s->signIn(QStringLiteral("110101200001011234"), QStringLiteral("pw"));
        verifyPassed(QStringLiteral("R00042"));
        // InputCode keeps the code as it was entered, the identity-card number. The log line shows
        // the reader id it led to.
        QCOMPARE(InputCode, QStringLiteral("110101200001011234"));
        QCOMPARE(newLogLines().value(2), QStringLiteral("证号：R00042"));
        // Cut to its last six characters, the code finds the same reader, who is waiting now.
        s->signIn(QStringLiteral("XXXR00042"), QStringLiteral("pw"));
        // A second sign-in by a signed-in reader gives the 签退 verdict and sets pe_sign back to
        // '0'.
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("签退"));
        QCOMPARE(TestEnv::instance().scalar("select pe_sign from lib_people").toString(), QStringLiteral("0"));
    }

    void password_data()
    {
        // When digests is false, the stored and typed passwords are compared as text, with blanks
        // trimmed on both sides and letter case kept. When it is true, the stored value has to
        // match the digest of what was typed, so a plain 'abc' in the store no longer matches.
        QTest::addColumn<bool>("digests");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain, same") << false << "Secret"
                                     << "Secret" << true;
        QTest::newRow("plain, blanks trimmed on both sides") << false << " Secret "
                                                             << "  Secret\t" << true;
        QTest::newRow("plain, letter case differs") << false << "Secret"
                                                    << "secret" << false;
        // The stored string is used exactly as it stands. Only the typed 'abc' is accepted against
        // it; 'ABC' is not.
        QTest::newRow("digest, right") << true << "JehoXwxclEDQ"
                                       << "abc" << true;
        QTest::newRow("digest, plain text stored") << true << "abc"
                                                   << "abc" << false;
        QTest::newRow("digest, letter case") << true << "JehoXwxclEDQ"
                                             << "ABC" << false;
        // An empty typed password against an empty stored one counts as a match.
        QTest::newRow("empty password matches an empty store") << false << ""
                                                               << "" << true;
    }
    void password()
    {
        QFETCH(bool, digests);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Inserting this ver_manage row switches digest comparison on for this run. Rows without
        // it compare plain text.
        if (digests)
            TestEnv::instance().sql("insert into ver_manage values ('ZZ80240619.BEFORE_EN_PASS')");
        TerminalFixture::addReader(QStringLiteral("R1"), stored);
        start();
        s->signIn(QStringLiteral("R1"), typed);
        if (accepted) {
            verifyPassed();
            return;
        }
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("密码"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("错误"));
        QCOMPARE(s->verdictColour(), Red);
        QCOMPARE(s->memNotice()->toPlainText(),
                 QStringLiteral("您输入的密码不正确，注意密码的大小写，初始密码中的字符为大写！"));
        verifyNoticeShowsWhole(); // the longest sentence, in three lines
        QCOMPARE(newLogLines().value(3), QStringLiteral(" *密码不正确"));
        // A wrong password keeps both fields as typed and moves focus to the password field. That
        // is unlike the refusals that verifyRefused checks, which clear both fields.
        QCOMPARE(s->edCode()->text(), QStringLiteral("R1"));
        QCOMPARE(s->edPass()->text(), typed);
        QCOMPARE(QApplication::focusWidget(), s->edPass());
        QVERIFY(!s->grpPeople()->isVisible());
    }

    void readerDeviceModeAsksNoPassword()
    {
        // ZHIWEN=Yes in the Arvik user settings switches on reader-device mode. The password field
        // stays hidden before and after, and the stored password, 'whatever', is never asked for.
        TestEnv::instance().writeUserSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nZHIWEN=Yes\n"));
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("whatever"));
        start();
        QVERIFY(!s->edPass()->isVisible());
        s->keyIn(QStringLiteral("R1"));
        verifyPassed();
        QVERIFY(!s->edPass()->isVisible());
    }

    // The keying time runs from the key press that finds one character in the field (here the
    // second character) to the check at Enter.
    void keyingTimeInReaderDeviceMode_data()
    {
        // The limit is 2000 ms whichever way the clock moves. A clock moved forward 2000 ms passes
        // and 2001 ms fails. A clock set back counts by its size too, so -2000 passes and -2001
        // fails.
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<bool>("passes");
        QTest::newRow("2000 ms passes") << 2000 << true;
        QTest::newRow("2001 ms is hand typing") << 2001 << false;
        QTest::newRow("clock set back 2000 ms") << -2000 << true;
        QTest::newRow("clock set back 2001 ms") << -2001 << false;
    }
    void keyingTimeInReaderDeviceMode()
    {
        QFETCH(int, elapsed);
        QFETCH(bool, passes);
        auto &env = TestEnv::instance();
        env.writeUserSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nZHIWEN=Yes\n"));
        TerminalFixture::addReader(QStringLiteral("R123"));
        start();
        // The local clock is read before typing and then set to exactly that time plus elapsed.
        // The gap the check measures is therefore the row's value.
        const QDateTime typed = Platform::LocalNow();
        s->type(s->edCode(), QStringLiteral("R123"));
        env.setLocalClock(typed.addMSecs(elapsed));
        QTest::keyClick(s->edCode(), Qt::Key_Return);
        if (passes) {
            verifyPassed(QStringLiteral("R123"));
            return;
        }
        // Keying that is too slow brings up a single information box. The code field is cleared,
        // nothing is logged and nothing is written.
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).text, QStringLiteral("请用阅读器读取号码！\r\n系统不允许通过键盘输入！"));
        QCOMPARE(boxes->boxes().at(0).caption, QStringLiteral("提示信息"));
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Information);
        QCOMPARE(s->edCode()->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), s->edCode()); // once the kiosk is in front again
        QCOMPARE(newLogLines(), QStringList());
        verifyNothingWritten();
    }

    // A code that never held exactly one character on the way (pasted whole) has no stamp of
    // its own: the rule measures from the start of the run and refuses it.
    void codeWithoutAStampIsRefused()
    {
        // The setup is the same as for a code typed by hand. Only the way the code gets into the
        // field differs.
        TestEnv::instance().writeUserSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nZHIWEN=Yes\n"));
        TerminalFixture::addReader(QStringLiteral("R123"));
        start();
        QApplication::clipboard()->setText(QStringLiteral("R123"));
        s->type(s->edCode(), QString());
        QTest::keyClick(s->edCode(), Qt::Key_V, Qt::ControlModifier);
        // Enter comes straight after the paste, and the local clock is not moved between them.
        QTest::keyClick(s->edCode(), Qt::Key_Return);
        // The refusal is the same box as for hand typing, with no other box beside it.
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("请用阅读器读取号码！\r\n系统不允许通过键盘输入！")});
        verifyNothingWritten();
    }

    void readerAtAComputerIsSentToSignOutThere()
    {
        // The arguments are: id, password, reader type, mark, amount owed, and pe_sign. With
        // pe_sign '2' and mark 挂失, this check is reached before the status check would refuse the
        // mark.
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("挂失"), 0, QStringLiteral("2"));
        // The terminal number is stored with trailing blanks, yet the box shows [07]. So the
        // number is trimmed before it is shown.
        TestEnv::instance().sql("update lib_people set pe_termno = '07   '");
        start();
        // A first, unknown code leaves a sentence in the notice and moves the log forward. The
        // lines below show that this refusal replaces neither.
        s->signIn(QStringLiteral("NOBODY"), QStringLiteral("pw"));
        logSize = s->logLines().size();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        // This case shows one critical box. The labels are cleared, nothing new is logged and the
        // code field is emptied, but the panel stays and pe_sign is left at '2'.
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).text,
                 QStringLiteral("你正在使用[07]号机，请在你使用的机器或在管理员监控系统的机器上签退！"));
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Critical);
        QCOMPARE(s->lbNotice()->text(), QString());
        QCOMPARE(s->memNotice()->toPlainText(), QStringLiteral("您输入的证号不存在！")); // the last sentence stays
        QCOMPARE(newLogLines(), QStringList());
        QCOMPARE(s->edCode()->text(), QString());
        QVERIFY(s->grpPeople()->isVisible());
        QCOMPARE(TestEnv::instance().scalar("select pe_sign from lib_people").toString(), QStringLiteral("2"));
    }

    void markupFromTheDatabaseShowsAsItStands()
    {
        // Texts of the database shown in a box or a label are never taken for markup: a link
        // there would open whatever it names outside the kiosk.
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("正常"), 0, QStringLiteral("2"));
        // The terminal number holds a link and the room name holds bold tags. Both must appear
        // with their tags as plain text.
        const QString computer = QStringLiteral("<a href='file:///etc'>07</a>");
        const QString room = QStringLiteral("<b>阅览室</b>");
        TestEnv::instance().sql("update lib_people set pe_termno = ?", {computer});
        TestEnv::instance().sql("update lib_arvik set ar_name = ?", {room});
        start();
        // A widget's text is read through its accessible Name. The raw string, tags included, has
        // to come back unchanged.
        const auto shown = [](QWidget *label) {
            return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        };
        // The room-name label must show the bold tags as text.
        QCOMPARE(shown(TerminalFixture::child<QLabel>(w.get(), "lbYLS")), room);
        QString boxText;
        // inspect is called with each box while it is up. The text label is found by the object
        // name that QMessageBox gives it, and its accessible name is kept for the comparison after
        // sign-in.
        boxes->inspect = [&](QWidget *box) {
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                boxText = shown(label);
        };
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxText,
                 QStringLiteral("你正在使用[%1]号机，请在你使用的机器或在管理员监控系统的机器上签退！").arg(computer));
    }

    void waitingReaderIsCancelledBeforeAnyFurtherCheck()
    {
        // A waiting sign-in comes before the status check: a lost card does not refuse it here.
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("挂失"), 9, QStringLiteral("1"));
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        // No box comes up and the 签退 verdict shows. pe_sign goes back to '0', and the outcome line
        // records the cancellation.
        QVERIFY(boxes->boxes().isEmpty());
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("签退"));
        QCOMPARE(newLogLines().value(3), QStringLiteral(" *取消已分配"));
        QCOMPARE(TestEnv::instance().scalar("select pe_sign from lib_people").toString(), QStringLiteral("0"));
    }

    // A reader who fails several checks at once is refused by the first of them, in the order
    // status, arrears, time window, minutes left, blacklist. Each row mends one more fault.
    void checksRunInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("mended");
        QTest::addColumn<QString>("sentence");
        // Each statement mends one fault, taken in check order: the status, the debt, the time
        // window, the minutes, and the blacklist entries. faults.mid(0, n) mends the first n of
        // them.
        const QStringList faults{u"update lib_people set pe_mark = '正常'"_s, u"update lib_people set pe_leftamt = 0"_s,
                                 u"update lib_duzhe set dz_in_time_b = '00:00', dz_in_time_e = '23:59'"_s,
                                 u"update lib_duzhe set dz_day_times = 600"_s, u"delete from lib_heimingdan"_s};
        QTest::newRow("status first") << faults.mid(0, 0) << "此证号状态为[停用]，不能使用！";
        QTest::newRow("then arrears") << faults.mid(0, 1) << "您有欠款[5.00]，不能使用！";
        // Status and arrears are mended here, so the 13:00-14:00 window is the first check to
        // refuse at the server's noon. The sentence lists Monday to Friday, which is the DAY
        // type's default here, judging by the row.
        QTest::newRow("then the time window")
            << faults.mid(0, 2) << "您只能在[周一,二,三,四,五,]的时间段[13:00-14:00]签到！";
        // 60 minutes are allowed and 60 were used at 09:00 today, so the first three mends still
        // leave no minutes.
        QTest::newRow("then the minutes left") << faults.mid(0, 3) << "今天上机时间已用完，不能使用！";
        QTest::newRow("then the blacklist") << faults.mid(0, 4) << "您在读者黑名单中已登记3次，不能使用！";
        QTest::newRow("all mended: signed in") << faults << "您签到成功！";
    }
    void checksRunInTheirOrder()
    {
        QFETCH(QStringList, mended);
        QFETCH(QString, sentence);
        auto &env = TestEnv::instance();
        // Type DAY, mark 停用 and 5 owed provide the first two faults. The 5 shows as [5.00] in the
        // arrears sentence.
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("DAY"),
                                   QStringLiteral("停用"), 5);
        // The window 13:00-14:00 does not contain the server's noon. 60 minutes are allowed per
        // day.
        env.sql("update lib_duzhe set dz_in_time_b = '13:00', dz_in_time_e = '14:00', dz_day_times = 60");
        // This single use takes all 60 of today's minutes.
        env.sql("insert into lib_xiaofei values ('R1', '2026-12-09 09:00:00', 60)");
        // Three entries in the blacklist refuse R1 in every row that does not delete them, as the
        // 'then the blacklist' sentence shows.
        for (int i = 0; i < 3; ++i)
            env.sql("insert into lib_heimingdan values ('R1')");
        for (const QString &statement : mended)
            env.sql(statement);
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(s->memNotice()->toPlainText(), sentence);
    }

    // The day of the minutes left is the server's, not the terminal's.
    void minutesCountTheServersDay()
    {
        auto &env = TestEnv::instance();
        // The two clocks fall on different days: the server is at 00:30 on the 10th and the
        // terminal at 23:58 on the 9th.
        env.setServerClock(QDateTime(QDate(2026, 12, 10), QTime(0, 30)));
        env.setLocalClock(QDateTime(QDate(2026, 12, 9), QTime(23, 58)));
        env.sql("update lib_duzhe set dz_day_times = 60 where dz_id = 'ALL'");
        TerminalFixture::addReader(QStringLiteral("R1"));
        TerminalFixture::addReader(QStringLiteral("R2"));
        env.sql("insert into lib_xiaofei values ('R1', '2026-12-10 00:10:00', 58)"); // the server's today
        env.sql("insert into lib_xiaofei values ('R2', '2026-12-09 22:00:00', 58)"); // the terminal's today
        start();
        // R1's 58 minutes fall on the server's day and leave 2 of 60, which is refused. R2's 58
        // minutes fall on the 9th, which the server no longer counts, so R2 signs in.
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        verifyRefused(QStringLiteral("今天上机时间已用完，不能使用！"), QStringLiteral(" *今天上机时间已用完！"));
        s->signIn(QStringLiteral("R2"), QStringLiteral("pw"));
        QCOMPARE(s->memNotice()->toPlainText(), QStringLiteral("您签到成功！"));
    }

    void status_data()
    {
        // Only the exact mark 正常 passes. Trailing blanks are not trimmed, and an empty mark is
        // refused with empty brackets in its sentence.
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("passes");
        QTest::newRow("正常") << "正常" << true;
        QTest::newRow("挂失") << "挂失" << false;
        QTest::newRow("正常 with trailing blanks") << "正常  " << false;
        QTest::newRow("empty") << "" << false;
    }
    void status()
    {
        QFETCH(QString, mark);
        QFETCH(bool, passes);
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("ALL"), mark);
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        if (passes)
            verifyPassed();
        else
            verifyRefused(QStringLiteral("此证号状态为[") + mark + QStringLiteral("]，不能使用！"),
                          QStringLiteral(" *状态为[") + mark + QStringLiteral("]，不能使用"));
    }

    void theSameSentenceAgainIsReadFromItsStart()
    {
        // The next reader refused for the same reason, after someone moved the notice's caret
        // to its end and selected its last character.
        const QString mark = QStringLiteral("挂失");
        for (const char *reader : {"R1", "R2"})
            TerminalFixture::addReader(QLatin1String(reader), QStringLiteral("pw"), QStringLiteral("ALL"), mark);
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        const QString sentence = QStringLiteral("此证号状态为[") + mark + QStringLiteral("]，不能使用！");
        QCOMPARE(s->memNotice()->toPlainText(), sentence);
        // Ctrl+End puts the caret at the end of the notice, and Shift+Left selects its last
        // character. The accessible interface confirms one selection before focus goes back to the
        // code field.
        s->memNotice()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), s->memNotice());
        QTest::keyClick(s->memNotice(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(s->memNotice(), Qt::Key_Left, Qt::ShiftModifier);
        QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(s->memNotice());
        QCOMPARE(notice->textInterface()->selectionCount(), 1);
        s->edCode()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), s->edCode());
        // The sentence for R2 is the same text as the one already shown. It must still come back
        // with the caret at the start and no selection, which verifyRefused checks.
        s->signIn(QStringLiteral("R2"), QStringLiteral("pw"));
        verifyRefused(sentence, QStringLiteral(" *状态为[") + mark + QStringLiteral("]，不能使用"));
    }

    void arrears_data()
    {
        // The debt refuses only when cs_finecont_e is '0' and the amount is above zero. Both '1'
        // and an empty setting let a debtor in.
        QTest::addColumn<QString>("fineCont");
        QTest::addColumn<double>("owed");
        QTest::addColumn<QString>("refusedWith");
        QTest::newRow("0.01 owed") << "0" << 0.01 << "0.01";
        QTest::newRow("1234.5 owed") << "0" << 1234.5 << "1234.50";
        // 1234567.891 to eight significant digits is 1234567.9, which shows with two decimals as
        // 1234567.90 and not as 1234567.89.
        QTest::newRow("eight significant digits") << "0" << 1234567.891 << "1234567.90";
        QTest::newRow("nothing owed") << "0" << 0.0 << "";
        QTest::newRow("credit") << "0" << -5.0 << "";
        QTest::newRow("debt allowed") << "1" << 50.0 << "";
        QTest::newRow("empty setting allows debt") << "" << 50.0 << "";
    }
    void arrears()
    {
        QFETCH(QString, fineCont);
        QFETCH(double, owed);
        QFETCH(QString, refusedWith);
        // The setting is bound as a parameter, so the empty row stores an empty string and not
        // NULL.
        TestEnv::instance().sql("update lib_canshub set cs_finecont_e = ?", {fineCont});
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("正常"), owed);
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        if (refusedWith.isEmpty())
            verifyPassed();
        else
            verifyRefused(QStringLiteral("您有欠款[") + refusedWith + QStringLiteral("]，不能使用！"),
                          QStringLiteral(" *有欠款[") + refusedWith + QStringLiteral("]，不能使用"));
    }

    void timeWindow_data()
    {
        QTest::addColumn<QDateTime>("server");
        QTest::addColumn<QString>("week");     // dz_in_week_1..7
        QTest::addColumn<QString>("sentence"); // empty: passes
        // The sentence lists each allowed day after 周, each followed by a comma, except day 7 (日).
        // For "1111100" that gives [周一,二,三,四,五,].
        const QString weekdays = QStringLiteral("您只能在[周一,二,三,四,五,]的时间段[08:00-20:00]签到！");
        const QDate wednesday(2026, 12, 9), saturday(2026, 12, 12), sunday(2026, 12, 13);
        // The bounds compare to the minute. 20:00:59 is still inside, 20:01 is outside, and
        // 07:59:59 is before the start.
        QTest::newRow("08:00 passes") << QDateTime(wednesday, QTime(8, 0)) << "1111100"
                                      << "";
        QTest::newRow("20:00 passes") << QDateTime(wednesday, QTime(20, 0, 59)) << "1111100"
                                      << "";
        QTest::newRow("07:59 refused") << QDateTime(wednesday, QTime(7, 59, 59)) << "1111100" << weekdays;
        QTest::newRow("20:01 refused") << QDateTime(wednesday, QTime(20, 1)) << "1111100" << weekdays;
        QTest::newRow("Saturday refused") << QDateTime(saturday, QTime(12, 0)) << "1111100" << weekdays;
        // Sunday is day 7 of the week string, so "0000001" allows it and nothing else.
        QTest::newRow("Sunday decided by day 7") << QDateTime(sunday, QTime(12, 0)) << "0000001"
                                                 << "";
        QTest::newRow("Monday only, list ends in a comma") << QDateTime(wednesday, QTime(12, 0)) << "1000000"
                                                           << "您只能在[周一,]的时间段[08:00-20:00]签到！";
        QTest::newRow("Monday and Sunday") << QDateTime(wednesday, QTime(12, 0)) << "1000001"
                                           << "您只能在[周一,日]的时间段[08:00-20:00]签到！";
        QTest::newRow("no day at all") << QDateTime(wednesday, QTime(12, 0)) << "0000000"
                                       << "您不允许在任何时间签到";
        // Only the digit 1 allows a day. 2 in every place allows none, just like "0000000".
        QTest::newRow("2 is not allowed") << QDateTime(wednesday, QTime(12, 0)) << "2222222"
                                          << "您不允许在任何时间签到";
    }
    void timeWindow()
    {
        QFETCH(QDateTime, server);
        QFETCH(QString, week);
        QFETCH(QString, sentence);
        auto &env = TestEnv::instance();
        QStringList sets;
        // This builds dz_in_week_1 to dz_in_week_7, one digit per day from the week string. Each
        // digit goes into the SQL unquoted.
        for (int n = 1; n <= 7; ++n)
            sets << QStringLiteral("dz_in_week_%1 = %2").arg(n).arg(week.at(n - 1));
        // dz_day_times -1 takes away the minutes limit, so the window alone decides.
        env.sql(QStringLiteral("update lib_duzhe set dz_day_times = -1, ") + sets.join(QStringLiteral(", ")) +
                QStringLiteral(" where dz_id = 'DAY'"));
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("DAY"));
        // The row's server time replaces init's Noon for this slot.
        TestEnv::instance().setServerClock(server);
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        if (sentence.isEmpty())
            verifyPassed();
        else
            verifyRefused(sentence, QStringLiteral(" *") + sentence);
    }

    void boundWithoutLeadingZeroComparesAsText()
    {
        // '8:00' is compared as text with the server's '08:30'. '0' sorts before '8', so 08:30
        // counts as before the start and R1 is refused. The sentence shows the bound as it is
        // stored.
        TestEnv::instance().sql("update lib_duzhe set dz_in_time_b = '8:00', dz_day_times = -1 where dz_id = 'DAY'");
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("DAY"));
        TestEnv::instance().setServerClock(QDateTime(QDate(2026, 12, 9), QTime(8, 30)));
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        verifyRefused(QStringLiteral("您只能在[周一,二,三,四,五,]的时间段[8:00-20:00]签到！"),
                      QStringLiteral(" *您只能在[周一,二,三,四,五,]的时间段[8:00-20:00]签到！"));
    }

    void readerTypeThatDoesNotExist()
    {
        // GONE has no row in lib_duzhe. The check treats it as having no allowed time and refuses
        // without a box.
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("GONE"));
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QVERIFY(boxes->boxes().isEmpty());
        verifyRefused(QStringLiteral("您不允许在任何时间签到"), QStringLiteral(" *您不允许在任何时间签到"));
    }

    void dailyMinutes_data()
    {
        // The reader is refused when fewer than 3 minutes are left. Of 60, using 57 leaves 3 and
        // passes, while using 58 leaves 2 and is refused.
        QTest::addColumn<int>("allowance");
        QTest::addColumn<QStringList>("uses"); // "start|minutes"
        QTest::addColumn<bool>("passes");
        QTest::newRow("57 of 60 used leaves 3")
            << 60 << QStringList{u"2026-12-09 09:00:00|50"_s, u"2026-12-09 11:00:00|7"_s} << true;
        QTest::newRow("58 of 60 used leaves 2") << 60 << QStringList{u"2026-12-09 09:00:00|58"_s} << false;
        // 70 minutes used out of 60 counts as 0 left, not as a negative amount.
        QTest::newRow("70 of 60 clamps to 0") << 60 << QStringList{u"2026-12-09 09:00:00|70"_s} << false;
        QTest::newRow("allowance 0") << 0 << QStringList{} << false;
        QTest::newRow("allowance 3, nothing used") << 3 << QStringList{} << true;
        // -1 means no limit, so 999 used minutes still pass.
        QTest::newRow("no limit") << -1 << QStringList{u"2026-12-09 09:00:00|999"_s} << true;
        // Only uses that start between 00:00:00 on the server's day and the start of the next day
        // count against it.
        QTest::newRow("yesterday 23:59 does not count") << 60 << QStringList{u"2026-12-08 23:59:59|60"_s} << true;
        QTest::newRow("today 00:00:00 counts") << 60 << QStringList{u"2026-12-09 00:00:00|60"_s} << false;
        QTest::newRow("tomorrow does not count") << 60 << QStringList{u"2026-12-10 00:00:00|60"_s} << true;
        // The optional third field names the reader. A use by R2 takes nothing from R1.
        QTest::newRow("another reader's use") << 60 << QStringList{u"2026-12-09 09:00:00|60|R2"_s} << true;
        QTest::newRow("a NULL minutes row counts as nothing") << 10 << QStringList{u"2026-12-09 09:00:00|"_s} << true;
    }
    void dailyMinutes()
    {
        QFETCH(int, allowance);
        QFETCH(QStringList, uses);
        QFETCH(bool, passes);
        auto &env = TestEnv::instance();
        env.sql("update lib_duzhe set dz_day_times = ? where dz_id = 'ALL'", {allowance});
        for (const QString &u : uses) {
            const QStringList f = u.split(QLatin1Char('|'));
            // Each use is written as 'start|minutes|reader'. The reader defaults to R1, and an
            // empty minutes field inserts a NULL of int type.
            env.sql("insert into lib_xiaofei (xf_id, xf_bdate, xf_times) values (?, ?, ?)",
                    {f.value(2, QStringLiteral("R1")), f.at(0),
                     f.at(1).isEmpty() ? QVariant(QMetaType::fromType<int>()) : QVariant(f.at(1).toInt())});
        }
        TerminalFixture::addReader(QStringLiteral("R1"));
        // Without a limit the uses are not even counted: without their table it still passes.
        if (allowance < 0)
            env.sql("drop table lib_xiaofei");
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        if (passes)
            verifyPassed();
        else
            verifyRefused(QStringLiteral("今天上机时间已用完，不能使用！"), QStringLiteral(" *今天上机时间已用完！"));
    }

    void blacklist_data()
    {
        // R1 is refused once its entries reach the limit: 3 of 3, or 1 of 1. A limit of 0 refuses
        // one entry but not none.
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("passes");
        QTest::newRow("limit 3, none") << 3 << 0 << true;
        QTest::newRow("limit 3, two") << 3 << 2 << true;
        QTest::newRow("limit 3, three") << 3 << 3 << false;
        QTest::newRow("limit 3, four") << 3 << 4 << false;
        QTest::newRow("limit 0, none: not refused") << 0 << 0 << true;
        QTest::newRow("limit 0, one") << 0 << 1 << false;
        QTest::newRow("limit 1, one") << 1 << 1 << false;
    }
    void blacklist()
    {
        QFETCH(int, limit);
        QFETCH(int, entries);
        QFETCH(bool, passes);
        auto &env = TestEnv::instance();
        env.sql("update lib_canshub set cs_heimingdan = ?", {limit});
        for (int i = 0; i < entries; ++i)
            env.sql("insert into lib_heimingdan values ('R1')");
        // R2's entry is always present and must never count for R1.
        env.sql("insert into lib_heimingdan values ('R2')");
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        if (passes)
            verifyPassed();
        else
            verifyRefused(QStringLiteral("您在读者黑名单中已登记%1次，不能使用！").arg(entries),
                          QStringLiteral(" *黑名单中人，不能使用"));
    }

    void noParameterRowMeansNoBlacklistLimitButNoRefusalWithoutEntries()
    {
        // With no parameter row at all, every setting read from lib_canshub takes its empty value.
        TestEnv::instance().sql("delete from lib_canshub");
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("正常"), 20);
        start();
        // Without a row, the blacklist limit reads 0. R1 has no entries, and under the limit-0
        // rule that does not refuse.
        QCOMPARE(JSPara.HeiMingDan, 0);
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        verifyPassed(); // debt allowed ('' is not "0"), no blacklist entry
    }

    void nullColumnsStopTheHandler_data()
    {
        // Each statement sets to NULL one column that the checks read. It may be in the reader's
        // row or in the row for their type.
        QTest::addColumn<QString>("update");
        QTest::newRow("status") << "update lib_people set pe_mark = null";
        QTest::newRow("password") << "update lib_people set pe_passwd = null";
        QTest::newRow("amount") << "update lib_people set pe_leftamt = null";
        QTest::newRow("time bound") << "update lib_duzhe set dz_in_time_e = null";
        QTest::newRow("allowance") << "update lib_duzhe set dz_day_times = null";
    }
    void nullColumnsStopTheHandler()
    {
        QFETCH(QString, update);
        TerminalFixture::addReader(QStringLiteral("R1"));
        TestEnv::instance().sql(update);
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        // A NULL in any of these columns stops the handler with one critical box under the
        // application title. This happens before any verdict or log line.
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Critical);
        QCOMPARE(s->lbNotice()->text(), QString());
        QCOMPARE(newLogLines(), QStringList());
    }

    void nullSignAndNullWeekdayCountAsNothing()
    {
        TerminalFixture::addReader(QStringLiteral("R1"));
        // NULL in pe_sign reads as not signed in. NULL in the Monday flag only leaves Monday out,
        // so Wednesday noon still passes.
        TestEnv::instance().sql("update lib_people set pe_sign = null");
        TestEnv::instance().sql("update lib_duzhe set dz_in_week_1 = null");
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        verifyPassed();
    }

    void aDatabaseFailureStopsTheCheckAndTheNextReaderIsServed()
    {
        auto &env = TestEnv::instance();
        TerminalFixture::addReader(QStringLiteral("R1"));
        // An allowance of 60 makes the minutes query run. Renaming its table after start makes
        // that query fail.
        env.sql("update lib_duzhe set dz_day_times = 60 where dz_id = 'ALL'");
        start();
        env.sql("alter table lib_xiaofei rename to lib_xiaofei_gone");
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->boxes().size(), 1);
        // The box text names the table that is missing.
        QVERIFY(boxes->boxes().at(0).text.contains(QLatin1String("lib_xiaofei")));
        QVERIFY(s->grpPeople()->isVisible()); // what was done stays done
        QCOMPARE(newLogLines(), QStringList());
        // Nothing was written, and pe_sign is still '0'.
        QCOMPARE(env.scalar("select pe_sign from lib_people").toString(), QStringLiteral("0"));
        // With the table back and the box list cleared, the same reader passes. The failure left
        // no state that blocks the next attempt.
        env.sql("alter table lib_xiaofei_gone rename to lib_xiaofei");
        boxes->clear();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        verifyPassed();
    }

    void readerPanelShowsTheReaderAndHidesAfterTheSetDelay()
    {
        auto &env = TestEnv::instance();
        // HIDEPEOPLE=2 gives the hide timer an interval of 2000 ms.
        env.writeIni(QStringLiteral("[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=2\n"));
        TerminalFixture::addReader(QStringLiteral("R1"));
        TerminalFixture::addReader(QStringLiteral("R2"));
        // R2 has a credit shown as -12.50, a different sex from R1, and a NULL in pe_edate.
        env.sql("update lib_people set pe_leftamt = -12.5, pe_sex = '女', pe_edate = null where pe_id = 'R2'");
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QVERIFY(s->grpPeople()->isVisible());
        QCOMPARE(w->tmRefresh().interval(), 2000);
        // This waits until at least 200 ms of R1's count have run. A restart for R2 could then be
        // told apart by its remaining time.
        QTRY_VERIFY(w->tmRefresh().remainingTime() < 1800);
        s->signIn(QStringLiteral("R2"), QStringLiteral("pw"));
        QVERIFY(s->grpPeople()->isVisible());
        // The count of the first reader goes on: it was not restarted for the second.
        QVERIFY(w->tmRefresh().isActive());
        QVERIFY(w->tmRefresh().remainingTime() < 1800);
        QCOMPARE(TerminalFixture::child<QLineEdit>(w.get(), "Editpe_id")->text(), QStringLiteral("R2"));
        QCOMPARE(TerminalFixture::child<QLineEdit>(w.get(), "Editpe_name")->text(), QStringLiteral("读者R2"));
        QCOMPARE(TerminalFixture::child<QLineEdit>(w.get(), "DBEdit2")->text(), QStringLiteral("女"));
        QCOMPARE(TerminalFixture::child<QLineEdit>(w.get(), "DBEdit5")->text(), QStringLiteral("全天"));
        QCOMPARE(TerminalFixture::child<QLineEdit>(w.get(), "Editpe_leftamt")->text(), QStringLiteral("-12.50"));
        QCOMPARE(TerminalFixture::child<QLineEdit>(w.get(), "DBEdit6")->text(), QStringLiteral("2024-09-01"));
        // The NULL end date shows empty. R1's value must not be left over from the earlier panel.
        QCOMPARE(TerminalFixture::child<QLineEdit>(w.get(), "DBEdit7")->text(), QString()); // not R1's
        // The panel hides within 3 seconds and the timer stops with it.
        QTRY_VERIFY_WITH_TIMEOUT(!s->grpPeople()->isVisible(), 3000);
        QVERIFY(!w->tmRefresh().isActive());
    }

    // The next reader's panel replaces the last one's without the panel going away (no flicker);
    // a code whose record is not shown takes the last reader's panel away.
    void nextReadersPanelReplacesTheLast()
    {
        // HIDEPEOPLE=0 keeps the panel up, so any Hide event would come from a sign-in.
        TestEnv::instance().writeIni(QStringLiteral("[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=0\n"));
        TerminalFixture::addReader(QStringLiteral("R1"));
        TerminalFixture::addReader(QStringLiteral("R2"));
        start();
        int hides = 0;
        // This counts every Hide event the panel receives from here on.
        EventCounter counter(s->grpPeople(), QEvent::Hide, &hides);
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        s->signIn(QStringLiteral("R2"), QStringLiteral("pw"));
        QVERIFY(s->grpPeople()->isVisible());
        QCOMPARE(TerminalFixture::child<QLineEdit>(w.get(), "Editpe_id")->text(), QStringLiteral("R2"));
        // Going from R1 to R2 never hid the panel, not even for a moment.
        QCOMPARE(hides, 0);

        // An unknown code shows no record, so the last reader's panel goes.
        s->signIn(QStringLiteral("NOBODY"), QStringLiteral("pw"));
        QVERIFY(!s->grpPeople()->isVisible());
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw")); // signed in already: cancelled
        QVERIFY(s->grpPeople()->isVisible());
        // A wrong password takes the panel away too.
        s->signIn(QStringLiteral("R2"), QStringLiteral("wrong"));
        QVERIFY(!s->grpPeople()->isVisible());
    }

    // A detail longer than its field is read from its start, on the screen as by a screen
    // reader: the field drawn for a long department begins as the field drawn for the first
    // characters of it.
    void longDetailsShowFromTheirStart()
    {
        auto &env = TestEnv::instance();
        env.writeIni(QStringLiteral("[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=0\n"));
        const QString department = QStringLiteral("信息管理与信息系统专业研究生院继续教育学院附属实验中心第二分部");
        // The short department is the first six characters of the long one, so both fields draw
        // the same glyphs at their left edge.
        const QString itsStart = department.left(6);
        TerminalFixture::addReader(QStringLiteral("R1"));
        TerminalFixture::addReader(QStringLiteral("R2"));
        env.sql("update lib_people set pe_deptment = ? where pe_id = 'R1'", {department});
        env.sql("update lib_people set pe_deptment = ? where pe_id = 'R2'", {itsStart});
        start();
        auto *field = TerminalFixture::child<QLineEdit>(w.get(), "Editpe_deptment");
        const auto drawn = [field] {
            QCoreApplication::processEvents(); // the panel is laid out and painted as the window would be
            return field->grab().toImage();
        };
        s->signIn(QStringLiteral("R2"), QStringLiteral("pw"));
        QCOMPARE(field->text(), itsStart);
        const QImage shortOne = drawn();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(field->text(), department);
        // The long department must be wider than the field. Otherwise the comparison would not
        // test any scrolling.
        QVERIFY(field->fontMetrics().horizontalAdvance(department) > field->width()); // it does not fit
        const QImage longOne = drawn();
        // The left part of the field, up to where the short text ends.
        const QRect startPart(0, 0, field->fontMetrics().horizontalAdvance(itsStart), field->height());
        // The left part drawn for the long text must match the short one pixel for pixel. That
        // shows the field starts at the beginning of the long text, not at its end.
        QCOMPARE(longOne.copy(startPart), shortOne.copy(startPart));
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(field);
        QVERIFY(read && read->textInterface());
        // A screen reader is also placed at the start of the field.
        QCOMPARE(read->textInterface()->cursorPosition(), 0);
    }

    // A box that comes up before the next reader's record is read never shows the last reader's
    // details beside it.
    void lastReadersPanelIsGoneBeforeABox_data()
    {
        // Each row gives a different way for the box to come up before R2's record is read.
        QTest::addColumn<bool>("byHand");
        QTest::newRow("code typed by hand in reader-device mode") << true;
        QTest::newRow("database error") << false;
    }
    void lastReadersPanelIsGoneBeforeABox()
    {
        QFETCH(bool, byHand);
        auto &env = TestEnv::instance();
        env.writeIni(QStringLiteral("[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=0\n"));
        env.writeUserSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nZHIWEN=Yes\n"));
        TerminalFixture::addReader(QStringLiteral("R1"));
        TerminalFixture::addReader(QStringLiteral("R2"));
        start();
        s->keyIn(QStringLiteral("R1"));
        QVERIFY(s->grpPeople()->isVisible());
        QList<bool> panelBesideBox;
        // For each box, this records whether the panel is visible at the moment the box shows.
        boxes->inspect = [this, &panelBesideBox](QWidget *) { panelBesideBox << s->grpPeople()->isVisible(); };
        if (byHand) {
            const QDateTime typed = Platform::LocalNow();
            s->type(s->edCode(), QStringLiteral("R2"));
            // Three seconds is past the 2000 ms keying limit, so the code counts as typed by hand.
            env.setLocalClock(typed.addSecs(3));
            QTest::keyClick(s->edCode(), Qt::Key_Return);
        } else {
            // The reader table is renamed only for R2's lookup, so the query fails. It is renamed
            // back straight after.
            env.sql("alter table lib_people rename to lib_people_gone");
            s->keyIn(QStringLiteral("R2"));
            env.sql("alter table lib_people_gone rename to lib_people");
        }
        QCOMPARE(boxes->boxes().size(), 1);
        // Exactly one box came up, and R1's panel was already hidden when it did.
        QCOMPARE(panelBesideBox, QList<bool>{false});
        QVERIFY(!s->grpPeople()->isVisible());
    }

    // The log is a kiosk's, not an archive: it keeps the newest thousand entries at least, and
    // once it holds a hundred more the oldest hundred go together.
    void logKeepsItsNewestEntries()
    {
        start();
        // Each unknown code adds one entry of four lines. Together with the first entry from
        // start, 1098 codes make 1099 entries.
        for (int i = 1; i < 1099; ++i)
            s->signIn(QStringLiteral("N%1").arg(i));
        QCOMPARE(s->logLines().value(0), QStringLiteral("按[F9]配置一卡通参数[接口]")); // 1,099 entries
        // The 1099th code makes 1100 entries, a hundred over the thousand. The oldest hundred go
        // together: the first entry and N1 to N99.
        s->signIn(QStringLiteral("N1099"));
        const QStringList log = s->logLines();
        // N100 to N1099 remain, which is 1000 entries of four lines each.
        QCOMPARE(log.size(), 1000 * 4);
        QCOMPARE(log.mid(0, 4), (QStringList{QStringLiteral(" "), QStringLiteral("2026-12-09 11:58"),
                                             QStringLiteral("证号：N100"), QStringLiteral(" *证号不存在")}));
        QCOMPARE(log.last(), QStringLiteral(" *证号不存在"));
        QCOMPARE(log.value(log.size() - 2), QStringLiteral("证号：N1099"));
    }

    void readerPanelStaysWhenHidingIsOff()
    {
        TestEnv::instance().writeIni(QStringLiteral("[参数]\nSERVERIP=127.0.0.1\nHIDEPEOPLE=0\n"));
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        // With HIDEPEOPLE=0 the hide timer is never started, and the panel stays up.
        QVERIFY(!w->tmRefresh().isActive());
        QVERIFY(s->grpPeople()->isVisible());
    }

    void serverClockFallsBackToTheLocalClock()
    {
        TestEnv::instance().setServerClock(std::nullopt); // the database's own clock
        start();
        const QDateTime local(QDate(2027, 1, 2), QTime(3, 4, 5));
        TestEnv::instance().setLocalClock(local);
        TestEnv::instance().disconnect(); // the connection is gone
        // After the disconnect, the server time comes back as exactly the local clock, and no box
        // reports the lost connection.
        QCOMPARE(w->GetSvrCurDateTime(), local);
        QVERIFY(boxes->boxes().isEmpty());
    }

    void realServerClockIsRead()
    {
        TestEnv::instance().setServerClock(std::nullopt);
        start();
        const QDateTime t = w->GetSvrCurDateTime();
        // When the database's own clock is used, the time read is within 5 seconds of real time.
        QVERIFY(qAbs(t.secsTo(QDateTime::currentDateTime())) < 5);
    }
};

int main(int argc, char **argv)
{
    // The test environment is set up for the process before the QApplication exists. qExec then
    // runs every private slot, with init before each one and cleanup after it.
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TestSignIn t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_signin.moc"
