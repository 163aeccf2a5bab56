// Reader identity: the password digest, cutting a reader code and the reader-id lookup.

#include "core/db/DbError.h"
#include "core/db/SqlQuery.h"
#include "core/platform/Gbk.h"
#include "core/startup/GlobalSql.h"
#include "core/startup/unGlobal.h"
#include "fixture/TestEnv.h"

#include <QCoreApplication>
#include <QtTest>

// Each private slot is a test function run by QTest::qExec, and a slot named with a _data suffix
// fills the rows for the slot of the same name; the whole-table drops and row inserts below rely
// on init and cleanup around each test.
class TestIdentity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tests insert readers and some drop lib_people, so each test counts on starting from the
    // environment's reset state rather than on what an earlier test left behind.
    void init() { TestEnv::instance().reset(); }
    // Tests that connect leave a connection open; dropping it here keeps one test's session out of
    // the next.
    void cleanup() { TestEnv::instance().disconnect(); }

    // --- digest -------------------------------------------------------------------------
    void digest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        QTest::newRow("worked example") << "abc"
                                        << "JehoXwxclEDQ";
        // The empty password and a single blank share one expected digest, which pins that empty
        // input is handled exactly like " ".
        QTest::newRow("empty is a blank") << ""
                                          << "cyqo5iIcWWkQ";
        QTest::newRow("a blank") << " "
                                 << "cyqo5iIcWWkQ";
        QTest::newRow("digits") << "123456"
                                << "kaRCtCmwcS39";
        QTest::newRow("operator") << "8888"
                                  << "59wGEOSAaSim";
    }
    void digest()
    {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        // PassDigestOn is process-wide and digestOffReturnsTheInput turns it off, so every digest
        // test sets it itself instead of relying on test order.
        PassDigestOn = true;
        QCOMPARE(MakePassDigest(password), digest);
    }

    void digestOffReturnsTheInput_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks kept") << " Ab c ";
        // With the digest off, blanks around the text and non-ASCII characters come back
        // untouched, so no trimming or encoding happens on that path.
        QTest::newRow("chinese") << "密码";
    }
    void digestOffReturnsTheInput()
    {
        QFETCH(QString, password);
        PassDigestOn = false;
        QCOMPARE(MakePassDigest(password), password);
    }

    void digestProperties()
    {
        PassDigestOn = true;
        const QString alphabet = QStringLiteral("1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstyvwxyz");
        // The samples cover one byte, mixed case, two-byte characters, a 100-character input and
        // control characters; each must still give exactly 12 characters from the alphabet.
        const QStringList samples{QStringLiteral("a"), QStringLiteral("Password1"), QStringLiteral("密码"),
                                  QString(100, QLatin1Char('z')), QStringLiteral("\x7f\x01")};
        for (const QString &p : samples) {
            const QString d = MakePassDigest(p);
            QCOMPARE(d.size(), 12);
            QVERIFY(!d.contains(QLatin1Char('u')));
            for (const QChar c : d)
                QVERIFY(alphabet.contains(c));
        }
        // Letter case and blanks count; only the first 24 bytes do.
        QVERIFY(MakePassDigest(QStringLiteral("abc")) != MakePassDigest(QStringLiteral("ABC")));
        QVERIFY(MakePassDigest(QStringLiteral("abc")) != MakePassDigest(QStringLiteral(" abc")));
        const QString head(24, QLatin1Char('k'));
        QCOMPARE(MakePassDigest(head + QStringLiteral("one")), MakePassDigest(head + QStringLiteral("two")));
        // A 24-byte head alone and the same head with one more byte give one digest, so a 25th
        // byte plays no part either.
        QCOMPARE(MakePassDigest(head), MakePassDigest(head + QStringLiteral("x")));
    }

    void digestWorksOnGbkBytes()
    {
        PassDigestOn = true;
        // "密" is two GBK bytes (C3 DC); the digest must equal that of the same bytes spelt
        // out, so the digest of the text differs from any one-byte reading of it.
        QCOMPARE(Platform::ToGbk(QStringLiteral("密")), QByteArray("\xC3\xDC"));
        // The digest is taken over the GBK bytes checked just above, so any change to the
        // text-to-bytes conversion changes every non-ASCII digest.
        QCOMPARE(MakePassDigest(QStringLiteral("密")), QStringLiteral("03Maai295SgQ"));
    }

    void twelveBytePasswordIsFilledOnce()
    {
        // 12 bytes grow to 12 + 1 + 12 = 25 and keep 24: the 13th byte is the filler, so the
        // first pair multiplies byte 1 by the filler.
        PassDigestOn = true;
        const QString p = QStringLiteral("ABCDEFGHIJKL");
        const QString d = MakePassDigest(p);
        // With 'A' = 65 the product is 7 * 1 * 65 * 2 = 910, and 910 % 62 = 42, which picks 'g'
        // (digits 0-9, uppercase 10-35, lowercase from 36), so the first digest character must be
        // 'g'.
        const int v = 7 * 1 * 'A' * 2;
        QCOMPARE(d.at(0), QStringLiteral("1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstyvwxyz").at(v % 62));
    }

    // --- cutting ------------------------------------------------------------------------
    void cut_data()
    {
        // max goes to JSPara.MaxCardBarLen and cutRight to JSPara.CardCutRight; a zero cutRight
        // keeps the tail of a long code and any nonzero value keeps the head.
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("cutRight");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cut");
        // Eleven characters with a limit of 9 lose the first two, giving "CDEFGHIJK".
        QTest::newRow("11 chars keep the tail") << 9 << 0 << "ABCDEFGHIJK"
                                                << "CDEFGHIJK";
        QTest::newRow("11 chars keep the head") << 9 << 1 << "ABCDEFGHIJK"
                                                << "ABCDEFGHI";
        QTest::newRow("exactly 9 stays") << 9 << 0 << "123456789"
                                         << "123456789";
        QTest::newRow("blanks removed before measuring") << 9 << 0 << "  123456789 \t"
                                                         << "123456789";
        QTest::newRow("shorter stays") << 9 << 1 << "12"
                                       << "12";
        QTest::newRow("zero max empties") << 0 << 0 << "123"
                                          << "";
        QTest::newRow("negative max empties") << -3 << 1 << "123"
                                              << "";
        QTest::newRow("blanks only") << 9 << 0 << "    "
                                     << "";
        // Lengths are counted in GBK bytes: "张三丰" is 6 bytes, so a limit of 4 keeps two
        // characters.
        QTest::newRow("chinese counts two bytes") << 4 << 1 << "张三丰"
                                                  << "张三";
        // A limit of 5 would end inside "丰", so the head cut stops at 4 bytes instead.
        QTest::newRow("head cut never splits a character") << 5 << 1 << "张三丰"
                                                           << "张三";
        // "A张三丰" is 7 bytes; keeping the last 5 would start in the middle of "张", so only the 4
        // bytes of "三丰" remain.
        QTest::newRow("tail cut never splits a character") << 5 << 0 << "A张三丰"
                                                           << "三丰";
        // "张三A1" is 6 bytes; the last 5 would begin on the second byte of "张", so it is dropped,
        // leaving 4 bytes.
        QTest::newRow("mixed tail") << 5 << 0 << "张三A1"
                                    << "三A1";
        QTest::newRow("quotes are just text") << 20 << 0 << "' or '1'='1"
                                              << "' or '1'='1";
        QTest::newRow("nonzero cut flag of any value") << 3 << 7 << "ABCDE"
                                                       << "ABC";
    }
    void cut()
    {
        QFETCH(int, max);
        QFETCH(int, cutRight);
        QFETCH(QString, code);
        QFETCH(QString, cut);
        // Both settings are process-wide and read by CutCardCode, so every row sets both rather
        // than inheriting the previous row's values.
        JSPara.MaxCardBarLen = max;
        JSPara.CardCutRight = cutRight;
        QCOMPARE(CutCardCode(code), cut);
    }

    // --- lookup -------------------------------------------------------------------------
    void lookup_data()
    {
        // code is the already cut code, raw the code as read; found is the expected reader id, or
        // the code itself when nothing matches.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("found");
        // Fixture readers: R1 has card C1 and identity S1; R2 has card R3 (another reader's id)
        // and identity C1; R3 has identity R1.
        QTest::newRow("0: no lookup") << 0 << "C1"
                                      << "C1"
                                      << "C1";
        QTest::newRow("11: no lookup") << 11 << "C1"
                                       << "C1"
                                       << "C1";
        QTest::newRow("-1: no lookup") << -1 << "C1"
                                       << "C1"
                                       << "C1";
        QTest::newRow("1 Y hit") << 1 << "C1"
                                 << "C1"
                                 << "R1";
        // No reader has card number R2, and mode 1 probes only cards, so R2 comes back as the code
        // rather than as a reader id.
        QTest::newRow("1 Y miss gives the cut code") << 1 << "R2"
                                                     << "R2"
                                                     << "R2";
        // Card R3 belongs to reader R2, and the card probe runs before the id probe, so the
        // existing reader R3 loses.
        QTest::newRow("2 Y first") << 2 << "R3"
                                   << "R3"
                                   << "R2";
        QTest::newRow("2 then I") << 2 << "R1"
                                  << "R1"
                                  << "R1";
        QTest::newRow("2 then S") << 2 << "S1"
                                  << "S1"
                                  << "R1";
        QTest::newRow("3 Y before S") << 3 << "C1"
                                      << "C1"
                                      << "R1";
        QTest::newRow("4 S only") << 4 << "C1"
                                  << "C1"
                                  << "R2";
        // R2 is a reader id, but mode 4 probes identity numbers only, so no match is made and the
        // code itself returns.
        QTest::newRow("4 S does not look at ids") << 4 << "R2"
                                                  << "R2"
                                                  << "R2";
        // The identity number R1 belongs to reader R3, and that probe comes first, so reader R1
        // itself is passed over.
        QTest::newRow("5 S first") << 5 << "R1"
                                   << "R1"
                                   << "R3";
        QTest::newRow("6 S before Y") << 6 << "C1"
                                      << "C1"
                                      << "R2";
        // Lower-case "r3" finds reader R3, and the id is returned as stored, not as typed.
        QTest::newRow("7 I first, as stored") << 7 << "r3"
                                              << "r3"
                                              << "R3";
        QTest::newRow("7 then Y") << 7 << "C1"
                                  << "C1"
                                  << "R1";
        QTest::newRow("8 I before S") << 8 << "R1"
                                      << "R1"
                                      << "R1";
        QTest::newRow("9 I, Y, S") << 9 << "S1"
                                   << "S1"
                                   << "R1";
        QTest::newRow("10 I, S, Y") << 10 << "C1"
                                    << "C1"
                                    << "R2";
        // Reader R4's card is LONGCARD1, so the card probe matches on the raw code, not on the cut
        // code CARD1.
        QTest::newRow("long raw code finds the card") << 1 << "CARD1"
                                                      << "LONGCARD1"
                                                      << "R4";
        // The id probe matches R4 from the cut code; the raw "XXR4" is no reader id.
        QTest::newRow("id probe uses the cut code") << 7 << "R4"
                                                    << "XXR4"
                                                    << "R4";
        // A code of blanks gives an empty result without any query, whatever the raw code holds.
        QTest::newRow("empty code, no query") << 2 << "  "
                                              << "C1"
                                              << "";
        // The quote text and the percent sign match no row and come back unchanged, so codes are
        // compared as plain text.
        QTest::newRow("quotes are a code, not SQL") << 2 << "' or '1'='1"
                                                    << "' or '1'='1"
                                                    << "' or '1'='1";
        QTest::newRow("percent is no wildcard") << 2 << "C%"
                                                << "C%"
                                                << "C%";
    }
    void lookup()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, raw);
        QFETCH(QString, found);
        auto &env = TestEnv::instance();
        env.sql("insert into lib_people (pe_id, pe_yktno, pe_shenfenzheng) values ('R1', 'C1', 'S1')");
        // The id is stored with trailing blanks, yet rows expecting R2 get it without them, so
        // returned ids carry no trailing blanks.
        env.sql("insert into lib_people (pe_id, pe_yktno, pe_shenfenzheng) values ('R2  ', 'R3', 'C1')");
        env.sql("insert into lib_people (pe_id, pe_yktno, pe_shenfenzheng) values ('R3', null, 'R1')");
        env.sql("insert into lib_people (pe_id, pe_yktno, pe_shenfenzheng) values ('R4', 'LONGCARD1', null)");
        // The rows are written before connecting, so the lookup's connection sees all four
        // readers.
        QVERIFY(env.connect());
        // Where no lookup is due, none may run: without the table it would fail.
        if (code.trimmed().isEmpty() || mode < 1 || mode > 10)
            env.sql("drop table lib_people");
        QCOMPARE(FindReaderId(code, raw, mode), found);
    }

    // The probes of each mode run in the mode's order and the first hit wins. A code that every
    // probe finds (under a different reader each), and codes that one probe misses, pin the
    // whole order of every mode.
    void lookupProbesInModeOrder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("order"); // I: reader id, Y: campus-card number, S: identity-card number
        // Entry mode - 1 lists the probes of that mode in the order they run.
        const char *const orders[] = {"Y", "YIS", "YS", "S", "SIY", "SY", "IY", "IS", "IYS", "ISY"};
        for (int mode = 1; mode <= 10; ++mode)
            QTest::addRow("mode %d", mode) << mode << QString::fromLatin1(orders[mode - 1]);
    }
    void lookupProbesInModeOrder()
    {
        QFETCH(int, mode);
        QFETCH(QString, order);
        auto &env = TestEnv::instance();
        // For each code K: the reader "K" itself, the reader "Y-K" with card K, the reader "S-K"
        // with identity K; the codes without I, Y or S lack that match.
        for (const char *code : {"ALL", "NOI", "NOY", "NOS"}) {
            const QString k = QString::fromLatin1(code);
            if (k != QLatin1String("NOI"))
                env.sql("insert into lib_people (pe_id) values (?)", {k});
            if (k != QLatin1String("NOY"))
                env.sql("insert into lib_people (pe_id, pe_yktno) values (?, ?)", {QStringLiteral("Y-") + k, k});
            if (k != QLatin1String("NOS"))
                env.sql("insert into lib_people (pe_id, pe_shenfenzheng) values (?, ?)", {QStringLiteral("S-") + k, k});
        }
        QVERIFY(env.connect());
        for (const char *code : {"ALL", "NOI", "NOY", "NOS"}) {
            const QString k = QString::fromLatin1(code);
            // Walk the mode's probes, skip the one this code has no match for, and stop at the
            // first left; for example, mode 2 ("YIS") with NOY skips Y and expects the reader NOY
            // itself.
            QString expected = k; // nothing found: the code itself
            for (const QChar probe : order) {
                // For "NOI", "NOY" and "NOS" this is true for exactly the probe the fixture gave
                // no match for.
                if (k == QLatin1String("NO") + probe)
                    continue;
                expected = probe == QLatin1Char('I') ? k : QString(probe) + QLatin1Char('-') + k;
                break;
            }
            QCOMPARE(FindReaderId(k, k, mode), expected);
        }
    }

    void aQueryKeepsItsRowAndReleasesTheDatabase()
    {
        // The first row stays readable while other statements use the connection: SQL Server
        // serves one pending result per connection, so none may be left pending.
        auto &env = TestEnv::instance();
        env.sql("insert into lib_people (pe_id, pe_name) values ('R1', 'one'), ('R2', 'two')");
        QVERIFY(env.connect());
        SqlQuery first;
        first.open(GlobalSql::ReaderById, {QStringLiteral("R1")});
        // A result left pending would hold a read lock: this write from another connection
        // would then fail.
        env.sql("update lib_people set pe_name = 'changed'");
        SqlQuery second;
        second.open(GlobalSql::ReaderById, {QStringLiteral("R2")});
        // Both rows are read only after the other statements have run, so a query's first row has
        // to stay readable after it opens.
        QCOMPARE(first.text("pe_id"), QStringLiteral("R1"));
        QCOMPARE(second.text("pe_id"), QStringLiteral("R2"));
    }

    void aColumnIsFoundByItsNameWhateverHoldsTheName()
    {
        // Callers name columns with literals, but a name may also come from a buffer that
        // later holds another name, in other letters.
        auto &env = TestEnv::instance();
        env.sql("insert into lib_people (pe_id, pe_yktno) values ('R1', 'C1')");
        QVERIFY(env.connect());
        SqlQuery q;
        q.open(GlobalSql::ReaderIdByCardNo, {QStringLiteral("C1")});
        // One buffer holds each column name in turn, so a name must be usable after its text has
        // been overwritten.
        char name[16];
        for (const auto &[column, expected] : {std::pair{"pe_id", "R1"}, std::pair{"pe_yktno", "C1"},
                                               std::pair{"PE_ID", "R1"}, std::pair{"Pe_YktNo", "C1"}}) {
            qstrcpy(name, column);
            QCOMPARE(q.text(name), QLatin1String(expected));
        }
        // pe_name is not among the columns of this query, so asking for it throws DbError instead
        // of yielding an empty value.
        qstrcpy(name, "pe_name");
        QVERIFY_THROWS_EXCEPTION(DbError, q.value(name));
    }

    void lookupFailurePassesToTheCaller()
    {
        auto &env = TestEnv::instance();
        QVERIFY(env.connect());
        // The table is dropped after connecting, so the lookup's query itself fails; the DbError
        // must reach the caller, not be turned into a miss.
        env.sql("drop table lib_people");
        QVERIFY_THROWS_EXCEPTION(DbError, FindReaderId(QStringLiteral("X"), QStringLiteral("X"), 1));
    }
};

int main(int argc, char **argv)
{
    // TestEnv::setUpProcess runs before the application object exists; QTest::qExec then runs the
    // slots in their declared order.
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    TestIdentity t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_identity.moc"
