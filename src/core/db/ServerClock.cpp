/*
 * Gives the server's time by a one-row query, unless an installed clock answers instead.
 */
#include "core/db/ServerClock.h"

#include "core/db/SqlQuery.h"

namespace {
const Platform::Clock *g_clock = nullptr;
} // namespace

QDateTime ServerNow()
{
    if (g_clock)
        return g_clock->now();
    SqlQuery q;
    q.open(ServerClockSql::ServerClock);
    return q.dateTime("dDate");
}

void InstallServerClock(const Platform::Clock *clock)
{
    g_clock = clock;
}
