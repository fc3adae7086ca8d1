// A temporary content folder that the test runs in: made under /tmp, entered
// with chdir (the code under test works relative to the working directory),
// and left and removed at the end.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class ContentDir {
public:
    ContentDir() {
        char pattern[] = "/tmp/velmora-files-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) std::abort();
        root_ = made;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    ~ContentDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // Writes a file (relative to the content folder), making its folders.
    static void Write(const std::string& relative, const std::string& bytes) {
        std::filesystem::path path(relative);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string Read(const std::string& relative) {
        std::string bytes;
        FILE* f = std::fopen(relative.c_str(), "rb");
        if (f == nullptr) return bytes;
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, n);
        std::fclose(f);
        return bytes;
    }
    static void MakeFolder(const std::string& relative) { std::filesystem::create_directories(relative); }

private:
    std::filesystem::path root_;
    std::filesystem::path previous_;
};
