/*
 * Builds a scene file in memory as a run of tagged entries and saves it in one go. After its
 * four-byte tag an entry holds a fixed-size text, a 16-bit flag, a list of text pairs or an object
 * record. Object records are first put together in a separate ObjectRecordWriter and then copied
 * in behind their tag. The entries land in the order of the calls, with no check on order or
 * completeness, so the caller decides the layout and ends it with Done.
 */
#include "tools/record_writer/scene_file_writer.h"

#include <algorithm>
#include <fstream>

namespace records {

// The count is only stored here and does not select fields: the loop byte is written for any
// value, making the chunk 7 bytes long.
void WriteBinkChunk(ObjectRecordWriter& out, const BinkChunk& chunk, int16_t fieldCount) {
    out.Tag(kChunkBink).I16(fieldCount).U8(chunk.loop);
}

// Lowest byte first, as ObjectRecordWriter does it, so tags look the same in the scene and inside
// its records.
SceneFileWriter& SceneFileWriter::Tag(TypeTag tag) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(tag >> (8 * i)));
    return *this;
}

SceneFileWriter& SceneFileWriter::I16(int16_t value) {
    const auto raw = uint16_t(value);
    bytes_.push_back(uint8_t(raw));
    bytes_.push_back(uint8_t(raw >> 8));
    return *this;
}

SceneFileWriter& SceneFileWriter::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

// The characters go in without a length or a closing zero, and zeros inside the string are kept.
SceneFileWriter& SceneFileWriter::Raw(const std::string& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

// `size` counts the text area with its closing zero but not the tag, and must be at least 1, or
// `size - 1` wraps. With a size of 8, "hall" is followed by 4 zeros, and a ten-letter text is cut
// to 7 and one zero.
SceneFileWriter& SceneFileWriter::Field(TypeTag tag, const std::string& text, size_t size) {
    Tag(tag);
    const size_t length = std::min(text.size(), size - 1);
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + long(length));
    bytes_.insert(bytes_.end(), size - length, 0);
    return *this;
}

SceneFileWriter& SceneFileWriter::Flag(TypeTag tag, int16_t value) { return Tag(tag).I16(value); }

SceneFileWriter& SceneFileWriter::Name(const std::string& text) { return Field(kSceneName, text, kSceneNameField); }
SceneFileWriter& SceneFileWriter::BackScene(const std::string& text) {
    return Field(kSceneBack, text, kSceneShortField);
}
SceneFileWriter& SceneFileWriter::PuzzleLine(const std::string& text) {
    return Field(kScenePuzzle, text, kSceneShortField);
}
SceneFileWriter& SceneFileWriter::ScrollFlag(int16_t value) { return Flag(kSceneScroll, value); }
SceneFileWriter& SceneFileWriter::ShowInterface(int16_t value) { return Flag(kSceneShow, value); }
SceneFileWriter& SceneFileWriter::Preload(int16_t value) { return Flag(kSceneLoad, value); }

// The length includes the closing zero: "ab" becomes 03 00 61 62 00. An empty text is written as
// 01 00 00, so both halves of a pair are always present.
void SceneFileWriter::PairText(const std::string& text) {
    I16(int16_t(text.size() + 1));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

// The condition comes before the value in each pair. An empty list still writes its tag and a zero
// count, 6 bytes in all.
SceneFileWriter& SceneFileWriter::PairList(TypeTag tag, const std::vector<ScenePair>& pairs) {
    Tag(tag).I16(int16_t(pairs.size()));
    for (const ScenePair& pair : pairs) {
        PairText(pair.condition);
        PairText(pair.value);
    }
    return *this;
}

SceneFileWriter& SceneFileWriter::Music(const std::vector<ScenePair>& pairs) { return PairList(kSceneMusic, pairs); }
SceneFileWriter& SceneFileWriter::Events(const std::vector<ScenePair>& pairs) {
    return PairList(kSceneEvents, pairs);
}
SceneFileWriter& SceneFileWriter::Hints(const std::vector<ScenePair>& pairs) { return PairList(kSceneHints, pairs); }
SceneFileWriter& SceneFileWriter::Skips(const std::vector<ScenePair>& pairs) { return PairList(kSceneSkips, pairs); }

// The record's bytes are copied as they stand, with no length in front, so where it ends follows
// only from its own fields. This also lets a caller pass a record that was shortened or damaged on
// purpose.
SceneFileWriter& SceneFileWriter::Object(TypeTag tag, const ObjectRecordWriter& record) {
    Tag(tag);
    return Raw(record.Bytes());
}

// Like the object methods below, this uses the default field counts, so the records are full ones.
// Other counts need a hand-built record passed to Object.
SceneFileWriter& SceneFileWriter::Sprite(const BaseRecord& base, const SpriteChunk& sprite) {
    ObjectRecordWriter w;
    WriteBaseRecord(w, base);
    WriteSpriteChunk(w, sprite);
    return Object(kTagSprite, w);
}

// The sprite chunk goes before the anim chunk, although the parameters are the other way round;
// the methods below keep the same order of base, sprite and own chunk.
SceneFileWriter& SceneFileWriter::Anim(const BaseRecord& base, const AnimChunk& anim, const SpriteChunk& sprite) {
    ObjectRecordWriter w;
    WriteBaseRecord(w, base);
    WriteSpriteChunk(w, sprite);
    WriteAnimChunk(w, anim);
    return Object(kTagAnim, w);
}

SceneFileWriter& SceneFileWriter::HotSpot(const BaseRecord& base, const HotSpotChunk& spot,
                                          const SpriteChunk& sprite) {
    ObjectRecordWriter w;
    WriteBaseRecord(w, base);
    WriteSpriteChunk(w, sprite);
    WriteHotSpotChunk(w, spot);
    return Object(kTagHotSpot, w);
}

SceneFileWriter& SceneFileWriter::Item(const BaseRecord& base, const ItemChunk& item, const SpriteChunk& sprite) {
    ObjectRecordWriter w;
    WriteBaseRecord(w, base);
    WriteSpriteChunk(w, sprite);
    WriteItemChunk(w, item);
    return Object(kTagItem, w);
}

SceneFileWriter& SceneFileWriter::Path(const BaseRecord& base, const PathChunk& path, const SpriteChunk& sprite) {
    ObjectRecordWriter w;
    WriteBaseRecord(w, base);
    WriteSpriteChunk(w, sprite);
    WritePathChunk(w, path);
    return Object(kTagPath, w);
}

SceneFileWriter& SceneFileWriter::Bink(const BaseRecord& base, const BinkChunk& bink, const SpriteChunk& sprite) {
    ObjectRecordWriter w;
    WriteBaseRecord(w, base);
    WriteSpriteChunk(w, sprite);
    WriteBinkChunk(w, bink);
    return Object(kTagBink, w);
}

// The end marker is a bare tag without a payload.
SceneFileWriter& SceneFileWriter::Done() { return Tag(kSceneDone); }

// An existing file is replaced. Binary mode matters on Windows, where text mode would turn each 0A
// byte into 0D 0A and shift everything after it. The buffer is left as it is, so the same scene
// can be written again.
bool SceneFileWriter::WriteTo(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
    return bool(out);
}

}  // namespace records
