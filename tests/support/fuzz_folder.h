// The folder a fuzzer keeps its files in: made once with a unique name under
// the system's temporary folder and removed when the run ends. Fuzzers never
// change the working directory, where libFuzzer keeps its logs and findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

inline const std::filesystem::path& FuzzFolder(const std::string& fuzzer) {
    static const std::filesystem::path folder = [&] {
        std::filesystem::path made = MakeTempFolder("velmora-fuzz-" + fuzzer);
        static std::filesystem::path removed;
        removed = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removed, ignored);
        });
        return made;
    }();
    return folder;
}

// Writes a fuzz input (or part of one) as a whole file; aborts when it
// cannot, as the run would fuzz nothing.
inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, out) != size) std::abort();
    std::fclose(out);
}
