// The game executable: the real host, sound output and videos on SDL and
// FFmpeg, then the shell.
#include <memory>

#include "engine/shell.h"
#include "platform/audio.h"
#include "platform/host.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"

int main() {
    std::unique_ptr<platform::Host> host = platform::CreateSdlHost();
    if (!host) return 1;
    platform::SetHost(host.get());
    std::unique_ptr<platform::Audio> audio = platform::CreateSystemAudio();
    platform::SetAudio(audio.get());
    std::unique_ptr<platform::MovieService> movies = platform::CreateSystemMovies();
    platform::Services services = platform::GetServices();
    services.movies = movies.get();
    platform::detail::InstallServices(services);
    const int result = WinMain();
    services.movies = nullptr;
    platform::detail::InstallServices(services);
    movies.reset();
    platform::SetAudio(nullptr);
    audio.reset();
    platform::SetHost(nullptr);
    return result;
}
