/*
 * Checks how tab-separated node text becomes event, tag, conversation, puzzle, tutorial and item
 * rows, and how starting a node then acts on the profile and the script queue. Pack writes node
 * files into an archive and opens a cache on it; LoadNode or StartNode reads them into global row
 * lists and the inventory, taking saved values from the profile bytes. A test therefore sets up
 * the profile before it loads. Setters write to the row and, where a slot exists, to the profile,
 * which the tests compare byte by byte. The later parameterised suites cover nodes that cannot
 * start and the message the player gets instead.
 */
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/player_message.h"
#include "engine/sound_manager.h"
#include "fake/fake_audio.h"
#include "runtime/dialogue.h"
#include "platform/testing/scoped_services.h"
#include "script_fixture.h"
#include "sound/sound_test_support.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"

namespace script_test {
namespace {

// Node files are read from the "text" archive, as the game reads them.
class NodeFileTest : public ScriptFixture {
protected:
    // The base fixture comes first, since the tests use its game state, inventory and loop. The
    // folder is made here so that it exists by the time Pack writes an archive.
    void SetUp() override {
        ScriptFixture::SetUp();
        content = std::make_unique<TempDir>();
        content->MakeFolder("data");
    }
    // The cache goes before the directory, so it does not outlive the files it was opened on.
    void TearDown() override {
        ScriptFixture::TearDown();
        cache.reset();
        content.reset();
    }

    // The archive has to be complete before the cache is constructed. Names are given without
    // their folder: "gen.txt" is stored as "text\gen.txt".
    void Pack(const std::vector<std::pair<std::string, std::string>>& files) {
        ArchiveFiles packed;
        for (const auto& [name, bytes] : files) packed.emplace_back("text\\" + name, bytes);
        WriteArchive("text", packed);
        cache = std::make_unique<CFileCache>();
    }

    // Turns "a\n" into "a\r\n". Input that already has carriage returns would get a second one, so
    // pass text with plain line feeds.
    static std::string Crlf(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') out += '\r';
            out += c;
        }
        return out;
    }

