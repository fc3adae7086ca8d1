// Which looping sounds the current scene still wants. Scenes belong to the
// runtime, which the engine does not see: the scene implements this, and its
// music update hands itself to CSoundManager::StopUnusedLoops.
#pragma once

class CMusicClaims {
public:
    virtual ~CMusicClaims() = default;
    // `name` is a stream's or looping sample's name as it was played.
    virtual bool IsSceneMusic(const char* name) const = 0;
};
