// How codes and passwords reach the sign-in: Enter in the fields, the two identification modes and
// their switch, the function keys, and the campus card read by the poll or on F1/F12 through the
// real card library on a pseudo-terminal.

#include "core/startup/unGlobal.h"
#include "fixture/DialogDriver.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"

#include "testing/FakeCardReader.h"
#include "widgets/maintenance/frmYKTCanShu.h"
#include "widgets/terminal/frmXuZhi.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QDateTime Noon(QDate(2026, 12, 9), QTime(12, 0));
const QString CardReader = QStringLiteral("123456789");
} // namespace

class TestInput : public TerminalTestCase
{
    Q_OBJECT

    KvYktTesting::FakeCardReader *reader = nullptr;

    static QString sign(const QString &id)
    {
        return TestEnv::instance().scalar("select pe_sign from lib_people where pe_id = ?", {id}).toString();
    }
    static void deviceMode()
    {
        TestEnv::instance().writeUserSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nZHIWEN=Yes\n"));
    }

    // A terminal whose card reader is the pseudo-terminal; the poll runs every 20 ms when asked.
    void startWithCardReader(bool poll)
    {
        reader = new KvYktTesting::FakeCardReader;
        QVERIFY(reader->isValid());
        QVERIFY(TerminalFixture::useCardReader(reader->devicePath(), QStringLiteral("1"),
                                               poll ? QStringLiteral("YKT_AUTO=1\nYKT_STEPSEC=20\n")
                                                    : QStringLiteral("YKT_AUTO=0\n")));
        start();
        QVERIFY(w->ReaderReady);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        s->edCode()->setFocus();
    }
    // Lets the poll tick a few times and checks that it read nothing meanwhile: the code field
    // keeps what it holds.
    void verifyNoReadWhile(const QString &code = QString())
    {
        const int reads = TestEnv::instance().cardReader.counts().readCardNo;
        QSignalSpy ticks(&w->tmReadCard(), &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= 3);
        QCOMPARE(TestEnv::instance().cardReader.counts().readCardNo, reads);
        QCOMPARE(s->edCode()->text(), code);
    }

private Q_SLOTS:
    void init()
    {
        TerminalFixture::setUpRoom();
        TestEnv::instance().setServerClock(Noon);
        TestEnv::instance().setLocalClock(Noon);
        TerminalFixture::addReader(QStringLiteral("R1"));
        TerminalFixture::addReader(CardReader);
    }
    void cleanup()
    {
        stop();
        Platform::CardLibrary::instance().unload();
        delete reader;
        reader = nullptr;
    }

    // --- password mode -------------------------------------------------------------------

    void enterInTheCodeFieldGoesOnToThePassword()
    {
        start();
        QTest::keyClick(s->edCode(), Qt::Key_Return); // also when empty
        QCOMPARE(QApplication::focusWidget(), s->edPass());
        QCOMPARE(newLogLines(), QStringList());
        s->keyIn(QStringLiteral("r1"), QStringLiteral("pw"));
        QCOMPARE(sign(QStringLiteral("R1")), QStringLiteral("1"));
    }

    // A refused code stays for correction, and so does the password typed with it. Coming to
    // the password by Enter or F6, the reader types over it, not behind it.
    void theNextTryTypesOverTheLastPassword_data()
    {
        QTest::addColumn<int>("toPassword");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("F6") << int(Qt::Key_F6);
    }
    void theNextTryTypesOverTheLastPassword()
    {
        QFETCH(int, toPassword);
        start();
        s->keyIn(QStringLiteral("NOBODY"), QStringLiteral("pw"));
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("无此"));
        QCOMPARE(QApplication::focusWidget(), s->edCode());

