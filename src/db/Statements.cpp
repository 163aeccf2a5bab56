#include "db/Statements.h"

#include "startup/GlobalSql.h"
#include "terminal/SelfMainSql.h"

QList<const Statement *> AllStatements()
{
    QList<const Statement *> all;
    for (const Statement *s : GlobalSql::All)
        if (s)
            all.append(s);
    for (const Statement *s : SelfMainSql::All)
        if (s)
            all.append(s);
    return all;
}
