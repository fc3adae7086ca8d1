/*
 * Builds scene files in memory, loads them into a CScene and checks which fields, lists and
 * objects come out, for good files and for damaged ones. A SceneFileWriter collects the chunks;
 * the fixture's Read stores them as one file in a scenes archive, loads it into a new scene and
 * hands back the scene and the result of LoadFile. The archive must be written before a file cache
 * first opens it, so a test that reads several files gives each its own TempDir and CFileCache.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/game_object.h"
#include "engine/hot_spot.h"
#include "engine/sprite.h"
#include "runtime/object_factory.h"
#include "scene_fixture.h"

namespace {

using records::SceneFileWriter;
using scenetest::Base;

class SceneFileTest : public scenetest::SceneTest {};

TEST_F(SceneFileTest, OnlyDoneGivesTheDefaults) {
    bool ok = false;
    auto scene = Read(SceneFileWriter().Done(), false, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(scene->name, "");
    EXPECT_EQ(scene->backScene, "");
    EXPECT_EQ(scene->puzzleLine, "");
    EXPECT_EQ(scene->scrollFlag, 1);
    EXPECT_EQ(scene->showInterface, 1);
    EXPECT_EQ(scene->preload, 1);
    EXPECT_TRUE(scene->music.empty() && scene->events.empty() && scene->hints.empty() && scene->skips.empty());
    ASSERT_NE(scene->factory, nullptr);
    EXPECT_TRUE(scene->Objects().empty());
}

TEST_F(SceneFileTest, EveryChunkFillsItsField) {
    SceneFileWriter w;
    w.Sprite(Base("back.png"))
        .Name("scenes\\t\\t_one.vlm")
        .BackScene("t_hall")
        .PuzzleLine("hog cabin")
        .ScrollFlag(0)
        .ShowInterface(0)
        .Music({{"", "sounds\\music\\calm.mp3"}})
        .Events({{"enter", "show door"}})
        .Skips({{"tag a", "scene t_end"}})
        .Sprite(Base("front.png"))
        .Done();
    bool ok = false;
    auto scene = Read(w, false, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(scene->name, "scenes\\t\\t_one.vlm");
    EXPECT_EQ(scene->BaseName(), "t_one");
    EXPECT_EQ(scene->backScene, "t_hall");
    EXPECT_EQ(scene->puzzleLine, "hog cabin");
    EXPECT_EQ(scene->scrollFlag, 0);
    EXPECT_EQ(scene->showInterface, 0);
    ASSERT_EQ(scene->music.size(), 1u);
    EXPECT_EQ(scene->music[0].value, "sounds\\music\\calm.mp3");
    ASSERT_EQ(scene->events.size(), 1u);
    EXPECT_EQ(scene->events[0].condition, "enter");
    EXPECT_EQ(scene->events[0].value, "show door");
    ASSERT_EQ(scene->skips.size(), 1u);
    EXPECT_EQ(scene->skips[0].value, "scene t_end");
    // Objects keep file order, whatever chunks lie between them.
    ASSERT_EQ(scene->Objects().size(), 2u);
    EXPECT_STREQ(scene->Objects()[0]->name, "back.png");
    EXPECT_STREQ(scene->Objects()[1]->name, "front.png");
}

struct LoadCase {
    int16_t load;  // -1: no LOAD chunk
    bool force;
    bool loads;
};

// Of the six combinations only LOAD 0 without force is refused; a missing chunk acts like LOAD 1.
TEST_F(SceneFileTest, LoadFlagOnlyStopsAnUnforcedRead) {
    const LoadCase cases[] = {
        {-1, false, true}, {-1, true, true}, {0, false, false}, {0, true, true}, {1, false, true}, {1, true, true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "LOAD " << c.load << (c.force ? " forced" : ""));
        TempDir content;  // a fresh archive for each case
        CFileCache freshCache;
        SceneFileWriter w;
        // One sprite stands before LOAD and one after it, so the object count tells where the read
        // stopped: 1 if refused at LOAD, 2 if it went on.
        w.Name("t_one").Sprite(Base("a.png"));
        if (c.load >= 0) w.Preload(c.load);
        w.Sprite(Base("b.png")).Done();
        bool ok = false;
        auto scene = Read(w, c.force, &ok);
        EXPECT_EQ(ok, c.loads);
        EXPECT_EQ(scene->preload, c.load < 0 ? 1 : c.load);
        // A refused read keeps what came before LOAD.
        EXPECT_EQ(scene->Objects().size(), c.loads ? 2u : 1u);
        EXPECT_EQ(scene->name, "t_one");
        // freshCache dies at the end of this pass, so the global has to go back to the fixture's
        // cache, which outlives the loop.
        gFileCache = &cache;
    }
}

// The object moves by -16 in x and +72 in y, and its click rectangle and polygon move along: the
// corner (100, 50) becomes (84, 122) and the polygon point (120, 90) becomes (104, 162).
TEST_F(SceneFileTest, DoneShiftsObjectsWithTheirClickAreas) {
    records::BaseRecord spot = Base("door", 0.0f, 100, 50, 140, 90);
    spot.x = 100;
    spot.y = 50;
    spot.polygon = {{100, 50}, {140, 50}, {120, 90}};
    auto scene = Read(SceneFileWriter().HotSpot(spot).Done(), false);
    ASSERT_EQ(scene->Objects().size(), 1u);
    const CGameObject* object = scene->Objects()[0];
    EXPECT_EQ(object->position.x, 84.0f);
    EXPECT_EQ(object->position.y, 122.0f);
    EXPECT_EQ(object->clickRect.left, 84);
    EXPECT_EQ(object->clickRect.top, 122);
    EXPECT_EQ(object->clickRect.right, 124);
    EXPECT_EQ(object->clickRect.bottom, 162);
    ASSERT_EQ(object->polygon.size(), 3u);
    EXPECT_EQ(object->polygon[0].x, 84);
    EXPECT_EQ(object->polygon[0].y, 122);
    EXPECT_EQ(object->polygon[2].x, 104);
    EXPECT_EQ(object->polygon[2].y, 162);
}

// A second HINT chunk appends to the list of the first instead of replacing it, even with music in
// between: two hints and one more give three.
TEST_F(SceneFileTest, ListChunksAddUpInFileOrder) {
    SceneFileWriter w;
    w.Hints({{"", "hint one"}, {"tag a", "hint two"}}).Music({{"", "m.mp3"}}).Hints({{"tag b", "hint three"}}).Done();
    auto scene = Read(w, false);
    ASSERT_EQ(scene->hints.size(), 3u);
    EXPECT_EQ(scene->hints[0].value, "hint one");
    // Length 1 and a single zero: the empty condition.
    EXPECT_EQ(scene->hints[0].condition, "");
    EXPECT_EQ(scene->hints[1].value, "hint two");
    EXPECT_EQ(scene->hints[2].condition, "tag b");
    EXPECT_EQ(scene->hints[2].value, "hint three");
    // An empty condition holds.
    std::string script;
    EXPECT_TRUE(scene->GetHint(&script));
    EXPECT_EQ(script, "hint one");
}

// The objects are named o0 to o1000. The scene takes 1000 of them, and the read fails at o1000
// without dropping those already made.
TEST_F(SceneFileTest, TheThousandAndFirstObjectIsRefused) {
    SceneFileWriter w;
    for (int i = 0; i < 1001; ++i) {
        records::ObjectRecordWriter record;
        records::WriteBaseRecord(record, Base("o" + std::to_string(i)), 1);
        w.Object(kTagPath, record);
    }
    w.Name("after").Done();
    bool ok = true;
    auto scene = Read(w, false, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(scene->Objects().size(), kMaxSceneObjects);
    EXPECT_STREQ(scene->Objects().back()->name, "o999");
    // Nothing after the refused record can be read.
    EXPECT_EQ(scene->name, "");
}

// The factory enters each object it makes in its own list, so the loop deletes nothing and six
// entries remain. A tag without a class gives null and adds no entry.
TEST_F(SceneFileTest, FactoryMakesTheClassOfEachTag) {
    CObjectFactory factory;
    for (TypeTag tag : {kTagSprite, kTagAnim, kTagHotSpot, kTagItem, kTagPath, kTagBink}) {
        CGameObject* object = factory.CreateObject(tag);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->typeTag, tag);
    }
    EXPECT_EQ(factory.CreateObject(kTagMovie), nullptr);
    EXPECT_EQ(factory.CreateObject(MakeTypeTag("done")), nullptr);
    EXPECT_EQ(factory.objects.size(), 6u);
    factory.DeleteAll();
    EXPECT_TRUE(factory.objects.empty());
}

// The loop holds a plain pointer to its script object, which belongs to the scene's factory.
// Deleting the object must therefore clear that pointer too, or the loop would go on with freed
// memory.
TEST_F(SceneFileTest, DeletedObjectsStopBeingTheLoopsScriptObject) {
    auto scene = Read(SceneFileWriter().Sprite(Base("lamp.png")).Done(), false);
    ASSERT_EQ(scene->Objects().size(), 1u);
    loop.RunScript("", scene->Objects()[0]);
    ASSERT_EQ(loop.GetScriptObject(), scene->Objects()[0]);
    // Reading again replaces the factory and its objects.
    EXPECT_FALSE(scene->LoadFile("scenes\\t\\missing.vlm", false));
    EXPECT_EQ(loop.GetScriptObject(), nullptr);
    EXPECT_TRUE(scene->Objects().empty());
}

// A null path counts as success and leaves the name alone, while a path that is not in the archive
// fails even when forced. Either way the scene ends up with a factory.
TEST_F(SceneFileTest, NullPathAndMissingFile) {
    CScene movieScene;
    movieScene.name = "kept";
    EXPECT_TRUE(movieScene.LoadFile(nullptr, false));
    EXPECT_NE(movieScene.factory, nullptr);
    EXPECT_EQ(movieScene.name, "kept");
    WriteScenes({{"scenes\\t\\other.vlm", SceneFileWriter().Done().Text()}});
    CScene missing;
    EXPECT_FALSE(missing.LoadFile("scenes\\t\\t_none.vlm", true));
    EXPECT_FALSE(missing.LoadFile("", true));
    EXPECT_NE(missing.factory, nullptr);
}

// Two-byte little-endian length.
std::string Len(int16_t n) { return std::string{char(uint16_t(n) & 0xFF), char(uint16_t(n) >> 8)}; }

struct DamageCase {
    const char* what;
    std::string tail;  // bytes after a good SCEN chunk
};

TEST_F(SceneFileTest, DamagedFilesStopWithFailure) {
    // Tags lie in the file with their letters reversed, so TNIH opens a HINT chunk and ENOD is
    // DONE. Lengths have the low byte first: 400 is stored as 90 01 and -4 as FC FF. Zeros are
    // added with an explicit count, because a plain literal would end at the first one. The
    // negative count has a DONE tag behind it, so a reader that took it for an empty list would
    // succeed and fail the test.
    const DamageCase cases[] = {
        {"end before DONE", ""},
        {"cut tag", "EN"},
        {"cut PREV", "VERPabc"},
        {"cut flag", "LRCS\x01"},
        {"pair length 0", "TNIH" + Len(1) + Len(0) + Len(1) + std::string(1, '\0')},
        {"negative length", "TNIH" + Len(1) + Len(-4) + "abcd"},
        {"condition over its buffer", "TNIH" + Len(1) + Len(257) + std::string(257, 'c') + Len(1) + std::string(1, '\0')},
        {"music value over its buffer", "CSUM" + Len(1) + Len(1) + std::string(1, '\0') + Len(261) + std::string(261, 'm')},
        {"length past the data", "TNVE" + Len(1) + Len(1) + std::string(1, '\0') + Len(400) + "show x"},
        {"negative count", "CSUM" + Len(-1) + "ENOD"},
        {"count past the data", "PIKS" + Len(5) + Len(2) + std::string("a\0", 2) + Len(2) + std::string("b\0", 2)},
        {"unknown tag", "XXXX" + std::string(40, '\0')},
        {"cut object record", "BOD2" + Len(29) + "door"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir content;
        CFileCache freshCache;
        SceneFileWriter w;
        w.Name("t_one").Raw(c.tail);
        bool ok = true;
        auto scene = Read(w, true, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(scene->name, "t_one");
        // Entries read before the damage may stay, but each must fit: at most 255 characters in a
        // condition and 515 in a value.
        for (const auto* list : {&scene->music, &scene->events, &scene->hints, &scene->skips})
            for (const SceneEntry& entry : *list) {
                EXPECT_LE(entry.condition.size(), 255u);
                EXPECT_LE(entry.value.size(), 515u);
            }
        gFileCache = &cache;
    }
}

TEST_F(SceneFileTest, TextsWithoutTheirZeroAreCutToFit) {
    SceneFileWriter w;
    // The field has 32 bytes and no zero among them, so the last one gives way to the terminator
    // and 31 are kept.
    w.Raw("VERP" + std::string(32, 'b'));
    // A pair value whose stored bytes hold no zero.
    w.Raw("TNVE" + Len(1) + Len(1) + std::string(1, '\0') + Len(4) + "show").Done();
    bool ok = false;
    auto scene = Read(w, false, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(scene->backScene, std::string(31, 'b'));
    ASSERT_EQ(scene->events.size(), 1u);
    // No byte is cut here: the stored length of 4 covers text only, and all of it is kept.
    EXPECT_EQ(scene->events[0].value, "show");
}

}  // namespace
