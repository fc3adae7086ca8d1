#include "engine/file_cache.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mem_file.h"
#include "engine/text_util.h"
#include "platform/testing/read_faults.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"

namespace {

// Loads a path and returns its bytes, or "<null>".
std::string Load(CFileCache& cache, const char* path, int32_t* sizeOut = nullptr) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", path);
    int32_t size = sizeOut != nullptr ? *sizeOut : -1;
    uint8_t* block = cache.LoadFile(buffer, &size);
    if (sizeOut != nullptr) *sizeOut = size;
    if (block == nullptr) return "<null>";
    std::string bytes(reinterpret_cast<char*>(block), static_cast<size_t>(size));
    CFileCache::FreeFile(block);
    return bytes;
}

std::string Bytes(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + static_cast<char>(i % 50));
    return s;
}

struct EdgeCase {
    const char* name;
    std::function<void(CFileCache&, const TempDir&)> run;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// The content every edge case runs against.
class FileCacheEdgeTest : public ::testing::TestWithParam<EdgeCase> {
protected:
    void SetUp() override {
        dir_.Write("data/text.dat", PackedArchive({{"text\\interface.txt", "title\tVelmora\n"},
                                                   {"text\\hundred.bin", Bytes(100, 'a')}}));
        dir_.Write("data/scenes.dat", PackedArchive({{"scenes\\node1\\x.png", "PNGDATA"},
                                                     {"scenes\\node1\\y.tga", "TGADATA"}}));
        dir_.Write("data/interface.dat", PackedArchive({{"interface\\fonts\\a.ttf", "A"},
                                                        {"interface\\fonts\\readme.txt", "R"},
                                                        {"interface\\cursor.png", "C"},
                                                        {"interface\\fonts\\B.TTF", "B"}}));
    }
    TempDir dir_;
};

TEST_P(FileCacheEdgeTest, Case) {
    CFileCache cache;
    EXPECT_EQ(gFileCache, &cache);
    GetParam().run(cache, dir_);
}

const EdgeCase kEdgeCases[] = {
    {"TextArchiveOpenedOnceAndKept",
     [](CFileCache& cache, const TempDir&) {
         EXPECT_EQ(Load(cache, "text\\interface.txt").substr(0, 14), "title\tVelmora\n");
         ASSERT_EQ(cache.archives.size(), 1u);
         EXPECT_STREQ(cache.archives.front()->name, "text");
         EXPECT_NE(Load(cache, "TEXT\\Interface.TXT"), "<null>") << "entry names compare without case";
         EXPECT_EQ(cache.archives.size(), 1u);
     }},
    {"HundredBytesComeBackAs128ZeroPadded",
     [](CFileCache& cache, const TempDir&) {
         int32_t size = 0;
         const std::string bytes = Load(cache, "text\\hundred.bin", &size);
         EXPECT_EQ(size, 128);
         ASSERT_EQ(bytes.size(), 128u);
         EXPECT_EQ(bytes.substr(0, 100), Bytes(100, 'a'));
         EXPECT_EQ(bytes.substr(100), std::string(28, '\0'));
     }},
    {"TgaFallsBackToPngAndRewritesPath",
     [](CFileCache& cache, const TempDir&) {
         char path[256] = "scenes\\node1\\x.tga";
         int32_t size = 0;
         uint8_t* block = cache.LoadFile(path, &size);
         ASSERT_NE(block, nullptr);
         EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 7), "PNGDATA");
         CFileCache::FreeFile(block);
         EXPECT_STREQ(path, "scenes\\node1\\x.png");
         // A .tga the archive holds is returned as it is, once the archive is open.
         char tga[256] = "scenes\\node1\\y.tga";
         block = cache.LoadFile(tga, &size);
         ASSERT_NE(block, nullptr);
         EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 7), "TGADATA");
         CFileCache::FreeFile(block);
         EXPECT_STREQ(tga, "scenes\\node1\\y.tga");
         // Not found either way: null, and the path keeps its new ending.
         char missing[256] = "scenes\\node1\\z.TGA";
         EXPECT_EQ(cache.LoadFile(missing, &size), nullptr);
         EXPECT_STREQ(missing, "scenes\\node1\\z.png");
         EXPECT_FALSE(cache.FileExists("scenes\\node1\\x.tga")) << "FileExists has no fallback";
     }},
    {"LooseLogoRetriesItsArchiveEachTime",
     [](CFileCache& cache, const TempDir& dir) {
         EXPECT_EQ(Load(cache, "logo1.jpg"), "<null>");
         EXPECT_TRUE(cache.archives.empty()) << "a missing archive keeps nothing";
         EXPECT_EQ(Load(cache, "logo1.jpg"), "<null>");
         // The next request tries data/logo1.jpg.dat again and now finds it.
         dir.Write("data/logo1.jpg.dat", PackedArchive({{"logo1.jpg", "JPG"}}));
         EXPECT_EQ(Load(cache, "logo1.jpg").substr(0, 3), "JPG");
         EXPECT_EQ(cache.archives.size(), 1u);
     }},
    {"MissingEntryDoesNotReopen",
     [](CFileCache& cache, const TempDir& dir) {
         EXPECT_NE(Load(cache, "text\\interface.txt"), "<null>");
         // Rewriting the archive on disk does not matter: it is not reopened.
         dir.Write("data/text.dat", PackedArchive({{"text\\new.txt", "new"}}));
         int32_t size = 77;
         EXPECT_EQ(Load(cache, "text\\new.txt", &size), "<null>");
         EXPECT_EQ(size, 77) << "the out size is left unchanged";
         EXPECT_FALSE(cache.FileExists("text\\new.txt"));
         EXPECT_EQ(cache.archives.size(), 1u);
     }},
    {"LeadingBackslashSelectsArchiveButFindsNothing",
     [](CFileCache& cache, const TempDir&) {
         EXPECT_TRUE(cache.FileExists("text\\interface.txt"));
         EXPECT_EQ(Load(cache, "\\text\\interface.txt"), "<null>");
         EXPECT_FALSE(cache.FileExists("\\text\\interface.txt"));
         EXPECT_EQ(cache.archives.size(), 1u);
     }},
    {"PrefixRuleIgnoresLastCharacterOfFolder",
     [](CFileCache& cache, const TempDir&) {
         EXPECT_NE(Load(cache, "text\\interface.txt"), "<null>");
         // "text" serves every path that begins with "tex": no other archive is tried.
         EXPECT_EQ(Load(cache, "texture\\a.png"), "<null>");
         EXPECT_EQ(cache.archives.size(), 1u);
         CachedArchive* text = cache.archives.front();
         EXPECT_TRUE(CFileCache::ArchiveMatches("TEXx", text));
         EXPECT_TRUE(CFileCache::ArchiveMatches("\\tex", text));
         EXPECT_FALSE(CFileCache::ArchiveMatches("te", text));
         EXPECT_FALSE(CFileCache::ArchiveMatches("scenes\\x", text));
     }},
    {"FindNextAfterFailedFindFirst",
     [](CFileCache& cache, const TempDir&) {
         EXPECT_FALSE(cache.FindFirst("movies\\x"));
         char name[256] = "untouched";
         EXPECT_FALSE(cache.FindNext("movies", name, ""));
         EXPECT_STREQ(name, "untouched");
     }},
    {"EnumeratesFontsByTtf",
     [](CFileCache& cache, const TempDir&) {
         EXPECT_TRUE(cache.FindFirst("interface\\fonts"));
         char name[256];
         std::vector<std::string> found;
         while (cache.FindNext("interface\\fonts", name, ".ttf")) found.emplace_back(name);
         EXPECT_EQ(found, (std::vector<std::string>{"interface\\fonts\\a.ttf", "interface\\fonts\\B.TTF"}));
         EXPECT_FALSE(cache.FindNext("interface\\fonts", name, ".ttf")) << "stays at the end";
         // FindFirst restarts.
         EXPECT_TRUE(cache.FindFirst("interface\\fonts"));
         ASSERT_TRUE(cache.FindNext("interface\\fonts", name, ".ttf"));
         EXPECT_STREQ(name, "interface\\fonts\\a.ttf");
     }},
    {"MemOpenReadsThroughTheCache",
     [](CFileCache&, const TempDir&) {
         MemFile* file = OpenTextFile("text\\interface.txt");
         ASSERT_NE(file, nullptr);
         char line[256];
         ASSERT_NE(ReadLine(line, sizeof line, file), nullptr);
         EXPECT_STREQ(line, "title\tVelmora");
         ASSERT_NE(ReadLine(line, sizeof line, file), nullptr);
         EXPECT_STREQ(line, "") << "the padding reads as an empty last line";
         EXPECT_EQ(ReadLine(line, sizeof line, file), nullptr);
         MemClose(file);
         EXPECT_EQ(OpenTextFile("text\\missing.txt"), nullptr);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileCacheEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Damaged archives: each is the whole of data/text.dat; the cache must keep it
// open (not reopen it on each request) and never hand out bad bytes.
struct DamageCase {
    const char* name;
    std::string archive;
    std::vector<std::pair<std::string, std::string>> expected;  // path, bytes or "<null>"
    // Why a file it does not hold cannot be read, as the player is told.
    std::string reason;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedArchiveTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedArchiveTest, KeepsArchiveOpenAndSafe) {
    TempDir dir;
    const DamageCase& c = GetParam();
    dir.Write("data/text.dat", c.archive);
    CFileCache cache;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [path, bytes] : c.expected) {
            EXPECT_EQ(Load(cache, path.c_str()), bytes) << path;
            EXPECT_EQ(cache.FileExists(path.c_str()), bytes != "<null>") << path;
        }
        ASSERT_EQ(cache.archives.size(), 1u) << "opened once, kept open";
    }
    EXPECT_TRUE(cache.FindFirst("text"));
    char name[256];
    int listed = 0;
    while (cache.FindNext("text", name, "")) {
        EXPECT_LT(std::strlen(name), 256u);
        ++listed;
    }
    EXPECT_EQ(listed, cache.archives.front()->count);
    EXPECT_EQ(cache.MissingReason("text\\nothere.txt"), c.reason);
}

