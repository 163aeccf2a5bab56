#pragma once
// Statements of the readers' notice window; "?" marks a bound value.

#include "core/db/Statements.h"

namespace XuZhiSql {

// The notice: the window shows the first row the database delivers.
inline constexpr Statement NoticeText{"NoticeText", "select xz_text from lib_xuzhi"};

inline constexpr const Statement *All[] = {&NoticeText};

} // namespace XuZhiSql
