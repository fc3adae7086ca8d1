// The one owner of audio: samples from the archives (a fresh copy per play)
// and looping music and ambience streams from loose files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

class CEventLoop;
class CSoundManager;
extern CSoundManager* gSoundManager;

class CSoundManager {
public:
    CSoundManager();
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    bool Play(const char* name, int loop, int spare, CEventLoop* waiter);
    void Stop(const char* text);
    bool IsPlaying(const char* name);
    void Update(float dt);
    void StopUnusedLoops(bool all);
    void UnloadSamples(bool all);
    void ApplyVolumes();
    void PauseAll();
    void ResumeAll();
    // An event loop that goes away withdraws itself as a waiter.
    void ForgetWaiter(const CEventLoop* loop);

    void SetMusicVolume(float volume);
    void SetEffectsVolume(float volume);

    bool soundOk = false;

    // The two halves of Play.
    platform::CopyId GetSample(const std::string& name);
    bool PlayStream(const std::string& name);
    // Whether a playing sound has exactly this name (case-insensitive).
    bool IsInstancePlaying(const std::string& name) const;
    void SetSampleVolume(platform::CopyId copy, float volume);

    // Whether the current scene wants a loop of this name; StopUnusedLoops
    // stops the loops it does not want. The shell installs it (the scene's
    // music test); without it no loop counts as unwanted.
    std::function<bool(const std::string& name)> isSceneMusic;
    // How a finished copy reaches its waiter: EventDone("sound") on the loop
    // unless replaced (tests record the reports here).
    std::function<void(CEventLoop* waiter)> reportEnd;

    struct LoadedSample {
        std::string name;  // as asked; the cache key, case-insensitive
        platform::SampleId sample = 0;
        uint8_t* data = nullptr;  // the file block; lives as long as the sample
    };
    struct PlayingSound {
        std::string name;
        int32_t loop = 0;
        platform::CopyId copy = 0;
        CEventLoop* waiter = nullptr;
        int32_t position = 0;  // ms, remembered by PauseAll
        bool paused = false;
    };
    struct PlayingStream {
        std::string name;  // as asked, before any change of extension
        int32_t loop = 1;
        platform::StreamId stream = 0;
    };

    float EffectsVolume() const { return effectsVolume_; }
    float MusicVolume() const { return musicVolume_; }
    const std::vector<std::unique_ptr<LoadedSample>>& LoadedSamples() const { return samples_; }
    const std::vector<std::unique_ptr<PlayingSound>>& PlayingSounds() const { return sounds_; }
    const std::vector<std::unique_ptr<PlayingStream>>& Streams() const { return streams_; }

private:
    void ReapplyVolumes();
    void CloseStream(size_t index);
    void StopSound(size_t index);
    bool WantedLoop(const std::string& name, bool all) const;

    platform::Audio* audio_ = nullptr;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    std::vector<std::unique_ptr<LoadedSample>> samples_;
    std::vector<std::unique_ptr<PlayingSound>> sounds_;
    std::vector<std::unique_ptr<PlayingStream>> streams_;
    // Waiters of copies reaped in this Update, told after the lists are
    // consistent again; a loop that goes away meanwhile is withdrawn here too.
    std::vector<CEventLoop*> toTell_;
};
