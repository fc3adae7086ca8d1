// The push-pin course: spots, the judged sequences, the reset and the drawn
// course.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/interface_fixture.h"
#include "platform/testing/random_source.h"
#include "puzzles/push_pin.h"

namespace iface_test {
namespace {

// An object that notes where it is drawn.
class DrawNoting : public CGameObject {
public:
    // Cut to whole pixels, so that the tests can compare places exactly.
    void Draw() override { draws.emplace_back(int(position.x), int(position.y)); }
    std::vector<std::pair<int, int>> draws;
};

class PushPinTest : public ::testing::Test, public InterfaceWorld {
protected:
    // The pin and the four markers have to be in the scene before Init, which shows the first
    // marker. They start hidden, so a visible marker is the puzzle's doing. The scene owns the
    // puzzle, and course is a plain pointer to it.
    PushPinTest() : InterfaceWorld({"sounds\\push_pin.wav"}) {
        pinObject = new DrawNoting();
        CopyCut(pinObject->name, sizeof pinObject->name, "push_pin");
        // The pin is pushed into the list by hand, before AddObject is called for the first time,
        // so the list may have to be made here.
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        scene->factory->objects.push_back(pinObject);
        for (int i = 1; i <= 4; ++i) {
            markers.push_back(AddObject(("plot_" + std::to_string(i)).c_str(), {}, nullptr));
            markers.back()->visible = 0;
        }
        AddNodeEvent("fsp_course", "tag course_done");
        course = new CPushPin();
        scene->puzzle.reset(course);
        course->Init("fsp_course", scene);
        course->cardState = 0;
    }
    ~PushPinTest() override { platform::SetRandomSource({}); }
    // A click on spot `spot` of the current step, offset by (dx, dy).
    void Pick(int spot, int dx = 0, int dy = 0) {
        const int step = course->pickCount;
        ASSERT_LT(step, 4);
        const auto& p = course->candidates[step][spot];
        course->OnLButtonDown(uint16_t(p.x + dx), uint16_t(p.y + dy));
    }
    DrawNoting* pinObject = nullptr;
    std::vector<CGameObject*> markers;
    CPushPin* course = nullptr;
};

TEST_F(PushPinTest, SpotsAreTwentyPixelSquaresAroundTheirPoints) {
    EXPECT_EQ(markers[0]->visible, 1);
    EXPECT_EQ(course->candidates[0][0].x, 512);
    EXPECT_EQ(course->candidates[0][0].y, 259);
    // The left and top edges count and the right and bottom ones don't. Around x 512 a spot takes
    // 502 to 521, so 522 misses.
    Pick(0, 10, 0);  // right edge: a miss
    Pick(0, 0, 10);  // bottom edge: a miss
    EXPECT_EQ(course->pickCount, 0);
    Pick(0, -10, -10);
    EXPECT_EQ(course->pickCount, 1);
    EXPECT_EQ(Plays("sounds\\push_pin.wav"), 1);
    // Fade mode 1 sends the old step's marker away and 2 brings in the next one, which has to be
    // visible for its fade to be seen.
    EXPECT_EQ(markers[0]->fadeMode, 1);
    EXPECT_EQ(markers[1]->fadeMode, 2);
    EXPECT_EQ(markers[1]->visible, 1);
}

// A wrong first pick is remarked on after the second: 1 then 2 gives 2. A third pick of spot 1
// waits for the fourth, while spot 2 is remarked on at once, as in 0, 0, 2. Only 0, 0, 0, 1 passes
// without a remark.
TEST_F(PushPinTest, WrongSequencesAreRemarkedOnOnePickLate) {
    struct Case {
        std::vector<int> picks;
        size_t remarkAfter;  // picks made when the remark comes; 0 for none
    };
    const Case cases[] = {
        {{1, 2}, 2}, {{1, 0}, 2}, {{0, 2}, 2}, {{2, 1}, 2}, {{0, 0, 1}, 4}, {{0, 0, 1, 1}, 4},
        {{0, 0, 2}, 3}, {{0, 0, 0, 0}, 4}, {{0, 1, 0}, 3}, {{0, 0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        std::string name;
        for (int p : c.picks) name += std::to_string(p);
        SCOPED_TRACE(name);
        course->OnAction("reset", "");
        // Commands of earlier cases stay in the loop and the last may well be "action reset", so a
        // remark counts only if the list has grown since this point.
        const size_t before = loop->Commands().size();
        size_t remarkedAt = 0;
        // A case that expects its remark after four picks but lists three is filled up with spot
        // 0.
        for (size_t i = 0; i < c.picks.size() || (c.remarkAfter == 4 && i < 4); ++i) {
            if (course->pickCount >= 4) break;
            Pick(i < c.picks.size() ? c.picks[i] : 0);
            if (remarkedAt == 0 && loop->Commands().size() > before && loop->Commands().back() == "action reset")
                remarkedAt = i + 1;
            // The loop isn't run, so the queued reset isn't carried out; the next case resets the
            // course itself.
            if (remarkedAt != 0) break;
        }
        EXPECT_EQ(remarkedAt, c.remarkAfter);
    }
}

TEST_F(PushPinTest, TheRightCourseReachesTheEndPinOnce) {
    platform::SetRandomSource([] { return 3; });
    for (int spot : {0, 0, 0, 1}) Pick(spot);
    // Four picks, and one more step for the end pin that the course adds itself.
    EXPECT_EQ(course->pickCount, 5);
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"wait 1", "tag course_done"}));
    // A click on the last spot after the end adds nothing, so the event can't run twice.
    course->OnLButtonDown(uint16_t(course->candidates[3][1].x), uint16_t(course->candidates[3][1].y));
    EXPECT_EQ(loop->Commands().size(), 2u);

