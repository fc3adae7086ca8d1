// Every sound the game can ask the sample for is there: the sounds the
// engine's code plays (its table, past which the code does not compile), the
// sounds the sample's scenes and node rows name (script commands, object and
// hot spot sounds, music), a voice for every conversation row,
// long enough to read the line by, music in every scene a player stands in,
// and a heard sound track in every movie a script plays.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code_sounds.h"
#include "engine/disk_file.h"
#include "engine/file_cache.h"
#include "engine/game_object.h"
#include "engine/hot_spot.h"
#include "engine/names.h"
#include "engine/type_tag.h"
#include "fake/fake_audio.h"
#include "platform/movie.h"
#include "playthrough_harness.h"
#include "runtime/node_data.h"
#include "runtime/scene.h"
#include "tools/lib/pcm_wav.h"

namespace {

// What names a sound: a description of the place, for the failure message.
using Named = std::map<std::string, std::set<std::string>>;

bool IsSoundName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '\\' && c != '%') return false;
    return true;
}

// The path the sound manager is asked for by "sound"/"sounda" with this name.
std::string SamplePath(const std::string& name) {
    std::string path = "sounds\\" + name;
    if (!NameContains(path, ".wav") && !NameContains(path, ".mp3")) path += ".wav";
    return path;
}

struct ScriptNames {
    std::vector<std::string> sounds;  // full paths, as played
    std::vector<std::string> movies;  // movie names
};

// The sounds and movies a script names, read as the interpreter splits it:
// commands at commas, conditions in parentheses (which name nothing).
ScriptNames NamesInScript(const std::string& script) {
    ScriptNames names;
    std::stringstream items(script);
    std::string item;
    bool inCondition = false;
    while (std::getline(items, item, ',')) {
        if (inCondition || item.find('(') != std::string::npos) {
            inCondition = item.find(')') == std::string::npos;
            continue;
        }
        std::stringstream tokens(item);
        std::string word, name;
        tokens >> word >> name;
        if (!IsSoundName(name)) continue;
        if (NamesEqual(word, "sound") || NamesEqual(word, "sounda")) names.sounds.push_back(SamplePath(name));
        if (NamesEqual(word, "musica")) names.sounds.push_back("sounds\\music\\" + name + ".mp3");
        if (NamesEqual(word, "movie")) names.movies.push_back(name);
    }
    return names;
}

class SampleSoundContentTest : public ::testing::Test {
protected:
    // Streams (a name with "music" or "ambient") play from loose files, under
    // either extension; every other sound from the archives.
    bool IsThere(const std::string& path) {
        if (NameContains(path, "music") || NameContains(path, "ambient")) {
            std::string other = path;
            if (other.size() > 4 && NamesEqual(other.substr(other.size() - 4), ".mp3"))
                other.replace(other.size() - 4, 4, ".wav");
            else if (other.size() > 4 && NamesEqual(other.substr(other.size() - 4), ".wav"))
                other.replace(other.size() - 4, 4, ".mp3");
            return DiskFileExists(path.c_str()) || DiskFileExists(other.c_str());
        }
        return cache.FileExists(path.c_str());
    }

    void AddScript(const std::string& script, const std::string& where) {
        const ScriptNames names = NamesInScript(script);
        for (const std::string& sound : names.sounds) named[sound].insert(where);
        for (const std::string& movie : names.movies) movies[movie].insert(where);
    }

    // The sample's scene files, as the archive holds them.
    std::vector<std::string> SceneFiles() {
        std::vector<std::string> files;
        char name[256];
        if (!cache.FindFirst("scenes\\")) return files;
        while (cache.FindNext("", name, ".vlm")) files.push_back(name);
        return files;
    }

    // The node numbers whose node file the sample has.
    std::vector<int> Nodes() {
        std::vector<int> nodes;
        for (int node = 1; node < 100; ++node)
            if (cache.FileExists(("text\\node" + std::to_string(node) + ".txt").c_str())) nodes.push_back(node);
        return nodes;
    }

    playthrough::Game game;
    CFileCache cache;
    Named named, movies;
};

