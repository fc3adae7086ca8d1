/*
 * Checks the bytes that SceneFileWriter puts out, so that the scene tests can rely on the files it
 * builds. Expected bytes are spelled out by hand for chunks and pair lists, and made with the
 * record writer functions for a whole object.
 */
#include "tools/record_writer/scene_file_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SceneFileWriter, ChunksAreTagThenFixedPayload) {
    records::SceneFileWriter w;
    w.Name("node1_deck.vlm").BackScene(std::string(40, 'b')).PuzzleLine("hog cabin").Preload(0).Done();
    const std::string bytes = w.Text();
    // PREV starts at 4 + 256 = 260, PUZZ at 260 + 4 + 32 = 296, LOAD at 332 and DONE at 338; the
    // checks below use these offsets.
    ASSERT_EQ(bytes.size(), size_t(4 + 256 + 4 + 32 + 4 + 32 + 4 + 2 + 4));
    EXPECT_EQ(bytes.substr(0, 4), "NECS");
    EXPECT_EQ(bytes.substr(4, 14), "node1_deck.vlm");
    EXPECT_EQ(bytes[4 + 14], '\0');
    EXPECT_EQ(bytes.substr(260, 4), "VERP");
    // A text too long for its field is cut and keeps its terminator.
    EXPECT_EQ(bytes.substr(264, 31), std::string(31, 'b'));
    EXPECT_EQ(bytes[264 + 31], '\0');
    EXPECT_EQ(bytes.substr(296, 4), "ZZUP");
    EXPECT_EQ(bytes.substr(332, 4), "DAOL");
    EXPECT_EQ(bytes.substr(336, 2), std::string(2, '\0'));
    EXPECT_EQ(bytes.substr(338, 4), "ENOD");
}

TEST(SceneFileWriter, PairTextsCountTheirStoredZero) {
    records::SceneFileWriter w;
    w.Hints({{"", "x"}, {"tag a", "show b"}});
    // The count of two pairs comes first, then each text behind its length. Every piece gives its
    // size, since a plain literal would end at its first zero.
    const std::string expected = std::string("TNIH") + std::string("\x02\x00", 2) + std::string("\x01\x00\x00", 3) +
                                 std::string("\x02\x00x\x00", 4) + std::string("\x06\x00tag a\x00", 8) +
                                 std::string("\x07\x00show b\x00", 9);
    EXPECT_EQ(w.Text(), expected);
}

TEST(SceneFileWriter, ObjectsCarryTheirClassTagAndRecord) {
    records::BaseRecord base;
    base.name = "door.png";
    records::ObjectRecordWriter expected;
    records::WriteBaseRecord(expected, base);
    records::WriteSpriteChunk(expected, {});
    records::WriteHotSpotChunk(expected, {"glow", "", ""});

    records::SceneFileWriter w;
    w.HotSpot(base, {"glow", "", ""});
    const std::string bytes = w.Text();
    EXPECT_EQ(bytes.substr(0, 4), "TOPS");
    EXPECT_EQ(bytes.substr(4), std::string(expected.Bytes().begin(), expected.Bytes().end()));

    records::SceneFileWriter b;
    b.Bink(base, {1});
    EXPECT_EQ(b.Text().substr(0, 4), "KNIB");
    EXPECT_EQ(b.Text().substr(b.Size() - 7), std::string("XKNB\x01\x00\x01", 7));
}

}  // namespace
