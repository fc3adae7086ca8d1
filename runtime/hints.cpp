// A scene's hints and skips, and the hint effect: a ring of particles around
// the object to look at and, for an item, its glow that shrinks away.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/code_sounds.h"
#include "engine/emitter_kinds.h"
#include "engine/game_object.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/type_tag.h"
#include "runtime/conditions.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/scene.h"

namespace {

constexpr int kMinRingRadius = 35;
constexpr int kMaxRingRadius = 100;
constexpr int kMinParticles = 12;
constexpr int kMaxParticles = 50;
constexpr float kParticleSize = 25.0f;
constexpr float kParticleSpin = 2.25f;
constexpr float kParticleLife = 10.0f;
constexpr float kGlowTime = 11.0f;
constexpr int kGlowMargin = 25;
// A hint or skip script is run from a buffer of this size.
constexpr size_t kMaxListScript = 259;

// The order of the list is the priority: the first entry whose condition holds wins and later ones
// are not evaluated. A null script asks only whether there is such an entry; otherwise the string
// is emptied when none is found.
bool FirstEnabled(const std::vector<SceneEntry>& entries, std::string* script) {
    for (const SceneEntry& entry : entries) {
        if (!EvalCondition(entry.condition.c_str())) continue;
        // A longer script is cut, so whatever stands after 259 characters does not run.
        if (script != nullptr) *script = entry.value.substr(0, kMaxListScript);
        return true;
    }
    if (script != nullptr) script->clear();
    return false;
}

// Compares layers, not scenes: a hint or skip asked of a scene on another layer than the current
// one is ignored without a remark.
bool OnCurrentLayer(const CScene& scene) { return gCurrentScene != nullptr && gCurrentScene->layer == scene.layer; }

void RunOnMainLoop(const char* script) {
    if (gEventLoop != nullptr) gEventLoop->RunScript(script, nullptr);
}

const char* NothingRemark() {
    return gGameState != nullptr && gGameState->GetNode() == 19 ? "conv gen_nothingcap 1" : "conv gen_nothing";
}

struct TargetBox {
    int w = 0, h = 0, cx = 0, cy = 0;
};

// Finds the size and centre of what the ring goes around. The polygon's bounds come first, then
// the click rectangle, and only without either the object's picture or its own size, measured from
// its position.
TargetBox Measure(CGameObject& target) {
    TargetBox box;
    ObjectRect rect;
    if (!target.polygon.empty()) {
        target.GetPolygonBounds(rect);
    } else if (!target.clickRect.Empty()) {
        rect = target.clickRect;
    } else {
        if (target.typeTag == kTagSprite || target.typeTag == kTagItem) {
            // An object tagged as a sprite that turns out not to be one gives null here and falls
            // back on the object's own size.
            auto* sprite = dynamic_cast<CSprite*>(&target);
            box.w = sprite != nullptr ? sprite->imageWidth : target.width;
            box.h = sprite != nullptr ? sprite->imageHeight : target.height;
        } else {
            box.w = target.width;
            box.h = target.height;
        }
        box.cx = TruncToInt(float(box.w / 2) + target.position.x);
        box.cy = TruncToInt(float(box.h / 2) + target.position.y);
        return box;
    }
    // A scene file may hold any rectangle: in 32 bits its sides can overflow.
    const int64_t w = int64_t(rect.right) - rect.left;
    const int64_t h = int64_t(rect.bottom) - rect.top;
    box.w = ClampToInt32(w);
    box.h = ClampToInt32(h);
    // The centre uses the unclamped 64-bit width. With left -2000000000 and right 2000000000 the
    // width is 4000000000, too large for 32 bits, yet half of it plus left still gives the true
    // centre, 0.
    box.cx = ClampToInt32(w / 2 + rect.left);
    box.cy = ClampToInt32(h / 2 + rect.top);
    return box;
}

}  // namespace

bool CScene::GetHint(std::string* script) { return FirstEnabled(hints, script); }

bool CScene::GetSkip(std::string* script) { return FirstEnabled(skips, script); }

void CScene::UseHint() {
    if (!OnCurrentLayer(*this)) return;
    std::string script;
    if (GetHint(&script)) {
        RunOnMainLoop(script.c_str());
        // Only a hint that was found costs the charge; the two answers below leave the meter full.
        if (gInterface != nullptr) gInterface->hintCharge = 0.0f;
    } else if (GetSkip(nullptr)) {
        RunOnMainLoop("buttonbox 4 nohintskip");
    } else {
        RunOnMainLoop(NothingRemark());
    }
}

