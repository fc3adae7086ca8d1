// Hot spots (hover highlight and sounds, the map's click sound), items (the
// collect animation and the blink) and paths (typed geometry, never drawn or
// hit), with their sub-chunks.
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tools/lib/pcm_wav.h"
#include "engine/file_cache.h"
#include "engine/hot_spot.h"
#include "engine/item.h"
#include "engine/path.h"
#include "engine/sound_manager.h"
#include "engine/window_proc.h"
#include "fake/fake_audio.h"
#include "platform/testing/scoped_services.h"
#include "support/archive_builder.h"
#include "object_fixture.h"

namespace {

// Drives hot spots, items and paths by hand: a test sets fields or loads a written record, calls
// Update, a click or a query itself, and checks the state left behind. For hot spots the fixture
// puts a small sound archive and a recording audio device under a real sound manager, so a played
// sound shows up as a call in the audio log. The pointer reaches a spot through the globals
// gMouseX and gMouseY, and highlighted objects are looked up in the services map. Those globals
// outlive a test, so the destructor sets them back to zero.
class HotSpotTest : public objtest::ObjectTest {
protected:
    HotSpotTest() {
        const auto wav = EncodePcmWav(PcmSound{1, 22050, std::vector<int16_t>(2205, 0)});
        const std::string bytes(wav.begin(), wav.end());
        dir.Write("data/sounds.dat", PackedArchive({{"sounds\\hover.wav", bytes},
                                                    {"sounds\\map_click.wav", bytes},
                                                    {"sounds\\click.wav", bytes}}));
        // The fake audio goes in before the cache and the sound manager are built, so that both
        // start with it already installed.
        withAudio.emplace(platform::InstalledServicesWith(&audio));
        cache = std::make_unique<CFileCache>();
        sound = std::make_unique<CSoundManager>();
        services.objects["lamp_glow"] = &glow;

        spot.clickRect = {100, 100, 200, 200};
        spot.eventScript = "text lamp";
        spot.mouseOverObject = "lamp_glow";
        spot.mouseOverSound = "sounds\\hover.wav";
        spot.Show();
    }
    // The sound manager is destroyed first, while the fake audio it played through is still
    // installed; only then are the former services put back.
    ~HotSpotTest() override {
        sound.reset();
        withAudio.reset();
        gMouseX = gMouseY = 0.0f;
    }
    // The tests do not clear the log, so this is a running total; a test that needs the plays of
    // one step subtracts an earlier reading.
    int Plays() const {
        return int(std::count_if(audio.calls.begin(), audio.calls.end(),
                                 [](const std::string& call) { return call.rfind("PlayCopy", 0) == 0; }));
    }
    void PointAt(float x, float y) {
        gMouseX = x;
        gMouseY = y;
        spot.Update(0.016f);
    }

