// The end of the sign-in: the cancellation of a waiting sign-in, the free computers, the chosen
// computer, the crowding question, the record, the success shown and logged, and the proposal of
// a free computer.

#include "core/startup/unGlobal.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"

#include <QAccessible>
#include <QApplication>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QDateTime Noon(QDate(2026, 12, 9), QTime(12, 0, 7));
const QDateTime LocalTime(QDate(2026, 12, 9), QTime(11, 58, 30));
// The colour a success verdict is expected to be drawn in, for sign-ins and cancellations alike.
const QColor Blue(0, 0, 255);
} // namespace

class TestSignInRecord : public TerminalTestCase
{
    Q_OBJECT

    static QVariant column(const char *name, const QString &reader = QStringLiteral("R1"))
    {
        // The column name is pasted into the statement text, so only fixed column names written in
        // this file go there; the reader's code is bound as a parameter. With no reader given, the
        // row of R1 is read.
        return TestEnv::instance().scalar(
            QStringLiteral("select %1 from lib_people where pe_id = ?").arg(QLatin1String(name)), {reader});
    }
    // Every computer of room 1 is deleted first, so each test sees only the rows it passes. Each
    // row must split into exactly three fields in the order code, status, address. A trailing
    // empty field, as in "02|0|", is inserted as an empty address, not NULL, and blanks such as
    // "1|1|   " are kept as they are.
    static void setComputers(const QStringList &rows) // "code|status|ip" in room 1
    {
        auto &env = TestEnv::instance();
        env.sql("delete from lib_computer where cp_roomid = 1");
        for (const QString &row : rows) {
            const QStringList f = row.split(QLatin1Char('|'));
            env.sql("insert into lib_computer values (?, 1, ?, ?)", {f.at(0), f.at(1), f.at(2)});
        }
    }
    void chooseComputer(const QString &number)
    {
        if (!s->ckbSelect()->isChecked())
            s->clickBox(s->ckbSelect());
        QVERIFY(s->ckbSelect()->isChecked());
        s->type(s->edJSJCode(), number);
    }
    void verifyNothingWritten()
    {
        // Counts every reader with pe_sign '1', so it holds only in tests where no reader was set
        // up as already signed in.
        QCOMPARE(TestEnv::instance().scalar("select count(*) from lib_people where pe_sign = '1'").toInt(), 0);
    }

private Q_SLOTS:
    // The server clock and the local clock are 1 min 37 s apart (12:00:07 against 11:58:30). That
    // lets each check tell which clock a value came from: records expect the server's 12:00:07,
    // and log lines expect the local "11:58".
    void init()
    {
        TerminalFixture::setUpRoom();
        TestEnv::instance().setServerClock(Noon);
        TestEnv::instance().setLocalClock(LocalTime);
    }
    void cleanup() { stop(); }

    // --- cancellation ------------------------------------------------------------------

