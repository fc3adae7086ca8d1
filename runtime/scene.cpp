/*
 * Takes a scene from Activate, which sets its layer, fade, music, entry script and puzzle, through
 * Update and Render each frame, to Deactivate, which takes it off at once or by a fade. Layer 0
 * means off; a scene activated on layer 2 moves to layer 1 when its fade-in ends, while layer 3
 * stays as it is. Drawing and picking share one list of visible objects sorted by depth: drawing
 * runs from back to front, picking from front to back, so a click meets what is seen on top.
 * Conditions on the music and event entries are evaluated anew at each use, so the outcome follows
 * the game's state at that moment.
 */
#include "runtime/scene.h"

#include <cstdint>

#include "engine/emitter_kinds.h"
#include "engine/game_object.h"
#include "engine/hot_spot.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/text_util.h"
#include "engine/window_state.h"
#include "runtime/conditions.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/movie.h"
#include "runtime/object_factory.h"
#include "runtime/pause_menu.h"
#include "runtime/puzzle.h"

// Borrowed, not owned: the scene's destructor clears it, and readers have to allow for null
// between scenes.
CScene* gCurrentScene = nullptr;

namespace {

// Objects() returns a reference, so the empty list must outlive the call.
const std::vector<CGameObject*> kNoObjects;

void ReportToMainLoop(const char* word, const char* argument = nullptr) {
    RefOf(gEventLoop).Report(word, argument);
}

// A file name less its last four characters (the extension).
std::string_view WithoutExtension(std::string_view name) {
    // The cut goes by length, not by the dot: "hall.vlm" gives "hall", and a name of three
    // characters or fewer stays whole.
    return name.size() >= 4 ? name.substr(0, name.size() - 4) : name;
}

}  // namespace

void SortByDepth(std::vector<CGameObject*>& objects) {
    // Insertion sort: stable, in place, and quick on the nearly sorted lists
    // a scene gives it frame after frame.
    for (size_t i = 1; i < objects.size(); ++i) {
        CGameObject* moving = objects[i];
        size_t j = i;
        // Strictly less, so equal depths keep their list order. With depths 1, 3, 2 the last
        // object is held aside, 3 moves one place right, and 2 lands between them.
        while (j > 0 && moving->position.z < objects[j - 1]->position.z) {
            objects[j] = objects[j - 1];
            --j;
        }
        objects[j] = moving;
    }
}

// Both emitters are made once, stopped, and belong to the emitter list; sparkle and flare only
// point to them. Update turns sparkle on at the cursor, RefreshObjects turns flare on over a hot
// spot.
CScene::CScene() {
    auto* circle = new CCircleEmitter(400.0f, 300.0f, 15.0f);
    circle->Create("scenes\\particles\\chunky_burning.tga", 1000, 0.05f, 1.0f, 0.0f);
    circle->SetSize(20.0f, true, true, true, false);
    circle->SetFade(true, true);
    circle->SetSpin(1.25f, true);
    circle->SetLife(0.25f, 0.25f);
    circle->SetEmitting(false);
    circle->keep = 1;
    emitters.Add(circle);
    sparkle = circle;

    auto* box = new CBoxEmitter(400.0f, 300.0f, 100.0f, 100.0f);
    box->Create("scenes\\particles\\flare_yellow.tga", 1000, 0.05f, 2.0f, 1.0f);
    box->SetSize(15.0f, true, true, true, false);
    box->SetFade(true, true);
    box->SetSpin(1.0f, true);
    box->SetLife(0.35f, 0.35f);
    box->SetEmitting(false);
    box->keep = 1;
    emitters.Add(box);
    flare = box;
    // SortedVisible stops at this same count, so filling the buffer during a frame needs no
    // further allocation.
    sorted_.reserve(kMaxSceneObjects);
}

CScene::~CScene() {
    // Another scene may already have become the current one; that pointer must survive this
    // scene's end.
    if (gCurrentScene == this) gCurrentScene = nullptr;
    puzzle.reset();
    factory.reset();
    movie.reset();
    ClearMusic();
    ClearEvents();
    ClearHints();
    ClearSkips();
    // These point into the emitter list, so they are nulled before Clear takes away what they
    // point to.
    sparkle = nullptr;
    flare = nullptr;
    hintGlow.reset();
    emitters.Clear();
}

const std::vector<CGameObject*>& CScene::Objects() const { return factory ? factory->objects : kNoObjects; }

std::string CScene::BaseName() const {
    // "scenes\a\hall.vlm" gives "hall"; a name without a backslash is taken whole.
    const size_t slash = name.find_last_of('\\');
    const std::string_view base = slash == std::string::npos ? std::string_view(name)
                                                             : std::string_view(name).substr(slash + 1);
    return std::string(WithoutExtension(base));
}

