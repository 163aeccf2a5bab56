/*
 * Turns what a card read delivers into a reader code: the raw number is checked against the
 * configured length and cut by the configured layout, and with YkYktNoSign set to 1 it is then
 * mapped to a reader id in the database. Both public reads go through readCard and differ only in
 * the library call and whether a wrong length is shown. Every read overwrites the global
 * LastYktCardNo.
 */
#include "widgets/startup/CardReads.h"

#include "core/db/SqlQuery.h"
#include "core/platform/CardLibrary.h"
#include "core/platform/Gbk.h"
#include "core/startup/GlobalSql.h"
#include "core/startup/unGlobal.h"
#include "widgets/startup/FormSupport.h"

namespace {

int readCard(int (*read)(QString &), QString &cardNo, bool showMsg)
{
    // Cleared first, so a read that delivers nothing leaves no earlier number behind.
    cardNo.clear();
    const int result = read(cardNo);
    // LastYktCardNo keeps the checked card number even after the mapping below puts a reader id
    // into cardNo.
    LastYktCardNo = Platform::TrimControl(CheckCardNoLen(cardNo, showMsg));
    cardNo = LastYktCardNo;
    if (JSPara.YkYktNoSign == 1 && !LastYktCardNo.isEmpty()) {
        SqlQuery q;
        q.open(GlobalSql::ReaderIdByCardNo, {LastYktCardNo});
        // No reader for the card: cardNo ends empty and the box names the card number.
        if (q.eof()) {
            cardNo.clear();
            MessageBox(QStringLiteral("没有找到此一卡通卡号[") + LastYktCardNo + QStringLiteral("]对应的证号！"),
                       InfoCaption, QMessageBox::Information);
        } else {
            cardNo = Platform::TrimControl(q.text("pe_id"));
        }
    }
    // The library's own result, whatever the check and the mapping made of the number.
    return result;
}

} // namespace

QString CheckCardNoLen(const QString &s, bool showMsg)
{
    const CardNumberCut cut = CutCardNumber(s, JSPara.YkLen, JSPara.YkLenB, JSPara.YkLenE);
    // An empty number is never told as a wrong length.
    if (!s.isEmpty() && !cut.lengthOk && showMsg)
        MessageBox(QStringLiteral("读出的卡号[") + s + QStringLiteral("]的长度与一卡通参数设置中的长度[") +
                       QString::number(JSPara.YkLen) + QStringLiteral("]不一样。"),
                   InfoCaption, QMessageBox::Information);
    return cut.number;
}

int ReadYktCardNo(QString &cardNo)
{
    return readCard(&kvReadCardNo, cardNo, false);
}

int ReadYktCardNoBeep(QString &cardNo)
{
    return readCard(&kvReadCardBeep, cardNo, true);
}