    // Declared ahead of the cache, so that implicit destruction, which runs in reverse, also drops
    // the cache first.
    std::unique_ptr<TempDir> content;
    std::unique_ptr<CFileCache> cache;
};

// A section word alone on a line switches the kind of row that follows. Sections may repeat, as
// "tags" and "dialogue" do here, and a doubled quote inside a quoted cell stands for one quote.
// The tests refer to rows by position, so adding or moving one shifts the expected sizes and
// indices.
const char* const kNodeThree =
    "lines before the first section are ignored\n"
    "events\n"
    "start\t\"fade out, scene \"\"hall\"\", fade in\"\n"
    "empty_event\n"
    "zero_event\t0\n"
    "tags\n"
    "a\n"
    "b\n"
    "dialogue\n"
    "x\tA1\tbob\t\"He said \"\"hi\"\"\"\t0\t1.5\t2.25\n"
    "X\tA2\tbob\tsecond\tsound a\n"
    "y\tA1\tann\tthird\t0\n"
    "x\tB1\tbob\tfourth\t0\t\t\t3\n"
    "puzzles\n"
    "p1\t\t5\ttext of p1\n"
    "p2\tsec\t7\ttext two\tsecond text\textra\n"
    "tags\n"
    "c\n"
    "tutorial\n"
    "tut1\tSome tutorial\n"
    "inventory\n"
    "key\tA key\n"
    "rope\tA rope\n"
    "dialogue\n"
    "x\tA9\tbob\tagain\t0\n"
    "\n"
    "events\n"
    "never\tsound x\n";

// Repeats the "start" event on purpose: the node file has one too, and the lookup must give the
// node's.
const char* const kGen =
    "tags\n"
    "g0\n"
    "g1\n"
    "g2\n"
    "events\n"
    "start\tgen start\n"
    "gen_ev\ttag g0\n";

TEST_F(NodeFileTest, ReadsEverySectionOfNodeAndSharedFile) {
    ProfileRecord& profile = gameState->CurrentProfile();
    // Distinct values per slot show which slot a row was read from: b gets 9 from slot 1, while a,
    // c and g0 get 7 from slot 0.
    profile.tags[0] = 7;
    profile.tags[1] = 9;
    profile.tags[2] = 11;
    profile.convFlags[0] = 1;
    profile.convFlags[2] = 1;
    profile.itemStates[1] = 2;
    // One file has CRLF line ends and the other plain line feeds, so a single load covers both.
    Pack({{"node3.txt", Crlf(kNodeThree)}, {"gen.txt", kGen}});

    LoadNode(3);

    // Events: the blank line ended the node file before "never".
    ASSERT_EQ(gNodeEvents.size(), 5u);
    // The five events are three from the node file and two from the shared one. "start" is in
    // both; the node's row is found because its file is read first, and the name matches without
    // regard to case.
    char script[260];
    GetNodeEvent("START", script, sizeof script);
    EXPECT_STREQ(script, "fade out, scene \"hall\", fade in");
    GetNodeEvent("empty_event", script, sizeof script);
    EXPECT_STREQ(script, "");
    GetNodeEvent("zero_event", script, sizeof script);
    EXPECT_STREQ(script, "0") << "only a dialogue row's script cell reads 0 as none";
    GetNodeEvent("gen_ev", script, sizeof script);
    EXPECT_STREQ(script, "tag g0");
    // The buffer is filled beforehand to show that a failed lookup writes an empty string instead
    // of leaving the old text.
    std::strcpy(script, "left over");
    GetNodeEvent("never", script, sizeof script);
    EXPECT_STREQ(script, "");

    // Tags: each file and each repeated section counts from 0.
    ASSERT_EQ(gNodeTags.size(), 6u);
    const std::vector<std::pair<const char*, int>> tags = {{"a", 7}, {"B", 9}, {"c", 7}, {"g0", 7}, {"g1", 9}, {"g2", 11}};
    for (const auto& [name, value] : tags) EXPECT_EQ(GetNodeTag(name), value) << name;
    // Entry 2 is c, after a and b. Its index is 0 because the second "tags" word restarted the
    // count.
    EXPECT_EQ(gNodeTags[2]->index, 0);
    EXPECT_EQ(GetNodeTag("nosuch"), -1);

    // Conversations x, x, y, x: indices 0, 1, 2 on their first rows.
    ASSERT_EQ(gNodeDialogue.size(), 5u);
    const DialogueRow& first = *gNodeDialogue[0];
    EXPECT_STREQ(first.conversation, "x");
    EXPECT_STREQ(first.lineId, "A1");
    EXPECT_STREQ(first.speaker, "bob");
    EXPECT_EQ(first.text, "He said \"hi\"");
    // The script cell holds 0, which in a dialogue row means no script at all, so the optional
    // stays empty.
    EXPECT_FALSE(first.script.has_value());
    EXPECT_FLOAT_EQ(first.start, 1.5f);
    EXPECT_FLOAT_EQ(first.end, 2.25f);
    EXPECT_TRUE(first.startsConversation);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.status, 1);
    EXPECT_FALSE(gNodeDialogue[1]->startsConversation) << "names compare without case";
    EXPECT_EQ(gNodeDialogue[1]->script, std::optional<std::string>("sound a"));
    // The flag in slot 0 is set, yet this second row of the conversation reads 0: the saved state
    // is carried by the row that starts the conversation.
    EXPECT_EQ(gNodeDialogue[1]->status, 0);
    EXPECT_EQ(gNodeDialogue[2]->index, 1);
    EXPECT_EQ(gNodeDialogue[2]->status, 0);
    // The name x returns after y, so this is a new conversation with slot 2, whose flag was set
    // above.
    EXPECT_EQ(gNodeDialogue[3]->index, 2);
    EXPECT_EQ(gNodeDialogue[3]->status, 1);
    // The row is x, B1, bob, fourth, 0, two empty cells, 3. The run of tabs counts as one
    // separator, so 3 becomes the sixth cell, the start time.
    EXPECT_FLOAT_EQ(gNodeDialogue[3]->start, 3.0f) << "empty cells collapse";
    // A repeated "dialogue" word forgets the previous name and restarts the
    // counter: this x starts a conversation on slot 0 again.
    EXPECT_TRUE(gNodeDialogue[4]->startsConversation);
    EXPECT_EQ(gNodeDialogue[4]->index, 0);
    EXPECT_EQ(gNodeDialogue[4]->status, 1);
    // Three conversations are named x; the lookup answers from the first. An unknown name such as
    // z reads as 0, where an unknown tag gives -1.
    EXPECT_EQ(GetConvStatus("x"), 1);
    EXPECT_EQ(GetConvStatus("y"), 0);
    EXPECT_EQ(GetConvStatus("z"), 0);

    // Puzzles: p1's empty second cell collapses the row.
    std::string second = "unchanged", text = "unchanged", secondText = "unchanged";
    // The outputs start with odd values so that the checks can tell a written output from an
    // untouched one.
    int16_t count = -5;
    ASSERT_TRUE(GetNodePuzzle("p1", &second, &count, &text, &secondText));
    // After the collapse the cells are p1, 5, "text of p1". So 5 lands in the second cell, the
    // count is read from "text of p1" and gives 0, and no cell is left for the text.
    EXPECT_EQ(second, "5");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(text, "");
    // A missing text empties its output, but a missing second text leaves the caller's string
    // alone. Callers have to set a default before the call.
    EXPECT_EQ(secondText, "unchanged");
    ASSERT_TRUE(GetNodePuzzle("P2", &second, &count, &text, &secondText));
    EXPECT_EQ(second, "sec");
    EXPECT_EQ(count, 7);
    EXPECT_EQ(text, "text two");
    EXPECT_EQ(secondText, "second text");
    // An unknown puzzle returns false and keeps the former output. Null outputs are skipped, so
    // passing nulls throughout simply asks whether the puzzle exists.
    EXPECT_FALSE(GetNodePuzzle("p3", &second, nullptr, nullptr, nullptr));
    EXPECT_EQ(second, "sec");
    ASSERT_TRUE(GetNodePuzzle("p2", nullptr, nullptr, nullptr, nullptr));