const std::string kNotThere = "text\\nothere.txt is not in data/text.dat";

const DamageCase kDamageCases[] = {
    {"CountTooLarge", RawArchive(40000, {{"text\\a.txt", 320, 32, 1}}, Pad32("A")), {{"text\\a.txt", "<null>"}},
     "data/text.dat is damaged (its directory claims 40000 files, more than an archive holds)"},
    {"NegativeCount", RawArchive(0xFFFFFFFFu, {{"text\\a.txt", 320, 32, 1}}, Pad32("A")),
     {{"text\\a.txt", "<null>"}},
     "data/text.dat is damaged (its directory claims 4294967295 files, more than an archive holds)"},
    {"DirectoryPastEnd", RawArchive(3, {{"text\\a.txt", 320, 32, 1}}, Pad32("A")), {{"text\\a.txt", "<null>"}},
     "data/text.dat is damaged (its directory of 3 files runs past the end of the file)"},
    {"ShortHeader", std::string("\x01\x00", 2), {{"text\\a.txt", "<null>"}}, "data/text.dat holds no files"},
    {"EmptyFile", std::string(), {{"text\\a.txt", "<null>"}}, "data/text.dat is empty"},
    {"Zeroed", std::string(4096, '\0'), {{"text\\a.txt", "<null>"}}, "data/text.dat holds no files"},
    {"EntryOutsideFileSkipped",
     RawArchive(3,
                {{"text\\a.txt", 896, 32, 1}, {"text\\far.txt", 100000, 32, 1}, {"text\\wrap.txt", 0xFFFFFFF0u, 64, 1}},
                Pad32("A")),
     {{"text\\a.txt", Pad32("A")}, {"text\\far.txt", "<null>"}, {"text\\wrap.txt", "<null>"}},
     kNotThere + ", which is damaged (its directory places 2 of its 3 files past the end of the file)"},
    {"EntryPartlyOutsideSkipped", RawArchive(1, {{"text\\a.txt", 320, 64, 40}}, Pad32("A")),
     {{"text\\a.txt", "<null>"}},
     "data/text.dat is damaged (its directory places all its files past the end of the file)"},
    {"NameWithoutTerminatorCutAt255",
     RawArchive(1, {{"text\\" + std::string(251, 'n'), 320, 32, 1}}, Pad32("N")),
     {{"text\\" + std::string(250, 'n'), Pad32("N")}}, kNotThere},
    {"ZeroSizedEntry", RawArchive(1, {{"text\\empty.txt", 320, 0, 0}}, ""), {{"text\\empty.txt", ""}}, kNotThere},
    {"DuplicateNamesFirstWins",
     RawArchive(2, {{"text\\a.txt", 608, 32, 1}, {"TEXT\\A.TXT", 640, 32, 1}}, Pad32("1") + Pad32("2")),
     {{"text\\a.txt", Pad32("1")}}, kNotThere},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedArchiveTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DamagedArchiveTest, ShortDataReadGivesNull) {
    TempDir dir;
    dir.Write("data/text.dat", PackedArchive({{"text\\a.txt", "first"}, {"text\\b.txt", Bytes(50000, 'b')}}));
    CFileCache cache;
    EXPECT_TRUE(cache.FileExists("text\\a.txt"));
    // The archive shrinks on disk while it is open.
    ASSERT_EQ(::truncate("data/text.dat", 32 + 2 * 288 + 32 + 30000), 0);
    int32_t size = 5;
    EXPECT_EQ(Load(cache, "text\\b.txt", &size), "<null>");
    EXPECT_EQ(size, 5);
    EXPECT_EQ(Load(cache, "text\\a.txt"), Pad32("first"));
    EXPECT_EQ(cache.MissingReason("text\\b.txt"), "data/text.dat cannot be read where it holds text\\b.txt");
}

