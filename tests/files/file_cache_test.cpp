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
#include "engine/names.h"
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

// In a data folder named as the game names it, archives are found in any
// case, and one that is not there is tried again on the next request.
TEST(FileCacheTest, ArchivesInTheDataFolderAsNamedFoundInAnyCase) {
    TempDir dir;
    dir.Write("data/TEXT.DAT", PackedArchive({{"text\\a.txt", "A"}}));
    CFileCache cache;
    EXPECT_EQ(Load(cache, "text\\a.txt"), Pad32("A"));
    EXPECT_EQ(Load(cache, "sounds\\b.wav"), "<null>");
    EXPECT_EQ(cache.MissingReason("sounds\\b.wav"), "data/sounds.dat is missing");
    dir.Write("data/Sounds.dat", PackedArchive({{"sounds\\b.wav", "B"}}));
    EXPECT_EQ(Load(cache, "sounds\\b.wav"), Pad32("B"));
    EXPECT_EQ(cache.archives.size(), 2u);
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

// Every way of writing the letters of `name` in upper and lower case, the
// name as given first.
std::vector<std::string> EveryCase(const std::string& name) {
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::isalpha(static_cast<unsigned char>(name[i]))) letters.push_back(i);
    std::vector<std::string> all;
    for (uint32_t mask = 0; mask < (1u << letters.size()); ++mask) {
        std::string variant = name;
        for (size_t bit = 0; bit < letters.size(); ++bit)
            if ((mask >> bit) & 1u) variant[letters[bit]] = static_cast<char>(variant[letters[bit]] ^ 0x20);
        all.push_back(variant);
    }
    return all;
}

std::string SwapCase(std::string name) {
    for (char& c : name)
        if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
    return name;
}

// Directories that meet the index at its edges: each name is found in any
// case as its first entry (in directory order), and names that are not
// there are not, also those that only a non-letter tells apart from one
// that is (case and '@' against '`' differ in the same bit).
struct IndexCase {
    const char* name;
    std::vector<std::string> names;    // the directory, in order
    std::vector<std::string> missing;  // asked for, not there
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

class ArchiveIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ArchiveIndexTest, FindsTheFirstEntryOfEachNameAndNothingElse) {
    TempDir dir;
    const IndexCase& c = GetParam();
    ArchiveFiles files;
    for (size_t i = 0; i < c.names.size(); ++i) files.emplace_back(c.names[i], std::to_string(i));
    dir.Write("data/text.dat", PackedArchive(files));
    CFileCache cache;
    for (size_t i = 0; i < c.names.size(); ++i) {
        size_t first = 0;
        while (!NamesEqual(c.names[first].c_str(), c.names[i].c_str())) ++first;
        EXPECT_EQ(Load(cache, c.names[i].c_str()), Pad32(std::to_string(first))) << c.names[i];
        EXPECT_EQ(Load(cache, SwapCase(c.names[i]).c_str()), Pad32(std::to_string(first))) << c.names[i];
    }
    for (const std::string& name : c.missing) {
        EXPECT_FALSE(cache.FileExists(name.c_str())) << name;
        EXPECT_EQ(Load(cache, name.c_str()), "<null>") << name;
    }
    ASSERT_EQ(cache.archives.size(), 1u);
    EXPECT_EQ(cache.archives.front()->count, int32_t(c.names.size()));
}

// Many names: the first and the last entry, and names beside them.
std::vector<std::string> Numbered(int count) {
    std::vector<std::string> names;
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "text\\node%d\\f%05d.txt", i % 7, i);
        names.emplace_back(name);
    }
    return names;
}

// Names of 31, 32 and 33 characters, equal but for case or their last one.
std::vector<std::string> AroundThirtyTwo() {
    std::vector<std::string> names;
    for (const size_t length : {31u, 32u, 33u}) {
        const std::string stem = "text\\" + std::string(length - 6, 'm');
        names.push_back(stem + "a");
        names.push_back(SwapCase(stem + "a"));
        names.push_back(stem + "b");
    }
    return names;
}

