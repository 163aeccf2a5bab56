#pragma once
// A statement of the catalogue: its text as the system speaks it, with "?" for every value
// and the dialect marks of Dialect ({top1}, {limit1}, {now}).

#include <QList>

struct Statement
{
    const char *name;
    const char *text;
};

// Every statement of every unit, for the checks that prepare them against the schema.
QList<const Statement *> AllStatements();