// An archive that does not open is named with why.
TEST(FileCacheTest, AnArchiveThatDoesNotOpenIsNamedWithWhy) {
    TempDir dir;
    CFileCache cache;
    EXPECT_EQ(cache.MissingReason("text\\a.txt"), "data/text.dat is missing");
    dir.MakeFolder("data/text.dat");
    EXPECT_EQ(cache.MissingReason("text\\a.txt"), "data/text.dat is a folder, not a file");
    dir.Write("data/sounds.dat", PackedArchive({{"sounds\\a.wav", "A"}}));
    platform::FailContentOpens("data/sounds.dat", EACCES);
    EXPECT_EQ(cache.MissingReason("sounds\\a.wav"), "data/sounds.dat cannot be opened (Permission denied)");
    platform::ClearReadFaults();
    // It is tried again, as every request does: now it opens.
    EXPECT_EQ(cache.MissingReason("sounds\\b.wav"), "sounds\\b.wav is not in data/sounds.dat");
    EXPECT_EQ(cache.archives.size(), 1u);
}

TEST(FileCacheTest, OneCharacterFolderDoesNotPileUpArchives) {
    TempDir dir;
    dir.Write("data/a.dat", PackedArchive({{"a\\x.txt", "X"}}));
    CFileCache cache;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Load(cache, "a\\x.txt"), Pad32("X"));
        EXPECT_TRUE(cache.FileExists("a\\x.txt"));
        EXPECT_TRUE(cache.FindFirst("a\\"));
    }
    EXPECT_EQ(cache.archives.size(), 1u);
}

