/*
 * Builds one world of tags, conversations, events, counters, items and scenes, then checks what
 * EvalCondition answers for texts asked against it. The evaluator is handed only the text and
 * reads the rest from shared state, so a test changes that state and asks again. The later tests
 * pin what a plain answer cannot show: which terms are asked, how many random numbers are drawn,
 * and where long texts and events that name events are cut off. The expected answers depend on the
 * values set in SetUp.
 */
#include <deque>
#include <string>

#include "script_fixture.h"

namespace script_test {
namespace {

class ConditionTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        AddNodeTag("a", 1);
        AddNodeTag("b", 0);
        AddNodeTag("c", 5);
        AddNodeTag("x", 3);
        AddNodeTag("zero", 0);
        AddNodeTag("door_open", 0);
        AddConversation("done_talk", 1);
        AddConversation("open_talk", 0);
        AddEvent("e_key", "has key");
        AddEvent("e_empty", "");
        AddEvent("e_false", "tag b");
        // These two name themselves; as conditions they must come back false instead of recursing
        // without end.
        AddEvent("self", "event self");
        AddEvent("fork", "event fork | event fork");
        ProfileRecord& profile = gameState->CurrentProfile();
        profile.node = 4;
        // A tie: with 2 against 2 "acount" is true and "bcount" is not.
        profile.counterA = 2;
        profile.counterB = 2;
        // The key is held, the rope used up, the lamp on the cursor.
        inventory->AddItem(MakeItem("key", 1));
        inventory->AddItem(MakeItem("rope", 0));
        inventory->AddItem(MakeItem("lamp", 1));
        inventory->AddItem(MakeItem("coin", 2));
        inventory->heldItem = inventory->FindItem("lamp");
        hall.hint = true;
        // The order matters: "hint n4_" fits both names, and attic, being first, answers with its
        // false hint.
        loader->scenes = {&attic, &hall};
        kitchen.entering = true;
        kitchen.solved = "solved";
        gCurrentScene = &kitchen;
    }
    void TearDown() override {
        // The scene is a member of this fixture, so the global must not keep its address after the
        // test.
        gCurrentScene = nullptr;
        ScriptFixture::TearDown();
    }

    StandInScene kitchen{"n4_kitchen"};
    StandInScene hall{"n4_hall"};
    StandInScene attic{"n4_attic"};
    std::unique_ptr<StandInLoader> loader = std::make_unique<StandInLoader>();
};

struct ConditionCase {
    const char* text;
    bool expected;
};