        QTest::keyClicks(s->edCode(), QStringLiteral("R1"));
        if (toPassword == Qt::Key_F6)
            s->pressFunctionKey(Qt::Key_F6);
        else
            QTest::keyClick(s->edCode(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), s->edPass());
        QTest::keyClicks(s->edPass(), QStringLiteral("pw"));
        QTest::keyClick(s->edPass(), Qt::Key_Return);
        QCOMPARE(s->lbNotice()->text(), QStringLiteral("签到"));
        QCOMPARE(sign(QStringLiteral("R1")), QStringLiteral("1"));
    }

    // Enter is the key that types a carriage return: with Shift or from the keypad too, not
    // with Ctrl (a line feed) or Alt (no character at all).
    void onlyEnterThatTypesAReturnCounts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("counts");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
    }
    void onlyEnterThatTypesAReturnCounts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, counts);
        start();
        s->type(s->edCode(), QStringLiteral("R1"));
        QTest::keyClick(s->edCode(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QApplication::focusWidget(), counts ? s->edPass() : s->edCode());
    }

    void enterInTheComputerFieldGoesBackToTheCode()
    {
        start();
        s->pressFunctionKey(Qt::Key_F2);
        QVERIFY(s->edJSJCode()->isVisible());
        s->type(s->edCode(), QStringLiteral("R1"));
        s->type(s->edPass(), QStringLiteral("pw"));
        s->type(s->edJSJCode(), QStringLiteral("01"));
        QTest::keyClick(s->edJSJCode(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        QCOMPARE(sign(QStringLiteral("R1")), QStringLiteral("0"));
    }

    // --- reader-device mode --------------------------------------------------------------

    void aDeviceTypingItsCodeSignsIn()
    {
        deviceMode();
        TerminalFixture::addReader(QStringLiteral("ABCD1234"));
        start();
        QVERIFY(!s->edPass()->isVisible());
        s->keyIn(QStringLiteral("abcd1234")); // eight characters and Enter, at once
        QCOMPARE(sign(QStringLiteral("ABCD1234")), QStringLiteral("1"));
    }

    // The Enter of a one-character code finds one character in the field: it stamps itself.
    void aOneCharacterCodeAlwaysPasses()
    {
        deviceMode();
        TerminalFixture::addReader(QStringLiteral("7"));
        start();
        s->type(s->edCode(), QStringLiteral("7"));
        TestEnv::instance().setLocalClock(Noon.addSecs(30));
        QTest::keyClick(s->edCode(), Qt::Key_Return);
        QVERIFY(boxes->boxes().isEmpty());
        QCOMPARE(sign(QStringLiteral("7")), QStringLiteral("1"));
    }

    // Typed behind text that is not selected, a code takes no new stamp.
    void typingBehindTextTakesNoStamp()
    {
        deviceMode();
        start();
        s->type(s->edCode(), QStringLiteral("R")); // the next key press stamps
        QTest::keyClick(s->edCode(), Qt::Key_1);
        TestEnv::instance().setLocalClock(Noon.addSecs(10));
        QTest::keyClick(s->edCode(), Qt::Key_Backspace); // "R1" -> "R": two characters, no stamp
        QTest::keyClick(s->edCode(), Qt::Key_1);         // "R" held one character: stamps now
        QTest::keyClick(s->edCode(), Qt::Key_Return);
        QVERIFY(boxes->boxes().isEmpty());
        QCOMPARE(sign(QStringLiteral("R1")), QStringLiteral("1"));
    }

    void systemTypedInDeviceModeAsksForThePassword()
    {
        deviceMode();
        start();
        s->type(s->edCode(), QStringLiteral("system"));
        TestEnv::instance().setLocalClock(Noon.addSecs(60)); // no keying-time check for it
        QTest::keyClick(s->edCode(), Qt::Key_Return);
        QVERIFY(boxes->boxes().isEmpty());
        QVERIFY(s->edPass()->isVisible());
        QVERIFY(s->lbPass()->isVisible());
        QCOMPARE(QApplication::focusWidget(), s->edPass());
        QCOMPARE(newLogLines(), QStringList());
        QTest::keyClicks(s->edPass(), QStringLiteral("oper12"));
        QTest::keyClick(s->edPass(), Qt::Key_Return);
        QVERIFY(w->AllowClose);
        QVERIFY(!w->isVisible());
    }

    // --- function keys -------------------------------------------------------------------

    void f2TogglesTheComputerChoice()
    {
        start();
        s->pressFunctionKey(Qt::Key_F2);
        QVERIFY(s->ckbSelect()->isChecked());
        QVERIFY(s->edJSJCode()->isVisible());
        QCOMPARE(s->edJSJCode()->text(), QStringLiteral("01")); // the proposal ran
        s->pressFunctionKey(Qt::Key_F2);
        QVERIFY(!s->ckbSelect()->isChecked());
        QVERIFY(!s->edJSJCode()->isVisible());
    }

    void f3TicksTheReceiptAndNeverUnticksIt()
    {
        start();
        s->edPass()->setFocus();
        s->pressFunctionKey(Qt::Key_F3);
        QVERIFY(s->ckbPrint()->isChecked());
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        s->edPass()->setFocus();
        s->pressFunctionKey(Qt::Key_F3);
        QVERIFY(s->ckbPrint()->isChecked());
        QCOMPARE(QApplication::focusWidget(), s->edCode());
    }

    void f5AndF6MoveTheFocus()
    {
        start();
        s->pressFunctionKey(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), s->edPass());
        s->pressFunctionKey(Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), s->edCode());
    }

    void f6WithTheFieldHiddenDoesNothing()
    {
        deviceMode();
        start();
        s->pressFunctionKey(Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), s->edCode());
        QVERIFY(!s->edPass()->isVisible());
        QVERIFY(boxes->boxes().isEmpty());
    }

    // Enter on a button that has the focus presses it, as the window system's buttons do.
    void enterPressesTheFocusedButton()
    {
        TerminalFixture::addReader(QStringLiteral("R2"));
        start();
        s->type(s->edCode(), QStringLiteral("R2"));
        s->type(s->edPass(), QStringLiteral("pw"));
        QTest::keyClick(s->edPass(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), s->btSelect());
        QTest::keyClick(s->btSelect(), Qt::Key_Return);
        QCOMPARE(sign(QStringLiteral("R2")), QStringLiteral("1"));

        auto *notice = TerminalFixture::child<QPushButton>(w.get(), "btXuZhi");
        notice->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), notice);
        bool opened = false;
        QTimer::singleShot(0, this, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        QTest::keyClick(notice, Qt::Key_Enter);
        QVERIFY(opened);
    }

    void theLogAndTheReceiptBoxSendTheFocusBack()
    {
        start();
        QTest::mouseClick(s->memOpr()->viewport(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), s->edCode());
        s->edPass()->setFocus();
        s->clickBox(s->ckbPrint());
        QCOMPARE(QApplication::focusWidget(), s->edCode());
    }

    void f8SwitchesTheModeAfterTheOperatorCheck_data()
    {
        QTest::addColumn<bool>("startInDeviceMode");
        QTest::newRow("password mode to device mode") << false;
        QTest::newRow("device mode to password mode") << true;
    }
    void f8SwitchesTheModeAfterTheOperatorCheck()
    {
        QFETCH(bool, startInDeviceMode);
        if (startInDeviceMode)
            deviceMode();
        start();
        s->edCode()->setFocus();
        QTest::keyClicks(s->edCode(), QStringLiteral("ABC"));
        // A wrong password changes nothing.
        boxes->typeNext(QStringLiteral("wrong"));
        s->pressFunctionKey(Qt::Key_F8);
        QCOMPARE(boxes->texts().last(), QStringLiteral("操作员认证失败，不能操作！"));
        QCOMPARE(s->edPass()->isVisible(), !startInDeviceMode);
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), startInDeviceMode ? QStringLiteral("Yes") : QString());
        // The right one switches at once and for the next start; the fields keep their texts.
        boxes->typeNext(QStringLiteral("oper12"));
        s->pressFunctionKey(Qt::Key_F8);
        QCOMPARE(s->edPass()->isVisible(), startInDeviceMode);
        QCOMPARE(s->lbPass()->isVisible(), startInDeviceMode);
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")),
                 startInDeviceMode ? QStringLiteral("No") : QStringLiteral("Yes"));
        QCOMPARE(s->edCode()->text(), QStringLiteral("ABC"));
        stop();
        start();
        QCOMPARE(s->edPass()->isVisible(), startInDeviceMode);
    }

    // The switch to reader-device mode while the reader's password is being typed: the code
    // field takes the focus, so the next reader's card and code are read.
    void theSwitchAwayFromThePasswordLeavesTheFocusOnTheCode()
    {
        const QString next = QStringLiteral("R00000002"); // of the card numbers' length
        TerminalFixture::addReader(next);
        startWithCardReader(true);
        QVERIFY(reader->send(CardReader.toLatin1() + "\r\n"));
        QTRY_COMPARE(QApplication::focusWidget(), s->edPass());
        boxes->typeNext(QStringLiteral("oper12"));
        s->pressFunctionKey(Qt::Key_F8);
        QVERIFY(!s->edPass()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), s->edCode());
        QVERIFY(reader->send(next.toLatin1() + "\r\n"));
        QTRY_COMPARE(sign(next), QStringLiteral("1"));
    }

    void f1WithoutAReaderDoesNothing()
    {
        start();
        s->type(s->edCode(), QStringLiteral("R1"));
        s->pressFunctionKey(Qt::Key_F1);
        s->pressFunctionKey(Qt::Key_F12);
        QCOMPARE(s->edCode()->text(), QStringLiteral("R1"));
        QCOMPARE(TestEnv::instance().cardReader.counts().readCardBeep, 0);
        QVERIFY(boxes->boxes().isEmpty());
    }

    // --- the campus card -------------------------------------------------------------------

    void thePollReadsACardAndSignsTheReaderIn_data()
    {
        QTest::addColumn<bool>("device");
        QTest::newRow("reader-device mode: signed in at once") << true;
        QTest::newRow("password mode: the password is asked") << false;
    }
    void thePollReadsACardAndSignsTheReaderIn()
    {
        QFETCH(bool, device);
        if (device)
            deviceMode();
        startWithCardReader(true);
        QVERIFY(reader->send(CardReader.toLatin1() + "\r\n"));
        if (device) {
            // No hand typing: a card read is not refused by the keying time.
            QTRY_COMPARE(sign(CardReader), QStringLiteral("1"));
            QVERIFY(boxes->boxes().isEmpty());
            return;
        }
        QTRY_COMPARE(QApplication::focusWidget(), s->edPass());
        QCOMPARE(s->edCode()->text(), CardReader);
        QTest::keyClicks(s->edPass(), QStringLiteral("pw"));
        QTest::keyClick(s->edPass(), Qt::Key_Return);
        QCOMPARE(sign(CardReader), QStringLiteral("1"));
    }

    void thePollWaitsWhileTheCodeFieldHasNoFocus()
    {
        startWithCardReader(true);
        QTest::mouseClick(s->edPass(), Qt::LeftButton);
        QVERIFY(reader->send(CardReader.toLatin1() + "\r\n"));
        verifyNoReadWhile();
        QTest::mouseClick(s->edCode(), Qt::LeftButton);
        QTRY_COMPARE(s->edCode()->text(), CardReader);
    }

    // A box about the chosen computer sends the focus to the computer field while the kiosk is
    // not yet in front again: the code field has lost it all the same, and the poll waits.
    void thePollWaitsWhileABoxSentTheFocusToTheComputerField_data()
    {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("box");
        QTest::newRow("no computer number") << QString() << QStringLiteral("没有输入计算机编号！");
        QTest::newRow("no such computer") << QStringLiteral("99") << QStringLiteral("当前阅览室没有此编号的计算机！");
    }
    void thePollWaitsWhileABoxSentTheFocusToTheComputerField()
    {
        QFETCH(QString, computer);
        QFETCH(QString, box);
        deviceMode();
        startWithCardReader(true);
        s->pressFunctionKey(Qt::Key_F2);
        QVERIFY(s->edJSJCode()->isVisible());
        s->type(s->edJSJCode(), computer);
        s->keyIn(QStringLiteral("R1"));
        QCOMPARE(boxes->texts(), QStringList{box});
        QTRY_COMPARE(QApplication::focusWidget(), s->edJSJCode());
        QVERIFY(reader->send(CardReader.toLatin1() + "\r\n"));
        verifyNoReadWhile(QStringLiteral("R1"));
        // Back in the code field, the card is read.
        QTest::keyClick(s->edJSJCode(), Qt::Key_Return);
        QTRY_COMPARE(s->edCode()->text(), CardReader);
    }

    void thePollWaitsWhileMinimised()
    {
        startWithCardReader(true);
        w->showMinimized();
        QTRY_VERIFY(w->isMinimized());
        QVERIFY(reader->send(CardReader.toLatin1() + "\r\n"));
        verifyNoReadWhile();
        w->showNormal();
        w->activateWindow();
        QTRY_COMPARE(s->edCode()->text(), CardReader);
    }

    // While a box stands in front of the kiosk, the poll reads nothing; afterwards it goes on.
    void thePollWaitsWhileABoxIsOpen()
    {
        startWithCardReader(true);
        boxes.reset(); // this test answers the box itself
        bool checked = false;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *input = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!input || checked)
                return;
            checked = true;
            QVERIFY(reader->send(CardReader.toLatin1() + "\r\n"));
            verifyNoReadWhile();
            input->reject();
            boxes = std::make_unique<ModalHelper>(); // answers the failure message that follows
        });
        watch.start();
        s->pressFunctionKey(Qt::Key_F8); // the operator check's input box
        QVERIFY(checked);
        QTRY_COMPARE(s->edCode()->text(), CardReader);
    }

    // The notice window and the campus-card dialog pause the poll while they are open; after
    // them it reads again, with the focus back on the code field.
    void thePollWaitsWhileADialogIsOpen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("the readers' notice") << "notice";
        QTest::newRow("the campus-card settings (F9)") << "card settings";
    }
    void thePollWaitsWhileADialogIsOpen()
    {
        QFETCH(QString, dialog);
        startWithCardReader(true);
        DialogDriver driver;
        bool checked = false;
        const auto whileOpen = [&](QDialog *d, const char *closeButton) {
            QVERIFY(w->DialogOpen);
            QVERIFY(reader->send(CardReader.toLatin1() + "\r\n"));
            verifyNoReadWhile();
            checked = true;
            QTest::mouseClick(d->findChild<QPushButton *>(QLatin1String(closeButton)), Qt::LeftButton);
        };
        if (dialog == QLatin1String("notice")) {
            driver.next<TXuZhi>([&](TXuZhi *d) { whileOpen(d, "btExit"); });
            QTest::mouseClick(TerminalFixture::child<QPushButton>(w.get(), "btXuZhi"), Qt::LeftButton);
        } else {
            boxes->typeNext(QStringLiteral("oper12"));
            driver.next<TYKTCanShu>([&](TYKTCanShu *d) { whileOpen(d, "OKButton"); });
            s->pressFunctionKey(Qt::Key_F9);
        }
        QVERIFY(checked);
        QVERIFY(!w->DialogOpen);
        QTRY_COMPARE(s->edCode()->text(), CardReader);
    }

    void f1ReadsOnDemandAndBeeps()
    {
        startWithCardReader(false);
        QVERIFY(!w->tmReadCard().isActive());
        s->edPass()->setFocus(); // the focus may be anywhere
        QVERIFY(reader->send(CardReader.toLatin1() + "\r\n"));
        s->pressFunctionKey(Qt::Key_F12);
        QCOMPARE(reader->takeFromLibrary(), QByteArray("\a"));
        QCOMPARE(s->edCode()->text(), CardReader);
        QTRY_COMPARE(QApplication::focusWidget(), s->edPass()); // the Enter for the reader
    }

    // A number of the wrong length asked for with F1 is told, with both lengths; the field is
    // emptied and Enter pressed all the same.
    void f1WithAWrongLengthTellsIt()
    {
        startWithCardReader(false);
        s->type(s->edCode(), QStringLiteral("OLD"));
        QVERIFY(reader->send("12345678\r\n"));
        s->pressFunctionKey(Qt::Key_F1);
        QCOMPARE(boxes->texts(),
                 QStringList{QStringLiteral("读出的卡号[12345678]的长度与一卡通参数设置中的长度[9]不一样。")});
        QCOMPARE(boxes->boxes().at(0).icon, QMessageBox::Information);
        QCOMPARE(s->edCode()->text(), QString());
        QTRY_COMPARE(QApplication::focusWidget(), s->edPass());
        QCOMPARE(LastYktCardNo, QString());
    }

    void cardNumbersAreMappedToReaders_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("code");    // in the field afterwards
        QTest::addColumn<QString>("message"); // empty: none
        QTest::newRow("mapped") << "C00000042"
                                << "R1"
                                << "";
        QTest::newRow("no reader has the card") << "C00000099"
                                                << ""
                                                << "没有找到此一卡通卡号[C00000099]对应的证号！";
    }
    void cardNumbersAreMappedToReaders()
    {
        QFETCH(QString, card);
        QFETCH(QString, code);
        QFETCH(QString, message);
        auto &env = TestEnv::instance();
        env.sql("update lib_yikatong set yk_yktnosign = 1");
        env.sql("update lib_people set pe_yktno = 'C00000042' where pe_id = 'R1'");
        startWithCardReader(false);
        QVERIFY(reader->send(card.toLatin1() + "\r\n"));
        s->pressFunctionKey(Qt::Key_F1);
        QCOMPARE(s->edCode()->text(), code);
        QCOMPARE(boxes->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(LastYktCardNo, card); // before the mapping
    }

    // A database error in a poll's read is shown; the poll goes on at the next tick.
    void aDatabaseErrorInThePollIsShownAndThePollGoesOn()
    {
        auto &env = TestEnv::instance();
        env.sql("update lib_yikatong set yk_yktnosign = 1");
        env.sql("update lib_people set pe_yktno = 'C00000042' where pe_id = 'R1'");
        startWithCardReader(true);
        env.sql("alter table lib_people rename to lib_people_gone");
        QVERIFY(reader->send("C00000042\r\n"));
        QTRY_COMPARE(boxes->boxes().size(), 1);
        QCOMPARE(boxes->boxes().at(0).caption, ApplicationTitle());
        QVERIFY(CardTimerFree);
        env.sql("alter table lib_people_gone rename to lib_people");
        w->activateWindow();
        QVERIFY(reader->send("C00000042\r\n"));
        QTRY_COMPARE(s->edCode()->text(), QStringLiteral("R1"));
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    TestInput t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_input.moc"
