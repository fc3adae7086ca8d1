// The root object: conditional texts and cursors, visibility with its looping
// sound, fades in fixed ticks, zooms, the click area and polygon test, moves.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/testing/scoped_services.h"
#include "tools/lib/pcm_wav.h"
#include "engine/file_cache.h"
#include "engine/game_object.h"
#include "engine/path.h"
#include "engine/sound_manager.h"
#include "fake/fake_audio.h"
#include "object_fixture.h"

namespace {

// These tests set an object's fields directly, step its timed effects with Update and read the
// results back. Conditions hold only while they are listed in services.holding, which the tests
// change between calls. Fades and zooms report their end to the shared sink or to a waiter local
// to the test, and the sound tests build on this fixture by adding a sound manager over a fake
// device.
class GameObjectTest : public objtest::ObjectTest {};

// Entries are tried in the order they were added and the first whose condition holds wins. The
// flag set to true limits the search to "use" entries and skips the default text as well.
TEST_F(GameObjectTest, DescriptionsEventsAndCursorsTakeTheFirstHoldingEntry) {
    CGameObject o;
    o.description = "A door";
    o.AddDescription("has key", "A locked door");
    o.AddDescription("use key", "Unlock it");
    o.AddEvent("use key", "tag door 1");
    o.AddCursor("has key", "12abc");
    o.AddCursor("", "x");
    o.defaultCursor = 3;

    std::string text;
    o.GetDescription(text, false);
    EXPECT_EQ(text, "A door");
    o.GetDescription(text, true);
    EXPECT_EQ(text, "") << "use entries only never fall back to the default";
    EXPECT_FALSE(o.HasEvent());
    // The entry with the empty condition holds and is chosen, so its text "x" gives 0 and
    // defaultCursor is not consulted.
    EXPECT_EQ(o.GetCursor(), 0) << "a cursor text that is not a number gives 0";

    services.holding = {"has key"};
    o.GetDescription(text, false);
    EXPECT_EQ(text, "A locked door");
    o.GetDescription(text, true);
    EXPECT_EQ(text, "");
    // The first entry now holds too and wins by order; only the leading digits of "12abc" count.
    EXPECT_EQ(o.GetCursor(), 12);

    services.holding = {"use key"};
    o.GetDescription(text, true);
    EXPECT_EQ(text, "Unlock it");
    EXPECT_TRUE(o.HasEvent());
    std::string script;
    EXPECT_TRUE(o.GetEvent(&script, true));
    EXPECT_EQ(script, "tag door 1");

    services.holding.clear();
    EXPECT_FALSE(o.GetEvent(&script, false));
    o.eventScript = "text door";
    // A null script only asks whether there is an event. The object's own eventScript answers the
    // general question but not the one limited to "use" entries.
    EXPECT_TRUE(o.GetEvent(nullptr, false));
    EXPECT_FALSE(o.GetEvent(nullptr, true));
    EXPECT_TRUE(o.HasEvent());

    // Without the runtime's answers no condition holds, an empty one does.
    SetObjectServices(nullptr);
    CGameObject bare;
    bare.AddCursor("", "5");
    bare.AddCursor("has key", "6");
    EXPECT_EQ(bare.GetCursor(), 5);
    bare.visibilityCondition = "has key";
    bare.UpdateVisibility();
    EXPECT_FALSE(bare.IsVisible());
    // The services are set for all objects at once, not for one, so the fixture's are put back
    // after the part that runs without them.
    SetObjectServices(&services);
}

// Adds a sound file on disk and a sound manager over a fake device. A running loop shows up as one
// entry in the manager's streams.
class ObjectSoundTest : public GameObjectTest {
protected:
    ObjectSoundTest() : installed(platform::InstalledServicesWith(&audio)) {
        const auto wav = EncodePcmWav(PcmSound{1, 22050, std::vector<int16_t>(22050, 0)});
        dir.Write("sounds/music/hum.wav", std::string(wav.begin(), wav.end()));
        sound = std::make_unique<CSoundManager>();
    }
    ~ObjectSoundTest() override {
        // Ends the manager while the fake audio and the file cache still exist.
        sound.reset();
    }
    size_t Streams() const { return sound->Streams().size(); }

