// The FFmpeg movie service on clips made by ffmpeg at test time.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake/fake_audio.h"
#include "fake/fake_host.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "support/temp_dir.h"
#include "video_clips.h"

namespace {

// Plays short generated clips through the movie service and compares copied texture pixels with
// the same frames taken straight from the clip. A test opens a video, calls DecodeFrame to get the
// current picture, CopyRect to put part of it in a texture and NextFrame to move on; Wait tells
// whether the frame's time is still to come. Time is the fixture's now_ in milliseconds, which
// stands still until a test adds to it, so the timing checks do not depend on the machine's speed.
class MovieServiceTest : public ::testing::Test {
protected:
    // The service reads now_ through the captured fixture each time it asks for the time, so
    // changing the field is all a test does to let time pass.
    void SetUp() override { movies_ = platform::CreateSystemMovies([this] { return now_; }); }

    std::string Clip(const std::string& name, const ClipShape& shape) {
        const std::string path = (dir_.path() / name).string();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_TRUE(MakeClip(path, shape)) << "ffmpeg could not make " << name;
        return path;
    }

    // The width x height rectangle at (x, y) of the clip's frame.
    static std::vector<uint32_t> Rect(const std::vector<uint32_t>& frame, int frameWidth, int x, int y, int w,
                                      int h) {
        std::vector<uint32_t> out;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) out.push_back(frame[size_t(y + row) * size_t(frameWidth) + size_t(x + col)]);
        return out;
    }

    // The top-left w x h of a texture.
    std::vector<uint32_t> TextureRect(platform::TextureId id, int w, int h) {
        const fake::FakeTexture* t = device_.textures.Find(id);
        // An empty result differs from the expected pixels, so a missing texture fails the
        // comparison instead of crashing it.
        if (t == nullptr) return {};
        return Rect(t->pixels, t->width, 0, 0, w, h);
    }

    TempDir dir_;
    uint64_t now_ = 1000;
    fake::FakeDevice device_{nullptr, {}, {2048, 2048, 64.0f, false}};
    // Declared after now_ and therefore destroyed before it, so the clock the service holds stays
    // readable for the service's whole life.
    std::unique_ptr<platform::MovieService> movies_;
};

// With a default shape the clip is 64 x 48 with 12 frames. Frame numbers start at 1, and a fresh
// video does not wait for its first frame.
TEST_F(MovieServiceTest, OpensAClipAndReportsItsShape) {
    const std::string path = Clip("intro.bik", {});
    auto video = movies_->Open(path, {});
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Width(), 64);
    EXPECT_EQ(video->Height(), 48);
    EXPECT_EQ(video->FrameCount(), 12);
    EXPECT_FALSE(video->HasAlpha());
    EXPECT_EQ(video->CurrentFrame(), 1);
    EXPECT_FALSE(video->Wait()) << "the first frame is due at once";
}

TEST_F(MovieServiceTest, WhatIsNotAVideoDoesNotOpen) {
    EXPECT_EQ(movies_->Open((dir_.path() / "missing.bik").string(), {}), nullptr);
    dir_.Write("text.bik", "this is not a video at all, just some words in a file");
    EXPECT_EQ(movies_->Open((dir_.path() / "text.bik").string(), {}), nullptr);
    // Long enough to be probed as data, but with no container or stream in it.
    const std::string junk(4000, 'x');
    EXPECT_EQ(movies_->OpenMemory(reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), {}), nullptr);
    EXPECT_EQ(movies_->OpenMemory(nullptr, 0, {}), nullptr);
    // A clip cut short still opens or fails cleanly.
    const std::vector<uint8_t> whole = ReadBytes(Clip("cut.bik", {}));
    // Cuts at three depths: 16 bytes, a third of the clip, and all but the last 7 bytes, where
    // most frames are still there and the end is broken.
    for (size_t keep : {size_t(16), whole.size() / 3, whole.size() - 7}) {
        auto video = movies_->OpenMemory(whole.data(), keep, {});
        // Both outcomes are accepted for a cut clip: null, or a video that can be stepped through.
        if (!video) continue;
        // Thirty steps are more than the clip's 12 frames, so the broken end and the return to the
        // start are both passed.
        for (int i = 0; i < 30; ++i) {
            video->DecodeFrame();
            video->NextFrame();
        }
    }
}

