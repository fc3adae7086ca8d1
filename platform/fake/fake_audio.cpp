/*
 * Imitates a sound output by keeping samples, copies and streams in maps and working out playing
 * positions from a clock that moves only when it is advanced. LoadSample reads the duration, and
 * copies refer to their sample by id, so a sample has to stay loaded while its copies are in use.
 * One counter numbers samples, copies and streams alike from 1, which leaves 0 to mean failure.
 * Unloading an unknown id does nothing, while playing, halting or changing one throws from at().
 */
#include "fake/fake_audio.h"

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// An MP3 starts with an ID3 tag or directly with a frame, whose first 11 bits are all set.
bool LooksLikeMp3(const uint8_t* data, size_t size) {
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0) return true;
    return size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;
}

// The WAV's length from its header; false when it is not a readable WAV.
bool ReadWav(const uint8_t* data, size_t size, FakeAudio::Sample* out) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    uint32_t byteRate = 0;
    uint16_t format = 0, bits = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        const size_t length = Le32(chunk + 4);
        const size_t body = pos + 8;
        // Comparing with what is left, instead of adding to the position, cannot overflow on a
        // huge length.
        if (length > size - body) return false;
        // The 16 bytes cover the fields read here: the format at 0, the byte rate at 8 and the
        // bits per sample at 14 of the body.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
            format = Le16(chunk + 8);
            byteRate = Le32(chunk + 16);
            bits = Le16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The duration is divided by the byte rate, so "fmt " has to come before "data".
            if (!haveFormat || byteRate == 0) return false;
            // 44100 bytes at 22050 a second last 2000 ms. The product needs 64 bits, as length *
            // 1000 can pass 32.
            out->durationMs = int32_t(uint64_t(length) * 1000 / byteRate);
            // Other formats still load with their duration, but pcm stays empty and DecodeSample
            // refuses them.
            if (format == 1 && bits == 16) {
                out->pcm.resize(length / 2);
                for (size_t i = 0; i < out->pcm.size(); ++i)
                    out->pcm[i] = int16_t(Le16(data + body + 2 * i));
            }
            return true;
        }
        // Chunks are padded to an even size: a length of 5 moves on by 6.
        pos = body + length + (length & 1);
    }
    return false;
}

}  // namespace

bool FakeAudio::Called(const std::string& prefix) const {
    for (const std::string& line : calls)
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

bool FakeAudio::OpenOutput() {
    Record("OpenOutput");
    outputOpen = !failOutput;
    return outputOpen;
}

void FakeAudio::CloseOutput() {
    Record("CloseOutput");
    outputOpen = false;
}

SampleId FakeAudio::LoadSample(const uint8_t* data, size_t size) {
    Record("LoadSample");
    Sample sample;
    if (!ReadWav(data, size, &sample)) {
        if (!LooksLikeMp3(data, size)) return 0;
        // An MP3's real length is not worked out; the configured one is used.
        sample.durationMs = otherDurationMs;
    }
    const SampleId id = nextId_++;
    samples[id] = std::move(sample);
    return id;
}

void FakeAudio::UnloadSample(SampleId sample) {
    Record("UnloadSample " + std::to_string(sample));
    samples.erase(sample);
}

CopyId FakeAudio::CopySample(SampleId sample) {
    Record("CopySample " + std::to_string(sample));
    if (!samples.count(sample)) return 0;
    const CopyId id = nextId_++;
    copies[id].sample = sample;
    return id;
}

int32_t FakeAudio::Position(const Copy& copy) const {
    const int32_t duration = samples.at(copy.sample).durationMs;
    if (!copy.started || copy.halted) return copy.fromMs;
    // Started from 300 with 900 ms gone in a sample of 1000, a loop is at 200 and a single pass
    // stops at 1000.
    const int64_t at = copy.fromMs + (now_ - copy.startedAt);
    if (copy.loop) return duration > 0 ? int32_t(at % duration) : 0;
    return int32_t(at < duration ? at : duration);
}

void FakeAudio::PlayCopy(CopyId id, bool loop) {
    Record("PlayCopy " + std::to_string(id) + (loop ? " loop" : " once"));
    Copy& copy = copies.at(id);
    copy.started = true;
    copy.halted = false;
    copy.loop = loop;
    // fromMs is left alone, so playing after a halt goes on from where it stopped.
    copy.startedAt = now_;
}

void FakeAudio::HaltCopy(CopyId id) {
    Record("HaltCopy " + std::to_string(id));
    Copy& copy = copies.at(id);
    // The position has to be taken before halted is set, since a halted copy answers with the old
    // fromMs.
    copy.fromMs = Position(copy);
    copy.halted = true;
}

CopyStatus FakeAudio::GetCopyStatus(CopyId id) {
    const Copy& copy = copies.at(id);
    if (!copy.started || copy.halted) return CopyStatus::Stopped;
    // The end is found from the clock when asked and not stored, so a copy can become Playing
    // again after its position is moved back.
    if (!copy.loop && copy.fromMs + (now_ - copy.startedAt) >= samples.at(copy.sample).durationMs)
        return CopyStatus::Done;
    return CopyStatus::Playing;
}

int32_t FakeAudio::GetCopyPosition(CopyId id) { return Position(copies.at(id)); }

void FakeAudio::SetCopyPosition(CopyId id, int32_t ms) {
    Record("SetCopyPosition " + std::to_string(id) + " " + std::to_string(ms));
    Copy& copy = copies.at(id);
    copy.fromMs = ms;
    // The count starts again from now; otherwise the time already played would be added to the new
    // position.
    copy.startedAt = now_;
}

void FakeAudio::SetCopyVolume(CopyId id, float volume, float pan) {
    Copy& copy = copies.at(id);
    copy.volume = volume;
    copy.pan = pan;
}

void FakeAudio::UnloadCopy(CopyId id) {
    Record("UnloadCopy " + std::to_string(id));
    copies.erase(id);
}

StreamId FakeAudio::OpenStream(const std::string& path) {
    Record("OpenStream " + path);
    // Opened only to learn whether the file can be read; no handle is kept.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::fclose(file);
    const StreamId id = nextId_++;
    streams[id].path = path;
    return id;
}

StreamId FakeAudio::OpenFeed(PcmFeed* feed) {
    Record("OpenFeed");
    if (feed == nullptr) return 0;
    const StreamId id = nextId_++;
    // Only the pointer is kept, so the feed stays the caller's and closing the stream does not
    // delete it.
    streams[id].feed = feed;
    return id;
}

void FakeAudio::StartStream(StreamId id) {
    Record("StartStream " + std::to_string(id));
    streams.at(id).started = true;
}

void FakeAudio::PauseStream(StreamId id, bool paused) {
    Record("PauseStream " + std::to_string(id) + (paused ? " on" : " off"));
    streams.at(id).paused = paused;
}

void FakeAudio::SetStreamVolume(StreamId id, float volume) { streams.at(id).volume = volume; }

void FakeAudio::CloseStream(StreamId id) {
    Record("CloseStream " + std::to_string(id));
    streams.erase(id);
}

// Decodes without loading: no id is used up, and pcm is left as it was on failure.
bool FakeAudio::DecodeSample(const uint8_t* data, size_t size, std::vector<int16_t>* pcm) {
    Sample sample;
    if (!ReadWav(data, size, &sample) || sample.pcm.empty()) return false;
    *pcm = std::move(sample.pcm);
    return true;
}

}  // namespace platform
