// Games saved with puzzles won, and the steps that go back into
// a won puzzle or pass one with the skip button: a save's tags are written by
// their row in the node's file, as the game keeps them; a way in is clicked
// in the middle of its hot spot, found in the scene as the player sees it.
#pragma once

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playthrough_harness.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "sample_steps.h"

namespace playthrough {

struct TagValue {
    const char* tag;
    uint8_t value;
};

// The row of a tag in the tags section of the sample's node file, -1 when
// it has none.
inline int TagRow(int node, const std::string& tag) {
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/sample/content/text/node" + std::to_string(node) + ".txt");
    std::string line;
    bool inTags = false;
    int row = 0;
    while (std::getline(in, line)) {
        const bool heading = line == "events" || line == "inventory" || line == "tags" || line == "dialogue" ||
                             line == "puzzles" || line == "tutorial";
        if (heading) {
            inTags = line == "tags";
            continue;
        }
        if (!inTags) continue;
        if (line == tag) return row;
        ++row;
    }
    return -1;
}

// A save in `scene` of `node` with the tags set, as a player who stopped
// there left it.
inline void SaveWithTags(const Game& game, uint8_t node, const char* scene, std::initializer_list<TagValue> tags) {
    SaveAtTheStartOf(game, node, scene);
    std::vector<uint8_t> bytes = game.ReadSlot(0);
    ProfileRecord record{};
    std::memcpy(&record, bytes.data(), sizeof record);
    for (const TagValue& tag : tags) {
        const int row = TagRow(node, tag.tag);
        if (row < 0) ADD_FAILURE() << "no tag " << tag.tag;
        else record.tags[row] = tag.value;
    }
    const auto* raw = reinterpret_cast<const uint8_t*>(&record);
    game.WriteSlot(0, std::vector<uint8_t>(raw, raw + sizeof record));
}

// The middle of a hot spot of the current scene.
inline std::optional<Point> SpotMiddle(const std::string& spot) {
    CGameObject* object = SceneObject(spot.c_str());
    if (!object || !object->IsVisible()) return std::nullopt;
    const ObjectRect& r = object->clickRect;
    return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline Script& ClickSpot(Script& script, const std::string& spot) {
    return script.ClickAt(spot, [spot] { return SpotMiddle(spot); });
}

// Through a room's way in (or a scene's "Back") to the settled scene beyond.
inline Script& Through(Script& script, const std::string& spot, const std::string& scene) {
    script.Until("free to take " + spot, Settled, kSteps);
    return ClickSpot(script, spot).Until("in " + scene, SettledIn(scene), 2 * kSteps);
}

// The bar's skip button and whether it may be pressed.
inline constexpr Point kSkipButtonPoint{753, 34};
inline bool SkipReady() {
    return gInterface && gInterface->skipCharge >= 60.0f && gInterface->IsButtonAvailable(::kSkipButton);
}

}  // namespace playthrough
