// The interface on the fakes: a recording device, fake pictures written as
// loose files, the interface's sounds in a sounds archive played on the fake
// audio, and stand-ins for the scene, the loader, the pause host and the main
// loop, whose commands are recorded instead of carried out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/game_object.h"
#include "engine/object_services.h"
#include "engine/shell.h"
#include "engine/sound_manager.h"
#include "engine/sprite.h"
#include "engine/window_proc.h"
#include "fake/fake_audio.h"
#include "fake/fake_fonts.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "platform/testing/scoped_services.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/node_data.h"
#include "runtime/object_factory.h"
#include "runtime/object_services.h"
#include "runtime/pause_menu.h"
#include "runtime/puzzle.h"
#include "runtime/scene.h"
#include "sound/sound_test_support.h"
#include "support/temp_data_home.h"
#include "support/temp_dir.h"

namespace iface_test {

inline std::string Describe(const EventRecord& record) {
    std::string text = record.word;
    for (const char* field : {record.first, record.second, record.third, record.fourth})
        if (field[0] != '\0') text += std::string(" ") + field;
    return text;
}

// A loop that records every command it starts and leaves it running, so
// what a click ran is the started command followed by the queue.
class RecordingLoop : public CEventLoop {
public:
    std::vector<std::string> Commands() const {
        std::vector<std::string> all = started;
        for (const EventRecord* r = QueueFront(); r != nullptr; r = r->next)
            if (r != GetCurrentEvent()) all.push_back(Describe(*r));
        return all;
    }
    std::vector<std::string> started;
    // Words carried out through the command tables instead.
    std::set<std::string> realWords;

protected:
    void CarryOutCommand(const EventRecord& record) override {
        if (realWords.count(record.word) != 0) {
            CEventLoop::CarryOutCommand(record);
            return;
        }
        started.push_back(Describe(record));
    }
};

class StandInPuzzle : public CPuzzle {
public:
    void OnLButtonDown(uint16_t x, uint16_t y) override { clicks.push_back({x, y}); }
    void OnRButtonDown(uint16_t, uint16_t) override { ++rightClicks; }
    void OnKeyDown(uint8_t key) override { keys.push_back(key); }
    void Suspend() override { ++suspended; }
    bool BlocksInterface() override { return blocks; }
    CGameObject* GetHintObject() override { return hintObject; }

