/*
 * Runs particles from birth to drawing. Create loads the picture and sizes the storage, and the
 * setters fill fields that AddParticle and Emit copy into each new particle, so changing them
 * leaves living particles alone; gravity and the additive flag are instead read afresh on every
 * step. Update removes the dead, moves the rest and then runs the emission clock, which may call
 * Emit, and Render turns the list into six vertices a particle. liveParticles has to follow the
 * length of the list, because it limits the next burst.
 */
#include "engine/emitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/debug_log.h"
#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/picture_prefetch.h"
#include "engine/player_message.h"
#include "engine/shared_pictures.h"
#include "engine/tile_refill.h"
#include "engine/window_state.h"
#include "platform/image.h"
#include "platform/random.h"
#include "platform/services.h"

namespace {

// The corners of a particle's quad and their texture coordinates, in the
// order of its two triangles.
struct Corner {
    float x, y, u, v;
};
// The quad has side 1 and is centred on the origin, so Render can scale and turn it about the
// particle's position. v is 1 at the bottom edge because y points up here.
constexpr Corner kQuad[6] = {{-0.5f, -0.5f, 0.0f, 1.0f}, {-0.5f, 0.5f, 0.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f},
                             {-0.5f, -0.5f, 0.0f, 1.0f}, {0.5f, 0.5f, 1.0f, 0.0f},  {0.5f, -0.5f, 1.0f, 1.0f}};

// White with the given opacity in the top byte, clamped and rounded: 0.5 gives 0x80FFFFFF. The
// clamp matters because a fade can step below 0.
uint32_t WhiteAt(float alpha) {
    const float a = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    return uint32_t(a * 255.0f + 0.5f) << 24 | 0x00FFFFFFu;
}

}  // namespace

// The cell holds this emitter's address and is shared with every EmitterRef handed out.
CBaseEmitter::CBaseEmitter() : cell_(std::make_shared<CBaseEmitter*>(this)) { ResetDefaults(); }

CBaseEmitter::CBaseEmitter(float screenX, float screenY) : CBaseEmitter() { SetPosition(screenX, screenY); }

CBaseEmitter::~CBaseEmitter() {
    *cell_ = nullptr;
    ClearParticles();
    vertices_.clear();
}

// Position and picture are left as they are. The maximum drops to 0, so nothing is emitted until
// Create or SetMaxParticles sets it again.
void CBaseEmitter::ResetDefaults() {
    gravityX = gravityY = gravityZ = 0.0f;
    enabled = 1;
    keep = emitting = additive = fadeIn = fadeOut = growIn = shrinkOut = dieWhenShrunk = 0;
    timer = period = 0.0f;
    burst = 1.0f;
    burstRandom = 0.0f;
    life = 1.0f;
    lifeSpread = 0.5f;
    jitterX = jitterY = 0.0f;
    spin = angleStep = 0.0f;
    spinRandomised = 0;
    size = 1.0f;
    sizeRandomised = 0;
    speed = 0.0f;
    maxParticles = liveParticles = 0;
}

// On an 800 x 600 screen the top left corner 0, 0 becomes -400, 300.
void CBaseEmitter::ScreenToWorld(float screenX, float screenY, float* worldX, float* worldY) {
    *worldX = screenX - float(gScreenWidth) * 0.5f;
    *worldY = float(gScreenHeight) * 0.5f - screenY;
}

float CBaseEmitter::Random() { return float(platform::Random()) / float(platform::kRandMax); }

float CBaseEmitter::RandomScaled(float f) { return f * float(platform::Random()) / float(platform::kRandMax); }

// Takes two random numbers, the first for the size and the second for the sign, giving a value
// from -1 to 1.
float CBaseEmitter::RandomSigned() {
    const float value = Random();
    return (platform::Random() & 1) ? value : -value;
}

// The picture is loaded before the maximum is tested, so a false result can still leave a texture
// behind.
bool CBaseEmitter::Create(const char* texturePath, int32_t maximum, float periodValue, float burstValue,
                          float burstRandomValue) {
    if (!LoadTexture(texturePath) || maximum <= 0) return false;
    period = periodValue;
    burst = burstValue;
    burstRandom = burstRandomValue;
    maxParticles = maximum;
    particles_.reserve(size_t(maximum));
    MakeVertexBuffer();
    return true;
}

