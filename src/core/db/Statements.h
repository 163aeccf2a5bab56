#pragma once
// A statement of the system: its text as the system speaks it, with "?" for every value and the
// dialect marks of Dialect ({top1}, {limit1}, {now}). Each module defines its statements as
// constants in its own header, next to a list `All` of them that the checks collect.

#include <span>

struct Statement
{
    const char *name;
    const char *text;
};

using StatementList = std::span<const Statement *const>;
