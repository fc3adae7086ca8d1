/*
 * Turns a JSON scene description into the bytes of a scene file. BuildSceneFile checks the names,
 * then appends the header chunks, the conditional lists, the objects and the closing chunk to one
 * SceneFileWriter, whose output follows the order of the calls. WriteObject fills a base record
 * shared by all kinds and adds the chunk that belongs to the object's kind. Positions are shifted
 * from screen to content coordinates on the way. Text over a checked limit or an unknown word
 * throws, so no partial file is returned.
 */
#include "scene_building.h"

#include <map>
#include <stdexcept>

#include "engine/anim.h"
#include "engine/type_tag.h"
#include "tools/record_writer/scene_file_writer.h"

namespace sample {

using nlohmann::json;
using records::SceneFileWriter;

namespace {

// Screen to content coordinates.
constexpr int kContentDx = 16;
// Both offsets are added to points, not to sizes: screen (100, 200) is stored as (116, 128).
constexpr int kContentDy = -72;

// The game's own limits (buffers and the profile's fields).
constexpr size_t kSceneNameMax = 31;
// Applies only to scenes that show the interface; others may use the longer limit above.
constexpr size_t kGameplayNameMax = 15;
// One less than the 32-byte field, leaving room for the closing zero. The writer would cut longer
// text silently, so it is refused here first.
constexpr size_t kShortFieldMax = 31;
constexpr size_t kConditionMax = 255;
constexpr size_t kMusicMax = 259;
constexpr size_t kScriptMax = 511;

// A missing key gives an empty text, which callers treat as "not set"; a value that is not a
// string throws.
std::string Text(const json& object, const char* key) { return object.value(key, std::string()); }

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

// The part before the first underscore, or the whole name when there is none: "cellar_door" gives
// "cellar".
std::string Group(const std::string& name) {
    const size_t cut = name.find('_');
    return cut == std::string::npos ? name : name.substr(0, cut);
}

// A pair list: {"if": condition, <valueKey>: value} rows.
std::vector<records::ScenePair> Pairs(const json& rows, const char* valueKey, size_t valueMax) {
    std::vector<records::ScenePair> out;
    for (const json& row : rows) {
        // The condition may be left out, but the value is required.
        records::ScenePair pair{Text(row, "if"), row.at(valueKey).get<std::string>()};
        Check(pair.condition.size() <= kConditionMax, "condition too long: " + pair.condition);
        Check(pair.value.size() <= valueMax, "text too long: " + pair.value);
        out.push_back(pair);
    }
    return out;
}

std::vector<ObjectEntry> Entries(const json& rows, const char* valueKey) {
    std::vector<ObjectEntry> out;
    for (const json& row : rows) {
        ObjectEntry entry;
        entry.condition = Text(row, "if");
        const json& value = row.at(valueKey);
        // Rows may give a number, as cursor lists do; it is stored as decimal text, so 3 becomes
        // "3".
        entry.text = value.is_number() ? std::to_string(value.get<int>()) : value.get<std::string>();
        out.push_back(entry);
    }
    return out;
}

TypeTag KindTag(const std::string& kind) {
    static const std::map<std::string, TypeTag> kinds = {
        {"sprite", kTagSprite}, {"anim", kTagAnim}, {"spot", kTagHotSpot},
        {"item", kTagItem},     {"path", kTagPath}, {"video", kTagBink},
    };
    // An unknown kind throws here, so WriteObject can rely on having one of these six tags.
    const auto it = kinds.find(kind);
    Check(it != kinds.end(), "unknown object kind \"" + kind + "\"");
    return it->second;
}

// Appends one object. Optional keys that are absent either get a default here or leave the
// record's own initial value in place.
void WriteObject(SceneFileWriter& out, const json& o) {
    const std::string kind = o.value("kind", std::string("sprite"));
    const TypeTag tag = KindTag(kind);
    records::BaseRecord r;
    r.name = o.at("name").get<std::string>();
    Check(!r.name.empty() && r.name.size() <= 255, "bad object name \"" + r.name + "\"");
    r.description = Text(o, "description");
    if (o.contains("at")) {
        r.x = float(o["at"].at(0).get<int>() + kContentDx);
        r.y = float(o["at"].at(1).get<int>() + kContentDy);
    } else {
        // Without a place a picture lies at the top left of the scene band.
        r.x = float(kContentDx);
        // The content position (16, 0) corresponds to (0, 72) on the screen.
        r.y = 0.0f;
    }
    r.z = o.value("z", 0.0f);
    if (o.contains("rotation")) {
        r.yaw = o["rotation"].at(0).get<float>();
        r.pitch = o["rotation"].at(1).get<float>();
        r.roll = o["rotation"].at(2).get<float>();
    }
    if (o.contains("area")) {
        const json& a = o["area"];
        // The four numbers are edges, left, top, right and bottom, not a corner and a size, so
        // each one is shifted.
        r.left = a.at(0).get<int>() + kContentDx;
        r.top = a.at(1).get<int>() + kContentDy;
        r.right = a.at(2).get<int>() + kContentDx;
        r.bottom = a.at(3).get<int>() + kContentDy;
    }
    r.eventScript = Text(o, "click");
    Check(r.eventScript.size() <= kScriptMax, "click script too long in " + r.name);
    r.descriptions = Entries(o.value("descriptions", json::array()), "text");
    r.events = Entries(o.value("events", json::array()), "run");
    if (o.contains("scale")) {
        const json& s = o["scale"];
        // A single number scales both axes: 0.5 gives 0.5, 0.5 and 1, while [2, 3] gives 2, 3 and
        // 1.
        r.scaleX = s.is_array() ? s.at(0).get<float>() : s.get<float>();
        r.scaleY = s.is_array() ? s.at(1).get<float>() : r.scaleX;
        r.scaleZ = 1.0f;
    }
    r.visibilityCondition = Text(o, "visible_if");
    r.locked = o.value("locked", false) ? 1 : 0;
    r.ignoreClicks = o.value("ignore_clicks", false) ? 1 : 0;
    r.sound = Text(o, "sound");
    r.soundLoop = o.value("sound_loop", false) ? 1 : 0;
    r.soundStartFrame = int16_t(o.value("sound_frame", 0));
    // Only a "spot" defaults to cursor 1; the other kinds default to 0.
    r.defaultCursor = int16_t(o.value("cursor", kind == "spot" ? 1 : 0));
    r.cursors = Entries(o.value("cursors", json::array()), "cursor");
    for (const json& p : o.value("polygon", json::array()))
        r.polygon.push_back({p.at(0).get<int>() + kContentDx, p.at(1).get<int>() + kContentDy});

    records::SpriteChunk sprite;
    // The rotation is stored twice, in the base record and in the sprite chunk, and the two must
    // agree. This copy has to follow the reading of "rotation" above.
    sprite.yaw = r.yaw;
    sprite.pitch = r.pitch;
    sprite.roll = r.roll;
    if (o.contains("scroll")) {
        sprite.scrollMode = int16_t(o["scroll"].value("mode", 0));
        // This default applies only when "scroll" is present; otherwise the chunk keeps its own
        // initial values.
        sprite.scrollSpeed = o["scroll"].value("speed", 1000.0f);
    }
    if (tag == kTagSprite) {
        out.Sprite(r, sprite);
    } else if (tag == kTagAnim) {
        // Without an "anim" object each setting takes the default below, so the animation plays on
        // a click, once, at rate 10.
        const json a = o.value("anim", json::object());
        records::AnimChunk c;
        c.flags = AnimFlags(a.value("flags", json::array({"click"})));
        c.frameRate = a.value("rate", 10.0f);
        c.interval = a.value("interval", 5.0f);
        c.loops = int16_t(a.value("loops", 1));
        c.framesPerIncrement = int16_t(a.value("per_increment", 1));
        c.startFrame = int16_t(a.value("start_frame", 0));
        c.soundDirection = int16_t(a.value("sound_direction", 0));
        out.Anim(r, c, sprite);
    } else if (tag == kTagHotSpot) {
        const json h = o.value("hotspot", json::object());
        records::HotSpotChunk c;
        c.mouseOverObject = Text(h, "mouse_over");
        c.mouseOverSound = Text(h, "over_sound");
        c.clickSound = Text(h, "click_sound");
        out.HotSpot(r, c, sprite);
    } else if (tag == kTagItem) {
        const json i = o.value("item", json::object());
        records::ItemChunk c;
        c.partOfSet = int16_t(i.value("part_of_set", 0));
        c.bonusOnly = int16_t(i.value("bonus_only", 0));
        c.required = int16_t(i.value("required", 0));
        out.Item(r, c, sprite);
    } else if (tag == kTagPath) {
        records::PathChunk c;
        c.pathType = int16_t(o.value("path_type", 0));
        out.Path(r, c, sprite);
    } else {
        // The other five kinds are handled above, so this is a "video", which loops unless told
        // otherwise.
        records::BinkChunk c;
        c.loop = o.value("loop", true) ? 1 : 0;
        out.Bink(r, c, sprite);
    }
}

}  // namespace

// A number is taken as the finished bit mask. Otherwise the words are combined with OR, so order
// and repeats do not matter and an empty list gives 0.
uint32_t AnimFlags(const json& flags) {
    if (flags.is_number()) return flags.get<uint32_t>();
    static const std::map<std::string, uint32_t> bits = {
        {"click", anim::kPlayOnClick},       {"continuous", anim::kContinuous},
        {"interval", anim::kAtInterval},     {"incremental", anim::kIncremental},
        {"start_off", anim::kStartOff},      {"loop", anim::kLoop},
        {"reverse", anim::kReverseWhenDone}, {"once", anim::kOnlyOnce},
        {"hide_when_done", anim::kHideWhenDone}, {"stay_on_last", anim::kStayOnLast},
    };
    uint32_t value = 0;
    for (const json& word : flags) {
        const auto it = bits.find(word.get<std::string>());
        Check(it != bits.end(), "unknown anim flag " + word.dump());
        value |= it->second;
    }
    return value;
}

// The group names the subfolder: "cellar_door" becomes "scenes/cellar/cellar_door.vlm".
std::string SceneFilePath(const json& scene) {
    const std::string name = scene.at("name").get<std::string>();
    return "scenes/" + Group(name) + "/" + name + ".vlm";
}

std::vector<uint8_t> BuildSceneFile(const json& scene) {
    const std::string name = scene.at("name").get<std::string>();
    Check(!name.empty() && name.size() <= kSceneNameMax, "scene name must have 1 to 31 characters: " + name);
    const bool showInterface = scene.value("show_interface", true);
    // The interface is shown by default, so a name of 16 to 31 characters needs "show_interface"
    // set to false.
    Check(!showInterface || name.size() <= kGameplayNameMax,
          "a gameplay scene's name has at most 15 characters: " + name);
    const std::string back = Text(scene, "back");
    const std::string puzzle = Text(scene, "puzzle");
    Check(back.size() <= kShortFieldMax && puzzle.size() <= kShortFieldMax, "back or puzzle too long in " + name);

    SceneFileWriter out;
    // The name field holds the file's name, as the loader finds it.
    out.Name(name + ".vlm").Preload(scene.value("preload", true) ? 1 : 0);
    // An empty text leaves the whole chunk out instead of writing a blank field.
    if (!back.empty()) out.BackScene(back);
    if (!puzzle.empty()) out.PuzzleLine(puzzle);
    out.ScrollFlag(int16_t(scene.value("scroll", 1))).ShowInterface(showInterface ? 1 : 0);
    // Each key is paired with the name of the value in its rows. The lists are written in this
    // order, whatever their order in the description.
    const auto lists = {std::pair{"music", "play"}, std::pair{"events", "run"}, std::pair{"hints", "run"},
                        std::pair{"skips", "run"}};
    for (const auto& [key, valueKey] : lists) {
        const std::vector<records::ScenePair> pairs =
            Pairs(scene.value(key, json::array()), valueKey, std::string(key) == "music" ? kMusicMax : kScriptMax);
        if (pairs.empty()) continue;
        // The keys are C strings; wrapping them in std::string compares the text and not the
        // pointers.
        if (std::string(key) == "music") out.Music(pairs);
        else if (std::string(key) == "events") out.Events(pairs);
        else if (std::string(key) == "hints") out.Hints(pairs);
        else out.Skips(pairs);
    }
    const json objects = scene.value("objects", json::array());
    Check(objects.size() <= 1000, "more than 1000 objects in " + name);
    // Objects go into the file in the order of the description.
    for (const json& object : objects) WriteObject(out, object);
    out.Done();
    // Returns a copy, since Bytes() refers to a member of the local writer.
    return out.Bytes();
}

}  // namespace sample
