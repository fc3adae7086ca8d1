// A game run on the fake host: a content folder of its own, a save folder of
// its own, recording stand-ins for the runtime components, and a frame
// script that drives the message loop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/shell.h"
#include "engine/sound_manager.h"
#include "engine/window_proc.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "platform/testing/scoped_services.h"
#include "runtime/dialogue.h"
#include "runtime/event_loop.h"
#include "runtime/game_state.h"
#include "runtime/interface.h"
#include "runtime/inventory.h"
#include "runtime/loader.h"
#include "runtime/needed_pictures.h"
#include "runtime/pause_menu.h"
#include "runtime/scene.h"
#include "support/archive_builder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

// The calls of every recording component, in order, interleaved with the
// device's own calls when a device exists.
struct CallLog {
    fake::FakeHost* host = nullptr;
    std::vector<std::string> own;
    void Add(const std::string& what) {
        own.push_back(what);
        if (host && host->device) host->device->calls.push_back(what);
    }
};

class RecordingLoader : public CLoader {
public:
    explicit RecordingLoader(CallLog& log) : log_(log) {}
    ~RecordingLoader() override;
    void Update(float dt) override {
        dts.push_back(dt);
        log_.Add("Loader.Update");
    }
    void RenderScenes() override { log_.Add("Loader.RenderScenes"); }
    void RenderLoadScreen() override { log_.Add("Loader.RenderLoadScreen"); }
    void OnLostDevice() override { log_.Add("Loader.OnLostDevice"); }
    void OnResetDevice() override { log_.Add("Loader.OnResetDevice"); }
    // The shell tests set the current scene themselves; the first script's
    // switch must leave it alone.
    void SwitchScene(const char*, int) override {}
    std::vector<float> dts;

private:
    CallLog& log_;
};

