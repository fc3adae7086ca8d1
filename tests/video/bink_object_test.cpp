// Video objects on the fake movie service and the recording device.
#include "video_object_fixture.h"

namespace {

// Plays short clips through CBinkObject on a fake movie service and a recording device, and checks
// which frame the object's texture tiles hold. The tests move the clock by hand, either directly
// or through the fixture's Frame helper, so playback is exact. The movie's current frame runs one
// ahead of the frame on show while playing, because a shown frame is followed by a step to the
// next. Later tests cover how files are opened, how tiles survive a lost device, hit testing, the
// stored loop flag and the sound volume.
TEST_F(VideoObjectTest, ANonLoopingVideoStopsOnItsLastFrameAndRewindShowsTheFirst) {
    CBinkObject video;
    OpenLoose(video);
    // Set explicitly because a video loops by default.
    video.loop = 0;
    EXPECT_EQ(video.imageWidth, 80);
    EXPECT_EQ(video.imageHeight, 40);
    // One tile is not enough for the 80 pixels of width, so the tests cover copying across a tile
    // border as well.
    EXPECT_EQ(video.tileSet->tileCount, 2);
    video.Draw();  // the first draw shows frame 1 at once
    EXPECT_TRUE(TilesShow(video, 1));
    // Four steps from frame 1 reach frame 5, the last of the clip.
    for (int i = 0; i < 4; ++i) Frame(video);
    EXPECT_TRUE(video.IsAtLastFrame());
    EXPECT_TRUE(TilesShow(video, 5));
    for (int i = 0; i < 5; ++i) {
        now += 100;
        // True reports the end. Later calls must repeat it and leave the last frame in the tiles.
        EXPECT_TRUE(video.AdvanceFrame(false)) << "finished, and stays finished";
    }
    EXPECT_TRUE(video.IsAtLastFrame());
    EXPECT_TRUE(TilesShow(video, 5));
    video.Rewind();
    EXPECT_FALSE(video.IsAtLastFrame());
    EXPECT_EQ(video.Video()->CurrentFrame(), 1);
    // Rewind fills the tiles itself; no draw comes between it and this check.
    EXPECT_TRUE(TilesShow(video, 1));
    EXPECT_EQ(device.textures.misuse, 0);
}

TEST_F(VideoObjectTest, ALoopingVideoNeverFinishesAndWraps) {
    CBinkObject video;
    OpenLoose(video);
    std::vector<int> shown;
    for (int i = 0; i < 12; ++i) {
        // The result is false on the wrap too, so a caller waiting for the end of a looping video
        // would wait forever.
        EXPECT_FALSE(video.AdvanceFrame(false));
        // Looks up which of the five frames the tiles hold. Twelve steps give two full rounds and
        // two frames more.
        for (int f = 1; f <= 5; ++f)
            if (TilesShow(video, f)) shown.push_back(f);
        now += 100;
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
}

TEST_F(VideoObjectTest, AnInvisibleVideoDoesNotAdvanceAndGoesOnWhereItStopped) {
    CBinkObject video;
    OpenLoose(video);
    Frame(video, 0);
    Frame(video);
    // Frames 1 and 2 have been shown, and the movie already stands on 3.
    EXPECT_EQ(video.Video()->CurrentFrame(), 3);
    video.Hide();
    // Time passes in these twenty steps, but a hidden video takes none of it into account.
    for (int i = 0; i < 20; ++i) Frame(video);
    EXPECT_EQ(video.Video()->CurrentFrame(), 3);
    video.Show();
    Frame(video);
    EXPECT_TRUE(TilesShow(video, 3));
    Frame(video);
    EXPECT_TRUE(TilesShow(video, 4)) << "one frame at a time, not a rush to catch up";
}

TEST_F(VideoObjectTest, PauseStopsTheVideoAndResumeGoesOn) {
    CBinkObject video;
    OpenLoose(video);
    Frame(video, 0);
    video.Pause();
    EXPECT_TRUE(video.paused);
    for (int i = 0; i < 10; ++i) Frame(video);
    // Frame 1 is on show and frame 2 is waiting; the ten steps must not use it up, so it is the
    // first to appear after Resume.
    EXPECT_EQ(video.Video()->CurrentFrame(), 2);
    video.Resume();
    EXPECT_FALSE(video.paused);
    Frame(video);
    EXPECT_TRUE(TilesShow(video, 2));
}

TEST_F(VideoObjectTest, ScenesPreloadFromTheArchiveAndMoviesStreamFromDisk) {
    const auto bytes = fake::EncodeClip(clip);
    // At this point the clip exists only in the archive, so a successful open proves that it came
    // from there.
    dir.Write("data/scenes.dat", PackedArchive({{"scenes\\node1\\clip.bik", std::string(bytes.begin(), bytes.end())}}));
    {
        CBinkObject video;
        ASSERT_TRUE(video.Create("scenes\\node1\\clip.bik"));
        ASSERT_EQ(movies.opens.size(), 1u);
        // A search limited to position 0 tests the beginning of the record: the clip was opened
        // from memory.
        EXPECT_EQ(movies.opens[0].rfind("memory ", 0), 0u) << movies.opens[0];
    }
    // The scope above has ended, and the object must have closed its movie with it.
    EXPECT_EQ(movies.liveVideos, 0);
    movies.opens.clear();
    LooseClip("scenes/node1/clip.bik", clip);
    CBinkObject movie;
    // Has to be set before Create, which chooses the source by it. The archive still holds a clip
    // of this name, so the tag decides and not which file exists.
    movie.typeTag = kTagMovie;
    ASSERT_TRUE(movie.Create("scenes\\node1\\clip.bik"));
    EXPECT_EQ(movies.opens, (std::vector<std::string>{"path scenes/node1/clip.bik"}));
}

TEST_F(VideoObjectTest, AVideoThatDoesNotOpenStaysAndDoesNothing) {
    CBinkObject video;
    EXPECT_FALSE(video.Create("scenes\\missing.bik"));
    // The name is kept after the failure.
    EXPECT_STREQ(video.name, "scenes\\missing.bik");
    video.Show();
    video.Rewind();
    video.Pause();
    // Without a movie Pause changes nothing, so the object does not claim to be paused.
    EXPECT_FALSE(video.paused);
    Frame(video);
    EXPECT_FALSE(video.IsAtLastFrame());
    // False means not finished, so a video that never opened does not report an end.
    EXPECT_FALSE(video.AdvanceFrame(true));
    EXPECT_TRUE(device.draws.TriangleCalls().empty());
    video.OnLostDevice();
    video.OnResetDevice();
}

TEST_F(VideoObjectTest, AnAlphaVideoHasAlphaTilesAndAnOpaqueOneOpaqueTiles) {
    // Changed before the clip is written and opened, because the object takes its tile format from
    // the movie when it opens.
    clip.alpha = true;
    CBinkObject video;
    OpenLoose(video);
    EXPECT_TRUE(video.alphaFlag);
    EXPECT_EQ(video.sourceFormat, platform::fmt::A8R8G8B8);
    video.Draw();
    EXPECT_TRUE(TilesShow(video, 1));
    // The alpha is the top byte of an A8R8G8B8 pixel.
    EXPECT_EQ(device.textures.Find(video.tileSet->tiles[0])->pixels[0] >> 24, 0x80u);
    const auto calls = device.draws.TriangleCalls();
    ASSERT_EQ(calls.size(), 2u) << "one quad a tile";
    EXPECT_EQ(calls[0].blend, platform::BlendMode::Alpha);
}

TEST_F(VideoObjectTest, TilesAreDynamicWhenTheDeviceAllowsAndManagedOtherwise) {
    CBinkObject video;
    OpenLoose(video);
    EXPECT_TRUE(video.dynamicTextures);
    EXPECT_EQ(device.textures.Find(video.tileSet->tiles[0])->pool, platform::TexturePool::Default);
    device.LoseDevice();
    device.Present();  // while lost the default pool refuses
    CBinkObject managed;
    LooseClip("scenes/other.bik", clip);
    // With the default pool refusing, creation falls back to the managed pool and still succeeds.
    ASSERT_TRUE(managed.Create("scenes\\other.bik"));
    EXPECT_FALSE(managed.dynamicTextures);
    EXPECT_EQ(device.textures.Find(managed.tileSet->tiles[1])->pool, platform::TexturePool::Managed);
    // No texture can be made from here on, in either pool. The file itself is fine, yet Create
    // fails and holds no movie.
    device.textures.createBudget = 0;
    CBinkObject none;
    EXPECT_FALSE(none.Create("scenes\\other.bik")) << "no texture at all";
    EXPECT_EQ(none.Video(), nullptr);
}

TEST_F(VideoObjectTest, ADeviceResetDuringPlaybackShowsAWholeFrameOnTheNextDraw) {
    CBinkObject video;
    OpenLoose(video);
    Frame(video, 0);
    Frame(video);
    device.LoseDevice();
    device.Present();
    video.OnLostDevice();
    // Cleared so that the next draw copies the whole held frame even though no new one is due.
    EXPECT_FALSE(video.firstFrameCopied);
    // The order matters: the object hears of the loss before the reset and of the reset after it,
    // when new tiles can be made.
    device.Reset(device.params);
    video.OnResetDevice();
    EXPECT_FALSE(TilesShow(video, 2)) << "new tiles start clear";
    video.Draw();  // the next frame is not due yet: the held frame fills the tiles
    EXPECT_TRUE(TilesShow(video, 2));
    EXPECT_TRUE(video.firstFrameCopied);
    Frame(video);
    EXPECT_TRUE(TilesShow(video, 3));
    EXPECT_EQ(device.textures.misuse, 0);
}

TEST_F(VideoObjectTest, UpdatesWhileTheDeviceIsLostSkipTheMissingTilesAndDoNotCountAsAWholeFrame) {
    CBinkObject video;
    OpenLoose(video);
    Frame(video, 0);
    device.LoseDevice();
    device.Present();
    video.OnLostDevice();
    // Playback goes on without tiles: frame 1 was shown before the loss, and three more steps
    // decode up to frame 4.
    for (int i = 0; i < 3; ++i) Frame(video);
    EXPECT_FALSE(video.firstFrameCopied);
    EXPECT_EQ(device.textures.misuse, 0) << "no copy into a tile that is gone";
    device.Reset(device.params);
    video.OnResetDevice();
    video.Draw();
    EXPECT_TRUE(video.firstFrameCopied);
    EXPECT_TRUE(TilesShow(video, 4)) << "the last decoded frame, whole";
}

TEST_F(VideoObjectTest, HitTestUsesTheVideoRectangle) {
    CBinkObject video;
    OpenLoose(video);
    // The fraction is dropped, so the left edge is 10. With 80 x 40 pixels the video covers x 10
    // to 89 and y 20 to 59; the far edges do not belong to it.
    video.position = {10.5f, 20.0f, 0.0f};
    EXPECT_TRUE(video.HitTest(10, 20, true, true));
    EXPECT_TRUE(video.HitTest(89, 59, true, true));
    EXPECT_FALSE(video.HitTest(90, 30, true, true));
    EXPECT_FALSE(video.HitTest(9, 30, true, true));
    video.Hide();
    EXPECT_FALSE(video.HitTest(20, 30, true, true));
    // With the last argument false a hidden video can be hit too.
    EXPECT_TRUE(video.HitTest(20, 30, true, false));
}

TEST_F(VideoObjectTest, TheRecordReadsTheLoopFlagAfterTheSpriteChunk) {
    LooseClip("scenes/clip.bik", clip);
    for (const uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        records::ObjectRecordWriter out;
        records::BaseRecord base;
        base.name = "scenes\\clip.bik";
        records::WriteBaseRecord(out, base);
        records::WriteSpriteChunk(out, {});
        // The flag is the last byte of this chunk, and both values are tried so that the default
        // cannot pass for a value read.
        out.Tag(kChunkBink).I16(1).U8(flag);
        CBinkObject video;
        auto file = objtest::RecordFile(out.Bytes());
        ASSERT_TRUE(video.Load(file.get()));
        EXPECT_EQ(video.loop, flag);
        // Load also opens the clip named in the base record.
        EXPECT_NE(video.Video(), nullptr);
    }
    // A record with neither a sprite chunk nor a video chunk still loads and leaves the loop flag
    // at its default.
    records::ObjectRecordWriter plain;
    records::BaseRecord base;
    base.name = "scenes\\clip.bik";
    records::WriteBaseRecord(plain, base);
    CBinkObject video;
    auto file = objtest::RecordFile(plain.Bytes());
    ASSERT_TRUE(video.Load(file.get()));
    EXPECT_EQ(video.loop, 1) << "looping unless the record says otherwise";
}

// Option 0 is silent. From 1 to 10 the expected value is 3200 x option + 767, so 5 gives 16767 and
// 10 gives the full 32767. Options outside 0 to 10 count as the nearer end. The function returns a
// fraction of full volume, hence the multiplication before comparing.
TEST(VideoVolumeTest, SoundOptionToVideoVolume) {
    struct Case {
        int option;
        int bink;
    };
    for (const Case c : {Case{0, 0}, Case{1, 3967}, Case{5, 16767}, Case{10, 32767}, Case{11, 32767}, Case{-3, 0}})
        EXPECT_NEAR(VideoVolumeForOption(c.option) * 32767.0f, float(c.bink), 0.01f) << c.option;
}

}  // namespace
