/*
 * Goes through the voice-over folder and replaces each 16-bit PCM WAV with an IMA-ADPCM one. A
 * file is read, decoded and encoded entirely in memory, and the disk is touched only by the final
 * atomic write, so an earlier exit leaves the recording alone. Each file's outcome is counted in
 * the report, and one failure does not stop the rest.
 */
#include "tools/lib/vo_reencoder.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/text_util.h"
#include "platform/files.h"
#include "tools/lib/ima_adpcm_wav.h"
#include "tools/lib/pcm_wav.h"

namespace {

// A zero from fread means either the end or an error, so ferror decides the result. On a read
// error `out` holds the part read so far.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    out->clear();
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->insert(out->end(), buffer, buffer + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

enum class Outcome { Encoded, Skipped, Failed };

// A file that is already IMA-ADPCM comes back from ReadPcmWav as NotPcm16 and is skipped, so a
// second run does not encode it again.
Outcome Reencode(const std::string& path) {
    std::vector<uint8_t> original;
    if (!ReadWhole(path, &original)) {
        std::fprintf(stderr, "%s: cannot be read\n", path.c_str());
        return Outcome::Failed;
    }
    PcmSound pcm;
    const WavReadResult read = ReadPcmWav(original.data(), original.size(), &pcm);
    if (read != WavReadResult::Ok) {
        std::printf("%s: skipped (%s)\n", path.c_str(),
                    read == WavReadResult::NotWav ? "not a readable WAV" : "not 16-bit PCM");
        return Outcome::Skipped;
    }
    // Nothing to compress: an empty recording stays as it is.
    if (pcm.Frames() == 0) {
        std::printf("%s: skipped (no sound data)\n", path.c_str());
        return Outcome::Skipped;
    }
    std::vector<uint8_t> encoded;
    std::string error;
    if (!EncodeImaAdpcmWav(pcm, &encoded, &error)) {
        std::fprintf(stderr, "%s: left as it was (%s)\n", path.c_str(), error.c_str());
        return Outcome::Failed;
    }
    if (!platform::WriteFileAtomic(path, encoded.data(), encoded.size(), &error)) {
        std::fprintf(stderr, "%s: left as it was (%s)\n", path.c_str(), error.c_str());
        return Outcome::Failed;
    }
    std::printf("%s: %zu -> %zu bytes\n", path.c_str(), original.size(), encoded.size());
    return Outcome::Encoded;
}

}  // namespace

// The counters are added to and not reset, so one report can total several runs. True only means
// that the folder was listed; failed files show up in `report->failed`.
bool ReencodeVoiceOvers(VoReport* report) {
    const std::optional<std::string> folder = platform::ResolveContentPath("sounds\\vo");
    // An unresolved folder and one that cannot be listed both end up as an empty optional, so the
    // single test below covers both.
    const auto entries = folder ? platform::ListContentFolder(folder->c_str()) : std::nullopt;
    if (!entries) return false;
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.isFolder || !ContainsNoCase(entry.name.c_str(), ".wav")) continue;
        switch (Reencode(*folder + "/" + entry.name)) {
            case Outcome::Encoded: ++report->encoded; break;
            case Outcome::Skipped: ++report->skipped; break;
            case Outcome::Failed: ++report->failed; break;
        }
    }
    return true;
}
