// References to event sinks: they reach the sink while it exists and turn
// null, every copy of them, when it is destroyed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/event_sink.h"
#include "runtime/event_loop.h"

namespace {

struct NotedSink : CEventSink {
    void EventDone(const char* word, const char* argument) override {
        reports.push_back(std::string(word) + (argument ? std::string(" ") + argument : ""));
    }
    std::vector<std::string> reports;
};

TEST(SinkRef, ReachesTheSinkUntilItIsDestroyed) {
    auto sink = std::make_unique<NotedSink>();
    const SinkRef ref = sink->Ref();
    const SinkRef copy = ref;
    EXPECT_TRUE(ref.Refers(sink.get()));
    EXPECT_TRUE(ref == copy);
    EXPECT_TRUE(ref.Report("sound"));
    EXPECT_TRUE(copy.Report("waitfor", "take"));
    EXPECT_EQ(sink->reports, (std::vector<std::string>{"sound", "waitfor take"}));

    // Neither reference is touched here: destroying the sink must empty both, so that Report
    // returns false instead of calling into freed memory.
    sink.reset();
    for (const SinkRef* r : {&ref, &copy}) {
        EXPECT_FALSE(*r);
        EXPECT_EQ(r->Get(), nullptr);
        EXPECT_FALSE(r->Report("sound"));
    }
}

TEST(SinkRef, EmptyReferencesReportNothing) {
    const SinkRef none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.Report("fade"));
    EXPECT_FALSE(RefOf(nullptr));
    // An empty reference does not count as referring to null.
    EXPECT_FALSE(none.Refers(nullptr));

    NotedSink sink;
    // RefOf also takes a null pointer, as above, where calling Ref() needs a sink.
    SinkRef ref = RefOf(&sink);
    EXPECT_TRUE(ref.Refers(&sink));
    EXPECT_FALSE(ref == none);
    // Lets go of this reference alone; the sink lives on and has received nothing.
    ref.Reset();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(sink.reports.empty());
}

TEST(SinkRef, AnEventLoopIsEndedThroughItsReference) {
    // gEventLoop has to point to this loop even after the second one has come and gone.
    CEventLoop main;
    auto privateLoop = std::make_unique<CEventLoop>();
    privateLoop->RunScript("wait 5, wait 5", nullptr);
    privateLoop->Update(0.016f);
    const SinkRef ref = privateLoop->Ref();
    // The result says that the sink was reached, not that a command ended: the running wait stays
    // in the queue, so its length is still 2.
    EXPECT_TRUE(ref.Report("fade")) << "delivered, and ignored by the loop";
    EXPECT_EQ(privateLoop->QueueLength(), 2u);
    EXPECT_TRUE(ref.Report("wait"));
    EXPECT_EQ(privateLoop->QueueLength(), 1u);

    privateLoop.reset();
    EXPECT_FALSE(ref.Report("wait"));
    EXPECT_EQ(gEventLoop, &main);
}

}  // namespace
