#pragma once
// The two clocks of the terminal, each read through one function so that tests can set them.

#include <QDateTime>
#include <optional>

namespace Platform {

// The local clock.
QDateTime LocalNow();
// Tests: fix the local clock (nullopt returns to the real one).
void SetLocalClockForTest(std::optional<QDateTime> now);

// Tests: make the database's clock statement answer this moment (nullopt: the server's own).
void SetServerClockForTest(std::optional<QDateTime> now);
std::optional<QDateTime> ServerClockForTest();

} // namespace Platform
