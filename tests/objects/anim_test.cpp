// Frame animations: frame sequences from numbered files, the behaviour flags,
// the start-frame sound by direction, and animations that could never end.
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tools/lib/pcm_wav.h"
#include "engine/anim.h"
#include "engine/file_cache.h"
#include "engine/sound_manager.h"
#include "fake/fake_audio.h"
#include "platform/testing/scoped_services.h"
#include "support/archive_builder.h"
#include "object_fixture.h"

namespace {

// These tests drive animations by hand. Each writes small numbered pictures, builds a CAnim on
// them, steps it with Update and checks the frame drawn, the state and the words that reach its
// owner. At the default rate of 10 frames a second, Update(0.1f) moves a playing animation by one
// frame, so the expected lists read as one entry per update. A waiter is attached after the start
// or click, and the end shows as state 3 with a single "play" report.
class AnimTest : public objtest::ObjectTest {
protected:
    void WriteFrames(const std::string& base, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%02d.png", base.c_str(), i);
            // The number goes into the colour, so the pictures of one sequence differ in content
            // as well as in name.
            WritePicture(name, 8, 8, true, 0xFF000000u | uint32_t(i));
        }
    }

    // A door of `frames` frames with the given flags, started by a click.
    std::unique_ptr<CAnim> Door(int frames, uint32_t flags, int16_t loops = 1) {
        // Loading runs on until a number is missing, so a shared name would mix sequences: a door
        // of 4 frames made after one of 8 would find all 8 files. The counter gives each door its
        // own base name.
        const std::string base = "door" + std::to_string(doors_++) + "_";
        WriteFrames(base, 0, frames);
        auto anim = std::make_unique<CAnim>();
        EXPECT_TRUE(anim->Create((base + "00.png").c_str()));
        anim->flags = flags;
        anim->loops = loops;
        // Create ran before the flags were set, so this reset lets flags such as kContinuous and
        // kStartOff decide the starting state and frame.
        anim->Reset();
        anim->Show();
        return anim;
    }

    // Which frame is drawn: its index, -1 for none.
    static int Drawn(const CAnim& anim) {
        // Compares tile set pointers instead of reading currentFrame, so a hidden frame gives -1
        // even though the animation still has a current frame number.
        for (const AnimFrame& frame : anim.frames)
            if (frame.tiles.get() == anim.tileSet) return frame.index;
        return -1;
    }

private:
    int doors_ = 0;
};

