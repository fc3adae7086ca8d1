// The one place where the game finds its platform services. The real ones
// are installed by the executable's main (InstallSdlServices); tests install
// fakes, or a mix of fakes and real services, with a scoped installer
// (platform/testing/scoped_services.h in the fake library). The game only
// reads the slots; it never owns what they point at.
#pragma once

namespace platform {

class Host;
class Audio;
class ImageDecoder;
class FontService;
class MovieService;
class FileCalls;

struct Services {
    Host* host = nullptr;
    Audio* audio = nullptr;
    ImageDecoder* images = nullptr;
    FontService* fonts = nullptr;
    MovieService* movies = nullptr;
    // Null: the system's own (platform/file_calls.h).
    FileCalls* files = nullptr;
};

// The installed services (all null until something installs them).
const Services& GetServices();

namespace detail {
// Only installers call this; the game never changes the slots.
void InstallServices(const Services& services);
}  // namespace detail

}  // namespace platform
