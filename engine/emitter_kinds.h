// The kinds of emitter: a box and a circle (the scenes' flares, sparkles and
// hint rings), an explosion ring, a path follower and a cannon that flies a
// path and then bursts.
#pragma once

#include <memory>
#include <vector>

#include "engine/emitter.h"

class CBoxEmitter : public CBaseEmitter {
public:
    CBoxEmitter(float screenX, float screenY, float width, float height);
    void Update(float dt) override;
    void Emit() override;

    struct {
        float x = 0.0f;
        float y = 0.0f;
    } halfExtents;
};

class CCircleEmitter : public CBaseEmitter {
public:
    CCircleEmitter(float screenX, float screenY, float radiusValue);
    void Update(float dt) override;
    void Emit() override;

    float radius = 0.0f;
    uint8_t ringMode = 0;
    float& ringAngle = angleStep;  // the circle keeps its ring angle there
};

class CExplosionEmitter : public CBaseEmitter {
public:
    CExplosionEmitter(float screenX, float screenY, float radiusValue);
    void Update(float dt) override;
    bool IsFinished() override;
    void Emit() override;

    float radius = 0.0f;
};

class CPathEmitter : public CBaseEmitter {
public:
    struct Point {
        int x;
        int y;
    };
    // `unused` is kept with the emitter and never read.
    CPathEmitter(float unused, const Point* screenPoints, int count, bool emittingValue, float pathSpeedValue);
    void Update(float dt) override;
    bool IsFinished() override;
    void Emit() override;
    // Back to the first point, spawning, without particles.
    void Restart();

    float unusedValue = 0.0f;
    std::vector<float> points;  // world x, y pairs
    float firstX = 0.0f, firstY = 0.0f;
    float secondX = 0.0f, secondY = 0.0f;
    float progress = 0.0f;
    float pathSpeed = 0.0f;
    uint8_t spawning = 1;
};

class CCannonEmitter : public CBaseEmitter {
public:
    CCannonEmitter(CPathEmitter* path, CBaseEmitter* burstEmitter, bool repeatValue);
    void Render() override;
    void Update(float dt) override;
    bool IsFinished() override;

    std::unique_ptr<CPathEmitter> path;
    std::unique_ptr<CBaseEmitter> burstEmitter;
    int state = 0;  // 0 flying, 1 bursting
    uint8_t repeat = 0;
};
