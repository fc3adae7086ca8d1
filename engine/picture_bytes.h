// A picture file's bytes, from the archives or else from a loose file in the
// content folder, held until the picture is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class PictureBytes {
public:
    PictureBytes() = default;
    // `path` is rewritten in place when the archives' ".tga" to ".png"
    // fallback applies, so the caller decodes by the name that was found.
    explicit PictureBytes(char* path);
    ~PictureBytes();
    PictureBytes(PictureBytes&& other) noexcept;
    PictureBytes& operator=(PictureBytes&& other) noexcept;
    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    const uint8_t* Data() const { return cached_ ? cached_ : loose_.data(); }
    size_t Size() const { return cached_ ? size_t(cachedSize_ > 0 ? cachedSize_ : 0) : loose_.size(); }
    bool Empty() const { return Size() == 0; }
    // Gives the memory back now.
    void Clear();

private:
    uint8_t* cached_ = nullptr;  // from the file cache (malloc)
    int32_t cachedSize_ = 0;
    std::vector<uint8_t> loose_;
};
