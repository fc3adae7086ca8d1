#include "scene_building.h"

#include <map>
#include <stdexcept>

#include "engine/type_tag.h"
#include "tools/record_writer/object_record_writer.h"

namespace sample {

using nlohmann::json;
using records::ObjectRecordWriter;

namespace {

// Screen to content coordinates.
constexpr int kContentDx = 16;
constexpr int kContentDy = -72;

// The game's own limits (buffers and the profile's fields).
constexpr size_t kSceneNameMax = 31;
constexpr size_t kGameplayNameMax = 15;
constexpr size_t kShortFieldMax = 31;
constexpr size_t kConditionMax = 255;
constexpr size_t kMusicMax = 259;
constexpr size_t kScriptMax = 511;

std::string Text(const json& object, const char* key) { return object.value(key, std::string()); }

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

void FixedText(ObjectRecordWriter& out, const std::string& text, size_t size) {
    std::vector<uint8_t> field(size, 0);
    std::copy(text.begin(), text.end(), field.begin());
    out.Raw(field);
}

std::string Group(const std::string& name) {
    const size_t cut = name.find('_');
    return cut == std::string::npos ? name : name.substr(0, cut);
}

// A pair list: {"if": condition, <valueKey>: value} rows.
void PairList(ObjectRecordWriter& out, TypeTag tag, const json& rows, const char* valueKey, size_t valueMax) {
    if (rows.empty()) return;
    out.Tag(tag).I16(int16_t(rows.size()));
    for (const json& row : rows) {
        const std::string condition = Text(row, "if");
        const std::string value = row.at(valueKey).get<std::string>();
        Check(condition.size() <= kConditionMax, "condition too long: " + condition);
        Check(value.size() <= valueMax, "text too long: " + value);
        out.String(condition).String(value);
    }
}

std::vector<ObjectEntry> Entries(const json& rows, const char* valueKey) {
    std::vector<ObjectEntry> out;
    for (const json& row : rows) {
        ObjectEntry entry;
        entry.condition = Text(row, "if");
        const json& value = row.at(valueKey);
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
    const auto it = kinds.find(kind);
    Check(it != kinds.end(), "unknown object kind \"" + kind + "\"");
    return it->second;
}

void WriteObject(ObjectRecordWriter& out, const json& o) {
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
    r.defaultCursor = int16_t(o.value("cursor", kind == "spot" ? 1 : 0));
    r.cursors = Entries(o.value("cursors", json::array()), "cursor");
    for (const json& p : o.value("polygon", json::array()))
        r.polygon.push_back({p.at(0).get<int>() + kContentDx, p.at(1).get<int>() + kContentDy});

    out.Tag(tag);
    records::WriteBaseRecord(out, r);

    if (o.contains("scroll")) {
        records::SpriteChunk s;
        s.scrollMode = int16_t(o["scroll"].value("mode", 0));
        s.scrollSpeed = o["scroll"].value("speed", 1000.0f);
        s.yaw = r.yaw;
        s.pitch = r.pitch;
        s.roll = r.roll;
        records::WriteSpriteChunk(out, s);
    }
    if (kind == "anim") {
        const json a = o.value("anim", json::object());
        records::AnimChunk c;
        c.flags = AnimFlags(a.value("flags", json::array({"click"})));
        c.frameRate = a.value("rate", 10.0f);
        c.interval = a.value("interval", 5.0f);
        c.loops = int16_t(a.value("loops", 1));
        c.framesPerIncrement = int16_t(a.value("per_increment", 1));
        c.startFrame = int16_t(a.value("start_frame", 0));
        c.soundDirection = int16_t(a.value("sound_direction", 0));
        records::WriteAnimChunk(out, c);
    } else if (kind == "spot") {
        const json h = o.value("hotspot", json::object());
        records::HotSpotChunk c;
        c.mouseOverObject = Text(h, "mouse_over");
        c.mouseOverSound = Text(h, "over_sound");
        c.clickSound = Text(h, "click_sound");
        records::WriteHotSpotChunk(out, c);
    } else if (kind == "item") {
        const json i = o.value("item", json::object());
        records::ItemChunk c;
        c.partOfSet = int16_t(i.value("part_of_set", 0));
        c.bonusOnly = int16_t(i.value("bonus_only", 0));
        c.required = int16_t(i.value("required", 0));
        records::WriteItemChunk(out, c);
    } else if (kind == "path") {
        records::PathChunk c;
        c.pathType = int16_t(o.value("path_type", 0));
        records::WritePathChunk(out, c);
    } else if (kind == "video") {
        out.Tag(MakeTypeTag("BNKX")).I16(1).U8(o.value("loop", true) ? 1 : 0);
    }
}

}  // namespace

uint32_t AnimFlags(const json& flags) {
    if (flags.is_number()) return flags.get<uint32_t>();
    static const std::map<std::string, uint32_t> bits = {
        {"click", 0x001},       {"continuous", 0x002}, {"interval", 0x004},       {"incremental", 0x008},
        {"start_off", 0x010},   {"loop", 0x020},       {"reverse", 0x040},        {"once", 0x080},
        {"hide_when_done", 0x100}, {"stay_on_last", 0x200},
    };
    uint32_t value = 0;
    for (const json& word : flags) {
        const auto it = bits.find(word.get<std::string>());
        Check(it != bits.end(), "unknown anim flag " + word.dump());
        value |= it->second;
    }
    return value;
}

std::string SceneFilePath(const json& scene) {
    const std::string name = scene.at("name").get<std::string>();
    return "scenes/" + Group(name) + "/" + name + ".vlm";
}

std::vector<uint8_t> BuildSceneFile(const json& scene) {
    const std::string name = scene.at("name").get<std::string>();
    Check(!name.empty() && name.size() <= kSceneNameMax, "scene name must have 1 to 31 characters: " + name);
    const bool showInterface = scene.value("show_interface", true);
    Check(!showInterface || name.size() <= kGameplayNameMax,
          "a gameplay scene's name has at most 15 characters: " + name);
    const std::string back = Text(scene, "back");
    const std::string puzzle = Text(scene, "puzzle");
    Check(back.size() <= kShortFieldMax && puzzle.size() <= kShortFieldMax, "back or puzzle too long in " + name);

    ObjectRecordWriter out;
    out.Tag(MakeTypeTag("SCEN"));
    FixedText(out, name + ".vlm", 256);
    out.Tag(MakeTypeTag("LOAD")).I16(scene.value("preload", true) ? 1 : 0);
    if (!back.empty()) {
        out.Tag(MakeTypeTag("PREV"));
        FixedText(out, back, 32);
    }
    if (!puzzle.empty()) {
        out.Tag(MakeTypeTag("PUZZ"));
        FixedText(out, puzzle, 32);
    }
    out.Tag(MakeTypeTag("SCRL")).I16(int16_t(scene.value("scroll", 1)));
    out.Tag(MakeTypeTag("SHOW")).I16(showInterface ? 1 : 0);
    PairList(out, MakeTypeTag("MUSC"), scene.value("music", json::array()), "play", kMusicMax);
    PairList(out, MakeTypeTag("EVNT"), scene.value("events", json::array()), "run", kScriptMax);
    PairList(out, MakeTypeTag("HINT"), scene.value("hints", json::array()), "run", kScriptMax);
    PairList(out, MakeTypeTag("SKIP"), scene.value("skips", json::array()), "run", kScriptMax);
    const json objects = scene.value("objects", json::array());
    Check(objects.size() <= 1000, "more than 1000 objects in " + name);
    for (const json& object : objects) WriteObject(out, object);
    out.Tag(MakeTypeTag("DONE"));
    return out.Bytes();
}

}  // namespace sample
