// The folder a fuzzer keeps its files in: made once with a unique name under
// the system's temporary folder and removed when the run ends. Fuzzers never
// change the working directory, where libFuzzer keeps its logs and findings.
#pragma once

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
