/*
 * Keeps the loaded scenes and moves the game between them. SwitchScene is the entry: it retires
 * the current scene, then activates one already in memory, loads a small group within the call, or
 * hands a larger one to BeginLoad. In that last case Update finishes the job over several calls,
 * stepping loadState through fade-in, load and fade-out. The script that asked for the switch
 * hears "scene" through the event loop, so paths that start no fade must send that report
 * themselves. `scenes`, `group` and gCurrentScene are the shared state and have to change
 * together.
 */
#include "runtime/loader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/file_cache.h"
#include "engine/names.h"
#include "engine/picture_prefetch.h"
#include "engine/player_message.h"
#include "engine/shell_services.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/text_util.h"
#include "engine/window_state.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/player_words.h"
#include "runtime/scene.h"

CLoader* gLoader = nullptr;

namespace {

constexpr size_t kSceneNameBuffer = 32;

void ReportSceneDone() { RefOf(gEventLoop).Report("scene"); }

void SceneFolder(const char* groupName, char* out, size_t outSize) {
    std::snprintf(out, outSize, "scenes\\%s\\", groupName);
}

// A dry read of the scene files, thrown away, so that their pictures are
// decoded on worker threads while the real read after it makes their
// textures. Null when the pictures can only be decoded on this thread.
std::unique_ptr<CPicturePrefetch> PrefetchPictures(const std::vector<std::string>& paths, bool force) {
    if (!CPicturePrefetch::Possible()) return nullptr;
    auto prefetch = std::make_unique<CPicturePrefetch>();
    prefetch->MakeTilesWith(&CSprite::CutAhead);
    // Gathering is on only while the dry scenes load. Each of them dies at the end of its pass, so
    // what the prefetch gathered is all that outlasts the loop.
    prefetch->SetGathering(true);
    for (const std::string& path : paths) {
        CScene dry;
        dry.LoadFile(path.c_str(), force);
    }
    prefetch->SetGathering(false);
    return prefetch;
}

}  // namespace

void SceneGroupOf(const char* name, char* out, size_t outSize) {
    // Works on the copy, so the caller's name is untouched: "park_gate_2" becomes "park", cut at
    // the first underscore.
    CopyCut(out, outSize, name);
    if (char* underscore = std::strchr(out, '_')) *underscore = '\0';
}

CLoader::CLoader() { gLoader = this; }

CLoader::~CLoader() {
    DeleteAllScenes();
    loadingSprite.reset();
    // Another loader may have taken the global since; only this one's own registration is
    // withdrawn.
    if (gLoader == this) gLoader = nullptr;
}

void CLoader::DeleteAllScenes() {
    while (!scenes.empty()) {
        // The scene leaves the list and gCurrentScene before it is deleted, so nothing run by its
        // destructor can find it through either.
        CScene* scene = scenes.front();
        scenes.erase(scenes.begin());
        if (gCurrentScene == scene) gCurrentScene = nullptr;
        delete scene;
    }
}

CScene* CLoader::FindScene(const char* text) {
    // A partial match is enough and load order decides: "park_1" also finds "park_10" if that was
    // loaded first.
    for (CScene* scene : scenes)
        if (ContainsNoCase(scene->name.c_str(), text)) return scene;
    return nullptr;
}

CScene* CLoader::GetActiveScene() const {
    for (CScene* scene : scenes)
        if (scene->layer == 1 || scene->layer == 2) return scene;
    return nullptr;
}

bool CLoader::IsInterfaceShown() const {
    for (CScene* scene : scenes)
        if (scene->layer > 0 && scene->showInterface != 0) return true;
    return false;
}

