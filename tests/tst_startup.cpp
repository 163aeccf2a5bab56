// Program start-up: the connection parameters from the machine-wide settings, the splash,
// the open of the database and the choice of the main window.

#include "core/db/SqlQuery.h"
#include "core/platform/FallbackPassword.h"
#include "core/startup/dmLibData.h"
#include "core/startup/unGlobal.h"
#include "fixture/ModalHelper.h"
#include "fixture/TestEnv.h"
#include "widgets/startup/FormSupport.h"
#include "widgets/startup/MainBlock.h"
#include "widgets/startup/frmDbPara.h"
#include "widgets/startup/frmFlash.h"
#include "widgets/terminal/frmSelfMain.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Records every splash that shows, with the text it shows.
class SplashWatcher : public QObject
{
public:
    // Label texts of the splashes in the order they were shown. init clears it, so each test sees
    // only its own start-up.
    QStringList shown;
    // The filter is installed on the whole application in initTestCase, so it sees the Show event
    // of every object. It records only TFlash objects, reading their lbView label at the moment
    // they show.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *flash = qobject_cast<TFlash *>(o))
                shown << flash->findChild<QLabel *>(QStringLiteral("lbView"))->text();
        // Returning false lets every event go on to its target, so the watching never changes what
        // the start-up does.
        return false;
    }
};

class TestStartup : public QObject
{
    Q_OBJECT
    SplashWatcher watcher;
    // A QPointer turns null if the window is destroyed elsewhere, so the delete in cleanup is then
    // a delete of null and does nothing.
    QPointer<QWidget> mainWindow;

    // Looks at every top-level widget, visible or not, so a false result means no TFlash is left
    // at all, not merely that it is hidden.
    static bool anyVisibleSplash()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFlash *>(w))
                return true;
        return false;
    }

