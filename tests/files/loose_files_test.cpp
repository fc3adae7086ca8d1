/*
 * Checks that content paths, written with either slash and in any letter case, resolve to real
 * names below the content folder, and that opening and listing follow suit. Tests write a small
 * tree through a TempDir, then query it with other spellings. Resolved paths come back relative,
 * with forward slashes and the case found on disk.
 */
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

using platform::ResolveContentPath;

TEST(ResolveContentPathTest, FindsEveryComponentWithoutCase) {
    TempDir dir;
    dir.Write("Sounds/Music/Theme_Main.OGG", "ogg");
    dir.Write("data/text.dat", "dat");

    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
    // The "." parts in .\data\.\text.dat are dropped, leaving data/text.dat. A path fails when a
    // middle part is a file, as in text.dat\inner, or when a level is left out, as in
    // sounds\theme_main.ogg.
    const Case cases[] = {
        {"sounds\\music\\theme_main.ogg", "Sounds/Music/Theme_Main.OGG"},
        {"SOUNDS/MUSIC/THEME_MAIN.ogg", "Sounds/Music/Theme_Main.OGG"},
        {"data//text.dat", "data/text.dat"},
        {"Data\\Text.DAT", "data/text.dat"},
        {".\\data\\.\\text.dat", "data/text.dat"},
        {"sounds", "Sounds"},
        {"sounds\\music\\missing.ogg", std::nullopt},
        {"sounds\\theme_main.ogg", std::nullopt},
        {"data\\text.dat\\inner", std::nullopt},
        {"", std::nullopt},
        {"\\", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveContentPath(c.path), c.expected) << c.path;
}

TEST(ResolveContentPathTest, RefusesPathsLeavingTheContentFolder) {
    TempDir dir;
    dir.Write("inside/a.txt", "a");
    dir.Write("b.txt", "b");
    // b.txt exists, so inside\..\b.txt would name a real file if it were normalised first; the
    // ".." alone is enough to refuse it.
    for (const char* path : {"..\\b.txt", "inside\\..\\b.txt", "inside/../../etc/passwd", "/etc/passwd",
                             "\\etc\\passwd", ".."}) {
        EXPECT_EQ(ResolveContentPath(path), std::nullopt) << path;
        EXPECT_EQ(platform::OpenContentFile(path, "rb"), nullptr) << path;
    }
}

TEST(ResolveContentPathTest, ExactNameWinsOverOtherCase) {
    TempDir dir;
    // Needs a case-sensitive file system, or this and the next write share one file. 'F' (0x46)
    // sorts before 'f' (0x66), which settles the FILE.txt query.
    dir.Write("x/File.txt", "upper");
    dir.Write("x/file.txt", "lower");
    EXPECT_EQ(ResolveContentPath("x\\file.txt"), std::string("x/file.txt"));
    EXPECT_EQ(ResolveContentPath("x\\File.txt"), std::string("x/File.txt"));
    // Neither exact: the first in byte order, whatever the listing order.
    EXPECT_EQ(ResolveContentPath("x\\FILE.txt"), std::string("x/File.txt"));
}

TEST(OpenContentFileTest, ReadsFilesNotFolders) {
    TempDir dir;
    dir.Write("Text/Credits.txt", "hello");
    FILE* f = platform::OpenContentFile("text\\credits.txt", "rb");
    ASSERT_NE(f, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 5u);
    std::fclose(f);
    // On Linux a plain fopen can open a folder for reading, so null here depends on a check of the
    // file kind.
    EXPECT_EQ(platform::OpenContentFile("text", "rb"), nullptr);
}

TEST(OpenContentFileTest, WritesIntoExistingFolderOfOtherCase) {
    TempDir dir;
    dir.MakeFolder("Data");
    // Only the folder is matched to the disk; New.dat does not exist yet and keeps the spelling
    // given here.
    FILE* f = platform::OpenContentFile("data\\New.dat", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_EQ(dir.Read("Data/New.dat"), "x");
    // An existing file of another case is the one written.
    f = platform::OpenContentFile("DATA\\new.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("y", f);
    std::fclose(f);
    EXPECT_EQ(dir.Read("Data/New.dat"), "y");
    EXPECT_EQ(platform::OpenContentFile("missing\\x.dat", "wb"), nullptr) << "folders are not made";
    EXPECT_EQ(platform::OpenContentFile("Data", "wb"), nullptr);
    EXPECT_EQ(platform::OpenContentFile("..\\x.dat", "wb"), nullptr);
}

TEST(ListContentFolderTest, SortedWithKinds) {
    TempDir dir;
    dir.Write("Scenes/b.png", "b");
    dir.Write("Scenes/a/c.png", "c");
    dir.Write("Scenes/C.png", "C");
    auto entries = platform::ListContentFolder("scenes");
    ASSERT_TRUE(entries);
    // The count leaves out a/c.png, since only direct children are listed. Order is by byte value,
    // C (0x43), a (0x61), b (0x62), with folders mixed among files.
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "C.png");
    EXPECT_FALSE((*entries)[0].isFolder);
    EXPECT_EQ((*entries)[1].name, "a");
    EXPECT_TRUE((*entries)[1].isFolder);
    EXPECT_EQ((*entries)[2].name, "b.png");
    EXPECT_FALSE(platform::ListContentFolder("nothing"));
}

}  // namespace
