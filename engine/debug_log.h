// The program's log facility. Logging is switched off: DebugLog formats
// nothing and writes nothing; start-up still deletes any old log file.
#pragma once

#define VELMORA_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

constexpr const char* kDebugLogName = "debug.log";

void DebugLog(const char* format, ...) VELMORA_PRINTF(1, 2);
