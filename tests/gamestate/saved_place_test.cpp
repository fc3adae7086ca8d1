// A save is only read when it loads: whatever the content lacks, its record
// and its file stay as they were. When the player continues, a place that an
// intact install lacks (a scene in no archive that reads whole) is let go in
// memory only: the player hears of it once, under a notice's caption, and
// keeps the name, node, tags, conversations, items, counters and charges.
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
#include "runtime/saved_place.h"
#include "support/archive_builder.h"
#include "support/temp_data_home.h"
#include "support/temp_dir.h"

namespace {

enum class Scenes { Whole, None, CellarPastTheEnd };

struct PlaceCase {
    const char* name;
    int node;
    const char* place;
    Scenes scenes;
    const char* placeAfter;
    const char* told;  // empty: nothing told
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

ArchiveFiles SceneFiles() {
    return {{"scenes\\node1\\node1_hall.vlm", "hall"}, {"scenes\\node2\\node2_cellar.vlm", "cellar"}};
}

class SavedPlaceTest : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override {
        const PlaceCase& c = GetParam();
        // Only node 1's file: a save in a node the game lacks still loads as it is.
        WriteArchive("text", {{"text\\node1.txt", "events\n"}});
        if (c.scenes == Scenes::Whole) WriteArchive("scenes", SceneFiles());
        if (c.scenes == Scenes::CellarPastTheEnd) {
            std::vector<RawEntry> entries = PackedEntries(SceneFiles());
            entries.back().offset = 1u << 20;
            const std::string bytes = RawArchive(2, entries, Pad32("hall"));
            std::ofstream("data/scenes.dat", std::ios::binary) << bytes;
        }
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

TEST_P(SavedPlaceTest, LoadsAsSavedAndLetsOnlyAGonePlaceGoWhenContinued) {
    const PlaceCase& c = GetParam();
    const std::string saved = Save(c.node, c.place);
    state->options.currentProfile = 1;
    ASSERT_EQ(state->LoadProfile(), kProfileLoaded);
    const ProfileRecord& p = state->CurrentProfile();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p), sizeof p), saved) << "loaded as saved";
    EXPECT_TRUE(host.boxes.empty()) << "nothing is told at load";

    EXPECT_EQ(LeaveGoneSavedPlace(*state), c.told[0] != '\0');

    char place[32];
    state->GetLastLocation(place, sizeof place);
    EXPECT_STREQ(place, c.placeAfter);
    ProfileRecord expected = *reinterpret_cast<const ProfileRecord*>(saved.data());
    std::memset(expected.lastLocation, 0, sizeof expected.lastLocation);
    std::strncpy(expected.lastLocation, c.placeAfter, sizeof expected.lastLocation - 1);
    EXPECT_EQ(std::memcmp(&p, &expected, sizeof p), 0) << "only the place moves";
    EXPECT_EQ(ReadWholeFile(state->ProfilePath(1)), saved) << "nothing is written";
    if (c.told[0] == '\0') {
        EXPECT_TRUE(host.boxes.empty());
        return;
    }
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(MessageOneLine(host.boxes[0].text), c.told);
    EXPECT_EQ(host.boxes[0].caption, "Notice") << "the game goes on";
    // Told once: the place is gone now.
    EXPECT_FALSE(LeaveGoneSavedPlace(*state));
    EXPECT_EQ(host.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Places, SavedPlaceTest,
    ::testing::Values(
        PlaceCase{"SceneGone", 2, "node2_attic", Scenes::Whole, "",
                  "Ada's saved place (the scene \"node2_attic\") is not in this game; "
                  "Ada goes on at the start of node 2."},
        PlaceCase{"SceneThere", 2, "node2_cellar", Scenes::Whole, "node2_cellar", ""},
        // The node's file is not judged here: starting the node tells of it.
        PlaceCase{"NodeFileGone", 5, "node2_cellar", Scenes::Whole, "node2_cellar", ""},
        PlaceCase{"NoPlaceSaved", 2, "", Scenes::Whole, "", ""},
        // Content whose archive cannot be read, or is damaged, says nothing
        // of a place: the scene's switch names the damage.
        PlaceCase{"NoScenesArchive", 2, "node2_attic", Scenes::None, "node2_attic", ""},
        PlaceCase{"SceneEntryPastTheEnd", 2, "node2_cellar", Scenes::CellarPastTheEnd, "node2_cellar", ""}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
