#include "ffmpeg_library.h"

#include <dlfcn.h>

#include <string>

namespace platform {
namespace {

// Each library by the soname of the major version its header is of.
struct Library {
    const char* name;
    int major;
    void* handle = nullptr;
};

// Loads the libraries and finds every call; false when any is missing
// (the libraries stay loaded then, as a failed open is not tried again).
bool Load(FfmpegCalls& calls) {
    Library avutil{"avutil", LIBAVUTIL_VERSION_MAJOR}, avcodec{"avcodec", LIBAVCODEC_VERSION_MAJOR},
        avformat{"avformat", LIBAVFORMAT_VERSION_MAJOR}, swresample{"swresample", LIBSWRESAMPLE_VERSION_MAJOR},
        swscale{"swscale", LIBSWSCALE_VERSION_MAJOR};
    for (Library* library : {&avutil, &avcodec, &avformat, &swresample, &swscale}) {
        const std::string soname = std::string("lib") + library->name + ".so." + std::to_string(library->major);
        library->handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library->handle == nullptr) return false;
    }
    bool found = true;
#define VELMORA_FFMPEG_FIND(library, name)                                                 \
    calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library.handle, #name)); \
    found = found && calls.name != nullptr;
    VELMORA_FFMPEG_CALLS(VELMORA_FFMPEG_FIND)
#undef VELMORA_FFMPEG_FIND
    if (!found) return false;
    // A library of the same soname but another minor version is fine; the
    // major version is what the headers' layouts hang on.
    if (calls.avutil_version() >> 16 != LIBAVUTIL_VERSION_MAJOR ||
        calls.avcodec_version() >> 16 != LIBAVCODEC_VERSION_MAJOR ||
        calls.avformat_version() >> 16 != LIBAVFORMAT_VERSION_MAJOR ||
        calls.swresample_version() >> 16 != LIBSWRESAMPLE_VERSION_MAJOR ||
        calls.swscale_version() >> 16 != LIBSWSCALE_VERSION_MAJOR)
        return false;
    // Damaged files would otherwise fill standard error.
    calls.av_log_set_level(AV_LOG_QUIET);
    return true;
}

}  // namespace

const FfmpegCalls* Ffmpeg() {
    static FfmpegCalls calls;
    static const bool loaded = Load(calls);
    return loaded ? &calls : nullptr;
}

}  // namespace platform
