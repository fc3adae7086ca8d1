// Faults for tests of WriteFileAtomic's callers: makes the n-th (1-based,
// counted from the call that arms it) use of one step fail. Disarmed after it
// fires.
#pragma once

namespace platform {

enum class WriteStep { Open, Write, Sync, Rename };
void FailNthWriteStep(WriteStep step, int n);
void ClearWriteFaults();

}  // namespace platform