TEST_F(AnimTest, FramesLoadFromTheFirstNumberOnUntilAGap) {
    WriteFrames("door", 0, 8);
    WriteFrames("gate", 3, 3);
    WriteFrames("gap", 0, 2);
    // Leaves gap02.png out, so gap00.png must load two frames and never reach gap03.png.
    WriteFrames("gap", 3, 1);
    WriteFrames("end", 97, 3);  // end97 .. end99
    WritePicture("end100.png", 8, 8, true, 0xFFFFFFFFu);
    WritePicture("a.png", 8, 8, true, 0xFFFFFFFFu);
    WritePicture("01.png", 8, 8, true, 0xFFFFFFFFu);
    WritePicture("02.png", 8, 8, true, 0xFFFFFFFFu);
    WritePicture("torch.png", 8, 8, true, 0xFFFFFFFFu);
    // "tor01.png" is what comes out if the last two characters of "torch" are replaced by a number
    // without checking that they are digits.
    WritePicture("tor01.png", 8, 8, true, 0xFFFFFFFFu);
    struct Case {
        const char* path;
        int frames;
    };
    const Case cases[] = {
        {"door00.png", 8}, {"gate03.png", 3}, {"gap00.png", 2},
        {"end97.png", 3},  // frame numbers stop at 99
        {"a.png", 1},      // shorter than a frame number: one frame
        {"01.png", 2},
        {"torch.png", 1},  // no digits: "tor01.png" is some other picture
        {"none00.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CAnim anim;
        EXPECT_EQ(anim.Create(c.path), c.frames > 0);
        EXPECT_EQ(anim.frameCount, c.frames);
        // The index counts from 0 whatever the file number is: gate03.png becomes frame 0 and
        // gate05.png frame 2.
        for (int i = 0; i < c.frames; ++i) EXPECT_EQ(anim.frames[size_t(i)].index, i);
        EXPECT_STREQ(anim.name, c.path) << "the name is not rewritten";
    }
}

// One row of the flag table. The length of shown also sets how many updates the row runs, so
// reportAfter must not exceed it.
struct FlagCase {
    const char* what;
    uint32_t flags;
    int frames;
    int16_t loops;
    std::vector<int> shown;  // the drawn frame after each update
    int reportAfter;         // the update (from 1) that reports "play"
};

TEST_F(AnimTest, FlagTable) {
    using namespace anim;
    // The reversing row shows 7 on update 7, is back at 0 on update 14 and ends only on update 15,
    // hence the second 0. Three loops of 4 frames end on update 12, when the last wrap reaches
    // frame 0. With kHideWhenDone the third update draws nothing, unless kStayOnLast keeps frame
    // 2.
    const FlagCase cases[] = {
        {"default: plays 1 to 7, wraps to 0", kPlayOnClick, 8, 1, {1, 2, 3, 4, 5, 6, 7, 0}, 8},
        {"reverse when done", kPlayOnClick | kReverseWhenDone, 8, 1,
         {1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 0}, 15},
        {"three loops", kPlayOnClick | kLoop, 4, 3, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}, 12},
        {"hide when done", kPlayOnClick | kHideWhenDone, 3, 1, {1, 2, -1}, 3},
        {"hide and stay: the last frame shows", kPlayOnClick | kHideWhenDone | kStayOnLast, 3, 1, {1, 2, 2}, 3},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = Door(c.frames, c.flags, c.loops);
        a->OnClick();
        a->owner = sink.Ref();
        // The sink is shared by all rows, so words from the row before must go, or reportAfter
        // would be 1 at once.
        sink.words.clear();
        std::vector<int> shown;
        int reportAfter = 0;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            a->Update(0.1f);
            shown.push_back(Drawn(*a));
            if (!sink.words.empty() && reportAfter == 0) reportAfter = int(i) + 1;
            // Clicks after each forward frame, so a click that restarted or stopped the sequence
            // would upset the expected frames. State 3 is left alone, since a click there could
            // start the animation again.
            if (a->GetState() == 1) a->OnClick();  // ignored while it plays forward
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(reportAfter, c.reportAfter);
        EXPECT_EQ(sink.words, std::vector<std::string>{"play"});
        EXPECT_EQ(a->GetState(), 3);
        // Reporting lets go of the waiter; the extra update below then shows that a finished
        // animation stays silent.
        EXPECT_FALSE(a->owner);
        EXPECT_TRUE(a->IsVisible()) << "hiding the frame leaves the object visible to scripts";
        a->Update(0.1f);
        EXPECT_EQ(sink.words.size(), 1u);
    }
}

// Four frames, two per start. The first start shows 1 and 2 and will resume forward (1). The
// second shows 3, turns and stops on 2, to resume backward (2). The third shows 1 and 0 and will
// resume forward again.
TEST_F(AnimTest, IncrementalStartsPlayAFewFramesEachAndTurnAtTheEnd) {
    using namespace anim;
    auto a = Door(4, kPlayOnClick | kIncremental | kReverseWhenDone);
    a->framesPerIncrement = 2;
    const int expectFrame[] = {2, 2, 0};
    const int16_t expectResume[] = {1, 2, 1};
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        sink.words.clear();
        a->Start();
        a->owner = sink.Ref();
        a->Update(0.1f);
        a->Update(0.1f);
        EXPECT_EQ(sink.words, std::vector<std::string>{"play"});
        EXPECT_EQ(a->currentFrame, expectFrame[start]);
        EXPECT_EQ(a->resumeState, expectResume[start]);
        // A third update without a new start must not move the frame, which shows that the pause
        // holds.
        a->Update(0.1f);
        EXPECT_EQ(a->currentFrame, expectFrame[start]) << "paused until the next start";
    }
}