// Checks the picture as well as the number after the wrap: a counter that went back to 1 while the
// decoder stayed at the end would pass the first check and fail the pixel comparison. Frame 2 is
// compared too, to show that decoding carries on in order from there.
TEST_F(MovieServiceTest, FramesCountFromOneAndWrapAfterTheLast) {
    const ClipShape shape;
    const std::string path = Clip("wrap.bik", shape);
    auto video = movies_->Open(path, {});
    ASSERT_NE(video, nullptr);
    const platform::TextureId tex = device_.CreateTexture(64, 64, platform::TexturePool::Default);
    for (int frame = 1; frame <= 12; ++frame) {
        EXPECT_EQ(video->CurrentFrame(), frame);
        video->DecodeFrame();
        video->NextFrame();
    }
    EXPECT_EQ(video->CurrentFrame(), 1) << "after the last frame comes the first";
    video->DecodeFrame();
    ASSERT_TRUE(video->CopyRect(device_, tex, 0, 0, 64, 48));
    EXPECT_EQ(TextureRect(tex, 64, 48), ClipFrame(path, shape, 1));
    video->NextFrame();
    video->DecodeFrame();
    ASSERT_TRUE(video->CopyRect(device_, tex, 0, 0, 64, 48));
    EXPECT_EQ(TextureRect(tex, 64, 48), ClipFrame(path, shape, 2));
}

// DecodeFrame may be called as often as a caller redraws. The serial changes with a new picture
// and not with a repeated call, so it can tell a caller whether its textures are out of date.
TEST_F(MovieServiceTest, DecodingTheHeldFrameAgainDecodesNothing) {
    auto video = movies_->Open(Clip("held.bik", {}), {});
    ASSERT_NE(video, nullptr);
    video->DecodeFrame();
    const uint64_t serial = video->PictureSerial();
    video->DecodeFrame();
    video->DecodeFrame();
    EXPECT_EQ(video->PictureSerial(), serial);
    video->NextFrame();
    video->DecodeFrame();
    EXPECT_NE(video->PictureSerial(), serial);
}

// Going back from frame 8 resets three things together: the frame number, the due time, so that
// the first frame is due at once, and the decoder's position, which the pixels prove.
TEST_F(MovieServiceTest, GoingBackShowsTheFirstFrameAgain) {
    const ClipShape shape;
    const std::string path = Clip("back.bik", shape);
    auto video = movies_->Open(path, {});
    ASSERT_NE(video, nullptr);
    for (int i = 0; i < 7; ++i) {
        video->DecodeFrame();
        video->NextFrame();
    }
    video->GoToFirstFrame();
    EXPECT_EQ(video->CurrentFrame(), 1);
    EXPECT_FALSE(video->Wait());
    video->DecodeFrame();
    const platform::TextureId tex = device_.CreateTexture(64, 48, platform::TexturePool::Default);
    ASSERT_TRUE(video->CopyRect(device_, tex, 0, 0, 64, 48));
    EXPECT_EQ(TextureRect(tex, 64, 48), ClipFrame(path, shape, 1));
}

