/*
 * Formats a printf-style message in two passes, one to measure and one to write, and hands it to
 * the platform as one line.
 */
#include "engine/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/debug_output.h"

void DebugLog(const char* format, ...) {
    // Nothing is formatted while the log is off.
    if (!platform::DebugOutputEnabled()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up the list it is given, so it works on a copy and args stays fresh for the
    // second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        line.resize(size_t(length) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(size_t(length));
    }
    va_end(args);
    platform::WriteDebugLine(line);
}