void CLoader::SwitchScene(const char* wanted, int type) {
    // An overlay (type 3) leaves the scene below it in place, so the samples are kept for it.
    if (type != 3 && gSoundManager != nullptr) gSoundManager->UnloadSamples(false);

    // A copy: the name may live in a scene this switch deletes.
    char name[kSceneNameBuffer];
    CopyCut(name, sizeof name, wanted);

    if (type == 0) {
        bool closing = false;
        for (CScene* scene : scenes) {
            // A scene that is not shown is never updated, so its fade-out
            // would never end.
            if (scene->layer == 0 || !ContainsNoCase(scene->name.c_str(), name)) continue;
            scene->Deactivate(true);
            closing = true;
        }
        // Once an overlay is closing, the scene on layer 1 becomes current again. With several on
        // that layer the last in load order wins.
        for (CScene* scene : scenes)
            if (scene->layer == 1) gCurrentScene = scene;
        // Nothing fades out, so nothing would ever end the command.
        if (!closing) ReportSceneDone();
        return;
    }

    // The test is on `wanted`, because the copy in `name` is an array and is never null.
    if (wanted == nullptr) {
        if (gCurrentScene != nullptr) {
            gCurrentScene->Deactivate(false);
            gCurrentScene = nullptr;
        }
        auto* movieScene = new CScene();
        movieScene->showInterface = 0;
        movieScene->preload = 0;
        movieScene->movieOnly = true;
        movieScene->LoadFile(nullptr, false);
        movieScene->name = "emptymoviescene";
        scenes.push_back(movieScene);
        gCurrentScene = movieScene;
        movieScene->Activate(int16_t(type));
        return;
    }

    // The wanted scene is already current, so nothing is loaded or faded. Types other than 1 leave
    // a script waiting and must be answered here.
    if (gCurrentScene != nullptr && ContainsNoCase(gCurrentScene->name.c_str(), name)) {
        if (type != 1) ReportSceneDone();
        return;
    }

    // Only a replacing switch gives up the current scene. Clearing the pointer also tells
    // SceneUnavailable that no scene is left to fall back on, while an overlay keeps it set.
    if (type == 1 || type == 2) {
        if (gCurrentScene != nullptr) gCurrentScene->Deactivate(type == 2);
        gCurrentScene = nullptr;
    }

    // A scene in memory needs no file access, and `group` stays as it is.
    if (ActivateLoaded(name, type)) return;

    char groupName[kSceneNameBuffer];
    SceneGroupOf(name, groupName, sizeof groupName);
    // Another group: the old scenes all go before the new ones are read, which is where `wanted`
    // may become a dangling pointer. With two or more scene files the loading screen takes over
    // and Update completes the switch; with fewer, the group is read within this call.
    if (!NamesEqual(groupName, group)) {
        CopyCut(group, sizeof group, groupName);
        DeleteAllScenes();
        if (CountSceneFiles(groupName) > 1) {
            BeginLoad(name, type);
            return;
        }
        LoadSceneGroup(name);
    }
    // Nothing to show (the overlay's scene below stays current): with a fade
    // type the script would wait for ever.
    if (!ActivateScene(name, type) && type != 1) ReportSceneDone();
}

int CLoader::CountSceneFiles(const char* groupName) {
    if (gFileCache == nullptr) return 0;
    char folder[64];
    SceneFolder(groupName, folder, sizeof folder);
    // FindFirst starts the listing of the folder; FindNext then yields one ".vlm" entry per call
    // until it returns false.
    if (!gFileCache->FindFirst(folder)) return 0;
    char entry[256];
    int count = 0;
    while (gFileCache->FindNext(folder, entry, ".vlm")) ++count;
    return count;
}

std::vector<std::string> CLoader::GroupFiles(const char* name) {
    std::vector<std::string> entries;
    if (gFileCache == nullptr) return entries;
    char groupName[kSceneNameBuffer];
    SceneGroupOf(name, groupName, sizeof groupName);
    char folder[64];
    SceneFolder(groupName, folder, sizeof folder);
    // Without a file cache or a matching folder the list is empty, and loading the group then adds
    // no scenes.
    if (!gFileCache->FindFirst(folder)) return entries;
    char entry[256];
    while (gFileCache->FindNext(folder, entry, ".vlm")) entries.emplace_back(entry);
    return entries;
}

