/*
 * Drives the script interpreter through a CEventLoop. RunScript cuts a text into items, settles
 * conditions and expands events on the spot, and appends what is left to the queue. A Frame then
 * lets the loop start the front command, which stays in the queue until EventDone reports its end,
 * so a report before that Frame has no effect. The fixture logs starts in "started" with their
 * frame number, and commands whose words are in "waiting" stay open until a test reports them.
 * Tests whose commands act back on the loop replace "carryOut".
 */
#include <string>
#include <vector>

#include "runtime/dialogue.h"
#include "runtime/pause_menu.h"
#include "script_fixture.h"

namespace script_test {
namespace {

class ParserTest : public ScriptFixture {};

struct ParseCase {
    const char* script;
    int16_t tagA;  // value of tag "a"; no tag "a" when below -1
    bool holdingKey;
    std::vector<std::string> queued;
};

TEST_F(ParserTest, QueuesItemsAsTheTableSays) {
    // An item is a word and four fields. Tokens beyond the third field are joined in the last one
    // without blanks, so "5 6 7" is stored as "567". Runs of blanks between tokens do not survive.
    // A condition gates the items up to the next condition: with tag a at 0, "(tag a), sound x,
    // (1), sound y" loses sound x and keeps sound y.
    const ParseCase cases[] = {
        {",, wait 1 ,", 0, false, {"wait 1"}},
        {"sound   a  loop", 0, false, {"sound a loop"}},
        {"tutorial k horz 3_4 5 6 7", 0, false, {"tutorial k horz 3_4 567"}},
        {"   ,  ,", 0, false, {}},
        // The command text after ")" is dropped with the condition.
        {"(tag a) play door", 1, false, {}},
        {"(tag a) play door", 0, false, {}},
        // The text before "(" is dropped; the condition gates what follows.
        {"x(tag a), play door", 1, false, {"play door"}},
        {"x(tag a), play door", 0, false, {}},
        // A condition over two items reads 'tag a, has key'.
        {"(tag a, has key), play door", 1, true, {"play door"}},
        {"(tag a, has key), play door", 1, false, {}},
        {"(tag a, has key), play door", 0, true, {}},
        // Each condition replaces the last; they do not combine.
        {"(tag a), sound x, (1), sound y", 0, false, {"sound y"}},
        {"(tag a), sound x, (1), sound y", 1, false, {"sound x", "sound y"}},
        {"(0), sound x, (!tag a), sound y", 0, false, {"sound y"}},
        {"(0), sound x, (1, 1), sound y", 0, false, {"sound y"}},  // one over two items too
        // An unclosed condition swallows the rest and changes nothing.
        {"sound z, (tag a, sound x, sound y", 0, false, {"sound z"}},
        {"(0), sound z, (tag a, sound x", 1, false, {}},
        {"event unknown_name", 0, false, {}},
        {"event scene", 0, false, {"event scene"}},
        {"EVENT Scene 2", 0, false, {"EVENT Scene 2"}},
        {"Fade In", 0, false, {"Fade In"}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.script);
        // Queue and node data outlive a case, so both are emptied first; a tag "a" left from the
        // last case could decide this one's condition.
        loop->Clear();
        ClearNode();
        if (c.tagA >= -1) AddNodeTag("a", c.tagA);
        if (c.holdingKey) inventory->AddItem(MakeItem("key", 1));
        loop->RunScript(c.script, nullptr);
        EXPECT_EQ(QueuedCommands(*loop), c.queued);
        EXPECT_EQ(loop->QueueLength(), c.queued.size());
    }
}

TEST_F(ParserTest, ConditionSpanningItemsIsEvaluatedAsOneText) {
    struct AskedInventory : CInventory {
        bool HasItem(const char* item) const override {
            asked.push_back(item);
            return true;
        }
        mutable std::vector<std::string> asked;
    };
    AddNodeTag("a", 1);
    auto* asking = new AskedInventory;
    inventory.reset(asking);
    loop->RunScript("(tag a, has key), play door", nullptr);
    // Exactly one question, with the ")" already taken off: the two items were joined before the
    // evaluation rather than judged one by one.
    EXPECT_EQ(asking->asked, std::vector<std::string>{"key"});
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"play door"});
}

