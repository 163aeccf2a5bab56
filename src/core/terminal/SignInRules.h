#pragma once
// The rules of the sign-in, as plain functions of the values they judge.

#include <QDateTime>
#include <QString>

#include <array>

namespace SignInRules {

// The operator's code, which closes the terminal instead of signing a reader in.
inline const QString OperatorCode = QStringLiteral("SYSTEM");
// Whether a code (as typed) is the operator's: trimmed, without regard to letter case.
bool IsOperatorCode(const QString &code);

// Keying time in reader-device mode: a code keyed within maxKeyInMs whole milliseconds of
// the stamp (either way round, exactly the limit included) came from a device.
bool KeyedByDevice(const QDateTime &keyInStart, const QDateTime &now, int maxKeyInMs);

// Arrears: only a positive amount owed refuses, and only where the parameters say exactly "0".
bool RefusedForArrears(double owed, const QString &fineCont);
// The amount owed as the refusal names it: two decimals from at most eight significant digits.
QString AmountText(double owed);

// The days of the week on which a reader type may sign in, Monday first.
using WeekDays = std::array<bool, 7>;
bool AnyDay(const WeekDays &days);
// "周一,二,三,四,五,六,日" for the days allowed (Sunday's piece has no comma).
QString AllowedDaysText(const WeekDays &days);
// The sentence of a time-window refusal; the bounds are used only when some day is allowed.
QString TimeWindowSentence(const WeekDays &days, const QString &begin, const QString &end);
// Whether weekday (1 Monday .. 7 Sunday) at the time of day now ("hh:nn") lies in the window;
// the bounds compare as text and are inclusive.
bool InTimeWindow(const WeekDays &days, int weekday, const QString &begin, const QString &end, const QString &now);

// The minutes left today of a daily allowance; a negative allowance means no limit and stays
// as it is, otherwise the result is never below 0.
int MinutesLeft(int allowance, int usedToday);
// A reader needs at least 3 minutes left (or no limit).
bool EnoughMinutesLeft(int minutesLeft);

// The blacklist refuses a reader with at least one entry once the count reaches the limit.
bool RefusedByBlacklist(int count, int limit);

// The auto-login datagram: "AUTOLOGIN:" + reader code + ":" + the stored password (trimmed), in
// GBK bytes, no terminator, cut to its first 1024 bytes (even inside a character).
QByteArray AutoLoginDatagram(const QString &readerCode, const QString &storedPassword);
inline constexpr int MaxDatagramBytes = 1024;

} // namespace SignInRules
