// Makes the sample game's content folder from its sources:
//   content/        text tables, node files and fonts, copied as they stand;
//                   every conversation row of the node files gets its voice,
//                   a murmur as long as the line;
//   sounds.txt      the sounds to synthesise;
//   pictures.json   pictures that no scene object names (interface, particles,
//                   portraits) and the full-screen movies' clips;
//   scenes/*.json   one scene each: the scene file, and the pictures and clips
//                   its objects describe.
// Then the interface, scenes, sounds and text folders are packed into data/
// and removed, except the music and ambience streams the game plays from
// loose files.
//
//   velmora-sample <sources> <content folder>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clip_encoding.h"
#include "engine/mem_file.h"
#include "engine/names.h"
#include "picture_drawing.h"
#include "scene_building.h"
#include "runtime/node_data.h"
#include "sound_synthesis.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/ima_adpcm_wav.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A content path as the game writes it ("scenes\node1\x.png") inside `out`;
// a path that would leave the folder is refused.
fs::path ContentFile(const fs::path& out, std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    const fs::path relative = fs::path(path).lexically_normal();
    if (path.empty() || relative.is_absolute() || *relative.begin() == "..")
        throw std::runtime_error("content path outside the content folder: " + path);
    return out / relative;
}

json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    try {
        return json::parse(in, nullptr, true, true);
    } catch (const json::exception& e) {
        throw std::runtime_error(path.string() + ": " + e.what());
    }
}

void DrawPicture(sample::PictureDrawer& drawer, const json& description, const fs::path& first) {
    const int frames = sample::PictureDrawer::FrameCount(description);
    for (int f = 0; f < frames; ++f) {
        const fs::path path = frames == 1 ? first : fs::path(sample::FramePath(first.string(), f));
        if (!sample::WritePicture(drawer.Draw(description, f), path))
            throw std::runtime_error("cannot write " + path.string());
    }
}

int MakeSounds(const fs::path& list, const fs::path& out) {
    // <content path> <kind> <hz> <seconds> <volume>
    std::ifstream in(list);
    std::string line;
    int made = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string path, kind;
        double hz = 0, seconds = 0, volume = 0;
        if (!(row >> path >> kind >> hz >> seconds >> volume)) throw std::runtime_error("bad sound row: " + line);
        const std::vector<uint8_t> wav = sample::SynthesiseWav(kind, hz, seconds, volume);
        if (wav.empty()) throw std::runtime_error("unknown sound kind: " + line);
        if (!WriteFile(ContentFile(out, path), wav)) throw std::runtime_error("cannot write " + path);
        ++made;
    }
    return made;
}

// The conversation rows of a node file (`subtitles` false) or a movie's
// subtitle file, read the way the game reads them.
std::vector<DialogueRow> ReadRows(const fs::path& path, bool subtitles) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MemFile file;
    file.data = bytes.data();
    file.size = int32_t(bytes.size());
    ClearNode();
    if (subtitles) ReadDialogueLines(&file);
    else ReadNodeStream(&file);
    std::vector<DialogueRow> rows;
    for (const auto& row : gNodeDialogue) rows.push_back(*row);
    ClearNode();
    return rows;
}

constexpr double kVoiceVolume = 0.5;

