// The map shows where the player is: the object named after the place below
// followed by "_red".
#include <cstdio>
#include <string>

#include "engine/game_object.h"
#include "engine/hot_spot.h"
#include "engine/text_util.h"
#include "runtime/loader.h"
#include "runtime/scene.h"

namespace {

// Returns whether the marker exists, which lets the caller move on to its next way of naming it.
bool ShowIfFound(CScene& map, const std::string& marker) {
    CGameObject* object = map.FindObject(marker.c_str(), 1, 0);
    if (object == nullptr) return false;
    object->Show();
    return true;
}

}  // namespace

// Runs on the map scene and tries three names in turn, stopping at the first marker that exists.
// The first is the place's own: a scene "park_gate" below gives "gate_red".
void CScene::ShowMapMarker() {
    CScene* below = gLoader != nullptr ? gLoader->GetActiveScene() : nullptr;
    if (below == nullptr) return;
    const std::string base = below->BaseName();
    const size_t underscore = base.find('_');
    if (underscore == std::string::npos) return;
    if (ShowIfFound(*this, base.substr(underscore + 1) + "_red")) return;

    char leadsThere[32];
    std::snprintf(leadsThere, sizeof leadsThere, "scene %s", base.c_str());
    // Hot spots are numbered from 1 and the first number not found ends the search, so a gap would
    // hide those after it.
    for (int n = 1;; ++n) {
        CGameObject* object = FindObjectByTag(n, kTagHotSpot);
        if (object == nullptr) break;
        std::string script;
        if (!object->GetEvent(&script, false) || !ContainsNoCase(script.c_str(), leadsThere)) continue;
        const std::string& over = static_cast<CHotSpot*>(object)->mouseOverObject;
        // The last five characters are cut, whatever they are: "gate_over" becomes "gate_red".
        const std::string marker = (over.size() >= 5 ? over.substr(0, over.size() - 5) : std::string()) + "_red";
        if (ShowIfFound(*this, marker)) return;
    }

    // Last resort: the marker of the scene that the place goes back to.
    const size_t backUnderscore = below->backScene.find('_');
    if (below->backScene.empty() || backUnderscore == std::string::npos) return;
    ShowIfFound(*this, below->backScene.substr(backUnderscore + 1) + "_red");
}
