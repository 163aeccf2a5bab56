#pragma once
// The receipt report TPinTiao: paints the rows read back from the receipt buffer on a printer,
// a 70 x 50 mm slip per row, every item where the layout table puts it. It is never shown.

#include "core/terminal/Receipt.h"

#include <QList>
#include <QString>

class QPageSize;
class QPainter;
class QPrinter;

// What the reader's box says when the slip cannot be printed.
inline const QString NoDefaultPrinterText = QStringLiteral("没有安装默认打印机，不能打印回执单据！");
inline const QString PrintFailedText = QStringLiteral("回执单据打印失败，请检查打印机！");

class TPinTiao final
{
public:
    explicit TPinTiao(QList<ReceiptRow> rows);

    // Sets the printer's paper (portrait) and margins (widened to what the printer can print),
    // then paints each row on a page of its own; no row feeds one empty page. False, with the
    // reason for the reader, when the printer refused.
    bool print(QPrinter &printer, const QPageSize &paper, QString *problem) const;

private:
    // The band rule, run before each band prints: the row's type chooses the kind of slip,
    // which sets the title and the items that print.
    Receipt::Kind DetailBand1BeforePrint(const ReceiptRow &row) const;
    void paintBand(QPainter &painter, const ReceiptRow &row, Receipt::Kind kind) const;

    QList<ReceiptRow> m_rows;
};

// Prints the slips on the system's default printer, without preview, and returns when the
// printer has them. False, with a sentence for the reader's box, when no default printer is
// installed, the printing failed or the print system refused the job.
bool PrintReceipt(const QList<ReceiptRow> &rows, QString *problem);
// The same slips, on 70 x 50 mm paper, on a printer the caller set up (a PDF file, for one).
bool PrintReceiptOn(QPrinter &printer, const QList<ReceiptRow> &rows, QString *problem);