void CLoader::LoadSceneGroup(const char* name) {
    const std::vector<std::string> entries = GroupFiles(name);
    char groupName[kSceneNameBuffer];
    SceneGroupOf(name, groupName, sizeof groupName);
    // Gathered when the loading screen began, if it was this group's.
    std::unique_ptr<CPicturePrefetch> prefetch = std::move(groupPictures_);
    // BeginLoad's prefetch is used only if it was made for this group; otherwise it is replaced by
    // a fresh one. It was moved out of the member, so it is released when this method returns.
    if (prefetch != nullptr && NamesEqual(groupPicturesOf_.c_str(), groupName))
        prefetch->SetCurrent(true);
    else
        prefetch = PrefetchPictures(entries, false);
    for (const std::string& path : entries) {
        auto* scene = new CScene();
        // A file that does not load is dropped without stopping the rest. If that scene is wanted,
        // ActivateScene tries its file once more by itself and reports the failure.
        if (scene->LoadFile(path.c_str(), false))
            scenes.push_back(scene);
        else
            delete scene;
    }
}

bool CLoader::ActivateLoaded(const char* name, int type) {
    CScene* loaded = FindScene(name);
    if (loaded == nullptr) return false;
    gCurrentScene = loaded;
    loaded->Activate(int16_t(type));
    return true;
}

bool CLoader::ActivateScene(const char* name, int type) {
    // The group load has normally put the scene in memory already; the rest is the fallback that
    // reads one file. "park_gate" gives "scenes\\park\\park_gate.vlm".
    if (ActivateLoaded(name, type)) return true;
    char groupName[kSceneNameBuffer];
    SceneGroupOf(name, groupName, sizeof groupName);
    char path[128];
    std::snprintf(path, sizeof path, "scenes\\%s\\%s.vlm", groupName, name);
    if (gFileCache == nullptr || !gFileCache->FileExists(path)) {
        SceneUnavailable(name, gFileCache != nullptr ? gFileCache->MissingReason(path)
                                                     : std::string(path) + " is not in any archive");
        return false;
    }
    auto* scene = new CScene();
    bool read = false;
    {
        // The inner block ends the prefetch's life as soon as the real read is over. Both reads
        // are forced, unlike those of a whole group.
        const auto prefetch = PrefetchPictures({path}, true);
        read = scene->LoadFile(path, true);
    }
    if (!read) {
        delete scene;
        SceneUnavailable(name, std::string(path) + " is damaged");
        return false;
    }
    if (CShellServices* shell = GetShellServices()) shell->ResetFrameTimer();
    scenes.push_back(scene);
    // From here the list owns the scene. It is made current before Activate, as in ActivateLoaded.
    gCurrentScene = scene;
    scene->Activate(int16_t(type));
    return true;
}

void CLoader::SceneUnavailable(const char* name, const std::string& why) {
    DebugLog("CLoader::ActivateScene - CANNOT SHOW SCENE %s - %s", name, why.c_str());
    // An overlay that fails leaves the scene below it on screen.
    if (gCurrentScene != nullptr) return;
    StopForContentError(PlayerWords(box_words::kSceneCannotShow, {name, why}));
}

void CLoader::BeginLoad(const char* name, int type) {
    // The name and type are copied because the load itself runs in a later Update, when the
    // caller's text may be gone.
    CopyCut(pendingScene, sizeof pendingScene, name);
    pendingLayer = int16_t(type);
    loadState = 1;
    loadFade = 0.0f;
    // The group's pictures are decoded while the loading screen fades in;
    // the loading picture and what else is made meanwhile decode their own.
    groupPictures_.reset();
    // The old prefetch was released above; assigning alone would build the new one while the old
    // still existed.
    groupPictures_ = PrefetchPictures(GroupFiles(name), false);
    if (groupPictures_ != nullptr) groupPictures_->SetCurrent(false);
    char groupName[kSceneNameBuffer];
    SceneGroupOf(name, groupName, sizeof groupName);
    groupPicturesOf_ = groupName;
    // Made at the first loading screen and kept for later ones.
    if (!loadingSprite) {
        loadingSprite = std::make_unique<CSprite>();
        loadingSprite->Create("interface\\loading.png");
    }
}

