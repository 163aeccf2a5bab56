#pragma once

namespace Platform {
// One Enter key-down for whatever control has the focus, queued behind the events
// already waiting, as a key typed by the user would be.
void SimulateEnterKeyDown();
} // namespace Platform
