/*
 * Fills the shared receipt buffer and reads it back in one transaction, then turns each row's
 * fields into printed text and places the slip's items. FillAndReadReceipt begins the transaction
 * on ArvikDB and hands the work to fillAndRead. It commits, or on any exception rolls back and
 * rethrows. fillAndRead converts each column so that NULL stays a null text, an invalid date-time
 * or an empty optional. The Receipt functions keep no state: KindOf picks the slip's kind from the
 * row's type, ItemPrints filters Layout by that kind, ItemText gives each item's text, and ItemBox
 * places it once the painter has measured that text.
 */
#include "core/terminal/Receipt.h"

#include "core/db/DbError.h"
#include "core/db/SqlQuery.h"
#include "core/platform/Gbk.h"
#include "core/startup/unGlobal.h"
#include "core/terminal/PinTiaoSql.h"

#include <QSqlError>

#include <cmath>

namespace {

// A NULL column becomes an invalid QDateTime, which DateTimeText prints as nothing.
QDateTime dateTimeOrNull(const SqlQuery &q, const char *column)
{
    return q.isNull(column) ? QDateTime() : q.dateTime(column);
}

// NULL stays an empty optional, apart from a stored 0, so MinutesText and AmountText print nothing
// for it rather than "0" or ".00".
std::optional<double> numberOrNull(const SqlQuery &q, const char *column)
{
    return q.isNull(column) ? std::nullopt : std::optional<double>(q.number(column));
}

// The report reads its texts as fixed-width fields, as wide as the buffer's columns are in the
// room's database, in GBK bytes. A longer value, which the embedded database keeps whole, prints
// cut to that width; a character is never split.
QString fixedWidthText(const SqlQuery &q, const char *column, int bytes)
{
    // A null text is returned as it is, so the row still tells a NULL column apart from an empty
    // one; only a non-null text is cut by GbkLeft.
    const QString text = q.textOrEmpty(column);
    return text.isNull() ? text : Platform::GbkLeft(text, bytes);
}

QList<ReceiptRow> fillAndRead(const QString &readerId, const QString &readerName, const QDateTime &serverTime,
                              int roomId, const std::function<void()> &afterFill)
{
    SqlQuery q;
    // One formatted time is bound twice, so pt_bdate and pt_edate of a sign-in receipt are always
    // equal.
    const QString time = TimeText(serverTime);
    // Values bind in the order of the statement's placeholders: pt_id, pt_name, pt_bdate,
    // pt_edate, pt_roomid. The update has no where clause, so every row of the buffer is
    // rewritten.
    q.exec(PinTiaoSql::FillReceipt,
           {Platform::TrimControl(readerId), Platform::TrimControl(readerName), time, time, roomId});
    // Runs after the update and before the select, while the caller's transaction is still open.
    if (afterFill)
        afterFill();
    QList<ReceiptRow> rows;
    // The widths 12, 20, 4, 40 and 6 are the GBK byte widths of the buffer's columns. An empty
    // buffer ends the loop at once and gives an empty list.
    for (q.openAll(PinTiaoSql::ReceiptRows); !q.eof(); q.next())
        rows.append({fixedWidthText(q, "pt_id", 12), fixedWidthText(q, "pt_name", 20), fixedWidthText(q, "pt_type", 4),
                     dateTimeOrNull(q, "pt_bdate"), dateTimeOrNull(q, "pt_edate"), fixedWidthText(q, "ar_name", 40),
                     fixedWidthText(q, "pt_termno", 6), numberOrNull(q, "pt_times"), numberOrNull(q, "pt_amount")});
    return rows;
}

} // namespace

