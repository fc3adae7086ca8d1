// The words of the game's own boxes come from rows of "text\interface.txt",
// with the built-in words where the row, its text or the whole table is
// missing; the parts go into the "%s" places in order and nothing else of
// the row is read as a format.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/file_cache.h"
#include "runtime/player_words.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"

namespace {

struct WordsCase {
    const char* name;
    const char* rows;  // null: no text archive
    const char* expected;
};
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.name; }

class PlayerWordsTest : public ::testing::TestWithParam<WordsCase> {
protected:
    TempDir dir;
};

TEST_P(PlayerWordsTest, ComeFromTheirRowOrTheBuiltInWords) {
    const WordsCase& c = GetParam();
    if (c.rows != nullptr) WriteArchive("text", {{"text\\interface.txt", std::string("key\ttext\n") + c.rows}});
    CFileCache cache;
    EXPECT_EQ(PlayerWords(BoxWords{"placegone", "Built in: %s, %s."}, {"Ada", "node2_attic"}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, PlayerWordsTest,
    ::testing::Values(
        WordsCase{"FromTheRow", "title\tT\nplacegone\t%s lost %s\n", "Ada lost node2_attic"},
        // The table is Windows-1252; boxes take UTF-8.
        WordsCase{"InTheCodePage", "placegone\t%s a perdu \xe9tape %s\n", "Ada a perdu \xc3\xa9tape node2_attic"},
        WordsCase{"ATranslation", "placegone\t%s lost %s\t%s a perdu %s\n", "Ada a perdu node2_attic"},
        WordsCase{"KeysWithoutCase", "PlaceGone\t%s lost %s\n", "Ada lost node2_attic"},
        WordsCase{"NotAFormat", "placegone\t100%% %d %n %s %s %s\n", "100% %d %n Ada node2_attic "},
        WordsCase{"NoRow", "title\tT\n", "Built in: Ada, node2_attic."},
        WordsCase{"ARowWithoutText", "placegone\n", "Built in: Ada, node2_attic."},
        WordsCase{"NoTable", nullptr, "Built in: Ada, node2_attic."}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerWords, WithoutAFileCacheAreBuiltIn) {
    EXPECT_EQ(PlayerWords(BoxWords{"placegone", "Built in %s"}, {"x"}), "Built in x");
    EXPECT_EQ(NoticeCaption(), "Notice");
}

size_t Places(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++n;
    return n;
}

// The sample words every box in its own table, each with a place for every
// part the box names (a path or a reason left out would leave the player
// guessing), and its keys are the ones the game looks up.
TEST(PlayerWords, TheSampleWordsEveryBoxWithEveryPart) {
    TempDir dir;
    const std::string table =
        ReadWholeFile(std::filesystem::path(VELMORA_SOURCE_DIR) / "sample/content/text/interface.txt");
    ASSERT_FALSE(table.empty());
    WriteArchive("text", {{"text\\interface.txt", table}});
    CFileCache cache;
    for (const BoxWords& words : box_words::kAll) {
        // Each place filled with itself, so it can be counted.
        const std::string sample = PlayerWords(BoxWords{words.key, ""}, std::vector<std::string>(8, "%s"));
        EXPECT_FALSE(sample.empty()) << words.key << " has no row in the sample";
        EXPECT_EQ(Places(sample), Places(words.builtIn)) << words.key;
    }
}

}  // namespace
