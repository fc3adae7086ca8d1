// A waiter for the sound tests: every report it gets goes into a list shared
// by the test's waiters, so the order of reports across waiters shows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/event_sink.h"

namespace soundtest {

class RecordingSink : public CEventSink {
public:
    explicit RecordingSink(std::vector<const CEventSink*>& reports) : reports_(reports) {}
    void EventDone(const char* word, const char* argument) override {
        EXPECT_STREQ(word, "sound");
        EXPECT_EQ(argument, nullptr);
        reports_.push_back(this);
        if (onReport) onReport();
    }
    // Runs after the report is noted.
    std::function<void()> onReport;

private:
    std::vector<const CEventSink*>& reports_;
};

}  // namespace soundtest