    // Tutorials and inventory rows.
    std::string tutorial = "x";
    EXPECT_TRUE(GetNodeTutorial("TUT1", &tutorial));
    EXPECT_EQ(tutorial, "Some tutorial");
    EXPECT_FALSE(GetNodeTutorial("tut2", &tutorial));
    // Unlike the puzzle lookup, a failed tutorial lookup empties the output.
    EXPECT_EQ(tutorial, "");
    // The inventory owns the item rows.
    const auto& items = inventory->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_STREQ(items[1]->name, "rope");
    EXPECT_EQ(items[1]->label, "A rope");
    EXPECT_EQ(items[1]->index, 1);
    // The rope is the second item row, so its state 2 comes from itemStates[1].
    EXPECT_EQ(items[1]->state, 2);
    // The lookup returns a pointer to the row the inventory owns, so it is valid for as long as
    // that row is.
    EXPECT_EQ(FindNodeItem("KEY"), items[0].get());
}

TEST_F(NodeFileTest, ClearingTheNodeClearsTheInventory) {
    Pack({{"node3.txt", kNodeThree}});
    LoadNode(3);
    ASSERT_EQ(inventory->items.size(), 2u);
    SetNodeItemState("rope", 1);
    // heldItem is a plain pointer into the item rows. Clearing the node destroys those rows, so it
    // must become null as well or it would dangle.
    inventory->heldItem = FindNodeItem("rope");
    EXPECT_TRUE(inventory->HasItem("rope"));
    ClearNode();
    EXPECT_TRUE(inventory->items.empty());
    EXPECT_EQ(inventory->heldItem, nullptr);
    EXPECT_FALSE(inventory->HasItem("rope"));

    // Without an inventory the rows have no owner: they are dropped.
    inventory.reset();
    LoadNode(3);
    EXPECT_EQ(FindNodeItem("key"), nullptr);
    // Setting the state of an item that has no row must not reach the profile. The check uses slot
    // 0, the key's, because slot 1 was written through the rope above.
    SetNodeItemState("key", 1);
    EXPECT_EQ(gameState->GetItemState(0), 0);
    EXPECT_EQ(GetNodeTag("a"), 0) << "the other rows are read as before";
}

TEST_F(NodeFileTest, ChangesGoToTheRecordsAndTheProfileBytes) {
    Pack({{"node3.txt", kNodeThree}, {"gen.txt", kGen}});
    LoadNode(3);

    // The row keeps the whole number, but the profile has one byte for each tag: 300 - 256 = 44.
    SetNodeTag("a", 300);
    EXPECT_EQ(GetNodeTag("a"), 300);
    EXPECT_EQ(gameState->GetTagValue(0), 44);
    EXPECT_EQ(GetNodeTag("c"), 0) << "another row of the same slot keeps its own value";
    // A copy of the whole record lets memcmp catch a stray write anywhere in it, not just in the
    // tags.
    const ProfileRecord before = gameState->CurrentProfile();
    SetNodeTag("nosuch", 5);
    EXPECT_EQ(std::memcmp(&before, &gameState->CurrentProfile(), sizeof before), 0);

    // y is the second conversation to start, so its flag is in slot 1.
    SetNodeConvStatus("y", 1);
    EXPECT_EQ(GetConvStatus("y"), 1);
    EXPECT_EQ(gameState->GetConvFlag(1), 1);
    // The first x of x, x, y, x holds the conversation's state.
    SetNodeConvStatus("X", 1);
    EXPECT_EQ(gameState->GetConvFlag(0), 1);
    EXPECT_EQ(gameState->GetConvFlag(2), 0);
    // The later conversation x has slot 2 and its own row, and neither follows a change made
    // through the name.
    EXPECT_EQ(gNodeDialogue[3]->status, 0);
    SetNodeItemState("ROPE", 1);
    EXPECT_EQ(inventory->items[1]->state, 1);
    EXPECT_EQ(gameState->GetItemState(1), 1);

    // A new load takes the values back from the profile, 8 bits of them.
    LoadNode(3);
    // The row's 300 is gone: the load rebuilt the rows from the profile, where just 44 was kept.
    EXPECT_EQ(GetNodeTag("a"), 44);
    EXPECT_EQ(GetConvStatus("y"), 1);
}

