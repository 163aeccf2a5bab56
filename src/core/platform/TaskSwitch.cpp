/*
 * Sends fast task switching changes to an installed TaskSwitch, or to the machine's own switch
 * when none is installed.
 */
#include "core/platform/TaskSwitch.h"

namespace Platform {

namespace {
TaskSwitch *g_installed = nullptr;
} // namespace

void SetFastTaskSwitch(int value)
{
    (g_installed ? *g_installed : MachineTaskSwitch()).setFastTaskSwitch(value);
}

void InstallTaskSwitch(TaskSwitch *taskSwitch)
{
    g_installed = taskSwitch;
}

} // namespace Platform