    std::vector<std::pair<int, int>> clicks;
    int rightClicks = 0;
    std::vector<int> keys;
    int suspended = 0;
    bool blocks = false;
    CGameObject* hintObject = nullptr;
};

// The loader, counting the puzzles' top passes.
class StandInLoader : public CLoader {
public:
    void RenderSceneObjects() override { ++topPasses; }
    int topPasses = 0;
};

class RecordingPause : public CPauseMenu {
public:
    void OpenBox(int16_t type, const char*, bool, bool) override { opened.push_back(type); }
    std::vector<int> opened;
};

class RecordingSink : public CEventSink {
public:
    void EventDone(const char* word, const char* argument) override {
        reports.push_back(std::string(word) + (argument ? std::string(" ") + argument : std::string()));
    }
    std::vector<std::string> reports;
};

inline std::vector<uint8_t> FakePicture(int width, int height, uint32_t argb = 0xFF808080u) {
    return fake::EncodeFakeImage(width, height, true, argb);
}

// Everything a test of the interface needs, in place as the globals.
struct InterfaceWorld {
    // `moreSounds` go into the sounds archive beside the interface's own.
    explicit InterfaceWorld(const std::vector<std::string>& moreSounds = {}) {
        std::map<std::string, std::vector<uint8_t>> sounds;
        for (const char* name : {"sounds\\ui_over.wav", "sounds\\inv_over.wav", "sounds\\ui_click.wav",
                                 "sounds\\inv_click.wav", "sounds\\inv_take.wav", "sounds\\hint.wav",
                                 "sounds\\hog_find.wav", "sounds\\hog_miss.wav", "sounds\\hog_win.wav"})
            sounds[name] = soundtest::WavOfMs(200);
        for (const std::string& name : moreSounds) sounds[name] = soundtest::WavOfMs(200);
        soundtest::WriteArchive("sounds", sounds);
        // Particle pictures come from the archives only.
        const auto particle = FakePicture(8, 8, 0xFFFFFFFFu);
        ::WriteArchive("scenes", {{"scenes\\particles\\circle_white.png",
                                   std::string(particle.begin(), particle.end())}});
        Picture("interface\\cursor01.png", 16, 16);
        Picture("interface\\cursor_inv.png", 40, 40);
        Picture("interface\\cursor_look.png", 20, 20);
        Picture("interface\\ui_top.png", 64, 72);
        Picture("interface\\uibutton_menu.png", 63, 63);
        Picture("interface\\uibutton_hint.png", 63, 63);
        Picture("interface\\ui_hint.png", 69, 49);
        Picture("interface\\ui_skip.png", 69, 49);
        Picture("interface\\inventory_box.png", 400, 280);

        gDevice = &device;
        gMaxTextureWidth = gMaxTextureHeight = 1024;
        cache = std::make_unique<CFileCache>();
        gameState = std::make_unique<CGameState>();
        gameState->options.ownCursor = 1;
        gameState->CurrentProfile().node = 3;
        inventory = std::make_unique<CInventory>();
        loop = std::make_unique<RecordingLoop>();
        pause = std::make_unique<RecordingPause>();
        loader = std::make_unique<StandInLoader>();
        sound = std::make_unique<CSoundManager>();
        ui = std::make_unique<CInterface>();
        scene = AddScene("node3_harbour", 1);
        gCurrentScene = scene;
        gMouseX = gMouseY = 400.0f;
        gCursorOutside = false;
        gLeftButtonDown = false;
        previousObjectServices = GetObjectServices();
        InstallObjectServices();
    }
    ~InterfaceWorld() {
        SetObjectServices(previousObjectServices);
        gCurrentScene = nullptr;
        ClearNode();
        ui.reset();
        sound.reset();
        loader.reset();
        pause.reset();
        loop.reset();
        inventory.reset();
        gameState.reset();
        cache.reset();
        gDevice = nullptr;
    }

    void Picture(const std::string& path, int width, int height, uint32_t argb = 0xFF808080u) {
        const auto bytes = FakePicture(width, height, argb);
        std::string name = path;
        for (char& c : name)
            if (c == '\\') c = '/';
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
    }

    // An item row of the current node, with pictures when sizes are given.
    NodeItem* AddItem(const char* name, int16_t state, const char* label = "", int iconSide = 0) {
        if (iconSide > 0) {
            Picture(std::string("scenes\\node3\\items\\") + name + "_ico.png", iconSide, iconSide);
            Picture(std::string("scenes\\node3\\items\\") + name + "_inv.png", 120, 120);
        }
        auto item = std::make_unique<NodeItem>();
        CopyCut(item->name, sizeof item->name, name);
        item->label = label;
        item->state = state;
        item->index = int16_t(inventory->items.size());
        inventory->AddItem(std::move(item));
        return inventory->items.back().get();
    }

    // A node event of the current node.
    void AddNodeEvent(const char* eventName, const char* script) {
        auto event = std::make_unique<NodeEvent>();
        event->name = eventName;
        event->script = script;
        gNodeEvents.push_back(std::move(event));
    }

    // A node puzzle row of the current node with its text column.
    void AddNodePuzzle(const char* rowName, const char* text) {
        auto row = std::make_unique<PuzzleRow>();
        CopyCut(row->name, sizeof row->name, rowName);
        row->text = text;
        gNodePuzzles.push_back(std::move(row));
    }
    // A row that carries its value in the second cell.
    void AddNodePuzzleCell(const char* rowName, const char* second) {
        auto row = std::make_unique<PuzzleRow>();
        CopyCut(row->name, sizeof row->name, rowName);
        CopyCut(row->second, sizeof row->second, second);
        gNodePuzzles.push_back(std::move(row));
    }

