/*
 * Holds the SQL the terminal window sends, each as a named Statement whose "?" placeholders are
 * bound by position in the order they appear. The statements are grouped by the step that uses
 * them: start-up, sign-in checks, cancellation and sign-in, the auto-login datagram, and operator
 * checks. The ones that change a reader (CancelSignIn and RecordSignIn) share the columns pe_sign,
 * pe_roomid, pe_termno and pe_logdate, so the counting queries depend on the values those two
 * write. All lists each of the eighteen statements once.
 */
#pragma once
// Statements of the terminal window, line by line as the terminal sends them; "?" marks a
// bound value.

#include "core/db/Statements.h"

namespace SelfMainSql {

// Start-up: the room of this terminal and the parameter tables.
inline constexpr Statement RoomByServerIp{"RoomByServerIp", "select ar_roomid,ar_name from lib_arvik \n"
                                                            "where ar_serverip=?"};
// Selects every column, so the shape of the result follows the table's definition rather than this
// text.
inline constexpr Statement ClientPortParams{"ClientPortParams", "select * from lib_canshub_e"};
// Like ClientPortParams, this returns whole rows of the table, with no filter and no order.
inline constexpr Statement SystemParams{"SystemParams", "select * from lib_canshub"};
// Unfiltered as well: every row and column of lib_yikatong comes back.
inline constexpr Statement CardLayoutParams{"CardLayoutParams", "select * from lib_yikatong"};
// The marker is a literal in the statement, not a bound value. The selected column can only equal
// that literal, so the one thing the result tells is whether any row came back.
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
// count(*) always yields exactly one row, 0 when the code has no entry, read through its alias
// iCount.
inline constexpr Statement BlacklistCount{"BlacklistCount", "select count(*) as iCount from lib_heimingdan \n"
                                                            "where hm_cardbar=?"};

// Cancellation of a waiting sign-in, and the sign-in itself. The amount a cancellation adds is
// always 0; the times are the server's, written as "yyyy-mm-dd hh:nn:ss".
inline constexpr Statement CancelSignIn{"CancelSignIn", "update lib_people \n"
                                                        "  set pe_sign='0',\n"
                                                        "      pe_leftamt=pe_leftamt+?,\n"
                                                        "      pe_roomid=0,\n"
                                                        "      pe_termno='',\n"
                                                        "      pe_logdate=? \n"
                                                        "where pe_id=?"};
// The status is compared as the text '1', the same value FirstFreeComputer treats as free. The
// count comes back as one row under the alias iC, 0 for an empty room.
inline constexpr Statement FreeComputerCount{"FreeComputerCount", "select count(*) as iC from lib_computer \n"
                                                                  "where cp_status='1'\n"
                                                                  "  and cp_roomid=?"};
// Both the code and the room are bound, so the same code in another room does not match. No row
// means the code is not a computer of this room.
inline constexpr Statement ChosenComputer{"ChosenComputer", "select cp_status from lib_computer \n"
                                                            "where cp_code=?\n"
                                                            "  and cp_roomid=?"};
// Counts readers whose pe_sign is '1', the value RecordSignIn writes and CancelSignIn resets to
// '0', and whose pe_roomid is this room. Cancellation sets pe_roomid to 0, so a cancelled reader
// drops out of this count.
inline constexpr Statement WaitingReaderCount{"WaitingReaderCount", "select count(*) as iC from lib_people \n"
                                                                    "where pe_sign='1'\n"
                                                                    "  and pe_roomid=?"};
inline constexpr Statement RecordSignIn{"RecordSignIn", "update lib_people \n"
                                                        "  set pe_sign='1',\n"
                                                        "      pe_roomid=?,\n"
                                                        "      pe_termno='',\n"
                                                        "      pe_logdate=? \n"
                                                        "where pe_id=?"};
// The free computer of the room with an address and the lowest number, compared as text.
inline constexpr Statement FirstFreeComputer{"FirstFreeComputer", "select {top1}cp_code from lib_computer \n"
                                                                  "where cp_roomid=?\n"
                                                                  "  and cp_status='1' and cp_ip<>'' \n"
                                                                  "order by cp_roomid,cp_code{limit1}"};

// The auto-login datagram: the reader's stored password, the chosen computer's address.
inline constexpr Statement StoredPassword{"StoredPassword", "select pe_passwd from lib_people \n"
                                                            "where pe_id=?"};
// The placeholders are bound room first, then computer code, in the order of the where clause.
inline constexpr Statement ComputerAddress{"ComputerAddress", "select cp_ip from lib_computer \n"
                                                              "where cp_roomid=?\n"
                                                              "  and cp_code=?"};

// Operators.
inline constexpr Statement OperatorForExit{"OperatorForExit", "select us_pass from lib_user_e\n"
                                                              "where us_code=?"};
// The same select as OperatorForExit, written on one line. Both return us_pass for one operator
// code, and no row when the code is unknown.
inline constexpr Statement OperatorForCheck{"OperatorForCheck", "select us_pass from lib_user_e where us_code=?"};

// The order here has no bearing on binding; it only lists each statement defined above once.
inline constexpr const Statement *All[] = {
    &RoomByServerIp,   &ClientPortParams,  &SystemParams,   &CardLayoutParams,  &DigestMarker,    &ReaderWithType,
    &MinutesUsedOnDay, &BlacklistCount,    &CancelSignIn,   &FreeComputerCount, &ChosenComputer,  &WaitingReaderCount,
    &RecordSignIn,     &FirstFreeComputer, &StoredPassword, &ComputerAddress,   &OperatorForExit, &OperatorForCheck,
};

} // namespace SelfMainSql