// Hands the object to the next waiter when it hears "play", as a script whose
// next command waits on the same object does.
class HandOnSink : public CEventSink {
public:
    // Changes the owner while the animation is still inside its report, so the caller has to cope
    // with a new owner on return. When object is set, next must be set too, as it is not checked.
    void EventDone(const char* word, const char*) override {
        words.emplace_back(word);
        if (object) object->owner = next->Ref();
    }
    std::vector<std::string> words;
    CGameObject* object = nullptr;
    CEventSink* next = nullptr;
};

// The second start ends the sequence. A second report in that update would go to whoever owns the
// object by then, which is the later waiter, and would end its wait too early.
TEST_F(AnimTest, AnIncrementThatEndsTheSequenceReportsOnce) {
    using namespace anim;
    auto a = Door(2, kPlayOnClick | kIncremental);
    a->Start();
    a->Update(0.1f);
    ASSERT_EQ(a->currentFrame, 1);
    objtest::RecordingSink later;
    HandOnSink first;
    first.object = a.get();
    first.next = &later;
    a->Start();
    a->owner = first.Ref();
    a->Update(0.1f);
    EXPECT_EQ(a->GetState(), 3);
    EXPECT_EQ(first.words, std::vector<std::string>{"play"});
    EXPECT_TRUE(later.words.empty()) << "the next waiter does not hear this animation's end";
    // Clearing the owner after the report instead of before it would throw away the waiter that
    // was just put in.
    EXPECT_TRUE(a->owner.Refers(&later));
}

TEST_F(AnimTest, ContinuousPlayStartOffAndAClickThatStopsIt) {
    using namespace anim;
    auto a = Door(4, kPlayOnClick | kContinuous);
    EXPECT_EQ(a->GetState(), 1) << "continuous animations play from the reset";
    std::vector<int> shown;
    for (int i = 0; i < 9; ++i) {
        a->Update(0.1f);
        shown.push_back(Drawn(*a));
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1})) << "wraps for ever";
    // The last update drew frame 1, so seeing frame 0 here proves that the click itself goes back
    // to the start frame without waiting for an update.
    a->OnClick();
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_EQ(Drawn(*a), 0) << "stopped on its start frame";
    a->Update(0.1f);
    EXPECT_EQ(Drawn(*a), 0);

    auto off = Door(4, kPlayOnClick | kContinuous | kStartOff);
    EXPECT_EQ(off->GetState(), 0);
    EXPECT_EQ(Drawn(*off), -1);
    off->Update(0.1f);
    EXPECT_EQ(Drawn(*off), -1) << "nothing until it is started";
    // Start changes the state but draws nothing yet; the next update goes straight to frame 1, so
    // frame 0 is not seen on this first pass.
    off->Start();
    EXPECT_EQ(Drawn(*off), -1);
    off->Update(0.1f);
    EXPECT_EQ(Drawn(*off), 1);
    off->OnClick();
    EXPECT_EQ(Drawn(*off), -1) << "a click stops it showing no frame";
}