    // A reader waiting for a computer who identifies again anywhere has the sign-in cancelled,
    // whatever the other checks would say now.
    void waitingSignInIsCancelled_data()
    {
        // Each row changes one fact about the waiting reader: the room they waited in, the card
        // mark, the amount owed or the reader type. None of these may stop the cancellation.
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<double>("owed");
        QTest::addColumn<QString>("type");
        QTest::newRow("this room") << 1 << "正常" << 0.0 << "ALL";
        QTest::newRow("another room's sign-in") << 2 << "正常" << 0.0 << "ALL";
        QTest::newRow("card lost meanwhile") << 1 << "挂失" << 0.0 << "ALL";
        QTest::newRow("owes money now") << 1 << "正常" << 7.5 << "ALL";
        QTest::newRow("outside the time window") << 1 << "正常" << 0.0 << "NIGHT";
    }
    void waitingSignInIsCancelled()
    {
        QFETCH(int, room);
        QFETCH(QString, mark);
        QFETCH(double, owed);
        QFETCH(QString, type);
        auto &env = TestEnv::instance();
        // This type's window runs from 22:00 to 23:00, so at 11:58 on the local clock a reader of
        // this type is outside it; only the last data row uses it.
        env.sql("insert into lib_duzhe values ('NIGHT', '夜间', '22:00', '23:00', 1, 1, 1, 1, 1, 1, 1, -1)");
        // The trailing "1" sets the reader up as one who is waiting, the same way the crowding
        // tests set up their waiting readers. The refusal checks skip the cancellation, as the
        // final check of pe_sign "0" shows.
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), type, mark, owed, QStringLiteral("1"));
        // There is no where clause because R1 is the only reader at this point. The 08:00 time is
        // replaced later, so the 12:00:07 checked below proves that the cancellation rewrote
        // pe_logdate from the server clock.
        env.sql("update lib_people set pe_roomid = ?, pe_logdate = '2026-12-09 08:00:00'", {room});
        start();
        // Neither a receipt nor a datagram comes with a cancellation.
        env.sql("insert into lib_prtpingtiao (pt_id) values ('before')");
        // Choosing a computer and ticking the receipt box set up the conditions under which a
        // sign-in would send a datagram and fill a receipt; a cancellation must do neither.
        chooseComputer(QStringLiteral("01"));
        s->clickBox(s->ckbPrint());
        QVERIFY(s->ckbPrint()->isChecked());
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));

        // The failure message joins the texts of any boxes shown, so a stray refusal names itself.
        QVERIFY2(boxes->boxes().isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("0"));
        QCOMPARE(column("pe_roomid").toInt(), 0);
        QCOMPARE(column("pe_termno").toString(), QString());
        QCOMPARE(column("pe_logdate").toString(), QStringLiteral("2026-12-09 12:00:07"));
        // The amount owed is compared with the value it started at, because the cancellation
        // charges 0 minutes and 0.00.
        QCOMPARE(column("pe_leftamt").toDouble(), owed); // the cancellation adds 0.00
        QCOMPARE(s->memNotice()->toPlainText(), QStringLiteral("取消已分配的计算机，[0]分钟,共[0.00]元！"));
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("签退"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("成功"));
        QCOMPARE(s->verdictColour(), Blue);
        // Every outcome writes log lines in this shape: a blank separator, the local time to the
        // minute, the reader's code, then the outcome lines.
        QCOMPARE(newLogLines(), (QStringList{QStringLiteral(" "), QStringLiteral("2026-12-09 11:58"),
                                             QStringLiteral("证号：R1"), QStringLiteral(" *取消已分配")}));
        QCOMPARE(s->edCode()->text(), QString());
        QCOMPARE(s->edPass()->text(), QString());
        // Focus goes back to the code field for the next reader.
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        QCOMPARE(env.scalar("select pt_id from lib_prtpingtiao").toString(), QStringLiteral("before"));
        QVERIFY(TestEnv::instance().pauses().isEmpty()); // no datagram, no pause
    }

    // --- free computers, the chosen computer, the crowding question --------------------

    void noFreeComputerComesBeforeTheChosenNumber()
    {
        // Neither computer has status "1", the status the other tests treat as free: 01 has status
        // 2 and 02 has status 0. So the count of free computers is zero.
        setComputers({QStringLiteral("01|2|127.0.0.1"), QStringLiteral("02|0|")});
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        // With no number, the number check would give its own message, so seeing the no-free
        // message proves that the count is checked first.
        chooseComputer(QString()); // no number at all: the count refuses first
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("已没有计算机可使用！")});
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Critical);
        QCOMPARE(boxes->boxes().at(0).caption, QStringLiteral("提示信息"));
        // This refusal clears the input, unlike the refusals about the chosen number below, which
        // keep the code and password.
        QCOMPARE(s->edCode()->text(), QString()); // input reset
        QCOMPARE(newLogLines(), QStringList());
        verifyNothingWritten();
    }

    void chosenComputerIsChecked_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("no number") << ""
                                   << "没有输入计算机编号！";
        QTest::newRow("blanks only") << "   "
                                     << "没有输入计算机编号！";
        QTest::newRow("no such computer") << "99"
                                          << "当前阅览室没有此编号的计算机！";
        QTest::newRow("another room's computer") << "04"
                                                 << "当前阅览室没有此编号的计算机！";
        QTest::newRow("busy") << "03"
                              << "当前阅览室此编号计算机的状态不为“空闲”，不能使用！";
        QTest::newRow("status NULL") << "05"
                                     << "当前阅览室此编号计算机的状态不为“空闲”，不能使用！";
        // The quote is matched as part of a literal number and does not break the statement, so
        // the reader gets the ordinary not-found message.
        QTest::newRow("a quote is just a number") << "0'1"
                                                  << "当前阅览室没有此编号的计算机！";
    }
    void chosenComputerIsChecked()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        // Computer 05 is added with a NULL status. The other rows rely on the room's own computers
        // as the row names describe them: 01 free, 03 busy and 04 in another room.
        TestEnv::instance().sql("insert into lib_computer values ('05', 1, null, '127.0.0.1')");
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        chooseComputer(number);
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->texts(), QStringList{message});
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Critical);
        // The reader corrects the number and tries again: code and password stay.
        QCOMPARE(s->edCode()->text(), QStringLiteral("R1"));
        QCOMPARE(s->edPass()->text(), QStringLiteral("pw"));
        // QTRY_COMPARE waits for events, because focus can reach the number field only after the
        // box has closed.
        QTRY_COMPARE(QApplication::focusWidget(), s->edJSJCode());
        // The typed number is selected so that the next number replaces it. This is checked only
        // when something other than blanks was typed.
        if (!number.trimmed().isEmpty())
            QCOMPARE(s->edJSJCode()->selectedText(), s->edJSJCode()->text());
        QCOMPARE(newLogLines(), QStringList());
        verifyNothingWritten();

        // Clearing the recorded boxes and retrying with 01 shows that the refusal left the window
        // ready to sign the same reader in.
        boxes->clear();
        s->type(s->edJSJCode(), QStringLiteral("01"));
        QTest::mouseClick(s->btSelect(), Qt::LeftButton);
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
    }

    void crowdingQuestion_data()
    {
        QTest::addColumn<QStringList>("computers");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("asked");
        // Taken together, the rows ask the question exactly when the waiting readers are at least
        // as many as the free computers. For example, 1 waiting and 2 free gives 1 < 2, so no
        // question; 0 waiting and 1 free is not asked either.
        QTest::newRow("1 free, 1 waiting: asked") << QStringList{u"01|1|127.0.0.1"_s} << 1 << true;
        QTest::newRow("2 free, 1 waiting: not asked")
            << QStringList{u"01|1|127.0.0.1"_s, u"02|1|127.0.0.2"_s} << 1 << false;
        // A free computer with no address still counts here, although a computer without an
        // address is never proposed.
        QTest::newRow("a computer without address counts")
            << QStringList{u"01|1|127.0.0.1"_s, u"02|1|"_s} << 1 << false;
        QTest::newRow("1 free, 2 waiting: asked") << QStringList{u"01|1|127.0.0.1"_s} << 2 << true;
        QTest::newRow("1 free, none waiting: not asked") << QStringList{u"01|1|127.0.0.1"_s} << 0 << false;
    }
    void crowdingQuestion()
    {
        QFETCH(QStringList, computers);
        QFETCH(int, waiting);
        QFETCH(bool, asked);
        setComputers(computers);
        // The waiting readers W0, W1, … are placed in room 1 one by one, so each data row's count
        // is how many wait in this room.
        for (int i = 0; i < waiting; ++i) {
            TerminalFixture::addReader(QStringLiteral("W%1").arg(i), QStringLiteral("pw"), QStringLiteral("ALL"),
                                       QStringLiteral("正常"), 0, QStringLiteral("1"));
            TestEnv::instance().sql("update lib_people set pe_roomid = 1 where pe_id = ?",
                                    {QStringLiteral("W%1").arg(i)});
        }
        // Readers waiting in another room do not count here.
        TerminalFixture::addReader(QStringLiteral("X"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("正常"), 0, QStringLiteral("1"));
        // If X were counted, the "1 free, none waiting" row would be asked.
        TestEnv::instance().sql("update lib_people set pe_roomid = 2 where pe_id = 'X'");
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        // The prepared No answers the crowding question. When no question comes, it is not used
        // and the sign-in goes through.
        boxes->answerNext(QMessageBox::No);
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        if (!asked) {
            QVERIFY(boxes->boxes().isEmpty());
            QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
            return;
        }
        // Answering No is followed by a second box that refuses the sign-in, and no record is
        // written.
        QCOMPARE(boxes->texts(),
                 (QStringList{QStringLiteral("此电子阅览室签到的人数已大于可用的计算机台数，您确定还要签到吗？"),
                              QStringLiteral("此电子阅览室签到的人数已超额，请与管理员联系！")}));
        const BoxRecord &question = boxes->boxes().at(0);
        QCOMPARE(question.caption, QStringLiteral("提示信息"));
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default, so pressing Enter at the question does not sign the reader in.
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(boxes->boxes().at(1).icon, QMessageBox::Critical);
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("0"));
        QCOMPARE(s->edCode()->text(), QString()); // input reset

        // Yes signs the reader in after all.
        boxes->clear();
        boxes->answerNext(QMessageBox::Yes);
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        // After Yes only the question appears; no refusal or other box follows.
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
    }

    void crowdingQuestionSwitchedOff()
    {
        // With 1 free computer and 1 waiting reader, the question would be asked if the box were
        // not ticked.
        setComputers({QStringLiteral("01|1|127.0.0.1")});
        TerminalFixture::addReader(QStringLiteral("W"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("正常"), 0, QStringLiteral("1"));
        TestEnv::instance().sql("update lib_people set pe_roomid = 1 where pe_id = 'W'");
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        s->clickBox(s->cbNotice());
        QVERIFY(s->cbNotice()->isChecked());
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QVERIFY(boxes->boxes().isEmpty());
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
    }

    // The switch is kept for the user: "0" ticked, "1" not; at start only "0" ticks it.
    void crowdingSwitchIsStoredPerUser_data()
    {
        // A stored value and whether the box is expected to be ticked at start.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("anything else") << "no" << false;
    }
    void crowdingSwitchIsStoredPerUser()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        auto &env = TestEnv::instance();
        // The null QString of the "missing" row means no settings file is written at all.
        if (!stored.isNull())
            env.writeUserSettings(QStringLiteral("Arvik"),
                                  QStringLiteral("[General]\nARVIK_MORE_NOTICE=%1\n").arg(stored));
        start();
        QCOMPARE(s->cbNotice()->isChecked(), ticked);
        // When the box starts ticked, the setting reads "0"; otherwise it reads back exactly what
        // was stored, so start does not rewrite "1", "no" or a missing value.
        QCOMPARE(ReadUserSetting(QStringLiteral("ARVIK_MORE_NOTICE")), ticked ? QStringLiteral("0") : stored);
        // Each click writes the new state: ticking writes "0" and unticking writes "1". So from an
        // unticked start the values go "0" then "1", and from a ticked start "1" then "0".
        s->clickBox(s->cbNotice());
        QCOMPARE(ReadUserSetting(QStringLiteral("ARVIK_MORE_NOTICE")),
                 ticked ? QStringLiteral("1") : QStringLiteral("0"));
        s->clickBox(s->cbNotice());
        QCOMPARE(ReadUserSetting(QStringLiteral("ARVIK_MORE_NOTICE")),
                 ticked ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // --- the record and the success --------------------------------------------------

    void signInIsRecordedAndShown_data()
    {
        // The type decides whether a remaining-time line is expected: only the "DAY" rows show
        // one. The computer column is empty when no computer is chosen.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("computer"); // empty: none chosen
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("outcome");
        QTest::newRow("no limit, no computer") << "ALL"
                                               << ""
                                               << "您签到成功！" << QStringList{u" *您签到成功！"_s};
        QTest::newRow("daily limit") << "DAY"
                                     << ""
                                     << "您签到成功！"
                                     << QStringList{u" *您签到成功！"_s, u" *可上机时间为：45 分钟"_s};
        QTest::newRow("computer chosen") << "ALL"
                                         << "01"
                                         << "您签到成功！\r\n *编号：01"
                                         << QStringList{u" *您签到成功！"_s, u" *编号：01"_s};
        QTest::newRow("computer chosen, daily limit")
            << "DAY"
            << "01"
            << "您签到成功！\r\n *编号：01"
            << QStringList{u" *您签到成功！"_s, u" *编号：01"_s, u" *可上机时间为：45 分钟"_s};
    }
    void signInIsRecordedAndShown()
    {
        QFETCH(QString, type);
        QFETCH(QString, computer);
        QFETCH(QString, notice);
        QFETCH(QStringList, outcome);
        auto &env = TestEnv::instance();
        // This consumption row for R1 exists in every data row; only the daily-limit rows expect
        // its effect, the 45 minutes in the outcome.
        env.sql("insert into lib_xiaofei values ('R1', '2026-12-09 09:00:00', 15)");
        TerminalFixture::addReader(QStringLiteral("R1"), QStringLiteral("pw"), type);
        start();
        if (!computer.isEmpty())
            chooseComputer(computer);
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QVERIFY2(boxes->boxes().isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
        QCOMPARE(column("pe_roomid").toInt(), 1);
        // pe_termno stays empty even when a computer is chosen, so choosing is not recorded on the
        // reader.
        QCOMPARE(column("pe_termno").toString(), QString()); // also when a computer was chosen
        QCOMPARE(column("pe_logdate").toString(), QStringLiteral("2026-12-09 12:00:07"));
        // replace changes notice in place, turning "\r\n" into "\n" as the plain-text widget shows
        // it. The later contains and indexOf work on that converted text, which is why the caret
        // position has no extra 1 for the carriage return.
        QCOMPARE(s->memNotice()->toPlainText(), notice.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("签到"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("成功"));
        QCOMPARE(s->verdictColour(), Blue);
        QCOMPARE(newLogLines(),
                 QStringList({QStringLiteral(" "), QStringLiteral("2026-12-09 11:58"), QStringLiteral("证号：R1")}) +
                     outcome);
        QCOMPARE(s->edCode()->text(), QString());
        QCOMPARE(s->edPass()->text(), QString());
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        // After a datagram the window pauses 500 ms and proposes the next free computer.
        QCOMPARE(env.pauses(), computer.isEmpty() ? QList<int>() : QList<int>{500});
        // A sentence of two lines is read line by line with the arrow keys, where a screen
        // reader follows the caret.
        if (notice.contains(u'\n')) {
            s->memNotice()->setFocus();
            // QTRY_COMPARE waits until the focus has moved before the key is sent.
            QTRY_COMPARE(QApplication::focusWidget(), s->memNotice());
            QTest::keyClick(s->memNotice(), Qt::Key_Down);
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(s->memNotice());
            // For "您签到成功！\n *编号：01" the newline is at index 6, so one Down key must put the caret
            // at 7, the start of the second line.
            QCOMPARE(read->textInterface()->cursorPosition(), int(notice.indexOf(u'\n') + 1));
        }
    }

    void aNameWithAQuoteSignsIn()
    {
        // The code contains a quote, and the name is escaped by doubling it in the SQL. The
        // lowercase "o'neil" typed below signs in the reader stored as O'NEIL.
        TerminalFixture::addReader(QStringLiteral("O'NEIL"));
        TestEnv::instance().sql("update lib_people set pe_name = 'O''Neil'");
        start();
        s->signIn(QStringLiteral("o'neil"), QStringLiteral("pw"));
        QCOMPARE(column("pe_sign", QStringLiteral("O'NEIL")).toString(), QStringLiteral("1"));
    }

    void serverClockFailingFallsBackForTheRecord()
    {
        TerminalFixture::addReader(QStringLiteral("R1"));
        TerminalFixture::addReader(QStringLiteral("R2"), QStringLiteral("pw"), QStringLiteral("ALL"),
                                   QStringLiteral("正常"), 0, QStringLiteral("1"));
        start();
        // The time window's reading works (it has no fall-back); the record's does not.
        TestEnv::instance().failServerClock(1);
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
        QCOMPARE(column("pe_logdate").toString(), QStringLiteral("2026-12-09 11:58:30"));
        // With 0, R2, who is waiting, is cancelled (pe_sign "0"). Its record also falls back to
        // the local time, and no box is shown for the failing clock.
        TestEnv::instance().failServerClock(0);
        s->signIn(QStringLiteral("R2"), QStringLiteral("pw"));
        QCOMPARE(column("pe_sign", QStringLiteral("R2")).toString(), QStringLiteral("0"));
        QCOMPARE(column("pe_logdate", QStringLiteral("R2")).toString(), QStringLiteral("2026-12-09 11:58:30"));
        QVERIFY(boxes->boxes().isEmpty());
    }

    void aFailingRecordIsShownAndNothingElseHappens()
    {
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        // Readers may be read, but no longer written.
        TestEnv::instance().sql("create trigger no_writes before update on lib_people "
                                "begin select raise(abort, 'read-only table'); end");
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QVERIFY(boxes->boxes().at(0).text.contains(QLatin1String("read-only table")));
        // After the failed write, nothing of a success follows: no verdict, no log lines and no
        // input reset.
        QCOMPARE(s->lbNotice()->text(), QString());
        QCOMPARE(newLogLines(), QStringList());
        QCOMPARE(s->edCode()->text(), QStringLiteral("R1")); // no input reset
    }

    // --- the receipt ---------------------------------------------------------------------

    void withoutTheReceiptBoxTheBufferIsNotTouched()
    {
        // Without the receipt box ticked, the marker row must be the one read back after the
        // sign-in.
        TestEnv::instance().sql("insert into lib_prtpingtiao (pt_id) values ('before')");
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
        QCOMPARE(TestEnv::instance().scalar("select pt_id from lib_prtpingtiao").toString(), QStringLiteral("before"));
        QVERIFY(boxes->boxes().isEmpty());
    }

    // The receipt is filled after the record and before the success; without a printer the
    // reader is told once the screen shows the sign-in (beside the last reader's outcome the box
    // would read as a refusal), and the sign-in goes on to the end.
    void theReceiptIsFilledAndAMissingPrinterIsSaid()
    {
        auto &env = TestEnv::instance();
        env.sql("insert into lib_prtpingtiao (pt_id) values ('before')");
        TerminalFixture::addReader(QStringLiteral("O'NEIL"));
        // The name has blanks around it and a doubled quote; the receipt is expected to hold it
        // trimmed, as O'Neil.
        env.sql("update lib_people set pe_name = ' O''Neil '");
        start();
        // F3 ticks the receipt box, as the final check of ckbPrint confirms, and a sign-in with
        // only F3 attempts the receipt fill. After both keys the number field holds 01.
        s->pressFunctionKey(Qt::Key_F3);
        s->pressFunctionKey(Qt::Key_F2);
        QCOMPARE(s->edJSJCode()->text(), QStringLiteral("01"));
        QString shownWithTheBox;
        QList<int> pausesBeforeTheBox;
        // The callback runs while the missing-printer box is shown, so it captures the screen, the
        // fourth log line, the number field and the pauses at that moment, not after the box has
        // closed.
        boxes->inspect = [&](QWidget *) {
            // value(3) returns an empty string when there are fewer than four log lines, so a box
            // shown before the log is written shows up as an empty part instead of a crash.
            shownWithTheBox = s->lbNotice()->text() + s->lbNotice1()->text() + u'|' +
                              s->memNotice()->toPlainText().section(u'\n', 0, 0) + u'|' + newLogLines().value(3) +
                              u'|' + s->edJSJCode()->text();
            pausesBeforeTheBox = TestEnv::instance().pauses();
        };
        s->signIn(QStringLiteral("o'neil"), QStringLiteral("pw"));
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("没有安装默认打印机，不能打印回执单据！")});
        // While the box waits for an answer, the chosen computer has had its datagram (the pause
        // follows it) and the field still shows that computer, not the next proposal.
        QCOMPARE(shownWithTheBox, u"签到成功|您签到成功！| *您签到成功！|01"_s);
        QCOMPARE(pausesBeforeTheBox, QList<int>{500});
        QCOMPARE(boxes->boxes().at(0).caption, QStringLiteral("提示信息"));
        // The receipt columns are joined with '|' into one string and then split, so the whole row
        // is compared at once; a value containing '|' would shift the fields.
        const QStringList row =
            env.scalar("select pt_id || '|' || pt_name || '|' || pt_type || '|' || pt_bdate || '|' || "
                       "pt_edate || '|' || pt_roomid || '|' || pt_termno || '|' || pt_times || '|' || "
                       "pt_amount from lib_prtpingtiao")
                .toString()
                .split(QLatin1Char('|'));
        // Both times come from the server clock. The time and amount columns are floats, so they
        // read back as "0.0".
        QCOMPARE(row, (QStringList{u"O'NEIL"_s, u"O'Neil"_s, u"签到"_s, u"2026-12-09 12:00:07"_s,
                                   u"2026-12-09 12:00:07"_s, u"1"_s, u"空机"_s, u"0.0"_s, u"0.0"_s})); // float columns
        QCOMPARE(column("pe_sign", QStringLiteral("O'NEIL")).toString(), QStringLiteral("1"));
        QCOMPARE(s->lbNotice1()->text(), QStringLiteral("成功"));
        QCOMPARE(newLogLines().value(3), QStringLiteral(" *您签到成功！"));
        // The only pause is still the one from before the box, so the datagram went out once.
        QCOMPARE(TestEnv::instance().pauses(), QList<int>{500}); // the datagram went out too
        QCOMPARE(s->edCode()->text(), QString());
        QVERIFY(s->ckbPrint()->isChecked()); // it stays ticked for the next reader
    }

    // A failing fill ends the handler: the reader stays signed in, nothing more is shown.
    void aFailingReceiptFillEndsTheHandler()
    {
        auto &env = TestEnv::instance();
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        // With the receipt table dropped, the fill fails after the record has been written, which
        // is why pe_sign is "1" while no verdict and no log lines appear.
        env.sql("drop table lib_prtpingtiao");
        s->pressFunctionKey(Qt::Key_F3);
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QVERIFY(boxes->boxes().at(0).text.contains(QLatin1String("lib_prtpingtiao")));
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
        QCOMPARE(s->lbNotice()->text(), QString());
        QCOMPARE(newLogLines(), QStringList());
    }

    // --- the proposal of a free computer ---------------------------------------------

    void proposalIsTheLowestFreeNumberWithAnAddress_data()
    {
        QTest::addColumn<QStringList>("computers");
        QTest::addColumn<QString>("proposed");
        // The codes are compared as text, so "10" sorts before "9".
        QTest::newRow("compared as text: 10 before 9") << QStringList{u"9|1|127.0.0.9"_s, u"10|1|127.0.0.10"_s} << "10";
        QTest::newRow("busy ones are skipped") << QStringList{u"1|2|127.0.0.1"_s, u"2|1|127.0.0.2"_s} << "2";
        QTest::newRow("no address, never proposed") << QStringList{u"1|1|"_s, u"2|1|127.0.0.2"_s} << "2";
        QTest::newRow("an address of blanks is none") << QStringList{u"1|1|   "_s, u"2|1|127.0.0.2"_s} << "2";
        // When no free computer has an address, the field is left empty.
        QTest::newRow("none with an address") << QStringList{u"1|1|"_s} << "";
        // Trailing blanks in the stored code are trimmed from the proposal.
        QTest::newRow("blanks trimmed") << QStringList{u"7  |1|127.0.0.7"_s} << "7";
    }
    void proposalIsTheLowestFreeNumberWithAnAddress()
    {
        QFETCH(QStringList, computers);
        QFETCH(QString, proposed);
        setComputers(computers);
        // This free computer with an address has the lowest code of all, so it would be proposed
        // if computers of other rooms were not filtered out.
        TestEnv::instance().sql("insert into lib_computer values ('0', 2, '1', '127.0.0.1')"); // another room
        start();
        s->clickBox(s->ckbSelect());
        QVERIFY(s->edJSJCode()->isVisible());
        QCOMPARE(s->edJSJCode()->text(), proposed);
        // A proposal sends the reader on to the code; without one the number is to be typed.
        QCOMPARE(QApplication::focusWidget(), proposed.isEmpty() ? s->edJSJCode() : s->edCode());

        // Unticking hides the number and keeps it; nothing reads it meanwhile.
        s->clickBox(s->ckbSelect());
        QVERIFY(!s->edJSJCode()->isVisible());
        QCOMPARE(s->edJSJCode()->text(), proposed);
    }

    // A number longer than its field is proposed from its start, as the reader must read it.
    void aLongNumberIsProposedFromItsStart()
    {
        // The first four characters, "0-PC", are stored on their own first, so the two grabs can
        // be compared over the same width.
        const QString number = u"0-PC-12345"_s;
        const QString itsStart = number.left(4);
        setComputers({itsStart + u"|1|127.0.0.1"_s});
        start();
        QLineEdit *field = s->edJSJCode();
        // Each call ticks the box, lets the window lay out and paint, and grabs the field as an
        // image.
        const auto proposed = [&] {
            s->clickBox(s->ckbSelect());
            QCoreApplication::processEvents(); // laid out and painted as the window would be
            return field->grab().toImage();
        };
        const QImage shortOne = proposed();
        QCOMPARE(field->text(), itsStart);
        // The box is unticked before the computers are replaced, so the next tick searches again
        // and proposes the long number.
        s->clickBox(s->ckbSelect());
        setComputers({number + u"|1|127.0.0.1"_s});
        const QImage longOne = proposed();
        QCOMPARE(field->text(), number);
        // The long number must overflow the field, or the pixel comparison below would prove
        // nothing.
        QVERIFY(field->fontMetrics().horizontalAdvance(number) > field->contentsRect().width()); // it does not fit
        const QRect startPart(0, 0, field->fontMetrics().horizontalAdvance(itsStart), field->height());
        // The left part of both images must match pixel for pixel. If the field were scrolled to
        // the end of the long number, this part would show other characters.
        QCOMPARE(longOne.copy(startPart), shortOne.copy(startPart));
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(field);
        QVERIFY(read && read->textInterface());
        // For a screen reader, the caret is at 0, the start of the number.
        QCOMPARE(read->textInterface()->cursorPosition(), 0);
    }

    // A search that fails leaves no number behind: an old one could name a busy computer.
    void proposalIsEmptiedWhenTheSearchFails()
    {
        start();
        s->clickBox(s->ckbSelect());
        // Before the failure, the room's set-up proposes 01.
        QCOMPARE(s->edJSJCode()->text(), QStringLiteral("01"));
        s->clickBox(s->ckbSelect());
        auto &env = TestEnv::instance();
        // The table is renamed away only around the one click, so the search fails and shows its
        // box. It is renamed back at once, so the rest of the test and the next test see the
        // table.
        env.sql("alter table lib_computer rename to lib_computer_gone");
        s->clickBox(s->ckbSelect());
        env.sql("alter table lib_computer_gone rename to lib_computer");
        QCOMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QVERIFY(s->edJSJCode()->isVisible());
        // The field is empty although it showed 01 a moment before.
        QCOMPARE(s->edJSJCode()->text(), QString());
    }

    // Choosing reserves nothing: after the pause the same computer is proposed again.
    void chosenComputerIsProposedAgain()
    {
        TerminalFixture::addReader(QStringLiteral("R1"));
        start();
        s->clickBox(s->ckbSelect());
        QCOMPARE(s->edJSJCode()->text(), QStringLiteral("01"));
        s->signIn(QStringLiteral("R1"), QStringLiteral("pw"));
        QCOMPARE(column("pe_sign").toString(), QStringLiteral("1"));
        // After the sign-in, the box stays ticked and 01 is proposed again, because its status is
        // still "1" in the table.
        QVERIFY(s->ckbSelect()->isChecked());
        QCOMPARE(s->edJSJCode()->text(), QStringLiteral("01"));
        QCOMPARE(TestEnv::instance().scalar("select cp_status from lib_computer where cp_code = '01'").toString(),
                 QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), s->edCode());
    }
};

int main(int argc, char **argv)
{
    // The process set-up runs before the QApplication is built; qExec then runs every private slot
    // with init and cleanup around each one.
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TestSignInRecord t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_signinrecord.moc"
