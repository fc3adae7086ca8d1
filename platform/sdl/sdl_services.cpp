/*
 * Owns one set of SDL services: constructing it publishes them in place of the installed set, and
 * destroying it puts that set back before tearing its own down.
 */
#include "platform/sdl_platform.h"

namespace platform {

SdlServices::SdlServices(std::unique_ptr<Host> host, std::unique_ptr<Audio> audio,
                         std::unique_ptr<ImageDecoder> images, std::unique_ptr<FontService> fonts,
                         std::unique_ptr<MovieService> movies)
    : host_(std::move(host)),
      audio_(std::move(audio)),
      images_(std::move(images)),
      fonts_(std::move(fonts)),
      movies_(std::move(movies)),
      previous_(GetServices()) {
    Services services;
    services.host = host_.get();
    services.audio = audio_.get();
    services.images = images_.get();
    services.fonts = fonts_.get();
    services.movies = movies_.get();
    detail::InstallServices(services);
}

// Instances must end in reverse order of creation, or a later one would reinstall pointers to
// services already destroyed.
SdlServices::~SdlServices() {
    // Comes before the resets, so the installed pointers never refer to destroyed services.
    detail::InstallServices(previous_);
    // Videos feed the sound output, and the sound output goes before the
    // host that started SDL.
    movies_.reset();
    audio_.reset();
    fonts_.reset();
    images_.reset();
    host_.reset();
}

std::unique_ptr<SdlServices> InstallSdlServices() {
    std::unique_ptr<Host> host = CreateSdlHost();
    if (!host) return nullptr;
    // These four calls run in unspecified order, so none may depend on another.
    return std::make_unique<SdlServices>(std::move(host), CreateSystemAudio(), CreateSdlImageDecoder(),
                                         CreateSdlFontService(), CreateSystemMovies());
}

}  // namespace platform
