#pragma once
// The terminal's local clock, read through one function. Tests install a clock of their own.

#include <QDateTime>

namespace Platform {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The local clock: the machine's, unless another clock is installed.
QDateTime LocalNow();
// Installs the clock that LocalNow() reads (nullptr: the machine's again). Not owned.
void InstallLocalClock(const Clock *clock);

} // namespace Platform
