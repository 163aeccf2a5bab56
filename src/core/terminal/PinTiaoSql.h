#pragma once
// Statements of the receipt: the fill of the shared receipt buffer and the report's read of it,
// line by line as the terminal sends them; "?" marks a bound value.

#include "core/db/Statements.h"

namespace PinTiaoSql {

// Rewrites every row of the buffer (it normally holds one): reader id, name, the sign-in time
// twice (as "yyyy-MM-dd HH:mm:ss") and the room id.
inline constexpr Statement FillReceipt{"FillReceipt", "update lib_prtpingtiao \n"
                                                      "  set pt_id=?,\n"
                                                      "      pt_name=?,\n"
                                                      "      pt_type='签到',\n"
                                                      "      pt_bdate=?,\n"
                                                      "      pt_edate=?,\n"
                                                      "      pt_roomid=?,\n"
                                                      "      pt_termno='空机',\n"
                                                      "      pt_times=0,\n"
                                                      "      pt_amount=0"};

// The rows the receipt prints, each with the name of its room.
inline constexpr Statement ReceiptRows{"ReceiptRows", "select pt_id,pt_name,pt_type,pt_bdate,pt_edate,\n"
                                                      "     ar_name,pt_termno,pt_times,pt_amount\n"
                                                      "from lib_prtpingtiao left outer join lib_arvik on "
                                                      "pt_roomid=ar_roomid"};

inline constexpr const Statement *All[] = {&FillReceipt, &ReceiptRows};

} // namespace PinTiaoSql
