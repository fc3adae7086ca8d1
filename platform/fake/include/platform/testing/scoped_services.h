// Puts a set of platform services in place for one test (fakes, real ones or
// a mix, such as the fake host with a real headless renderer) and restores
// what was installed before when it goes out of scope. Scopes nest.
#pragma once

#include "platform/services.h"

namespace platform {

class ScopedServices {
public:
    explicit ScopedServices(const Services& services) : previous_(GetServices()) {
        detail::InstallServices(services);
    }
    ~ScopedServices() { detail::InstallServices(previous_); }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services previous_;
};

// The installed services with some slots replaced, for a scope that swaps
// only what it tests.
inline Services InstalledServicesWith(Host* host) {
    Services services = GetServices();
    services.host = host;
    return services;
}
inline Services InstalledServicesWith(Audio* audio) {
    Services services = GetServices();
    services.audio = audio;
    return services;
}
inline Services InstalledServicesWith(ImageDecoder* images) {
    Services services = GetServices();
    services.images = images;
    return services;
}
inline Services InstalledServicesWith(FontService* fonts) {
    Services services = GetServices();
    services.fonts = fonts;
    return services;
}
inline Services InstalledServicesWith(MovieService* movies) {
    Services services = GetServices();
    services.movies = movies;
    return services;
}
inline Services InstalledServicesWith(FileCalls* files) {
    Services services = GetServices();
    services.files = files;
    return services;
}

}  // namespace platform
