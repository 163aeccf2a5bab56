/*
 * Lets tests fix the local clock: LocalNow gives the set moment while one is set, and the real
 * time otherwise. The server moment is only stored here and handed back.
 */
#include "platform/Clock.h"

namespace Platform {

namespace {
std::optional<QDateTime> g_local;
std::optional<QDateTime> g_server;
} // namespace

QDateTime LocalNow()
{
    return g_local ? *g_local : QDateTime::currentDateTime();
}

void SetLocalClockForTest(std::optional<QDateTime> now)
{
    g_local = std::move(now);
}

void SetServerClockForTest(std::optional<QDateTime> now)
{
    g_server = std::move(now);
}

std::optional<QDateTime> ServerClockForTest()
{
    return g_server;
}

} // namespace Platform