TEST_F(ConditionTest, EveryKeywordAndOperator) {
    // A tag that does not exist reads as -1, so "tag nosuchtag <0" and "tag nosuchtag -1" are
    // true, while the bare form, which needs a value above 0, is false. A comparison value that is
    // no number counts as 0, so "tag zero x" holds. One blank before "!" is tolerated, but with
    // two the negation is lost. A term of just a blank is false, whereas commas with nothing
    // between them do no harm: ",,tag a,," is true.
    const ConditionCase cases[] = {
        {"", true}, {"1", true}, {"0", false}, {"!0", true}, {"!1", false},
        {"pcver", true}, {"PCVER", true}, {"cheat", false}, {"debug", false}, {"dsver", false},
        {"macver", false}, {"testver", false}, {"wiiver", false}, {"!wiiver", true},
        {"nonsense", false}, {"!nonsense", true},
        // tag and its comparisons
        {"tag a", true}, {"tag b", false}, {"!tag b", true}, {"tag A", true},
        {"tag x >2", true}, {"tag x >3", false}, {"tag x <4", true}, {"tag x <3", false},
        {"tag x 3", true}, {"tag x 2", false}, {"tag x > 2", true}, {"tag b > 2", false},
        {"tag zero 0", true}, {"tag zero x", true}, {"tag nosuchtag 0", false},
        {"tag nosuchtag <0", true}, {"tag nosuchtag", false}, {"!tag nosuchtag", true},
        {"tag x -3", false}, {"tag nosuchtag -1", true},
        // conversations, events and the profile
        {"conv done_talk", true}, {"conv open_talk", false}, {"conv no_talk", false},
        {"event e_key", true}, {"event e_empty", true}, {"event e_false", false},
        {"event no_event", true}, {"!event e_key", false},
        {"event self", false}, {"event fork", false},
        {"node 4", true}, {"node 3", false}, {"node x", false},
        {"acount", true}, {"bcount", false},
        // components behind the seams
        {"has key", true}, {"HAS Key", true}, {"has rope", false}, {"has coin", true}, {"has nothing", false},
        {"use lamp", true}, {"use LAMP", true}, {"use key", false}, {"use lam", false},
        {"hint hall", true}, {"hint attic", false}, {"hint cellar", false}, {"hint n4_", false},
        {"scene kitchen", true}, {"scene KITCHEN", true}, {"scene cellar", false},
        {"enter", true}, {"action solved", true}, {"action open", false},
        // negation forms
        {" !tag b", true}, {"  !tag b", false}, {"!  tag b", true},
        // AND, OR and the group
        {"tag a, tag c", true}, {"tag a, tag b", false}, {"tag a, tag b | has key", true},
        {"tag b, tag zero | has rope", false}, {"tag b | tag zero | tag a", true},
        {"has key, !tag door_open", true}, {"has rope, !tag door_open", false},
        {"!(tag a|tag b)", false}, {"!(tag b|tag zero)", true},
        {"tag a, (tag b|tag c)", true}, {"tag a, (tag b|tag zero)", false},
        {"!(tag b|tag zero), has rope", true},
        {"tag a, , tag c", false}, {"tag a, ,", false}, {",", true}, {"|", false},
        {",,tag a,,", true},
        // unclosed or doubled groups get an answer, not a crash
        {"(tag a", true}, {"(tag b", false}, {"!((tag a)", false}, {"tag a, (tag b (tag a) )", false},
    };
    for (const ConditionCase& c : cases) EXPECT_EQ(EvalCondition(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_TRUE(EvalCondition(nullptr));
}

// "acount" holds while counterA is at least counterB, "bcount" only when counterB is greater: 1
// against 3 gives false and true, 4 against 3 the reverse.
TEST_F(ConditionTest, CountersCompareBothWays) {
    ProfileRecord& profile = gameState->CurrentProfile();
    profile.counterA = 1;
    profile.counterB = 3;
    EXPECT_FALSE(EvalCondition("acount"));
    EXPECT_TRUE(EvalCondition("bcount"));
    profile.counterA = 4;
    EXPECT_TRUE(EvalCondition("acount"));
    EXPECT_FALSE(EvalCondition("bcount"));
}

TEST_F(ConditionTest, MissingComponentsAnswerFalse) {
    const char* const asked[] = {"has key", "use lamp", "hint hall", "scene kitchen", "enter", "action solved"};
    // Inventory and loader still exist in this first round, so a null scene and an empty cursor
    // are tried on their own before the owners go.
    gCurrentScene = nullptr;
    for (const char* text : {"scene kitchen", "enter", "action solved"}) EXPECT_FALSE(EvalCondition(text)) << text;
    inventory->heldItem = nullptr;
    EXPECT_FALSE(EvalCondition("use lamp"));
    inventory.reset();
    loader.reset();
    for (const char* text : asked) EXPECT_FALSE(EvalCondition(text)) << text;
}

TEST_F(ConditionTest, SceneStatesAreReadWhenAsked) {
    kitchen.entering = false;
    EXPECT_FALSE(EvalCondition("enter"));
    hall.hint = false;
    EXPECT_FALSE(EvalCondition("hint hall"));
    // The first loaded scene that matches answers, even when a later one would.
    attic.hint = true;
    EXPECT_TRUE(EvalCondition("hint n4_"));
    gCurrentScene = &hall;
    EXPECT_FALSE(EvalCondition("action solved"));
    EXPECT_TRUE(EvalCondition("scene hall"));
}

TEST_F(ConditionTest, OrStopsAtTheFirstTrueTermAndAndAtTheFirstFalse) {
    struct AskedInventory : CInventory {
        bool HasItem(const char* item) const override {
            asked.push_back(item);
            return NamesEqual(item, "key");
        }
        mutable std::deque<std::string> asked;
    };
    auto* asking = new AskedInventory;
    // The fixture owns the object from here; the raw pointer stays usable for the check because
    // the inventory is not replaced again.
    inventory.reset(asking);
    EXPECT_TRUE(EvalCondition("has key | has rope"));
    EXPECT_FALSE(EvalCondition("has rope, has key"));
    // Two questions in all: "key" settles the OR and "rope" fails the AND. Evaluating every term
    // would log key, rope, rope, key.
    EXPECT_EQ(asking->asked, (std::deque<std::string>{"key", "rope"}));
}

TEST_F(ConditionTest, RandUsesTheGeneratorModuloN) {
    // One value for each draw, in the order of the checks below. "rand N" is true when the drawn
    // value modulo N is 0. There are just enough values for six draws.
    std::deque<int> values = {6, 7, 0, 1, 32767, 5};
    int calls = 0;
    platform::SetRandomSource([&] {
        ++calls;
        const int v = values.front();
        values.pop_front();
        return v;
    });
    EXPECT_TRUE(EvalCondition("rand 3"));    // 6 % 3
    EXPECT_FALSE(EvalCondition("rand 3"));   // 7 % 3
    EXPECT_TRUE(EvalCondition("rand 1"));    // anything % 1
    EXPECT_FALSE(EvalCondition("rand 2"));   // 1 % 2
    // N is narrowed to 16 bits: 65537 becomes 1, and 32767 % 1 is 0. By the same cut 65536 becomes
    // 0 and is refused below.
    EXPECT_TRUE(EvalCondition("rand 65537"));  // 16 bits: 1
    EXPECT_TRUE(EvalCondition("!rand 2"));   // 5 % 2
    EXPECT_EQ(calls, 6);
    // No chance below 1, and no draw either.
    for (const char* text : {"rand 0", "rand", "rand x", "rand -4", "rand 65536"})
        EXPECT_FALSE(EvalCondition(text)) << text;
    EXPECT_TRUE(EvalCondition("!rand 0"));
    EXPECT_EQ(calls, 6);
}

TEST_F(ConditionTest, EventsNamingManyEventsStopAtTheLookupLimit) {
    // Sixteen levels that each name the next one eight times, never itself:
    // 8^16 lookups unless the evaluation is bounded.
    for (int level = 0; level < 16; ++level) {
        std::string script;
        for (int i = 0; i < 8; ++i) script += "event level" + std::to_string(level + 1) + " |";
        AddEvent(("level" + std::to_string(level)).c_str(), script.c_str());
    }
    // The leaf is false as b is 0, so no OR above it can stop early and each level would try all
    // eight names.
    AddEvent("level16", "tag b");
    EXPECT_FALSE(EvalCondition("event level0"));
    // The limit belongs to one evaluation: the next one starts afresh.
    EXPECT_TRUE(EvalCondition("event e_key"));
    EXPECT_FALSE(EvalCondition("event level14"));
    EXPECT_TRUE(EvalCondition("!event level14"));
}

TEST_F(ConditionTest, LongTextsAreCutNotOverrun) {
    std::string text = "tag a";
    while (text.size() < 2000) text += ", tag a";
    // The cut falls at exactly kMaxConditionLength characters, so cutting by hand first must give
    // the same answer.
    EXPECT_EQ(EvalCondition(text.c_str()), EvalCondition(text.substr(0, kMaxConditionLength).c_str()));

    // A false term that starts just past the cut is never read...
    const std::string pad = "tag a" + std::string(size_t(kMaxConditionLength) - 6, ' ') + ",";
    // 5 characters, then the limit less 6 in blanks, then the comma fill the limit exactly, so
    // "tag b" begins at the first character not read.
    ASSERT_EQ(pad.size(), size_t(kMaxConditionLength));
    EXPECT_TRUE(EvalCondition((pad + "tag b").c_str()));
    EXPECT_TRUE(EvalCondition((pad + "tag b" + std::string(1000, ' ') + ", tag b").c_str()));
    // ...while one that ends just before it is read whole: 'tag ab' is false,
    // a cut one character short would make it the true 'tag a'.
    AddNodeTag("ab", 0);
    // 5 + (limit - 13) + 8 for ", tag ab" again comes to the limit exactly.
    const std::string whole = "tag a" + std::string(size_t(kMaxConditionLength) - 13, ' ') + ", tag ab";
    ASSERT_EQ(whole.size(), size_t(kMaxConditionLength));
    EXPECT_FALSE(EvalCondition((whole + ", tag a").c_str()));

    const std::string longName = "tag " + std::string(1000, 'n') + " " + std::string(500, '<');
    EXPECT_FALSE(EvalCondition(longName.c_str()));
}

}  // namespace
}  // namespace script_test
