#include "engine/picture_bytes.h"

#include <cstdio>
#include <utility>

#include "engine/file_cache.h"
#include "platform/files.h"

namespace {

// A loose content file read whole; empty when it does not open.
bool ReadLooseFile(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* file = platform::OpenContentFile(path, "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace

PictureBytes::PictureBytes(char* path) {
    if (gFileCache) cached_ = gFileCache->LoadFile(path, &cachedSize_);
    if (!cached_) ReadLooseFile(path, loose_);
}

PictureBytes::~PictureBytes() { Clear(); }

PictureBytes::PictureBytes(PictureBytes&& other) noexcept
    : cached_(std::exchange(other.cached_, nullptr)),
      cachedSize_(std::exchange(other.cachedSize_, 0)),
      loose_(std::move(other.loose_)) {}

PictureBytes& PictureBytes::operator=(PictureBytes&& other) noexcept {
    if (this != &other) {
        Clear();
        cached_ = std::exchange(other.cached_, nullptr);
        cachedSize_ = std::exchange(other.cachedSize_, 0);
        loose_ = std::move(other.loose_);
    }
    return *this;
}

void PictureBytes::Clear() {
    CFileCache::FreeFile(cached_);
    cached_ = nullptr;
    cachedSize_ = 0;
    loose_ = {};
}
