#pragma once
// The system parameter that switches fast task switching on (while the kiosk runs) and off.

namespace Platform {

class TaskSwitch
{
public:
    virtual ~TaskSwitch() = default;
    virtual void setFastTaskSwitch(int value) = 0;
};

// The machine's own switch (one implementation per platform).
TaskSwitch &MachineTaskSwitch();

// Sets the parameter through the installed switch, by default the machine's own.
void SetFastTaskSwitch(int value);
// Installs another switch (nullptr: the machine's again). Not owned.
void InstallTaskSwitch(TaskSwitch *taskSwitch);

} // namespace Platform
