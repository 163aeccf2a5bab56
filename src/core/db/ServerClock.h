#pragma once
// The database server's clock.

#include "core/db/Statements.h"
#include "core/platform/Clock.h"

namespace ServerClockSql {
inline constexpr Statement ServerClock{"ServerClock", "select {now} as dDate"};
inline constexpr const Statement *All[] = {&ServerClock};
} // namespace ServerClockSql

// The server's current time, read afresh at every call ("select getdate()"); raises DbError
// when it cannot be read.
QDateTime ServerNow();
// Installs a clock that answers in the server's place (nullptr: the server again). Not owned.
void InstallServerClock(const Platform::Clock *clock);
