// Fuzzes the content-path resolver: any path a script or a data file names
// is found without regard to case inside the content folder, or refused; it
// never leads out of the folder. The folder is one of the fuzzer's own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/testing/content_folder.h"
#include "support/fuzz_folder.h"

namespace {

std::string gRoot;

// A result must lie below the content folder, with no way back up.
void CheckInside(const std::optional<std::string>& resolved) {
    if (!resolved) return;
    if (resolved->compare(0, gRoot.size() + 1, gRoot + "/") != 0) std::abort();
    for (const auto& part : std::filesystem::path(resolved->substr(gRoot.size() + 1)))
        if (part == ".." || part == "." || part.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path& root = FuzzFolder("paths");
    // Names that differ only in case, a file where a folder could be, and
    // the layout of a game's folder.
    for (const char* folder : {"data", "Sounds/Music", "sounds/music", "Movies", "scenes/A/b", "inner/inner"})
        std::filesystem::create_directories(root / folder);
    for (const char* file : {"data/Text.dat", "data/text.DAT", "Sounds/Music/Theme.MP3", "sounds/music/wind.wav",
                             "Movies/Intro.bik", "logo1.jpg", "inner/file"})
        std::ofstream(root / file) << "x";
    gRoot = root.string();
    platform::SetContentFolderForTests(gRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A content path is a zero-terminated text.
    const std::string path(reinterpret_cast<const char*>(data), size);
    const char* text = path.c_str();

    const std::optional<std::string> found = platform::ResolveContentPath(text);
    CheckInside(found);
    if (found && !std::filesystem::exists(*found)) std::abort();
    const std::optional<std::string> forWrite = platform::ResolveContentPathForWrite(text);
    CheckInside(forWrite);
    if (found && forWrite != found) std::abort();

    const bool exists = platform::ContentFileExists(text);
    if (exists && !(found && std::filesystem::is_regular_file(*found))) std::abort();
    if (std::FILE* file = platform::OpenContentFile(text, "rb")) {
        if (!exists) std::abort();
        std::fclose(file);
    }
    if (const auto entries = platform::ListContentFolder(text))
        if (!(found && std::filesystem::is_directory(*found))) std::abort();
    return 0;
}
