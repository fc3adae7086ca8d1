/*
 * Loads a numbered run of pictures and steps through them with a small state machine: stopped,
 * forward, backward or done. Start, OnClick or the interval timer sets state; Update counts down
 * the frame period and calls AdvanceFrame, which moves currentFrame, settles wraps, loops and
 * increments, and reports "play". The picture shown is tileSet, a bare pointer into frames, so
 * SelectFrame has to run after currentFrame changes, and tileSet must be let go before frames is
 * cleared.
 */
#include "engine/anim.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/debug_log.h"
#include "engine/picture_prefetch.h"
#include "engine/sound_manager.h"

CAnim::CAnim() {
    typeTag = kTagAnim;
    Reset();
}

CAnim::~CAnim() { CAnim::ReleaseImage(); }

float CAnim::FramePeriod() const {
    return frameRate > 0.0f ? 1.0f / frameRate : std::numeric_limits<float>::infinity();
}

// loopCounter is raised before it is compared with loops for equality, so a looping animation with
// loops at 0 or less has no end. The period is tested too, since 1 / frameRate can overflow to
// infinity for a tiny positive rate.
bool CAnim::CanEnd() const {
    if (frameCount <= 0 || !(frameRate > 0.0f) || !(FramePeriod() < std::numeric_limits<float>::infinity()))
        return false;
    return !((flags & anim::kLoop) && loops <= 0);
}

bool CAnim::LoadImage(const char* path) {
    frameCount = 0;
    char current[kObjectNameSize];
    std::snprintf(current, sizeof current, "%s", path ? path : "");
    // The frame number is the two digits before ".ext". A name too short to
    // hold them, or without digits there, is a single frame: writing numbers
    // into it would load some other picture.
    const size_t length = std::strlen(current);
    bool numbered = length >= 6;
    int number = 0;
    if (numbered) {
        // In "door07.png" (length 10) the digits sit at 4 and 5, and loading begins at 07; the
        // stored frame index still counts from 0.
        const unsigned char tens = static_cast<unsigned char>(current[length - 6]);
        const unsigned char ones = static_cast<unsigned char>(current[length - 5]);
        numbered = std::isdigit(tens) && std::isdigit(ones);
        if (numbered) number = (tens - '0') * 10 + (ones - '0');
    }
    for (;;) {
        auto set = std::make_unique<TileSet>();
        if (!LoadTiles(*set, current)) break;
        if (frames.empty()) tileSet = set.get();
        frames.push_back({std::move(set), frameCount});
        ++frameCount;
        ++number;
        // Three digits would write over the extension's dot.
        if (!numbered || number > kMaxFrameNumber) break;
        current[length - 6] = char('0' + number / 10);
        current[length - 5] = char('0' + number % 10);
    }
    if (frameCount == 0 && length > 0 && !GatheringPictures())
        DebugLog("CAnim::LoadImage - CANNOT LOAD PICTURE - %s", current);
    return frameCount > 0;
}

void CAnim::ReleaseImage() {
    tileSet = nullptr;
    frames.clear();
    frameCount = 0;
    CSprite::ReleaseImage();
}

void CAnim::SelectFrame() {
    for (AnimFrame& frame : frames)
        if (frame.index == currentFrame) {
            tileSet = frame.tiles.get();
            return;
        }
}

// SelectFrame shows the start frame, so hiding for kStartOff has to come after it. A frame rate of
// 0 puts infinity in frameTimer, which no dt can run down.
void CAnim::Reset() {
    currentFrame = startFrame > 0 ? startFrame : 0;
    frameTimer = FramePeriod();
    intervalTimer = interval;
    incrementCounter = 0;
    loopCounter = 0;
    state = 0;
    endPending_ = false;
    SelectFrame();
    if (flags & anim::kContinuous) {
        if (flags & anim::kStartOff)
            tileSet = nullptr;
        else
            state = 1;
    }
}

bool CAnim::StartFrameSound() const {
    return gSoundManager && currentFrame == soundStartFrame && !sound.empty();
}

// Plays on from currentFrame; only the counters and the interval are set back. An incremental
// animation takes up the direction kept in resumeState.
void CAnim::Start() {
    intervalTimer = interval;
    loopCounter = 0;
    incrementCounter = 0;
    state = (flags & anim::kIncremental) ? resumeState : 1;
    if (StartFrameSound()) {
        gSoundManager->Stop(sound.c_str());
        gSoundManager->Play(sound.c_str(), soundLoop, -1, nullptr);
    }
    if (!CanEnd()) {
        // Nothing to play through: done now rather than never.
        if (frameCount <= 0) state = 3;
        endPending_ = true;
    }
}

