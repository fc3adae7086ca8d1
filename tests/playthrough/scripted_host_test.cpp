// The scripted host over a host whose queue the test fills: time moves once
// per frame, input given at a frame comes before that frame runs, and the
// loop still sees a quit.
#include <gtest/gtest.h>

#include <vector>

#include "fake/fake_host.h"
#include "scripted_host.h"

namespace {

using platform::Message;
using platform::Msg;
using playthrough::ScriptedHost;

TEST(ScriptedHost, TimeMovesOncePerFrameWhateverTheMessages) {
    fake::FakeHost real;
    ScriptedHost host(real, 16);
    Message msg;
    const uint64_t start = host.Milliseconds();
    EXPECT_FALSE(host.PeekMessage(msg));  // frame 1 runs
    EXPECT_EQ(host.Milliseconds(), start + 16);
    real.Post(Msg::Paint);
    real.Post(Msg::Paint);
    EXPECT_TRUE(host.PeekMessage(msg));
    EXPECT_TRUE(host.PeekMessage(msg));
    EXPECT_EQ(host.Milliseconds(), start + 16);
    EXPECT_FALSE(host.PeekMessage(msg));  // frame 2
    EXPECT_EQ(host.Milliseconds(), start + 32);
    EXPECT_EQ(host.Frame(), 2);
}

TEST(ScriptedHost, InputOfAFrameIsHandledBeforeItRuns) {
    fake::FakeHost real;
    ScriptedHost host(real, 16);
    std::vector<int> frames;
    host.onFrame = [&](int frame) {
        frames.push_back(frame);
        if (frame == 2) host.PostMouse(Msg::LButtonDown, 300, 200);
    };
    Message msg;
    EXPECT_FALSE(host.PeekMessage(msg));  // frame 1 runs
    ASSERT_TRUE(host.PeekMessage(msg));   // frame 2's click first
    EXPECT_EQ(msg.type, Msg::LButtonDown);
    EXPECT_EQ(msg.lParam, 300 | (200 << 16));
    EXPECT_FALSE(host.PeekMessage(msg));  // then frame 2, without another tick
    EXPECT_EQ(frames, (std::vector<int>{1, 2}));
    EXPECT_EQ(host.Frame(), 2);
}

TEST(ScriptedHost, TheLastMessageFetchedStaysForTheLoop) {
    fake::FakeHost real;
    ScriptedHost host(real, 16);
    real.PostQuitMessage(0);
    Message msg;
    ASSERT_TRUE(host.PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::Quit);
    EXPECT_FALSE(host.PeekMessage(msg));
    EXPECT_EQ(msg.type, Msg::Quit);
}

}  // namespace