TEST_F(NodeFileTest, RowsBeyondTheProfileSlotsAreKeptButNotMirrored) {
    // Each section gets more rows than the profile has slots: 70 tags for 64, 20 items for 16 and
    // 35 conversations for 32. t64, i16 and c32 are the first ones without a slot.
    std::string node = "tags\n";
    for (int i = 0; i < 70; ++i) node += "t" + std::to_string(i) + "\n";
    node += "inventory\n";
    for (int i = 0; i < 20; ++i) node += "i" + std::to_string(i) + "\tlabel\n";
    node += "dialogue\n";
    for (int i = 0; i < 35; ++i) node += "c" + std::to_string(i) + "\tA1\tbob\tline\t0\n";
    Pack({{"node2.txt", node}});

    ProfileRecord& profile = gameState->CurrentProfile();
    // The bytes that follow each array in the profile.
    profile.convFlags[0] = 1;   // after the tags
    profile.itemStates[0] = 2;  // after the conversation flags
    profile.node = 2;           // after the item states
    LoadNode(2);
    ASSERT_EQ(gNodeTags.size(), 70u);
    ASSERT_EQ(inventory->items.size(), 20u);
    ASSERT_EQ(gNodeDialogue.size(), 35u);
    // A read past the end of the tags would find the 1 put in convFlags[0], so a 0 here proves the
    // slot limit is checked. The two checks below work the same way with their neighbours.
    EXPECT_EQ(GetNodeTag("t64"), 0);
    EXPECT_EQ(inventory->items[16]->state, 0);
    EXPECT_EQ(GetConvStatus("c32"), 0);
    EXPECT_EQ(gNodeDialogue[34]->index, 34);

    // Taken after the load and before the setters, so any difference comes from a write beyond an
    // array.
    const ProfileRecord before = profile;
    SetNodeTag("t64", 9);
    SetNodeTag("t69", 9);
    SetNodeItemState("i16", 1);
    SetNodeConvStatus("c32", 1);
    EXPECT_EQ(std::memcmp(&before, &profile, sizeof before), 0);
    // Rows without a slot still hold their value in memory; it lasts until the next load.
    EXPECT_EQ(GetNodeTag("t64"), 9);
    EXPECT_EQ(GetConvStatus("c32"), 1);

    // The last slot is still mirrored, which pins the limit at exactly 64.
    SetNodeTag("t63", 3);
    EXPECT_EQ(profile.tags[63], 3);
}

TEST_F(NodeFileTest, LineEndsAndPaddingEndRowsWhereTheyShould) {
    std::string node = "events\n";
    // The zero character is added on its own because a literal would end there. The row stops at
    // it and the rest of the line is dropped, but the next line is read as usual.
    node += std::string("cut\tsound a") + '\0' + "garbage\n";
    // In the file the cell is four quotes: an outer pair around one doubled quote, which reads as
    // a single quote.
    node += "quoted\t\"\"\"\"\n";
    node += "tags\n\t\n";  // a line of tabs only ends the file
    node += "late\n";
    // The end of the data must close a row as a line feed would. The shared file is still read
    // although the node file ended early, so its one tag is the whole list.
    std::string gen = "tags\nlast_without_line_feed";
    Pack({{"node5.txt", node}, {"gen.txt", gen}});
    LoadNode(5);
    char script[260];
    GetNodeEvent("cut", script, sizeof script);
    EXPECT_STREQ(script, "sound a");
    GetNodeEvent("quoted", script, sizeof script);
    EXPECT_STREQ(script, "\"");
    EXPECT_EQ(GetNodeTag("late"), -1);
    ASSERT_EQ(gNodeTags.size(), 1u);
    EXPECT_STREQ(gNodeTags[0]->name, "last_without_li") << "names are cut at 15 characters";
}

TEST_F(NodeFileTest, MissingFilesAddNothing) {
    Pack({{"gen.txt", "events\nonly\tgen\n"}});
    // A row from before the load shows that the old items are cleared even when the new node has
    // no file.
    inventory->AddItem(MakeItem("old", 1));
    LoadNode(9);
    EXPECT_TRUE(inventory->items.empty()) << "the old node's items went with it";
    ASSERT_EQ(gNodeEvents.size(), 1u);
    // With no cache there is nothing to read from: the load must still clear the old event and
    // return with empty lists.
    cache.reset();
    LoadNode(9);
    EXPECT_TRUE(gNodeEvents.empty());
}

TEST_F(NodeFileTest, NumbersReadTheSameUnderAnyLocale) {
    // A null locale asks for the current one. The answer is copied because later setlocale calls
    // may overwrite the returned string.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    bool switched = false;
    // Locales that write decimals with a comma. A name that is not installed returns null and the
    // next is tried.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name) != nullptr) {
            switched = true;
            break;
        }
    Pack({{"node1.txt", "dialogue\nx\tA1\tbob\tline\t0\t1.75\t2,5\n"}});
    LoadNode(1);
    // Restored before the assertions, since a failing ASSERT returns at once and would leave the
    // changed locale to later tests.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(gNodeDialogue.size(), 1u);
    EXPECT_FLOAT_EQ(gNodeDialogue[0]->start, 1.75f);
    // Reading "2,5" stops at the comma and keeps 2, even where the locale would accept 2.5.
    EXPECT_FLOAT_EQ(gNodeDialogue[0]->end, 2.0f) << "a comma is no decimal point";
    if (!switched) GTEST_LOG_(INFO) << "no other locale installed; read under the C locale only";
}

