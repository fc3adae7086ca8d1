// Makes the sample game's content folder from its sources:
//   content/        text tables, node files and fonts, copied as they stand;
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
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clip_encoding.h"
#include "engine/names.h"
#include "picture_drawing.h"
#include "scene_building.h"
#include "sound_synthesis.h"
#include "tools/lib/archive_writer.h"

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
        sample::PictureDrawer drawer(sources / "content" / "interface" / "fonts" / "DejaVuSerif.ttf");
        int pictures = 0;
        for (const json& picture : ReadJson(sources / "pictures.json")) {
            const fs::path target = ContentFile(out, picture.at("path").get<std::string>());
            if (picture.contains("clip")) {
                // A full-screen movie, played from its loose file.
                const std::string error = sample::EncodeClip(drawer, picture["clip"], target);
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
                  << " pictures, " << sounds << " sounds)\n";
    } catch (const std::exception& e) {
        std::cerr << "velmora-sample: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
