#pragma once
// The receipt a reader may take at sign-in: the shared buffer table the terminal writes it into
// and reads it back from, how each field prints, and the slip's layout as one table of items.
// The painting itself is the report TPinTiao, on top of this.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>

// One row of the buffer as the report reads it, joined with its room. A NULL column is a null
// QString, an invalid QDateTime or an empty optional, and prints nothing. The texts are at most
// as wide as their fields, in GBK bytes: id 12, name 20, type 4, room name 40, computer 6.
struct ReceiptRow
{
    QString ptId;
    QString ptName;
    QString ptType;
    QDateTime ptBDate;
    QDateTime ptEDate;
    QString arName; // null when no room has the row's pt_roomid
    QString ptTermNo;
    std::optional<double> ptTimes;
    std::optional<double> ptAmount;
};

// Writes the sign-in receipt into the buffer (every row it holds: reader id and name, trimmed
// here of blanks and control characters, type "签到", begin and end serverTime, the room, the
// computer "空机", 0 minutes, amount 0) and reads every row back, in ONE transaction on the
// terminal's connection: the buffer is shared by every terminal of the database, and another
// terminal's fill cannot land between this fill and this read. Raises DbError after rolling
// back when anything fails. An empty buffer gives no row. serverTime is the server's clock read
// for this receipt; keeping it as the last sign-in time is the caller's.
// afterFill, when given, runs inside the transaction between the fill and the read (tests stand
// another terminal there).
QList<ReceiptRow> FillAndReadReceipt(const QString &readerId, const QString &readerName, const QDateTime &serverTime,
                                     int roomId, const std::function<void()> &afterFill = {});

namespace Receipt {

// How the fields print.
// A date-time: "yyyy-MM-dd HH:mm:ss", or the date alone at exactly midnight; NULL prints nothing.
QString DateTimeText(const QDateTime &value);
// Minutes in their shortest general form (0, 35, 2.5).
QString MinutesText(const std::optional<double> &value);
// An amount through the mask ",###.00": thousands grouped with ',', always two decimals, no
// digit before the point below 1 (0 -> ".00", 1234.5 -> "1,234.50", -0.5 -> "-.50").
QString AmountText(const std::optional<double> &value);

// The two kinds of slip. The type is compared exactly as the column gives it: a fixed-width
// char(4) holds "签到" without padding in GBK (two bytes a character), and SQLite keeps the
// text as written, so a padded or otherwise different type is the full receipt.
enum class Kind { SignIn, Full };
Kind KindOf(const QString &ptType);
QString Title(Kind kind);

// The paper: 70 x 50 mm, portrait; the band is the printable area inside the margins, one
// page per row.
inline constexpr double PageWidthMm = 70, PageHeightMm = 50;
inline constexpr double MarginLeftMm = 10, MarginTopMm = 5, MarginRightMm = 10, MarginBottomMm = 5;
inline constexpr double BandWidthMm = 50.00, BandHeightMm = 39.69;
inline const QString DefaultFontFamily = QStringLiteral("宋体");
inline constexpr double DefaultPointSize = 9;

// What an item prints: a fixed text, the title of the slip's kind, or a field of the row.
enum class Source { Text, Title, PtId, PtName, PtType, PtBDate, PtEDate, ArName, PtTermNo, PtTimes, PtAmount };
enum class Align { Left, Right };
// On which kind of slip the item prints.
enum class On { Both, SignIn, Full };

struct Item
{
    const char *name;
    Source source;
    const char16_t *text; // the fixed text of Source::Text
    // The design box in millimetres from the band's top-left corner.
    double left, top, width, height;
    const char16_t *family; // nullptr: the band's default font
    double pointSize;       // 0: the band's default size
    bool bold;
    Align align;
    // A fixed box prints inside its box and is cut at its edges; any other item is as wide as
    // its text and keeps its left edge (left-aligned) or its right edge (right-aligned).
    bool fixedBox;
    On on;
};

std::span<const Item> Layout();

// The text an item prints for a row.
QString ItemText(const Item &item, const ReceiptRow &row);
bool ItemPrints(const Item &item, Kind kind);

struct Box
{
    double left, top, width, height;
};
// Where an item prints, given the width of its text in millimetres.
Box ItemBox(const Item &item, double textWidthMm);

} // namespace Receipt