const IndexCase kIndexCases[] = {
    {"OneEntry", {"text\\a.txt"}, {"text\\b.txt", "text\\a.tx", "text\\a.txtx", "text\\", ""}},
    {"TwoEqualButForCase", {"text\\Ab.txt", "TEXT\\aB.TXT"}, {"text\\ab.txt2"}},
    // All one name but for case: they fill a run of slots from the name's own.
    {"OneNameInEveryCase", EveryCase("text\\q@rs"), {"text\\q`rs", "text\\Q`RS", "text\\q@r"}},
    {"FirstAndLastOfThousands", Numbered(3000),
     {"text\\node0\\f03000.txt", "text\\node1\\f00000.txt", "text\\node0\\f0000.txt", "text\\node`\\f00000.txt"}},
    {"AroundThirtyTwoCharacters", AroundThirtyTwo(),
     {"text\\" + std::string(25, 'm') + "c", "text\\" + std::string(26, 'm') + "`", "text\\" + std::string(27, 'm')}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveIndexTest, ::testing::ValuesIn(kIndexCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Names that one hash cannot tell apart: '@' and '`' differ only in the
// bit that tells a letter's cases apart, so these 64 have one slot of
// their own, and the ones after the first are found by walking on from it.
std::vector<std::string> OneHashNames(const std::string& stem) {
    std::vector<std::string> names;
    for (uint32_t mask = 0; mask < 64; ++mask) {
        std::string name = stem;
        for (uint32_t bit = 0; bit < 6; ++bit) name += ((mask >> bit) & 1u) ? '`' : '@';
        names.push_back(name);
    }
    return names;
}

// A run of slots that goes on past the end of the table at its start: the
// names in it are all found, and a walk for one that is not there ends.
// The stem is chosen so that the run's first slot is late in the table.
TEST(ArchiveIndexTest, ARunPastTheEndGoesOnAtTheStart) {
    TempDir dir;
    bool wrapped = false;
    for (int candidate = 0; candidate < 64 && !wrapped; ++candidate) {
        std::vector<std::string> names = OneHashNames("text\\" + std::to_string(candidate));
        const std::string missing = names.back();
        names.pop_back();
        ArchiveFiles files;
        for (size_t i = 0; i < names.size(); ++i) files.emplace_back(names[i], std::to_string(i));
        dir.Write("data/text.dat", PackedArchive(files));
        CFileCache cache;
        ASSERT_TRUE(cache.FileExists(names.front().c_str()));
        const CachedArchive* archive = cache.archives.front();
        size_t first = 0;
        while (archive->index[first].entry != 1) ++first;
        if (first + names.size() <= archive->indexMask + 1) continue;
        wrapped = true;
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Load(cache, names[i].c_str()), Pad32(std::to_string(i)));
        EXPECT_FALSE(cache.FileExists(missing.c_str()));
    }
    EXPECT_TRUE(wrapped);
}

// An archive of the most entries one holds: every one is found.
TEST(ArchiveIndexTest, FullArchiveFindsEveryEntry) {
    TempDir dir;
    ArchiveFiles files;
    char name[64];
    for (uint32_t i = 0; i < kArchiveMaxEntries; ++i) {
        std::snprintf(name, sizeof name, "text\\%u.t", i);
        files.emplace_back(name, "");
    }
    dir.Write("data/text.dat", PackedArchive(files));
    CFileCache cache;
    for (const auto& [entry, bytes] : files) ASSERT_TRUE(cache.FileExists(SwapCase(entry).c_str())) << entry;
    EXPECT_FALSE(cache.FileExists("text\\32767.t"));
    EXPECT_EQ(cache.archives.front()->count, int32_t(kArchiveMaxEntries));
}

TEST(FileCacheTest, DestructorClearsGlobal) {
    {
        CFileCache cache;
        EXPECT_EQ(gFileCache, &cache);
    }
    EXPECT_EQ(gFileCache, nullptr);
}

}  // namespace
