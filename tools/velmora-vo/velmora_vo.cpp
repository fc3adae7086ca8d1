// velmora-vo: run in a content folder; re-encodes every 16-bit PCM recording
// in sounds\vo as IMA-ADPCM WAV in place. Each file is written to a temporary
// file beside it and renamed over the original only when whole, so a failure
// never destroys a recording. Files that are not 16-bit PCM are left alone.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/adpcm.h"

namespace fs = std::filesystem;

namespace {

// Taking each character as unsigned char matters: std::tolower is undefined for negative values,
// which a plain char can hold for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The entry of `folder` named `name` in any letter case.
bool FindFolder(const fs::path& folder, const std::string& name, fs::path* out) {
    // Only the entry's name is lowered, so `name` must already be lower case. A folder that cannot
    // be opened gives an empty range here instead of an exception, and the result is false with
    // `*out` untouched.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error) && Lower(entry.path().filename().string()) == name) {
            *out = entry.path();
            return true;
        }
    }
    return false;
}

bool ReadWhole(const fs::path& path, std::vector<uint8_t>* out) {
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return false;
    out->clear();
    uint8_t buffer[65536];
    // fread returns 0 both at the end of the file and on an error; ferror below tells the two
    // apart, so a recording read only in part is not taken for a whole one.
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->insert(out->end(), buffer, buffer + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& data) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    // Buffered bytes may reach the disk only at the flush or the close, so all three results
    // count. fclose stands first in the return expression so that a failed write cannot
    // short-circuit past it and leave the file open.
    const bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    const bool flushed = std::fflush(file) == 0;
    return std::fclose(file) == 0 && written && flushed;
}

enum class Outcome { Encoded, Skipped, Failed };

Outcome Reencode(const fs::path& path) {
    std::vector<uint8_t> original;
    if (!ReadWhole(path, &original)) {
        std::fprintf(stderr, "%s: cannot be read\n", path.string().c_str());
        return Outcome::Failed;
    }
    PcmSound pcm;
    const WavReadResult read = ReadPcmWav(original.data(), original.size(), &pcm);
    if (read != WavReadResult::Ok) {
        std::printf("%s: skipped (%s)\n", path.string().c_str(),
                    read == WavReadResult::NotWav ? "not a readable WAV" : "not 16-bit PCM");
        return Outcome::Skipped;
    }
    const std::vector<uint8_t> encoded = EncodeImaAdpcmWav(pcm);
    // "a.wav" becomes "a.wav.vo-tmp" in the same folder, which keeps the rename within one
    // directory.
    fs::path temporary = path;
    temporary += ".vo-tmp";
    std::error_code error;
    if (!WriteWhole(temporary, encoded)) {
        fs::remove(temporary, error);
        std::fprintf(stderr, "%s: cannot write %s\n", path.string().c_str(), temporary.string().c_str());
        return Outcome::Failed;
    }
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        std::fprintf(stderr, "%s: cannot replace the original\n", path.string().c_str());
        return Outcome::Failed;
    }
    std::printf("%s: %zu -> %zu bytes\n", path.string().c_str(), original.size(), encoded.size());
    return Outcome::Encoded;
}

}  // namespace

int main() {
    fs::path sounds, vo;
    // The order matters: the second search starts in the folder that the first one found.
    if (!FindFolder(".", "sounds", &sounds) || !FindFolder(sounds, "vo", &vo)) {
        std::fprintf(stderr, "velmora-vo: no sounds\\vo folder here\n");
        return 1;
    }
    // The paths are gathered before any work starts because Reencode creates and renames files in
    // this same folder, and a running directory iterator may or may not see such changes.
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(vo, error)) {
        const std::string name = Lower(entry.path().filename().string());
        // ".wav" may stand anywhere in the name, so a leftover "a.wav.vo-tmp" passes the first
        // test and needs the second to keep it out.
        if (entry.is_regular_file(error) && name.find(".wav") != std::string::npos &&
            name.find(".vo-tmp") == std::string::npos)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    int encoded = 0, skipped = 0, failed = 0;
    for (const fs::path& path : files) {
        switch (Reencode(path)) {
            case Outcome::Encoded: ++encoded; break;
            case Outcome::Skipped: ++skipped; break;
            case Outcome::Failed: ++failed; break;
        }
    }
    std::printf("velmora-vo: %d encoded, %d skipped, %d failed\n", encoded, skipped, failed);
    // Skipped files do not affect the exit code, and a folder without recordings also ends with 0.
    return failed == 0 ? 0 : 1;
}
