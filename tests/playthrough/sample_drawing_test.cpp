// The sample's picture shapes that draw wires and the pointer: a line of a
// width between two points and a filled polygon, in the picture's pixels.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "picture_drawing.h"

namespace {

using nlohmann::json;

constexpr uint32_t kRed = 0xFFFF0000u;

bool Painted(const sample::Canvas& canvas, int x, int y) {
    return canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(x)] == kRed;
}

sample::Canvas DrawOne(const json& shape, int width, int height) {
    sample::PictureDrawer drawer("no-font.ttf");  // no text is drawn
    return drawer.Draw({{"size", {width, height}}, {"shapes", json::array({shape})}}, 0);
}

TEST(SampleDrawing, AFilledPolygonCoversThePixelsInsideItFromItsFirstCorner) {
    // The pointer's shape: its tip is the picture's top-left pixel.
    const sample::Canvas arrow =
        DrawOne({{"polygon", {{0, 0}, {0, 12}, {13, 12}}}, {"color", "#ff0000"}}, 16, 16);
    struct Case {
        int x, y;
        bool painted;
    };
    const Case cases[] = {{0, 0, true}, {0, 11, true}, {11, 11, true}, {3, 8, true},
                          {1, 0, false}, {8, 3, false}, {12, 12, false}, {0, 13, false}};
    for (const Case& c : cases) EXPECT_EQ(Painted(arrow, c.x, c.y), c.painted) << c.x << ", " << c.y;
}

TEST(SampleDrawing, ALineCoversItsWidthFromEndToEndAndNothingBeyond) {
    const sample::Canvas across = DrawOne({{"line", {4, 5, 15, 5}}, {"width", 4}, {"color", "#ff0000"}}, 20, 10);
    EXPECT_TRUE(Painted(across, 4, 5));
    EXPECT_TRUE(Painted(across, 14, 5));
    EXPECT_TRUE(Painted(across, 9, 3));
    EXPECT_TRUE(Painted(across, 9, 6));
    EXPECT_FALSE(Painted(across, 9, 2));
    EXPECT_FALSE(Painted(across, 9, 7));
    EXPECT_FALSE(Painted(across, 1, 5));
    EXPECT_FALSE(Painted(across, 17, 5));

    // A crossing wire: both its ends and its middle, not the corners it passes.
    const sample::Canvas diagonal = DrawOne({{"line", {3, 3, 36, 20}}, {"width", 4}, {"color", "#ff0000"}}, 40, 24);
    EXPECT_TRUE(Painted(diagonal, 3, 3));
    EXPECT_TRUE(Painted(diagonal, 35, 19));
    EXPECT_TRUE(Painted(diagonal, 19, 11));
    EXPECT_FALSE(Painted(diagonal, 36, 3));
    EXPECT_FALSE(Painted(diagonal, 3, 20));
}

TEST(SampleDrawing, APolygonOfFewerThanThreePointsIsRefused) {
    EXPECT_THROW(DrawOne({{"polygon", {{0, 0}, {5, 5}}}}, 8, 8), std::runtime_error);
    EXPECT_THROW(DrawOne({{"polygon", {{0, 0}, {5}, {5, 5}}}}, 8, 8), std::runtime_error);
}

}  // namespace
