/*
 * Places new particles in boxes, on or inside circles, on explosion rings and along a path, and
 * chains two emitters into a cannon. The box, circle and explosion cull and simulate what they
 * already have before running the emission clock, while the path emitter emits first and moves
 * last. Each Emit here adds its count to liveParticles before filling the particles in, and the
 * explosion and path emitters report themselves finished only when disabled, or when they have
 * stopped spawning and that count is zero.
 */
#include "engine/emitter_kinds.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831855f;

// One ring angle for every explosion, as they all turn the same wheel.
float gExplosionAngle = 0.0f;

}  // namespace

// --- box -------------------------------------------------------------------

CBoxEmitter::CBoxEmitter(float screenX, float screenY, float width, float height) {
    // Halved because Emit scales these by a signed random factor around the centre: a width of 100
    // is stored as 50.
    halfExtents.x = width / 2.0f;
    halfExtents.y = height / 2.0f;
    SetPosition(screenX, screenY);
}

void CBoxEmitter::Update(float dt) {
    if (!enabled) return;
    Cull();
    Simulate(dt);
    RunEmissionClock(dt, true, true);
}

void CBoxEmitter::Emit() {
    const int n = EmitCount();
    liveParticles += n;
    for (int i = 0; i < n; ++i) {
        CParticle& p = AddParticle();
        p.x = posX + RandomSigned() * halfExtents.x;
        p.y = posY + RandomSigned() * halfExtents.y;
        p.z = posZ;
    }
}

// --- circle ----------------------------------------------------------------

CCircleEmitter::CCircleEmitter(float screenX, float screenY, float radiusValue) : radius(radiusValue) {
    // ringAngle is a reference to the base's angleStep, so this writes that field, and setting
    // angleStep on a circle moves its ring.
    ringAngle = 0.0f;
    SetPosition(screenX, screenY);
}

void CCircleEmitter::Update(float dt) {
    if (!enabled) return;
    Cull();
    Simulate(dt);
    RunEmissionClock(dt, true, true);
}

void CCircleEmitter::Emit() {
    const int n = EmitCount();
    liveParticles += n;
    for (int i = 0; i < n; ++i) {
        CParticle& p = AddParticle();
        float a = ringAngle;
        float r = radius;
        // Without ringMode the angle and distance are random, yet ringAngle still advances below,
        // so a ring switched on later starts from wherever it has got to.
        if (!ringMode) {
            a = RandomScaled(kTwoPi);
            r = RandomSigned() * radius;
        }
        p.x = posX + r * std::cos(a);
        p.y = posY + r * std::sin(a);
        p.z = posZ;
        // Wrapping by a whole turn (not to 0) keeps a ring that goes on in
        // the next burst evenly spaced.
        ringAngle += kTwoPi / float(n);
        // With n = 8 the step is about 0.785, so an angle of 6.0 goes to 6.785 and wraps to about
        // 0.502.
        if (ringAngle > kTwoPi) ringAngle -= kTwoPi;
    }
}

// --- explosion -------------------------------------------------------------

CExplosionEmitter::CExplosionEmitter(float screenX, float screenY, float radiusValue) : radius(radiusValue) {
    timer = 1.0f;
    period = 1.0f;
    life = 1.0f;
    lifeSpread = 0.0f;
    size = 35.0f;
    speed = 50.0f;
    spin = 3.1415927f;
    // Worked out once from burst as it stands here; changing burst later leaves the step as it
    // was.
    angleStep = kTwoPi / burst;
    SetPosition(screenX, screenY);
}

void CExplosionEmitter::Update(float dt) {
    if (!enabled) return;
    Cull();
    Simulate(dt);
    // Turning emitting off stops only the clock; the particles already out are still simulated,
    // and IsFinished waits for them.
    if (emitting) RunEmissionClock(dt, false, false);
}

bool CExplosionEmitter::IsFinished() { return !enabled || (!emitting && liveParticles == 0); }

