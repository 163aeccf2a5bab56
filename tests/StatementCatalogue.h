#pragma once
// Every module's statements, collected for the checks. A module with statements adds its list
// here; tst_sources fails for a statement defined anywhere that no list names.

#include "core/db/ServerClock.h"
#include "core/startup/GlobalSql.h"
#include "core/terminal/PinTiaoSql.h"
#include "core/terminal/SelfMainSql.h"
#include "core/terminal/XuZhiSql.h"

#include <QList>

inline QList<const Statement *> AllStatements()
{
    QList<const Statement *> all;
    for (StatementList list : {StatementList(GlobalSql::All), StatementList(SelfMainSql::All),
                               StatementList(ServerClockSql::All), StatementList(PinTiaoSql::All),
                               StatementList(XuZhiSql::All)})
        for (const Statement *s : list)
            all.append(s);
    return all;
}
