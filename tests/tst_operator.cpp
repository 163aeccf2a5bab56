// Operators: the exit with the code SYSTEM (and its fallback password) and the operator
// check that guards the protected keys.

#include "core/db/DbError.h"
#include "core/platform/CardLibrary.h"
#include "core/platform/FallbackPassword.h"
#include "core/platform/Registry.h"
#include "core/platform/TaskSwitch.h"
#include "core/startup/unGlobal.h"
#include "fixture/ModalHelper.h"
#include "fixture/TerminalFixture.h"
#include "fixture/TestEnv.h"
#include "widgets/startup/FormSupport.h"

#include "testing/FakeCardReader.h"

#include <QApplication>
#include <QtTest>

// Each test seeds lib_user_e, ver_manage or the settings through TestEnv and starts the kiosk. It
// then either signs in with the code SYSTEM or presses F8, and judges the result by w->AllowClose,
// the task switch's history and the message boxes recorded by boxes.
class TestOperator : public TerminalTestCase
{
    Q_OBJECT

    void verifyClosed()
    {
        // A permitted exit sets AllowClose and hides the window. It must leave the task switch
        // with exactly two settings, 1 and then 0. Any box shown along the way fails, and the
        // failure message lists all box texts joined by |.
        QVERIFY(w->AllowClose);
        QVERIFY(!w->isVisible());
        QCOMPARE(TestEnv::instance().taskSwitch.history(), (QList<int>{1, 0}));
        QVERIFY2(boxes->boxes().isEmpty(), qPrintable(boxes->texts().join(QLatin1Char('|'))));
    }
    void verifyRefused()
    {
        // A refusal keeps the program open and must leave the screen ready for a second try.
        QVERIFY(!w->AllowClose);
        QVERIFY(w->isVisible());
        QCOMPARE(s->memNotice()->toPlainText(), QStringLiteral("密码错误！"));
        QVERIFY(s->edPass()->isVisible());
        QVERIFY(s->lbPass()->isVisible());
        // The password field takes the focus with its whole text selected, so the next typing
        // replaces the wrong password.
        QCOMPARE(QApplication::focusWidget(), s->edPass());
        QCOMPARE(s->edPass()->selectedText(), s->edPass()->text());
        // The code field keeps what was typed. Trimming and upper-casing it here lets the
        // lower-case code row pass this check too.
        QCOMPARE(s->edCode()->text().trimmed().toUpper(), QStringLiteral("SYSTEM"));
        QCOMPARE(s->lbNotice()->text(), QString());
        // A refusal writes no log line, so the log's line count must still equal logSize.
        QCOMPARE(s->logLines().size(), logSize);
        QVERIFY(boxes->boxes().isEmpty());
    }

private Q_SLOTS:
    void init() { TerminalFixture::setUpRoom(); }
    void cleanup() { stop(); }

