/*
 * Packs small folder trees into archives under the data folder, then checks them either byte by
 * byte or by loading them back through CFileCache. Paths are relative to the working directory, so
 * a test sets up its TempDir and data folder before it packs. BuildArchive returns the number of
 * files it really packed, 0 when nothing qualified and -1 when there is no data folder. A cache is
 * created only after packing, so that it sees the finished archives.
 */
#include "tools/lib/archive_writer.h"

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/file_cache.h"
#include "support/temp_dir.h"

namespace {

// Reads a little-endian value by starting at the highest byte and shifting the others in below it.
// For example, the bytes 60 02 00 00 in hex give 0x260, which is 608. The cast to unsigned char
// keeps bytes from 0x80 up from being sign-extended over the rest.
uint32_t U32At(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// The expected numbers follow from the layout: a 32-byte header and two entries of 288 bytes put
// the first data at 608. The 100 bytes are padded to 128, so the second file starts at 736, and
// its 33 bytes padded to 64 end the archive at 800.
TEST(ArchiveWriterTest, HundredAndThirtyThreeByteExample) {
    TempDir dir;
    dir.MakeFolder("data");
    dir.Write("scenes/a.bin", std::string(100, 'a'));
    dir.Write("scenes/sub/b.bin", std::string(33, 'b'));
    EXPECT_EQ(BuildArchive("scenes"), 2);
    const std::string archive = dir.Read("data/scenes.dat");
    ASSERT_EQ(archive.size(), 800u);
    EXPECT_EQ(U32At(archive, 0), 2u);
    EXPECT_EQ(archive.substr(4, 28), std::string(28, '\0'));
    EXPECT_STREQ(archive.c_str() + 32, "scenes\\a.bin");
    // After the 256-byte name an entry holds the data offset, the padded size and the exact size,
    // four bytes each. Twenty zero bytes then fill it up to 288.
    EXPECT_EQ(U32At(archive, 32 + 256), 608u);
    EXPECT_EQ(U32At(archive, 32 + 260), 128u);
    EXPECT_EQ(U32At(archive, 32 + 264), 100u);
    EXPECT_EQ(archive.substr(32 + 268, 20), std::string(20, '\0'));
    EXPECT_STREQ(archive.c_str() + 320, "scenes\\sub\\b.bin");
    EXPECT_EQ(U32At(archive, 320 + 256), 736u);
    EXPECT_EQ(U32At(archive, 320 + 260), 64u);
    EXPECT_EQ(U32At(archive, 320 + 264), 33u);
    EXPECT_EQ(archive.substr(608, 100), std::string(100, 'a'));
    EXPECT_EQ(archive.substr(708, 28), std::string(28, '\0'));
    EXPECT_EQ(archive.substr(736, 33), std::string(33, 'b'));
    EXPECT_EQ(archive.substr(769), std::string(31, '\0'));
}

TEST(ArchiveWriterTest, RoundUp32AndPackable) {
    EXPECT_EQ(RoundUp32(0), 0u);
    EXPECT_EQ(RoundUp32(1), 32u);
    EXPECT_EQ(RoundUp32(32), 32u);
    EXPECT_EQ(RoundUp32(33), 64u);
    // The refused endings match in any letter case and anywhere in the name: A.PSD.png and x.dbz
    // fail because they contain .psd and .db. The dot counts, so psd.png passes.
    for (const char* name : {"a.psd", "A.PSD.png", "thumbs.db", "x.XLS", "s.scc", "x.dbz"}) EXPECT_FALSE(IsPackable(name)) << name;
    for (const char* name : {"a.png", "psd.png", "d.b", "x.txt"}) EXPECT_TRUE(IsPackable(name)) << name;
}

TEST(ArchiveWriterTest, UnpackableFilesNeverPacked) {
    TempDir dir;
    dir.MakeFolder("data");
    dir.Write("interface/art.psd", "psd");
    dir.Write("interface/sub/Thumbs.db", "db");
    // Refused names are already left out of the count, so this folder counts as empty and no
    // archive is created for it.
    EXPECT_EQ(CountArchiveFiles("interface"), 0);
    EXPECT_EQ(BuildArchive("interface"), 0);
    EXPECT_FALSE(std::filesystem::exists("data/interface.dat")) << "no packable file, no archive";

    dir.Write("text/a.txt", "a");
    dir.Write("text/sheet.xls", "xls");
    EXPECT_EQ(BuildArchive("text"), 1);
    CFileCache cache;
    EXPECT_TRUE(cache.FileExists("text\\a.txt"));
    EXPECT_FALSE(cache.FileExists("text\\sheet.xls"));
}

TEST(ArchiveWriterTest, UnreadableFileLeftOutAndCountCorrected) {
    TempDir dir;
    dir.MakeFolder("data");
    dir.Write("text/a.txt", "a");
    dir.MakeFolder("text");
    // A named pipe appears in the folder listing under a packable name, so it is counted but
    // cannot be packed as a file. The count written in the header must drop from 3 to 2, or a
    // reader would expect an entry that has no data.
    ASSERT_EQ(::mkfifo("text/b.txt", 0644), 0);  // listed, but not a file that opens
    dir.Write("text/c.txt", "c");
    EXPECT_EQ(CountArchiveFiles("text"), 3);
    EXPECT_EQ(BuildArchive("text"), 2);
    const std::string archive = dir.Read("data/text.dat");
    EXPECT_EQ(U32At(archive, 0), 2u);
    CFileCache cache;
    EXPECT_TRUE(cache.FileExists("text\\a.txt"));
    EXPECT_TRUE(cache.FileExists("text\\c.txt"));
    EXPECT_EQ(cache.archives.front()->count, 2);
}

// Links are never followed: a link back up the tree would pack the content
// folder, and the archive being written, into itself. Each is refused with a
// message, and the archive is never packed into itself by any other road.
TEST(ArchiveWriterTest, LinksAreRefusedAndTheArchiveIsNeverPackedIntoItself) {
    TempDir dir;
    dir.MakeFolder("data");
    dir.Write("scenes/a.txt", "a");
    dir.Write("scenes/sub/b.txt", "b");
    dir.Write("elsewhere.txt", "not content");
    std::filesystem::create_directory_symlink("..", "scenes/up");
    std::filesystem::create_directory_symlink("../..", "scenes/sub/top");
    std::filesystem::create_symlink("../elsewhere.txt", "scenes/outside.txt");
    // The five are a.txt, sub/b.txt and the three links.
    EXPECT_EQ(CountArchiveFiles("scenes"), 5);  // the links take slots, nothing below them is counted
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BuildArchive("scenes"), 2);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    for (const char* link : {"scenes\\up", "scenes\\sub\\top", "scenes\\outside.txt"})
        EXPECT_NE(messages.find(std::string(link) + ": a symbolic link, not followed"), std::string::npos) << link;
    // Two one-byte files need 672 bytes, or 1536 if the table keeps room for all five counted
    // names. A larger file would mean that something behind a link was packed.
    EXPECT_LT(std::filesystem::file_size("data/scenes.dat"), 4096u);
    CFileCache cache;
    EXPECT_TRUE(cache.FileExists("scenes\\a.txt"));
    EXPECT_TRUE(cache.FileExists("scenes\\sub\\b.txt"));
    EXPECT_FALSE(cache.FileExists("scenes\\outside.txt"));
    EXPECT_EQ(cache.archives.front()->count, 2);

    // The archive under another name inside the folder it packs: the old
    // archive's bytes are not packed, nor the new archive into itself.
    std::filesystem::create_hard_link("data/scenes.dat", "scenes/copy.dat");
    ::testing::internal::CaptureStderr();
    // A hard link is not a symbolic link and has its own path, so neither the link check nor a
    // comparison of names would catch it. The file has to be recognised as the same one on disk.
    EXPECT_EQ(BuildArchive("scenes"), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("scenes\\copy.dat: the archive being written"),
              std::string::npos);
    // A new cache is needed here, because the earlier one was made while the first archive was in
    // place.
    CFileCache again;
    EXPECT_FALSE(again.FileExists("scenes\\copy.dat"));
    EXPECT_EQ(again.archives.front()->count, 2);
}

// The folder to pack may itself be a link (here to the content folder, which
// holds the archives): it is packed, but never the archive being written.
TEST(ArchiveWriterTest, AFolderThatIsALinkNeverPacksItsOwnArchive) {
    TempDir dir;
    dir.MakeFolder("data");
    dir.Write("data/text.dat", "old");
    dir.Write("top.txt", "t");
    std::filesystem::create_directory_symlink(".", "scenes");
    ::testing::internal::CaptureStderr();
    // The two expected files are top.txt and data/text.dat. An archive of another name is packed
    // like any other file; only the one being written is left out.
    EXPECT_GE(BuildArchive("scenes"), 2);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("scenes\\data\\scenes.dat: the archive being written"), std::string::npos) << messages;
    // Inside the folder the walk meets the link scenes again. Following it would lead back to the
    // same folder without end.
    EXPECT_NE(messages.find("scenes\\scenes: a symbolic link"), std::string::npos) << messages;
    CFileCache cache;
    EXPECT_TRUE(cache.FileExists("scenes\\top.txt"));
    EXPECT_TRUE(cache.FileExists("scenes\\data\\text.dat"));
    EXPECT_FALSE(cache.FileExists("scenes\\data\\scenes.dat"));
}

