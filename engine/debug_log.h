// The program's log facility. Silent by default: with VELMORA_DEBUG_LOG set,
// every line goes to standard error; no log file is written.
#pragma once

#define VELMORA_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

void DebugLog(const char* format, ...) VELMORA_PRINTF(1, 2);
