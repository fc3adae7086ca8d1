// The sound manager on the fake output: copies end after their WAV's length
// on the scripted clock, and each end is reported once to its own waiter.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_cache.h"
#include "engine/sound_manager.h"
#include "fake/fake_audio.h"
#include "platform/testing/scoped_services.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "recording_sink.h"
#include "sound_test_support.h"
#include "support/temp_dir.h"

namespace {

using platform::FakeAudio;
using soundtest::WavOfMs;

// Puts a CSoundManager on a FakeAudio whose clock moves only through Run, so ends fall on exact
// milliseconds. Tests check both sides: the lists the manager keeps and what the fake output still
// holds.
class SoundManagerTest : public ::testing::Test {
protected:
    // The archive is written before the cache that serves it is built, and the output is installed
    // before Start, because the manager opens it in its constructor. The broken WAV is six bytes
    // long, too short to hold a format.
    void SetUp() override {
        soundtest::WriteArchive("sounds", {
                                              {"sounds\\bell.wav", WavOfMs(500)},
                                              {"sounds\\door.wav", WavOfMs(1000)},
                                              {"sounds\\sea.wav", WavOfMs(2000)},
                                              {"sounds\\VO\\anna_1.wav", WavOfMs(800)},
                                              {"sounds\\VO\\anna_2.wav", WavOfMs(800)},
                                              {"sounds\\broken.wav", {'R', 'I', 'F', 'F', 1, 2}},
                                          });
        // The loose files differ from the played names in letter case, and each exists under one
        // extension only, so asking for the other one exercises the fallback.
        soundtest::WriteFile("Sounds/Music/Theme.wav", WavOfMs(3000, 2));
        soundtest::WriteFile("Sounds/ambient/sea.mp3", {0xFF, 0xFB, 0x90, 0x64});
        services.emplace(platform::InstalledServicesWith(&audio));
        cache = std::make_unique<CFileCache>();
        state = std::make_unique<CGameState>();
        Start();
    }
    // The manager releases its copies and streams through the output, so it goes before the
    // services. The sinks die later, with the fixture, when no manager is left to report to them.
    void TearDown() override {
        sound.reset();
        services.reset();
    }

    // Separate from SetUp so that a test can change the output and build a new manager. The
    // assignment constructs the new manager before it deletes the old one, so such tests reset
    // `sound` first.
    void Start() {
        sound = std::make_unique<CSoundManager>();
    }

    // Advances the clock in frames of `step` ms, updating after each.
    void Run(int ms, int step = 50) {
        // Whole frames only: a length that is no multiple of the step is rounded up, so Run(60)
        // would advance 100 ms. The clock moves before the update, so a sound that ends exactly on
        // a frame is reported in that frame.
        for (int t = 0; t < ms; t += step) {
            audio.Advance(step);
            sound->Update(float(step) / 1000.0f);
        }
    }

    // Finds the first playing sound with exactly this spelling and returns the output's record of
    // its copy. The reference is good only while that copy is loaded. A missing name throws, which
    // fails the test.
    FakeAudio::Copy& CopyOf(const std::string& name) {
        for (auto& playing : sound->PlayingSounds())
            if (playing->name == name) return audio.copies.at(playing->copy);
        throw std::runtime_error("no copy " + name);
    }

    TempDir dir;
    FakeAudio audio;
    std::optional<platform::ScopedServices> services;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CGameState> state;
    std::unique_ptr<CSoundManager> sound;
    // Declared before the sinks, which keep a reference to it.
    std::vector<const CEventSink*> reports;
    soundtest::RecordingSink loopA{reports}, loopB{reports};
};

TEST_F(SoundManagerTest, CopyReportsItsEndOnceToItsWaiterAfterItsDuration) {
    ASSERT_TRUE(sound->soundOk);
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, &loopA));
    EXPECT_TRUE(sound->IsPlaying("sounds\\bell.wav"));
    // Nine frames reach 450 ms, one short of the bell's 500 ms.
    Run(450);
    EXPECT_TRUE(reports.empty());
    // The tenth frame reaches 500 ms, and its own update has to deliver the report.
    Run(50);
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA});
    // Four more bell lengths pass; a copy left in the list after its end would report again.
    Run(2000);
    EXPECT_EQ(reports.size(), 1u);
    // The copy is gone, the sample stays cached.
    EXPECT_TRUE(sound->PlayingSounds().empty());
    EXPECT_TRUE(audio.copies.empty());
    EXPECT_EQ(sound->LoadedSamples().size(), 1u);
    EXPECT_FALSE(sound->IsPlaying("sounds\\bell.wav"));
}