TEST_F(ParserTest, FieldsAreCutAtTheirWidths) {
    const std::string longWord(100, 'w');
    const std::string longFirst(300, 'f');
    const std::string script = longWord + " " + longFirst;
    loop->RunScript(script.c_str(), nullptr);
    ASSERT_EQ(loop->QueueLength(), 1u);
    const EventRecord& record = *loop->QueueFront();
    EXPECT_EQ(std::string(record.word), std::string(63, 'w'));
    // The item itself is cut at 255 characters: word, blank, 191 more.
    EXPECT_EQ(std::string(record.first), std::string(255 - 101, 'f'));

    loop->Clear();
    std::string manyTokens = "tutorial k horz 3";
    for (int i = 0; i < 40; ++i) manyTokens += " abc";
    loop->RunScript(manyTokens.c_str(), nullptr);
    ASSERT_EQ(loop->QueueLength(), 1u);
    EXPECT_EQ(std::strlen(loop->QueueFront()->fourth), 63u);

    // The whole script is cut at 511 characters: the item that straddles
    // the cut loses its end, and what lies beyond is never read.
    loop->Clear();
    std::string longScript;
    for (int i = 0; i < 52; ++i) longScript += "sound abcd,";  // 11 each: 572
    loop->RunScript(longScript.c_str(), nullptr);
    std::vector<std::string> expected(46, "sound abcd");
    expected.push_back("sound");  // 46 * 11 + 5
    EXPECT_EQ(QueuedCommands(*loop), expected);

    // "event" takes at most 259 characters of the event's script.
    loop->Clear();
    std::string eventScript;
    for (int i = 0; i < 30; ++i) eventScript += "sound abcd,";  // 330
    AddEvent("long", eventScript.c_str());
    loop->RunScript("event long", nullptr);
    expected.assign(23, "sound abcd");
    expected.push_back("sound");  // 23 * 11 + 6, the blank included
    EXPECT_EQ(QueuedCommands(*loop), expected);
}

TEST_F(ParserTest, EventExpandsInPlaceWithItsOwnConditionsNow) {
    AddNodeTag("b", 0);
    // b is 0, so "tag c" is dropped, and "(1)" opens the gate again for "tag d". The survivors
    // take the place of "event open", between sound a and sound z.
    AddEvent("open", "sound creak, (tag b), tag c, (1), tag d");
    loop->RunScript("sound a, event open, sound z", nullptr);
    EXPECT_EQ(QueuedCommands(*loop), (std::vector<std::string>{"sound a", "sound creak", "tag d", "sound z"}));

    // The outer condition still gates what follows the expansion, and the
    // expansion's last condition does not leak out.
    loop->Clear();
    AddEvent("shut", "(0)");
    loop->RunScript("(1), event shut, sound after", nullptr);
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"sound after"});
}

TEST_F(ParserTest, ScriptObjectIsSetAndExpansionClearsIt) {
    int objectStandIn = 0;
    // Just an address to compare; it must not be dereferenced, as there is no CGameObject behind
    // it.
    auto* object = reinterpret_cast<CGameObject*>(&objectStandIn);
    loop->RunScript("sound a", object);
    EXPECT_EQ(loop->GetScriptObject(), object);
    // Expanding an event resets the object even though the name is unknown and nothing is queued.
    loop->RunScript("event unknown_name", object);
    EXPECT_EQ(loop->GetScriptObject(), nullptr);
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"sound a"});

    loop->RunScript("", object);
    EXPECT_EQ(loop->GetScriptObject(), object);
    loop->ForgetScriptObject(reinterpret_cast<CGameObject*>(&frame));
    EXPECT_EQ(loop->GetScriptObject(), object);
    loop->ForgetScriptObject(object);
    EXPECT_EQ(loop->GetScriptObject(), nullptr);
}