    // Rows vary the stored password, digest mode, the code and the typed password. With a
    // six-character store, a longer typed password passes on its first six characters, while a
    // seven-character store can never equal the six that count. Letter case in the password
    // counts, but a leading blank in the password does not, nor do blanks or case in the code.
    void exit_data()
    {
        QTest::addColumn<bool>("digests");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("plain, right") << false << "oper12"
                                      << "SYSTEM"
                                      << "oper12" << true;
        QTest::newRow("plain, only the first six count") << false << "oper12"
                                                         << "SYSTEM"
                                                         << "oper12-anything" << true;
        QTest::newRow("plain, letter case") << false << "oper12"
                                            << "SYSTEM"
                                            << "OPER12" << false;
        QTest::newRow("plain, a longer store never matches") << false << "oper123"
                                                             << "SYSTEM"
                                                             << "oper123" << false;
        QTest::newRow("leading blank is trimmed at the exit") << false << "oper12"
                                                              << "SYSTEM"
                                                              << " oper12" << true;
        QTest::newRow("code in lower case with blanks") << false << "oper12"
                                                        << "  system "
                                                        << "oper12" << true;
        // In the digest rows the typed password passes only when compared in the stored form.
        // Blanks around the stored value are trimmed, and typing the stored text itself fails. The
        // default fallback is refused while the table can be read, and an empty password never
        // passes.
        QTest::newRow("digest, right") << true << "59wGEO"
                                       << "SYSTEM"
                                       << "8888" << true;
        QTest::newRow("digest, stored blanks trimmed") << true << " 59wGEO  "
                                                       << "SYSTEM"
                                                       << "8888" << true;
        QTest::newRow("digest, wrong") << true << "59wGEO"
                                       << "SYSTEM"
                                       << "8889" << false;
        QTest::newRow("digest, plain text typed") << true << "59wGEO"
                                                  << "SYSTEM"
                                                  << "59wGEO" << false;
        QTest::newRow("fallback has no effect while the table answers") << false << "oper12"
                                                                        << "SYSTEM"
                                                                        << "TelMorn" << false;
        QTest::newRow("empty password") << false << "oper12"
                                        << "SYSTEM"
                                        << "" << false;
    }
    void exit()
    {
        QFETCH(bool, digests);
        QFETCH(QString, stored);
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        auto &env = TestEnv::instance();
        // Every row of lib_user_e gets the same stored value, so the system account has it
        // whichever row that is.
        env.sql("update lib_user_e set us_pass = ?", {stored});
        // The ver_manage row is added only for the digest rows; it is what switches the comparison
        // to the stored form.
        if (digests)
            env.sql("insert into ver_manage values ('ZZ80240619.BEFORE_EN_PASS')");
        start();
        s->signIn(code, typed);
        if (closes) {
            verifyClosed();
        } else {
            verifyRefused();
        }
    }

    void exitReleasesTheOpenCardReader()
    {
        KvYktTesting::FakeCardReader reader;
        // The reader's device path is set before start(), and ReaderReady shows the kiosk opened
        // it while starting.
        QVERIFY(TerminalFixture::useCardReader(reader.devicePath()));
        auto &card = TestEnv::instance().cardReader;
        start();
        QVERIFY(w->ReaderReady);
        // Counters are reset after start, so only the closes made by the exit are counted.
        card.reset();
        int closedBeforeSwitchOff = -1;
        // When the task switch is set to 0, the observer records how often the port had been
        // closed by then. A value of 1 proves the reader was released before the switch.
        TestEnv::instance().taskSwitch.observer = ([&](int value) {
            if (value == 0)
                closedBeforeSwitchOff = card.counts().closeCom;
        });
        s->signIn(QStringLiteral("SYSTEM"), QStringLiteral("oper12"));
        verifyClosed();
        QCOMPARE(card.counts().closeCom, 1);
        QCOMPARE(closedBeforeSwitchOff, 1); // the reader is released first
        // Unloading the card library keeps the next test from starting with it still loaded.
        Platform::CardLibrary::instance().unload();
    }