TEST_F(SoundManagerTest, CopyWithoutWaiterEndsSilently) {
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, nullptr));
    // The end at 500 ms has nobody to tell, but the copy must still be released.
    Run(600);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(sound->PlayingSounds().empty());
}

TEST_F(SoundManagerTest, OverlappingCopiesReportToTheirOwnWaiters) {
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, &loopA));
    Run(200);
    // Started at 200 ms, so this copy is due at 700 ms while the first is due at 500 ms. The other
    // spelling must reach the same cached sample.
    ASSERT_TRUE(sound->Play("SOUNDS\\BELL.WAV", 0, -1, &loopB));
    EXPECT_EQ(sound->PlayingSounds().size(), 2u);
    // The clock is at 500 ms: the first copy is done, the second has played 300 of its 500 ms.
    Run(300);
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA});
    Run(200);
    EXPECT_EQ(reports, (std::vector<const CEventSink*>{&loopA, &loopB}));
    // One load for both plays: the name is the cache key in any case.
    EXPECT_EQ(sound->LoadedSamples().size(), 1u);
    int loads = 0;
    for (const std::string& call : audio.calls) loads += call == "LoadSample";
    EXPECT_EQ(loads, 1);
}

TEST_F(SoundManagerTest, LoopingCopyNeverEnds) {
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 1, -1, &loopA));
    // Ten minutes are 1200 bell lengths; the waiter must not be told at any of the wraps.
    Run(10 * 60 * 1000, 250);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(sound->IsPlaying("sounds\\bell.wav"));
}

TEST_F(SoundManagerTest, PauseOfTenSecondsKeepsTheRemainingDuration) {
    ASSERT_TRUE(sound->Play("sounds\\door.wav", 0, -1, &loopA));
    // 300 of the door's 1000 ms are played, which leaves 700 ms for after the pause.
    Run(300);
    sound->PauseAll();
    EXPECT_FALSE(sound->IsPlaying("sounds\\door.wav"));
    // Updates go on during the pause, so the manager sees the halted copy in every frame and must
    // not count this time against it.
    Run(10000);
    EXPECT_TRUE(reports.empty()) << "a halted copy was taken for finished";
    sound->ResumeAll();
    // 650 ms after the resume the door has played 950 ms; the next 50 ms frame completes it.
    Run(650);
    EXPECT_TRUE(reports.empty());
    Run(50);
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA});
}

TEST_F(SoundManagerTest, ResumeLeavesSoundsStartedDuringThePauseAlone) {
    ASSERT_TRUE(sound->Play("sounds\\door.wav", 0, -1, &loopA));
    Run(300);
    sound->PauseAll();
    // A pause halts what plays at that moment; a sound started afterwards runs at once.
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, &loopB));
    Run(300);
    // Clears the log so that the loop below sees only the calls ResumeAll makes.
    audio.calls.clear();
    sound->ResumeAll();
    // The newest sound is last in the list, so this is the bell's copy. A logged call naming its
    // id would mean the resume touched a copy that was never halted, and might have restarted it.
    const platform::CopyId bell = sound->PlayingSounds().back()->copy;
    for (const std::string& call : audio.calls)
        EXPECT_EQ(call.find(" " + std::to_string(bell)), std::string::npos) << call;
    Run(200);  // the bell's 500 ms are up
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopB});
    Run(500);  // the door's remaining 700 ms
    EXPECT_EQ(reports, (std::vector<const CEventSink*>{&loopB, &loopA}));
}

