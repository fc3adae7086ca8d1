#include "engine/debug_log.h"

void DebugLog(const char* /*format*/, ...) {}
