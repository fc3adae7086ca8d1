// Fuzzes the archive reader: the input is the whole of data/text.dat.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "platform/testing/content_folder.h"
#include "support/fuzz_folder.h"

namespace {
std::string gArchivePath;
}

// The content folder is a folder of the fuzzer's own; the working directory
// stays as it was.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path& folder = FuzzFolder("archive");
    std::filesystem::create_directory(folder / "data");
    platform::SetContentFolderForTests(folder.string());
    gArchivePath = (folder / "data" / "text.dat").string();
    return 0;
}

namespace {

void Touch(const uint8_t* block, int32_t size) {
    // Reading every byte lets the sanitizers see uninitialised or freed memory.
    volatile uint8_t sum = 0;
    for (int32_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + block[i]);
    (void)sum;
}

void LoadAndCheck(CFileCache& cache, const char* name) {
    char path[256];
    std::snprintf(path, sizeof path, "%s", name);
    int32_t size = -1;
    uint8_t* block = cache.LoadFile(path, &size);
    if (block != nullptr) {
        if (size < 0) std::abort();
        Touch(block, size);
        CFileCache::FreeFile(block);
    }
    cache.FileExists(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile(gArchivePath, data, size);

    CFileCache cache;
    LoadAndCheck(cache, "text\\interface.txt");
    LoadAndCheck(cache, "text\\a.tga");
    LoadAndCheck(cache, "\\text\\interface.txt");
    std::vector<std::string> names;
    if (cache.FindFirst("text")) {
        char name[256];
        while (cache.FindNext("", name, "") && names.size() < 64) {
            if (std::char_traits<char>::length(name) > 255) std::abort();
            names.emplace_back(name);
        }
    }
    for (const std::string& name : names) LoadAndCheck(cache, name.c_str());
    // Asking again opens nothing more: every archive is opened once.
    const size_t opened = cache.archives.size();
    for (const std::string& name : names) LoadAndCheck(cache, name.c_str());
    LoadAndCheck(cache, "text\\interface.txt");
    if (cache.archives.size() != opened) std::abort();
    return 0;
}
