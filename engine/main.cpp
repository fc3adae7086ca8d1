// The game executable: the real host and sound output on SDL, then the shell.
#include <memory>

#include "engine/shell.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"

int main() {
    std::unique_ptr<platform::Host> host = platform::CreateSdlHost();
    if (!host) return 1;
    platform::SetHost(host.get());
    std::unique_ptr<platform::Audio> audio = platform::CreateSystemAudio();
    platform::SetAudio(audio.get());
    std::unique_ptr<platform::FontService> fonts = platform::CreateSdlFontService();
    platform::Services services = platform::GetServices();
    services.fonts = fonts.get();
    platform::detail::InstallServices(services);
    const int result = WinMain();
    services.fonts = nullptr;
    platform::detail::InstallServices(services);
    fonts.reset();
    platform::SetAudio(nullptr);
    audio.reset();
    platform::SetHost(nullptr);
    return result;
}