    platform::FakeAudio audio;
    std::optional<platform::ScopedServices> withAudio;
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CSoundManager> sound;
    CGameObject glow;
    CHotSpot spot;
};

TEST_F(HotSpotTest, DefaultsOfAHotSpot) {
    CHotSpot fresh;
    EXPECT_EQ(fresh.typeTag, kTagHotSpot);
    EXPECT_EQ(fresh.position.z, 5000.0f);
    EXPECT_EQ(fresh.GetCursor(), 1);
    EXPECT_FALSE(fresh.Create("anything.png")) << "hot spots have no picture";
}

TEST_F(HotSpotTest, HoverShowsTheObjectAndPlaysOnceEachEntry) {
    PointAt(150, 150);
    EXPECT_EQ(spot.pointerOver, 1);
    EXPECT_TRUE(glow.IsVisible());
    EXPECT_EQ(Plays(), 1);
    PointAt(160, 150);
    EXPECT_EQ(Plays(), 1) << "once per entry";
    PointAt(250, 150);
    EXPECT_EQ(spot.pointerOver, 0);
    EXPECT_FALSE(glow.IsVisible());
    PointAt(150, 150);
    EXPECT_EQ(Plays(), 2);
    // Hiding also resets pointerOver, as if the pointer had left, although it still stands at
    // 150,150.
    spot.HideMouseOver();
    EXPECT_FALSE(glow.IsVisible());
    EXPECT_EQ(spot.pointerOver, 0);
}

// Each row without a highlight breaks one condition while the others are met, so a failing row
// names the condition at fault.
TEST_F(HotSpotTest, HoverNeedsAnEventAnActiveInterfaceAndAVisibleSpot) {
    struct Case {
        const char* what;
        bool hasScript, eventHolds, canInteract, paused, visible;
        bool highlights;
    };
    const Case cases[] = {
        {"no event at all", false, false, true, false, true, false},
        {"an event entry that holds", false, true, true, false, true, true},
        {"the interface is busy", true, false, false, false, true, false},
        {"a box is up", true, false, true, true, true, false},
        {"the spot is invisible", true, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHotSpot s;
        s.clickRect = {0, 0, 50, 50};
        s.mouseOverObject = "lamp_glow";
        if (c.hasScript) s.eventScript = "text x";
        // Every row has this entry, so the first one shows that an entry whose condition does not
        // hold counts as no event.
        s.AddEvent("lit", "text lit");
        services.holding.clear();
        if (c.eventHolds) services.holding.insert("lit");
        services.canInteract = c.canInteract;
        services.pauseShown = c.paused;
        if (c.visible) s.Show();
        glow.Hide();
        gMouseX = gMouseY = 10;
        s.Update(0.016f);
        EXPECT_EQ(glow.IsVisible(), c.highlights);
        EXPECT_EQ(s.pointerOver != 0, c.highlights);
    }
}

TEST_F(HotSpotTest, ParticlesNamesNoObjectButTheSoundStillPlays) {
    // Even where the scene has an object of that name, in any case.
    for (const char* name : {"particles", "Particles"}) {
        SCOPED_TRACE(name);
        // The object is registered under the very name used, because the fake looks names up
        // exactly. A missing highlight then comes from the name itself and not from a failed
        // lookup.
        services.objects[name] = &glow;
        spot.mouseOverObject = name;
        glow.Hide();
        const int before = Plays();
        PointAt(150, 150);
        EXPECT_EQ(spot.pointerOver, 1);
        EXPECT_FALSE(glow.IsVisible());
        EXPECT_EQ(Plays() - before, 1);
        // Leaving gives the next name a fresh entry; with pointerOver still set the sound would
        // not play again.
        PointAt(250, 150);
    }
}

// The pointer is taken in whole pixels cut towards zero: the right and
// bottom edges of the area are out, a pixel short of them in.
TEST_F(HotSpotTest, ThePointerCountsInWholePixelsCutDown) {
    // 99.9 is cut to 99 and is out, 199.9 to 199 and is in. Rounding to the nearest pixel would
    // turn both results round, giving 100 and 200.
    const struct {
        float x, y;
        bool over;
    } points[] = {{99.9f, 150.0f, false}, {100.0f, 150.0f, true}, {199.9f, 150.0f, true},
                  {200.0f, 150.0f, false}, {150.0f, 199.9f, true}, {150.0f, 99.5f, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        PointAt(400, 400);
        PointAt(p.x, p.y);
        EXPECT_EQ(spot.pointerOver != 0, p.over);
    }
}

// Taking the highlights away when a box opens touches only a hot spot the
// pointer is over: another one's object, shown by the scene, stays.
TEST_F(HotSpotTest, HidingTheHighlightLeavesAnObjectTheSpotDidNotShow) {
    // Nothing has entered the spot yet, so pointerOver is 0 and hiding does nothing. After PointAt
    // the same call hides glow, even though the scene had shown it earlier.
    glow.Show();
    spot.HideMouseOver();
    EXPECT_TRUE(glow.IsVisible());
    PointAt(150, 150);
    spot.HideMouseOver();
    EXPECT_FALSE(glow.IsVisible());
    EXPECT_EQ(spot.pointerOver, 0);
}

// The map click sound is held back unless one of the script's commands, separated by commas, is
// the word scene; the ordinary click plays for a tag command as well. The sound's name matches in
// any case, so MAP_CLICK.wav is held back too.
TEST_F(HotSpotTest, MapClickPlaysOnlyWhereTheScriptChangesScene) {
    struct Case {
        const char* clickSound;
        const char* script;
        bool plays;
    };
    const Case cases[] = {
        {"sounds\\map_click.wav", "scene hall 1", true},
        {"sounds\\MAP_CLICK.wav", "tag door 1,text hi", false},
        {"sounds\\map_click.wav", "", false},
        {"sounds\\map_click.wav", "tag scenery 1", false},  // "scene" only inside a word
        {"sounds\\map_click.wav", "fade out, scene hall", true},
        {"sounds\\click.wav", "tag door 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clickSound << " / " << c.script);
        CHotSpot s;
        s.clickSound = c.clickSound;
        s.eventScript = c.script;
        EXPECT_EQ(s.ClickSoundAllowed(), c.plays);
        const int before = Plays();
        s.OnClick();
        EXPECT_EQ(Plays() - before, c.plays ? 1 : 0);
    }
}

TEST_F(HotSpotTest, HotSpotChunk) {
    records::BaseRecord base;
    base.name = "spot";
    struct Case {
        int16_t count;
        const char* over;
        const char* click;
    };
    // Count 0 means all three fields and count 1 only the object name, which leaves the click
    // sound empty. Either way the position must end exactly behind the chunk.
    for (const Case c : {Case{0, "glow", "sounds\\click.wav"}, Case{1, "glow", ""}, Case{3, "glow", "sounds\\click.wav"}}) {
        SCOPED_TRACE(c.count);
        records::ObjectRecordWriter w;
        records::WriteBaseRecord(w, base, 1);
        records::WriteHotSpotChunk(w, {"glow", "sounds\\hover.wav", "sounds\\click.wav"}, c.count);
        auto file = objtest::RecordFile(w.Bytes());
        CHotSpot s;
        EXPECT_TRUE(s.Load(file.get()));
        EXPECT_EQ(s.mouseOverObject, c.over);
        EXPECT_EQ(s.clickSound, c.click);
        EXPECT_EQ(file->pos, int32_t(w.Size()));
    }
}

class ItemTest : public objtest::ObjectTest {};

TEST_F(ItemTest, CollectPulsesShrinksAndEndsHiddenAtFullAlphaAndScale) {
    WritePicture("ring.png", 32, 32, true, 0xFFFFFFFFu);
    CItem item;
    ASSERT_TRUE(item.Create("ring.png"));
    item.Show();
    // Started only to show that collecting stops a running blink: the phase is back at 0 right
    // after StartCollect.
    item.StartBlink();
    item.StartCollect();
    EXPECT_EQ(item.blinkPhase, 0);
    EXPECT_EQ(item.position.z, 99.0f);
    float largest = 0.0f;
    int frames = 0;
    bool faded = false;
    while (item.collectPhase != 0 && frames < 1000) {
        item.Update(1.0f / 60.0f);
        largest = std::max(largest, item.scale.x);
        if (item.collectPhase == 4 && item.alpha < 255) faded = true;
        ++frames;
    }
    // Three legs of a third of a second and one of half a second; a leg's
    // last frame may fall just short of its end in float steps.
    EXPECT_GE(frames, 90);
    // At 60 frames a second the legs take 20, 20, 20 and 30 frames, 90 in all; one extra frame for
    // each of the four gives 94.
    EXPECT_LE(frames, 94);
    // An exact compare: the growth has to stop at 1.5 and not overshoot by part of a frame.
    EXPECT_EQ(largest, 1.5f);
    EXPECT_TRUE(faded);
    EXPECT_FALSE(item.IsVisible());
    EXPECT_EQ(item.alpha, 255);
    EXPECT_EQ(item.scale.x, 1.0f);
    EXPECT_EQ(item.scale.y, 1.0f);
}

TEST_F(ItemTest, BlinkDipsTheBlueFiveTimes) {
    CItem item;
    item.StartBlink();
    int dips = 0;
    bool wasLow = false;
    for (int frame = 0; frame < 1000 && item.blinkPhase != 0; ++frame) {
        item.Update(0.05f);
        const bool low = item.material.diffuse.b == 0.0f;
        // Counts the step down to zero, not the frames spent there, so a dip lasting several
        // frames is still one.
        if (low && !wasLow) ++dips;
        wasLow = low;
    }
    EXPECT_EQ(dips, 5);
    EXPECT_EQ(item.blinkPhase, 0);
    EXPECT_EQ(item.material.diffuse.b, 1.0f);
}

TEST_F(ItemTest, ItemChunk) {
    records::BaseRecord base;
    base.name = "ring.png";
    records::ObjectRecordWriter w;
    records::WriteBaseRecord(w, base, 1);
    records::WriteSpriteChunk(w, {}, 1);
    // Count 0 again stands for all the fields. The sprite chunk comes before the item chunk, and
    // the loader expects them in that order.
    records::WriteItemChunk(w, {1, 2, 3}, 0);
    auto file = objtest::RecordFile(w.Bytes());
    CItem item;
    EXPECT_TRUE(item.Load(file.get()));
    EXPECT_EQ(item.partOfSet, 1);
    EXPECT_EQ(item.bonusOnly, 2);
    EXPECT_EQ(item.required, 3);
}

class PathTest : public objtest::ObjectTest {};

TEST_F(PathTest, PathsAreTypedGeometryNeverDrawnOrHit) {
    records::BaseRecord base;
    base.name = "path";
    base.left = 0, base.top = 0, base.right = 800, base.bottom = 600;
    // The point 90,20 used below lies inside both this triangle and the rectangle, so a miss
    // cannot be blamed on the geometry.
    base.polygon = {{10, 10}, {100, 10}, {100, 100}};
    for (int16_t count : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(count);
        records::ObjectRecordWriter w;
        records::WriteBaseRecord(w, base);
        records::WritePathChunk(w, {2}, count);
        auto file = objtest::RecordFile(w.Bytes());
        CPath path;
        EXPECT_TRUE(path.Load(file.get()));
        EXPECT_EQ(path.pathType, 2) << "the single field is read whatever the count";
        EXPECT_EQ(path.typeTag, kTagPath);
        ObjectPoint point;
        ASSERT_TRUE(path.GetPolygonPoint(2, point));
        EXPECT_EQ(point.x, 100);
        path.Show();
        EXPECT_FALSE(path.PointInside(90, 20, true));
        EXPECT_FALSE(path.HitTest(90, 20, false, true));
        path.Draw();
        EXPECT_TRUE(TakeDraws().empty());
    }
}

}  // namespace
