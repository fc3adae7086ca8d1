/*
 * Checks the small disk helpers: whether a path names a file, whole-value and whole-block reads
 * and writes on a stdio stream, and a debug log that leaves no file. The path tests build a fresh
 * folder tree and ask about it with relative and absolute paths. The stream tests use temporary
 * files and rewind them before reading back.
 */
#include "engine/disk_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/debug_log.h"
#include "support/temp_dir.h"

namespace {

TEST(DiskFileExistsTest, FilesFoldersAndCase) {
    TempDir dir;
    dir.Write("logo1.jpg", "jpg");
    dir.Write("Movies/Intro.bik", "bik");
    dir.MakeFolder("sounds/music");
    EXPECT_TRUE(DiskFileExists("logo1.jpg"));
    EXPECT_TRUE(DiskFileExists("LOGO1.JPG"));
    EXPECT_TRUE(DiskFileExists("movies\\intro.bik"));
    EXPECT_FALSE(DiskFileExists("sounds\\music")) << "a folder is not a file";
    EXPECT_FALSE(DiskFileExists("logo2.jpg"));
    EXPECT_FALSE(DiskFileExists(""));
    EXPECT_FALSE(DiskFileExists(nullptr));
    EXPECT_FALSE(DiskFileExists("..\\logo1.jpg")) << "content paths stay in the content folder";
    // Refused although the path would resolve to logo1.jpg inside the folder, so a ".." step is
    // enough to fail it.
    EXPECT_FALSE(DiskFileExists("sounds\\..\\logo1.jpg"));
}

// The save files are absolute paths, answered as they stand.
TEST(DiskFileExistsTest, AbsoluteSavePaths) {
    TempDir dir;
    dir.Write("Saves/slot0.vlm", "x");
    dir.MakeFolder("Saves/slot1.vlm");
    const std::string folder = (dir.path() / "Saves").string();
    EXPECT_TRUE(DiskFileExists((folder + "/slot0.vlm").c_str()));
    // Holds only on a file system that itself tells case apart.
    EXPECT_FALSE(DiskFileExists((folder + "/SLOT0.VLM").c_str())) << "no case folding outside the content folder";
    EXPECT_FALSE(DiskFileExists((folder + "/slot1.vlm").c_str())) << "a folder is not a file";
    EXPECT_FALSE(DiskFileExists((folder + "/slot2.vlm").c_str()));
    // Longer than the 255 characters content paths are cut to.
    const std::string deep = folder + "/" + std::string(200, 'd') + "/" + std::string(100, 'e');
    std::filesystem::create_directories(deep);
    // Opening for writing creates the file, so an empty file must count as existing.
    std::fclose(std::fopen((deep + "/slot3.vlm").c_str(), "wb"));
    EXPECT_TRUE(DiskFileExists((deep + "/slot3.vlm").c_str()));
}

// The caller closes the stream, which also deletes the file. The rewind puts reads at the first
// byte and is required between writing and reading one stream.
FILE* TempStream(const std::string& bytes) {
    FILE* f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), bytes.size(), 1, f);
    std::rewind(f);
    return f;
}

TEST(ReadIntTest, LittleEndianAndFailureGivesZero) {
    FILE* f = TempStream(std::string("\x01\x02\x03\x84\x05", 5));
    int32_t value = 7;
    EXPECT_EQ(ReadInt(&value, f), 1u);
    // Bytes 01 02 03 84 give 0x84030201; the top bit makes the int32_t negative, hence the
    // unsigned comparison.
    EXPECT_EQ(static_cast<uint32_t>(value), 0x84030201u);
    // Set to nonzero again so that the 0 below must come from the failed read.
    value = 7;
    EXPECT_EQ(ReadInt(&value, f), 0u) << "one byte left";
    EXPECT_EQ(value, 0);
    std::fclose(f);
}

TEST(BlockTest, WholeBlockOrFailure) {
    FILE* f = std::tmpfile();
    const char data[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_EQ(WriteBlock(data, sizeof data, f), 1);
    std::rewind(f);
    char back[6] = {};
    EXPECT_EQ(ReadBlock(back, sizeof back, f), 1);
    EXPECT_EQ(std::memcmp(data, back, sizeof data), 0);
    std::rewind(f);
    char bigger[7];
    // Seven bytes are asked of a six-byte file.
    EXPECT_EQ(ReadBlock(bigger, sizeof bigger, f), 0) << "a short file fails the read";
    EXPECT_EQ(ReadBlock(back, 1, nullptr), 0);
    EXPECT_EQ(WriteBlock(data, 1, nullptr), 0);
    std::fclose(f);
}

TEST(DebugLogTest, WritesNothing) {
    TempDir dir;
    DebugLog("CacheFile (%s)", "text");
    EXPECT_FALSE(std::filesystem::exists("debug.log"));
}

}  // namespace
