// The string cipher that keeps the stored database login and password.

#include "core/platform/Cipher.h"
#include "core/startup/unGlobal.h"
#include "fixture/TestEnv.h"

#include <QFile>
#include <QtTest>

// Checks that BeSecrectStr and DeSecrectStr give back the text they were given, that their tokens
// can be stored as settings strings, and how they behave when the key file or the token is
// unreadable.
class TestCipher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before each test function and each data row, so every test starts from the
    // state TestEnv::reset sets up, whatever an earlier test did to the key file.
    void init() { TestEnv::instance().reset(); }

    // The rows cover empty text, plain ASCII, quotes and separators, non-Latin text, and a
    // 5000-character string.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("sa");
        QTest::newRow("punctuation") << QStringLiteral("p@ss w'o\"rd;=%");
        QTest::newRow("chinese") << QStringLiteral("数据库管理员密码");
        QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        const QString token = BeSecrectStr(plain);
        QCOMPARE(DeSecrectStr(token), plain);
        // Storable as a settings string that readers trim before deciphering.
        QVERIFY(!token.isEmpty());
        // Settings readers trim a stored value, so a token that began or ended with blanks would
        // decipher differently once read back.
        QCOMPARE(token.trimmed(), token);
        QVERIFY(!token.contains(QChar(0)));
        // Every character must fall between 33 and 126, so a token holds no blank, no control
        // character and nothing outside ASCII.
        for (const QChar c : token)
            QVERIFY(c.unicode() > 32 && c.unicode() < 127);
        // Texts of fewer than 3 characters, such as "sa", may turn up in a token by chance, so
        // only longer texts must not appear in their own token.
        QVERIFY(!token.contains(plain) || plain.isEmpty() || plain.size() < 3);
    }

    void sameTextEnciphersDifferentlyEachTime()
    {
        // The two tokens for the same text differ, so a stored token does not show whether two
        // stored values are equal.
        QVERIFY(BeSecrectStr(QStringLiteral("secret")) != BeSecrectStr(QStringLiteral("secret")));
    }

    void anUnreadableKeyIsNeverReplaced()
    {
        const QString token = BeSecrectStr(QStringLiteral("a"));
        QFile key(Platform::CipherKeyFile());
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write("too short");
        key.close();
        // Once the key file holds something that is not a key, enciphering throws
        // std::runtime_error instead of writing a new key over it, while deciphering gives empty
        // text.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BeSecrectStr(QStringLiteral("b")));
        QCOMPARE(DeSecrectStr(token), QString());
        QVERIFY(key.open(QIODevice::ReadOnly));
        QCOMPARE(key.readAll(), QByteArray("too short"));
    }

    void keyIsCreatedOnceReadableByOwnerAndGroupOnly()
    {
        const QString token = BeSecrectStr(QStringLiteral("a"));
        QFile key(Platform::CipherKeyFile());
        QVERIFY(key.exists());
        // Only read, write and execute for others and write for the group are masked, so the key
        // may still be readable by its group.
        QCOMPARE(key.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther |
                                      QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        // The second call reuses the key the first one made, which is why the earlier token still
        // deciphers.
        BeSecrectStr(QStringLiteral("b"));
        QCOMPARE(DeSecrectStr(token), QStringLiteral("a"));
    }

    void unreadableTokensGiveEmptyText_data()
    {
        QTest::addColumn<QString>("token");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain text") << QStringLiteral("sa");
        QTest::newRow("not base64") << QStringLiteral("@@@@ ####");
        QTest::newRow("short base64") << QStringLiteral("AAAA");
        QTest::newRow("chinese") << QStringLiteral("密码");
        QTest::newRow("random base64") << QString::fromLatin1(QByteArray(80, 'Z').toBase64());
    }
    void unreadableTokensGiveEmptyText()
    {
        QFETCH(QString, token);
        // A key exists first, so the empty result comes from the token and not from a missing key.
        BeSecrectStr(QStringLiteral("make sure a key exists"));
        QCOMPARE(DeSecrectStr(token), QString());
    }

    void tamperedTokenGivesEmptyText()
    {
        QString token = BeSecrectStr(QStringLiteral("password"));
        QByteArray raw = QByteArray::fromBase64(token.toLatin1());
        // Flipping only the lowest bit of the last byte is enough for deciphering to give empty
        // text.
        raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 1);
        QCOMPARE(DeSecrectStr(QString::fromLatin1(raw.toBase64())), QString());
    }

    void tokenOfAnotherKeyGivesEmptyText()
    {
        const QString token = BeSecrectStr(QStringLiteral("password"));
        // Without the key file, the token can no longer be read and gives empty text.
        QFile::remove(Platform::CipherKeyFile());
        QCOMPARE(DeSecrectStr(token), QString());
    }
};

int main(int argc, char **argv)
{
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    TestCipher t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cipher.moc"
