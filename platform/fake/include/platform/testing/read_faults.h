// Faults for tests of ReadFileBounded's callers: every read of one path fails
// at one step with the given error number, as a file the user cannot read or
// a disk that fails would, until cleared. Root reads files whatever their
// permissions, so a test cannot count on those.
#pragma once

#include <string>

namespace platform {

enum class ReadStep { Open, Read };
void FailReadsOf(const std::string& path, ReadStep step, int error);
void ClearReadFaults();

}  // namespace platform
