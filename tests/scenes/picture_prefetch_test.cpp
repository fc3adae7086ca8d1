// Pictures decoded ahead on worker threads: the queue on its own, and scene
// groups read with it, which must come out as they do decoded in place.
#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim.h"
#include "engine/bink_object.h"
#include "engine/picture_prefetch.h"
#include "engine/sprite.h"
#include "fake/fake_movies.h"
#include "platform/cores.h"
#include "runtime/loader.h"
#include "scene_fixture.h"
#include "support/archive_builder.h"
#include "support/scoped_env.h"

namespace {

using records::SceneFileWriter;
using scenetest::Base;
using Taken = CPicturePrefetch::Taken;

// The fake decoder, also saying which threads decoded.
class ThreadNotingDecoder : public fake::FakeImageDecoder {
public:
    bool Decode(const uint8_t* data, size_t size, platform::ImageType type, platform::Image& image) override {
        {
            const std::lock_guard lock(mutex_);
            threads.insert(std::this_thread::get_id());
        }
        return FakeImageDecoder::Decode(data, size, type, image);
    }
    std::set<std::thread::id> threads;

private:
    std::mutex mutex_;
};

class PicturePrefetchTest : public scenetest::SceneTest {
protected:
    // A picture of `side` x `side` texels of one colour; its file's bytes.
    size_t Picture(const std::string& path, uint32_t argb, int side = 8) {
        WritePicture(path, side, side, true, argb);
        return fake::EncodeFakeImage(side, side, true, argb).size();
    }
    void Queue(CPicturePrefetch& prefetch, const std::string& path) {
        char buffer[260];
        std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
        prefetch.Add(path.c_str(), platform::ImageType::Png, PictureBytes(buffer));
    }
    // Waits (bounded) until the workers have decoded `count` pictures.
    static bool AwaitDecoded(const CPicturePrefetch& prefetch, int count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (prefetch.DecodedAhead() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return prefetch.DecodedAhead() >= count;
    }
    uint32_t FirstTexel(const TileSet* set) {
        std::vector<uint32_t> texels;
        int w = 0, h = 0;
        if (set == nullptr || set->tiles.empty() || !device.ReadTexture(set->tiles[0], texels, w, h)) return 0;
        return texels.empty() ? 0 : texels[0];
    }

    // The group "g" of the scenes g_a and g_b: the sprites of pics/a0.png up
    // to pics/a<pictures - 1>.png, the first half in g_a, the rest in g_b.
    void WriteGroupOfTwo(int pictures) {
        SceneFileWriter a, b;
        a.Name("scenes\\g\\g_a.vlm");
        b.Name("scenes\\g\\g_b.vlm");
        for (int i = 0; i < pictures; ++i)
            (i < pictures / 2 ? a : b).Sprite(Base("pics\\a" + std::to_string(i) + ".png"));
        a.Done();
        b.Done();
        WriteScenes({File("scenes\\g\\g_a.vlm", a), File("scenes\\g\\g_b.vlm", b)});
    }

    ThreadNotingDecoder noting;
    platform::ScopedServices withNoting{platform::InstalledServicesWith(&noting)};
};

TEST_F(PicturePrefetchTest, WorkersDecodeTheQueueAndTakesFollowItsOrder) {
    Picture("a.png", 0xFFFF0000u, 4);
    Picture("b.png", 0xFF00FF00u, 6);
    Picture("c.png", 0xFF0000FFu, 8);
    Picture("bad.png", 0xFF000000u);
    dir.Write("bad.png", "FIMG but cut short");
    CPicturePrefetch prefetch;
    EXPECT_EQ(gPicturePrefetch, &prefetch);
    for (const char* path : {"a.png", "b.png", "bad.png", "c.png", "C.PNG"}) Queue(prefetch, path);
    ASSERT_TRUE(AwaitDecoded(prefetch, 4));
    EXPECT_EQ(noting.threads.count(std::this_thread::get_id()), 0u);

    platform::Image image;
    // Taking b drops a, which the real read did not ask for.
    ASSERT_EQ(prefetch.Take("b.png", image), Taken::Decoded);
    EXPECT_EQ(image.info.width, 6);
    EXPECT_EQ(image.pixels.at(0), 0xFF00FF00u);
    EXPECT_EQ(prefetch.Take("a.png", image), Taken::NotQueued);
    EXPECT_EQ(prefetch.Take("BAD.PNG", image), Taken::Failed);
    // The same picture queued twice is decoded once: its second sprite
    // shares the first one's tiles.
    EXPECT_EQ(prefetch.Take("c.png", image), Taken::Decoded);
    EXPECT_EQ(image.info.width, 8);
    EXPECT_EQ(prefetch.Take("c.png", image), Taken::NotQueued);
    EXPECT_EQ(prefetch.DecodedAhead(), 4);
    EXPECT_EQ(prefetch.Take("other.png", image), Taken::NotQueued);
}

TEST_F(PicturePrefetchTest, LimitsHoldBackTheWorkersWithoutEverBlockingATake) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back("p" + std::to_string(i) + ".png");
        Picture(paths.back(), 0xFF000000u | uint32_t(i));
    }
    // One decoded picture held at a time: the workers wait for each take,
    // and a picture no worker has started is decoded by the take itself.
    CPicturePrefetch::Limits limits;
    limits.threads = 2;
    limits.heldBytes = 1;
    CPicturePrefetch prefetch(limits);
    for (const std::string& path : paths) Queue(prefetch, path);
    platform::Image image;
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(prefetch.Take(paths[size_t(i)].c_str(), image), Taken::Decoded) << i;
        EXPECT_EQ(image.pixels.at(0), 0xFF000000u | uint32_t(i));
    }
}