TEST_F(SoundManagerTest, StreamsLoopWithoutWaiterAndFallBackToTheOtherExtension) {
    // Only the ".wav" exists. The stream keeps the name it was asked for, while the output gets
    // the path that was found. The waiter passed here is never told, since streams do not end.
    ASSERT_TRUE(sound->Play("sounds\\music\\theme.mp3", 0, -1, &loopA));
    ASSERT_EQ(sound->Streams().size(), 1u);
    EXPECT_EQ(sound->Streams()[0]->name, "sounds\\music\\theme.mp3");
    const auto& stream = audio.streams.at(sound->Streams()[0]->stream);
    EXPECT_EQ(stream.path, "Sounds/Music/Theme.wav") << "found in any letter case";
    EXPECT_TRUE(stream.started);
    EXPECT_TRUE(sound->IsPlaying("sounds\\music\\theme.mp3"));
    // Either extension finds the stream, so a caller need not know which file was opened.
    EXPECT_TRUE(sound->IsPlaying("sounds\\music\\theme.wav"));
    // A minute is twenty times the length of the three second theme.
    Run(60000, 500);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(sound->PlayingSounds().empty());

    // "ambient" anywhere makes a stream too, and ".wav" falls back to ".mp3".
    ASSERT_TRUE(sound->Play("sounds\\ambient\\sea.wav", 0, -1, nullptr));
    EXPECT_EQ(audio.streams.at(sound->Streams()[1]->stream).path, "Sounds/ambient/sea.mp3");

    // Under neither extension: nothing is kept.
    EXPECT_FALSE(sound->Play("sounds\\music\\none.mp3", 0, -1, nullptr));
    EXPECT_FALSE(sound->Play("sounds\\music\\none.ogg", 0, -1, nullptr));
    EXPECT_EQ(sound->Streams().size(), 2u);
    // The output's own count shows that the failed plays left no stream open there.
    EXPECT_EQ(audio.streams.size(), 2u);
}

