/*
 * Implements the sign-in rules as functions that read no database or window state, so each result
 * follows only from the arguments and the header's constants.
 */
#include "core/terminal/SignInRules.h"

#include "core/platform/Gbk.h"

#include <algorithm>
#include <cmath>

namespace SignInRules {

bool IsOperatorCode(const QString &code)
{
    // Control characters and blanks are trimmed before the upper-casing, so " system\r" matches.
    return Platform::TrimControl(code).toUpper() == OperatorCode;
}

bool KeyedByDevice(const QDateTime &keyInStart, const QDateTime &now, int maxKeyInMs)
{
    return qAbs(keyInStart.msecsTo(now)) <= maxKeyInMs;
}

bool RefusedForArrears(double owed, const QString &fineCont)
{
    return owed > 0 && fineCont == QLatin1String("0");
}

QString AmountText(double owed)
{
    // Counts the digits before the point: 123.4 gives floor(2.09)+1 = 3. For 0.5, floor(-0.3)+1 =
    // 0, and max keeps any smaller value at 0.
    const int integerDigits = owed == 0 ? 0 : std::max(0, int(std::floor(std::log10(std::fabs(owed)))) + 1);
    // More than eight digits before the point cannot be shown in eight significant digits.
    if (integerDigits > 8)
        return QString::number(owed, 'E', 7);
    // Rounded once, to two decimals or to eight significant digits, whichever keeps fewer:
    // rounded to eight digits first, 10000.0051 would become 10000.005 and then 10000.00.
    const int decimals = std::min(2, 8 - integerDigits);
    // For 1234567.8, seven digits leave one decimal: "1234567.8". For 12345678.9, eight digits
    // leave none: "12345679".
    QString text = QString::number(owed, 'f', decimals);
    if (decimals == 0)
        text += QLatin1Char('.');
    return text + QString(2 - decimals, QLatin1Char('0')); // always two decimals shown
}

bool AnyDay(const WeekDays &days)
{
    for (bool allowed : days)
        if (allowed)
            return true;
    return false;
}

QString AllowedDaysText(const WeekDays &days)
{
    static const char16_t *const pieces[] = {u"一,", u"二,", u"三,", u"四,", u"五,", u"六,", u"日"};
    QString text = QStringLiteral("周");
    for (int n = 0; n < 7; ++n)
        if (days[n])
            text += QString::fromUtf16(pieces[n]);
    return text;
}

QString TimeWindowSentence(const WeekDays &days, const QString &begin, const QString &end)
{
    if (!AnyDay(days))
        return QStringLiteral("您不允许在任何时间签到");
    return QStringLiteral("您只能在[") + AllowedDaysText(days) + QStringLiteral("]的时间段[") + begin +
           QLatin1Char('-') + end + QStringLiteral("]签到！");
}

bool InTimeWindow(const WeekDays &days, int weekday, const QString &begin, const QString &end, const QString &now)
{
    // A weekday outside 1..7 is refused before it is used as an index.
    if (weekday < 1 || weekday > 7 || !days[weekday - 1])
        return false;
    // The text comparison orders correctly only for zero-padded "hh:nn"; with "08:00" to "17:00",
    // both "08:00" and "17:00" pass.
    return !(begin > now) && !(end < now);
}

int MinutesLeft(int allowance, int usedToday)
{
    if (allowance < 0)
        return allowance;
    // With 60 allowed and 75 used, the result is 0 rather than -15, so it cannot read as "no
    // limit".
    return qMax(0, allowance - usedToday);
}

bool EnoughMinutesLeft(int minutesLeft)
{
    // Exactly 2 minutes left is refused.
    return minutesLeft < 0 || minutesLeft > 2;
}

bool RefusedByBlacklist(int count, int limit)
{
    // With a limit of 0 or below, one entry still refuses; with a limit of 3, a count of 2 passes.
    return count >= 1 && count >= limit;
}

QByteArray AutoLoginDatagram(const QString &readerCode, const QString &storedPassword)
{
    const QString message =
        QStringLiteral("AUTOLOGIN:") + readerCode + QLatin1Char(':') + Platform::TrimControl(storedPassword);
    // left() cuts bytes, so a two-byte GBK character can be split at byte 1024.
    return Platform::ToGbk(message).left(MaxDatagramBytes);
}

} // namespace SignInRules