void CLoader::Update(float dt) {
    // While a load is under way each case returns, so no scene is updated or discarded until
    // loadState is back at 0.
    switch (loadState) {
        case 1:
            // The fade adds twice dt: with dt 0.25 it goes 0, 0.5, 1.0 and ends after two calls.
            loadFade += 2.0f * dt;
            if (loadFade >= 1.0f) {
                loadFade = 1.0f;
                loadState = 2;
            }
            return;
        case 2:
            // The whole load blocks this one call. State 1 returned after reaching full opacity,
            // which lets the loading screen be drawn complete before the wait begins.
            LoadSceneGroup(pendingScene);
            ActivateScene(pendingScene, pendingLayer);
            // The pictures of the close-up box, the bar and the dialogue box, once.
            if (gInventory != nullptr) gInventory->LoadBox();
            if (gInterface != nullptr) gInterface->LoadUIBar();
            if (gDialogue != nullptr) gDialogue->LoadBox();
            loadState = 3;
            return;
        case 3:
            loadFade -= 2.0f * dt;
            if (loadFade <= 0.0f) {
                loadFade = 0.0f;
                loadState = 0;
                // The script waiting for the scene is released only now, when the loading screen
                // is gone.
                ReportSceneDone();
            }
            return;
        default:
            break;
    }
    // Scenes may be added while they update (none are removed here).
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i]->layer > 0) scenes[i]->Update(dt);
    // Discarded scenes are deleted after the update loop, never inside it, so a scene can mark
    // itself during its own Update. One goes per call: the erase shifts the indexes, the loop
    // stops, and a second one waits for the next call.
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i]->discard) continue;
        CScene* scene = scenes[i];
        scenes.erase(scenes.begin() + std::ptrdiff_t(i));
        if (gCurrentScene == scene) gCurrentScene = nullptr;
        delete scene;
        break;
    }
}

void CLoader::RenderScenes() {
    // The outer loop runs over layers so that higher ones are drawn later and lie on top; scenes
    // on layer 0 are not drawn.
    for (int16_t layer = 1; layer <= 3; ++layer)
        for (CScene* scene : scenes)
            if (scene->layer == layer) scene->Render();
}

void CLoader::RenderSceneObjects() {
    for (int16_t layer = 1; layer <= 3; ++layer)
        for (CScene* scene : scenes)
            if (scene->layer == layer) scene->RenderPuzzleOverlay();
}

void CLoader::RenderLoadScreen() {
    if (loadState <= 0 || !loadingSprite) return;
    // Centred with whole-pixel halves: a picture 800 wide on a screen 1024 wide starts at 112.
    const float x = float((gScreenWidth - loadingSprite->width) / 2);
    const float y = float((gScreenHeight - loadingSprite->height) / 2);
    // loadFade from 0 to 1 becomes an alpha from 0 to 255; 0.5 gives 127.
    loadingSprite->DrawAt(x, y, 0.0f, int16_t(loadFade * 255.0f), 0.0f);
}

void CLoader::OnLostDevice() {
    // Scenes on layer 0 are told as well, since a switch may activate them later without reading
    // them again.
    for (CScene* scene : scenes) scene->OnLostDevice();
    if (loadingSprite) loadingSprite->OnLostDevice();
}

void CLoader::OnResetDevice() {
    for (CScene* scene : scenes) scene->OnResetDevice();
    if (loadingSprite) loadingSprite->OnResetDevice();
}