TEST_F(SoundManagerTest, StopClosesAMatchingStreamBeforeAnySample) {
    ASSERT_TRUE(sound->Play("sounds\\ambient\\sea.mp3", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\sea.wav", 0, -1, &loopA));
    // An empty name is part of every string, so it has to be turned away or it would stop a sound
    // at random.
    sound->Stop("");
    EXPECT_EQ(sound->Streams().size(), 1u);
    EXPECT_EQ(sound->PlayingSounds().size(), 1u);

    // Stop takes part of a name, in any letter case, and ends one sound per call. Both names
    // contain "sea"; the stream goes first and the sample keeps playing.
    sound->Stop("SEA");
    EXPECT_TRUE(sound->Streams().empty());
    EXPECT_TRUE(audio.streams.empty());
    ASSERT_EQ(sound->PlayingSounds().size(), 1u);
    EXPECT_TRUE(sound->IsPlaying("sounds\\sea.wav"));

    // With the stream gone, the same word now reaches the sample.
    sound->Stop("sea");
    EXPECT_TRUE(sound->PlayingSounds().empty());
    EXPECT_TRUE(audio.copies.empty());
    // Well past the 2000 ms the sample would have lasted, so a late report would show.
    Run(3000);
    EXPECT_TRUE(reports.empty()) << "a stopped sound's waiter is not told";
}

TEST_F(SoundManagerTest, UnloadSamplesKeepsWhatPlaysAndFreesIdleVoiceOver) {
    ASSERT_TRUE(sound->Play("sounds\\VO\\anna_1.wav", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\VO\\anna_2.wav", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\door.wav", 0, -1, nullptr));
    Run(600);  // anna_2 (800 ms) and door (1000 ms) still play
    // Ends the first copy of anna_2 but leaves its sample loaded; the next play starts a fresh
    // copy at 600 ms.
    sound->Stop("anna_2");
    ASSERT_TRUE(sound->Play("sounds\\VO\\anna_2.wav", 0, -1, nullptr));
    // The clock is at 850 ms: bell ended at 500 and anna_1 at 800, while door runs to 1000 and the
    // new anna_2 to 1400.
    Run(250);

    // anna_1 is idle voice-over; anna_2 plays again; bell is idle but not
    // voice-over; door still plays.
    sound->UnloadSamples(false);
    std::vector<std::string> left;
    for (auto& sample : sound->LoadedSamples()) left.push_back(sample->name);
    EXPECT_EQ(left, (std::vector<std::string>{"sounds\\VO\\anna_2.wav", "sounds\\bell.wav",
                                              "sounds\\door.wav"}));

    // With all, every sample that nothing plays goes; the playing ones stay.
    sound->UnloadSamples(true);
    left.clear();
    for (auto& sample : sound->LoadedSamples()) left.push_back(sample->name);
    EXPECT_EQ(left, (std::vector<std::string>{"sounds\\VO\\anna_2.wav", "sounds\\door.wav"}));
    EXPECT_EQ(audio.samples.size(), 2u);
    // Both remaining sounds end in this time, so the next unload finds every sample idle.
    Run(2000);
    EXPECT_TRUE(sound->PlayingSounds().empty());
    sound->UnloadSamples(true);
    EXPECT_TRUE(sound->LoadedSamples().empty());
    EXPECT_TRUE(audio.samples.empty());
}

// The three ways to fail are a name not in the archive, data that cannot be decoded and an empty
// name. The false result is all the caller gets: the waiter is not told, so a script must not wait
// after a failed play.
TEST_F(SoundManagerTest, MissingOrUndecodableSampleCachesNothing) {
    EXPECT_FALSE(sound->Play("sounds\\nothere.wav", 0, -1, &loopA));
    EXPECT_FALSE(sound->Play("sounds\\broken.wav", 0, -1, &loopA));
    EXPECT_FALSE(sound->Play("", 0, -1, &loopA));
    EXPECT_TRUE(sound->LoadedSamples().empty());
    EXPECT_TRUE(sound->PlayingSounds().empty());
    Run(1000);
    EXPECT_TRUE(reports.empty());
}

TEST_F(SoundManagerTest, WithoutOutputPlayFailsAndReadsNothing) {
    // The old manager goes before the log is cleared, so that its own closing calls do not appear
    // in it.
    sound.reset();
    audio.failOutput = true;
    audio.calls.clear();
    Start();
    EXPECT_FALSE(sound->soundOk);
    EXPECT_FALSE(sound->Play("sounds\\bell.wav", 0, -1, &loopA));
    EXPECT_FALSE(sound->Play("sounds\\music\\theme.mp3", 0, -1, nullptr));
    EXPECT_FALSE(sound->IsPlaying("sounds\\bell.wav"));
    // None of these calls may reach an output that did not open. The log proves it: the one failed
    // attempt to open remains its only entry.
    sound->Stop("bell");
    sound->PauseAll();
    sound->ResumeAll();
    sound->ApplyVolumes(state->options.musicVolume, state->options.soundVolume);
    sound->UnloadSamples(true);
    Run(1000);
    EXPECT_EQ(audio.calls, std::vector<std::string>{"OpenOutput"});
    EXPECT_TRUE(sound->LoadedSamples().empty());
    // The destructor must not close or unload anything either.
    sound.reset();
    EXPECT_EQ(audio.calls, std::vector<std::string>{"OpenOutput"});
}

TEST_F(SoundManagerTest, WithoutAnInstalledOutputTheGameRunsSilent) {
    sound.reset();
    // A null output is installed over the fixture's fake one; the cast gives the null pointer its
    // type. The manager must take this like an output that failed to open.
    platform::ScopedServices silent(platform::InstalledServicesWith(static_cast<platform::Audio*>(nullptr)));
    Start();
    EXPECT_FALSE(sound->soundOk);
    EXPECT_FALSE(sound->Play("sounds\\bell.wav", 0, -1, &loopA));
}

TEST_F(SoundManagerTest, VolumesFromTheOptionsAreRoutedAndClamped) {
    state->options.musicVolume = 3;
    state->options.soundVolume = 7;
    ASSERT_TRUE(sound->Play("sounds\\music\\theme.mp3", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\ambient\\sea.mp3", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 1, -1, nullptr));
    // The options count in tenths, so 3 becomes 0.3 for music and 7 becomes 0.7 for effects.
    sound->ApplyVolumes(state->options.musicVolume, state->options.soundVolume);
    EXPECT_FLOAT_EQ(sound->MusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sound->EffectsVolume(), 0.7f);
    EXPECT_FLOAT_EQ(audio.streams.at(sound->Streams()[0]->stream).volume, 0.3f);
    // The ambience is a stream like the music, but it follows the effects volume.
    EXPECT_FLOAT_EQ(audio.streams.at(sound->Streams()[1]->stream).volume, 0.7f);
    EXPECT_FLOAT_EQ(CopyOf("sounds\\bell.wav").volume, 0.7f);
    EXPECT_FLOAT_EQ(CopyOf("sounds\\bell.wav").pan, 0.5f);

    // New plays take the current volumes.
    ASSERT_TRUE(sound->Play("sounds\\door.wav", 0, -1, nullptr));
    EXPECT_FLOAT_EQ(CopyOf("sounds\\door.wav").volume, 0.7f);

    // The file accepts 11 tenths; more than full is not played.
    state->options.musicVolume = 11;
    state->options.soundVolume = 0;
    // 11 tenths would be 1.1 and is cut to 1.0; 0 silences the effects, including sounds that
    // already play.
    sound->ApplyVolumes(state->options.musicVolume, state->options.soundVolume);
    EXPECT_FLOAT_EQ(sound->MusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.streams.at(sound->Streams()[0]->stream).volume, 1.0f);
    EXPECT_FLOAT_EQ(audio.streams.at(sound->Streams()[1]->stream).volume, 0.0f);
    EXPECT_FLOAT_EQ(CopyOf("sounds\\door.wav").volume, 0.0f);

    // The setters take a fraction, not tenths, and limit it at both ends: -2 becomes 0 and 5
    // becomes 1.
    sound->SetMusicVolume(-2.0f);
    sound->SetEffectsVolume(5.0f);
    EXPECT_FLOAT_EQ(audio.streams.at(sound->Streams()[0]->stream).volume, 0.0f);
    EXPECT_FLOAT_EQ(CopyOf("sounds\\bell.wav").volume, 1.0f);
}

// A stream started after the sliders moved starts at its own slider's level:
// "music" anywhere in the name takes the music volume, every other stream the
// effects volume, whichever extension opened it.
TEST_F(SoundManagerTest, NewStreamsStartAtTheirOwnSlidersVolume) {
    // An ambience file with "music" in its own name, to show that the name and not the folder
    // picks the volume.
    soundtest::WriteFile("Sounds/ambient/music_box.wav", WavOfMs(1000));
    struct Case {
        const char* name;
        float volume;
    };
    const Case cases[] = {
        {"sounds\\music\\theme.wav", 0.3f},       // opened as asked
        {"sounds\\music\\theme.mp3", 0.3f},       // opened under ".wav"
        {"sounds\\ambient\\sea.mp3", 0.7f},       // opened as asked
        {"sounds\\ambient\\sea.wav", 0.7f},       // opened under ".mp3"
        {"sounds\\ambient\\music_box.mp3", 0.3f}, // "music" outside the music folder
    };
    // Set before anything plays, so a right volume can only have been given at the start of the
    // stream.
    sound->ApplyVolumes(3, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sound->Play(c.name, 0, -1, nullptr));
        // The newest stream is last in the list; those of earlier cases stay open.
        EXPECT_FLOAT_EQ(audio.streams.at(sound->Streams().back()->stream).volume, c.volume);
    }
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, nullptr));
    EXPECT_FLOAT_EQ(CopyOf("sounds\\bell.wav").volume, 0.7f) << "samples play at the effects volume";
}

TEST_F(SoundManagerTest, WaiterThatWentAwayIsNotTold) {
    auto privateLoop = std::make_unique<soundtest::RecordingSink>(reports);
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, privateLoop.get()));
    ASSERT_TRUE(sound->Play("sounds\\door.wav", 0, -1, &loopA));
    // The waiter dies while its bell still plays, and nobody tells the manager. The reference the
    // manager holds has to turn empty by itself, or the report at 500 ms would go to freed memory.
    privateLoop.reset();
    // Passes both ends, 500 and 1000 ms, so the door's report shows that the lost waiter did not
    // disturb the others.
    Run(1100);
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA});
    EXPECT_TRUE(sound->PlayingSounds().empty());
}

