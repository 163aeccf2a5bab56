// Per-user settings and help pages.

#include "fixture/TestEnv.h"
#include "platform/Registry.h"
#include "startup/unGlobal.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>
#include <QtTest>

// Stands for the desktop's default handler of file addresses.
class PageCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

class TestUserSettings : public QObject
{
    Q_OBJECT
    PageCatcher catcher;
    static Platform::RegistryKey key()
    {
        return Platform::RegistryKey(Platform::Hive::CurrentUser, QStringLiteral("Arvik"));
    }

private Q_SLOTS:
    void initTestCase() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init()
    {
        TestEnv::instance().reset();
        catcher.opened.clear();
    }

    void readingAMissingKeyGivesEmptyAndCreatesNothing()
    {
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QString());
        QCOMPARE(ReadUserSetting(QStringLiteral("WIN_ZOOM_RATE_")), QString());
        QVERIFY(!key().exists());
        QVERIFY(!QDir(TestEnv::instance().userDir() + QStringLiteral("/KelvaroSoft")).exists());
    }

    void writeStoresExactlyAndReadTrims_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain") << "Yes"
                               << "Yes";
        QTest::newRow("blanks kept in the store, trimmed on read") << "  Yes "
                                                                   << "Yes";
        QTest::newRow("control characters") << "\t15\r\n"
                                            << "15";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("chinese") << " 是 "
                                 << "是";
        QTest::newRow("comma and equals") << "a,b=c"
                                          << "a,b=c";
    }
    void writeStoresExactlyAndReadTrims()
    {
        QFETCH(QString, written);
        QFETCH(QString, read);
        WriteUserSetting(QStringLiteral("ZHIWEN"), written);
        QVERIFY(key().exists());
        QCOMPARE(key().readString(QStringLiteral("ZHIWEN")), written);
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), read);
        QCOMPARE(ReadUserSetting(QStringLiteral("OTHER")), QString());
    }

    void letterCaseIsKept()
    {
        WriteUserSetting(QStringLiteral("ZHIWEN"), QStringLiteral("yes"));
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QStringLiteral("yes"));
        QVERIFY(ReadUserSetting(QStringLiteral("ZHIWEN")) != QStringLiteral("Yes"));
    }

    void machineWideValuesAreNotSeenAsPerUser()
    {
        TestEnv::instance().writeMachineSettings(QStringLiteral("Arvik"), QStringLiteral("[General]\nZHIWEN=Yes\n"));
        WriteUserSetting(QStringLiteral("OTHER"), QStringLiteral("1"));
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QString());
    }

    void aValueOfAnotherTypeRaises()
    {
        TestEnv::instance().writeUserSettings(QStringLiteral("Arvik"),
                                              QStringLiteral("[General]\nZHIWEN=@ByteArray(Yes)\n"));
        QVERIFY_THROWS_EXCEPTION(Platform::RegistryError, ReadUserSetting(QStringLiteral("ZHIWEN")));
    }

    void aKeyThatCannotBeCreatedRaises()
    {
        const QString folder = TestEnv::instance().userDir() + QStringLiteral("/KelvaroSoft");
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(Platform::RegistryError,
                                 WriteUserSetting(QStringLiteral("ZHIWEN"), QStringLiteral("No")));
        QFile::remove(folder);
    }

    void aKeyThatCannotBeOpenedIsPassedOverSilently()
    {
        QDir().mkpath(key().fileName()); // a folder where the key's file should be
        WriteUserSetting(QStringLiteral("ZHIWEN"), QStringLiteral("No"));
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QString());
    }

    void helpPageOpensOnlyOnCtrlF1_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier) << true;
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Shift+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Ctrl+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+F2") << int(Qt::Key_F2) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl (keypad flag) +F1")
            << int(Qt::Key_F1) << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
    }
    void helpPageOpensOnlyOnCtrlF1()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        QCOMPARE(ShowHelpPage(key, Qt::KeyboardModifiers(modifiers), QStringLiteral("ArvikHelp\\ch_6_10.htm")), opens);
        QCOMPARE(catcher.opened.size(), opens ? 1 : 0);
    }

    void helpPageResolvesAgainstTheCurrentFolderWithEitherSeparator_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("backslash") << "ArvikHelp\\ch_6_3.htm";
        QTest::newRow("slash") << "ArvikHelp/ch_6_3.htm";
    }
    void helpPageResolvesAgainstTheCurrentFolderWithEitherSeparator()
    {
        QFETCH(QString, name);
        const QString old = QDir::currentPath();
        QDir::setCurrent(TestEnv::instance().root());
        // A missing page still counts as opened: the handler's answer is not looked at.
        QVERIFY(ShowHelpPage(Qt::Key_F1, Qt::ControlModifier, name));
        QDir::setCurrent(old);
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.at(0),
                 QUrl::fromLocalFile(TestEnv::instance().root() + QStringLiteral("/ArvikHelp/ch_6_3.htm")));
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QGuiApplication app(argc, argv);
    TestUserSettings t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_usersettings.moc"
