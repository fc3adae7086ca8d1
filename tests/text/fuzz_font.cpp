// TrueType fonts registered from memory through SDL_ttf (the way the game
// registers the files of "interface\fonts") must survive any bytes: faces
// are read, fonts made in every style, texts measured and drawn.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fake/fake_host.h"
#include "platform/fonts.h"
#include "platform/sdl_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A device and a service of their own for each input, so neither
    // textures nor registered faces pile up.
    fake::FakeDevice device(nullptr, {}, {256, 256, 1.0f, false});
    device.record = false;
    const std::unique_ptr<platform::FontService> fonts = platform::CreateSdlFontService();
    if (fonts->AddFontMemory(data, size) == 0) return 0;
    static const char kText[] = "Aa a\x80\xe9 \xff";
    // The seeds' family; a mutated name falls back to the default face.
    for (const char* face : {"Fuzz Face", "Fuzz Face Bold"}) {
        for (int style = 0; style < 4; ++style) {
            const platform::FontId font =
                fonts->CreateFont(face, style == 3 ? 41 : 13, (style & 1) != 0, (style & 2) != 0);
            if (font == 0) continue;
            fonts->MeasureText(font, kText, sizeof kText - 1);
            fonts->DrawText(font, device, 10, 10, 0xFFFFFFFFu, kText, sizeof kText - 1);
            fonts->DestroyFont(font);
        }
    }
    return 0;
}
