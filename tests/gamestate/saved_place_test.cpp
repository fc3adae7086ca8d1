// A loaded save whose place the content no longer has (a scene in no
// archive, a node above the game's last) goes on at the node's start, or at
// node 1's: the player keeps the name, counters and charges, hears of it
// once, and the mended save is written at once.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/player_message.h"
#include "fake/fake_host.h"
#include "platform/testing/scoped_services.h"
#include "runtime/game_state.h"
#include "support/archive_builder.h"
#include "support/temp_data_home.h"
#include "support/temp_dir.h"

namespace {

struct PlaceCase {
    const char* name;
    int node;
    const char* place;
    bool withScenes, withText;  // archives there
    int nodeAfter;
    const char* placeAfter;
    bool tagsKept;
    const char* told;  // empty: nothing told, nothing written
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class SavedPlaceTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override {
        const PlaceCase& c = GetParam();
        if (c.withText)
            WriteArchive("text", {{"text\\node1.txt", "events\n"}, {"text\\node2.txt", "events\n"}});
        if (c.withScenes)
            WriteArchive("scenes", {{"scenes\\node1\\node1_hall.vlm", "hall"},
                                    {"scenes\\node2\\node2_cellar.vlm", "cellar"}});
        cache = std::make_unique<CFileCache>();
        state = std::make_unique<CGameState>("Velmora Test");
        state->LoadOptions();
        std::filesystem::create_directories(state->SaveFolder());
    }
    // A save of Ada's, as a file in slot 1.
    std::string Save(int node, const char* place) {
        ProfileRecord record{};
        std::strcpy(record.name, "Ada");
        std::strncpy(record.lastLocation, place, sizeof record.lastLocation - 1);
        for (int i = 0; i < 64; ++i) record.tags[i] = uint8_t(i + 1);
        record.convFlags[3] = 1;
        record.itemStates[2] = 2;
        record.node = uint8_t(node);
        record.counterA = 4;
        record.counterB = 7;
        record.tutorialsSkipped = 1;
        record.hintCharge = 21;
        record.skipCharge = 42;
        const std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
        std::ofstream(state->ProfilePath(1), std::ios::binary) << bytes;
        return bytes;
    }

    TempDir dir;
    TempDataHome home;
    fake::FakeHost host;
    platform::ScopedServices services{platform::InstalledServicesWith(&host)};
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CGameState> state;
};

TEST_P(SavedPlaceTest, GoesOnWhereTheContentCanShowIt) {
    const PlaceCase& c = GetParam();
    const std::string saved = Save(c.node, c.place);
    state->options.currentProfile = 1;
    ASSERT_EQ(state->LoadProfile(), kProfileLoaded);

    const ProfileRecord& p = state->CurrentProfile();
    EXPECT_EQ(p.node, c.nodeAfter);
    char place[32];
    state->GetLastLocation(place, sizeof place);
    EXPECT_STREQ(place, c.placeAfter);
    EXPECT_EQ(state->ProfileName(1), "Ada");
    EXPECT_EQ(p.counterA, 4);
    EXPECT_EQ(p.counterB, 7);
    EXPECT_EQ(p.tutorialsSkipped, 1);
    EXPECT_EQ(p.hintCharge, 21);
    EXPECT_EQ(p.skipCharge, 42);
    EXPECT_EQ(p.tags[63], c.tagsKept ? 64 : 0);
    EXPECT_EQ(p.convFlags[3], c.tagsKept ? 1 : 0);
    EXPECT_EQ(p.itemStates[2], c.tagsKept ? 2 : 0);

    const std::string now(reinterpret_cast<const char*>(&p), sizeof p);
    if (c.told[0] == '\0') {
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(now, saved);
        EXPECT_EQ(ReadWholeFile(state->ProfilePath(1)), saved) << "not written";
        return;
    }
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(MessageOneLine(host.boxes[0].text), c.told);
    // Written at once, so the next start has nothing to say.
    EXPECT_EQ(ReadWholeFile(state->ProfilePath(1)), now);
    CGameState next("Velmora Test");
    next.options.currentProfile = 1;
    EXPECT_EQ(next.LoadProfile(), kProfileLoaded);
    EXPECT_EQ(host.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SavedPlaceTest,
    ::testing::Values(
        PlaceCase{"SceneGone", 2, "node2_attic", true, true, 2, "", true,
                  "Ada's saved place (the scene \"node2_attic\") is not in this game; "
                  "Ada goes on at the start of node 2."},
        PlaceCase{"NodeGone", 5, "node5_deck", true, true, 1, "", false,
                  "Ada's saved place (node 5) is not in this game; Ada goes on at the start of node 1."},
        PlaceCase{"NodeAndSceneThere", 2, "node2_cellar", true, true, 2, "node2_cellar", true, ""},
        PlaceCase{"NoPlaceSaved", 2, "", true, true, 2, "", true, ""},
        PlaceCase{"NotStarted", 0, "node9_deck", true, true, 0, "node9_deck", true, ""},
        // Content whose archive cannot be read says nothing of a place.
        PlaceCase{"NoScenesArchive", 2, "node2_attic", false, true, 2, "node2_attic", true, ""},
        PlaceCase{"NoTextArchive", 5, "node5_deck", true, false, 5, "node5_deck", true, ""}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