TEST_F(AnimTest, OnceIntervalsLongFramesAndTheStayRewind) {
    using namespace anim;
    auto once = Door(2, kPlayOnClick | kOnlyOnce);
    once->OnClick();
    once->Update(0.1f);
    once->Update(0.1f);
    ASSERT_EQ(once->GetState(), 3);
    once->OnClick();
    EXPECT_EQ(once->GetState(), 3) << "a finished once-only animation ignores clicks";

    auto noClick = Door(2, 0);
    noClick->OnClick();
    EXPECT_EQ(noClick->GetState(), 0);

    auto interval = Door(2, kAtInterval);
    interval->interval = 1.0f;
    // Door has already reset the animation with the old interval, so it takes another reset for
    // the countdown to begin at one second.
    interval->Reset();
    for (int i = 0; i < 9; ++i) interval->Update(0.1f);
    EXPECT_EQ(interval->GetState(), 0);
    interval->Update(0.1f);
    EXPECT_EQ(interval->GetState(), 1) << "started when the interval ran down";

    auto slow = Door(8, kPlayOnClick);
    slow->OnClick();
    // Two seconds are worth 20 frames at the default rate, yet only one step is taken, so a long
    // pause in the program does not skip frames.
    slow->Update(2.0f);
    EXPECT_EQ(slow->currentFrame, 1) << "one frame per update at most";

    auto stay = Door(3, kPlayOnClick | kStayOnLast);
    stay->OnClick();
    stay->Update(0.1f);
    stay->Update(0.1f);
    // The third update ends the play and leaves frame 2 on screen; the click then has to start
    // from that finished state.
    stay->Update(0.1f);
    ASSERT_EQ(Drawn(*stay), 2);
    stay->OnClick();
    EXPECT_EQ(stay->currentFrame, 0) << "a click on the last frame rewinds first";
    EXPECT_EQ(stay->GetState(), 1);
}