// Every row of every node file ("text/node<n>.txt", "text/gen.txt") gets
// its voice-over "sounds/VO/<conversation>_<line>.wav": the line murmured in
// its speaker's voice, IMA-ADPCM as the game's recordings are.
int MakeVoices(const fs::path& text, const fs::path& out) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(text)) {
        const std::string name = entry.path().filename().string();
        if (name == "gen.txt" || (name.rfind("node", 0) == 0 && entry.path().extension() == ".txt"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    int made = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        for (const DialogueRow& row : ReadRows(file, false)) {
            const PcmSound voice = sample::Murmur(row.text, sample::VoicePitch(row.speaker), 0.0, kVoiceVolume);
            std::vector<uint8_t> wav;
            std::string error;
            if (!EncodeImaAdpcmWav(voice, &wav, &error)) throw std::runtime_error("voice of " + name + ": " + error);
            const std::string path = std::string("sounds/VO/") + row.conversation + "_" + row.lineId + ".wav";
            if (!WriteFile(ContentFile(out, path), wav)) throw std::runtime_error("cannot write " + path);
            ++made;
        }
    }
    return made;
}

// A movie's sound track: its music over the whole clip, and each subtitle
// row murmured in the time the row is shown.
PcmSound MovieTrack(const json& track, double seconds, const fs::path& content) {
    PcmSound sound = sample::Synthesise(track.value("kind", "music"), track.value("hz", 220.0), seconds,
                                        track.value("volume", 0.25));
    if (sound.channels == 0) throw std::runtime_error("unknown sound kind in a movie's track");
    if (track.contains("subtitles")) {
        for (const DialogueRow& row : ReadRows(content / track["subtitles"].get<std::string>(), true)) {
            const double length = std::max(0.2, double(row.end - row.start));
            sample::MixInto(sound, sample::Murmur(row.text, sample::VoicePitch(row.speaker), length, kVoiceVolume),
                            row.start);
        }
    }
    return sound;
}

int MakeScenes(sample::PictureDrawer& drawer, const fs::path& folder, const fs::path& out) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const json scene = ReadJson(file);
        std::vector<uint8_t> bytes;
        try {
            bytes = sample::BuildSceneFile(scene);
        } catch (const std::exception& e) {
            throw std::runtime_error(file.string() + ": " + e.what());
        }
        if (!WriteFile(out / sample::SceneFilePath(scene), bytes))
            throw std::runtime_error("cannot write the scene file of " + file.string());
        for (const json& object : scene.value("objects", json::array())) {
            const fs::path target = ContentFile(out, object.at("name").get<std::string>());
            if (object.contains("draw")) DrawPicture(drawer, object["draw"], target);
            if (object.contains("clip")) {
                const std::string error = sample::EncodeClip(drawer, object["clip"], target);
                if (!error.empty()) throw std::runtime_error(error);
            }
        }
    }
    return int(files.size());
}

// Sounds the game streams from loose files: music and ambience.
bool IsStream(const fs::path& path) {
    const std::string name = path.filename().string();
    return NameContains(name, "music") || NameContains(name, "ambient");
}

// After packing only what the game reads from loose files stays.
void RemovePackedFolders(const fs::path& out) {
    for (const char* folder : {"interface", "scenes", "text"}) fs::remove_all(out / folder);
    std::vector<fs::path> packed;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out / "sounds"))
        if (entry.is_regular_file() && !IsStream(entry.path()) && !IsStream(entry.path().parent_path()))
            packed.push_back(entry.path());
    for (const fs::path& path : packed) fs::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velmora-sample <sources> <content folder>\n";
        return 2;
    }
    const fs::path sources = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    try {
        std::error_code ec;
        fs::remove_all(out, ec);
        fs::create_directories(out / "data");
        fs::copy(sources / "content", out, fs::copy_options::recursive);

        const int sounds = MakeSounds(sources / "sounds.txt", out);
        const int voices = MakeVoices(sources / "content" / "text", out);
        sample::PictureDrawer drawer(sources / "content" / "interface" / "fonts" / "DejaVuSerif.ttf");
        int pictures = 0;
        for (const json& picture : ReadJson(sources / "pictures.json")) {
            const fs::path target = ContentFile(out, picture.at("path").get<std::string>());
            if (picture.contains("clip")) {
                // A full-screen movie, played from its loose file.
                const json& clip = picture["clip"];
                PcmSound track;
                if (clip.contains("track")) track = MovieTrack(clip["track"], sample::ClipSeconds(clip), sources / "content");
                const std::string error =
                    sample::EncodeClip(drawer, clip, target, clip.contains("track") ? &track : nullptr);
                if (!error.empty()) throw std::runtime_error(error);
            } else {
                DrawPicture(drawer, picture, target);
            }
            ++pictures;
        }
        const int scenes = MakeScenes(drawer, sources / "scenes", out);

        const fs::path here = fs::current_path();
        fs::current_path(out);
        const bool packed = BuildArchives();
        fs::current_path(here);
        if (!packed) throw std::runtime_error("cannot pack the archives");
        RemovePackedFolders(out);
        std::cout << "velmora-sample: content in " << out.string() << " (" << scenes << " scenes, " << pictures
                  << " pictures, " << sounds << " sounds, " << voices << " voices)\n";
    } catch (const std::exception& e) {
        std::cerr << "velmora-sample: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
