#include "core/platform/TaskSwitch.h"

namespace Platform {

namespace {

// Linux has no fast task-switching parameter: the window manager decides which keys switch
// tasks, and the kiosk window swallows them itself. The value is only kept.
class LinuxTaskSwitch final : public TaskSwitch
{
public:
    void setFastTaskSwitch(int value) override { m_value = value; }

private:
    int m_value = 0;
};

} // namespace

TaskSwitch &MachineTaskSwitch()
{
    static LinuxTaskSwitch s;
    return s;
}

} // namespace Platform