// Seconds a WAV file of PCM or IMA-ADPCM plays; 0 when it cannot be read.
double WavSeconds(const uint8_t* data, size_t size) {
    uint32_t rate = 0, frames = 0, dataBytes = 0;
    uint16_t format = 0, blockAlign = 0;
    const auto le16 = [&](size_t at) { return uint16_t(data[at] | data[at + 1] << 8); };
    const auto le32 = [&](size_t at) { return uint32_t(le16(at)) | uint32_t(le16(at + 2)) << 16; };
    for (const WavChunk& chunk : ListWavChunks(data, size)) {
        if (chunk.tag == "fmt " && chunk.length >= 16) {
            format = le16(chunk.offset);
            rate = le32(chunk.offset + 4);
            blockAlign = le16(chunk.offset + 12);
        } else if (chunk.tag == "fact" && chunk.length >= 4) {
            frames = le32(chunk.offset);
        } else if (chunk.tag == "data") {
            dataBytes = uint32_t(chunk.length);
        }
    }
    if (rate == 0) return 0.0;
    if (format == 1 && blockAlign > 0) return double(dataBytes / blockAlign) / rate;
    return double(frames) / rate;
}

// The table checks the code's own scripts as they compile.
static_assert(ScriptSoundsListed("sounda inv_miss, conv gen_wrong, clear"));
static_assert(ScriptSoundsListed("fadea in firstdrink, SOUND pour"));
static_assert(ScriptSoundsListed("wait .1f, sounda punch, sounda b_knob2"));
static_assert(ScriptSoundsListed("conv 5b09, action reset"));
static_assert(!ScriptSoundsListed("sounda inv_mis, conv gen_wrong"));
static_assert(!ScriptSoundsListed("wait 1, sound nothere"));
static_assert(!ScriptSoundsListed("sounda hint.mp3"));

TEST_F(SampleSoundContentTest, EverySoundTheEngineNamesIsThere) {
    for (const char* sound : kCodeSounds) named[sound].insert("kCodeSounds");
    EXPECT_EQ(named.size(), std::size(kCodeSounds)) << "each sound once in the table";
    for (const char* sound : {"sounds\\button_click.wav", "sounds\\button_over.wav", "sounds\\map_show.wav",
                              "sounds\\map_close.wav", "sounds\\slider_click.wav", "sounds\\check_click.wav",
                              "sounds\\inv_miss.wav", "sounds\\clothing1.wav"})
        EXPECT_TRUE(named.count(sound)) << sound << " is not in the table";
    for (const auto& [sound, places] : named) EXPECT_TRUE(IsThere(sound)) << sound;
}

TEST_F(SampleSoundContentTest, EverySoundTheScenesAndRowsNameIsThereAndEveryPlaceHasMusic) {
    const std::vector<std::string> files = SceneFiles();
    ASSERT_GT(files.size(), 50u);
    for (const std::string& file : files) {
        CScene scene;
        ASSERT_TRUE(scene.LoadFile(file.c_str(), true)) << file;
        // Maps are drawn over a scene and keep its music.
        if (!NameContains(scene.BaseName(), "_map")) {
            EXPECT_FALSE(scene.music.empty()) << file << " has no music";
        }
        for (const SceneEntry& music : scene.music) named[music.value].insert(file + " music");
        for (const auto* entries : {&scene.events, &scene.hints, &scene.skips})
            for (const SceneEntry& entry : *entries) AddScript(entry.value, file);
        for (CGameObject* object : scene.Objects()) {
            const std::string where = file + " " + object->name;
            AddScript(object->eventScript, where);
            for (const ObjectEntry& event : object->events) AddScript(event.text, where);
            if (!object->sound.empty()) named[object->sound].insert(where);
            if (object->typeTag == kTagHotSpot) {
                const auto* spot = static_cast<const CHotSpot*>(object);
                if (!spot->mouseOverSound.empty()) named[spot->mouseOverSound].insert(where + " over");
                if (!spot->clickSound.empty()) named[spot->clickSound].insert(where + " click");
            }
        }
    }
    const std::vector<int> nodes = Nodes();
    ASSERT_GE(nodes.size(), 3u);
    for (const int node : nodes) {
        LoadNode(node);
        const std::string where = "text\\node" + std::to_string(node) + ".txt";
        for (const auto& event : gNodeEvents) AddScript(event->script, where + " event " + event->name);
        for (const auto& row : gNodeDialogue)
            if (row->script) AddScript(*row->script, where + " row " + row->conversation + " " + row->lineId);
    }
    ClearNode();
    EXPECT_TRUE(named.count("sounds\\music\\theme.mp3"));
    EXPECT_TRUE(named.count("sounds\\chime.wav"));
    for (const auto& [sound, places] : named)
        EXPECT_TRUE(IsThere(sound)) << sound << ", named in " << *places.begin();
    EXPECT_TRUE(IsThere("sounds\\music\\theme.mp3")) << "a stream found under its other extension";
    EXPECT_FALSE(IsThere("sounds\\music\\nothere.mp3"));
}

