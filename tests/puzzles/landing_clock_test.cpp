// The landing clock: the angle at a point, which hand a press grabs, the
// drag, the tags a release writes and the solved test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fake/fake_host.h"
#include "interface/interface_fixture.h"
#include "puzzles/landing_clock.h"
#include "puzzles/puzzle_words.h"
#include "support/node_tags.h"

namespace iface_test {
namespace {

constexpr float kPi = 3.14159265f;

class LandingClockTest : public ::testing::Test, public InterfaceWorld {
protected:
    LandingClockTest() : InterfaceWorld({"sounds\\card_click.wav", "sounds\\card_drop.wav"}) {
        AddNodeEvent("fsp_clock", "tag clock_set 1, conv 5c30");
        minuteTag = AddNodeTag("min_angle", 0);
        hourTag = AddNodeTag("hour_angle", 0);
        minute = AddObject("clock_minute_hand", {380, 150, 412, 310}, nullptr);
        minute->width = 32;
        minute->height = 160;
        hour = AddObject("clock_hour_hand", {380, 200, 412, 310}, nullptr);
        hour->width = 30;
        hour->height = 110;
    }
    // A clock whose hands rest at these angles (even degrees: a tag holds
    // half a hand's angle).
    CLandingClock* Make(int16_t minuteDegrees, int16_t hourDegrees) {
        minuteTag->value = int16_t(minuteDegrees / 2);
        hourTag->value = int16_t(hourDegrees / 2);
        return Remake();
    }
    // A new puzzle object on the tags as they are.
    CLandingClock* Remake() {
        clock = new CLandingClock();
        scene->puzzle.reset(clock);
        clock->Init("fsp_clock", scene);
        return clock;
    }
    // A point 100 pixels from the centre at this many degrees.
    static std::pair<float, float> At(float degrees) {
        const float r = degrees * kPi / 180.0f;
        return {396.0f + 100.0f * std::sin(r), 299.0f - 100.0f * std::cos(r)};
    }
    void PressAt(float degrees) {
        const auto [x, y] = At(degrees);
        clock->OnLButtonDown(uint16_t(std::lround(x)), uint16_t(std::lround(y)));
    }
    void DragTo(float degrees) {
        const auto [x, y] = At(degrees);
        gMouseX = x;
        gMouseY = y;
        clock->Update(0.02f);
    }
    int Solved() const {
        int count = 0;
        for (const std::string& command : loop->Commands()) count += command == "tag clock_set 1";
        return count;
    }
    NodeTag* minuteTag = nullptr;
    NodeTag* hourTag = nullptr;
    CGameObject* minute = nullptr;
    CGameObject* hour = nullptr;
    CLandingClock* clock = nullptr;
    fake::FakeHost host;
    platform::ScopedServices withHost{platform::InstalledServicesWith(&host)};
};

TEST_F(LandingClockTest, AnglesRunClockwiseFromTwelve) {
    struct Case {
        float x, y, radians;
    };
    for (const Case& c : std::vector<Case>{{396, 100, 0.0f},
                                           {600, 299, kPi / 2},
                                           {200, 299, -kPi / 2},
                                           {396, 500, -kPi},
                                           {396, 299, 0.0f},
                                           {496, 199, kPi / 4},
                                           {496, 399, 3 * kPi / 4},
                                           {296, 399, -3 * kPi / 4}})
        EXPECT_NEAR(CLandingClock::AngleAt(c.x, c.y), c.radians, 1e-5) << c.x << "," << c.y;
}

TEST_F(LandingClockTest, TheHandsStartWhereTheirTagsSay) {
    const PuzzleWord* word = FindPuzzleWord("fsp_clock");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(word->make, nullptr);
    std::unique_ptr<CPuzzle> made(word->make());
    EXPECT_NE(dynamic_cast<CLandingClock*>(made.get()), nullptr);

    Make(30, -60);
    EXPECT_EQ(clock->cardState, 0);
    EXPECT_EQ(clock->minuteHand, minute);
    EXPECT_EQ(clock->hourHand, hour);
    EXPECT_EQ(clock->minuteAngle, 30.0f);
    EXPECT_EQ(clock->hourAngle, -60.0f);
    EXPECT_NEAR(minute->rotation.roll, 30 * kPi / 180, 1e-5);
    EXPECT_NEAR(hour->rotation.roll, -60 * kPi / 180, 1e-5);
    EXPECT_EQ(minute->rotationCentre.x, 16.0f);
    EXPECT_EQ(minute->rotationCentre.y, 80.0f);
    EXPECT_EQ(hour->rotationCentre.x, 15.0f);
    EXPECT_EQ(hour->rotationCentre.y, 55.0f);
}

// A profile keeps a tag as one byte and gives it back as 0..255: a hand
// left at any angle comes back from the saved profile where it rested.
TEST_F(LandingClockTest, EveryAngleAHandCanRestAtSurvivesTheProfilesByte) {
    for (int degrees = -180; degrees < 180; ++degrees) {
        SCOPED_TRACE(degrees);
        Make(0, 90);
        PressAt(0.0f);
        DragTo(float(degrees) + 0.5f);
        clock->OnLButtonUp(0, 0);
        const float resting = Remake()->minuteAngle;
        float off = std::fmod(resting - float(degrees) + 540.0f, 360.0f) - 180.0f;
        EXPECT_LE(std::abs(off), 2.0f) << resting;
        // The tag read back from the profile's byte, as reading the node does.
        minuteTag->value = int16_t(gameState->GetTagValue(minuteTag->index));
        EXPECT_EQ(Remake()->minuteAngle, resting);
        PressAt(resting);
        EXPECT_EQ(clock->dragging, 1);
        clock->OnLButtonUp(0, 0);
    }
}

TEST_F(LandingClockTest, APressGrabsTheMinuteHandFirstThenTheHourHand) {
    Make(0, 10);
    PressAt(5.0f);  // both within reach
    EXPECT_EQ(clock->dragging, 1);
    EXPECT_EQ(Plays("sounds\\card_click.wav"), 1);
    EXPECT_TRUE(host.captured);
    clock->OnLButtonUp(0, 0);
    EXPECT_FALSE(host.captured);
    PressAt(24.0f);  // 14 from the hour hand only
    EXPECT_EQ(clock->dragging, 2);
    clock->OnLButtonUp(0, 0);
    PressAt(-15.5f);  // truncated to 15
    EXPECT_EQ(clock->dragging, 1);
    clock->OnLButtonUp(0, 0);
    PressAt(60.0f);
    EXPECT_EQ(clock->dragging, 0);
    EXPECT_EQ(Plays("sounds\\card_click.wav"), 3);
}

TEST_F(LandingClockTest, NearSixOClockAPressReachesAHandOnTheOtherSide) {
    Make(-170, 90);
    PressAt(170.0f);
    EXPECT_EQ(clock->dragging, 1);
    clock->OnLButtonUp(0, 0);
    Make(90, 170);
    PressAt(-170.0f);
    EXPECT_EQ(clock->dragging, 2);
    clock->OnLButtonUp(0, 0);
    Make(90, -90);
    PressAt(-140.0f);  // not mirrored
    EXPECT_EQ(clock->dragging, 0);
}

TEST_F(LandingClockTest, ADraggedHandFollowsTheMouseAndItsTagIsWrittenOnRelease) {
    Make(0, 90);
    PressAt(0.0f);
    DragTo(45.0f);
    EXPECT_NEAR(minute->rotation.roll, kPi / 4, 1e-4);
    EXPECT_EQ(clock->minuteAngle, 0.0f);  // not while dragging
    DragTo(120.0f);
    // A box over the clock holds the hand still.
    pause->shown = 1;
    DragTo(150.0f);
    pause->shown = 0;
    EXPECT_NEAR(minute->rotation.roll, 120 * kPi / 180, 1e-4);
    clock->OnLButtonUp(0, 0);
    EXPECT_EQ(clock->dragging, 0);
    EXPECT_EQ(Plays("sounds\\card_drop.wav"), 1);
    EXPECT_NEAR(clock->minuteAngle, 120.0f, 0.01f);
    EXPECT_TRUE(minuteTag->value == 59 || minuteTag->value == 60);  // half the angle
    EXPECT_EQ(hourTag->value, 45);
    // A new puzzle object puts the hand back where the tag says.
    minute->rotation.roll = 0.0f;
    Remake();
    EXPECT_NEAR(minute->rotation.roll, 2 * minuteTag->value * kPi / 180, 1e-5);
}

TEST_F(LandingClockTest, DraggingAHandStraightDownStoresMinus180) {
    Make(0, 90);
    PressAt(90.0f);
    gMouseX = 396.0f;
    gMouseY = 450.0f;
    clock->Update(0.02f);
    clock->OnLButtonUp(0, 0);
    EXPECT_EQ(hourTag->value, -90);
    EXPECT_EQ(Remake()->hourAngle, -180.0f);
}

TEST_F(LandingClockTest, EveryReleaseAtThreeOClockRunsTheEvent) {
    Make(2, 80);
    PressAt(80.0f);
    DragTo(90.0f);
    clock->OnLButtonUp(0, 0);
    EXPECT_EQ(hourTag->value, 45);
    EXPECT_EQ(Solved(), 1);
    EXPECT_EQ(loop->Commands().back(), "conv 5c30");
    clock->OnLButtonUp(0, 0);  // a release that dragged nothing
    EXPECT_EQ(Solved(), 2);
}

TEST_F(LandingClockTest, TheSolvedWindowIsNarrowerThanFiveDegreesEachWay) {
    struct Case {
        int16_t minute, hour;
        bool solved;
    };
    for (const Case& c : std::vector<Case>{{0, 90, true},
                                           {4, 86, true},
                                           {-4, 94, true},
                                           {5, 90, false},
                                           {-5, 90, false},
                                           {0, 95, false},
                                           {0, 85, false},
                                           {90, 0, false}}) {
        loop->Clear();
        Make(0, 0);
        clock->minuteAngle = c.minute;
        clock->hourAngle = c.hour;
        clock->OnLButtonUp(0, 0);
        EXPECT_EQ(Solved(), c.solved ? 1 : 0) << c.minute << " " << c.hour;
    }
}

TEST_F(LandingClockTest, SuspendingADragReleasesTheHandWhereItIs) {
    Make(0, 0);
    PressAt(0.0f);
    DragTo(-30.0f);
    clock->Suspend();
    EXPECT_EQ(clock->dragging, 0);
    EXPECT_FALSE(host.captured);
    EXPECT_TRUE(minuteTag->value == -15 || minuteTag->value == -14);
    clock->Suspend();  // nothing dragged: nothing happens
    EXPECT_EQ(Plays("sounds\\card_drop.wav"), 1);
}

// A press on a hand let go within the same frame, through the window: the
// hand is dropped where it was, and the pointer moved afterwards leaves it.
TEST_F(LandingClockTest, APressLetGoInTheSameFrameDropsTheHandAtOnce) {
    Make(30, 90);
    const auto [x, y] = At(30.0f);
    MoveTo(x, y);
    SendLeft(true);
    SendLeft(false);
    EXPECT_EQ(clock->dragging, 0);
    EXPECT_EQ(Plays("sounds\\card_click.wav"), 1);
    EXPECT_EQ(Plays("sounds\\card_drop.wav"), 1);
    EXPECT_FALSE(host.captured);
    EXPECT_EQ(minuteTag->value, 15);
    DragTo(120.0f);
    EXPECT_NEAR(minute->rotation.roll, 30 * kPi / 180, 1e-4);
}

TEST_F(LandingClockTest, AMissingHandCannotBeGrabbed) {
    scene->factory->objects.erase(scene->factory->objects.begin());  // the minute hand
    delete minute;
    minute = nullptr;
    Make(0, 10);
    EXPECT_EQ(clock->minuteHand, nullptr);
    PressAt(2.0f);
    EXPECT_EQ(clock->dragging, 2);
    clock->Update(0.02f);
    clock->OnLButtonUp(0, 0);
}

}  // namespace
}  // namespace iface_test