// A script waiting on such an animation would hang for good. CanEnd is false in each case, and the
// first update reports "play" so that the wait ends.
TEST_F(AnimTest, AnimationsThatCouldNeverEndReportAtOnce) {
    using namespace anim;
    struct Case {
        const char* what;
        int frames;
        float rate;
        uint32_t flags;
        int16_t loops;
    };
    const Case cases[] = {
        {"no frames", 0, 10.0f, kPlayOnClick, 1},
        {"frame rate 0", 4, 0.0f, kPlayOnClick, 1},
        {"loop without loops", 4, 10.0f, kPlayOnClick | kLoop, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFrames("never", 0, c.frames);
        CAnim a;
        // The result is not checked because Create fails in the first case, where no picture
        // exists; the object must still answer its waiter.
        a.Create(c.frames ? "never00.png" : "missing00.png");
        a.flags = c.flags;
        a.loops = c.loops;
        a.frameRate = c.rate;
        a.Reset();
        EXPECT_FALSE(a.CanEnd());
        objtest::RecordingSink waiter;
        a.Start();
        a.owner = waiter.Ref();
        a.Update(0.1f);
        EXPECT_EQ(waiter.words, std::vector<std::string>{"play"});
        // Twenty more updates show that the early report is not repeated.
        for (int i = 0; i < 20; ++i) a.Update(0.1f);
        EXPECT_EQ(waiter.words.size(), 1u);
    }
}

// Adds a packed sound and a sound manager on a fake device, so that started sounds can be counted
// from the calls the fake records.
class AnimSoundTest : public AnimTest {
protected:
    AnimSoundTest() {
        const auto wav = EncodePcmWav(PcmSound{1, 22050, std::vector<int16_t>(22050, 0)});
        dir.Write("data/sounds.dat", PackedArchive({{"sounds\\creak.wav", std::string(wav.begin(), wav.end())}}));
        // The fake has to be installed before the sound manager is made, or the manager would
        // start without it and record no plays.
        withAudio.emplace(platform::InstalledServicesWith(&audio));
        cache = std::make_unique<CFileCache>();
        sound = std::make_unique<CSoundManager>();
    }
    ~AnimSoundTest() override {
        // The manager goes first, while the fake audio is still installed; the services it was
        // made with are put back only afterwards.
        sound.reset();
        withAudio.reset();
    }
    // Counts recorded calls whose text begins with "PlayCopy"; rfind with position 0 matches only
    // at the start. The total covers the whole test, so callers compare it before and after.
    int Plays() const {
        return int(std::count_if(audio.calls.begin(), audio.calls.end(),
                                 [](const std::string& call) { return call.rfind("PlayCopy", 0) == 0; }));
    }

    // Declared first and therefore destroyed last, as the installed services point to it.
    platform::FakeAudio audio;
    std::optional<platform::ScopedServices> withAudio;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CSoundManager> sound;
};

TEST_F(AnimSoundTest, StartFrameSoundByDirection) {
    using namespace anim;
    struct Case {
        const char* what;
        int16_t frame, direction;
        uint32_t flags;
        int plays;
    };
    // Starting on frame 0 plays its sound whatever the direction, which is why "backward only"
    // gives 2: the start and the return. Frame 3 is passed on update 3 going up and on update 11
    // coming down, so one direction gives 1 play and both give 2.
    const Case cases[] = {
        {"frame 0 plays at the start, not at the forward wrap", 0, 0, kPlayOnClick, 1},
        {"frame 0, either way: start and the way back", 0, 0, kPlayOnClick | kReverseWhenDone, 2},
        {"frame 0, forward only: the start alone", 0, 1, kPlayOnClick | kReverseWhenDone, 1},
        {"frame 0, backward only", 0, 2, kPlayOnClick | kReverseWhenDone, 2},
        {"frame 3, forward only: on the way up", 3, 1, kPlayOnClick | kReverseWhenDone, 1},
        {"frame 3, backward only: on the way down", 3, 2, kPlayOnClick | kReverseWhenDone, 1},
        {"frame 3, either way", 3, 0, kPlayOnClick | kReverseWhenDone, 2},
    };
    // With no working sound the counts would say nothing about directions, so the test stops here.
    ASSERT_TRUE(sound->soundOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = Door(8, c.flags);
        a->sound = "sounds\\creak.wav";
        a->soundStartFrame = c.frame;
        a->soundDirection = c.direction;
        // Taken before the click, because the click itself can play the start frame's sound.
        const int before = Plays();
        a->OnClick();
        // The reversing run of 8 frames takes 15 updates; the limit of 20 keeps an animation that
        // never ends from hanging the test.
        for (int i = 0; i < 20 && a->GetState() != 3; ++i) a->Update(0.1f);
        EXPECT_EQ(a->GetState(), 3);
        EXPECT_EQ(Plays() - before, c.plays);
    }
}

TEST_F(AnimTest, AnimChunkSettingsAndReset) {
    WriteFrames("door", 0, 4);
    records::BaseRecord base;
    base.name = "door00.png";
    records::ObjectRecordWriter w;
    records::WriteBaseRecord(w, base, 1);
    records::WriteSpriteChunk(w, {}, 1);
    records::WriteAnimChunk(w, {anim::kContinuous, 20.0f, 2.0f, 3, 2, 2, 1});
    auto file = objtest::RecordFile(w.Bytes());
    CAnim a;
    ASSERT_TRUE(a.Load(file.get()));
    EXPECT_EQ(a.frameCount, 4);
    EXPECT_EQ(a.flags, anim::kContinuous);
    EXPECT_EQ(a.frameRate, 20.0f);
    EXPECT_EQ(a.loops, 3);
    EXPECT_EQ(a.framesPerIncrement, 2);
    EXPECT_EQ(a.soundDirection, 1);
    EXPECT_EQ(a.currentFrame, 2) << "reset to the start frame";
    // The continuous flag comes from the record, so playing at once shows that the reset runs
    // after the chunk is read.
    EXPECT_EQ(a.GetState(), 1);
    // One frame at 20 frames a second lasts 0.05 s, so the timer was set from the loaded rate and
    // not from the default of 10.
    EXPECT_NEAR(a.frameTimer, 0.05f, 1e-6f);

    // Count 1: the flags only; the rest keep the defaults.
    records::ObjectRecordWriter one;
    records::WriteBaseRecord(one, base, 1);
    records::WriteAnimChunk(one, {anim::kLoop, 20.0f}, 1);
    auto oneFile = objtest::RecordFile(one.Bytes());
    CAnim b;
    ASSERT_TRUE(b.Load(oneFile.get()));
    EXPECT_EQ(b.flags, anim::kLoop);
    EXPECT_EQ(b.frameRate, 10.0f);
    // The short chunk must be consumed exactly to its end, or whatever follows in the file would
    // be read from the wrong place.
    EXPECT_EQ(oneFile->pos, int32_t(one.Size()));
}

}  // namespace