TEST(FileCacheTest, ArchiveFoundWithoutCase) {
    TempDir dir;
    dir.Write("Data/Text.DAT", PackedArchive({{"text\\a.txt", "A"}}));
    CFileCache cache;
    EXPECT_EQ(Load(cache, "Text\\A.txt"), Pad32("A"));
}

// The data folder is looked for until it is found, and then once for all
// its archives, each found by its own name in any case.
TEST(FileCacheTest, TheDataFolderServesEveryArchiveOnceFound) {
    TempDir dir;
    CFileCache cache;
    EXPECT_EQ(Load(cache, "text\\a.txt"), "<null>");
    dir.Write("DATA/Text.dat", PackedArchive({{"text\\a.txt", "A"}}));
    dir.Write("DATA/scenes.DAT", PackedArchive({{"scenes\\b.txt", "B"}}));
    EXPECT_EQ(Load(cache, "text\\a.txt"), Pad32("A")) << "came since it was last tried";
    EXPECT_EQ(Load(cache, "SCENES\\b.txt"), Pad32("B"));
    // A folder name with a '/' in it names an archive further down.
    dir.Write("DATA/x/Y.dat", PackedArchive({{"x/y\\c.txt", "C"}}));
    EXPECT_EQ(Load(cache, "x/y\\c.txt"), Pad32("C"));
    EXPECT_EQ(cache.archives.size(), 3u);
}