void CScene::AddMusic(const char* condition, const char* value) { music.push_back({condition, value}); }
void CScene::AddEvent(const char* condition, const char* value) { events.push_back({condition, value}); }
void CScene::AddHint(const char* condition, const char* value) { hints.push_back({condition, value}); }
void CScene::AddSkip(const char* condition, const char* value) { skips.push_back({condition, value}); }

bool CScene::Enabled(const SceneEntry& entry) { return EvalCondition(entry.condition.c_str()); }

void CScene::Activate(int16_t toLayer) {
    // The newer fade wins: a scene brought back while it fades out must not
    // end that fade-out on layer 0.
    fadingOut = false;
    fadingIn = false;
    // Shown again before the loader got to delete it: it stays.
    discard = false;
    if (toLayer == 2 || toLayer == 3) {
        // Speeds are alpha per unit of dt: 255 / 500 takes 0.51 and 255 / 1000 about 0.26.
        fadeSpeed = toLayer == 3 ? 1000.0f : 500.0f;
        fadeAlpha = 0.0f;
        fadingIn = true;
    }
    layer = toLayer;
    // The layer is set by now. A scene that hides the interface, or one on layer 3, does not
    // become the place a continued game returns to; layer 3 also leaves the music alone.
    if (toLayer < 3 && showInterface != 0) SaveLastLocation();
    if (toLayer < 3) UpdateMusic();
    RefreshObjects();
    if (toLayer == 3) ShowMapMarker();
    // Runs after the objects have taken up their visibility, so the entry script starts from a
    // refreshed scene.
    RunSceneEvent(true);
    CreatePuzzle();
}

void CScene::Deactivate(bool fade) {
    if (puzzle) puzzle->OnSceneExit();
    if (fade) {
        // The fade-out starts from full alpha even when a fade-in was only partly done. The layer
        // stays set meanwhile, and Update does the closing steps below once alpha reaches 0.
        fadeAlpha = 255.0f;
        fadingIn = false;
        fadingOut = true;
        fadeSpeed = layer == 3 ? 1000.0f : 500.0f;
        return;
    }
    fadingIn = false;
    fadingOut = false;
    layer = 0;
    // Only a mark: the scene is not deleted here, and Activate takes the mark back if the scene is
    // shown again first.
    if (preload == 0 || movieOnly) discard = true;
}

void CScene::SaveLastLocation() {
    if (gGameState != nullptr) gGameState->SetLastLocation(BaseName().c_str());
}

void CScene::Update(float dt) {
    emitters.Update(dt);

    CGameObject* hover = PickObject(int16_t(TruncToInt(gMouseX)), int16_t(TruncToInt(gMouseY)), 0);
    // The object needs an event of its own, and this scene has to share the current scene's layer,
    // so a scene on another layer does not touch the cursor.
    if (hover != nullptr && hover->GetEvent(nullptr, false) && CanInteract() && gCurrentScene != nullptr &&
        gCurrentScene->layer == layer) {
        sparkle->SetPosition(gMouseX, gMouseY);
        if (!sparkle->emitting) {
            sparkle->SetEmitting(true);
            // Done only when the emitter goes from off to on; while the cursor stays on an object
            // the sparkle just follows it.
            sparkle->Advance(0.5f, true);
        }
        if (gInterface != nullptr) {
            gInterface->cursorNumber = int16_t(hover->GetCursor());
            gInterface->useCursor =
                gInventory != nullptr && gInventory->heldItem != nullptr && hover->GetEvent(nullptr, true);
        }
    } else {
        sparkle->SetEmitting(false);
        if (gInterface != nullptr) {
            gInterface->cursorNumber = 0;
            gInterface->useCursor = 0;
        }
    }

    // Before the returns below: the glow runs out under the map, a box and
    // the last frame of a fade-out too.
    UpdateHint(dt);

    if (fadingOut) {
        // With speed 500 and dt 0.1 alpha runs 205, 155, 105, 55, 5 and then falls below 0, so the
        // sixth step ends the fade. The return then skips the object updates for this frame.
        fadeAlpha -= dt * fadeSpeed;
        if (fadeAlpha <= 0.0f) {
            fadeAlpha = 0.0f;
            fadingOut = false;
            layer = 0;
            ReportToMainLoop("scene");
            if (preload == 0 || movieOnly) discard = true;
            return;
        }
    }
    if (fadingIn) {
        fadeAlpha += dt * fadeSpeed;
        if (fadeAlpha >= 255.0f) {
            // Zero is right here although the scene is now fully shown: GetFadeAlpha ignores this
            // value when no fade is running.
            fadeAlpha = 0.0f;
            fadingIn = false;
            ReportToMainLoop("scene");
            if (layer == 2) layer = 1;
        }
    }

    // The fades above go on for a scene that is not on the current layer and under the pause menu;
    // objects, puzzle and movie stand still.
    if (gCurrentScene == nullptr || layer != gCurrentScene->layer) return;
    if (gPauseMenu != nullptr && gPauseMenu->shown) return;
    const std::vector<CGameObject*>& objects = Objects();
    // The size is read again each turn, so the loop still holds if an update adds objects to the
    // list.
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->Update(dt);
    if (puzzle) puzzle->Update(dt);
    // The movie tells the main loop "waitfor movie" itself, once.
    if (movie) movie->Update(dt);
}

