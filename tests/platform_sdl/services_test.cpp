// The one place services are installed: the executable's real set and the
// tests' scoped sets, each putting back what was there.
#include <gtest/gtest.h>

#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "platform/sdl_platform.h"
#include "platform/testing/scoped_services.h"
#include "sdl_test_support.h"

namespace velmora_test {
namespace {

TEST(ServicesTest, ScopedServicesNestAndRestore) {
    const platform::Services before = platform::GetServices();
    fake::FakeHost host;
    platform::FakeAudio audio;
    {
        platform::ScopedServices outer({.host = &host, .audio = &audio});
        EXPECT_EQ(platform::GetHost(), &host);
        EXPECT_EQ(platform::GetAudio(), &audio);
        {
            // A mix: the fake host with no sound output.
            platform::ScopedServices inner(platform::InstalledServicesWith(static_cast<platform::Audio*>(nullptr)));
            EXPECT_EQ(platform::GetHost(), &host);
            EXPECT_EQ(platform::GetAudio(), nullptr);
        }
        EXPECT_EQ(platform::GetAudio(), &audio);
    }
    EXPECT_EQ(platform::GetHost(), before.host);
    EXPECT_EQ(platform::GetAudio(), before.audio);
}

TEST(ServicesTest, TheRealServicesAreOwnedWhileInstalled) {
    UseHeadlessDrivers();
    fake::FakeHost host;
    platform::ScopedServices previous({.host = &host});
    {
        const auto real = platform::InstallSdlServices();
        ASSERT_NE(real, nullptr);
        ASSERT_NE(platform::GetHost(), nullptr);
        EXPECT_NE(platform::GetHost(), &host);
        ASSERT_NE(platform::GetAudio(), nullptr);
        // Usable through the slots.
        EXPECT_GT(platform::GetHost()->GetMemoryStatus().totalVirtual, 0u);
        EXPECT_TRUE(platform::GetAudio()->OpenOutput());
        platform::GetAudio()->CloseOutput();
        EXPECT_NE(platform::GetServices().images, nullptr);
    }
    EXPECT_EQ(platform::GetHost(), &host);
    EXPECT_EQ(platform::GetAudio(), nullptr);
    EXPECT_EQ(platform::GetServices().images, nullptr);
}

}  // namespace
}  // namespace velmora_test
