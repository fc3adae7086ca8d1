/*
 * Holds a picture's file bytes in one of three forms: a malloc block, a place in an archive still
 * to be read, or a vector filled from a loose file. The archives are asked first, the loose file
 * only when they do not deliver. Fetch turns a place into a block, and a move hands the block on,
 * leaving the source without it so that it is freed once.
 */
#include "engine/picture_bytes.h"

#include <cstdio>
#include <cstdlib>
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
    // After a read error the part already read is dropped, so a cut-off picture is not taken for a
    // whole one.
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace

PictureBytes::PictureBytes(char* path) {
    if (gFileCache) cached_ = gFileCache->LoadFile(path, &cachedSize_);
    if (!cached_) ReadLooseFile(path, loose_);
}

PictureBytes PictureBytes::Located(char* path) {
    PictureBytes bytes;
    if (gFileCache && gFileCache->LocateFile(path, bytes.located_)) {
        // A located file that is empty still holds a block, as LoadFile gives.
        if (bytes.located_.size == 0) bytes.Fetch();
        return bytes;
    }
    ReadLooseFile(path, bytes.loose_);
    return bytes;
}

bool PictureBytes::Fetch() {
    if (!located_.file) return cached_ != nullptr || !loose_.empty();
    // Asks for at least one byte, as malloc(0) may return null and an empty file would then look
    // like a failure.
    auto* block = static_cast<uint8_t*>(std::malloc(located_.size != 0 ? located_.size : 1));
    if (block == nullptr || !CFileCache::ReadLocated(located_, block)) {
        std::free(block);
        return false;
    }
    cached_ = block;
    // Emptying located_ while taking its size makes a second Fetch return at the top, instead of
    // reading again and losing this block.
    cachedSize_ = static_cast<int32_t>(std::exchange(located_, {}).size);
    return true;
}

PictureBytes::~PictureBytes() { Clear(); }

PictureBytes::PictureBytes(PictureBytes&& other) noexcept
    : cached_(std::exchange(other.cached_, nullptr)),
      cachedSize_(std::exchange(other.cachedSize_, 0)),
      located_(std::exchange(other.located_, {})),
      loose_(std::move(other.loose_)) {}

PictureBytes& PictureBytes::operator=(PictureBytes&& other) noexcept {
    if (this != &other) {
        Clear();
        cached_ = std::exchange(other.cached_, nullptr);
        cachedSize_ = std::exchange(other.cachedSize_, 0);
        located_ = std::exchange(other.located_, {});
        loose_ = std::move(other.loose_);
    }
    return *this;
}

void PictureBytes::Clear() {
    CFileCache::FreeFile(cached_);
    // Clear may run before the destructor calls it again, so the pointer must not keep naming the
    // freed block.
    cached_ = nullptr;
    cachedSize_ = 0;
    located_ = {};
    loose_ = {};
}
