#pragma once
#include <QList>

#include <functional>

namespace Platform {
// Stand-in for the system parameter that turns fast task switching on and off.
// Linux has no such switch; the state is kept so that it can be observed.
void SetFastTaskSwitch(int value);
int FastTaskSwitch();
// Every value set since the last reset, oldest first.
QList<int> FastTaskSwitchHistory();
void ResetFastTaskSwitch();
// Tests: called with each value as it is set.
void SetFastTaskSwitchObserver(std::function<void(int)> observer);
} // namespace Platform
