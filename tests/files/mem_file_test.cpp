/*
 * Pins down reading from a memory buffer: block reads that take everything or nothing, a position
 * that can be saved and restored, and line reads bounded by the caller's buffer. Tests over real
 * bytes get a heap file from MakeMemFile, move its pos through the calls and hand it to MemClose
 * at the end. The line cases share one parameterised test that calls MemGets until it returns
 * null.
 */
#include "engine/mem_file.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mem_file_bytes.h"

namespace {

TEST(MemReadTest, IsAllOrNothing) {
    MemFile* file = MakeMemFile("0123456789");
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(MemRead(buffer, 1, 8, file), 8u);
    EXPECT_EQ(file->pos, 8);
    EXPECT_EQ(std::string(buffer, 8), "01234567");

    // Two of the ten bytes are left, too few for one item of four, so pos stays at 8. The refill
    // wipes the earlier result, so a partial copy would show.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(MemRead(buffer, 4, 1, file), 0u);
    EXPECT_EQ(file->pos, 8);
    EXPECT_EQ(buffer[0], 'x') << "a failed read copies nothing";

    EXPECT_EQ(MemRead(buffer, 1, 2, file), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(MemRead(buffer, 1, 1, file), 0u);
    MemClose(file);
}

TEST(MemReadTest, HugeCountDoesNotOverflow) {
    MemFile* file = MakeMemFile("0123456789");
    char buffer[4];
    // This product is 2^62, which would wrap to 0 in 32 bits; SIZE_MAX times 2 wraps to SIZE_MAX -
    // 1. Neither request may move pos.
    EXPECT_EQ(MemRead(buffer, 1u << 31, 1u << 31, file), 0u);
    EXPECT_EQ(MemRead(buffer, SIZE_MAX, 2, file), 0u);
    EXPECT_EQ(file->pos, 0);
    MemClose(file);
}

TEST(MemReadTest, NoDataReadsNothing) {
    MemFile file;
    char buffer[4];
    EXPECT_EQ(MemRead(buffer, 1, 1, &file), 0u);
    EXPECT_EQ(MemRead(buffer, 1, 1, nullptr), 0u);
}

TEST(MemPosTest, SavedPositionRestores) {
    MemFile* file = MakeMemFile("ABCDEFGH");
    char tag[4];
    int32_t saved = -1;
    MemGetPos(file, &saved);
    ASSERT_EQ(MemRead(tag, 4, 1, file), 1u);
    MemSetPos(file, saved);
    char again[4];
    ASSERT_EQ(MemRead(again, 4, 1, file), 1u);
    EXPECT_EQ(std::memcmp(tag, again, 4), 0);
    MemClose(file);
}

struct GetsCase {
    const char* name;
    std::string data;
    int n;
    std::vector<std::string> lines;  // every call until null
};
void PrintTo(const GetsCase& c, std::ostream* os) { *os << c.name; }

class MemGetsTest : public ::testing::TestWithParam<GetsCase> {};

TEST_P(MemGetsTest, ReturnsLines) {
    const GetsCase& c = GetParam();
    MemFile* file = MakeMemFile(c.data);
    std::vector<std::string> got;
    // With no zero in the fill, the text copied below ends only where MemGets wrote its
    // terminator.
    std::vector<char> buffer(static_cast<size_t>(c.n) + 8, '#');
    while (MemGets(buffer.data(), c.n, file) != nullptr) {
        got.emplace_back(buffer.data());
        ASSERT_LT(got.size(), 100u);
    }
    EXPECT_EQ(got, c.lines);
    MemClose(file);
}

// A size of 5 holds four characters and the zero: from abcdefgh the call keeps abcd, drops efgh
// with its line feed, and the next call starts at ij. A size of 1 has room for the zero alone, yet
// each call still uses up a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemGetsTest,
    ::testing::Values(
        // A long line is cut and its rest skipped, not returned as a line.
        GetsCase{"LongLineCutAndSkipped", "abcdefgh\nij", 5, {"abcd", "ij"}},
        GetsCase{"LineFeedKeptWhenItFits", "ab\ncd\n", 10, {"ab\n", "cd\n"}},
        GetsCase{"LineExactlyFillsBuffer", "abcd\nef", 5, {"abcd", "ef"}},
        GetsCase{"EmptyLines", "\n\n", 4, {"\n", "\n"}},
        GetsCase{"EmptyData", "", 4, {}},
        GetsCase{"OneByteBufferConsumesLines", "ab\ncd", 1, {"", ""}},
        GetsCase{"CarriageReturnKept", "x\r\ny\r", 8, {"x\r\n", "y\r"}}),
    [](const ::testing::TestParamInfo<GetsCase>& p) { return std::string(p.param.name); });

TEST(MemGetsTest, RejectsBadArguments) {
    MemFile* file = MakeMemFile("abc");
    char buffer[8];
    EXPECT_EQ(MemGets(buffer, 0, file), nullptr);
    EXPECT_EQ(MemGets(buffer, -3, file), nullptr);
    EXPECT_EQ(MemGets(buffer, 8, nullptr), nullptr);
    // Position 3 equals the size and 99 lies beyond it; both count as the end of the data.
    file->pos = 3;
    EXPECT_EQ(MemGets(buffer, 8, file), nullptr);
    file->pos = 99;
    EXPECT_EQ(MemGets(buffer, 8, file), nullptr);
    MemClose(file);
}

TEST(MemOpenTest, EmptyPathOrNoCacheGivesNull) {
    char empty[] = "";
    EXPECT_EQ(MemOpen(empty, "rb"), nullptr);
    EXPECT_EQ(MemOpen(nullptr, "rb"), nullptr);
    MemClose(nullptr);
}

}  // namespace
