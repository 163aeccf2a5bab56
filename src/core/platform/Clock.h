#pragma once
// The terminal's local clock, read through one function. Tests install a clock of their own.

#include <QDateTime>

namespace Platform {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Holds the calling thread for ms milliseconds: nothing else runs on it meanwhile.
    virtual void pause(int ms);
};

// The local clock: the machine's, unless another clock is installed.
QDateTime LocalNow();
// Pauses the thread on the local clock.
void Pause(int ms);
// Installs the clock that LocalNow() reads (nullptr: the machine's again). Not owned.
void InstallLocalClock(Clock *clock);

} // namespace Platform