TEST_F(PicturePrefetchTest, WorkIsLeftCleanlyWhenThePrefetchGoes) {
    for (int i = 0; i < 40; ++i) Picture("q" + std::to_string(i) + ".png", 0xFFFFFFFFu, 64);
    {
        CPicturePrefetch prefetch;
        for (int i = 0; i < 40; ++i) Queue(prefetch, "q" + std::to_string(i) + ".png");
    }
    EXPECT_EQ(gPicturePrefetch, nullptr);
}

// While a worker decodes the picture asked for, the take decodes the queued
// pictures after it instead of standing idle.
TEST_F(PicturePrefetchTest, ATakeWaitingForAWorkerDecodesThePicturesAfterIt) {
    constexpr uint32_t kSlow = 0xFF000001u, kNext = 0xFF000002u, kLast = 0xFF000003u;
    // A worker's decode of the slow picture waits (bounded) until this thread
    // has decoded the last one.
    class GatedDecoder : public fake::FakeImageDecoder {
    public:
        bool Decode(const uint8_t* data, size_t size, platform::ImageType type, platform::Image& image) override {
            std::unique_lock lock(mutex_);
            const bool ok = FakeImageDecoder::Decode(data, size, type, image);
            const uint32_t colour = ok ? image.pixels.at(0) : 0;
            decodedOn[colour] = std::this_thread::get_id();
            if (colour == kSlow && std::this_thread::get_id() != main) {
                slowStarted = true;
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::seconds(2), [this] { return released; });
            }
            if (colour == kLast) {
                released = true;
                changed_.notify_all();
            }
            return ok;
        }
        bool DecodesOnAnyThread() const override { return true; }
        bool AwaitSlowStarted() {
            std::unique_lock lock(mutex_);
            return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return slowStarted; });
        }
        const std::thread::id main = std::this_thread::get_id();
        std::map<uint32_t, std::thread::id> decodedOn;

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        bool slowStarted = false, released = false;
    } gated;
    const platform::ScopedServices withGated{platform::InstalledServicesWith(&gated)};
    Picture("slow.png", kSlow);
    Picture("next.png", kNext);
    Picture("last.png", kLast);
    CPicturePrefetch::Limits limits;
    limits.threads = 1;
    CPicturePrefetch prefetch(limits);
    for (const char* path : {"slow.png", "next.png", "last.png"}) Queue(prefetch, path);
    ASSERT_TRUE(gated.AwaitSlowStarted());

    platform::Image image;
    ASSERT_EQ(prefetch.Take("slow.png", image), Taken::Decoded);
    EXPECT_EQ(image.pixels.at(0), kSlow);
    ASSERT_EQ(prefetch.Take("next.png", image), Taken::Decoded);
    EXPECT_EQ(image.pixels.at(0), kNext);
    ASSERT_EQ(prefetch.Take("last.png", image), Taken::Decoded);
    EXPECT_EQ(image.pixels.at(0), kLast);
    EXPECT_NE(gated.decodedOn.at(kSlow), gated.main);
    EXPECT_EQ(gated.decodedOn.at(kNext), gated.main);
    EXPECT_EQ(gated.decodedOn.at(kLast), gated.main);
}

