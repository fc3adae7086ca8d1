// The developer's log channel: standard error, switched on by setting
// VELMORA_DEBUG_LOG to anything but an empty text.
#pragma once

#include <string>

namespace platform {

// Read on every call, so a test can switch it.
bool DebugOutputEnabled();
// One line on standard error (the line feed is added).
void WriteDebugLine(const std::string& line);

}  // namespace platform