    device.draws.Clear();
    pinObject->draws.clear();
    course->Render();
    // Five legs, each drawn twice, a pixel apart; the last one to the end pin.
    const auto lines = device.draws.LineCalls();
    ASSERT_EQ(lines.size(), 10u);
    const auto last = device.draws.Vertices(lines.back());
    EXPECT_EQ(int(last[1].x), 194 - 16);
    EXPECT_EQ(int(last[1].y), 223 + 72);
    EXPECT_EQ(last[0].argb, 0xFF004D43u);
    EXPECT_EQ(lines.back().viewport.width, 800);
    // Pins at the start, the end and the four picks.
    EXPECT_EQ(pinObject->draws.size(), 6u);
    // Course points are moved by -16 and +72 on the screen, as for the lines, and the pin by a
    // further -7 and -28. The start at 624, 172 is drawn at 601, 216.
    EXPECT_EQ(pinObject->draws[0], std::make_pair(624 - 16 - 7, 172 + 72 - 28));
}

TEST_F(PushPinTest, AResetLeavesOnlyTheFirstMarkerAndWaitsForTheCard) {
    platform::SetRandomSource([] { return 2; });  // even: the other remark
    Pick(1);
    Pick(0);
    EXPECT_EQ(loop->Commands(), (std::vector<std::string>{"conv 19e06", "action reset"}));
    // A nonzero cardState means the card is up: the reset is refused and both picks stay.
    course->cardState = 2;
    course->OnAction("reset", "");
    EXPECT_EQ(course->pickCount, 2);
    course->cardState = 0;
    markers[0]->alpha = 0;  // faded away
    markers[2]->visible = 1;  // as if step 3 were shown
    markers[3]->fadeMode = 0;
    course->OnAction("reset", "");
    EXPECT_EQ(course->pickCount, 0);
    EXPECT_EQ(markers[2]->fadeMode, 1);
    EXPECT_EQ(markers[3]->fadeMode, 0);  // not shown: left alone
    EXPECT_EQ(markers[0]->fadeMode, 2);
    // The reset only sets the fade going, so right after it the marker is still at alpha 0 and
    // will come in from there.
    EXPECT_EQ(markers[0]->alpha, 0);
}

}  // namespace
}  // namespace iface_test
