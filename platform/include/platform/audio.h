// The sound output: what the sound manager relies on from the sound library.
// Samples are decoded once and played as copies, each copy its own voice;
// streams are loose files decoded while they play. Exactly one Audio is
// installed at a time, through platform/services.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace platform {

// Handles; 0 is never a valid one.
using SampleId = uint32_t;
using CopyId = uint32_t;
using StreamId = uint32_t;

enum class CopyStatus {
    Done,     // played to its end (a looping copy never gets here)
    Playing,
    Stopped,  // never started, or halted
};

// Sound made by the program itself while it plays (a video's sound track).
// Fill runs on the mixer's thread and must give exactly `samples` values:
// interleaved 16-bit at the output's rate and channel count.
class PcmFeed {
public:
    virtual ~PcmFeed() = default;
    virtual void Fill(int16_t* out, int samples) = 0;
};

class Audio {
public:
    virtual ~Audio() = default;

    // 22050 Hz, 16-bit, stereo. False when there is no output: the game then
    // runs silent and nothing else here may be called.
    virtual bool OpenOutput() = 0;
    virtual void CloseOutput() = 0;

    // A sample from a whole file in memory: PCM or IMA-ADPCM WAV, or MP3.
    // The memory must stay valid until the sample is unloaded. 0 when the
    // data is not a sound this layer can decode.
    virtual SampleId LoadSample(const uint8_t* data, size_t size) = 0;
    // Every copy of the sample must be unloaded first.
    virtual void UnloadSample(SampleId sample) = 0;

    // A fresh playable copy. Each copy owns its voice until it is unloaded,
    // so a finished copy keeps its status until its owner has seen it.
    virtual CopyId CopySample(SampleId sample) = 0;
    // Plays from the copy's position (0, or the one last set), once or
    // looping forever; a looping copy continues from the start.
    virtual void PlayCopy(CopyId copy, bool loop) = 0;
    virtual void HaltCopy(CopyId copy) = 0;
    virtual CopyStatus GetCopyStatus(CopyId copy) = 0;
    // Milliseconds into the sample.
    virtual int32_t GetCopyPosition(CopyId copy) = 0;
    virtual void SetCopyPosition(CopyId copy, int32_t ms) = 0;
    // Volume 0..1; pan 0 left, 0.5 centre, 1 right.
    virtual void SetCopyVolume(CopyId copy, float volume, float pan) = 0;
    virtual void UnloadCopy(CopyId copy) = 0;

    // A stream from a loose file on disk (a real path). 0 when the file is
    // missing or cannot be decoded. Opening must stay cheap: a stream starts
    // within one frame.
    virtual StreamId OpenStream(const std::string& path) = 0;
    // Plays from the start and loops forever.
    virtual void StartStream(StreamId stream) = 0;
    virtual void PauseStream(StreamId stream, bool paused) = 0;
    // 0..1, the same level on both sides.
    virtual void SetStreamVolume(StreamId stream, float volume) = 0;
    virtual void CloseStream(StreamId stream) = 0;

    // A stream whose sound comes from the feed; started, paused, set and
    // closed like a file stream, but played once started until closed.
    // The feed must outlive the stream. 0 when there is no output.
    virtual StreamId OpenFeed(PcmFeed* feed) {
        (void)feed;
        return 0;
    }

    // The sound as the output would play it: interleaved 16-bit frames at
    // the output's rate and channel count. For tools and tests; needs an
    // open output. False when the data cannot be decoded.
    virtual bool DecodeSample(const uint8_t* data, size_t size, std::vector<int16_t>* pcm) = 0;
    // The output's rate and channel count once it is open.
    virtual int OutputRate() = 0;
    virtual int OutputChannels() = 0;
};

// The installed sound output (platform/services.h); null runs silent.
inline Audio* GetAudio() { return GetServices().audio; }

}  // namespace platform