    // The order of these members matters: installed takes the address of audio and so must come
    // after it, and destruction runs the other way round.
    platform::FakeAudio audio;
    platform::ScopedServices installed;
    CFileCache cache;
    std::unique_ptr<CSoundManager> sound;
};

TEST_F(ObjectSoundTest, VisibilityStartsAndStopsOnlyALoopingSound) {
    CGameObject o;
    o.sound = "sounds\\music\\hum.wav";
    o.soundLoop = 1;
    o.visibilityCondition = "lit";
    o.UpdateVisibility();
    EXPECT_FALSE(o.IsVisible());
    services.holding = {"lit"};
    o.UpdateVisibility();
    EXPECT_TRUE(o.IsVisible());
    EXPECT_EQ(Streams(), 1u);
    o.Show();
    EXPECT_EQ(Streams(), 1u) << "a playing loop is not started twice";
    o.Hide();
    EXPECT_FALSE(o.IsVisible());
    EXPECT_EQ(Streams(), 0u);

    // Showing the object again with the flag cleared must leave the streams empty, although the
    // sound name is still set.
    o.soundLoop = 0;
    o.Show();
    EXPECT_EQ(Streams(), 0u) << "sounds without the loop flag are never started here";
}

// A tick lasts 15 ms and takes 8 from alpha. After 31 ticks alpha is 7, so the 32nd, at 0.48 s,
// reaches 0 and falls in the fifth update.
TEST_F(ObjectSoundTest, FadeOutStepsInFixedTicksReportsOnceAndStopsTheLoop) {
    CGameObject o;
    o.sound = "sounds\\music\\hum.wav";
    o.soundLoop = 1;
    o.StartFade(1, 8, sink.Ref());
    EXPECT_TRUE(o.IsVisible());
    EXPECT_EQ(o.alpha, 255);
    EXPECT_EQ(Streams(), 1u);

    o.Update(0.1f);  // six ticks of 15 ms
    EXPECT_EQ(o.alpha, 255 - 6 * 8);
    EXPECT_NEAR(o.fadeAccumulator, 0.01f, 1e-4f);
    // Dropping the 10 ms left over from each update would give 24 ticks here instead of 26.
    for (int frame = 2; frame <= 4; ++frame) o.Update(0.1f);
    EXPECT_EQ(o.alpha, 255 - 26 * 8) << "the remainders add up: 26 ticks in 0.4 s";
    EXPECT_TRUE(sink.words.empty());
    o.Update(0.1f);  // the 32nd tick ends it
    // One update past the end, to show that "fade" is reported once only.
    o.Update(0.1f);
    EXPECT_EQ(sink.words, std::vector<std::string>{"fade"});
    EXPECT_EQ(o.alpha, 0);
    EXPECT_FALSE(o.IsVisible());
    EXPECT_EQ(o.fadeMode, 0);
    EXPECT_EQ(Streams(), 0u);
    EXPECT_TRUE(o.owner.Refers(&sink)) << "kept: the loop ignores a word it does not wait for";
}

TEST_F(GameObjectTest, FadeInEndsAt255AndAFrameThatEndsAFadeDoesNoZoom) {
    CGameObject o;
    o.StartFade(2, 8, sink.Ref());
    EXPECT_EQ(o.alpha, 0);
    // Set by hand instead of through StartZoom, which would choose the starting value itself. Each
    // update then adds 0.1 * 0.1 = 0.01.
    o.zoomMode = 2;
    o.zoomValue = 0.5f;
    o.zoomSpeed = 0.1f;
    int frames = 0;
    while (o.fadeMode != 0 && frames < 100) {
        o.Update(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 5) << "32 ticks of 8 reach 255 in the fifth frame";
    EXPECT_EQ(o.alpha, 255);
    EXPECT_TRUE(o.IsVisible());
    EXPECT_EQ(sink.words, std::vector<std::string>{"fade"});
    // Four updates give 0.54; the fifth ends the fade and leaves the zoom alone, and the one after
    // it goes on to 0.55.
    EXPECT_NEAR(o.zoomValue, 0.54f, 1e-5f) << "the zoom ran in the first four frames only";
    o.Update(0.1f);
    EXPECT_NEAR(o.zoomValue, 0.55f, 1e-5f);
    EXPECT_EQ(sink.words.size(), 1u);
}

// Mode 1 shrinks from 1 and hides the object at the end; mode 2 grows from 0.001 and leaves it
// visible. The default speed changes the scale by 0.5 in 0.1 s. Both finish with x and y at 1, so
// a hidden object has its full size when shown again, and z is never touched.
TEST_F(GameObjectTest, ZoomEndStates) {
    struct Case {
        int16_t mode;
        bool visibleAfter;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.mode);
        objtest::RecordingSink waiter;
        CGameObject o;
        o.scale.z = 7.0f;
        o.StartZoom(c.mode, waiter.Ref());
        EXPECT_TRUE(o.IsVisible());
        EXPECT_EQ(o.scale.x, c.mode == 1 ? 1.0f : 0.001f);
        o.Update(0.1f);
        EXPECT_NEAR(o.scale.x, c.mode == 1 ? 0.5f : 0.501f, 1e-5f);
        EXPECT_TRUE(waiter.words.empty());
        o.Update(0.1f);
        o.Update(0.1f);
        EXPECT_EQ(waiter.words, std::vector<std::string>{"zoom"});
        EXPECT_EQ(o.scale.x, 1.0f);
        EXPECT_EQ(o.scale.y, 1.0f);
        EXPECT_EQ(o.scale.z, 7.0f);
        EXPECT_EQ(o.zoomMode, 0);
        EXPECT_EQ(o.IsVisible(), c.visibleAfter);
    }
}

// A step or speed of zero or below would never reach its target and would leave a script waiting.
// The first update jumps to the normal end state instead: alpha 0 and hidden for the fade out,
// scale 1 and visible for the zoom in.
TEST_F(GameObjectTest, FadesAndZoomsThatCouldNeverEndEndAtOnce) {
    for (int16_t step : {int16_t(0), int16_t(-8)}) {
        SCOPED_TRACE(step);
        objtest::RecordingSink waiter;
        CGameObject o;
        o.StartFade(1, step, waiter.Ref());
        o.Update(0.016f);
        EXPECT_EQ(waiter.words, std::vector<std::string>{"fade"});
        EXPECT_EQ(o.alpha, 0);
        EXPECT_FALSE(o.IsVisible());
    }
    for (float speed : {0.0f, -5.0f}) {
        SCOPED_TRACE(speed);
        objtest::RecordingSink waiter;
        CGameObject o;
        o.zoomSpeed = speed;
        o.StartZoom(2, waiter.Ref());
        o.Update(0.016f);
        EXPECT_EQ(waiter.words, std::vector<std::string>{"zoom"});
        EXPECT_EQ(o.scale.x, 1.0f);
        EXPECT_TRUE(o.IsVisible());
    }
}

TEST_F(GameObjectTest, AFadeReportToALoopThatIsGoneIsDropped) {
    CGameObject o;
    {
        objtest::RecordingSink shortLived;
        // A step of 255 finishes in a single tick, and the 0.02 s update below covers one. The
        // sink is destroyed by then, so the reference must notice that instead of calling it.
        o.StartFade(1, 255, shortLived.Ref());
    }
    o.Update(0.02f);
    EXPECT_EQ(o.fadeMode, 0);
    EXPECT_FALSE(o.IsVisible());
}

// A point and whether it counts as inside, for the table below.
struct PolygonCase {
    const char* what;
    int32_t x, y;
    bool inside;
};

TEST_F(GameObjectTest, PolygonTable) {
    // A concave "U": two prongs joined at the bottom.
    CGameObject u;
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {10, 0}, {10, 20}, {20, 20}, {20, 0}, {30, 0},
                                                          {30, 30}, {0, 30}})
        u.AddPoint(x, y);
    // The answers follow from counting the edges at or to the right of the point, where an odd
    // count is inside. At (5, 10) the edges x = 10, 20 and 30 give three; in the notch at (15, 10)
    // there are two. On the left edge the edge itself makes four, so the point is outside, while
    // on the right edge it is the only one.
    const PolygonCase cases[] = {
        {"inside the left prong", 5, 10, true},
        {"in the notch", 15, 10, false},
        {"inside the bottom", 15, 25, true},
        {"outside to the right", 35, 10, false},
        {"above", 5, -1, false},
        {"on the top edge (y > min fails)", 5, 0, false},
        {"on the bottom edge", 5, 30, true},
        {"on the left edge (it counts as a crossing itself)", 0, 10, false},
        {"on the right edge", 30, 10, true},
        {"the notch's horizontal edge", 15, 20, false},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(u.PointInPolygon(c.x, c.y), c.inside);
        // The object was never shown, so this also checks that false as the last argument leaves
        // visibility out of the test.
        EXPECT_EQ(u.PointInside(int16_t(c.x), int16_t(c.y), false), c.inside);
    }
    ObjectRect bounds;
    u.GetPolygonBounds(bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.bottom, 30);
    CGameObject none;
    // Without points the bounds come back inverted, left 9999 and right 0, and replace the values
    // left from the call before.
    none.GetPolygonBounds(bounds);
    EXPECT_EQ(bounds.left, 9999);
    EXPECT_EQ(bounds.right, 0);
    ObjectPoint point;
    EXPECT_TRUE(u.GetPolygonPoint(7, point));
    EXPECT_EQ(point.y, 30);
    // Eight points have the indexes 0 to 7, so 8 and -1 are the nearest values that must be
    // refused.
    EXPECT_FALSE(u.GetPolygonPoint(8, point));
    EXPECT_FALSE(u.GetPolygonPoint(-1, point));

    // Far-off points do not overflow the crossing arithmetic.
    CGameObject huge;
    huge.AddPoint(-2000000000, -2000000000);
    huge.AddPoint(2000000000, -2000000000);
    huge.AddPoint(0, 2000000000);
    EXPECT_TRUE(huge.PointInPolygon(0, 0));
    // The widest edges there are: the hypotenuse x + y = -1 across the whole range.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    CGameObject widest;
    widest.AddPoint(kMin, kMin);
    widest.AddPoint(kMax, kMin);
    widest.AddPoint(kMin, kMax);
    EXPECT_TRUE(widest.PointInPolygon(-10, -10));
    // (-1, 0) lies exactly on the hypotenuse and counts as inside, while (0, 0) below is one unit
    // past it. Coordinate differences reach 2^32 - 1 here, so wrapped or coarsely rounded
    // arithmetic would get such close pairs wrong.
    EXPECT_TRUE(widest.PointInPolygon(-1, 0));
    EXPECT_FALSE(widest.PointInPolygon(10, 10));
    EXPECT_FALSE(widest.PointInPolygon(0, 0));
}

