// Reading a scene file into its scene: chunks with no lengths of their own,
// so a tag the reader does not know ends the reading.
#include <cstring>
#include <vector>

#include "engine/game_object.h"
#include "engine/mem_file.h"
#include "engine/names.h"
#include "runtime/object_factory.h"
#include "runtime/scene.h"
#include "runtime/scene_file_tags.h"

namespace {

// Where content coordinates sit on the screen.
constexpr int16_t kShiftX = -16;
constexpr int16_t kShiftY = 72;

// The pair buffers, terminating zero included.
constexpr size_t kConditionBuffer = 256;
constexpr size_t kMusicBuffer = 260;
constexpr size_t kScriptBuffer = 516;

struct FileCloser {
    MemFile* file;
    ~FileCloser() { MemClose(file); }
};

bool ReadU32(MemFile* file, uint32_t& out) {
    uint8_t b[4];
    if (MemRead(b, 1, 4, file) != 4) return false;
    out = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool ReadI16(MemFile* file, int16_t& out) {
    uint8_t b[2];
    if (MemRead(b, 1, 2, file) != 2) return false;
    out = int16_t(uint16_t(b[0]) | uint16_t(b[1] << 8));
    return true;
}

// A fixed text field; the text ends at its first zero, and a field without
// one keeps all but its last byte, as a terminated text in it would.
bool ReadField(MemFile* file, size_t size, std::string& out) {
    char buffer[256];
    if (MemRead(buffer, 1, size, file) != size) return false;
    out.assign(buffer, strnlen(buffer, size - 1));
    return true;
}

// One text of a pair: a length counting its stored zero, then the bytes. A
// length below 1 or beyond the buffer, or bytes the file does not hold, is
// a damaged file.
bool ReadPairText(MemFile* file, size_t buffer, std::string& out) {
    int16_t length = 0;
    if (!ReadI16(file, length) || length < 1 || size_t(length) > buffer) return false;
    char bytes[kScriptBuffer];
    if (MemRead(bytes, 1, size_t(length), file) != size_t(length)) return false;
    out.assign(bytes, strnlen(bytes, size_t(length)));
    return true;
}

bool ReadPairList(MemFile* file, size_t valueBuffer, std::vector<SceneEntry>& list) {
    int16_t count = 0;
    if (!ReadI16(file, count) || count < 0) return false;
    for (int16_t i = 0; i < count; ++i) {
        SceneEntry entry;
        if (!ReadPairText(file, kConditionBuffer, entry.condition) || !ReadPairText(file, valueBuffer, entry.value))
            return false;
        list.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

bool CScene::LoadFile(const char* path, bool force) {
    factory = std::make_unique<CObjectFactory>();
    if (path == nullptr) return true;

    char openPath[260];
    CopyCut(openPath, sizeof openPath, path);
    MemFile* file = MemOpen(openPath, "rb");
    if (file == nullptr) return false;
    const FileCloser closer{file};
    return ReadChunks(file, force);
}

bool CScene::ReadChunks(MemFile* file, bool force) {
    if (!factory) factory = std::make_unique<CObjectFactory>();
    for (;;) {
        uint32_t tag = 0;
        if (!ReadU32(file, tag)) break;
        bool ok = true;
        switch (tag) {
            case kSceneName: ok = ReadField(file, 256, name); break;
            case kSceneBack: ok = ReadField(file, 32, backScene); break;
            case kScenePuzzle: ok = ReadField(file, 32, puzzleLine); break;
            case kSceneScroll: ok = ReadI16(file, scrollFlag); break;
            case kSceneShow: ok = ReadI16(file, showInterface); break;
            case kSceneLoad:
                ok = ReadI16(file, preload);
                if (ok && preload == 0 && !force) return false;
                break;
            case kSceneMusic: ok = ReadPairList(file, kMusicBuffer, music); break;
            case kSceneEvents: ok = ReadPairList(file, kScriptBuffer, events); break;
            case kSceneHints: ok = ReadPairList(file, kScriptBuffer, hints); break;
            case kSceneSkips: ok = ReadPairList(file, kScriptBuffer, skips); break;
            case kSceneDone:
                OffsetObjects(kShiftX, kShiftY);
                return true;
            default: {
                CGameObject* object = factory->CreateObject(tag);
                ok = object != nullptr && object->Load(file);
                break;
            }
        }
        if (!ok) break;
    }
    // Damaged or cut short: what was read is kept, on screen where it
    // belongs, and the caller hears of the failure.
    OffsetObjects(kShiftX, kShiftY);
    return false;
}