TEST(NumberReading, DecimalIntegersAndFractions) {
    // Reading stops at the first character that does not fit, so 42abc gives 42. Text without
    // leading digits, empty text and null give 0, and values out of range stop at the limits of a
    // 32-bit int.
    EXPECT_EQ(ReadDecimalInt("42abc"), 42);
    EXPECT_EQ(ReadDecimalInt("-7"), -7);
    EXPECT_EQ(ReadDecimalInt("+3"), 3);
    EXPECT_EQ(ReadDecimalInt("x1"), 0);
    EXPECT_EQ(ReadDecimalInt(""), 0);
    EXPECT_EQ(ReadDecimalInt(nullptr), 0);
    EXPECT_EQ(ReadDecimalInt("99999999999999999999"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int has no
    // direct literal.
    EXPECT_EQ(ReadDecimalInt("-99999999999999999999"), -2147483647 - 1);
    EXPECT_FLOAT_EQ(ReadDecimalFraction(".5"), 0.5f);
    EXPECT_FLOAT_EQ(ReadDecimalFraction("2"), 2.0f);
    EXPECT_FLOAT_EQ(ReadDecimalFraction("-1.25s"), -1.25f);
    EXPECT_FLOAT_EQ(ReadDecimalFraction("1e2"), 100.0f);
    // An exponent without digits is ignored and the 1 before it stands.
    EXPECT_FLOAT_EQ(ReadDecimalFraction("1e"), 1.0f);
    // The words for special values are not numbers here, so no NaN or infinity can get into a
    // time. An overflow likewise gives the largest finite float, and an underflow gives 0.
    EXPECT_EQ(ReadDecimalFraction("nan"), 0.0f);
    EXPECT_EQ(ReadDecimalFraction("inf"), 0.0f);
    EXPECT_EQ(ReadDecimalFraction("."), 0.0f);
    EXPECT_EQ(ReadDecimalFraction("1e999"), 3.402823466e38f);
    EXPECT_EQ(ReadDecimalFraction("1e-999"), 0.0f);
}

TEST(SubtitleLines, RowsWithoutSectionsUntilTheFirstEmptyLine) {
    // The rows are global and this test has no fixture to reset them, so it clears them before and
    // after.
    ClearNode();
    std::string bytes = "movie1\tA1\tnarrator\tOnce\t0\t0.5\t2\r\nmovie1\tA2\tnarrator\tupon\t0\t2\t4\r\n\r\nmovie1\tA3\tx\tlost\n";
    // Zero bytes after the text, counted in the size below, must not turn into rows.
    bytes.append(32, '\0');
    std::vector<uint8_t> block(bytes.begin(), bytes.end());
    MemFile file;
    // The file points straight at the vector's bytes, so block must outlive the read and must not
    // be resized before it.
    file.data = block.data();
    file.size = int32_t(block.size());
    ReadDialogueLines(&file);
    ASSERT_EQ(gNodeDialogue.size(), 2u);
    // Both rows name movie1, yet the second has index 1: read this way, the index counts rows and
    // not conversations.
    EXPECT_EQ(gNodeDialogue[1]->index, 1);
    EXPECT_EQ(gNodeDialogue[1]->text, "upon");
    EXPECT_FLOAT_EQ(gNodeDialogue[1]->end, 4.0f);
    EXPECT_EQ(gNodeDialogue[1]->status, 0);
    ClearNode();
}

// Packs nodes 1, 4 and 19 with the same tag and a start event that names the node, so the queued
// command tells which node was started.
class StartNodeTest : public NodeFileTest {
protected:
    void SetUp() override {
        NodeFileTest::SetUp();
        std::vector<std::pair<std::string, std::string>> files;
        for (int n : {1, 4, 19})
            files.push_back({"node" + std::to_string(n) + ".txt",
                             "events\nstart\tsound start" + std::to_string(n) + "\ntags\na\n"});
        Pack(files);
        std::strcpy(gameState->CurrentProfile().name, "");
        gCurrentScene = &scene;
    }
    void TearDown() override {
        // The scene is a member of the fixture, so the global pointer has to be dropped before the
        // object is destroyed.
        gCurrentScene = nullptr;
        NodeFileTest::TearDown();
    }
    // The field holds 16 characters with its terminator, so longer names are cut.
    void SetLastLocation(const char* where) { CopyCut(gameState->CurrentProfile().lastLocation, 16, where); }

    // Counts the calls and still runs the real Stop, because the test also checks that the
    // conversation is no longer shown.
    struct StoppedDialogue : CDialogue {
        void Stop() override {
            ++stops;
            CDialogue::Stop();
        }
        int stops = 0;
    };
    struct MovieScene : CScene {
        void StopMovieSubtitles() override { ++subtitleStops; }
        int subtitleStops = 0;
    };
    StoppedDialogue dialogue;
    MovieScene scene;
};

TEST_F(StartNodeTest, StartPutsBackTheHeldItemAndStopsAShownConversation) {
    inventory->AddItem(MakeItem("lamp", 1));
    inventory->heldItem = inventory->items[0].get();
    dialogue.shown = true;
    StartNode(4);
    EXPECT_EQ(inventory->heldItem, nullptr);
    EXPECT_EQ(dialogue.stops, 1);
    EXPECT_FALSE(dialogue.shown);
    EXPECT_EQ(scene.subtitleStops, 1);

    // A conversation that is not shown is left alone; without a scene there
    // are no subtitles to stop.
    gCurrentScene = nullptr;
    // The first start already hid the conversation, so neither counter may move this time.
    StartNode(4);
    EXPECT_EQ(dialogue.stops, 1);
    EXPECT_EQ(scene.subtitleStops, 1);
}

TEST_F(StartNodeTest, NewNodeClearsProgressAndRunsStart) {
    ProfileRecord& profile = gameState->CurrentProfile();
    profile.tags[0] = 5;
    // Starting a node by number clears the tags and the last location, but this counter has to
    // survive.
    profile.counterA = 3;
    SetLastLocation("hall");
    StartNode(4);
    EXPECT_EQ(profile.node, 4);
    EXPECT_EQ(profile.counterA, 3);
    EXPECT_EQ(GetNodeTag("a"), 0);
    EXPECT_EQ(profile.lastLocation[0], '\0');
    // The start event is queued, not yet run: the test reads the queue without running a frame.
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"sound start4"});
}

