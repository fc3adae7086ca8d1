// The host's clock and system figures, before any window exists.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "sdl_test_support.h"

namespace velmora_test {
namespace {

class SdlSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseHeadlessDrivers();
        host = platform::CreateSdlHost();
    }
    std::unique_ptr<platform::Host> host;
};

TEST_F(SdlSystemTest, ClockStartsWithTheHostAndAdvances) {
    const uint64_t start = host->Milliseconds();
    // Each test has a new host, so a clock counting from the machine's boot would normally fail
    // here.
    EXPECT_LT(start, 1000u);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint64_t later = host->Milliseconds();
    // Only a lower bound is checked, as a busy machine may wake the thread much later than asked.
    EXPECT_GE(later, start + 25);
    const uint32_t t0 = host->TickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The unsigned difference survives a wrap of the 32-bit count: from 0xFFFFFFFE to 3 gives 5.
    EXPECT_GE(uint32_t(host->TickCount() - t0), 4u);
}

TEST_F(SdlSystemTest, MemoryFiguresAreNeverZero) {
    // A zero figure would stop the game at start-up.
    const platform::MemoryStatus m = host->GetMemoryStatus();
    EXPECT_GT(m.totalPageFile, 0u);
    EXPECT_GT(m.availPageFile, 0u);
    EXPECT_GT(m.totalVirtual, 0u);
    EXPECT_GT(m.availVirtual, 0u);
    EXPECT_LE(m.availPageFile, m.totalPageFile);
    EXPECT_LE(m.availVirtual, m.totalVirtual);
}

TEST_F(SdlSystemTest, DesktopSizeIsKnownBeforeAnyWindow) {
    const platform::Point desktop = host->GetDesktopSize();
    EXPECT_GT(desktop.x, 0);
    EXPECT_GT(desktop.y, 0);
    // Unlike the desktop size, the decoration heights may be zero.
    EXPECT_GE(host->GetCaptionHeight(), 0);
    EXPECT_GE(host->GetFrameHeight(), 0);
    EXPECT_NE(host->CreateGraphics(), nullptr);
}

TEST_F(SdlSystemTest, HeadlessMessageBoxPrintsInsteadOfWaiting) {
    // The capture has to start before the call, and fetching the text ends it. A box that waited
    // for a button would hang the test here, as nobody is there to press one.
    testing::internal::CaptureStderr();
    host->ShowMessageBox("Another copy is already running.", "Velmora");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Velmora: Another copy is already running."), std::string::npos) << printed;
}

}  // namespace
}  // namespace velmora_test
