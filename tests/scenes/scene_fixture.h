// Shared set-up of the scene tests: scene objects on the fakes (from the
// object tests), a scenes archive written into the temporary content folder,
// the file cache, a game state and the main loop whose reports are recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_cache.h"
#include "engine/names.h"
#include "engine/sound_manager.h"
#include "fake/fake_audio.h"
#include "platform/testing/scoped_services.h"
#include "objects/object_fixture.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/object_factory.h"
#include "runtime/scene.h"
#include "support/archive_builder.h"
#include "tools/record_writer/scene_file_writer.h"

namespace scenetest {

// The main loop; every report it gets is recorded before the loop sees it.
class RecordingLoop : public CEventLoop {
public:
    void EventDone(const char* word, const char* argument) override {
        reports.push_back(argument != nullptr && argument[0] != '\0' ? std::string(word) + " " + argument
                                                                    : std::string(word));
        CEventLoop::EventDone(word, argument);
    }
    std::vector<std::string> reports;
};

// A base record with a name, a click rectangle and a depth.
inline records::BaseRecord Base(const std::string& name, float z = 0.0f, int32_t left = 0, int32_t top = 0,
                                int32_t right = 0, int32_t bottom = 0) {
    records::BaseRecord base;
    base.name = name;
    base.z = z;
    base.left = left;
    base.top = top;
    base.right = right;
    base.bottom = bottom;
    return base;
}

// An object that logs its drawing and counts its updates.
class Probe : public CGameObject {
public:
    Probe(const char* probeName, float z, std::vector<std::string>* drawLog) : log_(drawLog) {
        CopyCut(name, sizeof name, probeName);
        position.z = z;
        clickRect = {0, 0, 100, 100};
        visible = 1;
    }
    void Draw() override {
        if (log_ != nullptr) log_->push_back(std::string(name) + "@" + std::to_string(alpha));
    }
    void Update(float) override { ++updates; }
    int updates = 0;

private:
    std::vector<std::string>* log_;
};

// Hands the object to the scene's factory, which owns it from then on.
template <typename T>
T* Put(CScene& scene, T* object) {
    if (!scene.factory) scene.factory = std::make_unique<CObjectFactory>();
    scene.factory->objects.push_back(object);
    return object;
}

class SceneTest : public objtest::ObjectTest {
protected:
    SceneTest() { previousCurrent_ = gCurrentScene; gCurrentScene = nullptr; }
    ~SceneTest() override {
        sound.reset();
        gCurrentScene = previousCurrent_;
    }

    // The scenes archive; written once, before the file cache first opens it.
    void WriteScenes(const ArchiveFiles& files) { WriteArchive("scenes", files); }
    static std::pair<std::string, std::string> File(const std::string& path, const records::SceneFileWriter& w) {
        return {path, w.Text()};
    }

    // One scene file on its own, read into a new scene.
    std::unique_ptr<CScene> Read(const records::SceneFileWriter& w, bool force, bool* result = nullptr) {
        WriteScenes({File("scenes\\t\\t_one.vlm", w)});
        auto scene = std::make_unique<CScene>();
        const bool ok = scene->LoadFile("scenes\\t\\t_one.vlm", force);
        if (result != nullptr) *result = ok;
        return scene;
    }

    void StartSound() { sound = std::make_unique<CSoundManager>(); }
    std::vector<std::string> StreamNames() const {
        std::vector<std::string> names;
        for (const auto& stream : sound->Streams()) names.push_back(stream->name);
        return names;
    }

    CFileCache cache;
    CGameState gameState;
    RecordingLoop loop;
    platform::FakeAudio audio;
    platform::ScopedServices withAudio{platform::InstalledServicesWith(&audio)};
    fake::FakeHost host;
    platform::ScopedServices withHost{platform::InstalledServicesWith(&host)};
    std::unique_ptr<CSoundManager> sound;

private:
    CScene* previousCurrent_ = nullptr;
};

}  // namespace scenetest
