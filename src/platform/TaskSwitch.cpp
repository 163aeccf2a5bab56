#include "platform/TaskSwitch.h"

namespace Platform {

namespace {
int g_value = 0;
QList<int> g_history;
} // namespace

void SetFastTaskSwitch(int value)
{
    g_value = value;
    g_history.append(value);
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
}

} // namespace Platform