TEST_F(ParserTest, SelfReachingEventStopsAtTheNestingLimit) {
    AddEvent("loop", "sound x, event loop");
    // ping and pong reach each other through a condition as well as through items, so both the
    // evaluation and the expansion need an end.
    AddEvent("ping", "(event pong), sound p, event pong");
    AddEvent("pong", "event ping");
    loop->RunScript("event loop", nullptr);
    // Each level adds one "sound x" before it names itself, so the length equals the depth
    // reached.
    EXPECT_EQ(loop->QueueLength(), size_t(kMaxEventNesting));

    loop->Clear();
    loop->RunScript("event ping, sound end", nullptr);
    ASSERT_GT(loop->QueueLength(), 0u);
    EXPECT_EQ(QueuedCommands(*loop).back(), "sound end");
}

TEST_F(ParserTest, BranchingSelfReachingEventStaysSmall) {
    AddEvent("twice", "sound x, event twice, event twice");
    loop->RunScript("event twice, sound end", nullptr);
    // A limit on depth alone would let the queue double at each level. The bound leaves room for
    // one "sound x" per level and 1 for "sound end", so once the limit is hit, the second branches
    // may add nothing.
    EXPECT_LE(loop->QueueLength(), size_t(kMaxEventNesting) + 1);
    EXPECT_EQ(QueuedCommands(*loop).back(), "sound end");
}

TEST_F(ParserTest, EventsNamingManyEventsStopAtTheExpansionLimit) {
    // Twelve levels that each name the next one eight times, never itself:
    // 8^12 commands unless the expansion is bounded.
    for (int level = 0; level < 12; ++level) {
        std::string script;
        for (int i = 0; i < 8; ++i) script += "event level" + std::to_string(level + 1) + ",";
        AddEvent(("level" + std::to_string(level)).c_str(), script.c_str());
    }
    AddEvent("level12", "sound leaf");
    loop->RunScript("event level0, sound end", nullptr);
    // A "sound leaf" costs at least one expansion, that of level12, so the number of expansions
    // bounds the queue; the 1 is "sound end".
    EXPECT_LE(loop->QueueLength(), size_t(kMaxEventExpansions) + 1);
    EXPECT_EQ(QueuedCommands(*loop).back(), "sound end");

    // The limit belongs to one expansion: the next one starts afresh.
    loop->Clear();
    loop->RunScript("event level10", nullptr);
    // level10 names level11 8 times, and each of those names level12 8 times: 8 * 8 = 64 leaves,
    // none lost to the limit used up before.
    EXPECT_EQ(loop->QueueLength(), 64u);
}

// The forms with an added "a" are words of their own and do not block. Letters fold, but the match
// is on the whole word, so "fad" and "fades" miss.
TEST(BlockingCommand, ExactlyTheWaitingWords) {
    for (const char* word : {"buttonbox", "cluebox", "conv", "event", "fade", "play", "sound", "wait", "waitfor",
                             "zoom", "FADE", "Wait"})
        EXPECT_TRUE(IsBlockingCommand(word)) << word;
    for (const char* word : {"fadea", "playa", "sounda", "zooma", "scene", "tag", "", "fad", "fades"})
        EXPECT_FALSE(IsBlockingCommand(word)) << word;
}

class LoopTest : public ScriptFixture {};

