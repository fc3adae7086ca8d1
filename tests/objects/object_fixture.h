// Scene objects on the fakes: a recording device as the drawing device, the
// fake picture decoder, pictures written as loose content files into a
// temporary content folder, and runtime answers a test scripts.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/event_sink.h"
#include "engine/game_object.h"
#include "engine/mem_file.h"
#include "engine/object_services.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "files/mem_file_bytes.h"
#include "platform/services.h"
#include "platform/testing/scoped_services.h"
#include "support/temp_dir.h"
#include "tools/record_writer/object_record_writer.h"

namespace objtest {

// Conditions hold when listed; objects are found by exact name.
class FakeObjectServices : public CObjectServices {
public:
    // A condition is true only while its exact text is in holding. Null is not allowed, as the
    // lookup turns it into a std::string.
    bool EvalCondition(const char* condition) override { return holding.count(condition) != 0; }
    bool CanInteract() override { return canInteract; }
    bool PauseShown() override { return pauseShown; }
    CGameObject* FindObject(const char* name) override {
        auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second;
    }

    std::set<std::string> holding;
    bool canInteract = true;
    bool pauseShown = false;
    // Plain pointers, owned by the test; an object must stay alive as long as it can be looked up.
    std::map<std::string, CGameObject*> objects;
};

class RecordingSink : public CEventSink {
public:
    // The second argument is dropped; only the word is kept, in the order of the calls.
    void EventDone(const char* word, const char*) override { words.emplace_back(word); }
    std::vector<std::string> words;
};

// Makes the smart pointer release the file with MemClose instead of delete.
struct MemFileCloser {
    void operator()(MemFile* file) const { MemClose(file); }
};
using MemFilePtr = std::unique_ptr<MemFile, MemFileCloser>;

// Copies by range, so zero bytes inside the record do not end it early.
inline MemFilePtr RecordFile(const std::vector<uint8_t>& bytes) {
    return MemFilePtr(MakeMemFile(std::string(bytes.begin(), bytes.end())));
}

// Base for tests that need the engine's globals: it puts its own services, device and texture
// limits in place and gives the former ones back afterwards, so one test's settings do not reach
// the next.
class ObjectTest : public ::testing::Test {
protected:
    ObjectTest() {
        previousServices_ = SetObjectServices(&services);
        previousDevice_ = gDevice;
        gDevice = &device;
        previousMax_[0] = gMaxTextureWidth;
        previousMax_[1] = gMaxTextureHeight;
        // Comes after the old limits are saved, since it overwrites them.
        SetMaxTexture(1024);
    }
    ~ObjectTest() override {
        SetObjectServices(previousServices_);
        gDevice = previousDevice_;
        gMaxTextureWidth = previousMax_[0];
        gMaxTextureHeight = previousMax_[1];
    }

    void SetMaxTexture(int side) {
        // The engine's limits and the fake device's have to agree, so both change together.
        gMaxTextureWidth = gMaxTextureHeight = side;
        device.SetMaxTextureSize(side, side);
    }

    // A one-colour loose picture in the content folder.
    void WritePicture(const std::string& path, int width, int height, bool hasAlpha, uint32_t argb) {
        const auto bytes = fake::EncodeFakeImage(width, height, hasAlpha, argb);
        dir.Write(path, std::string(bytes.begin(), bytes.end()));
    }
    void WritePicture(const std::string& path, int width, int height, bool hasAlpha,
                      const std::vector<uint32_t>& pixels) {
        const auto bytes = fake::EncodeFakeImage(width, height, hasAlpha, pixels);
        dir.Write(path, std::string(bytes.begin(), bytes.end()));
    }

    // The triangle draws since the last call, and starts a new frame.
    std::vector<fake::DrawCall> TakeDraws() {
        auto calls = device.draws.TriangleCalls();
        // Keeps the whole frame before the device is cleared, because VerticesOf looks up a
        // returned call's vertices there. The next TakeDraws replaces it, so older calls can no
        // longer be looked up.
        lastFrame = device.draws;
        device.draws.Clear();
        return calls;
    }
    std::vector<platform::Vertex> VerticesOf(const fake::DrawCall& call) const { return lastFrame.Vertices(call); }

    TempDir dir;
    FakeObjectServices services;
    fake::FakeImageDecoder decoder;
    fake::FakeDevice device{nullptr, {}, {1024, 1024, 1.0f, false}};
    fake::FrameDraws lastFrame;
    RecordingSink sink;

private:
    CObjectServices* previousServices_ = nullptr;
    // Declared after decoder, so it is installed once the decoder exists and removed before the
    // decoder is destroyed.
    platform::ScopedServices withImages_{platform::InstalledServicesWith(&decoder)};
    platform::Device* previousDevice_ = nullptr;
    int32_t previousMax_[2] = {};
};

}  // namespace objtest
