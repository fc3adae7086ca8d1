// Builds scene files chunk by chunk: the texts in their fixed fields, the
// three flags, the conditional pair lists, object records (through the
// object-record writer) and the closing DONE, plus raw bytes for damaged
// files. Every chunk method appends one chunk in call order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/type_tag.h"
#include "runtime/scene_file_tags.h"
#include "tools/record_writer/object_record_writer.h"

namespace records {

constexpr size_t kSceneNameField = 256;
constexpr size_t kSceneShortField = 32;

// One entry of a pair list: the condition first, then the value.
struct ScenePair {
    std::string condition;
    std::string value;
};

// The bink sub-chunk (the loop flag) has no writer of its own beside the
// other sub-chunks; it lives here with the objects that use it.
struct BinkChunk {
    uint8_t loop = 0;
};
void WriteBinkChunk(ObjectRecordWriter& out, const BinkChunk& chunk, int16_t fieldCount = 1);

class SceneFileWriter {
public:
    // 'SCEN': 256 bytes, the text cut to 255 and zero padding.
    SceneFileWriter& Name(const std::string& text);
    // 'PREV', 'PUZZ': 32 bytes, the text cut to 31 and zero padding.
    SceneFileWriter& BackScene(const std::string& text);
    SceneFileWriter& PuzzleLine(const std::string& text);
    // 'SCRL', 'SHOW', 'LOAD': one signed 16-bit value.
    SceneFileWriter& ScrollFlag(int16_t value);
    SceneFileWriter& ShowInterface(int16_t value);
    SceneFileWriter& Preload(int16_t value);
    // 'MUSC', 'EVNT', 'HINT', 'SKIP': count, then each text with its length
    // counting the stored zero.
    SceneFileWriter& Music(const std::vector<ScenePair>& pairs);
    SceneFileWriter& Events(const std::vector<ScenePair>& pairs);
    SceneFileWriter& Hints(const std::vector<ScenePair>& pairs);
    SceneFileWriter& Skips(const std::vector<ScenePair>& pairs);
    SceneFileWriter& PairList(TypeTag tag, const std::vector<ScenePair>& pairs);

    // An object: its class tag, then the record bytes as written.
    SceneFileWriter& Object(TypeTag tag, const ObjectRecordWriter& record);
    // Whole records of each class: the base record with all its fields and
    // the class's sub-chunks with all theirs.
    SceneFileWriter& Sprite(const BaseRecord& base, const SpriteChunk& sprite = {});
    SceneFileWriter& Anim(const BaseRecord& base, const AnimChunk& anim = {}, const SpriteChunk& sprite = {});
    SceneFileWriter& HotSpot(const BaseRecord& base, const HotSpotChunk& spot = {}, const SpriteChunk& sprite = {});
    SceneFileWriter& Item(const BaseRecord& base, const ItemChunk& item = {}, const SpriteChunk& sprite = {});
    SceneFileWriter& Path(const BaseRecord& base, const PathChunk& path = {}, const SpriteChunk& sprite = {});
    SceneFileWriter& Bink(const BaseRecord& base, const BinkChunk& bink = {}, const SpriteChunk& sprite = {});

    // 'DONE': ends the file.
    SceneFileWriter& Done();

    // Primitives for damaged or unusual files.
    SceneFileWriter& Tag(TypeTag tag);
    SceneFileWriter& I16(int16_t value);
    SceneFileWriter& Raw(const std::vector<uint8_t>& bytes);
    SceneFileWriter& Raw(const std::string& bytes);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    size_t Size() const { return bytes_.size(); }
    // Writes the bytes to a disk file; false when it cannot be written.
    bool WriteTo(const std::string& path) const;

private:
    SceneFileWriter& Field(TypeTag tag, const std::string& text, size_t size);
    SceneFileWriter& Flag(TypeTag tag, int16_t value);
    void PairText(const std::string& text);

    std::vector<uint8_t> bytes_;
};

}  // namespace records
