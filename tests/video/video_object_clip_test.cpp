// Video objects on the FFmpeg movie service, with clips ffmpeg makes at test
// time, drawn on the recording device: the tiles hold the clip's own frames.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bink_object.h"
#include "engine/file_cache.h"
#include "objects/object_fixture.h"
#include "platform/movie.h"
#include "platform/sdl_platform.h"
#include "platform/testing/scoped_services.h"
#include "support/archive_builder.h"
#include "video_clips.h"

namespace {

constexpr int kTile = 32;  // the 64 x 48 clip is two columns and two rows

// Tests steer playback through `now`: the movie service reads it through the lambda passed in the
// constructor, so adding to it makes the next frame due. LooseClip or ArchivedClip must run before
// any tile check, because both record the path from which ClipFrameOf decodes the expected frames.
// Those frames are kept, so a test compares against one clip only.
class VideoObjectClipTest : public objtest::ObjectTest {
protected:
    // The service must exist before its pointer goes into the installed set. The old gFileCache is
    // saved here, before a test can build a cache of its own.
    VideoObjectClipTest() {
        movies_ = platform::CreateSystemMovies([this] { return now; });
        withMovies_.emplace(platform::InstalledServicesWith(movies_.get()));
        previousCache_ = gFileCache;
        SetMaxTexture(kTile);
    }
    ~VideoObjectClipTest() override {
        // The cache goes first and the global is restored last, so nothing the cache's destruction
        // does to gFileCache can replace the saved pointer.
        cache_.reset();
        gFileCache = previousCache_;
    }

    // The clip as a loose file of the content folder; false when ffmpeg failed.
    bool LooseClip(const std::string& relative) {
        // Only this one subfolder is made, so `relative` has to name a file directly in it.
        dir.MakeFolder("scenes");
        path_ = (dir.path() / relative).string();
        return MakeClip(path_, shape);
    }

    // The clip packed into the scenes archive and nowhere else.
    bool ArchivedClip(const std::string& entry) {
        // The clip lies at the content root under another name, so opening `entry` cannot find it
        // as a loose file.
        path_ = (dir.path() / "made.bik").string();
        if (!MakeClip(path_, shape)) return false;
        const std::vector<uint8_t> bytes = ReadBytes(path_);
        dir.Write("data/scenes.dat", PackedArchive({{entry, std::string(bytes.begin(), bytes.end())}}));
        // Built after the archive is on disk, so the cache has something to find.
        cache_ = std::make_unique<CFileCache>();
        return true;
    }

    // Decodes the whole clip on the first call and answers later calls from memory. Frames count
    // from 1; a number outside the clip, or a failed decode, gives the empty vector, which
    // TilesShow treats as a mismatch.
    const std::vector<uint32_t>& ClipFrameOf(int frame) {
        // Static, because a reference to it is returned.
        static const std::vector<uint32_t> kNone;
        if (frames_.empty()) frames_ = AllClipFrames(path_, shape);
        return frame >= 1 && size_t(frame) <= frames_.size() ? frames_[size_t(frame - 1)] : kNone;
    }

    // Every tile holds its rectangle of the clip's frame `frame`.
    bool TilesShow(const CBinkObject& video, int frame) {
        const std::vector<uint32_t>& want = ClipFrameOf(frame);
        const TileSet* set = video.tileSet;
        // An empty expectation must fail here: a decode that did not work would otherwise be
        // indexed below. The loops also rely on exactly four tiles.
        if (want.empty() || set == nullptr || set->tiles.size() != 4) return false;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column) {
                const fake::FakeTexture* t = device.textures.Find(set->tiles[size_t(row * 2 + column)]);
                if (t == nullptr || t->lost) return false;
                // The bottom row holds only 48 - 32 = 16 lines of picture; the texels below them
                // are not compared.
                const int h = row == 0 ? kTile : shape.height - kTile;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < kTile; ++x) {
                        const uint32_t got = t->pixels[size_t(y * t->width + x)];
                        // The tile's corner plus the position inside it, in the clip's own
                        // 64-pixel rows: row 1, column 1, x = y = 0 is want[32 * 64 + 32], element
                        // 2080. The comparison is exact, since the clip is lossless.
                        const uint32_t expected =
                            want[size_t(row * kTile + y) * size_t(shape.width) + size_t(column * kTile + x)];
                        if (got != expected) return false;
                    }
            }
        return true;
    }

    // The frame among the clip's that the tiles show, or 0.
    int ShownFrame(const CBinkObject& video) {
        // Frames are tried in order, so the lowest match wins if two look alike. A 0 also covers
        // lost tiles and a failed decode.
        for (int f = 1; f <= shape.frames; ++f)
            if (TilesShow(video, f)) return f;
        return 0;
    }

    // One frame of the game at the clip's rate.
    void Frame(CBinkObject& video) {
        // The clock moves before Update, so the object finds the next frame due: 100 ms is one
        // frame at 10 a second, the same step as the 0.1 s passed on.
        now += 100;
        video.Update(0.1f);
        video.Draw();
    }

    ClipShape shape;  // 64 x 48, 12 frames at 10 a second
    uint64_t now = 1000;

private:
    std::unique_ptr<platform::MovieService> movies_;
    // Declared after movies_ and so destroyed before it, while the service it points to still
    // exists.
    std::optional<platform::ScopedServices> withMovies_;
    std::unique_ptr<CFileCache> cache_;
    CFileCache* previousCache_ = nullptr;
    std::string path_;
    std::vector<std::vector<uint32_t>> frames_;
};

