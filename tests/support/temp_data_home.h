// A temporary folder standing in for XDG_DATA_HOME, where the game state keeps
// its save folder, while the object lives. The previous setting comes back
// and the folder goes away afterwards. The working directory is left alone.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

class TempDataHome {
public:
    TempDataHome() : path_(MakeTempFolder()) {
        if (const char* previous = std::getenv("XDG_DATA_HOME")) previous_ = previous;
        ::setenv("XDG_DATA_HOME", path_.c_str(), 1);
    }
    ~TempDataHome() {
        if (previous_)
            ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};
