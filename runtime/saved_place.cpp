#include "runtime/saved_place.h"

#include <cstdio>
#include <string>

#include "engine/debug_log.h"
#include "engine/file_cache.h"
#include "engine/player_message.h"
#include "runtime/game_state.h"
#include "runtime/loader.h"
#include "runtime/player_words.h"

namespace {

// An archive whose directory was not read whole may have lost the entry.
bool ArchiveWhole(const char* path) {
    const CachedArchive* archive = gFileCache->OpenArchiveServing(path);
    return archive != nullptr && archive->damage.empty();
}

// Only a scene that an archive read whole does not hold is gone; without the
// archive every scene would seem so.
bool SceneGone(const char* scene) {
    char group[64];
    SceneGroupOf(scene, group, sizeof group);
    char path[128];
    std::snprintf(path, sizeof path, "scenes\\%s\\%s.vlm", group, scene);
    return gFileCache->HasEntriesFor(path) && ArchiveWhole(path) && !gFileCache->FileExists(path);
}

}  // namespace

bool LeaveGoneSavedPlace(CGameState& state) {
    if (gFileCache == nullptr) return false;
    char scene[32];
    state.GetLastLocation(scene, sizeof scene);
    if (scene[0] == '\0' || !SceneGone(scene)) return false;
    const std::string name = state.ProfileName(state.CurrentProfileIndex());
    const std::string node = std::to_string(state.GetNode());
    DebugLog("LeaveGoneSavedPlace: %s - the scene %s is not in any archive", name.c_str(), scene);
    state.SetLastLocation(nullptr);
    NotifyPlayer(PlayerWords(box_words::kPlaceGone, {name, scene, name, node}),
                 NoticeCaption());
    return true;
}
