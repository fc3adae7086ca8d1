// Fuzzes object-record reading for every object kind, then works the object
// the record made: updates, draws on the fake device, hit and area tests.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/anim.h"
#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/game_object.h"
#include "engine/hot_spot.h"
#include "engine/item.h"
#include "engine/mem_file.h"
#include "engine/path.h"
#include "engine/sprite.h"
#include "fake/fake_host.h"
#include "fake/fake_image.h"
#include "support/archive_builder.h"
#include "platform/services.h"
#include "platform/testing/content_folder.h"
#include "support/fuzz_folder.h"

namespace {

// Pictures come from an archive in a folder of the fuzzer's own; the working
// directory stays as it was, as libFuzzer reads its corpus relative to it.
struct World {
    World() {
        const auto picture = fake::EncodeFakeImage(40, 40, true, 0x80FFFFFFu);
        const std::string bytes(picture.begin(), picture.end());
        const std::filesystem::path& folder = FuzzFolder("objects");
        std::filesystem::create_directory(folder / "data");
        std::ofstream(folder / "data" / "fuzz.dat", std::ios::binary)
            << PackedArchive({{"fuzz\\pic00.png", bytes}, {"fuzz\\pic01.png", bytes}});
        platform::SetContentFolderForTests(folder.string());
        char first[] = "fuzz\\pic00.png";
        int32_t size = 0;
        CFileCache::FreeFile(cache.LoadFile(first, &size));
        // Kept: the content folder set above lives in the file calls' slot.
        platform::Services services = platform::GetServices();
        services.images = &decoder;
        platform::detail::InstallServices(services);
        device.record = false;
        gDevice = &device;
        gMaxTextureWidth = gMaxTextureHeight = 32;
    }
    CFileCache cache;
    fake::FakeImageDecoder decoder;
    fake::FakeDevice device{nullptr, {}, {32, 32, 1.0f, false}};
};

std::unique_ptr<CGameObject> Make(uint8_t kind) {
    switch (kind % 6) {
        case 0: return std::make_unique<CGameObject>();
        case 1: return std::make_unique<CSprite>();
        case 2: return std::make_unique<CAnim>();
        case 3: return std::make_unique<CHotSpot>();
        case 4: return std::make_unique<CItem>();
        default: return std::make_unique<CPath>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    MemFile file;
    file.size = static_cast<int32_t>(size - 1);
    file.data = static_cast<uint8_t*>(std::malloc(size));
    std::memcpy(file.data, data + 1, size - 1);

    std::unique_ptr<CGameObject> object = Make(selector);
    object->Load(&file);
    if (file.pos < 0 || file.pos > file.size) std::abort();
    if (object->name[kObjectNameSize - 1] != '\0') std::abort();
    if (size_t(object->polygonCount) != object->polygon.size()) std::abort();

    // With the high bit the object gets a picture, so the record's transform,
    // scale, scroll and frame settings reach the drawing and hit tests.
    if (selector & 0x80) {
        auto* sprite = dynamic_cast<CSprite*>(object.get());
        if (sprite) sprite->Create("fuzz\\pic00.png");
    }
    object->Show();
    object->UpdateVisibility();
    for (int i = 0; i < 3; ++i) {
        object->Update(0.05f);
        object->OnClick();
        object->Draw();
        object->DrawAt(10, 20, 0, 128, 45.0f);
    }
    object->HitTest(5, 5, true, false);
    object->HitTest(20, 20, true, true);
    object->PointInside(5, 5, false);
    object->MoveBy(-16, 72);
    std::string text;
    object->GetDescription(text, false);
    object->GetDescription(text, true);
    object->GetEvent(&text, false);
    object->GetCursor();
    ObjectRect bounds;
    object->GetPolygonBounds(bounds);

    object.reset();
    std::free(file.data);
    if (world.device.textures.LiveCount() != 0) std::abort();
    return 0;
}