// At 10 frames a second the second frame is due at 100 ms of video time: still waiting at 99, due
// at 100. The third is due at 200. The pause begins at 150, the 5000 ms inside it are left out,
// and after it 49 more make 199 and the last one 200.
TEST_F(MovieServiceTest, TheNextFrameIsDueOnTheVideosOwnClockWhichStopsWhilePaused) {
    auto video = movies_->Open(Clip("clock.bik", {}), {});  // 10 frames a second
    ASSERT_NE(video, nullptr);
    video->DecodeFrame();
    video->NextFrame();
    EXPECT_TRUE(video->Wait());
    now_ += 99;
    EXPECT_TRUE(video->Wait());
    now_ += 1;
    EXPECT_FALSE(video->Wait());
    video->DecodeFrame();
    video->NextFrame();  // due at 200 ms of video time
    now_ += 50;
    video->Pause(true);
    EXPECT_TRUE(video->Paused());
    now_ += 5000;
    // If paused time counted, the clock would stand at 5150 and the frame would be long due.
    EXPECT_TRUE(video->Wait()) << "paused time does not count";
    video->Pause(false);
    now_ += 49;
    EXPECT_TRUE(video->Wait());
    now_ += 1;
    EXPECT_FALSE(video->Wait());
}

// After 3000 ms without a look, thirty frame times have passed. The schedule moves up to the
// present instead of keeping its old due times, so the frame after the late one is again a full
// step away. With the old times kept, Wait would stay false for a long run of frames and the video
// would race.
TEST_F(MovieServiceTest, AfterAStallTheVideoGoesOnFromNow) {
    auto video = movies_->Open(Clip("stall.bik", {}), {});
    ASSERT_NE(video, nullptr);
    video->DecodeFrame();
    video->NextFrame();
    now_ += 3000;  // not looked at for thirty frames
    EXPECT_FALSE(video->Wait());
    video->DecodeFrame();
    video->NextFrame();
    EXPECT_TRUE(video->Wait()) << "one frame, not a burst to catch up";
}

TEST_F(MovieServiceTest, OpensFromMemoryLikeFromTheFile) {
    const ClipShape shape;
    const std::string path = Clip("memory.bik", shape);
    // Stays alive until the end of the test, longer than the video that was opened on it.
    const std::vector<uint8_t> bytes = ReadBytes(path);
    auto video = movies_->OpenMemory(bytes.data(), bytes.size(), {});
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->FrameCount(), 12);
    const platform::TextureId tex = device_.CreateTexture(64, 48, platform::TexturePool::Default);
    for (int frame = 1; frame <= 12; ++frame) {
        video->DecodeFrame();
        // The first frame and one from deep in the clip are compared; the others are still
        // decoded, so that the position moves on one frame at a time.
        if (frame == 1 || frame == 9) {
            ASSERT_TRUE(video->CopyRect(device_, tex, 0, 0, 64, 48));
            EXPECT_EQ(TextureRect(tex, 64, 48), ClipFrame(path, shape, frame)) << "frame " << frame;
        }
        video->NextFrame();
    }
    video->GoToFirstFrame();
    video->DecodeFrame();
    ASSERT_TRUE(video->CopyRect(device_, tex, 0, 0, 64, 48));
    EXPECT_EQ(TextureRect(tex, 64, 48), ClipFrame(path, shape, 1)) << "seeks within the block";
}

// Opens the same clip twice, first with its alpha and then with the alpha flag off, and compares
// both with one expected picture. The second way must change the top byte alone and keep the
// colour.
TEST_F(MovieServiceTest, AnAlphaClipKeepsItsAlphaUnlessNotAskedFor) {
    ClipShape shape;
    shape.alpha = true;
    const std::string path = Clip("alpha.bik", shape);
    std::vector<uint32_t> expected = ClipFrame(path, shape, 1);
    // Written in place, texels of alpha 0 come without colour (the alpha test).
    for (uint32_t& p : expected)
        if ((p >> 24) == 0) p = 0;
    const platform::TextureId tex = device_.CreateTexture(64, 48, platform::TexturePool::Default);
    {
        auto video = movies_->Open(path, {});
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(video->HasAlpha());
        video->DecodeFrame();
        ASSERT_TRUE(video->CopyRect(device_, tex, 0, 0, 64, 48));
        EXPECT_EQ(TextureRect(tex, 64, 48), expected);
        // Index 5 is x = 5 in the top row. Its alpha of 20 is neither 0 nor 255, so the texel
        // keeps its colour above and shows below that alpha was really replaced.
        EXPECT_EQ(device_.textures.Find(tex)->pixels[5] >> 24, 20u) << "alpha grows along x";
    }
    platform::VideoOpenFlags opaque;
    opaque.alpha = false;
    auto video = movies_->Open(path, opaque);
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->HasAlpha());
    video->DecodeFrame();
    ASSERT_TRUE(video->CopyRect(device_, tex, 0, 0, 64, 48));
    // The colour bits match those of the alpha picture while the alpha of 20 becomes 255, so the
    // colour is not darkened or blended on the way.
    EXPECT_EQ(device_.textures.Find(tex)->pixels[5], expected[5] | 0xFF000000u);
}

