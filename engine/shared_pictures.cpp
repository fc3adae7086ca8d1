#include "engine/shared_pictures.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "engine/display_device.h"
#include "engine/names.h"

namespace {

struct Held {
    std::weak_ptr<TileSet> set;
    const platform::Device* device = nullptr;  // textures belong to one device
};

constexpr size_t kFirstSweep = 64;

// Keyed by the use and the path in lower case. Sprites are made on one
// thread only.
std::unordered_map<std::string, Held>& Shelf() {
    static std::unordered_map<std::string, Held> shelf;
    return shelf;
}

std::string KeyOf(PictureUse use, const char* path) {
    std::string key(1, use == PictureUse::Tiles ? 't' : 'p');
    for (const char* p = path; *p != '\0'; ++p) key.push_back(FoldCase(*p));
    return key;
}

}  // namespace

std::shared_ptr<TileSet> SharedPicture(PictureUse use, const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    const auto found = Shelf().find(KeyOf(use, path));
    if (found == Shelf().end() || found->second.device != gDevice) return nullptr;
    return found->second.set.lock();
}

void SharePicture(PictureUse use, const char* path, const std::shared_ptr<TileSet>& set) {
    if (path == nullptr || path[0] == '\0' || set == nullptr || set->tileCount == 0) return;
    // Pictures no sprite shows any more are swept out once the shelf has
    // doubled since the last sweep, not at every picture of a switch.
    static size_t sweepAt = kFirstSweep;
    if (Shelf().size() >= sweepAt) {
        std::erase_if(Shelf(), [](const auto& held) { return held.second.set.expired(); });
        sweepAt = std::max(kFirstSweep, Shelf().size() * 2);
    }
    Shelf()[KeyOf(use, path)] = Held{set, gDevice};
}