    // Makes the puzzle the current scene's, as the scene's puzzle line would.
    template <typename T>
    T* Give(T* puzzle, const char* word) {
        scene->puzzle.reset(puzzle);
        puzzle->Init(word, scene);
        return puzzle;
    }

    // Where each textured draw of one render began (top-left), with its alpha.
    std::vector<std::tuple<int, int, int>> DrawnBy(CPuzzle& puzzle) {
        device.draws.Clear();
        puzzle.Render();
        std::vector<std::tuple<int, int, int>> drawn;
        for (const fake::DrawCall& call : device.draws.TriangleCalls()) {
            if (call.count <= 0) continue;
            const platform::Vertex* vertices = device.draws.VerticesOf(call);
            float x = 1e9f, y = 1e9f;
            for (int i = 0; i < call.count; ++i) {
                x = std::min(x, vertices[i].x);
                y = std::min(y, vertices[i].y);
            }
            drawn.emplace_back(int(std::lround(x)), int(std::lround(y)), int(vertices->argb >> 24));
        }
        return drawn;
    }

    // A hot-spot-like object of the scene with a click script.
    CGameObject* AddObject(const char* name, ObjectRect rect, const char* click, const char* useCondition = nullptr,
                           const char* useScript = nullptr) {
        auto object = std::make_unique<CGameObject>();
        CopyCut(object->name, sizeof object->name, name);
        object->clickRect = rect;
        object->visible = 1;
        if (click != nullptr) object->eventScript = click;
        if (useCondition != nullptr) object->AddEvent(useCondition, useScript);
        if (!scene->factory) scene->factory = std::make_unique<CObjectFactory>();
        scene->factory->objects.push_back(object.release());
        return scene->factory->objects.back();
    }

    // A loaded scene on a layer, showing the bar; the loader owns it.
    CScene* AddScene(const char* name, int16_t layer) {
        auto* added = new CScene();
        added->name = name;
        added->layer = layer;
        added->showInterface = 1;
        loader->scenes.push_back(added);
        return added;
    }

    // A puzzle for the current scene, which owns it.
    StandInPuzzle* GivePuzzle() {
        auto* puzzle = new StandInPuzzle();
        scene->puzzle.reset(puzzle);
        return puzzle;
    }

    int Plays(const char* name) const {
        int count = 0;
        for (const auto& playing : sound->PlayingSounds())
            if (NamesEqual(playing->name.c_str(), name)) ++count;
        return count;
    }

    // A press or release of the left button as the window sends it, at the
    // pointer's place.
    void SendLeft(bool down) { WndProc({down ? platform::Msg::LButtonDown : platform::Msg::LButtonUp, 0, 0}); }

    void MoveTo(float x, float y, float dt = 0.0f) {
        gMouseX = x;
        gMouseY = y;
        ui->Update(dt);
    }

    TempDataHome dataHome;
    TempDir dir;
    platform::FakeAudio audio;
    fake::FakeImageDecoder decoder;
    platform::Services services = [this] {
        platform::Services s = platform::GetServices();
        s.audio = &audio;
        s.images = &decoder;
        return s;
    }();
    platform::ScopedServices installed{services};
    fake::FakeDevice device{nullptr, {}, {1024, 1024, 1.0f, false}};
    std::unique_ptr<CFileCache> cache;
    std::unique_ptr<CGameState> gameState;
    std::unique_ptr<CInventory> inventory;
    std::unique_ptr<RecordingLoop> loop;
    std::unique_ptr<RecordingPause> pause;
    std::unique_ptr<StandInLoader> loader;
    std::unique_ptr<CSoundManager> sound;
    std::unique_ptr<CInterface> ui;
    CScene* scene = nullptr;  // owned by the loader
    CObjectServices* previousObjectServices = nullptr;
};

class InterfaceTest : public ::testing::Test, public InterfaceWorld {};

}  // namespace iface_test
