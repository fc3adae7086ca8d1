// Particle emitters: bursts of small textured quads born at a fixed period,
// moved, spun, aged, faded and scaled on the CPU every frame and drawn over
// the whole screen in one draw per emitter.
//
// World units are screen pixels with the origin at the screen centre and y
// pointing up. Particles and vertices live in storage sized once for the
// maximum, so a running emitter allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/tile_set.h"
#include "platform/device.h"

struct CParticle {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    uint8_t alive = 1;
    uint8_t fadingIn = 0;
    uint8_t fadingOut = 0;
    uint8_t growing = 0;
    uint8_t shrinking = 0;
    uint8_t dieWhenShrunk = 0;
    float alpha = 1.0f;
    float size = 1.0f;
    float scale = 1.0f;
    float age = 0.0f;
    float life = 1.0f;
    float angle = 0.0f;
    float spin = 0.0f;
};

class CBaseEmitter;

// What a holder keeps of an emitter another owner (the emitter list) may
// delete: it turns null once the emitter is gone.
class EmitterRef {
public:
    EmitterRef() = default;
    CBaseEmitter* Get() const { return cell_ ? *cell_ : nullptr; }
    CBaseEmitter* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { cell_.reset(); }

private:
    friend class CBaseEmitter;
    explicit EmitterRef(std::shared_ptr<CBaseEmitter* const> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<CBaseEmitter* const> cell_;
};

class CBaseEmitter {
public:
    CBaseEmitter();
    CBaseEmitter(float screenX, float screenY);
    virtual ~CBaseEmitter();
    CBaseEmitter(const CBaseEmitter&) = delete;
    CBaseEmitter& operator=(const CBaseEmitter&) = delete;

    virtual bool Create(const char* texturePath, int32_t maximum, float period, float burst, float burstRandom);
    virtual void Render();
    virtual void Advance(float seconds, bool skipSimulation);
    virtual void Update(float dt);
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    virtual bool LoadTexture(const char* path);
    virtual bool IsFinished();
    virtual void Emit();
    virtual void ClearParticles();

    EmitterRef Ref() const { return EmitterRef(cell_); }

    void ResetDefaults();
    void SetPosition(float screenX, float screenY);
    void SetEmitting(bool on) { emitting = on; }
    void SetBlend(bool additiveBlend, bool growIn, bool shrinkOut);
    void SetSpin(float value, bool randomised);
    void SetSize(float value, bool randomised, bool growIn, bool shrinkOut, bool dieShrunk);
    void SetFade(bool in, bool out);
    void SetLife(float value, float spread);
    void SetMaxParticles(int32_t maximum, float burstValue, float burstRandomValue);
    void SetRate(float periodValue, float burstValue, float burstRandomValue);
    void SetAngleStep(float value);
    void SetSpeed(float value) { speed = value; }
    void SetJitter(float x, float y);
    void SetGravity(float x, float y, float z);

    static void ScreenToWorld(float screenX, float screenY, float* worldX, float* worldY);
    static float Random();
    static float RandomScaled(float f);
    static float RandomSigned();

    int32_t LiveCount() const { return liveParticles; }
    const std::vector<CParticle>& Particles() const { return particles_; }
    bool HasVertexBuffer() const { return !vertices_.empty(); }
    // The one-tile set of the particle picture; null until it loaded.
    TileSet* Texture() const { return texture_.get(); }

    // --- configuration (the scene writes some of these directly) ---------
    float posX = 0.0f, posY = 0.0f, posZ = 0.0f;
    float gravityX = 0.0f, gravityY = 0.0f, gravityZ = 0.0f;
    uint8_t enabled = 1;
    uint8_t keep = 0;
    uint8_t emitting = 0;
    uint8_t additive = 0;
    uint8_t fadeIn = 0;
    uint8_t fadeOut = 0;
    uint8_t growIn = 0;
    uint8_t shrinkOut = 0;
    uint8_t dieWhenShrunk = 0;
    float timer = 0.0f;
    float period = 0.0f;
    float burst = 1.0f;
    float burstRandom = 0.0f;
    float life = 1.0f;
    float lifeSpread = 0.5f;
    float jitterX = 0.0f, jitterY = 0.0f;
    float spin = 0.0f;
    float angleStep = 0.0f;
    uint8_t spinRandomised = 0;
    float size = 1.0f;
    uint8_t sizeRandomised = 0;
    float speed = 0.0f;
    int32_t maxParticles = 0;
    int32_t liveParticles = 0;

protected:
    // Particles this burst makes, capped by the free slots; 0 or fewer
    // makes none.
    int EmitCount();
    // A new particle at the end of the list, set up from the emitter.
    CParticle& AddParticle();
    void Simulate(float dt);
    void Cull();
    void MakeVertexBuffer();
    // The base kind's emission step: timer, period test, burst.
    void RunEmissionClock(float dt, bool strict, bool onlyWhileEmitting);

    std::vector<CParticle> particles_;

private:
    std::shared_ptr<CBaseEmitter*> cell_;
    // Shared with the other emitters that use the same picture.
    std::shared_ptr<TileSet> texture_;
    std::vector<platform::Vertex> vertices_;  // maximum x 6, empty while released
};