TEST_F(LoopTest, QueriesSeeTheQueueAndTheRunningCommand) {
    waiting = {"conv", "sound"};
    loop->RunScript("conv intro 2, sounda x, tag a", nullptr);
    EXPECT_TRUE(loop->IsBusy());
    EXPECT_FALSE(loop->IsRunning());
    // A null field matches anything; one that is given must match, without regard to case.
    EXPECT_TRUE(loop->IsEventQueued("CONV", nullptr, nullptr, false));
    EXPECT_TRUE(loop->IsEventQueued("conv", "Intro", "2", false));
    EXPECT_FALSE(loop->IsEventQueued("conv", "intro", "3", false));
    EXPECT_TRUE(loop->HasBlockingEvent());
    Frame();
    EXPECT_TRUE(loop->IsRunning());
    EXPECT_TRUE(loop->IsEventQueued("conv", "intro", nullptr, false));
    // The last argument leaves out the running command: conv has started, so it no longer counts,
    // while sounda behind it does.
    EXPECT_FALSE(loop->IsEventQueued("conv", "intro", nullptr, true));
    EXPECT_TRUE(loop->IsEventQueued("sounda", "x", nullptr, true));

    loop->EventDone("conv", nullptr);
    // sounda and tag a are still queued, but neither blocks.
    EXPECT_FALSE(loop->HasBlockingEvent());
    loop->Clear();
    EXPECT_FALSE(loop->IsBusy());
    EXPECT_FALSE(loop->HasBlockingEvent());
}

struct ReportCase {
    const char* running;
    const char* word;
    const char* argument;
    bool ends;
};

TEST_F(LoopTest, OnlyAMatchingReportEndsTheRunningCommand) {
    waiting = {"waitfor", "cluebox", "buttonbox", "sound", "conv", "play"};
    // The argument is compared with the command's first field, and null fits any. Ending across
    // words goes one way: a buttonbox report ends a cluebox, but not the reverse. A null word ends
    // nothing.
    const ReportCase cases[] = {
        {"wait 5", "fade", nullptr, false},
        {"wait 5", "wait", nullptr, true},
        {"waitfor movie", "waitfor", "take", false},
        {"waitfor movie", "waitfor", "MOVIE", true},
        {"waitfor movie", "WAITFOR", nullptr, true},
        {"cluebox key1", "buttonbox", nullptr, true},
        {"cluebox key1", "cluebox", nullptr, true},
        {"buttonbox 4 key", "cluebox", nullptr, false},
        {"buttonbox 4 key", "buttonbox", "4", true},
        {"conv intro", "buttonbox", nullptr, false},
        {"sound a", "sound", "b", false},
        {"sound a", "sounda", nullptr, false},
        {"play door", "play", "DOOR", true},
        {"play door", nullptr, nullptr, false},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " <- " + (c.word ? c.word : "null") + " " +
                     (c.argument ? c.argument : "null"));
        loop->Clear();
        loop->RunScript(c.running, nullptr);
        Frame();
        ASSERT_TRUE(loop->IsRunning());
        loop->EventDone(c.word, c.argument);
        EXPECT_EQ(loop->IsBusy(), !c.ends);
    }

    // Nothing running: a report is ignored.
    loop->Clear();
    loop->RunScript("sound a", nullptr);
    loop->EventDone("sound", nullptr);
    EXPECT_EQ(loop->QueueLength(), 1u);
}

TEST_F(LoopTest, WaitEndedByAReportLeavesNoTimerForTheNextCommand) {
    waiting = {"sound"};
    loop->RunScript("wait 5, sound a", nullptr);
    Frame();
    loop->EventDone("wait", nullptr);
    // Left at 5, the timer would end "sound a" during the ten one-second frames below.
    EXPECT_EQ(loop->GetWaitTimer(), 0.0f);
    Frame();  // "sound a" starts
    for (int i = 0; i < 10; ++i) Frame(1.0f);
    EXPECT_TRUE(loop->IsRunning()) << "only the sound's own report ends it";
}

