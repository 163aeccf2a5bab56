#pragma once
// Statements of the terminal window, line by line as the terminal sends them; "?" marks a
// bound value.

#include "core/db/Statements.h"

namespace SelfMainSql {

// Start-up: the room of this terminal and the parameter tables.
inline constexpr Statement RoomByServerIp{"RoomByServerIp", "select ar_roomid,ar_name from lib_arvik \n"
                                                            "where ar_serverip=?"};
inline constexpr Statement ClientPortParams{"ClientPortParams", "select * from lib_canshub_e"};
inline constexpr Statement SystemParams{"SystemParams", "select * from lib_canshub"};
inline constexpr Statement CardLayoutParams{"CardLayoutParams", "select * from lib_yikatong"};
inline constexpr Statement DigestMarker{"DigestMarker",
                                        "select vm_mess from ver_manage where vm_mess='ZZ80240619.BEFORE_EN_PASS'"};

// Sign-in checks.
inline constexpr Statement ReaderWithType{"ReaderWithType",
                                          "select pe_id,pe_passwd,pe_mark,pe_name,pe_sex,pe_deptment, \n"
                                          "       dz_dzlx,dz_in_time_b,dz_in_time_e,dz_day_times,\n"
                                          "       dz_in_week_1,dz_in_week_2,dz_in_week_3,dz_in_week_4,dz_in_week_5,"
                                          "dz_in_week_6,dz_in_week_7,\n"
                                          "       pe_address,pe_telno,pe_cost,pe_leftamt,pe_sign, \n"
                                          "       pe_remark,pe_bdate,pe_logdate,pe_roomid,pe_termno, \n"
                                          "       pe_email,pe_edate,pe_photo \n"
                                          "from lib_people left outer join lib_duzhe on pe_dzlx=dz_id \n"
                                          "where pe_id=?"};
// The uses that began on one day: from its midnight (included) to the next (excluded).
inline constexpr Statement MinutesUsedOnDay{"MinutesUsedOnDay", "select sum(xf_times) as iC \n"
                                                                "from lib_xiaofei \n"
                                                                "where xf_id=?\n"
                                                                "  and xf_bdate>=?\n"
                                                                "  and xf_bdate<?"};
inline constexpr Statement BlacklistCount{"BlacklistCount", "select count(*) as iCount from lib_heimingdan \n"
                                                            "where hm_cardbar=?"};

// Operators.
inline constexpr Statement OperatorForExit{"OperatorForExit", "select us_pass from lib_user_e\n"
                                                              "where us_code=?"};
inline constexpr Statement OperatorForCheck{"OperatorForCheck", "select us_pass from lib_user_e where us_code=?"};

inline constexpr const Statement *All[] = {
    &RoomByServerIp, &ClientPortParams, &SystemParams,   &CardLayoutParams, &DigestMarker,
    &ReaderWithType, &MinutesUsedOnDay, &BlacklistCount, &OperatorForExit,  &OperatorForCheck,
};

} // namespace SelfMainSql
