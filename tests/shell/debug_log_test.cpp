/*
 * Checks when DebugLog writes to standard error and that it writes a line in full.
 * VELMORA_DEBUG_LOG is put in the wanted state first, and only then is the capture opened around
 * the one call, so the compared text is that call's output alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/debug_log.h"
#include "support/scoped_env.h"

namespace {

struct DebugLogCase {
    const char* name;
    const char* setting;  // nullptr: unset
    bool written;
};

class DebugLogSwitch : public ::testing::TestWithParam<DebugLogCase> {};

TEST_P(DebugLogSwitch, WritesToStandardErrorOnlyWhenSwitchedOn) {
    const DebugLogCase& c = GetParam();
    ScopedEnv env("VELMORA_DEBUG_LOG");
    // A null setting removes the variable, while "" leaves it present but without content; both
    // must keep the log silent.
    if (c.setting)
        env.Set(c.setting);
    else
        env.Unset();
    ::testing::internal::CaptureStderr();
    DebugLog("selected format %d", 22);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.written ? "selected format 22\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Shell, DebugLogSwitch,
                         ::testing::Values(DebugLogCase{"Unset", nullptr, false}, DebugLogCase{"Empty", "", false},
                                           DebugLogCase{"One", "1", true}, DebugLogCase{"Word", "yes", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DebugLogTest, LongLinesAreWrittenWhole) {
    ScopedEnv env("VELMORA_DEBUG_LOG", "1");
    // Far longer than a usual line buffer, so a cut or a lost newline breaks the exact comparison.
    const std::string name(3000, 'n');
    ::testing::internal::CaptureStderr();
    DebugLog("CacheFile (%s): cannot size the archive", name.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CacheFile (" + name + "): cannot size the archive\n");
}

}  // namespace
