// The sample game's search scene played through the real program: from the
// hall of node 1 through the study door, a miss on the bare floor, the ten
// things found one click at a time (the counter, the found flags and the save
// after each find but the last), and the completion that goes back to the
// hall and closes the door.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/item.h"
#include "playthrough_harness.h"
#include "puzzles/hidden_object.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "save_bytes.h"
#include "sample_steps.h"

using namespace playthrough;

namespace {

// The study's tags in a save: after the nine tags node 1 has before them and
// "study_searched".
constexpr size_t kSearchedTag = 9;
constexpr size_t kFlags1Tag = 10;
constexpr size_t kFlags2Tag = 11;

int FoundSoFar() {
    const CHiddenObject* search = StudySearch();
    return search ? search->foundCount : -1;
}

struct Saved {
    int flags1 = -1, flags2 = -1, searched = -1;
};

Saved SavedTags(const Game& game) {
    const std::vector<uint8_t> slot = game.ReadSlot(0);
    Saved saved;
    if (slot.size() != kSaveSize) return saved;
    saved.flags1 = slot[kTagsOffset + kFlags1Tag];
    saved.flags2 = slot[kTagsOffset + kFlags2Tag];
    saved.searched = slot[kTagsOffset + kSearchedTag];
    return saved;
}

// Whether some pixel of the counter's place in the bottom bar is near white
// (the bar itself is purple and gold).
bool CounterShown(const std::vector<uint32_t>& frame) {
    if (frame.size() != 800u * 600u) return false;
    for (int y = 540; y < 590; ++y)
        for (int x = 380; x < 600; ++x)
            if (PixelNear(frame, x, y, 0xffffff, 40)) return true;
    return false;
}

}  // namespace

TEST(HogPlaythrough, TheStudyIsSearchedThingByThingAndLeadsBackToTheHall) {
    Game game;
    std::string counterAtStart, counterAtOne, counterAtEnd;
    size_t entries = 0;
    int16_t totalRow = -1;
    std::vector<std::string> labels;
    int foundAfterMiss = -1;
    std::vector<int> flagsAfterFind(10, -1);
    std::vector<Saved> savedAfterFind(10);
    bool lastItemCollecting = false;
    Saved atCompletion, afterReturn;
    int16_t searched = -1;
    bool doorShown = true;
    std::vector<uint8_t> slot;
    std::vector<uint32_t> hallFrame, studyFrame;

    Script script;
    // Into node 1's hall, as a new player.
    ToTheHall(script, "Ada")
        .Frames(1)
        .Do("look at the hall", [&] { hallFrame = ReadFrame(); })
        // Through the study door.
        .Click(270, 220)
        .Until("the study", [] { return SettledIn("node1_study")() && StudySearch() != nullptr; }, kSteps)
        .Frames(1)
        .Do("look at the search", [&] {
            studyFrame = ReadFrame();
            CHiddenObject* search = StudySearch();
            counterAtStart = search->CounterText();
            entries = search->entries.size();
            totalRow = search->total;
            for (const auto& entry : search->entries) labels.push_back(entry->object->description);
        })
        .Click(400, 470)  // the bare floor
        .Frames(2)
        .Do("after the miss", [&] { foundAfterMiss = FoundSoFar(); });
    for (int i = 0; i < 10; ++i) {
        script.Until("the player may act", SettledIn("node1_study"), kSteps)
            .Click(kStudyThings[i].x, kStudyThings[i].y)
            .Until(std::string("found ") + kStudyThings[i].label, [i] { return FoundSoFar() == i + 1; }, kSteps)
            .Do(std::string("after ") + kStudyThings[i].label, [&, i] {
                flagsAfterFind[size_t(i)] = GetNodeTag("study1") | (GetNodeTag("study2") << 8);
                savedAfterFind[size_t(i)] = SavedTags(game);
                CHiddenObject* search = StudySearch();
                if (search == nullptr) return;
                if (i == 8) counterAtOne = search->CounterText();
                if (i == 9) {
                    counterAtEnd = search->CounterText();
                    const auto* item = static_cast<const CItem*>(search->entries[9]->object);
                    lastItemCollecting = item->collectPhase != 0;
                    atCompletion = SavedTags(game);
                }
            });
    }
    // The drained queue of the completion saves the profile.
    script.Until("back in the hall after the search, saved",
                 [&] {
                     return SettledIn("node1_hall")() && GetNodeTag("study_searched") == 1 &&
                            SavedTags(game).searched == 1;
                 },
                 2 * kSteps)
        .Do("look at the hall", [&] {
            searched = GetNodeTag("study_searched");
            CGameObject* door = gCurrentScene->FindObject("study_door", 1, 0);
            doorShown = door == nullptr || door->IsVisible();
            afterReturn = SavedTags(game);
            slot = game.ReadSlot(0);
        });
    EXPECT_EQ(game.Play(script), 0);

    EXPECT_EQ(totalRow, 10);
    EXPECT_EQ(entries, 10u);
    std::vector<std::string> expectedLabels;
    for (const StudyThing& thing : kStudyThings) expectedLabels.push_back(thing.label);
    EXPECT_EQ(labels, expectedLabels);
    EXPECT_EQ(counterAtStart, "10 things left to find");
    EXPECT_TRUE(CounterShown(studyFrame));
    EXPECT_FALSE(CounterShown(hallFrame));
    EXPECT_EQ(foundAfterMiss, 0);

    for (int i = 0; i < 10; ++i) {
        const int flags = (1 << (i + 1)) - 1;
        EXPECT_EQ(flagsAfterFind[size_t(i)], flags) << "after find " << i;
        if (i < 9) {
            EXPECT_EQ(savedAfterFind[size_t(i)].flags1, flags & 0xFF) << "saved after find " << i;
            EXPECT_EQ(savedAfterFind[size_t(i)].flags2, flags >> 8) << "saved after find " << i;
        }
    }
    EXPECT_EQ(counterAtOne, "1 thing left to find");
    EXPECT_EQ(counterAtEnd, "0 things left to find");
    EXPECT_TRUE(lastItemCollecting);
    // The last find itself saves nothing; the completion's drained queue does.
    EXPECT_EQ(atCompletion.flags1, 0xFF);
    EXPECT_EQ(atCompletion.flags2, 0x01);
    EXPECT_EQ(atCompletion.searched, 0);

    EXPECT_EQ(searched, 1);
    EXPECT_FALSE(doorShown);
    EXPECT_EQ(afterReturn.flags1, 0xFF);
    EXPECT_EQ(afterReturn.flags2, 0x03);
    EXPECT_EQ(afterReturn.searched, 1);
    ASSERT_EQ(slot.size(), kSaveSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.data()), "Ada");
    EXPECT_STREQ(reinterpret_cast<const char*>(slot.data() + kLastLocationOffset), "node1_hall");
}