TEST_F(VideoObjectClipTest, ANonLoopingClipStopsOnItsLastFrameAndRewindShowsTheFirst) {
    ASSERT_TRUE(LooseClip("scenes/clip.bik"));
    CBinkObject video;
    ASSERT_TRUE(video.Create("scenes\\clip.bik"));
    video.loop = 0;
    video.Show();
    EXPECT_EQ(video.imageWidth, 64);
    EXPECT_EQ(video.imageHeight, 48);
    video.Draw();
    EXPECT_EQ(ShownFrame(video), 1);
    // Eleven steps lead from frame 1 to frame 12.
    for (int i = 1; i < shape.frames; ++i) Frame(video);
    EXPECT_TRUE(video.IsAtLastFrame());
    EXPECT_EQ(ShownFrame(video), shape.frames);
    for (int i = 0; i < 5; ++i) {
        // The clock keeps running past the end, so a clip that wrapped or moved on would show
        // another frame below.
        now += 100;
        EXPECT_TRUE(video.AdvanceFrame(false)) << "finished, and stays finished";
    }
    EXPECT_TRUE(video.IsAtLastFrame());
    EXPECT_EQ(ShownFrame(video), shape.frames);
    video.Rewind();
    EXPECT_FALSE(video.IsAtLastFrame());
    // There is no Draw after Rewind, so Rewind itself has to put the first frame into the tiles.
    EXPECT_EQ(ShownFrame(video), 1);
    EXPECT_EQ(device.textures.misuse, 0);
}

// `loop` is left as Create set it: looping is expected without asking for it.
TEST_F(VideoObjectClipTest, ALoopingClipNeverFinishesAndWraps) {
    ASSERT_TRUE(LooseClip("scenes/clip.bik"));
    CBinkObject video;
    ASSERT_TRUE(video.Create("scenes\\clip.bik"));
    video.Show();
    std::vector<int> shown;
    for (int i = 0; i < 15; ++i) {
        // The first call comes before the clock has moved and shows frame 1; the clock steps after
        // each reading, so call 13 is the first after the wrap.
        EXPECT_FALSE(video.AdvanceFrame(i == 0));
        shown.push_back(ShownFrame(video));
        now += 100;
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}));
    EXPECT_FALSE(video.IsAtLastFrame());
}

TEST_F(VideoObjectClipTest, AnInvisibleClipDoesNotAdvance) {
    ASSERT_TRUE(LooseClip("scenes/clip.bik"));
    CBinkObject video;
    ASSERT_TRUE(video.Create("scenes\\clip.bik"));
    video.Show();
    video.Draw();
    Frame(video);
    Frame(video);
    EXPECT_EQ(ShownFrame(video), 3);
    video.Hide();
    // Twenty steps are 2000 ms, longer than the whole 1200 ms clip. Showing frame 4 afterwards
    // proves that hidden time is neither played nor caught up.
    for (int i = 0; i < 20; ++i) Frame(video);
    EXPECT_EQ(ShownFrame(video), 3);
    video.Show();
    Frame(video);
    EXPECT_EQ(ShownFrame(video), 4) << "on where it stopped";
}

TEST_F(VideoObjectClipTest, AClipInTheArchiveOpensFromMemory) {
    ASSERT_TRUE(ArchivedClip("scenes\\node1\\clip.bik"));
    CBinkObject video;
    ASSERT_TRUE(video.Create("scenes\\node1\\clip.bik")) << "no loose file: only the archive holds it";
    video.Show();
    video.Draw();
    EXPECT_EQ(ShownFrame(video), 1);
    for (int i = 0; i < 4; ++i) Frame(video);
    EXPECT_EQ(ShownFrame(video), 5);
}

TEST_F(VideoObjectClipTest, DeviceLossDuringPlaybackEndsWithAWholeFrameOnTheNextDraw) {
    ASSERT_TRUE(LooseClip("scenes/clip.bik"));
    CBinkObject video;
    ASSERT_TRUE(video.Create("scenes\\clip.bik"));
    video.Show();
    video.Draw();
    Frame(video);

    // Lost and reset between two frames.
    device.LoseDevice();
    device.Present();
    video.OnLostDevice();
    device.Reset(device.params);
    video.OnResetDevice();
    // The clock has not moved since frame 2, so this Draw must refill the tiles from the frame
    // already held, not from a newly decoded one.
    video.Draw();
    EXPECT_EQ(ShownFrame(video), 2) << "the held frame, whole, over the new tiles";

    // Lost for several updates before the reset.
    device.LoseDevice();
    device.Present();
    video.OnLostDevice();
    // Updates go on decoding while the device is lost, from frame 2 to frame 5, but nothing can
    // reach the tiles; firstFrameCopied stays false until the Draw after the reset.
    for (int i = 0; i < 3; ++i) Frame(video);
    EXPECT_FALSE(video.firstFrameCopied);
    device.Reset(device.params);
    video.OnResetDevice();
    video.Draw();
    EXPECT_TRUE(video.firstFrameCopied);
    EXPECT_EQ(ShownFrame(video), 5) << "the last decoded frame, whole";
    Frame(video);
    EXPECT_EQ(ShownFrame(video), 6);
    EXPECT_EQ(device.textures.misuse, 0);
}

}  // namespace