class RecordingInterface : public CInterface {
public:
    explicit RecordingInterface(CallLog& log) : log_(log) {}
    ~RecordingInterface() override;
    void Update(float) override { log_.Add("Interface.Update"); }
    void RenderUIBar() override { log_.Add("Interface.RenderUIBar"); }
    void Render() override { log_.Add("Interface.Render"); }
    void OnLButtonDown(uint16_t x, uint16_t y) override { Mouse("Interface.LDown", x, y); }
    void OnLButtonUp(uint16_t x, uint16_t y) override { Mouse("Interface.LUp", x, y); }
    void OnRButtonDown(uint16_t x, uint16_t y) override { Mouse("Interface.RDown", x, y); }
    void OnRButtonUp(uint16_t x, uint16_t y) override { Mouse("Interface.RUp", x, y); }
    void OnKeyDown(int key) override {
        keys.push_back(key);
        log_.Add("Interface.Key " + std::to_string(key));
    }
    void OnLostDevice() override { log_.Add("Interface.OnLostDevice"); }
    void OnResetDevice() override { log_.Add("Interface.OnResetDevice"); }
    std::vector<int> keys;

private:
    void Mouse(const char* what, uint16_t x, uint16_t y) {
        log_.Add(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    CallLog& log_;
};

class RecordingDialogue : public CDialogue {
public:
    explicit RecordingDialogue(CallLog& log) : log_(log) {}
    ~RecordingDialogue() override;
    void Update(float) override { log_.Add("Dialogue.Update"); }
    void Render() override { log_.Add("Dialogue.Render"); }
    void OnLostDevice() override { log_.Add("Dialogue.OnLostDevice"); }
    void OnResetDevice() override { log_.Add("Dialogue.OnResetDevice"); }

private:
    CallLog& log_;
};

class RecordingPauseMenu : public CPauseMenu {
public:
    explicit RecordingPauseMenu(CallLog& log) : log_(log) {}
    ~RecordingPauseMenu() override;
    void Update(float) override {
        totalAtUpdate = gTotalTime;
        log_.Add("Pause.Update");
    }
    void Render() override { log_.Add("Pause.Render"); }
    void OnLButtonDown(uint16_t x, uint16_t y) override {
        log_.Add("Pause.LDown " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnLButtonUp(uint16_t, uint16_t) override { log_.Add("Pause.LUp"); }
    void OnChar(uint8_t c) override { log_.Add("Pause.Char " + std::to_string(c)); }
    void Pause(bool fadeIn) override { log_.Add(fadeIn ? "Pause.Pause fade" : "Pause.Pause"); }
    void OnLostDevice() override { log_.Add("Pause.OnLostDevice"); }
    void OnResetDevice() override { log_.Add("Pause.OnResetDevice"); }
    // gTotalTime as the last update saw it.
    float totalAtUpdate = -1.0f;

private:
    CallLog& log_;
};

class RecordingInventory : public CInventory {
public:
    explicit RecordingInventory(CallLog& log) : log_(log) {}
    ~RecordingInventory() override;
    void OnLostDevice() override { log_.Add("Inventory.OnLostDevice"); }
    void OnResetDevice() override { log_.Add("Inventory.OnResetDevice"); }

private:
    CallLog& log_;
};

// The bytes of a small picture for the fake picture decoder.
inline std::string FakePicture() {
    const std::vector<uint8_t> picture = fake::EncodeFakeImage(4, 4, true, 0xFF808080u);
    return std::string(picture.begin(), picture.end());
}

// data/interface.dat with every picture the boxes and the bar need but those
// named in `leftOut`.
inline void WriteInterfacePictures(const std::vector<std::string>& leftOut = {}) {
    ArchiveFiles files;
    for (const char* path : NeededInterfacePictures())
        if (std::find(leftOut.begin(), leftOut.end(), path) == leftOut.end()) files.emplace_back(path, FakePicture());
    WriteArchive("interface", files);
}

// Which singletons were still set when a component was deleted.
inline std::string LiveSingletons() {
    std::string s;
    if (gEventLoop) s += "E";
    if (gPauseMenu) s += "P";
    if (gGameState) s += "G";
    if (gInterface) s += "I";
    if (gInventory) s += "V";
    if (gDialogue) s += "D";
    if (gLoader) s += "L";
    if (gSoundManager) s += "S";
    if (gFileCache) s += "F";
    return s;
}

class ShellTest : public ::testing::Test {
protected:
    static platform::Services WithHostAndImages(platform::Host* host, platform::ImageDecoder* images) {
        platform::Services services = platform::InstalledServicesWith(host);
        services.images = images;
        return services;
    }

    void SetUp() override {
        log.host = &host;
        dataHome.Set((content.path() / "userdata").string());
        runtimeDir.Set(content.path().string());
        // The game needs at least one archive to start; this one holds
        // nothing the shell reads.
        WriteArchive("sounds", {{"sounds\\placeholder.wav", "RIFF"}});
        // Nor does it start without its title and the pictures of its boxes.
        WriteInterfaceText(std::string("title\t") + kTitle + "\n");
        WriteInterfacePictures();
        gAppStartUpHook = [this] {
            if (!useRecorders) return;
            delete gLoader;
            new RecordingLoader(log);
            delete gInterface;
            new RecordingInterface(log);
            delete gDialogue;
            new RecordingDialogue(log);
            delete gPauseMenu;
            new RecordingPauseMenu(log);
            delete gInventory;
            new RecordingInventory(log);
        };
        host.onIdle = [this](fake::FakeHost& h) {
            const int idle = h.idleCalls;
            if (frameScript) frameScript(idle);
        };
    }
    void TearDown() override {
        gAppStartUpHook = nullptr;
        delete gCurrentScene;
        gCurrentScene = nullptr;
    }

    // "text\interface.txt" packed into data/text.dat.
    void WriteInterfaceText(const std::string& rows) {
        WriteArchive("text", {{"text\\interface.txt", "key\ttext\n" + rows}});
    }

    // The options file of a title, below the content folder (XDG_DATA_HOME is
    // content/userdata).
    static std::string OptionsFile(const std::string& title) {
        return "userdata/Corvalde Entertainment/" + title + "/options.vlm";
    }
    void WriteOptions(const std::string& title, std::vector<uint8_t> bytes) {
        content.Write(OptionsFile(title), std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> ReadOptions(const std::string& title) const {
        const std::string bytes = content.Read(OptionsFile(title));
        return {bytes.begin(), bytes.end()};
    }
    static std::vector<uint8_t> Options(uint8_t fullscreen, uint8_t gamma = 5) {
        std::vector<uint8_t> o(32, 0);
        o[0] = 0;
        o[1] = 5;
        o[2] = 7;
        o[3] = fullscreen;
        o[4] = gamma;
        o[5] = 1;
        return o;
    }

    TempDir content;
    ScopedEnv dataHome{"XDG_DATA_HOME"};
    ScopedEnv runtimeDir{"XDG_RUNTIME_DIR"};
    // The title the fixture's text table gives.
    static constexpr const char* kTitle = "Velmora Test";

    fake::FakeHost host;
    fake::FakeImageDecoder images;
    platform::ScopedServices services{WithHostAndImages(&host, &images)};
    CallLog log;
    bool useRecorders = true;
    // Called on every idle pass with the host's idle count (1, 2, ...).
    std::function<void(int)> frameScript;
};
