// A dialogue panel per frame on the real renderer, headless: four wrapped,
// shadowed lines. After the first frame every string is a cache hit, so the
// counters must read zero rasterised strings and zero allocations per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/display_device.h"
#include "headless_device.h"
#include "platform/host.h"
#include "platform/sdl_platform.h"
#include "platform/services.h"
#include "platform/testing/scoped_services.h"
#include "runtime/interface.h"
#include "support/allocation_counter.h"
#include "support/temp_dir.h"

namespace {

// Times a panel of wrapped, shadowed text drawn again and again on a headless device, and reports
// strings rasterised, strings measured and allocations per frame beside the time. One frame runs
// before the timed loop to fill the caches, and the font counters are compared with what they read
// just after it. The host's services are installed first, then the font service over them for the
// inner block.
constexpr const char* kPanelText =
    "The lighthouse keeper left the lamp burning all night, and by morning the harbour "
    "had filled with boats that had followed it home through the storm; nobody asked "
    "him why, and he never said, but the old_map on his table was marked in red ink.";

}  // namespace

static void BM_DialoguePanelFrame(benchmark::State& state) {
    velmora_test::HeadlessDevice screen;
    if (!screen.Open("Velmora text benchmark")) {
        state.SkipWithError("no device");
        return;
    }
    // Held in an optional so that the installation can be ended by hand at the right point below.
    std::optional<platform::ScopedServices> installed(std::in_place,
                                                      platform::InstalledServicesWith(screen.host.get()));
    platform::Device* device = screen.device.get();
    gDevice = device;

    std::unique_ptr<platform::FontService> fonts = platform::CreateSdlFontService();
    const std::string face = ReadWholeFile(VELMORA_SOURCE_DIR "/sample/content/interface/fonts/DejaVuSerif.ttf");
    fonts->AddFontMemory(reinterpret_cast<const uint8_t*>(face.data()), face.size());
    {
        // The inner block ends the interface and the font installation while the device still
        // exists.
        platform::ScopedServices withFonts{platform::InstalledServicesWith(fonts.get())};
        CInterface ui;
        // The font and its colours are set by hand, as no font table is packed here: colour 0 is
        // the text, colour 2 the shadow.
        ui.fonts[0] = new CGameFont("DejaVu Serif", 11, font_style::kShadow);
        ui.fontStyles[0] = font_style::kShadow;
        ui.colours[0] = 0xFFFFFFFFu;
        ui.colours[2] = 0xFF000000u;
        const CInterface::TextRect panel{150, 460, 650, 560};

        int16_t lines = 0;
        long long textAllocations = 0;
        auto frame = [&] {
            device->Clear(0xFF203040u);
            device->BeginScene();
            const long long start = AllocationCount();
            ui.BeginText();
            lines = ui.DrawTextInRect(0, panel, 0, kPanelText, 255, 0x1);
            ui.EndText();
            // Counts only from BeginText to EndText, leaving out the clear and the present.
            textAllocations += AllocationCount() - start;
            device->EndScene();
            device->Present();
        };
        frame();  // the first frame rasterises and fills the caches
        const platform::FontStats first = fonts->GetStats();
        const long long before = AllocationCount();
        // Drops what the warm-up frame added.
        textAllocations = 0;
        long long frames = 0;
        for (auto _ : state) {
            frame();
            ++frames;
        }
        const long long allocations = AllocationCount() - before;
        const platform::FontStats after = fonts->GetStats();
        // Avoids dividing by zero when the loop ran no frame.
        const double n = double(frames ? frames : 1);
        state.counters["lines"] = lines;
        state.counters["rasterised_per_frame"] = double(after.rasterised - first.rasterised) / n;
        state.counters["measured_per_frame"] = double(after.measured - first.measured) / n;
        // The text's own share (layout, font service and its draws), and the
        // whole frame's with the device's clear and present.
        state.counters["text_allocations_per_frame"] = double(textAllocations) / n;
        state.counters["allocations_per_frame"] = double(allocations) / n;
    }
    // The global pointer is cleared before its device is destroyed, and the host's services stay
    // installed until the font service is gone.
    gDevice = nullptr;
    screen.device.reset();
    screen.graphics.reset();
    fonts.reset();
    installed.reset();
}
BENCHMARK(BM_DialoguePanelFrame);

BENCHMARK_MAIN();