// Asks for 64 x 64 from a 64 x 48 picture, so the request covers the whole picture and runs past
// its bottom by 16 rows. The copy must take one texture lock each time, in either pool, and leave
// the extra rows alone. The second frame goes into textures that already hold the first, so old
// pixels must be fully replaced.
TEST_F(MovieServiceTest, AWholePictureIsConvertedStraightIntoALockedTexture) {
    const ClipShape shape;
    const std::string path = Clip("whole.bik", shape);
    auto video = movies_->Open(path, {});
    ASSERT_NE(video, nullptr);
    const platform::TextureId tile = device_.CreateTexture(64, 64, platform::TexturePool::Default);
    const platform::TextureId kept = device_.CreateTexture(64, 64, platform::TexturePool::Managed);
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        video->DecodeFrame();
        const std::vector<uint32_t> expected = ClipFrame(path, shape, frame);
        const int locks = device_.textures.locks;
        ASSERT_TRUE(video->CopyRect(device_, tile, 0, 0, 64, 64));
        EXPECT_EQ(device_.textures.locks, locks + 1);
        EXPECT_EQ(TextureRect(tile, 64, 48), expected);
        for (uint32_t p : TextureRect(tile, 64, 48)) ASSERT_EQ(p >> 24, 0xFFu) << "a picture without alpha is opaque";
        // The last texel is (63, 63), below the picture's 48 rows, and still has the zero it was
        // created with.
        EXPECT_EQ(device_.textures.Find(tile)->pixels.back(), 0u) << "below the picture stays clear";
        // A Managed texture too, in its kept copy.
        ASSERT_TRUE(video->CopyRect(device_, kept, 0, 0, 64, 64));
        EXPECT_EQ(device_.textures.locks, locks + 2);
        EXPECT_EQ(TextureRect(kept, 64, 48), expected);
        video->NextFrame();
    }
}

// swscale's vector code writes whole words past a row's end: nothing of the
// texture outside the picture may change, in the rows beside it or below it.
TEST_F(MovieServiceTest, AConvertedPictureWritesNothingOutsideItsRectangle) {
    constexpr uint32_t kUntouched = 0x12345678u;
    // None of these widths is a multiple of 8, so a row ends partway through an 8-pixel block,
    // where an overlong write would show.
    for (const int width : {22, 26, 30, 36}) {
        SCOPED_TRACE(width);
        ClipShape shape;
        shape.width = width;
        shape.height = 16;
        shape.frames = 2;
        shape.pixelFormat = "yuv420p";
        auto video = movies_->Open(Clip("yuv" + std::to_string(width) + ".bik", shape), {});
        ASSERT_NE(video, nullptr);
        video->DecodeFrame();
        for (const platform::TexturePool pool : {platform::TexturePool::Default, platform::TexturePool::Managed}) {
            const platform::TextureId tile = device_.CreateTexture(64, 64, pool);
            // A known value in every texel makes a stray write visible; with a cleared texture, a
            // stray zero would go unnoticed.
            const std::vector<uint32_t> fill(64 * 64, kUntouched);
            ASSERT_TRUE(device_.UpdateTexture(tile, 0, 0, 64, 64, fill.data(), 64));
            ASSERT_TRUE(video->CopyRect(device_, tile, 0, 0, 64, 64));
            const fake::FakeTexture* t = device_.textures.Find(tile);
            ASSERT_NE(t, nullptr);
            int changed = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    if ((x >= width || y >= 16) && t->pixels[size_t(y) * 64 + size_t(x)] != kUntouched) ++changed;
            EXPECT_EQ(changed, 0) << "texels outside the picture written";
        }
    }
}

