// The rules of the sign-in and of the card reads as plain functions, each with its table of cases.

#include "core/db/SqlQuery.h"
#include "core/startup/unGlobal.h"
#include "core/terminal/SignInRules.h"

#include <QtTest>

using namespace SignInRules;
using namespace Qt::StringLiterals;

namespace {
// Builds the seven-day mask from a pattern whose characters run from Monday (index 0) to Sunday
// (index 6). The pattern must hold at least seven characters, since exactly seven are read; any
// character other than '1' marks a closed day.
WeekDays days(const char *pattern) // "1111100": Monday to Friday
{
    WeekDays d{};
    for (int i = 0; i < 7; ++i)
        d[i] = pattern[i] == '1';
    return d;
}
} // namespace

// Data-driven tests of the rule functions. Each _data slot adds typed columns and named rows, and
// the slot of the same name without the suffix runs once per row. Its QFETCH names and types must
// match the addColumn calls exactly.
class TestRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The cases require case-insensitive matching after trimming outer blanks and tabs. Inner
    // blanks, extra characters and the empty string do not match.
    void operatorCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isOperator");
        QTest::newRow("upper case") << "SYSTEM" << true;
        QTest::newRow("lower case") << "system" << true;
        QTest::newRow("blanks and tab around") << " \tSyStEm  " << true;
        QTest::newRow("blank inside") << "SYS TEM" << false;
        QTest::newRow("longer") << "SYSTEM1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void operatorCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, isOperator);
        QCOMPARE(IsOperatorCode(code), isOperator);
    }

    // The limit is inclusive in both directions: a stamp up to 2000 ms in the future, as after the
    // clock is set back, still counts as the device. The century row is 100 × 365.25 days × 86400
    // s × 1000 = 3155760000000 ms.
    void keyingTime_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("device");
        QTest::newRow("quick") << qint64(120) << true;
        QTest::newRow("exactly the limit") << qint64(2000) << true;
        QTest::newRow("one millisecond over") << qint64(2001) << false;
        QTest::newRow("clock set back, within") << qint64(-2000) << true;
        QTest::newRow("clock set back, beyond") << qint64(-2001) << false;
        QTest::newRow("never stamped (a century ago)") << qint64(3155760000000) << false;
    }
    void keyingTime()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, device);
        const QDateTime now(QDate(2026, 12, 9), QTime(12, 0));
        // Puts the key stamp elapsedMs before a fixed now. For example, 2001 gives 11:59:57.999,
        // one millisecond past the 2000 ms limit.
        QCOMPARE(KeyedByDevice(now.addMSecs(-elapsedMs), now, 2000), device);
    }

    // Refusal needs both a positive debt and a parameter that is exactly "0"; an empty or
    // blank-padded value admits. The text keeps two decimals within eight significant digits. Nine
    // integer digits switch to exponent form: 123456789 becomes 1.2345679E+08.
    void arrears_data()
    {
        QTest::addColumn<double>("owed");
        QTest::addColumn<QString>("fineCont");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("text");
        QTest::newRow("a cent, debtors refused") << 0.01 << "0" << true << "0.01";
        QTest::newRow("nothing owed") << 0.0 << "0" << false << "0.00";
        QTest::newRow("credit") << -5.0 << "0" << false << "-5.00";
        QTest::newRow("debtors admitted") << 12.5 << "1" << false << "12.50";
        QTest::newRow("no parameter row admits") << 12.5 << "" << false << "12.50";
        QTest::newRow("0 with blanks is not 0") << 12.5 << " 0" << false << "12.50";
        QTest::newRow("eight significant digits") << 123456.789 << "0" << true << "123456.79";
        QTest::newRow("rounded at the eighth digit") << 1234567.891 << "0" << true << "1234567.90";
        // 10000.0051 is rounded straight to cents, giving 10000.01, in one step.
        QTest::newRow("rounded once, not at the eighth digit first") << 10000.0051 << "0" << true << "10000.01";
        // The carry adds a digit: 999999.996 rounds to 1000000.00, still in plain form because it
        // has only seven integer digits.
        QTest::newRow("rounding carries into a seventh digit") << 999999.996 << "0" << true << "1000000.00";
        QTest::newRow("eight digits before the point") << 12345678.9 << "0" << true << "12345679.00";
        QTest::newRow("nine digits before the point") << 123456789.0 << "0" << true << "1.2345679E+08";
    }
    void arrears()
    {
        QFETCH(double, owed);
        QFETCH(QString, fineCont);
        QFETCH(bool, refused);
        QFETCH(QString, text);
        QCOMPARE(RefusedForArrears(owed, fineCont), refused);
        QCOMPARE(AmountText(owed), text);
    }

    // The weekday runs from 1 for Monday to 7 for Sunday, matching the mask order. Both bounds are
    // inclusive. The sentence lists the open days after one prefix, each followed by a comma
    // except Sunday. A mask with no open day gives a separate sentence.
    void timeWindow_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("sentence");
        const QString weekdays = QStringLiteral("您只能在[周一,二,三,四,五,]的时间段[08:00-20:00]签到！");
        QTest::newRow("weekday, opening minute") << "1111100" << 3 << "08:00" << true << weekdays;
        QTest::newRow("weekday, closing minute") << "1111100" << 3 << "20:00" << true << weekdays;
        QTest::newRow("a minute early") << "1111100" << 3 << "07:59" << false << weekdays;
        QTest::newRow("a minute late") << "1111100" << 3 << "20:01" << false << weekdays;
        QTest::newRow("Saturday not allowed") << "1111100" << 6 << "12:00" << false << weekdays;
        QTest::newRow("Sunday decides on Sunday")
            << "0000001" << 7 << "12:00" << true << QStringLiteral("您只能在[周日]的时间段[08:00-20:00]签到！");
        QTest::newRow("Monday only ends in a comma")
            << "1000000" << 2 << "12:00" << false << QStringLiteral("您只能在[周一,]的时间段[08:00-20:00]签到！");
        QTest::newRow("Monday and Sunday")
            << "1000001" << 1 << "12:00" << true << QStringLiteral("您只能在[周一,日]的时间段[08:00-20:00]签到！");
        QTest::newRow("no day at all") << "0000000" << 3 << "12:00" << false
                                       << QStringLiteral("您不允许在任何时间签到");
    }
    void timeWindow()
    {
        QFETCH(QString, pattern);
        QFETCH(int, weekday);
        QFETCH(QString, now);
        QFETCH(bool, inside);
        QFETCH(QString, sentence);
        // The temporary QByteArray lives until the end of the full expression, so days() reads its
        // characters before they are freed.
        const WeekDays d = days(pattern.toLatin1().constData());
        QCOMPARE(InTimeWindow(d, weekday, QStringLiteral("08:00"), QStringLiteral("20:00"), now), inside);
        QCOMPARE(TimeWindowSentence(d, QStringLiteral("08:00"), QStringLiteral("20:00")), sentence);
    }

    // The bounds are compared as strings, not as times. "8:00" sorts after "08:30" because '8' >
    // '0'. A begin after its end, as across midnight, leaves no minute inside.
    void boundsCompareAsText_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("inside");
        QTest::newRow("a bound without its leading zero is later than 08:30") << "8:00"
                                                                              << "20:00"
                                                                              << "08:30" << false;
        QTest::newRow("across midnight refuses at any time") << "22:00"
                                                             << "06:00"
                                                             << "23:00" << false;
        QTest::newRow("across midnight, early morning") << "22:00"
                                                        << "06:00"
                                                        << "05:00" << false;
        QTest::newRow("whole day") << "00:00"
                                   << "23:59"
                                   << "23:59" << true;
    }
    void boundsCompareAsText()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, now);
        QFETCH(bool, inside);
        // Weekday 4 with every day open, so only the time bounds decide.
        QCOMPARE(InTimeWindow(days("1111111"), 4, begin, end, now), inside);
    }

    // The minutes left are the allowance minus the minutes used, clamped at 0; for example, 60 −
    // 70 gives 0. An allowance of -1 passes through as -1, meaning no limit, and counts as enough.
    // Otherwise at least 3 minutes are needed: 3 passes and 2 is refused.
    void minutesLeft_data()
    {
        QTest::addColumn<int>("allowance");
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("enough");
        QTest::newRow("three left pass") << 60 << 57 << 3 << true;
        QTest::newRow("two left refuse") << 60 << 58 << 2 << false;
        QTest::newRow("over the allowance clamps to 0") << 60 << 70 << 0 << false;
        QTest::newRow("nothing used") << 60 << 0 << 60 << true;
        QTest::newRow("allowance 0") << 0 << 0 << 0 << false;
        QTest::newRow("no limit") << -1 << 500 << -1 << true;
    }
    void minutesLeft()
    {
        QFETCH(int, allowance);
        QFETCH(int, used);
        QFETCH(int, left);
        QFETCH(bool, enough);
        QCOMPARE(MinutesLeft(allowance, used), left);
        QCOMPARE(EnoughMinutesLeft(left), enough);
    }

    // A count at or above the limit refuses. With limit 0, one entry refuses but zero entries
    // pass, so refusal also needs at least one entry.
    void blacklist_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("refused");
        QTest::newRow("below the limit") << 2 << 3 << false;
        QTest::newRow("at the limit") << 3 << 3 << true;
        QTest::newRow("above the limit") << 5 << 3 << true;
        QTest::newRow("limit 0, one entry") << 1 << 0 << true;
        QTest::newRow("limit 0, no entry") << 0 << 0 << false;
    }
    void blacklist()
    {
        QFETCH(int, count);
        QFETCH(int, limit);
        QFETCH(bool, refused);
        QCOMPARE(RefusedByBlacklist(count, limit), refused);
    }

    // A raw campus-card number: its bytes as delivered must be the configured length; the layout
    // then drops bytes at both ends.
    void cardNumberCut_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("len");
        QTest::addColumn<int>("lenB");
        QTest::addColumn<int>("lenE");
        QTest::addColumn<bool>("lengthOk");
        QTest::addColumn<QString>("number");
        // With no cut, the whole raw text is the number when its length matches.
        QTest::newRow("defaults: whole") << "123456789" << 9 << 0 << 0 << true << "123456789";
        // Here "123456789" loses "12" at the start and "9" at the end, leaving "345678".
        QTest::newRow("two at the start, one at the end") << "123456789" << 9 << 2 << 1 << true << "345678";
        // A wrong length leaves the number empty, whatever the cut.
        QTest::newRow("eight characters") << "12345678" << 9 << 0 << 0 << false << "";
        QTest::newRow("ten characters") << "1234567890" << 9 << 0 << 0 << false << "";
        QTest::newRow("empty") << "" << 9 << 0 << 0 << false << "";
        QTest::newRow("a leading blank counts") << " 12345678" << 9 << 0 << 0 << true << " 12345678";
        // Cuts that meet or overlap give an empty number, yet the length still counts as correct.
        QTest::newRow("nothing left after the cut") << "123456789" << 9 << 5 << 4 << true << "";
        QTest::newRow("more cut than there is") << "123456789" << 9 << 7 << 7 << true << "";
    }
    void cardNumberCut()
    {
        QFETCH(QString, raw);
        QFETCH(int, len);
        QFETCH(int, lenB);
        QFETCH(int, lenE);
        QFETCH(bool, lengthOk);
        QFETCH(QString, number);
        // The length is judged on the raw text as delivered, leading blanks included, before
        // anything is cut.
        const CardNumberCut cut = CutCardNumber(raw, len, lenB, lenE);
        QCOMPARE(cut.lengthOk, lengthOk);
        QCOMPARE(cut.number, number);
    }

    // The reader's dates as the database gives them (a typed value, or a text in the forms of
    // the two dialects) and the date the panel shows; anything else shows no date.
    void storedDate_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDate>("date");
        const QDate day(2024, 9, 1);
        QTest::newRow("date text") << QVariant(u"2024-09-01"_s) << day;
        QTest::newRow("blanks around") << QVariant(u" 2024-09-01 "_s) << day;
        QTest::newRow("with minutes") << QVariant(u"2024-09-01 13:45"_s) << day;
        QTest::newRow("with a fraction") << QVariant(u"2024-09-01 13:45:07.123"_s) << day;
        QTest::newRow("T between") << QVariant(u"2024-09-01T00:00:00"_s) << day;
        QTest::newRow("typed date") << QVariant(day) << day;
        QTest::newRow("typed date-time, late") << QVariant(QDateTime(day, QTime(23, 59, 59))) << day;
        // Text that names an impossible day or hour gives an invalid QDate instead of a
        // rolled-over date.
        QTest::newRow("no such day") << QVariant(u"2024-02-30"_s) << QDate();
        QTest::newRow("no such hour") << QVariant(u"2024-09-01 25:00"_s) << QDate();
        QTest::newRow("another form") << QVariant(u"01/09/2024"_s) << QDate();
        QTest::newRow("empty") << QVariant(QString()) << QDate();
        // A null QVariant typed as QString, the form a NULL column takes in Qt SQL, as opposed to
        // the empty string in the row above.
        QTest::newRow("NULL") << QVariant(QMetaType::fromType<QString>()) << QDate();
    }
    void storedDate()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDate, date);
        QCOMPARE(ToDate(stored), date);
    }
};

// Runs the tests under a QCoreApplication, since the rules need no widgets.
QTEST_GUILESS_MAIN(TestRules)

#include "tst_rules.moc"
