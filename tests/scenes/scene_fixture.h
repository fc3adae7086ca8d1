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
#include "objects/object_fixture.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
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

class SceneTest : public objtest::ObjectTest {
protected:
    SceneTest() { previousCurrent_ = gCurrentScene; gCurrentScene = nullptr; }
    ~SceneTest() override {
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

    CFileCache cache;
    CGameState gameState;
    RecordingLoop loop;

private:
    CScene* previousCurrent_ = nullptr;
};

}  // namespace scenetest
