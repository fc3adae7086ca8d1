#include <deque>
#include <string>

#include "script_fixture.h"

namespace script_test {
namespace {

class ConditionTest : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        AddTag("a", 1);
        AddTag("b", 0);
        AddTag("c", 5);
        AddTag("x", 3);
        AddTag("zero", 0);
        AddTag("door_open", 0);
        AddConversation("done_talk", 1);
        AddConversation("open_talk", 0);
        AddEvent("e_key", "has key");
        AddEvent("e_empty", "");
        AddEvent("e_false", "tag b");
        AddEvent("self", "event self");
        AddEvent("fork", "event fork | event fork");
        ProfileRecord& profile = gameState->CurrentProfile();
        profile.node = 4;
        profile.counterA = 2;
        profile.counterB = 2;
        gConditionHooks.hasItem = [](const char* item) { return NamesEqual(item, "key"); };
        gConditionHooks.usingItem = [](const char* item) { return NamesEqual(item, "lamp"); };
        gConditionHooks.sceneHint = [](const char* scene) { return NamesEqual(scene, "hall"); };
        gConditionHooks.sceneNamed = [](const char* text) { return std::string("n4_kitchen").find(text) != std::string::npos; };
        gConditionHooks.entering = [] { return true; };
        gConditionHooks.puzzleCondition = [](const char* name) { return NamesEqual(name, "solved"); };
    }
};

struct ConditionCase {
    const char* text;
    bool expected;
};

TEST_F(ConditionTest, EveryKeywordAndOperator) {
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
        {"has key", true}, {"has rope", false}, {"use lamp", true}, {"use key", false},
        {"hint hall", true}, {"hint attic", false}, {"scene kitchen", true}, {"scene cellar", false},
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

TEST_F(ConditionTest, SeamsAnswerFalseWhenNotWired) {
    gConditionHooks = {};
    for (const char* text : {"has key", "use lamp", "hint hall", "scene kitchen", "enter", "action solved"})
        EXPECT_FALSE(EvalCondition(text)) << text;
}

TEST_F(ConditionTest, OrStopsAtTheFirstTrueTermAndAndAtTheFirstFalse) {
    std::deque<std::string> asked;
    gConditionHooks.hasItem = [&](const char* item) {
        asked.push_back(item);
        return NamesEqual(item, "key");
    };
    EXPECT_TRUE(EvalCondition("has key | has rope"));
    EXPECT_FALSE(EvalCondition("has rope, has key"));
    EXPECT_EQ(asked, (std::deque<std::string>{"key", "rope"}));
}

TEST_F(ConditionTest, RandUsesTheGeneratorModuloN) {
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
    EXPECT_EQ(EvalCondition(text.c_str()), EvalCondition(text.substr(0, kMaxConditionLength).c_str()));
    const std::string longName = "tag " + std::string(1000, 'n') + " " + std::string(500, '<');
    EXPECT_FALSE(EvalCondition(longName.c_str()));
}

}  // namespace
}  // namespace script_test