bool CBaseEmitter::LoadTexture(const char* path) {
    // Every scene's emitters use the same few pictures: decoded once.
    std::shared_ptr<TileSet> shared = SharedPicture(PictureUse::Particle, path);
    // A fresh empty set replaces the former picture first, so a failed load does not go on showing
    // the old one.
    texture_ = std::make_shared<TileSet>();
    platform::ImageDecoder* images = platform::GetServices().images;
    if (!gFileCache || !gDevice || !images || path == nullptr) return false;
    // A dry read of scene files makes no textures.
    if (GatheringPictures()) return false;
    if (shared != nullptr) {
        texture_ = std::move(shared);
        return true;
    }
    char name[260];
    std::snprintf(name, sizeof name, "%s", path);
    int32_t length = 0;
    uint8_t* bytes = gFileCache->LoadFile(name, &length);
    const bool found = bytes != nullptr;
    platform::Image image;
    const bool decoded = found && images->Decode(bytes, size_t(length), platform::ImageTypeFromPath(name), image);
    CFileCache::FreeFile(bytes);
    // A file that is there but cannot be decoded is reported to the player; a missing one only
    // reaches the log.
    if (found && !decoded) TellPictureNotShown(name);
    if (!decoded) {
        DebugLog("CBaseEmitter::LoadTexture - CANNOT LOAD PICTURE - %s", path);
        return false;
    }
    const platform::TextureId id =
        gDevice->CreateTexture(image.info.width, image.info.height, platform::TexturePool::Managed);
    if (id == 0) return false;
    gDevice->SetRefill(id, TileRefill(name, id, 0, 0, std::max(image.info.width, image.info.height)));
    if (!gDevice->UpdateTexture(id, 0, 0, image.info.width, image.info.height, image.pixels.data(),
                                image.info.width)) {
        // No set holds the id yet, so it has to be destroyed here or it would leak.
        gDevice->DestroyTexture(id);
        return false;
    }
    texture_->tiles.push_back(id);
    texture_->tileCount = 1;
    texture_->columns = texture_->rows = 1;
    texture_->tileSize = int16_t(image.info.width);
    // Shared only once the set is complete, since other emitters will use it as it stands.
    SharePicture(PictureUse::Particle, path, texture_);
    return true;
}

void CBaseEmitter::MakeVertexBuffer() {
    vertices_.assign(size_t(maxParticles) * 6, platform::Vertex{});
}

// Only the vertices are released. The particles stay and can go on moving, while Render draws
// nothing until OnResetDevice rebuilds the storage.
void CBaseEmitter::OnLostDevice() {
    vertices_.clear();
    vertices_.shrink_to_fit();
}

void CBaseEmitter::OnResetDevice() {
    if (maxParticles > 0) MakeVertexBuffer();
}

void CBaseEmitter::SetPosition(float screenX, float screenY) {
    ScreenToWorld(screenX, screenY, &posX, &posY);
    posZ = 0.0f;
}

void CBaseEmitter::SetBlend(bool additiveBlend, bool grow, bool shrink) {
    additive = additiveBlend;
    growIn = grow;
    shrinkOut = shrink;
    // Additive particles never change their alpha, so one born fading in would stay invisible at
    // 0. Call SetFade after this for a blend that is not additive.
    fadeIn = fadeOut = 0;
}

void CBaseEmitter::SetSpin(float value, bool randomised) {
    spin = value;
    spinRandomised = randomised;
}

void CBaseEmitter::SetSize(float value, bool randomised, bool grow, bool shrink, bool dieShrunk) {
    size = value;
    sizeRandomised = randomised;
    // These overwrite the grow and shrink choices made by SetBlend, so the later call wins.
    growIn = grow;
    shrinkOut = shrink;
    dieWhenShrunk = dieShrunk;
}

void CBaseEmitter::SetFade(bool in, bool out) {
    fadeIn = in;
    fadeOut = out;
}

void CBaseEmitter::SetLife(float value, float spread) {
    life = value;
    lifeSpread = spread;
}