TEST_F(StartNodeTest, StartUnloadsEveryIdleSampleAndRunsWithoutAnObject) {
    const std::vector<uint8_t> wav = soundtest::WavOfMs(100);
    soundtest::WriteArchive("sounds", {{"sounds\\bell.wav", wav}});
    // SetUp's cache was made before the sounds archive existed, so a new one is needed to find the
    // sample.
    cache = std::make_unique<CFileCache>();
    platform::FakeAudio audio;
    {
        // The services must be in place before the sound manager is made, and being declared first
        // they are also removed after it.
        platform::ScopedServices services(platform::InstalledServicesWith(&audio));
        CSoundManager sound;
        ASSERT_TRUE(sound.Play("sounds\\bell.wav", 0, -1, nullptr));
        // 500 ms is well past the end of the 100 ms sample, so it is idle by the update. It stays
        // loaded, which gives StartNode something to unload.
        audio.Advance(500);
        sound.Update(0.5f);
        // Not voice-over: only an unload of all samples takes it.
        ASSERT_EQ(sound.LoadedSamples().size(), 1u);

        // Only the address matters: it gives the loop a non-null script object, so that the null
        // check below means StartNode reset it.
        int objectStandIn = 0;
        loop->RunScript("", reinterpret_cast<CGameObject*>(&objectStandIn));
        StartNode(4);
        EXPECT_TRUE(sound.LoadedSamples().empty());
        EXPECT_EQ(loop->GetScriptObject(), nullptr);
        EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"sound start4"});
    }
}

TEST_F(StartNodeTest, ContinueWithoutANodeStartsNodeOneAndKeepsTags) {
    gameState->CurrentProfile().tags[0] = 5;
    // -1 asks to continue from the profile. With no node saved that means node 1, and the tag
    // keeps its 5 because continuing does not clear progress.
    StartNode(-1);
    EXPECT_EQ(gameState->CurrentProfile().node, 1);
    EXPECT_EQ(GetNodeTag("a"), 5);
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"sound start1"});
}

TEST_F(StartNodeTest, ContinueReturnsToTheLastLocation) {
    gameState->CurrentProfile().node = 4;
    gameState->CurrentProfile().tags[0] = 6;
    SetLastLocation("hall");
    StartNode(-1);
    EXPECT_EQ(GetNodeTag("a"), 6);
    // The saved place replaces the start event: the queue holds a switch to that scene, and "sound
    // start4" is not in it.
    EXPECT_EQ(QueuedCommands(*loop), (std::vector<std::string>{"fade out", "scene hall", "fade in"}));
}

// A saved node with no place in it ('node set', or a place the content no
// longer has) goes on at the node's start, not at a scene without a name.
TEST_F(StartNodeTest, ContinueWithoutAPlaceRunsTheNodesStartAndKeepsTags) {
    gameState->CurrentProfile().node = 4;
    gameState->CurrentProfile().tags[0] = 6;
    StartNode(-1);
    EXPECT_EQ(gameState->CurrentProfile().node, 4);
    EXPECT_EQ(GetNodeTag("a"), 6);
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"sound start4"});
}

