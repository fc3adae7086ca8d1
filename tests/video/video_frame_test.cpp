// A video object on the real renderer, headless: the drawn frame read back
// from the screen matches the clip's own frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/bink_object.h"
#include "engine/display_device.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"
#include "sdl_test_support.h"
#include "support/temp_dir.h"
#include "video_clips.h"

namespace {

class VideoFrameTest : public velmora_test::DeviceFixture {
protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        if (HasFatalFailure()) return;
        gMaxTextureWidth = gMaxTextureHeight = 32;  // several tiles
        movies_ = platform::CreateSystemMovies([this] { return now_; });
        withMovies_.emplace(platform::InstalledServicesWith(movies_.get()));
    }
    void TearDown() override {
        withMovies_.reset();
        DeviceFixture::TearDown();
    }

    // The screen after drawing the object on black.
    std::vector<uint32_t> DrawAndRead(CBinkObject& video) {
        device->Clear(0xFF000000u);
        device->BeginScene();
        video.Draw();
        device->EndScene();
        return PresentAndRead();
    }

    // Pixels of the clip's frame that differ on screen by more than the
    // renderer's rounding.
    static int Mismatches(const std::vector<uint32_t>& screen, const std::vector<uint32_t>& frame, int left, int top,
                          const ClipShape& shape) {
        int bad = 0;
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width; ++x) {
                const uint32_t got = screen[size_t(top + y) * 800 + size_t(left + x)];
                const uint32_t want = frame[size_t(y) * size_t(shape.width) + size_t(x)];
                for (int shift : {16, 8, 0})
                    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 2) {
                        ++bad;
                        break;
                    }
            }
        return bad;
    }

    TempDir dir_;
    uint64_t now_ = 0;

private:
    std::unique_ptr<platform::MovieService> movies_;
    std::optional<platform::ScopedServices> withMovies_;
};

TEST_F(VideoFrameTest, TheTilesOnScreenShowTheClipsFrame) {
    ClipShape shape;  // 64 x 48: two columns and two rows of 32-pixel tiles
    dir_.MakeFolder("scenes");
    const std::string path = (dir_.path() / "scenes" / "clip.bik").string();
    ASSERT_TRUE(MakeClip(path, shape));
    CBinkObject video;
    ASSERT_TRUE(video.Create("scenes\\clip.bik"));
    ASSERT_EQ(video.tileSet->tileCount, 4);
    video.Show();
    video.position = {100.0f, 50.0f, 0.0f};
    EXPECT_EQ(Mismatches(DrawAndRead(video), ClipFrame(path, shape, 1), 100, 50, shape), 0);
    for (int i = 0; i < 3; ++i) {
        now_ += 100;
        video.Update(0.1f);
    }
    EXPECT_EQ(Mismatches(DrawAndRead(video), ClipFrame(path, shape, 4), 100, 50, shape), 0);
}

}  // namespace
