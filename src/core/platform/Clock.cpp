/*
 * Routes reads of the local time and thread pauses through the installed Clock when there is one,
 * else through the machine's clock and QThread::msleep.
 */
#include "core/platform/Clock.h"

#include <QThread>

namespace Platform {

namespace {
Clock *g_clock = nullptr;
} // namespace

void Clock::pause(int ms)
{
    QThread::msleep(ulong(ms));
}

QDateTime LocalNow()
{
    return g_clock ? g_clock->now() : QDateTime::currentDateTime();
}

void Pause(int ms)
{
    if (g_clock)
        g_clock->pause(ms);
    else
        QThread::msleep(ulong(ms));
}

void InstallLocalClock(Clock *clock)
{
    g_clock = clock;
}

} // namespace Platform
