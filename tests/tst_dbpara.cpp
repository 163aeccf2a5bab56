// The connection-parameter dialog: loading, showing the fields, Enter, saving.

#include "core/platform/Cipher.h"
#include "core/platform/Registry.h"
#include "core/startup/unGlobal.h"
#include "fixture/ModalHelper.h"
#include "fixture/TestEnv.h"
#include "widgets/startup/frmDbPara.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Drives the connection-parameter dialog through its widgets by object name and checks what ends
// up in the program's machine settings key.
class TestDbPara : public QObject
{
    Q_OBJECT
    std::unique_ptr<TDbPara> dialog;

    // These lookups rely on the object names in the dialog's form (edOdbc, edUser, edPass, btMod,
    // btOk, btExit), so renaming a widget there breaks these tests.
    QLineEdit *edit(const char *name) { return dialog->findChild<QLineEdit *>(QLatin1String(name)); }
    QPushButton *button(const char *name) { return dialog->findChild<QPushButton *>(QLatin1String(name)); }
    // The machine-wide settings key the dialog saves to; the tests read the saved values back
    // through it, and its fileName() is a path on disk that some tests block on purpose.
    static Platform::RegistryKey key()
    {
        return Platform::RegistryKey(Platform::Hive::LocalMachine, QStringLiteral("Arvik"));
    }

    // A new dialog is made on each call. It is made active so that focus checks and simulated keys
    // reach it.
    void open()
    {
        dialog = std::make_unique<TDbPara>();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::setActiveWindow(dialog.get());
    }

private Q_SLOTS:
    void init() { TestEnv::instance().reset(); }
    // The dialog is destroyed after each test, before the next test's init resets the environment.
    void cleanup() { dialog.reset(); }

