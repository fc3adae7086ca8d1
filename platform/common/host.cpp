/*
 * Keeps one process-wide host pointer, null until set and not owned here.
 */
#include "platform/host.h"

namespace platform {
namespace {
Host* gHost = nullptr;
}

Host* GetHost() { return gHost; }
void SetHost(Host* host) { gHost = host; }

}  // namespace platform
