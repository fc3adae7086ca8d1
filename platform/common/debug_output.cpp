/*
 * Writes debug lines to stderr and tells whether the environment asks for them; the writer itself
 * does not check.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

bool DebugOutputEnabled() {
    const char* value = std::getenv("VELMORA_DEBUG_LOG");
    return value != nullptr && value[0] != '\0';
}

void WriteDebugLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace platform