TEST(ArchiveWriterTest, MissingDataFolderWritesNothing) {
    TempDir dir;
    dir.Write("text/a.txt", "a");
    // The result -1 keeps this failure apart from 0, which means that nothing was packable. The
    // packer does not create the missing folder itself.
    EXPECT_EQ(BuildArchive("text"), -1);
    EXPECT_FALSE(BuildArchives());
    EXPECT_FALSE(std::filesystem::exists("data"));
}

TEST(ArchiveWriterTest, RoundTripThroughFileCache) {
    TempDir dir;
    // The capital letter is deliberate variety: other tests use data, and the packer has to find
    // the folder in this spelling too.
    dir.MakeFolder("Data");
    // The fixed seed gives the same tree and bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::map<std::string, std::string> files;  // archive name -> bytes
    const char* folders[] = {"interface", "scenes", "sounds", "text"};
    for (int i = 0; i < 120; ++i) {
        const std::string top = folders[random() % 4];
        std::string sub;
        for (unsigned depth = random() % 3; depth > 0; --depth) sub += "Sub" + std::to_string(random() % 3) + "/";
        const std::string fileName = "File" + std::to_string(i) + (i % 2 ? ".PNG" : ".txt");
        std::string bytes(random() % 3000, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        dir.Write(top + "/" + sub + fileName, bytes);
        std::string name = top + "\\" + sub + fileName;
        // Files are written with forward slashes but looked up with backslashes, so the map key is
        // converted while its letter case stays as it was.
        for (char& c : name)
            if (c == '/') c = '\\';
        files[name] = bytes;
    }
    // Random sizes may never come out as 0, so an empty file is added by hand. Loading it must
    // still return a block, with size 0.
    dir.Write("text/empty.txt", "");
    files["text\\empty.txt"] = "";
    ASSERT_TRUE(BuildArchives());

    CFileCache cache;
    for (const auto& [name, bytes] : files) {
        char path[256];
        // LoadFile gets a copy in a writable buffer, which keeps the map's key out of its reach.
        std::snprintf(path, sizeof path, "%s", name.c_str());
        int32_t size = -1;
        uint8_t* block = cache.LoadFile(path, &size);
        ASSERT_NE(block, nullptr) << name;
        // The size reported is the padded one, so a 33-byte file loads as 64 bytes and the tail
        // must be zeros.
        EXPECT_EQ(static_cast<uint32_t>(size), RoundUp32(static_cast<uint32_t>(bytes.size()))) << name;
        const std::string got(reinterpret_cast<char*>(block), static_cast<size_t>(size));
        EXPECT_EQ(got.substr(0, bytes.size()), bytes) << name;
        EXPECT_EQ(got.substr(bytes.size()), std::string(got.size() - bytes.size(), '\0')) << name;
        // The loaded block belongs to the caller and goes back through FreeFile.
        CFileCache::FreeFile(block);
    }
    EXPECT_EQ(cache.archives.size(), 4u);
    int total = 0;
    // Together the four archives must hold as many entries as files were written, which shows that
    // none was packed twice or added.
    for (CachedArchive* archive : cache.archives) total += archive->count;
    EXPECT_EQ(total, static_cast<int>(files.size()));

    // Packing twice gives the same bytes.
    const std::string first = dir.Read("Data/scenes.dat");
    ASSERT_TRUE(BuildArchives());
    EXPECT_EQ(dir.Read("Data/scenes.dat"), first);
}

TEST(VelmoraPackTest, ToolPacksTheContentFolder) {
    TempDir dir;
    dir.MakeFolder("data");
    dir.Write("text/interface.txt", "title\tVelmora\n");
    dir.Write("sounds/click.wav", "RIFF");
    const std::string tool = std::string(VELMORA_BINARY_DIR) + "/velmora-pack";
    // The tool runs as a separate process that inherits the working directory, so the TempDir must
    // be set up first. It must succeed even though some content folders, such as scenes, do not
    // exist, and it writes no archive for those.
    ASSERT_EQ(std::system(tool.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists("data/text.dat"));
    EXPECT_TRUE(std::filesystem::exists("data/sounds.dat"));
    EXPECT_FALSE(std::filesystem::exists("data/scenes.dat"));
    CFileCache cache;
    EXPECT_TRUE(cache.FileExists("text\\interface.txt"));
}

}  // namespace