// Requests are 32 x 32 each, but the lower tile starts at row 32 of 48, so 16 rows of it have a
// picture. The copy is cut to those rows and still succeeds, and the w and h of a case say how
// much to compare.
TEST_F(MovieServiceTest, ATileCopiesItsRectangleOfTheFrame) {
    const ClipShape shape;  // 64 x 48 in 32 x 32 tiles: the bottom row is cut
    const std::string path = Clip("tiles.bik", shape);
    auto video = movies_->Open(path, {});
    ASSERT_NE(video, nullptr);
    for (int i = 0; i < 4; ++i) {
        video->DecodeFrame();
        video->NextFrame();
    }
    // Four steps from frame 1 make frame 5 the current one. A frame from the middle of the clip
    // shows that tiles are cut from the current picture and not from the first.
    video->DecodeFrame();  // frame 5
    const std::vector<uint32_t> frame = ClipFrame(path, shape, 5);
    struct Case {
        int x, y, w, h;
    };
    for (const Case c : {Case{0, 0, 32, 32}, Case{32, 0, 32, 32}, Case{32, 32, 32, 16}}) {
        const platform::TextureId tex = device_.CreateTexture(32, 32, platform::TexturePool::Default);
        ASSERT_TRUE(video->CopyRect(device_, tex, c.x, c.y, 32, 32));
        EXPECT_EQ(TextureRect(tex, c.w, c.h), Rect(frame, 64, c.x, c.y, c.w, c.h)) << c.x << "," << c.y;
        if (c.h < 32) {
            EXPECT_EQ(device_.textures.Find(tex)->pixels.back(), 0u) << "below the picture stays clear";
        }
        EXPECT_EQ(device_.textures.Find(tex)->pixels[0] >> 24, 0xFFu);
    }
    EXPECT_FALSE(video->CopyRect(device_, 999, 0, 0, 32, 32)) << "no such texture";
}

TEST_F(MovieServiceTest, TheSoundTrackGoesToTheSoundOutput) {
    platform::FakeAudio audio;  // pulls the sound the way the mixer would
    audio.OpenOutput();
    // Set before Open, because the stream is made while the video opens: the next checks find it
    // there and started before any frame is decoded.
    movies_->SetSoundOutput(&audio);
    ClipShape shape;
    shape.sound = true;
    auto video = movies_->Open(Clip("sound.bik", shape), {});
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(audio.streams.size(), 1u);
    const platform::StreamId id = audio.streams.begin()->first;
    platform::PcmFeed* feed = audio.streams[id].feed;
    ASSERT_NE(feed, nullptr);
    EXPECT_TRUE(audio.streams[id].started);
    // Reading six frames of the clip brings their sound along with the pictures, which gives the
    // feed something to hand out.
    for (int i = 0; i < 6; ++i) {
        video->DecodeFrame();
        video->NextFrame();
    }
    std::vector<int16_t> out(4410);
    feed->Fill(out.data(), int(out.size()));
    int loud = 0;
    // Counts samples beyond 1000 either way. The buffer starts as zeros, so a feed that wrote
    // nothing or silence would count 0.
    for (int16_t s : out) loud += s > 1000 || s < -1000;
    EXPECT_GT(loud, 100) << "the tone reached the feed";
    video->SetVolume(0.0f);
    EXPECT_EQ(audio.streams[id].volume, 0.0f);
    video->Pause(true);
    EXPECT_TRUE(audio.streams[id].paused);
    // Destroying the video closes its stream, so the feed pointer taken above must not be used
    // after this.
    video.reset();
    EXPECT_TRUE(audio.streams.empty()) << "closed with the video";
}

}  // namespace