TEST_F(StartNodeTest, NodeNineteenKeepsProgress) {
    // Node 19 is the exception to the clearing: started by number, it keeps tags as a continue
    // does.
    gameState->CurrentProfile().tags[0] = 2;
    StartNode(19);
    EXPECT_EQ(gameState->CurrentProfile().node, 19);
    EXPECT_EQ(GetNodeTag("a"), 2);
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"sound start19"});

    // Empties the queue so that the second check sees just the new commands. A last location is
    // set this time, so node 19 returns there instead of running its start.
    loop->Clear();
    SetLastLocation("deck");
    StartNode(19);
    EXPECT_EQ(QueuedCommands(*loop), (std::vector<std::string>{"fade out", "scene deck", "fade in"}));
}

// A node file that cannot start its node leaves nothing to play: the player
// is told which file and why, and the profile is left as it was (a save
// that followed would otherwise keep a cleared node).
struct NodeFileCase {
    // Becomes part of the test's name, so it must be unique in the suite and use characters
    // GoogleTest accepts.
    const char* name;
    const char* nodeFour;  // null: no such file
    const char* shared;    // "text\\gen.txt", null for none
    const char* problem;   // empty: it starts
};

// GoogleTest finds this by overload and prints the case's name in place of the struct's raw bytes.
void PrintTo(const NodeFileCase& c, std::ostream* os) { *os << c.name; }

class NodeFiles : public NodeFileTest, public ::testing::WithParamInterface<NodeFileCase> {};

TEST_P(NodeFiles, StartTheirNodeOrSayWhyNot) {
    const NodeFileCase& c = GetParam();
    // Node 1 is packed in every case, so the archive exists even when node 4 is absent and the
    // problem reported is the missing file.
    std::vector<std::pair<std::string, std::string>> files = {{"node1.txt", "events\nstart\tsound one\n"}};
    if (c.nodeFour != nullptr) files.push_back({"node4.txt", c.nodeFour});
    if (c.shared != nullptr) files.push_back({"gen.txt", c.shared});
    Pack(files);
    EXPECT_EQ(NodeFileProblem(4), c.problem);

    ProfileRecord& profile = gameState->CurrentProfile();
    // Values that differ from a cleared profile, so that a start which clears first and fails
    // later shows up in the comparison.
    profile.node = 1;
    profile.tags[0] = 7;
    CopyCut(profile.lastLocation, 16, "hall");
    const ProfileRecord before = profile;
    // Drops any earlier error, so the check after the start speaks for this start alone.
    ClearContentError();
    ::testing::internal::CaptureStderr();
    StartNode(4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.problem[0] == '\0') {
        EXPECT_FALSE(ContentErrorShown());
        EXPECT_EQ(profile.node, 4);
        return;
    }
    EXPECT_TRUE(ContentErrorShown());
    // The problem text is placed inside the message and a full stop added, so the strings in the
    // cases must not end with one.
    EXPECT_NE(err.find(std::string("velmora: The game cannot go on: node 4 cannot start, as ") + c.problem + "."),
              std::string::npos)
        << err;
    EXPECT_EQ(std::memcmp(&profile, &before, sizeof profile), 0) << "the profile is as it was";
    EXPECT_TRUE(QueuedCommands(*loop).empty());
    ClearContentError();
}

