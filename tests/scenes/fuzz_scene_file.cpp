// Fuzzes scene-file reading, then works the scene the file made: visibility,
// updates, drawing on the fake device, picking and finding objects.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/display_device.h"
#include "engine/game_object.h"
#include "engine/mem_file.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "platform/services.h"
#include "runtime/object_factory.h"
#include "runtime/scene.h"

namespace {

struct World {
    // The service table and gDevice point into this object, so it must outlive every scene that
    // uses them.
    World() {
        platform::Services services;
        services.images = &decoder;
        platform::detail::InstallServices(services);
        device.record = false;
        gDevice = &device;
        gMaxTextureWidth = gMaxTextureHeight = 32;
    }
    fake::FakeImageDecoder decoder;
    fake::FakeDevice device{nullptr, {}, {32, 32, 1.0f, false}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for all later ones, so device state carries over between
    // runs.
    static World world;
    if (size < 1) return 0;
    MemFile file;
    file.size = static_cast<int32_t>(size - 1);
    // Asks for size bytes, not size - 1, so a one-byte input still requests a non-zero block for
    // its empty file.
    file.data = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(file.data, data + 1, size - 1);

    {
        CScene scene;
        scene.factory = std::make_unique<CObjectFactory>();
        // The first input byte is not file content: its low bit picks the flag, so 0x03 passes
        // true and 0x02 false.
        scene.ReadChunks(&file, (data[0] & 1) != 0);
        // A broken bound aborts, which the fuzzer reports as a crash together with the input.
        if (file.pos < 0 || file.pos > file.size) std::abort();
        if (scene.Objects().size() > kMaxSceneObjects) std::abort();
        if (scene.name.size() > 255 || scene.backScene.size() > 31 || scene.puzzleLine.size() > 31) std::abort();
        for (const auto* list : {&scene.music, &scene.events, &scene.hints, &scene.skips})
            for (const SceneEntry& entry : *list)
                if (entry.condition.size() > 255 || entry.value.size() > 515) std::abort();
        for (CGameObject* object : scene.Objects()) object->Show();
        for (int i = 0; i < 2; ++i) {
            scene.Update(0.05f);
            scene.Render();
        }
        scene.PickObject(100, 200, 0);
        scene.PickItem(100, 200);
        scene.FindObject("a", 1, 0);
        scene.FindObjectByTag(1, kTagHotSpot);
        scene.RefreshObjects();
    }
    std::free(file.data);
    // Checked after the block above has destroyed the scene: a texture still alive here was leaked
    // by this input.
    if (world.device.textures.LiveCount() != 0) std::abort();
    return 0;
}
