// Saves the content or the disk cannot serve, played through the real
// program: a player whose saved scene the game no longer has continues at
// the start of the node, a damaged node entry stops the game with the save
// untouched, and a save slot that cannot be read stays as it is while the
// first player made goes to the next slot, the player hearing of each once.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playthrough_harness.h"
#include "runtime/game_state.h"
#include "runtime/node_data.h"
#include "sample_steps.h"
#include "support/temp_dir.h"

using namespace playthrough;
namespace fs = std::filesystem;

namespace {

// How often the game told the player `part` (its line on standard error; a
// message box SDL cannot show may add a line of its own).
size_t Told(const std::string& text, const std::string& message) {
    const std::string part = "velmora: " + message;
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SavesPlaythrough, ASceneTheGameNoLongerHasContinuesAtTheNodesStart) {
    Game game;
    ProfileRecord saved{};
    std::strcpy(saved.name, "Ada");
    std::strcpy(saved.lastLocation, "node2_attic");
    saved.node = 2;
    saved.tags[0] = 1;  // cellar_lit
    saved.counterA = 3;
    saved.hintCharge = 30;
    saved.skipCharge = 12;
    WriteBytes(game.SaveFolder() / "slot0.vlm", std::string(reinterpret_cast<const char*>(&saved), sizeof saved));

    int16_t cellarLit = -1;
    Script script;
    ToTheMenu(script)
        .Until("the menu is free", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Click(kMenuX, kContinueY)
        .Until("the cellar, the start of node 2", SettledIn("node2_cellar"), 20 * kSteps)
        .Do("the tags kept", [&] { cellarLit = GetNodeTag("cellar_lit"); });
    ::testing::internal::CaptureStderr();
    const int status = game.Play(script);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(Told(err, "Ada's saved place (the scene \"node2_attic\") is not in this game; Ada goes on at the "
                         "start of node 2."),
              1u)
        << err;
    EXPECT_EQ(err.find("cannot go on"), std::string::npos) << err;
    EXPECT_EQ(cellarLit, 1);

    const std::vector<uint8_t> slot = game.ReadSlot(0);
    ASSERT_EQ(slot.size(), sizeof(ProfileRecord));
    ProfileRecord now;
    std::memcpy(&now, slot.data(), sizeof now);
    EXPECT_STREQ(now.name, "Ada");
    EXPECT_STREQ(now.lastLocation, "node2_cellar");
    EXPECT_EQ(now.node, 2);
    EXPECT_EQ(now.counterA, 3);
    EXPECT_EQ(now.tags[0], 1);
}

// One byte of the text archive's directory: the entry of node 2's file now
// names a node the game does not have. The start leaves Ada's save alone;
// her "Continue" stops the game, naming the archive and the entry, and her
// save keeps every byte.
TEST(SavesPlaythrough, ADamagedNodeEntryStopsTheGameAndTheSaveKeepsEveryByte) {
    Game game;
    const fs::path archive = fs::current_path() / "data" / "text.dat";
    std::string bytes = ReadWholeFile(archive);
    const std::string entry = "text\\node2.txt";
    const size_t at = bytes.find(entry);
    ASSERT_NE(at, std::string::npos);
    bytes[at + std::strlen("text\\node")] = '9';
    WriteBytes(archive, bytes);

    ProfileRecord saved{};
    std::strcpy(saved.name, "Ada");
    std::strcpy(saved.lastLocation, "node2_cellar");
    saved.node = 2;
    for (int i = 0; i < 8; ++i) saved.tags[i] = 1;
    saved.convFlags[0] = 1;
    saved.itemStates[0] = 2;
    saved.hintCharge = 30;
    const std::string save(reinterpret_cast<const char*>(&saved), sizeof saved);
    WriteBytes(game.SaveFolder() / "slot0.vlm", save);

    Script script;
    ToTheMenu(script)
        .Until("the menu is free", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps)
        .Do("the save as it was, with the menu up", [&] {
            const std::vector<uint8_t> slot = game.ReadSlot(0);
            EXPECT_EQ(std::string(slot.begin(), slot.end()), save);
        })
        .Click(kMenuX, kContinueY)
        .GameEnds("the game stops", kSteps);
    ::testing::internal::CaptureStderr();
    const int status = game.Play(script);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(Told(err, "The game cannot go on: node 2 cannot start, as text\\node2.txt is not in data/text.dat."), 1u)
        << err;
    const std::vector<uint8_t> slot = game.ReadSlot(0);
    EXPECT_EQ(std::string(slot.begin(), slot.end()), save) << "the save keeps every byte";
}

TEST(SavesPlaythrough, AnUnreadableSlotStaysAndTheFirstPlayerGoesBesideIt) {
    Game game;
    const fs::path slot0 = game.SaveFolder() / "slot0.vlm";
    fs::create_directories(slot0 / "inside");
    // The player's own copy beside the saves survives the start's clean-up.
    WriteBytes(game.SaveFolder() / "slot0.vlm.backup", "mine");

    Script script;
    ToTheMenu(script)
        .Until("the name box over the menu", BoxUp(box_type::kFirstName), kSteps)
        .Type("Bo")
        .Type("\r")
        .Until("the menu, welcoming Bo", [] { return SettledIn("menu_main")() && NoBox(); }, kSteps);
    ::testing::internal::CaptureStderr();
    const int status = game.Play(script);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(Told(err, "A player file could not be read: " + slot0.string() + " (it is a folder); it is left as it "
                         "is."),
              1u)
        << err;
    EXPECT_TRUE(fs::is_directory(slot0 / "inside"));
    const std::vector<uint8_t> bo = game.ReadSlot(1);
    ASSERT_EQ(bo.size(), sizeof(ProfileRecord));
    EXPECT_STREQ(reinterpret_cast<const char*>(bo.data()), "Bo");
    EXPECT_EQ(game.ReadFile("options.vlm").at(0), 1) << "Bo is current";
    const std::vector<uint8_t> backup = game.ReadFile("slot0.vlm.backup");
    EXPECT_EQ(std::string(backup.begin(), backup.end()), "mine");
}

}  // namespace
