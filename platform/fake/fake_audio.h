// A sound output for tests: nothing is heard. A copy lasts as long as its
// WAV header says (data size / byte rate) on a clock the test advances, and
// every call is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

class FakeAudio : public Audio {
public:
    struct Sample {
        int32_t durationMs = 0;
        std::vector<int16_t> pcm;  // 16-bit PCM WAV data, for DecodeSample
    };
    struct Copy {
        SampleId sample = 0;
        bool started = false;
        bool halted = false;
        bool loop = false;
        int64_t startedAt = 0;  // clock when last played
        int32_t fromMs = 0;     // position it was played from
        float volume = 1.0f;
        float pan = 0.5f;
    };
    struct Stream {
        std::string path;
        PcmFeed* feed = nullptr;  // a feed's stream: the test pulls its sound
        bool started = false;
        bool paused = false;
        float volume = 1.0f;
    };

    // The scripted clock.
    void Advance(int64_t ms) { now_ += ms; }
    int64_t Now() const { return now_; }

    // Makes OpenOutput fail, as when there is no sound device.
    bool failOutput = false;
    // Duration given to samples that are not WAV (MP3).
    int32_t otherDurationMs = 1000;

    // One line per call, e.g. "PlayCopy 2 once", "OpenStream sounds/a.wav".
    std::vector<std::string> calls;
    bool Called(const std::string& prefix) const;

    std::map<SampleId, Sample> samples;
    std::map<CopyId, Copy> copies;
    std::map<StreamId, Stream> streams;
    bool outputOpen = false;

    bool OpenOutput() override;
    void CloseOutput() override;
    SampleId LoadSample(const uint8_t* data, size_t size) override;
    void UnloadSample(SampleId sample) override;
    CopyId CopySample(SampleId sample) override;
    void PlayCopy(CopyId copy, bool loop) override;
    void HaltCopy(CopyId copy) override;
    CopyStatus GetCopyStatus(CopyId copy) override;
    int32_t GetCopyPosition(CopyId copy) override;
    void SetCopyPosition(CopyId copy, int32_t ms) override;
    void SetCopyVolume(CopyId copy, float volume, float pan) override;
    void UnloadCopy(CopyId copy) override;
    StreamId OpenStream(const std::string& path) override;
    void StartStream(StreamId stream) override;
    void PauseStream(StreamId stream, bool paused) override;
    void SetStreamVolume(StreamId stream, float volume) override;
    void CloseStream(StreamId stream) override;
    StreamId OpenFeed(PcmFeed* feed) override;
    bool DecodeSample(const uint8_t* data, size_t size, std::vector<int16_t>* pcm) override;
    int OutputRate() override { return 22050; }
    int OutputChannels() override { return 2; }

private:
    int32_t Position(const Copy& copy) const;
    void Record(const std::string& line) { calls.push_back(line); }

    int64_t now_ = 0;
    uint32_t nextId_ = 1;
};

}  // namespace platform