    void permittedExitEndsTheProgram()
    {
        start();
        // The window now deletes itself when it closes. release() hands it over so that only Qt
        // deletes it, and from here it is reached through the raw pointer and a fresh Screen.
        w->setAttribute(Qt::WA_DeleteOnClose);
        TSelfMain *window = w.release();
        // With quit-on-last-window turned on, closing the kiosk ends exec() with 0.
        qApp->setQuitOnLastWindowClosed(true);
        // A zero timer queues the sign-in, so it runs once exec() has started its loop.
        QTimer::singleShot(0, window,
                           [window] { Screen(window).signIn(QStringLiteral("SYSTEM"), QStringLiteral("oper12")); });
        // Ends the loop only if the program never ends. It must not outlive this test: fired later,
        // outside any loop, it would make every later modal box return at once.
        QTimer neverEnds;
        neverEnds.setSingleShot(true);
        QObject::connect(&neverEnds, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
        neverEnds.start(30000);
        // rc is 0 when closing the window ended the loop, and 99 when the 30 s timer did.
        const int rc = QCoreApplication::exec();
        neverEnds.stop();
        // Turned off again so that windows closed in later tests do not end the application.
        qApp->setQuitOnLastWindowClosed(false);
        QCOMPARE(rc, 0);
        // The task switch must still have been set to 1 and then 0, as on the normal exit.
        QCOMPARE(TestEnv::instance().taskSwitch.history(), (QList<int>{1, 0}));
    }

    void wrongPasswordInReaderDeviceModeShowsThePasswordField()
    {
        // ZHIWEN=Yes in the user settings starts the kiosk with the password field hidden.
        TestEnv::instance().writeUserSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nZHIWEN=Yes\n"));
        start();
        QVERIFY(!s->edPass()->isVisible());
        s->signIn(QStringLiteral("SYSTEM"), QStringLiteral("nope"));
        // A refused exit shows the password field even in this mode.
        verifyRefused();
        // The next attempt hides it again.
        s->signIn(QStringLiteral("nobody"));
        QVERIFY(!s->edPass()->isVisible());
    }

    // fault names the failure made after start: the table dropped, the password column renamed,
    // every password set to NULL, or the database disconnected. The default fallback is accepted
    // with blanks trimmed but letter case kept, and the operator's own password is refused. A
    // configured fallback replaces the default, and an unreadable configured value matches neither
    // an empty password nor the default.
    void fallbackPasswordWhenTheOperatorTableCannotBeRead_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("setting"); // the stored fallback, "" = none, "garbage" = unreadable
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("table missing, default fallback") << "table"
                                                         << ""
                                                         << "TelMorn" << true;
        QTest::newRow("table missing, blanks trimmed") << "table"
                                                       << ""
                                                       << "  TelMorn " << true;
        QTest::newRow("table missing, letter case counts") << "table"
                                                           << ""
                                                           << "telmorn" << false;
        QTest::newRow("table missing, operator password") << "table"
                                                          << ""
                                                          << "oper12" << false;
        QTest::newRow("column missing") << "column"
                                        << ""
                                        << "TelMorn" << true;
        QTest::newRow("stored password is NULL") << "null"
                                                 << ""
                                                 << "TelMorn" << true;
        QTest::newRow("database down") << "down"
                                       << ""
                                       << "TelMorn" << true;
        QTest::newRow("database down, wrong") << "down"
                                              << ""
                                              << "x" << false;
        QTest::newRow("configured fallback replaces the default") << "table"
                                                                  << "Str0ng!"
                                                                  << "Str0ng!" << true;
        QTest::newRow("configured fallback, old default refused") << "table"
                                                                  << "Str0ng!"
                                                                  << "TelMorn" << false;
        QTest::newRow("unreadable configured value matches nothing") << "table"
                                                                     << "garbage"
                                                                     << "" << false;
        QTest::newRow("unreadable configured value, default refused") << "table"
                                                                      << "garbage"
                                                                      << "TelMorn" << false;
    }
    void fallbackPasswordWhenTheOperatorTableCannotBeRead()
    {
        QFETCH(QString, fault);
        QFETCH(QString, setting);
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        auto &env = TestEnv::instance();
        if (!setting.isEmpty()) {
            // A configured fallback is written enciphered by BeSecrectStr, while garbage writes
            // text that BeSecrectStr did not produce.
            const QString value =
                setting == QLatin1String("garbage") ? QStringLiteral("not-a-token") : BeSecrectStr(setting);
            // The write replaces the whole section, as fallbackIsStoredEnciphered shows, so
            // ODBCNAME is written along with the fallback.
            env.writeMachineSettings(QStringLiteral("Arvik"),
                                     QStringLiteral("[General]\nODBCNAME=ArvikODBC\nOPER_FALLBACK=%1\n").arg(value));
        }
        start();
        // The fault is made after start(), so the kiosk starts normally and only the exit's read
        // of the operator table fails.
        if (fault == QLatin1String("table"))
            env.sql("drop table lib_user_e");
        else if (fault == QLatin1String("column"))
            env.sql("alter table lib_user_e rename column us_pass to us_password");
        else if (fault == QLatin1String("null"))
            env.sql("update lib_user_e set us_pass = null");
        else
            env.disconnect();
        s->signIn(QStringLiteral("SYSTEM"), typed);
        if (closes)
            verifyClosed();
        else
            verifyRefused();
    }

