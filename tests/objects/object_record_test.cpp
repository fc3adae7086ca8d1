// Object records: the counted base record with its scale rule, strings and
// lists bounded by their fields, damaged records, and sub-chunks found by
// peeking their tag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/item.h"
#include "engine/object_record.h"
#include "engine/sprite.h"
#include "object_fixture.h"

namespace {

using objtest::RecordFile;
using records::BaseRecord;
using records::ObjectRecordWriter;

// Every field different from its default, so a table can tell which were read.
BaseRecord FullRecord() {
    BaseRecord r;
    r.name = "scenes\\hall\\lamp.png";
    r.description = "A lamp";
    r.x = 11, r.y = 12, r.z = 13;
    r.yaw = 0.25f, r.pitch = 0.5f, r.roll = 0.75f;
    r.left = 1, r.top = 2, r.right = 30, r.bottom = 40;
    r.eventScript = "text lamp";
    r.descriptions = {{"has key", "A lamp with a key"}};
    r.events = {{"use key", "tag lamp 1"}};
    r.scaleX = 2, r.scaleY = 3, r.scaleZ = 4;
    r.visibilityCondition = "tag lamp 1";
    // reserved is 1 when it is not read, so here 0 is the value that shows a read.
    r.reserved = 0, r.locked = 1, r.ignoreClicks = 1;
    r.sound = "sounds\\hum.wav";
    r.soundLoop = 1, r.soundStartFrame = 3, r.defaultCursor = 7;
    // An entry with an empty condition applies at once, so cursor 4 wins over the default 7 as
    // soon as the list is read.
    r.cursors = {{"", "4"}};
    r.polygon = {{0, 0}, {10, 0}, {10, 10}};
    r.trailingFlag = 1;
    return r;
}

TEST(ObjectRecordBytes, HandWrittenRecordReadsAndWriterMatchesIt) {
    // Count 4: name, description, x, y. 1.5f is 0x3FC00000, -2.0f 0xC0000000.
    std::vector<uint8_t> bytes = {0x04, 0x00};
    const char name[] = "a.png";
    bytes.insert(bytes.end(), name, name + 5);
    // The name has no length in front: it fills a fixed 256 bytes, padded with zeros.
    bytes.insert(bytes.end(), 256 - 5, 0);
    // The text's length, 3, counts its closing zero. With the two floats the record is 2 + 256 + 5
    // + 8 = 271 bytes, which is where the file position must end.
    const std::vector<uint8_t> tail = {0x03, 0x00, 'H', 'i', 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    bytes.insert(bytes.end(), tail.begin(), tail.end());

    auto file = RecordFile(bytes);
    CGameObject object;
    EXPECT_TRUE(object.Load(file.get()));
    EXPECT_STREQ(object.name, "a.png");
    EXPECT_EQ(object.description, "Hi");
    EXPECT_EQ(object.position.x, 1.5f);
    EXPECT_EQ(object.position.y, -2.0f);
    EXPECT_EQ(file->pos, int32_t(bytes.size()));

    BaseRecord r;
    r.name = "a.png";
    r.description = "Hi";
    r.x = 1.5f;
    r.y = -2.0f;
    ObjectRecordWriter writer;
    records::WriteBaseRecord(writer, r, 4);
    EXPECT_EQ(writer.Bytes(), bytes);

    // Tags are stored little-endian: the bytes read backwards.
    ObjectRecordWriter tag;
    tag.Tag(kTagSprite);
    EXPECT_EQ(tag.Bytes(), (std::vector<uint8_t>{'B', 'O', 'D', '2'}));
}

// fieldsRead is kept apart from count because the two can differ: counts 30 and -1 both read all
// 29 fields.
struct CountCase {
    int16_t count;
    int fieldsRead;
    float scaleX, scaleY, scaleZ;
};

// Loads the same record written with different field counts. Scale x is field 16, y is 18 and z is
// 19; where y or z is not read it takes x's value, so count 16 gives 2, 2, 2 and count 18 gives 2,
// 3, 2. Below 16 all three stay 1.
TEST(ObjectRecordBytes, FieldCountTable) {
    const BaseRecord full = FullRecord();
    const CountCase cases[] = {
        {0, 0, 1, 1, 1},   {1, 1, 1, 1, 1},   {5, 5, 1, 1, 1},   {16, 16, 2, 2, 2},  {18, 18, 2, 3, 2},
        {19, 19, 2, 3, 4}, {29, 29, 2, 3, 4}, {30, 29, 2, 3, 4}, {-1, 29, 2, 3, 4},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << c.count);
        ObjectRecordWriter writer;
        records::WriteBaseRecord(writer, full, c.count);
        // Measured before the next tag is added: the position must stop here, which shows the
        // reader took nothing from the following object.
        const size_t recordSize = writer.Size();
        writer.Tag(kTagPath);  // the next object's tag follows directly
        auto file = RecordFile(writer.Bytes());
        CGameObject o;
        EXPECT_TRUE(o.Load(file.get()));
        EXPECT_EQ(file->pos, int32_t(recordSize));

        // The numbers compared with n below are the fields' places in the record, counted from 1;
        // a field past the count keeps the object's default.
        const int n = c.fieldsRead;
        EXPECT_STREQ(o.name, n >= 1 ? full.name.c_str() : "");
        EXPECT_EQ(o.description, n >= 2 ? full.description : "");
        EXPECT_EQ(o.position.x, n >= 3 ? 11.0f : 0.0f);
        EXPECT_EQ(o.position.z, n >= 5 ? 13.0f : 0.0f);
        EXPECT_EQ(o.rotation.roll, n >= 8 ? 0.75f : 0.0f);
        EXPECT_EQ(o.clickRect.bottom, n >= 12 ? 40 : 0);
        EXPECT_EQ(o.eventScript, n >= 13 ? full.eventScript : "");
        EXPECT_EQ(o.events.size(), n >= 15 ? 1u : 0u);
        EXPECT_EQ(o.scale.x, c.scaleX);
        EXPECT_EQ(o.scale.y, c.scaleY);
        EXPECT_EQ(o.scale.z, c.scaleZ);
        EXPECT_EQ(o.visibilityCondition, n >= 17 ? full.visibilityCondition : "");
        EXPECT_EQ(o.reserved, n >= 20 ? 0 : 1);
        EXPECT_EQ(o.sound, n >= 23 ? full.sound : "");
        EXPECT_EQ(o.soundStartFrame, n >= 25 ? 3 : 0);
        EXPECT_EQ(o.defaultCursor, n >= 26 ? 7 : 0);
        // The default cursor is field 26 and the cursor list field 27: with both read the list's 4
        // applies, with the default alone 7, with neither 0.
        EXPECT_EQ(o.GetCursor(), n >= 27 ? 4 : n >= 26 ? 7 : 0);
        EXPECT_EQ(o.polygonCount, n >= 28 ? 3 : 0);
        EXPECT_EQ(o.polygon.size(), n >= 28 ? 3u : 0u);
        EXPECT_EQ(o.trailingFlag, n >= 29 ? 1 : 0);
    }
}

TEST(ObjectRecordBytes, TruncatedRecordStopsAtTheFieldThatDoesNotFit) {
    ObjectRecordWriter whole;
    records::WriteBaseRecord(whole, FullRecord(), 29);
    // Find where the sound string starts: the record up to field 22.
    ObjectRecordWriter upTo22;
    records::WriteBaseRecord(upTo22, FullRecord(), 22);
    // Up to here the two records differ only in the count's value, which takes two bytes either
    // way, so the shorter one's size is the offset of field 23.
    const size_t soundAt = upTo22.Size();

    struct Cut {
        size_t keep;
        const char* what;
        size_t expectPos;
    };
    // keep is how many bytes survive, expectPos the start of the field that was cut. In the last
    // row the count takes 2 bytes, the name 256 and the description 9 (two for the length, six
    // characters and a zero), so x starts at 267 and only two of its four bytes are there.
    const Cut cuts[] = {
        {soundAt + 4, "inside the sound's bytes", soundAt},
        {soundAt + 1, "inside the sound's length", soundAt},
        {2 + 256 + 9 + 2, "inside position x", 2 + 256 + 9},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        std::vector<uint8_t> bytes(whole.Bytes().begin(), whole.Bytes().begin() + long(cut.keep));
        auto file = RecordFile(bytes);
        CGameObject o;
        EXPECT_FALSE(o.Load(file.get()));
        // The position goes back to the start of the failing field and does not stay in the middle
        // of it.
        EXPECT_EQ(file->pos, int32_t(cut.expectPos));
        EXPECT_STREQ(o.name, "scenes\\hall\\lamp.png");
        EXPECT_EQ(o.sound, "");
        EXPECT_EQ(o.soundLoop, 0);
        EXPECT_EQ(o.defaultCursor, 0);
        EXPECT_TRUE(o.polygon.empty());
    }
    // The fields before the cut keep what they read, and the scale rule
    // still gives scale y and z from scale x.
    std::vector<uint8_t> bytes(whole.Bytes().begin(), whole.Bytes().begin() + long(soundAt + 4));
    auto file = RecordFile(bytes);
    CGameObject o;
    o.Load(file.get());
    EXPECT_EQ(o.locked, 1);
    // Scale z is field 19, in front of the cut, so it holds the 4 from the record.
    EXPECT_EQ(o.scale.z, 4.0f);
}

TEST(ObjectRecordBytes, StringsAreTerminatedAndBoundedByTheirField) {
    struct Case {
        std::vector<uint8_t> field;
        std::string text;
        // Counts the two length bytes and the whole field, even what lies behind the first zero:
        // length 4 with a zero after the first letter gives a text of one letter but moves the
        // position by 6.
        size_t consumed;
    };
    const Case cases[] = {
        {{3, 0, 'a', 'b', 'c'}, "abc", 5},            // no zero inside the field
        {{4, 0, 'a', 0, 'b', 0}, "a", 6},             // stops at the first zero
        {{1, 0, 0}, "", 3},                           // empty text
        {{0, 0}, "", 2},                              // absent
        {{0xFF, 0xFF, 'x'}, "", 2},                   // negative: absent, nothing follows
    };
    for (const Case& c : cases) {
        auto file = RecordFile(c.field);
        ObjectRecord record(file.get());
        std::string text;
        EXPECT_TRUE(record.ReadString(text));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(file->pos, int32_t(c.consumed));
    }
    // A length that runs past the data: the field and everything after fail.
    auto file = RecordFile({9, 0, 'a', 'b', 1, 0});
    ObjectRecord record(file.get());
    std::string text = "kept";
    // The length asks for 9 bytes and 4 are left. Neither the text nor the position changes.
    EXPECT_FALSE(record.ReadString(text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(file->pos, 0);
    int16_t value = 0;
    // Two bytes would be there to read at position 0, so this fails only because the record
    // remembers the earlier failure.
    EXPECT_FALSE(record.ReadI16(value));
    EXPECT_TRUE(record.Failed());

    // A name of 256 non-zero bytes reads as 255 characters.
    std::vector<uint8_t> name(256, 'n');
    auto nameFile = RecordFile(name);
    ObjectRecord nameRecord(nameFile.get());
    char out[kObjectNameSize];
    ASSERT_TRUE(nameRecord.ReadName(out));
    // The last of the 256 bytes gives way to the closing zero, so out stays a valid C string.
    EXPECT_EQ(std::strlen(out), 255u);
}

TEST(ObjectRecordBytes, ListEntriesWithAbsentTextsReadAsEmpty) {
    ObjectRecordWriter w;
    // A list is a count followed by pairs, condition first: here one pair lacks its condition and
    // the other its text.
    w.I16(2).AbsentString().String("first").String("has key").AbsentString();
    auto file = RecordFile(w.Bytes());
    ObjectRecord record(file.get());
    std::vector<ObjectEntry> entries;
    ASSERT_TRUE(record.ReadList(entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].condition, "");
    EXPECT_EQ(entries[0].text, "first");
    EXPECT_EQ(entries[1].condition, "has key");
    EXPECT_EQ(entries[1].text, "");
    EXPECT_EQ(file->pos, int32_t(w.Size()));
}

TEST(ObjectRecordBytes, PolygonHasAsManyPointsAsTheRecordSays) {
    std::vector<ObjectPoint> many;
    for (int i = 0; i < 150; ++i) many.push_back({i, -i});
    ObjectRecordWriter w;
    w.Polygon(many);
    auto file = RecordFile(w.Bytes());
    ObjectRecord record(file.get());
    std::vector<ObjectPoint> points;
    ASSERT_TRUE(record.ReadPolygon(points));
    ASSERT_EQ(points.size(), 150u);
    EXPECT_EQ(points[149].x, 149);
    EXPECT_EQ(points[149].y, -149);

    // A count past the data reads no point at all.
    ObjectRecordWriter shortOne;
    // Three points need 24 bytes and 8 are there. The count is checked as a whole, so the one
    // point that would fit is not given out either.
    shortOne.I16(3).I32(1).I32(2);
    auto shortFile = RecordFile(shortOne.Bytes());
    ObjectRecord shortRecord(shortFile.get());
    points.clear();
    EXPECT_FALSE(shortRecord.ReadPolygon(points));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(shortFile->pos, 0);
}

class SubChunkTest : public objtest::ObjectTest {};

TEST_F(SubChunkTest, SpriteChunkCountsAndForeignTags) {
    BaseRecord base;
    base.name = "missing.png";
    base.x = 5, base.y = 6, base.z = 7;
    base.yaw = 0.5f;
    records::SpriteChunk chunk{3, 200.0f, 0.1f, 0.2f, 0.3f};

    struct Case {
        const char* what;
        int chunkCount;  // -100: a foreign tag instead of the chunk
        int16_t scrollMode;
        float speed, yaw, roll;
        bool originSet;
    };
    // The chunk starts with mode, speed and yaw, and roll comes last. Count 1 stops after the
    // mode, so the speed stays at its default 1000; count 3 takes yaw 0.1 but leaves roll at 0.
    // The scroll origin is set from the base position in every row that has the chunk.
    const Case cases[] = {
        {"count 0 reads all", 0, 3, 200.0f, 0.1f, 0.3f, true},
        {"count 1 reads the first field only", 1, 3, 1000.0f, 0.5f, 0.0f, true},
        {"count 3", 3, 3, 200.0f, 0.1f, 0.0f, true},
        {"foreign tag", -100, 0, 1000.0f, 0.5f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRecordWriter w;
        // Count 8 ends with the rotation, so yaw is 0.5 before the chunk, and a chunk that does
        // not reach its own yaw leaves it so.
        records::WriteBaseRecord(w, base, 8);
        const size_t baseSize = w.Size();
        if (c.chunkCount != -100) records::WriteSpriteChunk(w, chunk, int16_t(c.chunkCount));
        const size_t recordSize = w.Size();
        w.Tag(kTagSprite).I16(0);  // the next object
        auto file = RecordFile(w.Bytes());
        CSprite sprite;
        EXPECT_TRUE(sprite.Load(file.get()));
        EXPECT_EQ(sprite.scrollMode, c.scrollMode);
        EXPECT_EQ(sprite.scrollSpeed, c.speed);
        EXPECT_EQ(sprite.rotation.yaw, c.yaw);
        EXPECT_EQ(sprite.rotation.roll, c.roll);
        EXPECT_EQ(sprite.scrollOrigin.x, c.originSet ? 5.0f : 0.0f);
        // A foreign tag is only peeked at, so it is still there for whoever loads the next object.
        EXPECT_EQ(file->pos, int32_t(c.chunkCount == -100 ? baseSize : recordSize));
    }
}

TEST_F(SubChunkTest, ChunkRunningPastTheDataFails) {
    ObjectRecordWriter w;
    records::WriteBaseRecord(w, BaseRecord{}, 1);
    w.Tag(kChunkSprite).I16(5).I16(1).F32(50.0f);  // three fields missing
    auto file = RecordFile(w.Bytes());
    CSprite sprite;
    EXPECT_FALSE(sprite.Load(file.get()));
    // The two fields that fit are kept although the load fails.
    EXPECT_EQ(sprite.scrollMode, 1);
    EXPECT_EQ(sprite.scrollSpeed, 50.0f);

    // A record that ends right after the base record has no chunk and is whole.
    ObjectRecordWriter bare;
    records::WriteBaseRecord(bare, BaseRecord{}, 1);
    auto bareFile = RecordFile(bare.Bytes());
    CSprite plain;
    EXPECT_TRUE(plain.Load(bareFile.get()));
    EXPECT_EQ(bareFile->pos, int32_t(bare.Size()));
}

TEST_F(SubChunkTest, ItemWithoutItsChunkReadsTheNextItemsTagAsItsChunk) {
    // The item chunk's tag is also the item class tag: an item record with no
    // chunk, followed by another item, takes that item's tag, field count and
    // first bytes as its chunk.
    BaseRecord first;
    first.name = "key.png";
    BaseRecord second;
    second.name = "ab";
    ObjectRecordWriter w;
    records::WriteBaseRecord(w, first, 1);
    const size_t firstSize = w.Size();
    w.Tag(kTagItem);
    records::WriteBaseRecord(w, second, 1);
    auto file = RecordFile(w.Bytes());
    CItem item;
    EXPECT_TRUE(item.Load(file.get()));
    // The name's first two bytes read as one little-endian number: 0x61 and 0x62 give 0x6261, or
    // 25185.
    EXPECT_EQ(item.partOfSet, int16_t('a' | ('b' << 8)));
    EXPECT_EQ(item.bonusOnly, 0);
    EXPECT_EQ(item.required, 0);
    EXPECT_EQ(file->pos, int32_t(firstSize + 4 + 2 + 2));  // count 1: the first field only

    // Followed by another kind of object, the chunk is absent.
    ObjectRecordWriter other;
    records::WriteBaseRecord(other, first, 1);
    const size_t otherSize = other.Size();
    other.Tag(kTagSprite);
    records::WriteBaseRecord(other, second, 1);
    auto otherFile = RecordFile(other.Bytes());
    CItem plain;
    EXPECT_TRUE(plain.Load(otherFile.get()));
    EXPECT_EQ(plain.partOfSet, 0);
    EXPECT_EQ(otherFile->pos, int32_t(otherSize));
}

}  // namespace
