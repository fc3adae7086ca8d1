// The one owner of audio: samples from the archives (a fresh copy per play)
// and looping music and ambience streams from loose files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/event_sink.h"
#include "engine/music_claims.h"
#include "platform/audio.h"

class CSoundManager;
extern CSoundManager* gSoundManager;

class CSoundManager {
public:
    CSoundManager();
    virtual ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // The waiter, when given, is told "sound" when the copy ends; a waiter
    // destroyed before then is simply not told.
    bool Play(const char* name, int loop, int spare, SinkRef waiter);
    bool Play(const char* name, int loop, int spare, const CEventSink* waiter) {
        return Play(name, loop, spare, RefOf(waiter));
    }
    void Stop(const char* text);
    bool IsPlaying(const char* name);
    virtual void Update(float dt);
    // Stops the streams and looping copies that `scene` does not claim, or
    // all of them; without a scene (and not all) nothing stops.
    void StopUnusedLoops(bool all, const CMusicClaims* scene);
    void UnloadSamples(bool all);
    // The options' volume levels, 0..10 each (tenths of full).
    void ApplyVolumes(int musicLevel, int effectsLevel);
    void PauseAll();
    void ResumeAll();

    void SetMusicVolume(float volume);
    void SetEffectsVolume(float volume);

    bool soundOk = false;

    // The two halves of Play.
    platform::CopyId GetSample(const std::string& name);
    bool PlayStream(const std::string& name);
    // Whether a playing sound has exactly this name (case-insensitive).
    bool IsInstancePlaying(const std::string& name) const;
    void SetSampleVolume(platform::CopyId copy, float volume);

    struct LoadedSample {
        std::string name;  // as asked; the cache key, case-insensitive
        platform::SampleId sample = 0;
        uint8_t* data = nullptr;  // the file block; lives as long as the sample
    };
    struct PlayingSound {
        std::string name;
        int32_t loop = 0;
        platform::CopyId copy = 0;
        SinkRef waiter;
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
    static bool WantedLoop(const std::string& name, bool all, const CMusicClaims* scene);

    platform::Audio* audio_ = nullptr;
    float effectsVolume_ = 1.0f;
    float musicVolume_ = 1.0f;
    std::vector<std::unique_ptr<LoadedSample>> samples_;
    std::vector<std::unique_ptr<PlayingSound>> sounds_;
    std::vector<std::unique_ptr<PlayingStream>> streams_;
};