void CScene::UseSkip() {
    if (!OnCurrentLayer(*this)) return;
    std::string script;
    if (GetSkip(&script)) RunOnMainLoop(script.c_str());
}

// Plays the sound even without a target, but then returns before anything else, so a hint already
// showing stays. With a target the ring always appears, and the glow only when an item name is
// given.
void CScene::ShowHint(CGameObject* target, const char* itemName) {
    if (gSoundManager != nullptr) gSoundManager->Play(CodeSound("sounds\\hint.wav"), 0, -1, SinkRef());
    if (target == nullptr) return;
    const TargetBox box = Measure(*target);
    // Half the width is weighed against the full height: a target 80 by 60 gives max(40, 60) = 60
    // and 20 particles. One of 20 by 20 gives 20, raised to 35, and 35 / 3 = 11 is raised to 12
    // particles.
    const int radius = std::clamp(std::max(box.w / 2, box.h), kMinRingRadius, kMaxRingRadius);
    const int count = std::clamp(radius / 3, kMinParticles, kMaxParticles);

    // Must come before hintRing is overwritten, or the previous ring could no longer be reached to
    // switch it off.
    ClearHint();

    auto* ring = new CCircleEmitter(float(box.cx), float(box.cy), float(radius));
    ring->ringMode = 1;
    ring->Create("scenes\\particles\\circle_white.tga", count, 0.0f, float(count), 0.0f);
    ring->SetSize(kParticleSize, false, false, false, false);
    ring->SetBlend(true, false, true);
    ring->SetSpin(kParticleSpin, true);
    ring->SetLife(kParticleLife, 0.0f);
    ring->Emit();
    // The ring goes into the scene's emitter list; the hint keeps just a reference, with which
    // ClearHint finds it later.
    hintRing = ring->Ref();
    emitters.Add(ring);

    if (itemName == nullptr || itemName[0] == '\0') return;
    const int node = gGameState != nullptr ? gGameState->GetNode() : 0;
    char path[260];
    std::snprintf(path, sizeof path, "scenes\\node%d\\items\\%s_glow.png", node, itemName);
    hintGlow = std::make_unique<CSprite>();
    CSprite& glow = *hintGlow;
    glow.Create(path);
    glow.additive = 1;
    glow.position.x = float(box.cx) - float(glow.width / 2);
    glow.position.y = float(box.cy) - float(glow.height / 2);
    hintGlowTime = kGlowTime;
    // The larger side measures the radius plus the margin; a picture that did
    // not load has no side to divide by and draws nothing.
    const int side = std::max(glow.width, glow.height);
    // With radius 60 and a picture whose larger side is 170, the scale is 85 / 170 = 0.5.
    const float scale = side > 0 ? float(radius + kGlowMargin) / float(side) : 0.0f;
    glow.scale.x = scale;
    glow.scale.y = scale;
}

void CScene::ClearHint() {
    // The ring is switched off rather than deleted, since the emitter list still holds it. The
    // reference may already give null.
    if (CBaseEmitter* ring = hintRing.Get()) ring->enabled = 0;
    hintRing.Reset();
    hintGlow.reset();
    hintGlowTime = 0.0f;
}

// Counts down only while there is a glow. When its time is up, ClearHint drops the ring as well; a
// hint without an item has no countdown here.
void CScene::UpdateHint(float dt) {
    if (!hintGlow || hintGlowTime <= 0.0f) return;
    hintGlowTime -= dt;
    if (hintGlowTime <= 0.0f) ClearHint();
}

void CScene::RenderHint() {
    if (!hintGlow || hintGlowTime <= 0.0f) return;
    CSprite& glow = *hintGlow;
    // The shrinking applies to this one draw. Without putting the scale back, each frame would
    // multiply an already reduced size and the glow would vanish far too soon. With 0.25 seconds
    // left it is drawn at a quarter of its full scale.
    const ObjectVector saved = glow.scale;
    if (hintGlowTime < 1.0f) {
        glow.scale.x *= hintGlowTime;
        glow.scale.y *= hintGlowTime;
    }
    glow.DrawAt(glow.position.x, glow.position.y, 0.0f, -1, 0.0f);
    glow.scale = saved;
}
