// Pictures of the sample game drawn from their descriptions: a canvas with
// a fill, then rectangles, outlines, discs, rings, gradients and text labels
// in order. A description with "frames" gives a numbered sequence in which
// every shape with a "step" moves (and a "grow" disc grows) per frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sample {

// RGBA pixels, row by row, straight (not premultiplied) alpha.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

class PictureDrawer {
public:
    // `fontFile` is the TrueType face of the labels.
    explicit PictureDrawer(std::filesystem::path fontFile);
    ~PictureDrawer();
    PictureDrawer(const PictureDrawer&) = delete;
    PictureDrawer& operator=(const PictureDrawer&) = delete;

    // How many pictures the description makes (its "frames", 1 when absent).
    static int FrameCount(const nlohmann::json& description);
    // Frame `frame` (from 0) of the description; throws std::runtime_error
    // on a malformed description.
    Canvas Draw(const nlohmann::json& description, int frame);

private:
    void DrawText(Canvas& canvas, const nlohmann::json& shape, int dx, int dy);
    static void OrbitOffset(const nlohmann::json& shape, int frame, int& dx, int& dy);
    struct Fonts;
    std::filesystem::path fontFile_;
    Fonts* fonts_;
};

// "#rrggbb" or "#rrggbbaa" as 0xAARRGGBB; throws on anything else.
uint32_t ParseColour(const std::string& text);

// A PNG file with alpha, or a JPEG file (no alpha) for a ".jpg" name; false
// when it cannot be written.
bool WritePicture(const Canvas& canvas, const std::filesystem::path& path);

// The path of frame `frame` of a sequence whose first picture is `first`:
// the two digits before the extension count up ("lamp00.png", "lamp01.png");
// throws when there are no such digits.
std::string FramePath(const std::string& first, int frame);

}  // namespace sample
