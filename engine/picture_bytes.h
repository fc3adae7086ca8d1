// A picture file's bytes, from the archives or else from a loose file in the
// content folder, held until the picture is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/file_cache.h"

class PictureBytes {
public:
    PictureBytes() = default;
    // `path` is rewritten in place when the archives' ".tga" to ".png"
    // fallback applies, so the caller decodes by the name that was found.
    explicit PictureBytes(char* path);
    // Where an archived picture lies, its bytes not read yet: Fetch reads
    // them. A picture in no archive is read at once, as by the constructor.
    static PictureBytes Located(char* path);
    ~PictureBytes();
    PictureBytes(PictureBytes&& other) noexcept;
    PictureBytes& operator=(PictureBytes&& other) noexcept;
    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    // Reads located bytes, on any thread while the file cache lives; true
    // when the bytes are held. After a failed read they are still only
    // located; the picture is then best read as LoadFile reads it, which
    // may find it elsewhere.
    bool Fetch();

    // Null for located bytes not fetched; Size is theirs all the same.
    const uint8_t* Data() const { return cached_ ? cached_ : located_.file ? nullptr : loose_.data(); }
    size_t Size() const {
        return cached_ ? size_t(cachedSize_ > 0 ? cachedSize_ : 0) : located_.file ? located_.size : loose_.size();
    }
    bool Empty() const { return Size() == 0; }
    // Gives the memory back now.
    void Clear();

private:
    uint8_t* cached_ = nullptr;  // from the file cache (malloc)
    int32_t cachedSize_ = 0;
    ArchivedFile located_;  // until fetched
    std::vector<uint8_t> loose_;
};
