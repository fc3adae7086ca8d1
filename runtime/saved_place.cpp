#include "runtime/saved_place.h"

#include <cstdio>

#include "engine/debug_log.h"
#include "engine/file_cache.h"
#include "runtime/game_state.h"
#include "runtime/loader.h"

namespace {

constexpr int kFirstNode = 1;

bool NodeFileExists(int node) {
    char path[32];
    std::snprintf(path, sizeof path, "text\\node%d.txt", node);
    return gFileCache->FileExists(path);
}

// Only a scene its archive does not hold is gone; without the archive every
// scene would seem so.
bool SceneGone(const char* scene) {
    char group[64];
    SceneGroupOf(scene, group, sizeof group);
    char path[128];
    std::snprintf(path, sizeof path, "scenes\\%s\\%s.vlm", group, scene);
    return gFileCache->HasEntriesFor(path) && !gFileCache->FileExists(path);
}

}  // namespace

std::string MendSavedPlace(CGameState& state) {
    if (gFileCache == nullptr) return std::string();
    const int node = state.GetNode();
    const std::string name = state.ProfileName(state.CurrentProfileIndex());
    // No progress to continue, or a free slot that is never saved.
    if (node < kFirstNode || name.empty()) return std::string();

    if (!NodeFileExists(node)) {
        if (node == kFirstNode || !NodeFileExists(kFirstNode)) return std::string();  // no node file at all
        DebugLog("MendSavedPlace: %s - node %d is not in this game", name.c_str(), node);
        state.SetNode(kFirstNode);
        state.ResetNodeProgress();
        return name + "'s saved place (node " + std::to_string(node) + ") is not in this game; " + name +
               " goes on at the start of node 1.";
    }
    char scene[32];
    state.GetLastLocation(scene, sizeof scene);
    if (scene[0] == '\0' || !SceneGone(scene)) return std::string();
    DebugLog("MendSavedPlace: %s - the scene %s is not in any archive", name.c_str(), scene);
    state.SetLastLocation(nullptr);
    return name + "'s saved place (the scene \"" + scene + "\") is not in this game; " + name +
           " goes on at the start of node " + std::to_string(node) + ".";
}