TEST_F(GameObjectTest, ClickAreaRectanglePolygonVisibilityAndPaths) {
    CGameObject o;
    EXPECT_FALSE(o.PointInside(0, 0, false)) << "empty rectangle, no points";
    o.clickRect = {10, 10, 20, 20};
    EXPECT_TRUE(o.PointInside(10, 10, false));
    EXPECT_FALSE(o.PointInside(20, 15, false)) << "right and bottom are outside";
    EXPECT_FALSE(o.PointInside(15, 15, true)) << "invisible";
    o.Show();
    EXPECT_TRUE(o.PointInside(15, 15, true));
    // Points take over from the rectangle, even when it is empty.
    o.clickRect = {};
    o.AddPoint(100, 100);
    o.AddPoint(200, 100);
    o.AddPoint(150, 200);
    EXPECT_TRUE(o.PointInside(150, 150, true));
    EXPECT_FALSE(o.PointInside(15, 15, true));

    CPath path;
    path.AddPoint(100, 100);
    path.AddPoint(200, 100);
    path.AddPoint(150, 200);
    path.clickRect = {0, 0, 800, 600};
    path.Show();
    // The point lies in both the path's triangle and its rectangle, and the path is visible, so
    // only the path's own rule can make this false.
    EXPECT_FALSE(path.PointInside(150, 150, false)) << "a path is never inside";
}

