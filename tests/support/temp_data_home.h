// A temporary folder standing in for XDG_DATA_HOME, where the game state keeps
// its save folder, while the object lives. The previous setting comes back
// and the folder goes away afterwards. The working directory is left alone.
#pragma once

#include <filesystem>
#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

class TempDataHome {
public:
    TempDataHome() : path_(MakeTempFolder()) { dataHome_.Set(path_.string()); }
    ~TempDataHome() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    ScopedEnv dataHome_{"XDG_DATA_HOME"};  // restored after the folder is gone
};