TEST_F(SoundManagerTest, LoopDestroyedByAnEarlierReportIsNotToldAfterwards) {
    auto privateLoop = std::make_unique<soundtest::RecordingSink>(reports);
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, &loopA));
    // Both bells start at the same time and so end in the same update, the private loop's after
    // loopA's.
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, privateLoop.get()));
    // The first report ends the conversation that owned the private loop.
    loopA.onReport = [&] { privateLoop.reset(); };
    // Whether a waiter still lives must be checked at the moment of its own report. A check made
    // for all of them before the first report would miss the one destroyed in between.
    Run(600);
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA});
}

TEST_F(SoundManagerTest, ReportsToAnEventLoopThatWentAwayAreDropped) {
    // A loop that counts what reaches it, in a counter that outlives it.
    struct CountingLoop : CEventLoop {
        // The counter is a reference because it is read after the loop has been destroyed.
        explicit CountingLoop(int& count) : received(count) {}
        void EventDone(const char* word, const char* argument) override {
            ++received;
            CEventLoop::EventDone(word, argument);
        }
        int& received;
    };
    // Whatever else carries a command out (a fade, a zoom, an animation)
    // holds the same reference as the sound.
    struct FadeStandIn {
        SinkRef owner;
        // Report returns false when the sink is gone, so whoever finishes learns that nobody was
        // told.
        bool Finish() const { return owner.Report("fade", nullptr); }
    };

    int received = 0;
    auto privateLoop = std::make_unique<CountingLoop>(received);
    // The wait keeps the script unfinished, so the loop is destroyed while it is running.
    privateLoop->RunScript("wait 5", nullptr);
    privateLoop->Update(0.016f);
    ASSERT_TRUE(privateLoop->IsRunning());
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 0, -1, privateLoop.get()));
    ASSERT_TRUE(sound->Play("sounds\\door.wav", 0, -1, &loopA));
    FadeStandIn fade{privateLoop->Ref()};
    ASSERT_TRUE(fade.owner);

    privateLoop.reset();
    // The reference tests false as soon as its sink is destroyed, before anyone tries to report.
    EXPECT_FALSE(fade.owner);
    Run(1100);
    EXPECT_FALSE(fade.Finish());
    EXPECT_EQ(received, 0);
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA}) << "the others are still told";
    EXPECT_TRUE(sound->PlayingSounds().empty());
    EXPECT_TRUE(audio.copies.empty());
}

