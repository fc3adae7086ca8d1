// The game executable: the real host on SDL, then the shell.
#include <memory>

#include "engine/shell.h"
#include "platform/host.h"
#include "platform/sdl_platform.h"

int main() {
    std::unique_ptr<platform::Host> host = platform::CreateSdlHost();
    if (!host) return 1;
    platform::SetHost(host.get());
    const int result = WinMain();
    platform::SetHost(nullptr);
    return result;
}
