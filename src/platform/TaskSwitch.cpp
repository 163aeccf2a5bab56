/*
 * Holds the switch value in memory, logs every value that is set, and calls the observer, if there
 * is one, right after each set. A reset returns the value to 0 and clears both the log and the
 * observer.
 */
#include "platform/TaskSwitch.h"

namespace Platform {

namespace {
int g_value = 0;
QList<int> g_history;
std::function<void(int)> g_observer;
} // namespace

void SetFastTaskSwitch(int value)
{
    g_value = value;
    g_history.append(value);
    if (g_observer)
        g_observer(value);
}

int FastTaskSwitch()
{
    return g_value;
}

QList<int> FastTaskSwitchHistory()
{
    return g_history;
}

void ResetFastTaskSwitch()
{
    g_value = 0;
    g_history.clear();
    g_observer = nullptr;
}

void SetFastTaskSwitchObserver(std::function<void(int)> observer)
{
    g_observer = std::move(observer);
}

} // namespace Platform
