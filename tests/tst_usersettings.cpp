// Per-user settings: the per-user key, read trimmed, written exactly, never created by a read.

#include "core/platform/Registry.h"
#include "core/startup/unGlobal.h"
#include "fixture/TestEnv.h"

#include <QDir>
#include <QtTest>

class TestUserSettings : public QObject
{
    Q_OBJECT
    static Platform::RegistryKey key()
    {
        // The per-user key under the CurrentUser hive that the tests read back directly to compare
        // with ReadUserSetting and WriteUserSetting.
        return Platform::RegistryKey(Platform::Hive::CurrentUser, QStringLiteral("Arvik"));
    }

private Q_SLOTS:
    // Each test starts from a fresh environment, so at first no per-user key exists.
    void init() { TestEnv::instance().reset(); }

    void readingAMissingKeyGivesEmptyAndCreatesNothing()
    {
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QString());
        QCOMPARE(ReadUserSetting(QStringLiteral("WIN_ZOOM_RATE_")), QString());
        // Reading must not create the key, or even its parent folder.
        QVERIFY(!key().exists());
        QVERIFY(!QDir(TestEnv::instance().userDir() + QStringLiteral("/KelvaroSoft")).exists());
    }

    // Values are stored exactly as written and trimmed on read, so "\t15\r\n" is kept as written
    // but reads back as "15".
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
        // A name that was never written reads as empty, even though the key now exists.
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
        // Writing OTHER makes the per-user key exist, so the read of ZHIWEN goes to a real key
        // that lacks the value, and the machine-wide Yes is not used.
        WriteUserSetting(QStringLiteral("OTHER"), QStringLiteral("1"));
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QString());
    }

    void aValueOfAnotherTypeRaises()
    {
        TestEnv::instance().writeUserSettings(QStringLiteral("Arvik"),
                                              QStringLiteral("[General]\nZHIWEN=@ByteArray(Yes)\n"));
        // @ByteArray marks a value of byte-array type rather than text, and reading it throws
        // RegistryError.
        QVERIFY_THROWS_EXCEPTION(Platform::RegistryError, ReadUserSetting(QStringLiteral("ZHIWEN")));
    }

    void aKeyThatCannotBeCreatedRaises_data()
    {
        QTest::addColumn<bool>("parentExists");
        QTest::newRow("its parent cannot be created") << false;
        QTest::newRow("it cannot be created below its parent") << true;
    }
    void aKeyThatCannotBeCreatedRaises()
    {
        QFETCH(bool, parentExists);
        const QString folder = TestEnv::instance().userDir() + QStringLiteral("/KelvaroSoft");
        // With a parent folder, the key's file is a link into a missing folder. Without one, a
        // plain file takes the parent folder's place.
        if (parentExists) {
            // The key's place leads into a folder that does not exist.
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::link(TestEnv::instance().root() + QStringLiteral("/no-such-folder/Arvik.conf"),
                                key().fileName()));
        } else {
            QFile blocker(folder); // a file where the parent's folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY_THROWS_EXCEPTION(Platform::RegistryError,
                                 WriteUserSetting(QStringLiteral("ZHIWEN"), QStringLiteral("No")));
        // The link, the blocking file and the folder are removed, so later tests are not affected
        // by them.
        QFile::remove(key().fileName());
        QFile::remove(folder);
        QDir(folder).removeRecursively();
    }

    void aKeyThatCannotBeOpenedIsPassedOverSilently()
    {
        // With a folder where the key's file should be, the write throws nothing and the read
        // gives empty.
        QDir().mkpath(key().fileName()); // a folder where the key's file should be
        WriteUserSetting(QStringLiteral("ZHIWEN"), QStringLiteral("No"));
        QCOMPARE(ReadUserSetting(QStringLiteral("ZHIWEN")), QString());
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    // setUpProcess runs before the application object is made, as in the other test programs.
    QCoreApplication app(argc, argv);
    TestUserSettings t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_usersettings.moc"