void CAnim::OnClick() {
    if (state == 3 && (flags & anim::kOnlyOnce)) return;
    if (!(flags & anim::kPlayOnClick)) return;
    if ((flags & anim::kContinuous) && (state == 1 || state == 2)) {
        Reset();
        state = 0;
        return;
    }
    if (state == 1) return;
    // From the last frame the next step would run off the end at once, so a replay starts again
    // from 0.
    if ((flags & anim::kStayOnLast) && currentFrame == frameCount - 1) {
        currentFrame = 0;
        SelectFrame();
    }
    Start();
}

void CAnim::Update(float dt) {
    CSprite::Update(dt);
    if (endPending_) {
        endPending_ = false;
        Report("play", true);
    }
    if (state == 1 || state == 2) {
        // One frame at most per call: the timer restarts with a full period and the overshoot is
        // dropped, so a long dt slows the animation rather than skipping frames.
        if (frameTimer > 0.0f) {
            frameTimer -= dt;
            if (frameTimer <= 0.0f) {
                frameTimer = FramePeriod();
                AdvanceFrame();
            }
        }
    } else if (flags & anim::kAtInterval) {
        if (intervalTimer > 0.0f) {
            intervalTimer -= dt;
            if (intervalTimer <= 0.0f) Start();
        }
    }
}

// With kHideWhenDone, currentFrame -1 matches no frame, so the SelectFrame that follows leaves
// tileSet null. kStayOnLast is applied later and wins when both are set.
void CAnim::Finish() {
    resumeState = 1;
    if (flags & anim::kHideWhenDone) {
        tileSet = nullptr;
        currentFrame = -1;
    }
    if (flags & anim::kStayOnLast) currentFrame = int16_t(frameCount - 1);
}

void CAnim::AdvanceFrame() {
    // An increment that ends with the sequence would report twice; the
    // waiter hears once, after the frame is settled.
    bool report = false;
    currentFrame = int16_t(currentFrame + (state == 2 ? -1 : 1));

    if (StartFrameSound()) {
        if (!soundLoop) gSoundManager->Stop(sound.c_str());
        if ((soundDirection == 0 || soundDirection == state) && !gSoundManager->IsPlaying(sound.c_str()))
            gSoundManager->Play(sound.c_str(), soundLoop, -1, nullptr);
    }

    if (flags & anim::kIncremental) {
        ++incrementCounter;
        if (incrementCounter == framesPerIncrement) {
            resumeState = state;
            state = 0;
            report = true;
        }
    }

    // The last frame has been shown already, so the way back begins one before it: four frames go
    // 0 1 2 3 2 1 0. If an increment stopped on this same step, the new direction waits in
    // resumeState for the next Start.
    if (currentFrame == frameCount) {
        if (flags & anim::kReverseWhenDone) {
            currentFrame = int16_t(frameCount - 2);
            if (state == 0)
                resumeState = 2;
            else
                state = 2;
        } else {
            currentFrame = 0;
            if (!(flags & anim::kContinuous)) {
                if (flags & anim::kLoop) {
                    ++loopCounter;
                    if (loopCounter == loops) state = 3;
                } else {
                    state = 3;
                }
            }
        }
    }

    // A backward run shows frame 0 and ends one step later, at -1; an incremental one ends as it
    // reaches 0.
    if (currentFrame == -1 || (currentFrame == 0 && (flags & anim::kIncremental))) {
        currentFrame = 0;
        if (flags & anim::kContinuous) {
            currentFrame = 1;
            state = 1;
        } else if (flags & anim::kLoop) {
            ++loopCounter;
            if (loopCounter == loops) {
                state = 3;
            } else {
                currentFrame = 1;
                if (state == 0)
                    resumeState = 1;
                else
                    state = 1;
            }
        } else {
            state = 3;
        }
    }

    if (state == 3) {
        Finish();
        report = true;
    }
    SelectFrame();
    if (report) Report("play", true);
}

bool CAnim::Load(MemFile* file) {
    if (!CSprite::Load(file)) return false;
    ObjectRecord record(file);
    int16_t count = 0;
    if (!record.EnterChunk(kChunkAnim, count)) return !record.Failed();
    // The fields come in a fixed order and the chain stops at the first that cannot be read, so
    // later members keep their values. Reset must follow, as it derives the timers and the first
    // frame from them.
    ChunkFields fields(count);
    (void)(record.ReadU32(flags) && fields.Next() && record.ReadFloat(frameRate) && fields.Next() &&
           record.ReadFloat(interval) && fields.Next() && record.ReadI16(loops) && fields.Next() &&
           record.ReadI16(framesPerIncrement) && fields.Next() && record.ReadI16(startFrame) && fields.Next() &&
           record.ReadI16(soundDirection));
    Reset();
    return !record.Failed();
}
