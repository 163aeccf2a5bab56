// The receipt's data: how each field prints, which kind of slip a row makes, and the shared
// buffer written and read back in one transaction on the real ODBC connection.

#include "core/db/DbError.h"
#include "core/db/Dialect.h"
#include "core/db/SqlQuery.h"
#include "core/terminal/PinTiaoSql.h"
#include "core/terminal/Receipt.h"
#include "fixture/TestEnv.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Receipt;
using namespace Qt::StringLiterals;

namespace {

// Looks up a layout item by its name in Layout(), in the layout's order, so the first item of that
// name wins; an unknown name stops the whole test run through qFatal rather than returning a
// dangling reference.
const Item &item(const char *name)
{
    for (const Item &i : Layout())
        if (qstrcmp(i.name, name) == 0)
            return i;
    qFatal("no item %s", name);
}

QVariant none()
{
    return QVariant();
}

// Builds a local date-time from its parts; the data rows use it so each case reads as the printed
// date and time it expects.
QVariant at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// A row with one field set from the value (an invalid QVariant: NULL).
ReceiptRow rowWith(const QString &column, const QVariant &value)
{
    // Every row is given the sign-out type, the kind whose slip carries the end, minutes and
    // amount items (see bandRule), so the field under test is one that prints.
    ReceiptRow row;
    row.ptType = QStringLiteral("签退");
    const auto number = [&value] { return value.isValid() ? std::optional(value.toDouble()) : std::nullopt; };
    // An invalid QVariant gives an invalid QDateTime through toDateTime, which is how a NULL begin
    // or end date reaches the row.
    if (column == u"pt_bdate")
        row.ptBDate = value.toDateTime();
    else if (column == u"pt_edate")
        row.ptEDate = value.toDateTime();
    else if (column == u"pt_times")
        row.ptTimes = number();
    else if (column == u"pt_amount")
        row.ptAmount = number();
    else
        qFatal("unknown column");
    return row;
}

// Maps each of the four columns to the layout item that prints it; any other column falls through
// to the amount item, so callers pass only these four.
const char *itemOf(const QString &column)
{
    if (column == u"pt_bdate")
        return "QRDBText6";
    if (column == u"pt_edate")
        return "qedEnd";
    if (column == u"pt_times")
        return "qedTime";
    return "qedAmount";
}

// A sign-in moment with hours, minutes and seconds all non-zero, so the stored text must carry the
// full time and cannot be cut to a date as midnight would be.
const QDateTime signInTime(QDate(2026, 3, 5), QTime(8, 7, 9));

// The buffer's rows as the database holds them, for checks outside the program's connection.
QList<QStringList> bufferRows()
{
    // A connection of its own, named "check", reads the file directly, so what it sees is only
    // what the program's connection has committed.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(TestEnv::instance().databaseFile());
    QList<QStringList> rows;
    {
        if (!db.open())
            qFatal("cannot open the test database");
        QSqlQuery q(db);
        q.exec(QStringLiteral("select pt_id, pt_name, pt_type, pt_bdate, pt_edate, pt_roomid, pt_termno, pt_times, "
                              "pt_amount from lib_prtpingtiao order by rowid"));
        while (q.next()) {
            QStringList row;
            // Nine values, in the order of the select list; NULL is written as the text "NULL" so
            // it differs from an empty string.
            for (int i = 0; i < 9; ++i)
                row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << row;
        }
    }
    // The handle is dropped before removeDatabase so no copy of the connection is left in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

void addBufferRow(const QString &id)
{
    // A sign-out row whose values all differ from anything a fill writes, so a field the fill
    // leaves alone would show up in the checks.
    TestEnv::instance().sql("insert into lib_prtpingtiao values (?, '旧读者', '签退', '2020-01-01 10:00:00', "
                            "'2020-01-01 11:00:00', 7, '12', 60, 1.2)",
                            {id});
}

// A fresh database with two rooms; the buffer holds the rows given.
void setUpBuffer(const QStringList &ids)
{
    // Rooms 1 and 2 exist; the tests use room 9 for an id with no room behind it.
    auto &env = TestEnv::instance();
    env.reset();
    env.sql("insert into lib_arvik values (1, '测试阅览室', '127.0.0.1')");
    env.sql("insert into lib_arvik values (2, '第二阅览室', '127.0.0.2')");
    for (const QString &id : ids)
        addBufferRow(id);
}

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test connects on its own, so the connection is closed after every one, whether it
    // passed or failed.
    void cleanup() { TestEnv::instance().disconnect(); }

    // --- how the fields print ------------------------------------------------------------
    void fieldTexts_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date and time") << "pt_bdate" << at(2026, 3, 5, 8, 7, 9) << "2026-03-05 08:07:09";
        QTest::newRow("hours on the 24-hour clock")
            << "pt_bdate" << at(2026, 12, 31, 23, 59, 59) << "2026-12-31 23:59:59";
        // A time of exactly 00:00:00 prints the date alone; one second later the time is printed
        // again.
        QTest::newRow("midnight prints the date alone") << "pt_bdate" << at(2026, 3, 5, 0, 0, 0) << "2026-03-05";
        QTest::newRow("a second after midnight") << "pt_bdate" << at(2026, 3, 5, 0, 0, 1) << "2026-03-05 00:00:01";
        QTest::newRow("NULL begin prints nothing") << "pt_bdate" << none() << "";
        QTest::newRow("end time") << "pt_edate" << at(2026, 3, 5, 12, 30, 0) << "2026-03-05 12:30:00";
        QTest::newRow("end at midnight") << "pt_edate" << at(2026, 3, 6, 0, 0, 0) << "2026-03-06";
        QTest::newRow("NULL end prints nothing") << "pt_edate" << none() << "";
        // Minutes print without trailing zeros: 35.0 gives "35", 2.5 gives "2.5".
        QTest::newRow("no minutes") << "pt_times" << QVariant(0.0) << "0";
        QTest::newRow("whole minutes") << "pt_times" << QVariant(35.0) << "35";
        QTest::newRow("part of a minute") << "pt_times" << QVariant(2.5) << "2.5";
        QTest::newRow("many minutes") << "pt_times" << QVariant(1440.0) << "1440";
        QTest::newRow("NULL minutes print nothing") << "pt_times" << none() << "";
        // Amounts have no leading zero before the point: 0.0 gives ".00" and 0.5 gives ".50",
        // while 1.0 gives "1.00".
        QTest::newRow("no amount") << "pt_amount" << QVariant(0.0) << ".00";
        QTest::newRow("half a yuan") << "pt_amount" << QVariant(0.5) << ".50";
        QTest::newRow("a yuan") << "pt_amount" << QVariant(1.0) << "1.00";
        QTest::newRow("thousands grouped") << "pt_amount" << QVariant(1234.5) << "1,234.50";
        QTest::newRow("millions, rounded to the fen") << "pt_amount" << QVariant(1234567.891) << "1,234,567.89";
        // Rounding to two places happens before grouping: 999.999 rounds to 1000.00, which then
        // gains its separator as "1,000.00".
        QTest::newRow("rounding carries into a group") << "pt_amount" << QVariant(999.999) << "1,000.00";
        QTest::newRow("large amount") << "pt_amount" << QVariant(123456789012.0) << "123,456,789,012.00";
        QTest::newRow("credit") << "pt_amount" << QVariant(-1234.5) << "-1,234.50";
        QTest::newRow("credit below a yuan") << "pt_amount" << QVariant(-0.5) << "-.50";
        // A credit that rounds to zero loses its minus sign: -0.001 prints ".00", not "-.00".
        QTest::newRow("credit that rounds to nothing") << "pt_amount" << QVariant(-0.001) << ".00";
        QTest::newRow("NULL amount prints nothing") << "pt_amount" << none() << "";
    }
    void fieldTexts()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // The row holds only the one field under test, so the text comes from that field and the
        // item alone.
        QCOMPARE(ItemText(item(itemOf(column)), rowWith(column, value)), text);
    }

    // --- which slip a row makes ----------------------------------------------------------
    void bandRule_data()
    {
        // The items every slip prints, in layout order.
        const QStringList common{u"qlbTitle"_s, u"QRDBText8"_s, u"QRLabel1"_s,  u"QRDBText1"_s, u"QRDBText4"_s,
                                 u"QRLabel2"_s, u"QRDBText5"_s, u"QRDBText2"_s, u"QRLabel3"_s,  u"QRDBText6"_s};
        // A sign-out slip adds the end date, minutes and amount items with their labels.
        const QStringList full = common + QStringList{u"qlbEnd"_s, u"qedEnd"_s,    u"qlbTime"_s, u"qedTime"_s,
                                                      u"qlbFen"_s, u"qedAmount"_s, u"qlbYuan"_s};
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("printed");
        // Only the exact sign-in type makes the short slip, which adds the bottom line; every
        // other type, the empty one included, falls to the sign-out slip.
        QTest::newRow("sign-in") << "签到"
                                 << "欢迎光临电子阅览室 >>>" << common + QStringList{u"qlbBottom"_s};
        QTest::newRow("sign-out") << "签退"
                                  << "欢迎再次光临电子阅览室" << full;
        QTest::newRow("empty type") << ""
                                    << "欢迎再次光临电子阅览室" << full;
        // The type is compared exactly as the column gives it.
        QTest::newRow("sign-in padded with a blank") << "签到 "
                                                     << "欢迎再次光临电子阅览室" << full;
        QTest::newRow("half of the word") << "签"
                                          << "欢迎再次光临电子阅览室" << full;
    }
    void bandRule()
    {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QStringList, printed);
        ReceiptRow row;
        row.ptType = type;
        // The title is chosen from the row's type by the same rule as the items.
        QCOMPARE(ItemText(item("qlbTitle"), row), title);
        QStringList names;
        // The names are collected in layout order, so the comparison checks the order as well as
        // the set.
        for (const Item &i : Layout())
            if (ItemPrints(i, KindOf(type)))
                names << QLatin1String(i.name);
        QCOMPARE(names, printed);
    }

    // --- the buffer ----------------------------------------------------------------------
    void fillWritesTheSignInAndReadsItBack_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("roomId");
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("roomName");
        QTest::newRow("plain") << "1001"
                               << "张三" << 1 << "1001"
                               << "张三"
                               << "测试阅览室";
        QTest::newRow("a quote in the name") << "1002"
                                             << "O'Brien" << 2 << "1002"
                                             << "O'Brien"
                                             << "第二阅览室";
        // The id and the name carry quotes that would close a spliced string; they come back
        // unchanged and the type stays the sign-in type, so the values are bound, not pasted into
        // the SQL.
        QTest::newRow("quotes that would end the statement") << "R'1"
                                                             << "x', pt_type='签退" << 1 << "R'1"
                                                             << "x', pt_type='签退"
                                                             << "测试阅览室";
        // Blanks, tabs and other control characters are trimmed from both ends of the id and the
        // name before they are written.
        QTest::newRow("blanks and control characters trimmed") << " \t1003 "
                                                               << "\t李四  " << 1 << "1003"
                                                               << "李四"
                                                               << "测试阅览室";
        // Room 9 has no row in lib_arvik, so the room name is expected to be a null string, not
        // merely an empty one.
        QTest::newRow("a room id without room") << "1004"
                                                << "王五" << 9 << "1004"
                                                << "王五" << QString();
    }
    void fillWritesTheSignInAndReadsItBack()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(int, roomId);
        QFETCH(QString, storedId);
        QFETCH(QString, storedName);
        QFETCH(QString, roomName);
        auto &env = TestEnv::instance();
        setUpBuffer({QStringLiteral("old")});
        QVERIFY(env.connect());

        // The buffer holds one old sign-out row; the fill overwrites it with this sign-in, and the
        // read gives back what was written.
        const QList<ReceiptRow> rows = FillAndReadReceipt(id, name, signInTime, roomId);

        // The fill rewrites the row that was there and adds none, so one old row gives one row
        // back.
        QCOMPARE(rows.size(), 1);
        const ReceiptRow &r = rows.first();
        QCOMPARE(r.ptId, storedId);
        QCOMPARE(r.ptName, storedName);
        QCOMPARE(r.ptType, QStringLiteral("签到"));
        QCOMPARE(r.ptBDate, signInTime);
        QCOMPARE(r.ptEDate, signInTime);
        QCOMPARE(r.arName, roomName);
        // QCOMPARE treats a null and an empty QString as equal, so nullness is checked on its own.
        QCOMPARE(r.arName.isNull(), roomName.isNull());
        // The computer field is written as a fixed text, and the minutes and amount as zero, for
        // every sign-in.
        QCOMPARE(r.ptTermNo, QStringLiteral("空机"));
        QCOMPARE(r.ptTimes, std::optional(0.0));
        QCOMPARE(r.ptAmount, std::optional(0.0));
        // Committed: the database holds it for every other reader.
        QCOMPARE(bufferRows(), (QList<QStringList>{
                                   {storedId, storedName, QStringLiteral("签到"), QStringLiteral("2026-03-05 08:07:09"),
                                    QStringLiteral("2026-03-05 08:07:09"), QString::number(roomId),
                                    QStringLiteral("空机"), QStringLiteral("0"), QStringLiteral("0")}}));
    }

    // The report reads its texts at the widths of the buffer's columns, in GBK bytes, without
    // splitting a character: what the room's database could not hold does not print.
    void theTextsAreReadAsWideAsTheirFields_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("id at its width") << "pt_id"
                                         << "L12345678901"
                                         << "L12345678901";
        QTest::newRow("id longer than its width") << "pt_id"
                                                  << "L12345678901234"
                                                  << "L12345678901";
        QTest::newRow("name of ten characters") << "pt_name"
                                                << "欧阳长长长长长长名字"
                                                << "欧阳长长长长长长名字";
        QTest::newRow("name of eleven characters") << "pt_name"
                                                   << "欧阳长长长长长长长名字"
                                                   << "欧阳长长长长长长长名";
        QTest::newRow("a character across the name's last byte") << "pt_name"
                                                                 << "A欧阳长长长长长长长名"
                                                                 << "A欧阳长长长长长长长";
        QTest::newRow("Latin name longer than its width") << "pt_name"
                                                          << "Maximilian Alexander Smith"
                                                          << "Maximilian Alexander";
        QTest::newRow("type longer than its width") << "pt_type"
                                                    << "签到签到"
                                                    << "签到";
        QTest::newRow("computer longer than its width") << "pt_termno"
                                                        << "A10-2345"
                                                        << "A10-23";
        QTest::newRow("room name longer than its width")
            << "ar_name" << u"第一二三四五六七八九十一二三四五六七八九十一电子阅览室"_s
            << u"第一二三四五六七八九十一二三四五六七八九"_s;
    }
    void theTextsAreReadAsWideAsTheirFields()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        auto &env = TestEnv::instance();
        setUpBuffer({QStringLiteral("old")});
        QVERIFY(env.connect());
        // The reader's id and name go in through the fill; every other text is changed on the
        // terminal's connection after the fill, before the read.
        const bool filled = column == u"pt_id" || column == u"pt_name";
        // Runs on the program's own connection (ArvikDB()) inside the fill's transaction, after
        // the fill and before the read, so the read sees the long value without it being committed
        // first.
        const auto changeAfterFill = [&] {
            QSqlQuery q(ArvikDB());
            // The room name lives in lib_arvik, so only room 1's row is changed; every other
            // column is changed on all the buffer's rows.
            q.prepare(column == u"ar_name" ? QStringLiteral("update lib_arvik set ar_name = ? where ar_roomid = 1")
                                           : QStringLiteral("update lib_prtpingtiao set %1 = ?").arg(column));
            q.addBindValue(stored);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        };
        const QList<ReceiptRow> rows =
            FillAndReadReceipt(column == u"pt_id" ? stored : QStringLiteral("1001"),
                               column == u"pt_name" ? stored : QStringLiteral("张三"), signInTime, 1,
                               filled ? std::function<void()>() : std::function<void()>(changeAfterFill));

        QCOMPARE(rows.size(), 1);
        const ReceiptRow &r = rows.first();
        const QMap<QString, QString> texts{{u"pt_id"_s, r.ptId},
                                           {u"pt_name"_s, r.ptName},
                                           {u"pt_type"_s, r.ptType},
                                           {u"pt_termno"_s, r.ptTermNo},
                                           {u"ar_name"_s, r.arName}};
        // The widths the data rows imply, in GBK bytes: id 12, name 20, type 4, computer 6, room
        // name 40. A name of "A" and ten Chinese characters is 21 bytes, and its last character
        // would span bytes 20 and 21, so it is dropped and 19 bytes are read.
        QCOMPARE(texts.value(column), read);
        // The buffer keeps what was written.
        if (filled)
            QCOMPARE(bufferRows().first().at(column == u"pt_id" ? 0 : 1), stored);
    }

    void everyRowIsRewrittenAndRead()
    {
        // Two old rows, both of which must take the new sign-in; the fill overwrites rows and does
        // not insert.
        setUpBuffer({QStringLiteral("old1"), QStringLiteral("old2")});
        QVERIFY(TestEnv::instance().connect());
        const QList<ReceiptRow> rows =
            FillAndReadReceipt(QStringLiteral("1001"), QStringLiteral("张三"), signInTime, 1);
        QCOMPARE(rows.size(), 2);
        for (const ReceiptRow &r : rows) {
            QCOMPARE(r.ptId, QStringLiteral("1001"));
            QCOMPARE(r.ptName, QStringLiteral("张三"));
            QCOMPARE(r.arName, QStringLiteral("测试阅览室"));
        }
        const auto stored = bufferRows();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0), stored.at(1));
        QCOMPARE(stored.at(0).first(), QStringLiteral("1001"));
    }

    // Every row of the read is kept and the result finished at once: other statements may use
    // the database while the rows are being walked (SQL Server serves one pending result per
    // connection).
    void theReadKeepsEveryRowAndReleasesTheDatabase()
    {
        setUpBuffer({QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")});
        auto &env = TestEnv::instance();
        QVERIFY(env.connect());
        SqlQuery q;
        // openAll takes every row of the result at once, before the loop below starts walking
        // them.
        q.openAll(PinTiaoSql::ReceiptRows);
        // A result left pending would hold a read lock: this write from another connection
        // would then fail.
        env.sql("update lib_prtpingtiao set pt_id = 'changed'");
        QStringList ids;
        for (; !q.eof(); q.next())
            ids << q.text("pt_id");
        // The rows walked are the ones read before the update: the data was copied out, not read
        // lazily.
        QCOMPARE(ids, (QStringList{QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")}));
        QVERIFY(!q.next());
        // Past the last row there is no current row, so asking for a value raises a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, q.value("pt_id"));
    }

    void anEmptyBufferGivesNoRow()
    {
        // With no row to overwrite, the fill writes nothing, so there is nothing to read back and
        // the buffer stays empty.
        setUpBuffer({});
        QVERIFY(TestEnv::instance().connect());
        QVERIFY(FillAndReadReceipt(QStringLiteral("1001"), QStringLiteral("张三"), signInTime, 1).isEmpty());
        QVERIFY(bufferRows().isEmpty());
    }

    // Two terminals print at the same moment. The other terminal's fill, tried between this
    // terminal's fill and read, waits; this terminal prints what it wrote, and the other one,
    // once this one is done, prints what it wrote.
    void twoTerminalsEachPrintWhatTheyWrote()
    {
        auto &env = TestEnv::instance();
        setUpBuffer({QStringLiteral("old")});
        QVERIFY(env.connect());
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other terminal"));
        other.setDatabaseName(env.databaseFile());
        // A busy timeout of 50 ms makes a write that is blocked by the other transaction fail
        // quickly instead of waiting.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
        QVERIFY(other.open());
        // The same statement text the program uses, rendered for SQLite, so the other terminal
        // fills exactly as this one does.
        const Dialect sqlite(Dialect::Sqlite);
        // Values bound in the order of the statement's placeholders: the id, the name, two times
        // and room 2.
        const QVariantList othersValues{QStringLiteral("2002"), QStringLiteral("李四"),
                                        QStringLiteral("2026-03-05 08:07:10"), QStringLiteral("2026-03-05 08:07:10"),
                                        2};
        const auto otherFills = [&] {
            QSqlQuery q(other);
            q.prepare(sqlite.render(QString::fromUtf8(PinTiaoSql::FillReceipt.text)));
            for (const QVariant &v : othersValues)
                q.addBindValue(v);
            return q.exec();
        };

        // Starts true, so the check below fails if the callback is never called.
        bool landedBetween = true;
        const QList<ReceiptRow> mine = FillAndReadReceipt(QStringLiteral("1001"), QStringLiteral("张三"), signInTime, 1,
                                                          [&] { landedBetween = otherFills(); });
        // The other fill, tried while this terminal's transaction held its write, timed out and
        // failed.
        QVERIFY(!landedBetween);
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().ptId, QStringLiteral("1001"));
        QCOMPARE(mine.first().ptName, QStringLiteral("张三"));
        QCOMPARE(mine.first().arName, QStringLiteral("测试阅览室"));

        // The other terminal's turn, in a transaction of its own.
        QVERIFY(other.transaction());
        QVERIFY(otherFills());
        {
            QSqlQuery q(other);
            QVERIFY(q.exec(sqlite.render(QString::fromUtf8(PinTiaoSql::ReceiptRows.text))));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("2002"));
            // Column 5 of the receipt read is the room name; room 2 gives the second room's name.
            QCOMPARE(q.value(5).toString(), QStringLiteral("第二阅览室"));
        }
        QVERIFY(other.commit());
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other terminal"));
        // After the commit the buffer holds the other terminal's row, which overwrote the first
        // one.
        QCOMPARE(bufferRows().first().first(), QStringLiteral("2002"));
    }

    // A failure inside the transaction undoes the fill, raises the error, and leaves the
    // connection as it was: the next receipt is written and committed.
    void aFailureRollsTheFillBack()
    {
        auto &env = TestEnv::instance();
        setUpBuffer({QStringLiteral("old")});
        const auto before = bufferRows();
        QVERIFY(env.connect());
        // Without the room table, a statement inside the fill's transaction fails after the buffer
        // has already been written.
        env.sql("alter table lib_arvik rename to lib_arvik_away");
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 FillAndReadReceipt(QStringLiteral("1001"), QStringLiteral("张三"), signInTime, 1));
        // The buffer matches its state before the call, so the fill was rolled back, not
        // committed.
        QCOMPARE(bufferRows(), before);

        env.sql("alter table lib_arvik_away rename to lib_arvik");
        // The same connection writes and commits the next receipt, so no transaction was left open
        // by the failure.
        QCOMPARE(FillAndReadReceipt(QStringLiteral("1001"), QStringLiteral("张三"), signInTime, 1).size(), 1);
        QCOMPARE(bufferRows().first().first(), QStringLiteral("1001"));
    }

    void withoutConnectionItIsADatabaseError()
    {
        setUpBuffer({QStringLiteral("old")});
        // No connect() is made, so the fill has no connection, and it is reported as a DbError
        // rather than as an empty result.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 FillAndReadReceipt(QStringLiteral("1001"), QStringLiteral("张三"), signInTime, 1));
    }
};

int main(int argc, char **argv)
{
    // The process environment is set before the application object exists.
    TestEnv::setUpProcess();
    QCoreApplication app(argc, argv);
    TestReceipt t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_receipt.moc"