// The maximum may fall below the number alive: EmitCount then makes none, and Render stops at the
// end of the smaller vertex storage.
void CBaseEmitter::SetMaxParticles(int32_t maximum, float burstValue, float burstRandomValue) {
    if (maximum <= 0) return;
    maxParticles = maximum;
    burst = burstValue;
    burstRandom = burstRandomValue;
    particles_.reserve(size_t(maximum));
    MakeVertexBuffer();
}

void CBaseEmitter::SetRate(float periodValue, float burstValue, float burstRandomValue) {
    period = periodValue;
    burst = burstValue;
    burstRandom = burstRandomValue;
    // The clock starts full, so the next update can emit at once instead of waiting a whole
    // period.
    timer = periodValue;
}

void CBaseEmitter::SetAngleStep(float value) {
    // Uses the burst as it is now, so set the burst first: 6 with a burst of 12 gives 0.5. A burst
    // of 0 or less keeps the old step.
    if (burst > 0.0f) angleStep = value / burst;
}

void CBaseEmitter::SetJitter(float x, float y) {
    jitterX = x;
    jitterY = y;
}

void CBaseEmitter::SetGravity(float x, float y, float z) {
    gravityX = x;
    gravityY = y;
    gravityZ = z;
}

int CBaseEmitter::EmitCount() {
    // A burst of 10 with a burstRandom of 5 gives 5 to 15. With 95 of 100 slots taken, the next
    // line cuts that to 5 at most.
    int n = int(burst + RandomSigned() * burstRandom);
    if (liveParticles + n > maxParticles) n = maxParticles - liveParticles;
    return n > 0 ? n : 0;
}

// Does not count the particle in liveParticles; the caller does, as Emit shows. The reference
// holds only until the list next changes.
CParticle& CBaseEmitter::AddParticle() {
    CParticle& p = particles_.emplace_back();
    // A life of 1 with a spread of 0.5 gives 0.5 to 1.5.
    p.life = life + RandomSigned() * lifeSpread;
    p.spin = spinRandomised ? RandomSigned() * spin : spin;
    p.size = sizeRandomised ? RandomSigned() * size : size;
    p.fadingIn = fadeIn;
    p.fadingOut = fadeOut;
    p.growing = growIn;
    p.shrinking = shrinkOut;
    p.dieWhenShrunk = dieWhenShrunk;
    // A particle that fades in or grows starts from nothing, and Simulate raises it to 1.
    if (p.fadingIn) p.alpha = 0.0f;
    if (p.growing) p.scale = 0.0f;
    return p;
}

void CBaseEmitter::Emit() {
    if (!enabled) return;
    const int n = EmitCount();
    liveParticles += n;
    for (int i = 0; i < n; ++i) {
        CParticle& p = AddParticle();
        p.x = posX;
        p.y = posY;
        p.z = posZ;
        p.vx = RandomSigned() * speed;
        p.vy = RandomSigned() * speed;
    }
}

void CBaseEmitter::ClearParticles() {
    particles_.clear();
    liveParticles = 0;
}

void CBaseEmitter::Simulate(float dt) {
    for (CParticle& p : particles_) {
        // Velocity changes before position, so gravity already acts on this step's movement.
        p.vx += gravityX * dt;
        p.vy += gravityY * dt;
        p.vz += gravityZ * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.z += p.vz * dt;
        p.angle += p.spin * dt;
        // Additive particles go through their stages in turn: grow, live, shrink. Age stands still
        // during growth, and scale changes by 1 a second, so a life of 1 with both growing and
        // shrinking lasts about 3 seconds.
        if (additive) {
            if (p.growing) {
                p.scale += dt;
                if (p.scale > 1.0f) {
                    p.scale = 1.0f;
                    p.growing = 0;
                }
            } else {
                p.age += dt;
                if (p.age >= p.life) {
                    if (p.shrinking) {
                        p.scale -= dt;
                        if (p.scale <= 0.0f) p.alive = 0;
                    } else {
                        p.alive = 0;
                    }
                }
            }
            continue;
        }
        // The fade stages follow one another in the same way, but growing and shrinking below run
        // alongside them.
        if (p.fadingIn) {
            p.alpha += dt;
            if (p.alpha > 1.0f) {
                p.alpha = 1.0f;
                p.fadingIn = 0;
            }
        } else {
            p.age += dt;
            if (p.age >= p.life) {
                if (p.fadingOut) {
                    p.alpha -= dt;
                    if (p.alpha <= 0.0f) p.alive = 0;
                } else if (!p.dieWhenShrunk) {
                    p.alive = 0;
                }
            }
        }
        if (p.growing) {
            p.scale += dt;
            if (p.scale > 1.0f) {
                p.scale = 1.0f;
                p.growing = 0;
            }
        } else if (p.shrinking) {
            p.scale -= dt;
            if (p.scale <= 0.0f) {
                p.scale = 0.0f;
                if (p.dieWhenShrunk) p.alive = 0;
            }
        }
    }
}