TEST_F(LoopTest, ClearDropsARunningWaitAndItsTimer) {
    loop->RunScript("wait 2, tag a", nullptr);
    Frame();
    EXPECT_GT(loop->GetWaitTimer(), 0.0f);
    loop->Clear();
    EXPECT_EQ(loop->GetWaitTimer(), 0.0f);
    EXPECT_FALSE(loop->IsBusy());
    loop->EventDone("wait", nullptr);
    EXPECT_FALSE(loop->IsBusy());
    // Five seconds outlast the 2-second wait; "tag a" must not start, so the log keeps its single
    // entry.
    for (int i = 0; i < 5; ++i) Frame(1.0f);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(LoopTest, WaitRunsOnFrameTimeOrAClick) {
    loop->RunScript("wait .5, tag a", nullptr);
    // The frame that starts the wait takes no time off it: .5 - .25 - .25 reaches 0 on the third
    // frame.
    Frame(0.25f);  // starts
    Frame(0.25f);
    EXPECT_TRUE(loop->IsRunning());
    Frame(0.25f);  // the timer reaches 0
    EXPECT_FALSE(loop->IsRunning());
    // The wait is over, but "tag a" does not chain, so it starts in frame 4.
    EXPECT_EQ(started.size(), 1u);
    Frame();
    EXPECT_EQ(started.back(), (Started{4, "tag a"}));

    loop->RunScript("wait 0", nullptr);
    for (int i = 0; i < 50; ++i) Frame(1.0f);
    EXPECT_TRUE(loop->IsRunning()) << "'wait 0' alone never ends";
    loop->OnClick(10, 10);
    Frame();
    EXPECT_TRUE(loop->IsRunning());
    loop->Clear();

    loop->RunScript("wait 0 click", nullptr);
    Frame();
    Frame();
    EXPECT_TRUE(loop->IsRunning());
    // The click is only remembered here; the next frame ends the wait.
    loop->OnClick(10, 10);
    EXPECT_TRUE(loop->IsRunning());
    Frame();
    EXPECT_FALSE(loop->IsBusy());
}

TEST_F(LoopTest, ClickReachesAShownConversationOnlyWhileRunning) {
    struct ClickedDialogue : CDialogue {
        void OnClick(int16_t x, int16_t) override { clicks.push_back(x); }
        std::vector<int> clicks;
    };
    ClickedDialogue dialogue;
    dialogue.shown = true;
    loop->OnClick(1, 1);
    loop->RunScript("wait 3", nullptr);
    loop->OnClick(2, 2);
    Frame();
    loop->OnClick(3, 3);
    dialogue.shown = false;
    loop->OnClick(4, 4);
    // Click 1 finds nothing queued, 2 finds the wait queued but not started, and 4 finds the
    // conversation hidden. Just 3 meets both conditions.
    EXPECT_EQ(dialogue.clicks, std::vector<int>{3});
}

TEST_F(LoopTest, EscapeOrSpaceSkipsAWaitedMovie) {
    waiting = {"waitfor"};
    loop->RunScript("waitfor movie, waitfor take", nullptr);
    loop->OnKey(27);  // not running yet: the queued command is not current
    EXPECT_EQ(loop->QueueLength(), 2u);
    Frame();
    loop->OnKey('A');
    EXPECT_EQ(loop->QueueLength(), 2u);
    loop->OnKey(32);
    // The next "waitfor" starts inside the report.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], (Started{1, "waitfor take"}));
    loop->OnKey(27);
    EXPECT_EQ(loop->QueueLength(), 1u) << "only a waited movie is skipped";
}

TEST_F(LoopTest, KeysAreIgnoredWhileABoxIsShown) {
    waiting = {"waitfor"};
    CPauseMenu pauseMenu;
    pauseMenu.shown = true;
    loop->RunScript("waitfor movie", nullptr);
    Frame();
    loop->OnKey(27);
    EXPECT_TRUE(loop->IsRunning());
    pauseMenu.shown = false;
    loop->OnKey(27);
    EXPECT_FALSE(loop->IsBusy());
}

TEST_F(LoopTest, FinishedSceneClearsTheScriptObject) {
    // The stand-in scene change ends when the test reports it, as the
    // loader's does after its fade.
    waiting = {"scene"};
    int objectStandIn = 0;
    auto* object = reinterpret_cast<CGameObject*>(&objectStandIn);
    loop->RunScript("tag a, scene hall, tag b", object);
    Frame();
    Frame();
    ASSERT_EQ(started.back(), (Started{2, "scene hall"}));
    // The object stays for the whole scene change and goes only with the scene's own report.
    EXPECT_EQ(loop->GetScriptObject(), object);
    loop->EventDone("tag", nullptr);
    EXPECT_EQ(loop->GetScriptObject(), object) << "another word's report ends nothing";
    loop->EventDone("scene", nullptr);
    EXPECT_EQ(loop->GetScriptObject(), nullptr);
    Frame();
    EXPECT_EQ(started.back(), (Started{3, "tag b"}));
}

TEST_F(LoopTest, TagCommandChangesTheTag) {
    NodeTag* door = AddNodeTag("door", 0);
    struct Step {
        const char* script;
        int16_t value;
    };
    // The steps build on each other: a bare "tag door" sets 1, +2 makes 3, -5 makes -2, and a
    // number without a sign replaces the value. Text that is no number sets 0, and an unknown tag
    // changes nothing, so 300 stands.
    const Step steps[] = {{"tag door", 1}, {"tag door +2", 3}, {"tag door -5", -2}, {"tag DOOR 7", 7},
                          {"tag door x", 0}, {"tag door 300", 300}, {"tag nosuch 4", 300}};
    for (const Step& step : steps) {
        loop->RunScript(step.script, nullptr);
        Frame();
        EXPECT_EQ(door->value, step.value) << step.script;
    }
    // The game state keeps 8 bits of the value: 300 - 256 = 44, though the node's own tag holds
    // 300. Index 0 is door, the first tag added.
    EXPECT_EQ(gameState->GetTagValue(0), 44);
}

// Frame on which each command starts.
class TimelineTest : public ScriptFixture {};

TEST_F(TimelineTest, FadeSceneFade) {
    waiting = {"fade", "scene"};
    loop->RunScript("fade out, scene x, fade in", nullptr);
    Frame();                        // 1: "fade out" starts
    Frame();                        // 2: the screen is black at the end of the frame
    loop->EventDone("fade", nullptr);
    Frame();                        // 3: "scene" starts
    Frame();                        // 4: the loader reports
    // "fade in" chains, so it starts inside this report and is still logged under frame 4. "scene
    // x" does not, which is why it needed frame 3 after the fade was reported in frame 2.
    loop->EventDone("scene", nullptr);
    const std::vector<Started> expected = {{1, "fade out"}, {3, "scene x"}, {4, "fade in"}};
    EXPECT_EQ(started, expected);
}

TEST_F(TimelineTest, InstantCommandsCostAFrameEach) {
    AddNodeTag("a", 0);
    AddNodeTag("b", 0);
    loop->RunScript("tag a, tag b", nullptr);
    Frame();
    Frame();
    Frame();
    // "tag a" is done at once, yet "tag b" waits for the next frame; the third frame finds an
    // empty queue.
    const std::vector<Started> expected = {{1, "tag a"}, {2, "tag b"}};
    EXPECT_EQ(started, expected);
}

TEST_F(TimelineTest, FadeFollowingAFinishedCommandStartsInItsFrame) {
    waiting = {"fade"};
    AddNodeTag("a", 0);
    loop->RunScript("tag a, fade out, waitfor take, tag a 2", nullptr);
    Frame();
    Frame();
    loop->EventDone("fade", nullptr);
    // "fade out" joins "tag a" in frame 1, and "waitfor take" starts within the report made after
    // frame 2. "tag a 2" does not chain and stays out of the log.
    const std::vector<Started> expected = {{1, "tag a"}, {1, "fade out"}, {2, "waitfor take"}};
    EXPECT_EQ(started, expected);
}

TEST_F(TimelineTest, GatingHappensWhenQueued) {
    NodeTag* a = AddNodeTag("a", 0);
    loop->RunScript("tag a, (tag a), sound x", nullptr);
    // The condition was read while a was still 0, so "sound x" never entered the queue; "tag a"
    // setting it to 1 comes too late.
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"tag a"});
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(TimelineTest, LongChainOfInstantFadesRunsInOneFrame) {
    // Every fade completes inside its own start; the chain must not grow
    // the stack with its length.
    int fades = 0;
    loop->carryOut = [&](CEventLoop& on, const EventRecord& record) {
        if (!NamesEqual(record.word, "fade")) return false;
        ++fades;
        on.EventDone("fade", nullptr);
        return true;
    };
    // RunScript appends, and each text stays well under the 511-character cut: 2000 * 5 = 10000
    // fades.
    for (int i = 0; i < 2000; ++i) loop->RunScript("fade in, fade in, fade in, fade in, fade in", nullptr);
    Frame();
    EXPECT_EQ(fades, 10000);
    EXPECT_FALSE(loop->IsBusy());
}