// A worker takes the largest queued picture first, so that the long decodes
// start early; a take that waits decodes the smallest, so that it is soon
// back to its own work.
TEST_F(PicturePrefetchTest, WorkersDecodeTheLargestFirstAndAWaitingTakeTheSmallest) {
    constexpr uint32_t kFirst = 0xFF000001u;
    // The worker's first decode waits (bounded) until this thread has
    // decoded one picture; every decode is noted in order, with its thread.
    class OrderingDecoder : public fake::FakeImageDecoder {
    public:
        bool Decode(const uint8_t* data, size_t size, platform::ImageType type, platform::Image& image) override {
            const bool ok = FakeImageDecoder::Decode(data, size, type, image);
            const bool onMain = std::this_thread::get_id() == main;
            {
                const std::lock_guard lock(mutex_);
                (onMain ? byMain : byWorker).push_back(ok ? image.info.width : 0);
            }
            if (ok && image.pixels.at(0) == kFirst && !onMain) {
                firstStarted = true;
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (MainDecodes() == 0 && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return ok;
        }
        bool DecodesOnAnyThread() const override { return true; }
        size_t MainDecodes() {
            const std::lock_guard lock(mutex_);
            return byMain.size();
        }
        const std::thread::id main = std::this_thread::get_id();
        std::atomic<bool> firstStarted{false};
        std::vector<int> byMain, byWorker;  // the widths decoded, in order

    private:
        std::mutex mutex_;
    } ordering;
    const platform::ScopedServices withOrdering{platform::InstalledServicesWith(&ordering)};
    Picture("first.png", kFirst, 5);
    // Queued smallest first: their files grow with their side.
    const int sides[] = {2, 4, 16, 9, 3};
    for (const int side : sides) Picture("p" + std::to_string(side) + ".png", 0xFF00FF00u, side);
    CPicturePrefetch::Limits limits;
    limits.threads = 1;
    CPicturePrefetch prefetch(limits);
    Queue(prefetch, "first.png");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ordering.firstStarted && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(ordering.firstStarted);
    for (const int side : sides) Queue(prefetch, "p" + std::to_string(side) + ".png");

    platform::Image image;
    ASSERT_EQ(prefetch.Take("first.png", image), Taken::Decoded);
    ASSERT_TRUE(AwaitDecoded(prefetch, 6));
    ASSERT_FALSE(ordering.byMain.empty());
    EXPECT_EQ(ordering.byMain.front(), 2);
    // What the take left, the worker decoded largest first.
    std::vector<int> left(ordering.byWorker.begin() + 1, ordering.byWorker.end());
    EXPECT_TRUE(std::is_sorted(left.rbegin(), left.rend())) << ::testing::PrintToString(ordering.byWorker);
    EXPECT_EQ(ordering.byMain.size() + left.size(), 5u);
    if (!left.empty()) {
        EXPECT_EQ(left.front(), 16);
    }
}

// Tiles made ahead, counted, and on which threads.
std::atomic<int> gMadeAhead{0};
std::set<std::thread::id> gMadeOn;
bool CountedCutAhead(const char* path, const platform::Image& image, TileSet& tiles) {
    gMadeOn.insert(std::this_thread::get_id());
    const bool made = CSprite::CutAhead(path, image, tiles);
    if (made) ++gMadeAhead;
    return made;
}

// While a worker decodes the picture asked for, the take makes the textures
// of the pictures after it that are decoded already, on its own thread; they
// are then taken made, with the texels a cut of the decoded picture gives.
TEST_F(PicturePrefetchTest, ATakeWaitingForAWorkerMakesTheTilesOfPicturesDecodedAfterIt) {
    constexpr uint32_t kSlow = 0xFF000001u, kNext = 0xFF00FF02u, kLast = 0xFF0000F3u;
    // A worker's decode of the slow picture waits (bounded) until the tiles
    // of the two others are made.
    class GatedDecoder : public fake::FakeImageDecoder {
    public:
        bool Decode(const uint8_t* data, size_t size, platform::ImageType type, platform::Image& image) override {
            const bool ok = FakeImageDecoder::Decode(data, size, type, image);
            if (ok && image.pixels.at(0) == kSlow && std::this_thread::get_id() != main) {
                slowStarted = true;
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (gMadeAhead.load() < 2 && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return ok;
        }
        bool DecodesOnAnyThread() const override { return true; }
        const std::thread::id main = std::this_thread::get_id();
        std::atomic<bool> slowStarted{false};
    } gated;
    const platform::ScopedServices withGated{platform::InstalledServicesWith(&gated)};
    Picture("slow.png", kSlow);
    Picture("next.png", kNext, 40);
    Picture("last.png", kLast, 3);
    gMadeAhead = 0;
    gMadeOn.clear();
    CPicturePrefetch::Limits limits;
    limits.threads = 2;
    CPicturePrefetch prefetch(limits);
    prefetch.MakeTilesWith(&CountedCutAhead);
    for (const char* path : {"slow.png", "next.png", "last.png"}) Queue(prefetch, path);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!gated.slowStarted && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(gated.slowStarted);

    platform::Image image;
    TileSet slow, next, last;
    ASSERT_EQ(prefetch.Take("slow.png", image, &slow), Taken::Decoded);
    EXPECT_EQ(image.pixels.at(0), kSlow);
    EXPECT_EQ(gMadeAhead.load(), 2);
    EXPECT_EQ(gMadeOn, std::set<std::thread::id>{std::this_thread::get_id()});
    ASSERT_EQ(prefetch.Take("next.png", image, &next), Taken::Made);
    ASSERT_EQ(prefetch.Take("last.png", image, &last), Taken::Made);
    // Laid out as the cut of a decoded picture lays it out: 40 wide takes a
    // 64 tile, whose texture is only as wide as the part needs.
    EXPECT_EQ(next.pictureWidth, 40);
    EXPECT_EQ(next.tileSize, 64);
    EXPECT_EQ(next.tileCount, 1);
    EXPECT_EQ(FirstTexel(&next), kNext);
    EXPECT_EQ(last.pictureWidth, 3);
    EXPECT_EQ(FirstTexel(&last), kLast);
}

// A group read with its pictures decoded ahead gives what decoding in place
// gives: the same pictures on the same objects, each decoded once, an
// animation ended at its damaged frame, one video opened, one log line for
// a scene over the object limit.
TEST_F(PicturePrefetchTest, AGroupReadsTheSameWithPicturesDecodedAhead) {
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int i = 0; i < 4; ++i) Picture("pics/a" + std::to_string(i) + ".png", colours[i]);
    Picture("pics/walk01.png", 0xFF112233u);
    Picture("pics/walk02.png", 0xFF000000u);
    dir.Write("pics/walk02.png", "FIMG damaged");
    Picture("pics/walk03.png", 0xFF445566u);
    Picture("pics/after.png", 0xFF778899u);
    Picture("pics/b0.png", 0xFFABCDEFu);
    Picture("pics/c0.png", 0xFF13579Bu);
    const auto clip = fake::EncodeClip({});
    WriteArchive("video", {{"video\\clip.bik", std::string(clip.begin(), clip.end())}});

    SceneFileWriter a;
    a.Name("scenes\\g\\g_a.vlm");
    for (int i = 0; i < 4; ++i) a.Sprite(Base("pics\\a" + std::to_string(i) + ".png"));
    a.Anim(Base("pics\\walk01.png")).Sprite(Base("pics\\after.png")).Bink(Base("video\\clip.bik"));
    a.Sprite(Base("pics\\a0.png")).Done();
    SceneFileWriter b;
    b.Name("scenes\\g\\g_b.vlm").Sprite(Base("pics\\b0.png")).Done();
    SceneFileWriter c;
    c.Name("scenes\\g\\g_c.vlm").Preload(0).Sprite(Base("pics\\c0.png")).Done();
    // Over the object limit: refused, and said once.
    SceneFileWriter full;
    for (int i = 0; i < 1001; ++i) {
        records::ObjectRecordWriter record;
        records::WriteBaseRecord(record, Base("o" + std::to_string(i)), 1);
        full.Object(kTagPath, record);
    }
    full.Done();
    WriteScenes({File("scenes\\g\\g_a.vlm", a), File("scenes\\g\\g_b.vlm", b), File("scenes\\g\\g_c.vlm", c),
                 File("scenes\\g\\g_full.vlm", full)});

    fake::FakeMovies movies;
    const platform::ScopedServices withMovies{platform::InstalledServicesWith(&movies)};
    const ScopedEnv debugLog("VELMORA_DEBUG_LOG", "1");

    struct Read {
        std::map<std::string, std::vector<uint32_t>> texels;  // scene/object: first texel of each frame
        int decodes = 0;
        std::vector<std::string> opens;
        std::string log;
        bool onOtherThreads = false;
    };
    auto read = [&](bool ahead, platform::TexelOrder order) {
        device.SetTexelOrder(order);
        noting.anyThread = ahead;
        noting.decodeCalls = 0;
        noting.threads.clear();
        movies.opens.clear();
        Read result;
        ::testing::internal::CaptureStderr();
        {
            CLoader loader;
            loader.SwitchScene("g_a", 1);
            for (int i = 0; i < 40 && loader.loadState != 0; ++i) loader.Update(0.125f);
            loader.SwitchScene("g_c", 1);
            for (CScene* scene : loader.scenes) {
                for (CGameObject* object : scene->Objects()) {
                    auto* sprite = dynamic_cast<CSprite*>(object);
                    if (sprite == nullptr || dynamic_cast<CBinkObject*>(object) != nullptr) continue;
                    std::vector<uint32_t>& frames = result.texels[scene->BaseName() + "/" + sprite->name];
                    if (auto* anim = dynamic_cast<CAnim*>(object)) {
                        for (const auto& frame : anim->frames) frames.push_back(FirstTexel(frame.tiles.get()));
                    } else if (sprite->tileSet != nullptr) {
                        frames.push_back(FirstTexel(sprite->tileSet));
                    }
                }
            }
        }
        result.log = ::testing::internal::GetCapturedStderr();
        result.decodes = noting.decodeCalls;
        result.opens = movies.opens;
        result.onOtherThreads = noting.threads.size() > noting.threads.count(std::this_thread::get_id());
        return result;
    };

    const Read inPlace = read(false, platform::TexelOrder::Bgra);
    const Read ahead = read(true, platform::TexelOrder::Bgra);
    EXPECT_FALSE(inPlace.onOtherThreads);
    EXPECT_EQ(ahead.texels, inPlace.texels);
    // Decoded in the device's other order, ahead or in place: the same texels.
    EXPECT_EQ(read(true, platform::TexelOrder::Rgba).texels, inPlace.texels);
    EXPECT_EQ(read(false, platform::TexelOrder::Rgba).texels, inPlace.texels);
    device.SetTexelOrder(platform::TexelOrder::Bgra);
    // The frame after the damaged one may have been decoded before the real
    // read found the damage.
    EXPECT_GE(ahead.decodes, inPlace.decodes);
    EXPECT_LE(ahead.decodes, inPlace.decodes + 1);
    EXPECT_TRUE(ahead.onOtherThreads || ahead.decodes == inPlace.decodes);
    EXPECT_EQ(ahead.opens, inPlace.opens);
    auto limitLines = [](const std::string& log) {
        size_t lines = 0;
        for (size_t at = 0; (at = log.find("Max objects per scene exceeded", at)) != std::string::npos; ++at) ++lines;
        return lines;
    };
    EXPECT_EQ(limitLines(inPlace.log), 1u);
    EXPECT_EQ(limitLines(ahead.log), 1u);

    // What both read: every picture on its object, the animation stopped at
    // its damaged frame, the unpreloaded scene read when it was asked for.
    ASSERT_EQ(inPlace.texels.count("g_a/pics\\a3.png"), 1u);
    EXPECT_EQ(inPlace.texels.at("g_a/pics\\a3.png"), std::vector<uint32_t>{0xFFFFFF00u});
    EXPECT_EQ(inPlace.texels.at("g_a/pics\\walk01.png"), std::vector<uint32_t>{0xFF112233u});
    EXPECT_EQ(inPlace.texels.at("g_a/pics\\after.png"), std::vector<uint32_t>{0xFF778899u});
    EXPECT_EQ(inPlace.texels.at("g_b/pics\\b0.png"), std::vector<uint32_t>{0xFFABCDEFu});
    EXPECT_EQ(inPlace.texels.at("g_c/pics\\c0.png"), std::vector<uint32_t>{0xFF13579Bu});
    // a0 once (its two sprites share the tiles), walk01, walk02 (damaged),
    // after, b0, c0.
    EXPECT_EQ(inPlace.decodes, 9);
    EXPECT_EQ(inPlace.opens.size(), 1u);
}

// The dry read only finds where an archived picture lies; the worker that
// decodes it reads it. A picture whose bytes the worker cannot read (its
// archive cut short since it was opened) is read by the real read as any
// picture is, from wherever that finds it: here, the loose file beside it.
TEST_F(PicturePrefetchTest, ArchivedPicturesAreReadByTheirWorkersAndAFailedReadIsLeftToTheRealRead) {
    auto encoded = [](uint32_t argb) {
        const auto bytes = fake::EncodeFakeImage(8, 8, true, argb);
        return std::string(bytes.begin(), bytes.end());
    };
    WriteArchive("pics", {{"pics\\a.png", encoded(0xFFFF0000u)}, {"pics\\b.png", encoded(0xFF0000FFu)}});
    Picture("pics/b.png", 0xFF00FF00u);
    char a[] = "pics\\a.png", b[] = "pics\\b.png";
    PictureBytes locatedA = PictureBytes::Located(a), locatedB = PictureBytes::Located(b);
    ArchivedFile whereA, whereB;
    ASSERT_TRUE(cache.LocateFile(a, whereA));
    ASSERT_TRUE(cache.LocateFile(b, whereB));
    // Not read yet, but its size known, as the queue's limit needs.
    EXPECT_EQ(locatedA.Data(), nullptr);
    EXPECT_EQ(locatedA.Size(), whereA.size);
    ASSERT_LE(whereA.offset + whereA.size, whereB.offset);
    std::filesystem::resize_file(std::filesystem::path("data") / "pics.dat", whereB.offset);

    {
        CPicturePrefetch prefetch;
        prefetch.Add(a, platform::ImageType::Png, std::move(locatedA));
        prefetch.Add(b, platform::ImageType::Png, std::move(locatedB));
        ASSERT_TRUE(AwaitDecoded(prefetch, 2));
        EXPECT_EQ(noting.decodeCalls, 1);
        EXPECT_EQ(noting.threads.count(std::this_thread::get_id()), 0u);
        CSprite fromWorker, readAgain;
        ASSERT_TRUE(fromWorker.Create(a));
        EXPECT_EQ(FirstTexel(fromWorker.tileSet), 0xFFFF0000u);
        ASSERT_TRUE(readAgain.Create(b));
        EXPECT_EQ(FirstTexel(readAgain.tileSet), 0xFF00FF00u);
    }
    // As a read in place finds it.
    CSprite inPlace;
    ASSERT_TRUE(inPlace.Create(b));
    EXPECT_EQ(FirstTexel(inPlace.tileSet), 0xFF00FF00u);
}

// A picture decoded ahead comes with the survey of its texels, which each of
// its tiles is marked from; a picture decoded in place after it, of the
// same size, is not marked from that survey.
TEST_F(PicturePrefetchTest, TilesAreMarkedFromTheSurveyOfTheirOwnPicture) {
    device.SetMaxTextureSize(32, 32);
    Picture("ahead.png", 0xFFFF0000u, 40);
    Picture("in_place.png", 0x80FF0000u, 40);
    CPicturePrefetch prefetch;
    Queue(prefetch, "ahead.png");
    ASSERT_TRUE(AwaitDecoded(prefetch, 1));
    CSprite ahead, inPlace;
    ASSERT_TRUE(ahead.Create("ahead.png"));
    EXPECT_EQ(device.surveyedUploads, 4);
    ASSERT_TRUE(inPlace.Create("in_place.png"));
    EXPECT_EQ(device.surveyedUploads, 4);
    EXPECT_EQ(device.wrongSurveys, 0);
    ASSERT_NE(inPlace.tileSet, nullptr);
    ASSERT_EQ(inPlace.tileSet->tiles.size(), 4u);
    EXPECT_EQ(FirstTexel(inPlace.tileSet), 0x80FF0000u);
}

// Behind a loading screen the group's pictures are decoded while it fades
// in; a sprite made meanwhile decodes its own picture, even one of the
// group's, and the group still reads each picture as decoding in place does.
TEST_F(PicturePrefetchTest, ALoadingScreensGroupIsDecodedWhileItFadesIn) {
    if (!CPicturePrefetch::Possible()) GTEST_SKIP() << "one core";
    Picture("interface/loading.png", 0xFF101010u);
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int i = 0; i < 4; ++i) Picture("pics/a" + std::to_string(i) + ".png", colours[i]);
    WriteGroupOfTwo(4);
    noting.anyThread = true;

    CLoader loader;
    loader.SwitchScene("g_a", 1);
    ASSERT_EQ(loader.loadState, 1);
    // The four and the loading picture, before any update of the fade.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (noting.decodeCalls < 5 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(noting.decodeCalls, 5);
    EXPECT_GT(noting.threads.size(), noting.threads.count(std::this_thread::get_id()));
    EXPECT_EQ(gPicturePrefetch, nullptr);
    {
        CSprite meanwhile;
        ASSERT_TRUE(meanwhile.Create("pics\\a2.png"));
        EXPECT_EQ(FirstTexel(meanwhile.tileSet), colours[2]);
        EXPECT_EQ(noting.decodeCalls, 6);
    }
    for (int i = 0; i < 40 && loader.loadState != 0; ++i) loader.Update(0.125f);
    ASSERT_EQ(loader.scenes.size(), 2u);
    std::vector<uint32_t> shown;
    for (CScene* scene : loader.scenes)
        for (CGameObject* object : scene->Objects())
            if (auto* sprite = dynamic_cast<CSprite*>(object)) shown.push_back(FirstTexel(sprite->tileSet));
    EXPECT_EQ(shown, std::vector<uint32_t>(std::begin(colours), std::end(colours)));
    EXPECT_EQ(noting.decodeCalls, 6);
}

// On one core decoding ahead would only add the dry read and the hand-over
// to another thread: a group is read with its pictures decoded in place.
TEST_F(PicturePrefetchTest, OnOneCoreAGroupIsDecodedInPlace) {
    for (int i = 0; i < 6; ++i) Picture("pics/a" + std::to_string(i) + ".png", 0xFF000000u | uint32_t(i));
    WriteGroupOfTwo(6);
    noting.anyThread = true;

    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const bool possibleOnOne = CPicturePrefetch::Possible();
    const int coresSeen = platform::UsableCores();
    {
        CLoader loader;
        loader.SwitchScene("g_a", 1);
        for (int i = 0; i < 40 && loader.loadState != 0; ++i) loader.Update(0.125f);
        EXPECT_EQ(loader.scenes.size(), 2u);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(coresSeen, 1);
    EXPECT_FALSE(possibleOnOne);
    EXPECT_EQ(noting.decodeCalls, 6);
    EXPECT_EQ(noting.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    if (CPU_COUNT(&all) > 1) {
        EXPECT_EQ(platform::UsableCores(), CPU_COUNT(&all));
        EXPECT_TRUE(CPicturePrefetch::Possible());
    }
}

}  // namespace