// Rebuilt on each call into one shared buffer. The returned list is good only until the next call,
// and picking makes such a call too.
const std::vector<CGameObject*>& CScene::SortedVisible() {
    sorted_.clear();
    for (CGameObject* object : Objects()) {
        // Past the limit the later objects in list order are left out, whatever their depth, since
        // the cut comes before the sort.
        if (sorted_.size() >= kMaxSceneObjects) break;
        if (object->visible != 0) sorted_.push_back(object);
    }
    SortByDepth(sorted_);
    return sorted_;
}

int CScene::GetFadeAlpha() const { return fadingIn || fadingOut ? int(fadeAlpha) : 255; }

void CScene::Render() {
    if (movie) movie->Draw();
    if (movieOnly) return;
    const std::vector<CGameObject*>& sorted = SortedVisible();
    const int sceneAlpha = GetFadeAlpha();
    // Three passes over the whole list, so what one object draws under itself cannot cover another
    // object's main picture, and what is drawn over lies above them all.
    for (CGameObject* object : sorted) object->DrawUnder();
    for (CGameObject* object : sorted) {
        if (sceneAlpha == 255) {
            object->Draw();
            continue;
        }
        // During a fade the scene's alpha replaces the object's own for this one draw: an object
        // at 60 in a scene at 120 is drawn at 120, then gets its 60 back.
        const int16_t own = object->alpha;
        object->alpha = int16_t(sceneAlpha);
        object->Draw();
        object->alpha = own;
    }
    for (CGameObject* object : sorted) object->DrawOver();
    if (puzzle) puzzle->Render();
    RenderHint();
    emitters.Render();
}

void CScene::RenderPuzzleOverlay() {
    if (puzzle) puzzle->RenderTop();
}

CGameObject* CScene::PickObject(int16_t x, int16_t y, int n) {
    const std::vector<CGameObject*>& sorted = SortedVisible();
    int count = 0;
    // If A, B and C lie under the point from back to front, n = 0 gives C, n = 1 gives B and n = 3
    // gives null.
    for (size_t i = sorted.size(); i-- > 0;) {
        if (!sorted[i]->PointInside(x, y, true)) continue;
        if (count == n) return sorted[i];
        ++count;
    }
    return nullptr;
}

CGameObject* CScene::PickItem(int16_t x, int16_t y) {
    const std::vector<CGameObject*>& sorted = SortedVisible();
    for (size_t i = sorted.size(); i-- > 0;) {
        CGameObject* object = sorted[i];
        if (!object->HitTest(x, y, true, true)) continue;
        if (object->typeTag == kTagItem) return object;
        // A sprite that does not scroll and takes clicks hides the items behind it, so the search
        // ends there. Objects of other types are looked through.
        if (object->typeTag == kTagSprite && static_cast<CSprite*>(object)->scrollMode == 0 &&
            object->ignoreClicks == 0)
            return nullptr;
    }
    return nullptr;
}

CGameObject* CScene::FindObject(const char* text, int n, TypeTag tag) {
    if (text == nullptr || n <= 0) return nullptr;
    int count = 0;
    for (CGameObject* object : Objects()) {
        // A name need only contain the text, so "door" also finds "trapdoor", but a hot spot's
        // description has to equal it. Matches are counted in list order, not by depth, and only
        // after the type fits.
        const bool named = ContainsNoCase(object->name, text) ||
                           (object->typeTag == kTagHotSpot && !object->description.empty() &&
                            NamesEqual(object->description.c_str(), text));
        if (!named || (tag != 0 && object->typeTag != tag)) continue;
        if (++count == n) return object;
    }
    return nullptr;
}

CGameObject* CScene::FindObjectByTag(int n, TypeTag tag) {
    if (n <= 0) return nullptr;
    int count = 0;
    for (CGameObject* object : Objects())
        if (object->typeTag == tag && ++count == n) return object;
    return nullptr;
}

