#pragma once
// Statements of the terminal window.

#include "db/Statements.h"

namespace SelfMainSql {

inline constexpr const Statement *All[] = {nullptr};

} // namespace SelfMainSql