void CExplosionEmitter::Emit() {
    const int n = EmitCount();
    liveParticles += n;
    for (int i = 0; i < n; ++i) {
        CParticle& p = AddParticle();
        // Advanced before use and shared by all explosions, so a burst starts one step past the
        // angle where the previous one ended, even if that was another emitter's.
        gExplosionAngle += angleStep;
        const float c = std::cos(gExplosionAngle);
        const float s = std::sin(gExplosionAngle);
        p.x = posX + radius * c;
        p.y = posY + radius * s;
        p.z = posZ;
        p.vx = speed * c;
        p.vy = speed * s;
    }
}

// --- path ------------------------------------------------------------------

CPathEmitter::CPathEmitter(float unused, const Point* screenPoints, int count, bool emittingValue,
                           float pathSpeedValue)
    : unusedValue(unused), pathSpeed(pathSpeedValue) {
    for (int i = 0; i < count; ++i) {
        float x = 0.0f, y = 0.0f;
        ScreenToWorld(float(screenPoints[i].x), float(screenPoints[i].y), &x, &y);
        points.push_back(x);
        points.push_back(y);
    }
    // A single point serves as both ends, so the emitter stands still; with no points both ends
    // stay at 0, 0. Points after the second are stored but do not steer it.
    if (points.size() >= 2) {
        firstX = secondX = points[0];
        firstY = secondY = points[1];
    }
    if (points.size() >= 4) {
        secondX = points[2];
        secondY = points[3];
    }
    emitting = emittingValue;
    posX = firstX;
    posY = firstY;
    posZ = 0.0f;
    speed = 0.0f;
}

void CPathEmitter::Update(float dt) {
    if (!enabled) return;
    timer += dt;
    // The timer restarts from zero instead of dropping by one period, so a long frame emits at
    // most once and its surplus time is lost.
    if (period <= timer) {
        timer = 0.0f;
        if (spawning) Emit();
    }
    Cull();
    Simulate(dt);
    progress += dt * pathSpeed;
    // Progress is the fraction of the way from first to second point. At 0.98 with a step of 0.05
    // it reaches 1.03 and jumps back to 0; without emitting, that one flight also ends the
    // spawning.
    if (progress > 1.0f) {
        progress = 0.0f;
        if (!emitting) spawning = 0;
    }
    posX = firstX + (secondX - firstX) * progress;
    posY = firstY + (secondY - firstY) * progress;
}

bool CPathEmitter::IsFinished() { return !enabled || (!spawning && liveParticles == 0); }

void CPathEmitter::Emit() {
    const int n = EmitCount();
    liveParticles += n;
    for (int i = 0; i < n; ++i) {
        CParticle& p = AddParticle();
        p.x = posX + RandomSigned() * jitterX;
        p.y = posY + RandomSigned() * jitterY;
        p.z = posZ;
        p.life = life + RandomSigned() * lifeSpread;
        p.vx = speed;
        p.vy = speed;
    }
}

// The timer is left alone, so the period under way carries on, and a path without emitting again
// flies just once.
void CPathEmitter::Restart() {
    posX = firstX;
    posY = firstY;
    progress = 0.0f;
    spawning = 1;
    ClearParticles();
}

// --- cannon ----------------------------------------------------------------

CCannonEmitter::CCannonEmitter(CPathEmitter* pathEmitter, CBaseEmitter* burstValue, bool repeatValue)
    : path(pathEmitter), burstEmitter(burstValue), repeat(repeatValue) {}

void CCannonEmitter::Render() {
    if (path) path->Render();
    if (burstEmitter) burstEmitter->Render();
}

void CCannonEmitter::Update(float dt) {
    if (!enabled || !path || !burstEmitter) return;
    // The flight ends when the path reports itself finished, so the path needs emitting off:
    // otherwise it spawns on and the burst never comes while it stays enabled.
    if (state == 0) {
        path->Update(dt);
        if (path->IsFinished()) {
            state = 1;
            burstEmitter->Emit();
        }
        return;
    }
    path->Update(dt);
    burstEmitter->Update(dt);
    if (burstEmitter->IsFinished() && repeat) {
        state = 0;
        // Restart has to come before Emit: it clears the particles and moves the path back to its
        // first point, where the new ones belong.
        path->Restart();
        path->Emit();
    }
}

// A cannon without repeat stays in state 1 after its burst, so only clearing enabled ends it.
bool CCannonEmitter::IsFinished() { return !enabled; }