class ReentryTest : public ScriptFixture {};

// EventDone removes the queue's record while the command still holds its reference, so the loop
// must pass a record that outlives the queue entry.
TEST_F(ReentryTest, ReportDuringItsOwnDispatchLeavesTheRecordReadable) {
    std::string seenAfterReport;
    loop->carryOut = [&](CEventLoop& on, const EventRecord& record) {
        on.EventDone(record.word, nullptr);  // frees the queued record
        seenAfterReport = std::string(record.word) + " " + record.first;
        return true;
    };
    loop->RunScript("sound bell", nullptr);
    Frame();
    EXPECT_EQ(seenAfterReport, "sound bell");
    EXPECT_FALSE(loop->IsBusy());
}

TEST_F(ReentryTest, CommandMayRunAScriptOnItsOwnLoop) {
    waiting = {"conv"};
    std::vector<std::string> order;
    // Copied before the replacement, so the new function can hand other commands to the old one
    // without calling itself.
    auto recorder = loop->carryOut;
    loop->carryOut = [&](CEventLoop& on, const EventRecord& record) {
        if (NamesEqual(record.word, "hint")) {
            on.RunScript("conv gen_nothing", nullptr);
            on.EventDone("hint", nullptr);
            return true;
        }
        return recorder(on, record);
    };
    loop->RunScript("hint nothing_here, tag a", nullptr);
    Frame();
    EXPECT_EQ(QueuedCommands(*loop), (std::vector<std::string>{"tag a", "conv gen_nothing"}));
}

