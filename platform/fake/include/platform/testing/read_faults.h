// Faults for tests of what the game does with files it cannot read: every
// read of one path fails at one step with the given error number, as a file
// the player may not read or a disk that fails would, until cleared. Root
// reads files whatever their permissions, so a test cannot count on those.
#pragma once

#include <string>

namespace platform {

enum class ReadStep { Open, Read };
// `path` as the game's own file reads name it (the save folder's files).
void FailReadsOf(const std::string& path, ReadStep step, int error);
// `path` is a content path; it must exist when the fault is armed.
void FailContentOpens(const char* path, int error);
void ClearReadFaults();

}  // namespace platform