    void fallbackIsNeverLoggedOrShown()
    {
        start();
        TestEnv::instance().sql("drop table lib_user_e");
        s->signIn(QStringLiteral("SYSTEM"), QStringLiteral("wrong"));
        // After a refused exit with the table gone, neither the log nor the notice text may
        // contain the default fallback.
        QVERIFY(!s->memOpr()->toPlainText().contains(QLatin1String("TelMorn")));
        QVERIFY(!s->memNotice()->toPlainText().contains(QLatin1String("TelMorn")));
    }

    void fallbackIsStoredEnciphered()
    {
        auto &env = TestEnv::instance();
        const Platform::RegistryKey key(Platform::Hive::LocalMachine, QStringLiteral("Arvik"));
        // The value is written enciphered, straight into the machine key that
        // FallbackOperatorPassword reads.
        key.create();
        key.writeString(QLatin1String(Platform::FallbackOperatorValue), BeSecrectStr(QStringLiteral("Str0ng!")));
        QCOMPARE(Platform::FallbackOperatorPassword(), QStringLiteral("Str0ng!"));
        // The raw stored value must not contain the plain text.
        QVERIFY(!key.readString(QLatin1String(Platform::FallbackOperatorValue)).contains(QLatin1String("Str0ng")));
        env.writeMachineSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nODBCNAME=x\n"));
        // Writing the settings without OPER_FALLBACK removes the configured value, and the default
        // comes back.
        QCOMPARE(Platform::FallbackOperatorPassword(), QStringLiteral("TelMorn"));
        env.writeMachineSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nOPER_FALLBACK=@ByteArray(x)\n"));
        // A value that cannot be deciphered gives an empty result, not the default.
        QCOMPARE(Platform::FallbackOperatorPassword(), QString());
    }