TEST(FileCacheTest, FolderInPlaceOfArchiveIsMissing) {
    TempDir dir;
    dir.MakeFolder("data/text.dat");
    CFileCache cache;
    EXPECT_EQ(Load(cache, "text\\a.txt"), "<null>");
    EXPECT_TRUE(cache.archives.empty());
}

// Every name of every length is found in any case of its letters, and only
// its letters fold: the index hashes names several bytes at a time.
TEST(FileCacheTest, NamesFoundInAnyCaseAtEveryLength) {
    TempDir dir;
    const std::string alphabet = "aB3_[@{`Z\xC4.q";
    ArchiveFiles files;
    for (size_t length = 1; length <= 250; ++length) {
        std::string name = "text\\";
        for (size_t i = 0; i < length; ++i) name += alphabet[(i + length) % alphabet.size()];
        files.emplace_back(name, std::to_string(length));
    }
    dir.Write("data/text.dat", PackedArchive(files));
    CFileCache cache;
    for (const auto& [name, bytes] : files) {
        std::string swapped = name, notFolded = name;
        for (char& c : swapped)
            if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
        const size_t other = notFolded.find_first_of("[@{`\xC4");
        EXPECT_EQ(Load(cache, swapped.c_str()), Pad32(bytes)) << name;
        EXPECT_TRUE(cache.FileExists(swapped.c_str())) << name;
        if (other == std::string::npos) continue;
        notFolded[other] = static_cast<char>(notFolded[other] ^ 0x20);
        EXPECT_FALSE(cache.FileExists(notFolded.c_str())) << name;
    }
}

// A directory larger than one read, with entries outside the file here and
// there and a name repeated far from its first entry: the others are all
// found, listed in directory order, and the first of a name wins.
TEST(FileCacheTest, LongDirectoryKeepsItsGoodEntriesInOrder) {
    TempDir dir;
    constexpr uint32_t kCount = 700;
    const uint32_t dataStart = kArchiveHeaderSize + kCount * uint32_t{sizeof(ArchiveEntry)};
    std::vector<RawEntry> entries;
    std::string data;
    std::vector<std::string> listed;
    for (uint32_t i = 0; i < kCount; ++i) {
        const std::string name = i == 650 ? "text\\F3.TXT" : "text\\f" + std::to_string(i) + ".txt";
        const bool outside = i % 97 == 5;
        entries.push_back({name, outside ? 0xFFFFFF00u : dataStart + uint32_t(data.size()), 32, 4});
        if (!outside) listed.push_back(name);
        data += Pad32(std::to_string(i));
    }
    dir.Write("data/text.dat", RawArchive(kCount, entries, data));
    CFileCache cache;
    for (uint32_t i = 0; i < 650; ++i) {
        const std::string name = "text\\f" + std::to_string(i) + ".txt";
        EXPECT_EQ(Load(cache, name.c_str()), i % 97 == 5 ? "<null>" : Pad32(std::to_string(i))) << name;
    }
    EXPECT_EQ(Load(cache, "text\\f3.txt"), Pad32("3")) << "the first entry of a name";
    ASSERT_TRUE(cache.FindFirst("text"));
    char name[256];
    std::vector<std::string> found;
    while (cache.FindNext("", name, "")) found.emplace_back(name);
    EXPECT_EQ(found, listed);
    EXPECT_EQ(cache.archives.front()->count, int32_t(listed.size()));
}

TEST(FileCacheTest, DestructorClearsGlobal) {
    {
        CFileCache cache;
        EXPECT_EQ(gFileCache, &cache);
    }
    EXPECT_EQ(gFileCache, nullptr);
}

}  // namespace