// Simulate only marks the dead, so they stay in the list and in the count until the next call of
// this.
void CBaseEmitter::Cull() {
    const size_t before = particles_.size();
    std::erase_if(particles_, [](const CParticle& p) { return !p.alive; });
    liveParticles -= int32_t(before - particles_.size());
}

void CBaseEmitter::RunEmissionClock(float dt, bool strict, bool onlyWhileEmitting) {
    timer += dt;
    if (strict ? period < timer : period <= timer) {
        // Starts again from 0 and drops any excess, so one call makes at most one burst however
        // long dt is. The clock restarts even when emission is off.
        timer = 0.0f;
        if (!onlyWhileEmitting || emitting) Emit();
    }
}

void CBaseEmitter::Update(float dt) {
    if (!enabled) return;
    Cull();
    Simulate(dt);
    // Runs last, so new particles are first drawn where they were born. The emitting flag is not
    // asked here, unlike in Advance.
    RunEmissionClock(dt, false, false);
}

// Runs the emitter ahead in steps of 0.01, so 0.5 seconds takes about 50 steps and can hold
// several bursts. With skipSimulation the clock still runs and bursts are still born, but nothing
// moves, ages or is removed.
void CBaseEmitter::Advance(float seconds, bool skipSimulation) {
    if (!enabled) return;
    while (seconds > 0.0f) {
        if (!skipSimulation) {
            Cull();
            Simulate(0.01f);
        }
        timer += 0.01f;
        seconds -= 0.01f;
        if (period < timer) {
            timer = 0.0f;
            if (emitting) Emit();
        }
    }
}

// Particles that have died but are not yet culled still count, so this can turn true one update
// late.
bool CBaseEmitter::IsFinished() { return !enabled || (!emitting && liveParticles == 0); }

void CBaseEmitter::Render() {
    if (!enabled || vertices_.empty() || liveParticles <= 0 || !gDevice) return;
    const float halfW = float(gScreenWidth) * 0.5f;
    const float halfH = float(gScreenHeight) * 0.5f;
    size_t v = 0;
    for (const CParticle& p : particles_) {
        // Keeps the writes inside the storage when there are more particles than it was sized for.
        if (v + 6 > vertices_.size()) break;
        const float side = p.size * p.scale;
        const float c = std::cos(p.angle);
        const float s = std::sin(p.angle);
        const uint32_t colour = WhiteAt(p.alpha);
        for (const Corner& corner : kQuad) {
            const float x = corner.x * side;
            const float y = corner.y * side;
            platform::Vertex& out = vertices_[v++];
            // Turns the corner about the particle's centre, then moves from centred coordinates to
            // screen ones. The next line also flips y, which points down on the screen.
            out.x = x * c - y * s + p.x + halfW;
            out.y = halfH - (x * s + y * c + p.y);
            out.u = corner.u;
            out.v = corner.v;
            out.argb = colour;
        }
    }
    // Texture 0 stands in when no picture was loaded.
    const platform::TextureId texture = texture_ && !texture_->tiles.empty() ? texture_->tiles[0] : 0;
    gDevice->DrawTriangles(texture, vertices_.data(), int(v),
                           additive ? platform::BlendMode::Additive : platform::BlendMode::Alpha);
}