bool CScene::CanInteract() const {
    if (layer == 3) return false;
    if (gDialogue != nullptr && gDialogue->shown) return false;
    // Without an interface nothing can be used, whereas a missing dialogue, pause menu or puzzle
    // is no obstacle.
    if (gInterface == nullptr || !gInterface->CanInteract()) return false;
    if (gPauseMenu != nullptr && gPauseMenu->shown) return false;
    if (showInterface == 0) return false;
    return !(puzzle && puzzle->cardState != 0);
}

void CScene::RefreshObjects() {
    // A full pass first: the search below relies on each hot spot's fresh visibility. The first
    // visible one marked "particles" gets the flare, as there is only one to give.
    for (CGameObject* object : Objects()) object->UpdateVisibility();
    for (CGameObject* object : Objects()) {
        if (object->typeTag != kTagHotSpot || !object->IsVisible()) continue;
        auto* spot = static_cast<CHotSpot*>(object);
        if (!NamesEqual(spot->mouseOverObject.c_str(), "particles")) continue;
        StartHotSpotFlare(spot);
        return;
    }
    StopHotSpotFlare();
}

void CScene::StartHotSpotFlare(CHotSpot* spot) {
    // A running flare keeps its place and size; it has to be stopped before it can take another
    // rectangle.
    if (flare->emitting) return;
    // A scene file may hold any rectangle: in 32 bits its width can overflow.
    const ObjectRect& r = spot->clickRect;
    // With left 100 and right 300 the half width is 100 and the centre 200.
    const int64_t halfWidth = (int64_t(r.right) - r.left) / 2;
    const int64_t halfHeight = (int64_t(r.bottom) - r.top) / 2;
    flare->SetPosition(float(ClampToInt32(halfWidth + r.left)), float(ClampToInt32(halfHeight + r.top)));
    flare->halfExtents.x = float(halfWidth);
    flare->halfExtents.y = float(halfHeight);
    flare->SetEmitting(true);
    flare->Advance(0.5f, true);
}

void CScene::StopHotSpotFlare() { flare->SetEmitting(false); }

void CScene::UpdateMusic() {
    if (gSoundManager == nullptr) return;
    // Loops no longer wanted stop first. Then each enabled entry starts, not just the first, and a
    // track already playing goes on without a restart.
    gSoundManager->StopUnusedLoops(false, gCurrentScene);
    for (const SceneEntry& entry : music) {
        if (!Enabled(entry) || gSoundManager->IsPlaying(entry.value.c_str())) continue;
        gSoundManager->Play(entry.value.c_str(), 1, -1, SinkRef());
    }
}

bool CScene::IsSceneMusic(const char* fileName) const {
    if (fileName == nullptr) return false;
    // Both sides lose their extension, so "theme.ogg" matches an entry "theme.wav".
    const std::string_view wanted = WithoutExtension(fileName);
    for (const SceneEntry& entry : music)
        if (Enabled(entry) && NamesEqual(WithoutExtension(entry.value), wanted)) return true;
    return false;
}

void CScene::RunSceneEvent(bool entry) {
    entering = entry;
    for (const SceneEntry& event : events) {
        if (!Enabled(event)) continue;
        if (gEventLoop != nullptr) gEventLoop->RunScript(event.value.c_str(), nullptr);
        // Only the first enabled event runs. This leaves the loop, not the method, because
        // entering must be cleared below.
        break;
    }
    entering = false;
}

bool CScene::TestPuzzleCondition(const char* word) { return puzzle && puzzle->TestCondition(word); }

void CScene::StopMovieSubtitles() {
    if (movie) movie->StopSubtitles();
}

void CScene::ClearHotSpotHighlights() {
    for (CGameObject* object : Objects())
        if (object->typeTag == kTagHotSpot) static_cast<CHotSpot*>(object)->HideMouseOver();
}

bool CScene::PlayMovie(const char* movieName) {
    // Any earlier movie is destroyed here. When Open fails the new object stays, so a non-null
    // movie does not prove that one opened.
    movie = std::make_unique<CMovie>();
    movie->waiter = RefOf(gEventLoop);
    return movie->Open(movieName);
}

void CScene::OffsetObjects(int16_t dx, int16_t dy) {
    // The shift is relative and adds up. ReadChunks applies it once at its end: with -16 and 72 a
    // point at (100, 100) comes to (84, 172).
    for (CGameObject* object : Objects()) object->MoveBy(dx, dy);
}

void CScene::OnLostDevice() {
    for (CGameObject* object : Objects()) object->OnLostDevice();
    if (puzzle) puzzle->OnLostDevice();
    if (movie) movie->OnLostDevice();
    emitters.OnLostDevice();
}

void CScene::OnResetDevice() {
    for (CGameObject* object : Objects()) object->OnResetDevice();
    if (puzzle) puzzle->OnResetDevice();
    if (movie) movie->OnResetDevice();
    emitters.OnResetDevice();
}