TEST_F(SoundManagerTest, NamesAreNotLengthBounded) {
    // Three folders of 100 characters make a name of 325, beyond a 256 or 260 byte path buffer,
    // while each folder stays within the 255 bytes that common file systems allow for one.
    const std::string folder(100, 'm');
    const std::string name = "sounds\\music\\" + folder + "\\" + folder + "\\" + folder + "\\theme.mp3";
    soundtest::WriteFile("Sounds/Music/" + folder + "/" + folder + "/" + folder + "/theme.wav", WavOfMs(100));
    ASSERT_TRUE(sound->Play(name.c_str(), 0, -1, nullptr));
    EXPECT_EQ(sound->Streams()[0]->name, name);
    EXPECT_TRUE(sound->IsPlaying(name.c_str()));
    // The part given to Stop may be long as well.
    sound->Stop(folder.c_str());
    EXPECT_TRUE(sound->Streams().empty());
}

TEST_F(SoundManagerTest, IsPlayingHandlesShortNames) {
    ASSERT_TRUE(sound->Play("sounds\\music\\theme.mp3", 0, -1, nullptr));
    // These names are no longer than an extension, so cutting one off must not reach before their
    // start. "mp3" and ".mp3" are endings of the name that plays, yet neither matches, because
    // IsPlaying wants the whole name, unlike Stop.
    EXPECT_FALSE(sound->IsPlaying(""));
    EXPECT_FALSE(sound->IsPlaying("mp3"));
    EXPECT_FALSE(sound->IsPlaying(".mp3"));
    EXPECT_FALSE(sound->IsPlaying(nullptr));
}

