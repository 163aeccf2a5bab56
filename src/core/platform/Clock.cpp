#include "core/platform/Clock.h"

namespace Platform {

namespace {
const Clock *g_clock = nullptr;
} // namespace

QDateTime LocalNow()
{
    return g_clock ? g_clock->now() : QDateTime::currentDateTime();
}

void InstallLocalClock(const Clock *clock)
{
    g_clock = clock;
}

} // namespace Platform
