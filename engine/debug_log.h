// The program's log facility. Silent by default: with VELMORA_DEBUG_LOG set,
// every line goes to standard error. Start-up still deletes any old log file.
#pragma once

#define VELMORA_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

constexpr const char* kDebugLogName = "debug.log";

void DebugLog(const char* format, ...) VELMORA_PRINTF(1, 2);