TEST_F(SoundManagerTest, StopUnusedLoopsStopsWhatTheSceneDoesNotWant) {
    ASSERT_TRUE(sound->Play("sounds\\music\\theme.mp3", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\ambient\\sea.mp3", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 1, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\sea.wav", 1, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\door.wav", 0, -1, &loopA));
    // A scene that claims every name containing "sea" and notes what it was asked. The list is
    // mutable because the question is a const method.
    struct SeaScene : CMusicClaims {
        bool IsSceneMusic(const char* name) const override {
            asked.push_back(name);
            return std::string(name).find("sea") != std::string::npos;
        }
        mutable std::vector<std::string> asked;
    } scene;

    // No current scene: nothing stops.
    sound->StopUnusedLoops(false, nullptr);
    EXPECT_EQ(sound->Streams().size(), 2u);
    EXPECT_EQ(sound->PlayingSounds().size(), 3u);

    // Two streams and two looping samples are put to the scene. The theme and the bell are not
    // claimed and stop; the door plays once and is left to end by itself.
    sound->StopUnusedLoops(false, &scene);
    ASSERT_EQ(sound->Streams().size(), 1u);
    EXPECT_EQ(sound->Streams()[0]->name, "sounds\\ambient\\sea.mp3");
    std::vector<std::string> playing;
    for (auto& s : sound->PlayingSounds()) playing.push_back(s->name);
    EXPECT_EQ(playing, (std::vector<std::string>{"sounds\\sea.wav", "sounds\\door.wav"}));
    EXPECT_EQ(scene.asked.size(), 4u) << "non-looping sounds are not asked about";

    // With the flag set, loops stop even without a scene to ask, including those the scene had
    // claimed.
    sound->StopUnusedLoops(true, nullptr);
    EXPECT_TRUE(sound->Streams().empty());
    ASSERT_EQ(sound->PlayingSounds().size(), 1u);
    EXPECT_EQ(sound->PlayingSounds()[0]->name, "sounds\\door.wav");
    // No time has passed until now, so the door needs its full 1000 ms and then reports as usual.
    Run(1000);
    EXPECT_EQ(reports, std::vector<const CEventSink*>{&loopA});
}

TEST_F(SoundManagerTest, DeletingTheManagerReleasesEverything) {
    ASSERT_TRUE(sound->Play("sounds\\music\\theme.mp3", 0, -1, nullptr));
    ASSERT_TRUE(sound->Play("sounds\\bell.wav", 1, -1, &loopA));
    ASSERT_TRUE(sound->Play("sounds\\door.wav", 0, -1, &loopA));
    // Paused first, because halted copies have to be released like playing ones.
    sound->PauseAll();
    EXPECT_EQ(gSoundManager, sound.get());
    // The destructor also clears the global pointer, unloads the samples and closes the output.
    // Being deleted is not an end for a sound, so the waiters hear nothing.
    sound.reset();
    EXPECT_EQ(gSoundManager, nullptr);
    EXPECT_TRUE(audio.streams.empty());
    EXPECT_TRUE(audio.copies.empty());
    EXPECT_TRUE(audio.samples.empty());
    EXPECT_FALSE(audio.outputOpen);
    EXPECT_TRUE(reports.empty());
}

}  // namespace
