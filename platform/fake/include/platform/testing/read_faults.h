// Faults for tests of what the game does with content it cannot read: while
// armed, every opening of one existing content file for reading fails with
// `error` (an errno value), as for a file the player may not read.
#pragma once

namespace platform {

// `path` is a content path; it must exist when the fault is armed.
void FailContentOpens(const char* path, int error);
void ClearReadFaults();

}  // namespace platform