private Q_SLOTS:
    // An application-wide filter sees the splashes made inside CreateMainWindow without any hook
    // in the start-up code.
    void initTestCase() { qApp->installEventFilter(&watcher); }
    void init()
    {
        // Each test starts from a freshly reset environment and an INI file that names a server
        // address. Tests that need a broken start change this afterwards.
        TestEnv::instance().reset(true);
        TestEnv::instance().writeIni(QStringLiteral("[参数]\nSERVERIP=127.0.0.1\n"));
        watcher.shown.clear();
    }
    void cleanup()
    {
        delete mainWindow.data();
        // Drops the database connection, so the next test's connect or start-up begins with none
        // open.
        TestEnv::instance().disconnect();
    }

    // On a good start the main window is the terminal's TSelfMain, ShareMsg is "OK", LibDM is set
    // and the database is open. The splash showed exactly once, with WaitText, and has since been
    // destroyed.
    void connectedStartMakesTheTerminalMain()
    {
        ModalHelper boxes;
        mainWindow = CreateMainWindow();
        QVERIFY(qobject_cast<TSelfMain *>(mainWindow.data()));
        QCOMPARE(ShareMsg, QStringLiteral("OK"));
        QVERIFY(LibDM);
        QVERIFY(!anyVisibleSplash());
        QCOMPARE(watcher.shown, QStringList{WaitText});
        QVERIFY(ArvikDB().isOpen());
    }

    // Each row names one way the connection must fail. The test body turns that name into a
    // damaged database file or damaged machine-wide settings.
    void failedStartMakesTheDialogMainWithoutAnyBox_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("database file missing") << "missing";
        QTest::newRow("file is not a database") << "corrupt";
        QTest::newRow("data source does not exist") << "dsn";
        // A working connection string in place of the name: it would take the stored login and
        // password to whatever server it names, so it is never used as one.
        QTest::newRow("connection string instead of a data source name") << "string";
        QTest::newRow("data source name with settings of its own") << "settings";
    }
    // The last branch, "settings", writes a data source name followed by a setting of its own.
    // This is the case the data source name must not be allowed to carry.
    void failedStartMakesTheDialogMainWithoutAnyBox()
    {
        QFETCH(QString, fault);
        auto &env = TestEnv::instance();
        if (fault == QLatin1String("missing"))
            env.removeDatabaseFile();
        else if (fault == QLatin1String("corrupt"))
            env.corruptDatabaseFile();
        else if (fault == QLatin1String("dsn"))
            env.writeMachineSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nODBCNAME=NoSuchSource\n"));
        else if (fault == QLatin1String("string"))
            env.writeMachineSettings(QStringLiteral("Arvik"),
                                     QStringLiteral("[General]\nODBCNAME=\"DRIVER=%1;Database=%2;NoCreat=1\"\n")
                                         .arg(QStringLiteral(ARVIK_SQLITE_ODBC_DRIVER), env.databaseFile()));
        else
            env.writeMachineSettings(
                QStringLiteral("Arvik"),
                QStringLiteral("[General]\nODBCNAME=\"ArvikODBC;Database=%1\"\n").arg(env.databaseFile()));
        ModalHelper boxes;
        mainWindow = CreateMainWindow();
        // On a failed start the connection-parameter dialog becomes the main window. ShareMsg
        // keeps WaitText and LibDM stays null, while the splash still showed once and has gone.
        QVERIFY(qobject_cast<TDbPara *>(mainWindow.data()));
        QCOMPARE(ShareMsg, WaitText);
        QVERIFY(!LibDM);
        QVERIFY(!anyVisibleSplash());
        QCOMPARE(watcher.shown, QStringList{WaitText});
        QCoreApplication::processEvents(); // anything queued by the start-up runs now
        // On failure, the message lists the texts of every box raised, joined by '|', so the
        // report shows what appeared.
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
        // The missing file was not created by the attempt.
        if (fault == QLatin1String("missing"))
            QVERIFY(!QFile::exists(env.databaseFile()));
    }

    void withoutTheSettingsKeyTheDesignParametersApply()
    {
        // No machine-wide settings exist after the reset, so the built-in alias applies, with the
        // sa login and an empty password.
        QVERIFY(TestEnv::instance().connect());
        QCOMPARE(LibDM->aliasName(), QStringLiteral("ArvikODBC"));
        QCOMPARE(LibDM->params(), (QStringList{QStringLiteral("USER NAME=sa"), QStringLiteral("PASSWORD=")}));
    }

    // What reaches the driver: the ODBC manager's trace of the last connection text. The trace
    // masks the password but gives the length of the real text.
    void theDriverIsGivenTheLoginAndPassword_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("built-in parameters") << false << "sa"
                                             << "";
        QTest::newRow("stored parameters") << true << "arvik"
                                           << "s3cret";
        QTest::newRow("stored, long password") << true << "reader_room"
                                               << "a much longer password";
        QTest::newRow("stored, empty password") << true << "guest"
                                                << "";
    }
    void theDriverIsGivenTheLoginAndPassword()
    {
        QFETCH(bool, stored);
        QFETCH(QString, user);
        QFETCH(QString, password);
        auto &env = TestEnv::instance();
        // The stored rows write the user and password enciphered by BeSecrectStr. The built-in row
        // writes nothing, so the built-in values are used.
        if (stored)
            env.writeMachineSettings(QStringLiteral("Arvik"),
                                     QStringLiteral("[General]\nODBCNAME=ArvikODBC\nUSERNAME=%1\nPASSWORD=%2\n")
                                         .arg(BeSecrectStr(user), BeSecrectStr(password)));
        QVERIFY(env.connect());
        QString shown;
        int length = -1;
        // Captures the bracketed connection text after "Str In =" and the number after "length ="
        // from each trace entry.
        auto lines =
            QRegularExpression(QStringLiteral(R"(Str In = \[(.*)\]\[length = (\d+))")).globalMatch(env.odbcTrace());
        // The loop keeps only the last match, so the comparison uses the most recent connection
        // text in the trace.
        while (lines.hasNext()) {
            const QRegularExpressionMatch line = lines.next();
            shown = line.captured(1);
            // Qt hands the text over with its terminating zero counted.
            length = line.captured(2).toInt() - 1;
        }
        QVERIFY2(length >= 0, "no connection text in the ODBC trace");

        const QString login = QStringLiteral("DSN=ArvikODBC;UID=") + user;
        // With an empty password the connection text has no PWD part at all, so the shown text and
        // its length must equal the login exactly.
        if (password.isEmpty()) {
            QCOMPARE(shown, login);
            QCOMPARE(length, login.size());
        } else {
            const QString head = login + QStringLiteral(";PWD=");
            QCOMPARE(shown.left(head.size()), head);
            const QString mask = shown.mid(head.size());
            QVERIFY(!mask.isEmpty());
            // The mask must be all asterisks, and its own size is not compared. Only the trace's
            // length field reflects the real password: in the second row the head has 28
            // characters, and the six-character password makes 34, which the trace prints as 35.
            QCOMPARE(mask, QString(mask.size(), QLatin1Char('*')));
            QCOMPARE(length, head.size() + password.size());
        }
    }

    void theSettingsKeyReplacesTheParameters_data()
    {
        QTest::addColumn<QString>("odbc");
        QTest::addColumn<QString>("user"); // stored around the token
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("params");
        QTest::newRow("plain") << "ArvikODBC"
                               << "arvik"
                               << "secret"
                               << QStringList{QStringLiteral("USER NAME=arvik"), QStringLiteral("PASSWORD=secret")};
        QTest::newRow("blanks around the stored values")
            << "  ArvikODBC  "
            << "sa"
            << "" << QStringList{QStringLiteral("USER NAME=sa"), QStringLiteral("PASSWORD=")};
        QTest::newRow("deciphered text keeps its blanks")
            << "ArvikODBC"
            << " x "
            << "p w" << QStringList{QStringLiteral("USER NAME= x "), QStringLiteral("PASSWORD=p w")};
    }
    void theSettingsKeyReplacesTheParameters()
    {
        QFETCH(QString, odbc);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, params);
        auto &env = TestEnv::instance();
        // The alias is quoted, and the enciphered user and password are wrapped in blanks and a
        // tab outside the cipher text. The expected params show those outer blanks dropped, while
        // blanks inside the deciphered text (third row) are kept.
        env.writeMachineSettings(QStringLiteral("Arvik"),
                                 QStringLiteral("[General]\nODBCNAME=\"%1\"\nUSERNAME=\"  %2 \"\nPASSWORD=\"\t%3  \"\n")
                                     .arg(odbc, BeSecrectStr(user), BeSecrectStr(password)));
        QVERIFY(env.connect());
        // The alias is trimmed as well, so the second row's "  ArvikODBC  " comes back without its
        // blanks.
        QCOMPARE(LibDM->aliasName(), QStringLiteral("ArvikODBC"));
        QCOMPARE(LibDM->params(), params);
    }

    void aMissingValueIsTheEmptyTextNotTheDefault()
    {
        auto &env = TestEnv::instance();
        env.writeMachineSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nODBCNAME=ArvikODBC\n"));
        QVERIFY(env.connect());
        // With the alias present but no USERNAME or PASSWORD, the parameters carry empty values,
        // not the built-in sa login.
        QCOMPARE(LibDM->params(), (QStringList{QStringLiteral("USER NAME="), QStringLiteral("PASSWORD=")}));
        // Disconnecting before the settings are rewritten means the second connect starts with no
        // connection open.
        env.disconnect();
        env.writeMachineSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nUSERNAME=x\n"));
        QVERIFY(!env.connect()); // the alias is empty, so no data source is named
    }

    void unreadableCipherTextGivesEmptyParameter()
    {
        auto &env = TestEnv::instance();
        // Values that are not valid cipher text still let the connect succeed, with both
        // parameters empty.
        env.writeMachineSettings(QStringLiteral("Arvik"),
                                 QStringLiteral("[General]\nODBCNAME=ArvikODBC\nUSERNAME=garbage\nPASSWORD=%%%%\n"));
        QVERIFY(env.connect());
        QCOMPARE(LibDM->params(), (QStringList{QStringLiteral("USER NAME="), QStringLiteral("PASSWORD=")}));
    }

    void theSettingsCommandKeepsTheConnectionWorking()
    {
        auto &env = TestEnv::instance();
        QProcess tool;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Points the tool's machine-wide configuration search path at the test folder, so the tool
        // writes where TestEnv reads.
        e.insert(QStringLiteral("XDG_CONFIG_DIRS"), env.machineDir());
        tool.setProcessEnvironment(e);
        tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/arvik-config"),
                   {QStringLiteral("set-fallback-password")});
        QVERIFY(tool.waitForStarted());
        tool.write("  N3w-Fallback \n");
        // Closing the write channel gives the tool end of input after the single line it reads.
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        // The stored fallback password is the typed line with its surrounding blanks and newline
        // removed.
        QCOMPARE(Platform::FallbackOperatorPassword(), QStringLiteral("N3w-Fallback"));
        QVERIFY(env.connect());
        QCOMPARE(LibDM->aliasName(), QStringLiteral("ArvikODBC"));
        // After the tool has run, the connection still uses the built-in alias and login.
        QCOMPARE(LibDM->params(), (QStringList{QStringLiteral("USER NAME=sa"), QStringLiteral("PASSWORD=")}));
    }

    void qtsOwnButtonsReadInChinese()
    {
        // After InitApplication, the standard buttons of a question box, of the default error box
        // and of an input dialog are expected to carry the Chinese texts below, in that order.
        InitApplication();
        ModalHelper boxes;
        MessageBox(QStringLiteral("?"), QStringLiteral("提示信息"), QMessageBox::Question,
                   QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        ShowDefaultError(QStringLiteral("!"));
        QInputDialog input;
        // Queues an empty entry for the next input dialog, so exec below returns instead of
        // waiting.
        boxes.typeNext(QString());
        input.exec();
        QCOMPARE(boxes.boxes().size(), 3);
        QCOMPARE(boxes.boxes().at(0).buttonTexts, (QStringList{QStringLiteral("确定"), QStringLiteral("是(&Y)"),
                                                               QStringLiteral("否(&N)"), QStringLiteral("取消")}));
        QCOMPARE(boxes.boxes().at(1).buttonTexts, QStringList{QStringLiteral("确定")});
        QCOMPARE(boxes.boxes().at(2).buttonTexts, (QStringList{QStringLiteral("确定"), QStringLiteral("取消")}));
    }

    void aValueOfAnotherTypeLeadsToTheDialogWithoutSplash()
    {
        // A USERNAME stored as a byte array rather than text leads to the dialog directly. No
        // splash is shown, ShareMsg stays empty, and only the dialog's own critical box appears.
        TestEnv::instance().writeMachineSettings(
            QStringLiteral("Arvik"), QStringLiteral("[General]\nODBCNAME=ArvikODBC\nUSERNAME=@ByteArray(abc)\n"));
        ModalHelper boxes;
        mainWindow = CreateMainWindow();
        QVERIFY(qobject_cast<TDbPara *>(mainWindow.data()));
        QVERIFY(watcher.shown.isEmpty());
        QCOMPARE(ShareMsg, QString());
        QCoreApplication::processEvents(); // anything queued by the start-up runs now
        // The dialog's own load reports the bad value in the standard error box.
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).caption, ApplicationTitle());
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Critical);
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    // Tracing is turned on before any connection exists, so theDriverIsGivenTheLoginAndPassword
    // finds every connection text in the trace.
    TestEnv::instance().traceOdbc();
    QApplication app(argc, argv);
    TestStartup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_startup.moc"