// Every row a conversation, answer or remark shows plays its voice, and the
// voice lasts long enough to read the line by: a row advances by itself when
// its voice ends.
TEST_F(SampleSoundContentTest, EveryConversationRowHasAVoiceAsLongAsItsLine) {
    size_t rows = 0;
    for (const int node : Nodes()) {
        LoadNode(node);
        for (const auto& row : gNodeDialogue) {
            ++rows;
            char path[64];
            std::snprintf(path, sizeof path, "sounds\\VO\\%s_%s.wav", row->conversation, row->lineId);
            int32_t size = 0;
            uint8_t* data = cache.LoadFile(path, &size);
            if (data == nullptr) {
                ADD_FAILURE() << path << ": no voice for \"" << row->text << "\" in node " << node;
                continue;
            }
            const double seconds = WavSeconds(data, size_t(size));
            CFileCache::FreeFile(data);
            // Twenty characters a second is a quick reader's pace.
            const double reading = std::max(1.0, double(row->text.size()) / 20.0);
            EXPECT_GE(seconds, reading) << path << " is over before \"" << row->text << "\" is read";
            EXPECT_LE(seconds, 4.0 * reading + 2.0) << path << " outlasts its line";
        }
    }
    ClearNode();
    EXPECT_GT(rows, 30u);
}

// The movies the scripts play have a sound track, and it is heard: the
// scene the movie plays in has no music of its own.
TEST_F(SampleSoundContentTest, EveryMovieAScriptPlaysHasASoundTrack) {
    for (const int node : Nodes()) {
        LoadNode(node);
        for (const auto& row : gNodeDialogue)
            if (row->script) AddScript(*row->script, "a row");
        for (const auto& event : gNodeEvents) AddScript(event->script, "an event");
    }
    ClearNode();
    for (const std::string& file : SceneFiles()) {
        CScene scene;
        scene.LoadFile(file.c_str(), true);
        for (const auto* entries : {&scene.events, &scene.hints, &scene.skips})
            for (const SceneEntry& entry : *entries) AddScript(entry.value, file);
        for (CGameObject* object : scene.Objects()) {
            AddScript(object->eventScript, file);
            for (const ObjectEntry& event : object->events) AddScript(event.text, file);
        }
    }
    ASSERT_TRUE(movies.count("tale"));
    const std::unique_ptr<platform::MovieService> service = platform::CreateSystemMovies();
    for (const auto& [movie, places] : movies) {
        platform::FakeAudio audio;
        audio.OpenOutput();
        service->SetSoundOutput(&audio);
        const std::string path = (game.Folder() / "game" / "Movies" / (movie + ".bik")).string();
        auto video = service->Open(path, {});
        ASSERT_NE(video, nullptr) << path << ", played in " << *places.begin();
        ASSERT_EQ(audio.streams.size(), 1u) << movie << " has no sound track";
        platform::PcmFeed* feed = audio.streams.begin()->second.feed;
        ASSERT_NE(feed, nullptr);
        int loud = 0;
        std::vector<int16_t> out(2048);
        for (int frame = 1; frame <= video->FrameCount(); ++frame) {
            video->DecodeFrame();
            video->NextFrame();
            feed->Fill(out.data(), int(out.size()));
            for (const int16_t s : out) loud += s > 500 || s < -500;
        }
        EXPECT_GT(loud, 1000) << movie << "'s sound track is silent";
    }
}

}  // namespace