    // On opening, only the message and the buttons show: the field group is hidden until btMod is
    // clicked, and focus sits on btExit.
    void opensWithTheMessageOnlyAndFocusOnCancel()
    {
        open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("设置数据库连接参数"));
        // This is the size without the field group; modifyShowsTheFieldsOnce checks the frame
        // height once the group is shown.
        QCOMPARE(dialog->size(), QSize(483, 105));
        QVERIFY(!dialog->findChild<QGroupBox *>(QStringLiteral("grbBox"))->isVisible());
        QCOMPARE(QApplication::focusWidget(), button("btExit"));
        QCOMPARE(edit("edOdbc")->text(), QString());
        QCOMPARE(edit("edUser")->echoMode(), QLineEdit::Password);
        QCOMPARE(edit("edPass")->echoMode(), QLineEdit::Password);
    }

    void loginAndPasswordShowAsStars_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("login") << "edUser";
        QTest::newRow("password") << "edPass";
    }
    void loginAndPasswordShowAsStars()
    {
        QFETCH(QString, field);
        open();
        // The fields can take input only after btMod has shown the group.
        QTest::mouseClick(button("btMod"), Qt::LeftButton);
        QLineEdit *e = dialog->findChild<QLineEdit *>(field);
        e->setFocus();
        QTest::keyClicks(e, QStringLiteral("sa pw"));
        QCOMPARE(e->text(), QStringLiteral("sa pw"));
        // The five typed characters, blank included, show as five stars, while the ODBC name stays
        // readable.
        QCOMPARE(e->displayText(), QStringLiteral("*****"));
        QCOMPARE(edit("edOdbc")->echoMode(), QLineEdit::Normal);
    }

    // In the middle row, the ODBC name loses its blanks, and the blanks around the user token are
    // dropped before deciphering. The password's own blanks inside the enciphered text survive,
    // giving " pw ".
    void loadsTheStoredParameters_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("no key") << QString() << QStringList{QString(), QString(), QString()};
        QTest::newRow("all values, blanks around")
            << QStringLiteral("[General]\nODBCNAME=\"  ArvikODBC \"\nUSERNAME=\" {sa} \"\nPASSWORD={ pw }\n")
            << QStringList{QStringLiteral("ArvikODBC"), QStringLiteral("sa"), QStringLiteral(" pw ")};
        QTest::newRow("values missing") << QStringLiteral("[General]\nYKT_OK=1\n")
                                        << QStringList{QString(), QString(), QString()};
    }
    void loadsTheStoredParameters()
    {
        QFETCH(QString, ini);
        QFETCH(QStringList, fields);
        // {x} stands for the enciphered x (the key is made afresh for each test).
        ini.replace(QStringLiteral("{sa}"), BeSecrectStr(QStringLiteral("sa")));
        ini.replace(QStringLiteral("{ pw }"), BeSecrectStr(QStringLiteral(" pw ")));
        // The "no key" row writes no settings at all, so the dialog opens with nothing stored.
        if (!ini.isEmpty())
            TestEnv::instance().writeMachineSettings(QStringLiteral("Arvik"), ini);
        open();
        QCOMPARE((QStringList{edit("edOdbc")->text(), edit("edUser")->text(), edit("edPass")->text()}), fields);
    }

    // @ByteArray(x) makes USERNAME a byte array rather than a string, so reading it fails. The
    // test checks for one critical box, the ODBC name still loaded, and an empty login.
    void aValueOfAnotherTypeIsReportedAndTheDialogStillOpens()
    {
        TestEnv::instance().writeMachineSettings(QStringLiteral("Arvik"),
                                                 QStringLiteral("[General]\nODBCNAME=Src\nUSERNAME=@ByteArray(x)\n"));
        ModalHelper boxes;
        open();
        // QTRY waits because the box may come up only after open() returns.
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Critical);
        QCOMPARE(edit("edOdbc")->text(), QStringLiteral("Src"));
        QCOMPARE(edit("edUser")->text(), QString());
    }

    // The first click on btMod grows the frame to 261 pixels high and leaves the width at 483; a
    // second click does not grow it again.
    void modifyShowsTheFieldsOnce()
    {
        open();
        QTest::mouseClick(button("btMod"), Qt::LeftButton);
        QVERIFY(dialog->findChild<QGroupBox *>(QStringLiteral("grbBox"))->isVisible());
        QCOMPARE(dialog->frameGeometry().height(), 261);
        QCOMPARE(dialog->width(), 483);
        QTest::mouseClick(button("btMod"), Qt::LeftButton);
        QCOMPARE(dialog->frameGeometry().height(), 261);
    }

    // Enter moves focus from edOdbc to edUser, to edPass, then to btOk; Enter on btOk saves and
    // closes.
    void enterStepsThroughTheFieldsThenSaves()
    {
        open();
        QTest::mouseClick(button("btMod"), Qt::LeftButton);
        edit("edOdbc")->setFocus();
        QTest::keyClicks(edit("edOdbc"), QStringLiteral("  MyDsn "));
        QTest::keyClick(edit("edOdbc"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit("edUser"));
        QTest::keyClicks(edit("edUser"), QStringLiteral(" dbuser"));
        QTest::keyClick(edit("edUser"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit("edPass"));
        QTest::keyClicks(edit("edPass"), QStringLiteral("pass word "));
        QTest::keyClick(edit("edPass"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), button("btOk"));
        QTest::keyClick(button("btOk"), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        // The typed values are stored trimmed: "  MyDsn " becomes "MyDsn", " dbuser" becomes
        // "dbuser", and "pass word " becomes "pass word". Only the login and the password are
        // enciphered.
        QCOMPARE(key().readString(QStringLiteral("ODBCNAME")), QStringLiteral("MyDsn"));
        QCOMPARE(DeSecrectStr(key().readString(QStringLiteral("USERNAME"))), QStringLiteral("dbuser"));
        QCOMPARE(DeSecrectStr(key().readString(QStringLiteral("PASSWORD"))), QStringLiteral("pass word"));
        // The password is not stored in the clear.
        QVERIFY(!key().readString(QStringLiteral("PASSWORD")).contains(QLatin1String("pass")));
    }

    // A connection string instead of a data source name is refused where it is typed (the next
    // start would refuse it without a word): the dialog stays with the name selected, and
    // nothing is written.
    void aConnectionStringIsRefusedAsItIsSaved()
    {
        ModalHelper boxes;
        open();
        QTest::mouseClick(button("btMod"), Qt::LeftButton);
        edit("edOdbc")->setFocus();
        // The '=' and ';' in this text are among the characters the message forbids.
        QTest::keyClicks(edit("edOdbc"), QStringLiteral("DSN=x;Server=elsewhere"));
        QTest::mouseClick(button("btOk"), Qt::LeftButton);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("ODBC名称只能是数据源的名称，不能含有[]{}(),;?*=!@\\等字符！")});
        QVERIFY(dialog->isVisible());
        QVERIFY(!key().exists());
        // QTRY is needed because focus comes back to the name field only after the message box has
        // closed. The whole name is selected, so the typing below replaces it.
        QTRY_COMPARE(QApplication::focusWidget(), edit("edOdbc"));
        QCOMPARE(edit("edOdbc")->selectedText(), QStringLiteral("DSN=x;Server=elsewhere"));

        QTest::keyClicks(edit("edOdbc"), QStringLiteral("ArvikODBC"));
        QTest::mouseClick(button("btOk"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(key().readString(QStringLiteral("ODBCNAME")), QStringLiteral("ArvikODBC"));
    }

    void enterOnCancelClosesWithoutSaving()
    {
        open();
        // Enter on btExit closes the dialog without creating the settings key.
        QTest::keyClick(button("btExit"), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!key().exists());
    }

    void savingEmptyFieldsStoresEmptyValues()
    {
        open();
        QTest::mouseClick(button("btMod"), Qt::LeftButton);
        QTest::mouseClick(button("btOk"), Qt::LeftButton);
        // Empty fields are still saved. The ODBC name is stored as an empty string, and the login
        // as a non-empty token that deciphers to empty text.
        QCOMPARE(key().readString(QStringLiteral("ODBCNAME")), QString());
        const QString user = key().readString(QStringLiteral("USERNAME"));
        QVERIFY(!user.isEmpty());
        QCOMPARE(DeSecrectStr(user), QString());
    }

    // Settings that cannot be written, or a cipher key that cannot be read or made beside them:
    // the rights message, the dialog ends, and nothing is written.
    void rightsMessageEndsTheDialog_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("settings cannot be written") << "settings";
        QTest::newRow("cipher key is not a key") << "short";
        QTest::newRow("cipher key cannot be opened") << "folder";
        QTest::newRow("cipher key cannot be made where it belongs") << "nowhere";
    }
    void rightsMessageEndsTheDialog()
    {
        QFETCH(QString, fault);
        const QString keyFile = Platform::CipherKeyFile();
        // The key file's folder is made first, so each fault can be put in place inside it.
        QDir().mkpath(QFileInfo(keyFile).absolutePath());
        if (fault == QLatin1String("settings")) {
            // A folder where the settings file should be: the key cannot be opened for writing.
            QDir().mkpath(key().fileName());
        } else if (fault == QLatin1String("short")) {
            QFile f(keyFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Nine bytes that are not a usable key; the cipher refuses to replace them, and the
            // save fails.
            f.write("too short");
        } else if (fault == QLatin1String("folder")) {
            // A folder where the key file should be, so the key cannot be opened.
            QVERIFY(QDir().mkpath(keyFile));
        } else {
            // The key's place leads into a folder that does not exist.
            QVERIFY(QFile::link(TestEnv::instance().root() + QStringLiteral("/no-such-folder/Arvik.key"), keyFile));
        }
        // ModalHelper is set up before the dialog opens, so it catches every message box the
        // dialog shows.
        ModalHelper boxes;
        open();
        QTest::mouseClick(button("btMod"), Qt::LeftButton);
        edit("edOdbc")->setText(QStringLiteral("X"));
        edit("edUser")->setText(QStringLiteral("u"));
        edit("edPass")->setText(QStringLiteral("p"));
        QTest::mouseClick(button("btOk"), Qt::LeftButton);
        // Each fault gives exactly one box, with the rights text, its caption and a critical icon,
        // and the dialog closes.
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.boxes().at(0).text,
                 QStringLiteral(
                     "保存您配置的参数失败！在WinNT/2000/XP中只能Administrator用户才有权修改，请与系统管理员联系！"));
        QCOMPARE(boxes.boxes().at(0).caption, QStringLiteral("提示信息"));
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Critical);
        QVERIFY(!dialog->isVisible());
        // Nothing written (the key may have been created, but holds no value), and an unreadable
        // cipher key left as it was.
        for (const char *name : {"ODBCNAME", "USERNAME", "PASSWORD"})
            QCOMPARE(key().readString(QLatin1String(name)), QString());
        // As in the cipher tests, an unreadable key file keeps its bytes after a failed save.
        if (fault == QLatin1String("short")) {
            QFile f(keyFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("too short"));
        }
    }

    // A key that is missing and cannot be created: the error names it, the dialog stays open,
    // and nothing is written (no rights message, which is for a key that exists).
    void aKeyThatCannotBeCreatedReportsAndStaysOpen_data()
    {
        // Each row gives the part that cannot be made and the registry-style name the error
        // message must show for it.
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("named");
        QTest::newRow("parent key") << "parent"
                                    << "HKEY_LOCAL_MACHINE\\SOFTWARE\\KelvaroSoft";
        QTest::newRow("the key, below an existing parent") << "key"
                                                           << "HKEY_LOCAL_MACHINE\\SOFTWARE\\KelvaroSoft\\Arvik";
    }
    void aKeyThatCannotBeCreatedReportsAndStaysOpen()
    {
        QFETCH(QString, missing);
        QFETCH(QString, named);
        // The folder that holds the key's file stands for the parent key here; it is removed so
        // each row can block it in its own way.
        const QString parent = QFileInfo(key().fileName()).absolutePath();
        QDir(parent).removeRecursively();
        if (missing == QLatin1String("parent")) {
            // A file where the parent key's folder should be.
            QFile f(parent);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // The parent is there, but no key can be made in its place: it leads nowhere.
            QVERIFY(QDir().mkpath(parent));
            QVERIFY(QFile::link(TestEnv::instance().root() + QStringLiteral("/no-such-folder/Arvik.conf"),
                                key().fileName()));
        }
        ModalHelper boxes;
        open();
        QTest::mouseClick(button("btMod"), Qt::LeftButton);
        QTest::mouseClick(button("btOk"), Qt::LeftButton);
        QCOMPARE(boxes.boxes().size(), 1);
        // The key, and what stands for it here: the folder of the parent key, the file of the key.
        const QString place = missing == QLatin1String("parent") ? parent : key().fileName();
        // Unlike the rights message, the text names the key and the path standing for it, and the
        // caption is ApplicationTitle().
        QCOMPARE(boxes.boxes().at(0).text, QStringLiteral("Failed to create key %1 (%2)").arg(named, place));
        QCOMPARE(boxes.boxes().at(0).caption, ApplicationTitle());
        QVERIFY(dialog->isVisible());
        QVERIFY(!key().exists());
        // The file, the link and the folder put in place above are removed, so no blocked path is
        // left behind for later tests.
        QFile::remove(key().fileName());
        QFile::remove(parent);
        QDir(parent).removeRecursively();
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    // QApplication is used here rather than QCoreApplication because the dialog is a widget.
    QApplication app(argc, argv);
    TestDbPara t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_dbpara.moc"
