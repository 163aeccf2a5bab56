#pragma once
// Statements of the shared routines.

#include "core/db/Statements.h"

namespace GlobalSql {

inline constexpr Statement ReaderByYktNo{"ReaderByYktNo",
                                         "select {top1}pe_id from lib_people \nwhere pe_yktno=?{limit1}"};
inline constexpr Statement ReaderById{"ReaderById", "select {top1}pe_id from lib_people \nwhere pe_id=?{limit1}"};
inline constexpr Statement ReaderByShenFenZheng{"ReaderByShenFenZheng",
                                                "select {top1}pe_id from lib_people \nwhere pe_shenfenzheng=?{limit1}"};

// A campus-card number mapped to the reader id (the first row the server gives).
inline constexpr Statement ReaderIdByCardNo{"ReaderIdByCardNo", "select pe_id,pe_yktno from lib_people \n"
                                                                "where pe_yktno=?"};

inline constexpr const Statement *All[] = {&ReaderByYktNo, &ReaderById, &ReaderByShenFenZheng, &ReaderIdByCardNo};

} // namespace GlobalSql
