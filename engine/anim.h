// A sprite whose picture is a numbered sequence of frames (door00.png,
// door01.png ...), played under the behaviour flags of its record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sprite.h"

namespace anim {
constexpr uint32_t kPlayOnClick = 0x001;
constexpr uint32_t kContinuous = 0x002;
constexpr uint32_t kAtInterval = 0x004;
constexpr uint32_t kIncremental = 0x008;
constexpr uint32_t kStartOff = 0x010;
constexpr uint32_t kLoop = 0x020;
constexpr uint32_t kReverseWhenDone = 0x040;
constexpr uint32_t kOnlyOnce = 0x080;
constexpr uint32_t kHideWhenDone = 0x100;
constexpr uint32_t kStayOnLast = 0x200;
}  // namespace anim

struct AnimFrame {
    std::unique_ptr<TileSet> tiles;
    int16_t index = 0;
};

// The highest frame number the two-digit field can hold.
constexpr int kMaxFrameNumber = 99;

class CAnim : public CSprite {
public:
    CAnim();
    ~CAnim() override;

    void Update(float dt) override;
    void OnClick() override;
    bool Load(MemFile* file) override;
    void OnLostDevice() override {}
    void OnResetDevice() override {}
    bool LoadImage(const char* path) override;
    void ReleaseImage() override;

    void Start();
    void Reset();
    void AdvanceFrame();
    void SelectFrame();
    int16_t GetState() const { return state; }
    // Without frames, with a frame rate of 0 or a loop count that can never
    // be reached, the animation cannot come to its end.
    bool CanEnd() const;

    std::vector<AnimFrame> frames;
    int16_t frameCount = 0;
    int16_t currentFrame = 0;
    float frameTimer = 0.1f;
    float intervalTimer = 5.0f;
    int16_t incrementCounter = 0;
    int16_t loopCounter = 0;
    uint32_t flags = anim::kPlayOnClick;
    float frameRate = 10.0f;
    float interval = 5.0f;
    int16_t loops = 1;
    int16_t framesPerIncrement = 1;
    int16_t startFrame = 0;
    int16_t state = 0;  // 0 stopped, 1 forward, 2 backward, 3 done
    int16_t resumeState = 1;
    int16_t soundDirection = 0;  // 0 either way, 1 forward only, 2 backward only

private:
    float FramePeriod() const;
    void Finish();
    bool StartFrameSound() const;
    // A start that can never end is reported at the next update, once the
    // starter has had the chance to become the waiter.
    bool endPending_ = false;
};
