#include "widgets/terminal/rptPinTiao.h"

#include "core/platform/Gbk.h"
#include "widgets/platform/PrintSystem.h"
#include "widgets/startup/FormSupport.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Receipt;

namespace {

QFont itemFont(const Item &item, const QString &text)
{
    QFont font(item.family ? QString::fromUtf16(item.family) : DefaultFontFamily);
    font.setPointSizeF(item.pointSize > 0 ? item.pointSize : DefaultPointSize);
    font.setBold(item.bold);
    // What the room's database holds (GBK: Chinese, digits, Latin) needs no shaping. Shaped, the
    // CJK faces draw a digit next to a letter with a glyph that the PDF's map of characters does
    // not name: the reader id "S0001" was read back from the printed document as "S". A text
    // beyond GBK may need it (joined letters, combining accents).
    if (Platform::GbkHolds(text))
        font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// How long a print server is given to answer: a local one answers at once, one started on
// demand within a second or two.
constexpr int PrintServerPatienceMs = 5000;

bool failed(QString *problem)
{
    if (problem)
        *problem = PrintFailedText;
    return false;
}

} // namespace

TPinTiao::TPinTiao(QList<ReceiptRow> rows) : m_rows(std::move(rows)) {}

Kind TPinTiao::DetailBand1BeforePrint(const ReceiptRow &row) const
{
    return KindOf(row.ptType);
}

void TPinTiao::paintBand(QPainter &painter, const ReceiptRow &row, Kind kind) const
{
    const double dotsPerMmX = painter.device()->logicalDpiX() / 25.4;
    const double dotsPerMmY = painter.device()->logicalDpiY() / 25.4;
    for (const Item &item : Layout()) {
        if (!ItemPrints(item, kind))
            continue;
        const QString text = ItemText(item, row);
        if (text.isEmpty())
            continue;
        painter.setFont(itemFont(item, text));
        const double textWidth = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(text);
        const Box box = ItemBox(item, textWidth / dotsPerMmX);
        const QRectF rect(box.left * dotsPerMmX, box.top * dotsPerMmY, box.width * dotsPerMmX, box.height * dotsPerMmY);
        const int align =
            Qt::AlignTop | Qt::TextSingleLine | (item.align == Align::Left ? Qt::AlignLeft : Qt::AlignRight);
        if (item.fixedBox) {
            // A text longer than its box is cut at the box's left and right edges. Not at the
            // top and bottom: the boxes are as high as the slip's original faces, and the faces
            // standing in for them here have taller lines.
            painter.save();
            painter.setClipRect(QRectF(rect.left(), 0, rect.width(), painter.device()->height()));
            painter.drawText(rect, align | Qt::TextDontClip, text);
            painter.restore();
        } else {
            painter.drawText(rect, align | Qt::TextDontClip, text);
        }
    }
}

namespace {

const QPageSize SlipPaper(QSizeF(PageWidthMm, PageHeightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);

// A queue that cannot take the custom paper prints the slip on the paper it has: told of paper
// it does not know, the print system would be sent A4 instead.
QPageSize paperOf(const QPrinterInfo &queue)
{
    const QPageSize own = queue.defaultPageSize();
    return !queue.supportsCustomPageSizes() && own.isValid() ? own : SlipPaper;
}

} // namespace

bool TPinTiao::print(QPrinter &printer, const QPageSize &paper, QString *problem) const
{
    printer.setFullPage(false);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(paper);
    // A printer that cannot print so near the paper's edge takes the whole layout as invalid,
    // paper included: its margins are widened to those it can print.
    const QMarginsF margins(MarginLeftMm, MarginTopMm, MarginRightMm, MarginBottomMm);
    if (!printer.setPageMargins(margins, QPageLayout::Millimeter)) {
        QPageLayout layout = printer.pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        const QMarginsF least = layout.minimumMargins();
        printer.setPageMargins(QMarginsF(qMax(margins.left(), least.left()), qMax(margins.top(), least.top()),
                                         qMax(margins.right(), least.right()), qMax(margins.bottom(), least.bottom())),
                               QPageLayout::Millimeter);
    }
    printer.setCopyCount(1);
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(problem);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return failed(problem);
        }
        paintBand(painter, m_rows.at(i), DetailBand1BeforePrint(m_rows.at(i)));
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return failed(problem);
    return true;
}

bool PrintReceiptOn(QPrinter &printer, const QList<ReceiptRow> &rows, QString *problem)
{
    return TPinTiao(rows).print(printer, SlipPaper, problem);
}

bool PrintReceipt(const QList<ReceiptRow> &rows, QString *problem)
{
    // A print server that does not answer is given up on after a while: the print system's own
    // requests would hold the kiosk for minutes.
    if (Platform::PrintServerSilent(PrintServerPatienceMs))
        return failed(problem);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (problem)
            *problem = NoDefaultPrinterText;
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("回执单据"));
    if (!TPinTiao(rows).print(printer, paperOf(info), problem))
        return false;
    return Platform::PrintJobTaken() || failed(problem);
}