TEST_F(ReentryTest, ClearInsideADispatchThenItsReportIsIgnored) {
    loop->carryOut = [&](CEventLoop& on, const EventRecord& record) {
        on.Clear();
        on.EventDone(record.word, nullptr);
        // "fade" chains, so it would start at once if the report before it had been taken as an
        // ending.
        on.RunScript("fade in", nullptr);
        return true;
    };
    loop->RunScript("killbox, tag a", nullptr);
    Frame();
    // The new "fade in" is not started by the ignored report.
    EXPECT_FALSE(loop->IsRunning());
    EXPECT_EQ(QueuedCommands(*loop), std::vector<std::string>{"fade in"});
}

TEST_F(ReentryTest, CommandMayDeleteItsOwnLoop) {
    // On the heap, since the command deletes it. After that command returns, Update must not touch
    // a member of the loop.
    auto* privateLoop = new TestLoop;
    privateLoop->carryOut = [](CEventLoop& on, const EventRecord& record) {
        if (NamesEqual(record.word, "killbox")) {
            delete &on;
            return true;
        }
        on.EventDone(record.word, nullptr);
        return true;
    };
    privateLoop->RunScript("tag a, fade in, killbox, fade out", nullptr);
    privateLoop->Update(0.016f);  // "tag a", then "fade in" at once; "killbox" waits a frame
    privateLoop->Update(0.016f);  // deletes the loop inside its own command
    privateLoop = nullptr;
    EXPECT_EQ(gEventLoop, loop.get());
}

TEST_F(ReentryTest, LoopDestroyedWithQueuedCommandsFreesThem) {
    auto privateLoop = std::make_unique<CEventLoop>();
    // A second loop does not take over gEventLoop, nor may its end clear it.
    EXPECT_NE(gEventLoop, privateLoop.get());
    privateLoop->RunScript("sound a, sound b, wait 1", nullptr);
    privateLoop->Update(0.01f);
    privateLoop.reset();
    EXPECT_EQ(gEventLoop, loop.get());
}

}  // namespace
}  // namespace script_test
