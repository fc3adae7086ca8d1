/*
 * Picks an image type from the ending of a path, without regard to ASCII case; null and other
 * endings give Auto.
 */
#include <cstring>

#include "platform/image.h"

namespace platform {
namespace {

// Only text is folded, so suffix has to be in lower case: "A.TGA" ends with ".tga", but nothing
// ends with ".TGA".
bool EndsWithNoCase(const char* text, size_t length, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[length - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

}  // namespace

ImageType ImageTypeFromPath(const char* path) {
    if (!path) return ImageType::Auto;
    const size_t length = std::strlen(path);
    if (EndsWithNoCase(path, length, ".tga")) return ImageType::Tga;
    if (EndsWithNoCase(path, length, ".jpg") || EndsWithNoCase(path, length, ".jpeg")) return ImageType::Jpeg;
    if (EndsWithNoCase(path, length, ".png")) return ImageType::Png;
    return ImageType::Auto;
}

}  // namespace platform
