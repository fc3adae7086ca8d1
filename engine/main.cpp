// The game executable: the real host, sound output and videos on SDL and
// FFmpeg, then the shell.
#include <memory>

#include "engine/shell.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"

int main() {
    const std::unique_ptr<platform::SdlServices> services = platform::InstallSdlServices();
    if (!services) return 1;
    return WinMain();
}
