// A font service installed in the services for one scope.
#pragma once

#include "platform/services.h"

// Installs a font service for one scope and puts the previous one back.
class ScopedFontService {
public:
    explicit ScopedFontService(platform::FontService* fonts) : old_(platform::GetServices()) {
        platform::Services services = old_;
        services.fonts = fonts;
        platform::detail::InstallServices(services);
    }
    ~ScopedFontService() { platform::detail::InstallServices(old_); }
    ScopedFontService(const ScopedFontService&) = delete;
    ScopedFontService& operator=(const ScopedFontService&) = delete;

private:
    platform::Services old_;
};
