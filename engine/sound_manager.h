// The one owner of audio: samples from the archives (a fresh copy per play)
// and looping music and ambience streams from loose files.
#pragma once

#include <string>

class CEventLoop;
class CSoundManager;
extern CSoundManager* gSoundManager;

class CSoundManager {
public:
    CSoundManager();
    ~CSoundManager();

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
    // Filled in by the sound work.
};