INSTANTIATE_TEST_SUITE_P(
    NodeData, NodeFiles,
    ::testing::Values(
        NodeFileCase{"Whole", "events\nstart\tsound four\n", nullptr, ""},
        NodeFileCase{"StartInTheSharedFile", "tags\na\n", "events\nstart\tsound shared\n", ""},
        NodeFileCase{"Missing", nullptr, nullptr, "text\\node4.txt is not in data/text.dat"},
        // A node may have no start event: it starts with an empty script.
        NodeFileCase{"NoStartEvent", "events\nbegin\tsound four\n", nullptr, ""},
        NodeFileCase{"AStartOutsideTheEvents", "tags\nstart\n", nullptr, ""},
        NodeFileCase{"Garbage", "\x89PNG\r\n\x1a\n\x01\x02", nullptr,
                     "text\\node4.txt is damaged (it names no section)"},
        NodeFileCase{"GarbageBesideASharedStart", "\x89PNG\r\n\x1a\n\x01\x02", "events\nstart\tsound shared\n",
                     "text\\node4.txt is damaged (it names no section)"},
        NodeFileCase{"ABlankRowAboveTheEvents", "tags\na\n\nevents\nstart\tsound four\n", nullptr,
                     "text\\node4.txt is damaged (its rows end at the blank line 3, above sections it never reads)"},
        // The start the cut rows lose comes from the shared file: nothing is lost.
        NodeFileCase{"ABlankRowAboveTheEventsBesideASharedStart", "tags\na\n\nevents\nstart\tsound four\n",
                     "events\nstart\tsound shared\n", ""},
        // The rows read hold the start: the blank line ends the file, as any may.
        NodeFileCase{"ABlankRowBelowTheStart", "events\nstart\tsound four\n\ntags\na\n", nullptr, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A node without a start event to run is loaded for its rows, and the
// script that started it goes on; when that script shows nothing after it
// (a "New game" button whose script is 'node 4' alone), the player is told,
// as for a damaged node file, and nothing of the profile changes.
struct ScriptStartCase {
    // nodeFour goes straight into a string and so must not be null here, unlike in the struct
    // above.
    const char* name;
    const char* nodeFour;
    const char* shared;  // "text\\gen.txt", null for none
    const char* script;
    bool told;
    std::vector<std::string> started;  // the commands started, when not told
};

void PrintTo(const ScriptStartCase& c, std::ostream* os) { *os << c.name; }

class NodeStartedByAScript : public NodeFileTest, public ::testing::WithParamInterface<ScriptStartCase> {};

TEST_P(NodeStartedByAScript, GoesOnWithTheScriptOrSaysThereIsNothingToShow) {
    const ScriptStartCase& c = GetParam();
    std::vector<std::pair<std::string, std::string>> files = {{"node4.txt", c.nodeFour}};
    if (c.shared != nullptr) files.push_back({"gen.txt", c.shared});
    Pack(files);
    ProfileRecord& profile = gameState->CurrentProfile();
    // The saved node is 4, so a bare "node" continues there; the tag of 7 shows whether progress
    // was cleared.
    profile.node = 4;
    profile.tags[0] = 7;
    const ProfileRecord before = profile;
    // What shows something waits, as a scene switch or a conversation would.
    waiting = {"scene", "fade", "conv", "sound"};
    ClearContentError();
    ::testing::internal::CaptureStderr();
    loop->RunScript(c.script, nullptr);
    // Commands run frame by frame; ten frames are ample, as the expected lists hold two commands
    // and then stop at one that waits.
    for (int i = 0; i < 10; ++i) Frame();
    const std::string err = ::testing::internal::GetCapturedStderr();

    if (c.told) {
        EXPECT_TRUE(ContentErrorShown());
        EXPECT_NE(err.find("velmora: The game cannot go on: node 4 cannot start, as text\\node4.txt gives the node "
                           "no \"start\" event to run, and the script that starts it shows nothing after it."),
                  std::string::npos)
            << err;
        // The node command clears progress when it succeeds, so equal bytes mean that either
        // nothing was written or it was put back.
        EXPECT_EQ(std::memcmp(&profile, &before, sizeof profile), 0) << "the profile is as it was";
        ClearContentError();
        return;
    }
    EXPECT_FALSE(ContentErrorShown()) << err;
    std::vector<std::string> commands;
    for (const Started& s : started) commands.push_back(s.command);
    EXPECT_EQ(commands, c.started);
    // "node 4" starts afresh and clears the tag to 0, while a bare "node" continues and keeps 7.
    EXPECT_EQ(GetNodeTag("a"), std::string(c.script) == "node" ? 7 : 0) << "the node's rows are loaded";
}

// The lists end at the first command that waits: after "node 4, fade out" the scene switch is not
// reached. A start cell of blanks and a comma holds no command and counts as empty. Setting a tag
// or waiting shows nothing, so a script with just those after the node is told as well.
INSTANTIATE_TEST_SUITE_P(
    NodeData, NodeStartedByAScript,
    ::testing::Values(
        ScriptStartCase{"LoadsTheRowsForAScene", "tags\na\n", nullptr, "node 4, fade out, scene cellar, fade in",
                        false, {"node 4", "fade out"}},
        ScriptStartCase{"LoadsTheRowsForAConversation", "events\nbegin\tsound x\ntags\na\n", nullptr,
                        "node 4, conv mara", false, {"node 4", "conv mara"}},
        ScriptStartCase{"AnEmptyStartBeforeAScene", "events\nstart\ntags\na\n", nullptr,
                        "node 4, fade out, scene cellar, fade in", false, {"node 4", "fade out"}},
        ScriptStartCase{"ItsStartShows", "events\nstart\tsound four\ntags\na\n", nullptr, "node 4", false,
                        {"node 4", "sound four"}},
        ScriptStartCase{"TheSharedStartShows", "tags\na\n", "events\nstart\tsound shared\n", "node 4", false,
                        {"node 4", "sound shared"}},
        ScriptStartCase{"ContinuedToAStartThatShows", "events\nstart\tsound four\ntags\na\n", nullptr, "node",
                        false, {"node", "sound four"}},
        ScriptStartCase{"NoStartAndNothingAfter", "tags\na\n", nullptr, "node 4", true, {}},
        ScriptStartCase{"AnEmptyStartAndNothingAfter", "events\nstart\ntags\na\n", nullptr, "node 4", true, {}},
        ScriptStartCase{"AStartOfBlanksAndNothingAfter", "events\nstart\t\" , \"\ntags\na\n", nullptr, "node 4",
                        true, {}},
        ScriptStartCase{"NoStartAndOnlyATagAfter", "tags\na\n", nullptr, "node 4, tag a 3, wait 0.01", true, {}},
        ScriptStartCase{"ContinuedWithNoStartAndNothingAfter", "tags\na\n", nullptr, "node", true, {}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace script_test