TEST_F(GameObjectTest, MoveByDragAndDrawAtRestore) {
    CGameObject o;
    o.position = {1, 2, 3};
    o.clickRect = {10, 10, 20, 20};
    o.AddPoint(5, 5);
    // The position, the click rectangle and the points all shift together, so the clickable area
    // stays on the picture: left goes from 10 to -6 and the point's x from 5 to -11.
    o.MoveBy(-16, 72);
    EXPECT_EQ(o.position.x, -15.0f);
    EXPECT_EQ(o.position.y, 74.0f);
    EXPECT_EQ(o.clickRect.left, -6);
    EXPECT_EQ(o.clickRect.bottom, 92);
    EXPECT_EQ(o.polygon[0].x, -11);
    CGameObject empty;
    empty.MoveBy(5, 5);
    // Moving it would give an unset rectangle coordinates that mean nothing.
    EXPECT_EQ(empty.clickRect.left, 0) << "an empty rectangle stays where it is";

    o.BeginDrag(100, 100);
    o.DragTo(110, 90);
    EXPECT_EQ(o.position.x, -5.0f);
    o.locked = 1;
    o.DragTo(150, 150);
    EXPECT_EQ(o.position.x, -5.0f);
    o.locked = 0;
    o.DragTo(160, 150);
    // The locked drag left the position at -5 but moved the anchor to 150, so going to 160 adds
    // 10. With the old anchor of 110 the object would jump by 50 to 45.
    EXPECT_EQ(o.position.x, 5.0f) << "the anchor moved with the locked drag";

    o.alpha = 100;
    o.rotation.roll = 0.5f;
    // Draws once at another place with its own settings. Alpha, position, roll and the hidden
    // state must all be back afterwards, or a single such draw would change the object for good.
    o.DrawAt(300, 200, 1, -1, 0.0f);
    EXPECT_EQ(o.alpha, 100);
    EXPECT_EQ(o.position.x, 5.0f);
    EXPECT_FALSE(o.IsVisible());
    EXPECT_EQ(o.rotation.roll, 0.5f);
}

}  // namespace