    // input is either the system account's password alone, or account@password split at the first
    // @, so at@a@b means account at with password a@b, as inserted below. Only the first six
    // password characters count, and blanks are kept in the account as well as in the password. An
    // account containing a quote is matched as written, while one carrying SQL matches nothing.
    // Empty input, Cancel and 255 characters all fail.
    void operatorCheck_data()
    {
        QTest::addColumn<QString>("input"); // "<cancel>" presses Cancel
        QTest::addColumn<bool>("passes");
        QTest::newRow("system's password") << "oper12" << true;
        QTest::newRow("only the first six count") << "oper12345" << true;
        QTest::newRow("leading blank is not trimmed") << " oper12" << false;
        QTest::newRow("account and password") << "bob@bobpw1" << true;
        QTest::newRow("system named explicitly") << "system@oper12" << true;
        QTest::newRow("split at the first @") << "at@a@b" << true;
        QTest::newRow("empty account") << "@oper12" << false;
        QTest::newRow("unknown account, empty password") << "nobody@" << false;
        QTest::newRow("account with a quote") << "o'brien@quote1" << true;
        QTest::newRow("account with SQL") << "x' or '1'='1@oper12" << false;
        QTest::newRow("wrong password") << "bob@bobpw2" << false;
        QTest::newRow("empty input") << "" << false;
        QTest::newRow("cancel") << "<cancel>" << false;
        QTest::newRow("255 characters") << QString(255, QLatin1Char('o')) << false;
        QTest::newRow("account blanks count") << " bob@bobpw1" << false;
    }
    void operatorCheck()
    {
        QFETCH(QString, input);
        QFETCH(bool, passes);
        auto &env = TestEnv::instance();
        env.sql("insert into lib_user_e values ('bob', 'bobpw1')");
        env.sql("insert into lib_user_e values ('at', 'a@b')");
        // The doubled quote in the SQL literal stores the account name o'brien.
        env.sql("insert into lib_user_e values ('o''brien', 'quote1')");
        start();
        // typeNext answers the next input box with the given text, or presses Cancel when it is
        // given no value.
        boxes->typeNext(input == QLatin1String("<cancel>") ? std::optional<QString>() : std::optional<QString>(input));
        // F8 asks for the operator; a passed check switches the identification mode.
        s->pressFunctionKey(Qt::Key_F8);
        // A passed check sets ZHIWEN to Yes and hides the password field; a failed one leaves both
        // as they were.
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), passes ? QStringLiteral("Yes") : QString());
        QCOMPARE(s->edPass()->isVisible(), !passes);
        const QList<BoxRecord> shown = boxes->boxes();
        QVERIFY(!shown.isEmpty());
        // The first box is always the password prompt, with password echo and a limit of 255
        // characters.
        QCOMPARE(shown.at(0).kind, QStringLiteral("input"));
        QCOMPARE(shown.at(0).caption, QStringLiteral("管理员密码验证"));
        QCOMPARE(shown.at(0).text, QStringLiteral("请输入管理员用户system的密码，或者其他用户输入：账户@密码"));
        QCOMPARE(shown.at(0).echoMode, int(QLineEdit::Password));
        QCOMPARE(shown.at(0).maxLength, 255);
        if (passes) {
            QCOMPARE(shown.size(), 1);
        } else {
            // A failure adds exactly one more box, with the failure text, its own caption and no
            // icon.
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.at(1).text, QStringLiteral("操作员认证失败，不能操作！"));
            QCOMPARE(shown.at(1).caption, QStringLiteral("提示信息"));
            QCOMPARE(shown.at(1).icon, QMessageBox::NoIcon);
        }
        // The check never closes the program, whatever the answer.
        QVERIFY(!w->AllowClose);
    }

    void operatorCheckWithDigests()
    {
        TestEnv::instance().sql("update lib_user_e set us_pass = '59wGEO'");
        TestEnv::instance().sql("insert into ver_manage values ('ZZ80240619.BEFORE_EN_PASS')");
        start();
        boxes->typeNext(QStringLiteral("8888"));
        s->pressFunctionKey(Qt::Key_F8);
        // The typed password passes in digest mode and switches the setting on.
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QStringLiteral("Yes"));
        // The stored digest typed as the password is no password.
        boxes->typeNext(QStringLiteral("59wGEO"));
        s->pressFunctionKey(Qt::Key_F8);
        // The failed second check leaves ZHIWEN at Yes, and its last box is the failure text.
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QStringLiteral("Yes"));
        QCOMPARE(boxes->texts().last(), QStringLiteral("操作员认证失败，不能操作！"));
    }

    void operatorCheckReportsDatabaseErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("table missing") << "drop table lib_user_e";
        QTest::newRow("password NULL") << "update lib_user_e set us_pass = null";
    }
    void operatorCheckReportsDatabaseErrors()
    {
        QFETCH(QString, sql);
        start();
        // The fault is made after start(), so the kiosk starts normally and only the check's read
        // fails.
        TestEnv::instance().sql(sql);
        boxes->typeNext(QStringLiteral("oper12"));
        // The error leaves the check: the protected action never runs, and the key handler's
        // guard shows it in the default error box.
        s->pressFunctionKey(Qt::Key_F8);
        // Two boxes are shown: the prompt, and then a Critical box with the application title
        // instead of the failure message.
        QCOMPARE(boxes->boxes().size(), 2);
        QCOMPARE(boxes->boxes().at(1).caption, ApplicationTitle());
        QCOMPARE(boxes->boxes().at(1).icon, QMessageBox::Critical);
        // The setting is unchanged and the password field is still visible.
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QString());
        QVERIFY(s->edPass()->isVisible());
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QApplication app(argc, argv);
    // Closing the kiosk window must not end the application between tests.
    app.setQuitOnLastWindowClosed(false);
    TestOperator t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_operator.moc"