QList<ReceiptRow> FillAndReadReceipt(const QString &readerId, const QString &readerName, const QDateTime &serverTime,
                                     int roomId, const std::function<void()> &afterFill)
{
    QSqlDatabase db = ArvikDB();
    if (!db.isOpen())
        throw DbError(QStringLiteral("Database ArvikDB is not connected"));
    // A failed begin throws before anything is written, so there is nothing to roll back yet.
    if (!db.transaction())
        throw DbError(db.lastError().text());
    QList<ReceiptRow> rows;
    try {
        rows = fillAndRead(readerId, readerName, serverTime, roomId, afterFill);
        if (!db.commit())
            throw DbError(db.lastError().text());
    } catch (...) {
        // Every exception is caught here, including a failed commit, and the rollback comes before
        // the rethrow. The caller therefore sees the original error with the buffer left
        // unchanged.
        db.rollback();
        throw;
    }
    // Rows reach the caller only once the commit has succeeded.
    return rows;
}

namespace Receipt {

QString DateTimeText(const QDateTime &value)
{
    // An invalid value (a NULL column) prints as an empty string.
    if (!value.isValid())
        return {};
    QString text = value.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QTime t = value.time();
    // Only a time of exactly 00:00:00 drops the time part; 00:00:01 already prints the full
    // "HH:mm:ss".
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QString MinutesText(const std::optional<double> &value)
{
    // The 'g' format with 15 significant digits drops trailing zeros: 35.0 gives "35", 2.5 gives
    // "2.5".
    return value ? QString::number(*value, 'g', 15) : QString();
}

QString AmountText(const std::optional<double> &value)
{
    if (!value)
        return {};
    // NaN and infinity skip the mask and print in QString::number's default form.
    if (!std::isfinite(*value))
        return QString::number(*value);
    // The absolute value is formatted and the sign is added at the end: -1234.5 gives "1234.50"
    // here.
    const QString fixed = QString::number(std::fabs(*value), 'f', 2);
    // The 'f' format with two decimals always writes a point, so point is never -1.
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QStringView whole = QStringView(fixed).left(point);
    QString text;
    // Below 1 the mask has no digit to print before the point.
    if (whole != u"0") {
        // A comma goes before each digit after the first whose count of remaining digits is a
        // multiple of 3: for "1234", i=1 has 3 left, giving "1,234".
        for (qsizetype i = 0; i < whole.size(); ++i) {
            if (i > 0 && (whole.size() - i) % 3 == 0)
                text += QLatin1Char(',');
            text += whole[i];
        }
    }
    // Appends the point and both decimals, for example ".50".
    text += QStringView(fixed).mid(point);
    // A negative amount that rounds to nothing prints as nothing owed.
    if (*value < 0 && fixed != u"0.00")
        text.prepend(QLatin1Char('-'));
    return text;
}

Kind KindOf(const QString &ptType)
{
    return ptType == u"签到" ? Kind::SignIn : Kind::Full;
}

QString Title(Kind kind)
{
    return kind == Kind::SignIn ? QStringLiteral("欢迎光临电子阅览室 >>>") : QStringLiteral("欢迎再次光临电子阅览室");
}

// The slip, item by item; the enumerations spelled short so that the table reads as one.
namespace table {

using enum Source;
using enum Align;
using enum On;

// clang-format off
constexpr Item layout[] = {
//   name         prints    text                       left   top    width  height family   pt  bold   align  fixed  on
    {"qlbTitle",  Title,    nullptr,                   0.00,  0.00, 44.45, 4.50, u"宋体", 11, false, Left,  false, Both},
    {"QRDBText8", PtType,   nullptr,                  35.98,  6.35, 12.44, 5.82, u"黑体", 16, true,  Right, true,  Both},
    {"QRLabel1",  Text,     u"姓名：",                 0.00, 10.58,  9.79, 4.50, nullptr,  0, false, Left,  false, Both},
    {"QRDBText1", PtName,   nullptr,                  10.58,  8.47, 18.79, 5.29, u"宋体", 14, false, Left,  false, Both},
    {"QRDBText4", PtId,     nullptr,                  40.22, 12.70,  8.20, 3.44, nullptr,  0, false, Right, false, Both},
    {"QRLabel2",  Text,     u"分配机号：",             0.00, 16.93, 16.14, 3.44, nullptr,  0, false, Left,  false, Both},
    {"QRDBText5", PtTermNo, nullptr,                  16.93, 16.93, 10.85, 3.44, nullptr,  0, false, Left,  true,  Both},
    {"QRDBText2", ArName,   nullptr,                  27.52, 16.93, 11.38, 3.44, nullptr,  0, false, Left,  false, Both},
    {"QRLabel3",  Text,     u"开始时间：",             0.00, 21.17, 16.14, 3.44, nullptr,  0, false, Left,  false, Both},
    {"QRDBText6", PtBDate,  nullptr,                  16.93, 21.17, 12.96, 3.44, nullptr,  0, false, Left,  false, Both},
    {"qlbEnd",    Text,     u"结束时间：",             0.00, 25.40, 16.14, 3.44, nullptr,  0, false, Left,  false, Full},
    {"qedEnd",    PtEDate,  nullptr,                  16.93, 25.40, 12.96, 3.44, nullptr,  0, false, Left,  false, Full},
    {"qlbTime",   Text,     u"使用时间：",             0.00, 30.69, 16.14, 3.44, nullptr,  0, false, Left,  false, Full},
    {"qedTime",   PtTimes,  nullptr,                  16.93, 30.69, 12.96, 3.44, nullptr,  0, false, Left,  false, Full},
    {"qlbFen",    Text,     u"分钟",                  25.40, 30.69,  6.61, 3.44, nullptr,  0, false, Left,  false, Full},
    {"qedAmount", PtAmount, nullptr,                  33.87, 30.69, 14.55, 3.44, nullptr,  0, false, Left,  false, Full},
    // About a millimetre below the rest of its line, as the slip has always printed it.
    {"qlbYuan",   Text,     u"元",                    46.57, 31.75,  3.44, 3.44, nullptr,  0, false, Left,  false, Full},
    {"qlbBottom", Text,     u">>>>>> 下机时请记住签退", 12.17, 35.98, 36.78, 3.44, nullptr,  0, false, Right, false, SignIn},
};
// clang-format on

} // namespace table

// The span points into the static constexpr table, so it stays valid for the whole run.
std::span<const Item> Layout()
{
    return table::layout;
}

QString ItemText(const Item &item, const ReceiptRow &row)
{
    // Every Source has a case; the return after the switch is reached only by a value outside the
    // enumeration.
    switch (item.source) {
    case Source::Text:
        return QString::fromUtf16(item.text);
    case Source::Title:
        // The title follows the row's own type, so a "签到" row gets the sign-in title ending in
        // ">>>".
        return Title(KindOf(row.ptType));
    case Source::PtId:
        return row.ptId;
    case Source::PtName:
        return row.ptName;
    case Source::PtType:
        return row.ptType;
    case Source::PtBDate:
        return DateTimeText(row.ptBDate);
    case Source::PtEDate:
        return DateTimeText(row.ptEDate);
    case Source::ArName:
        return row.arName;
    case Source::PtTermNo:
        return row.ptTermNo;
    case Source::PtTimes:
        return MinutesText(row.ptTimes);
    case Source::PtAmount:
        return AmountText(row.ptAmount);
    }
    return {};
}

bool ItemPrints(const Item &item, Kind kind)
{
    // Both prints on every slip. Otherwise both sides of the comparison are true for a SignIn item
    // on a SignIn slip, and both are false for a Full item on a Full slip; any mismatch gives
    // false.
    return item.on == On::Both || (item.on == On::SignIn) == (kind == Kind::SignIn);
}

Box ItemBox(const Item &item, double textWidthMm)
{
    // A fixed box keeps its design box whole, and the measured text width is ignored.
    if (item.fixedBox)
        return {item.left, item.top, item.width, item.height};
    // A right-aligned item keeps its right edge at left+width. For QRDBText4 (40.22 + 8.20 =
    // 48.42), a 5 mm text starts at 43.42.
    const double left = item.align == Align::Left ? item.left : item.left + item.width - textWidthMm;
    return {left, item.top, textWidthMm, item.height};
}

} // namespace Receipt
