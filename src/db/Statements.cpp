/*
 * Collects every catalogue entry into one list, GlobalSql's first and then SelfMainSql's, each in
 * its listed order.
 */
#include "db/Statements.h"

#include "startup/GlobalSql.h"
#include "terminal/SelfMainSql.h"

QList<const Statement *> AllStatements()
{
    QList<const Statement *> all;
    for (const Statement *s : GlobalSql::All)
        all.append(s);
    for (const Statement *s : SelfMainSql::All)
        all.append(s);
    return all;
}
