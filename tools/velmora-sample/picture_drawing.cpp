/*
 * Rasterises JSON picture descriptions in software and saves the results as image files. Draw
 * fills a canvas, then works through the shapes in order, moving each by its step and orbit for
 * the given frame before handing it to a fill, line, polygon or text routine. Those routines set
 * pixels through Plot, which clips to the canvas and blends, so later shapes lie over earlier
 * ones. Labels are rendered by SDL_ttf with fonts that the drawer opens on first use and keeps
 * until it is destroyed. Malformed input is reported by exceptions, while a failed save is
 * reported by a false result.
 */
#include "picture_drawing.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace sample {

using nlohmann::json;

// Open fonts by point size; the drawer owns them and closes them in its destructor.
struct PictureDrawer::Fonts {
    std::map<int, TTF_Font*> bySize;
};

namespace {

// Puts one 0xAARRGGBB colour over another. White at alpha 128 over opaque black gives 0xFF808080:
// the weights are 128/255 and 127/255, and the resulting alpha is 255.
uint32_t Blend(uint32_t under, uint32_t over) {
    const uint32_t a = over >> 24;
    if (a == 255) return over;
    // Besides saving work, this keeps outA above zero for the division below.
    if (a == 0) return under;
    const uint32_t ua = under >> 24;
    // "over" compositing of straight alpha.
    const float fa = float(a) / 255.0f;
    const float fu = float(ua) / 255.0f * (1.0f - fa);
    const float outA = fa + fu;
    auto channel = [&](int shift) {
        const float o = float((over >> shift) & 0xFF);
        const float u = float((under >> shift) & 0xFF);
        return uint32_t(std::lround((o * fa + u * fu) / outA)) & 0xFF;
    };
    return (uint32_t(std::lround(outA * 255.0f)) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Coordinates outside the canvas are ignored, so callers may pass shapes that hang over an edge.
// Each call blends again, so a translucent shape must plot a pixel only once per drawing.
void Plot(Canvas& c, int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    uint32_t& p = c.pixels[size_t(y) * size_t(c.width) + size_t(x)];
    p = Blend(p, colour);
}

// The loop bounds are cut to the canvas, and a zero or negative width or height draws nothing.
void FillRect(Canvas& c, int x, int y, int w, int h, uint32_t colour) {
    for (int j = std::max(0, y); j < std::min(c.height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(c.width, x + w); ++i) Plot(c, i, j, colour);
}

// Interpolates all four channels, alpha included, from a at t = 0 to b at t = 1. Halfway between 0
// and 255 rounds to 128. The caller must keep t within 0 to 1, since the mask would wrap a channel
// that left its range.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
    auto ch = [&](int shift) {
        const float va = float((a >> shift) & 0xFF), vb = float((b >> shift) & 0xFF);
        return uint32_t(std::lround(va + (vb - va) * t)) & 0xFF;
    };
    return (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Insists on the exact count, so callers can index the result without checking. A missing key
// throws as well, from at().
std::vector<int> Ints(const json& shape, const char* key, size_t count) {
    const json& v = shape.at(key);
    if (!v.is_array() || v.size() != count) throw std::runtime_error(std::string("\"") + key + "\" needs " +
                                                                     std::to_string(count) + " numbers");
    std::vector<int> out;
    for (const json& n : v) out.push_back(n.get<int>());
    return out;
}

// A shape without the key is drawn in opaque white.
uint32_t ColourOf(const json& shape, const char* key = "color") {
    return ParseColour(shape.value(key, std::string("#ffffff")));
}

// Every pixel whose centre lies within half the width of the segment.
void DrawLine(Canvas& c, const std::vector<int>& v, float width, uint32_t colour) {
    const float x1 = float(v[0]), y1 = float(v[1]), x2 = float(v[2]), y2 = float(v[3]);
    const float dx = x2 - x1, dy = y2 - y1, lengthSquared = dx * dx + dy * dy;
    const float half = width / 2.0f;
    // One pixel more than the half width, so that truncating the end points to whole pixels does
    // not cut the edge off the scanned box.
    const int reach = int(std::ceil(half)) + 1;
    for (int j = int(std::min(y1, y2)) - reach; j <= int(std::max(y1, y2)) + reach; ++j)
        for (int i = int(std::min(x1, x2)) - reach; i <= int(std::max(x1, x2)) + reach; ++i) {
            const float px = float(i) + 0.5f, py = float(j) + 0.5f;
            // Position of the nearest point along the segment, clamped to its ends, which gives
            // the line round caps. A segment of zero length uses its first point and becomes a
            // dot.
            const float t = lengthSquared > 0.0f ? std::clamp(((px - x1) * dx + (py - y1) * dy) / lengthSquared, 0.0f, 1.0f)
                                                 : 0.0f;
            if (std::hypot(px - (x1 + t * dx), py - (y1 + t * dy)) <= half) Plot(c, i, j, colour);
        }
}

// Every pixel whose centre lies inside the polygon (even-odd rule).
void FillPolygon(Canvas& c, const json& points, int dx, int dy, uint32_t colour) {
    std::vector<std::pair<float, float>> p;
    for (const json& point : points) {
        if (!point.is_array() || point.size() != 2) throw std::runtime_error("\"polygon\" needs [x, y] points");
        p.emplace_back(float(point[0].get<int>() + dx), float(point[1].get<int>() + dy));
    }
    // Also guarantees that p.size() - 1 below does not wrap around.
    if (p.size() < 3) throw std::runtime_error("\"polygon\" needs three points or more");
    for (int j = 0; j < c.height; ++j)
        for (int i = 0; i < c.width; ++i) {
            const float px = float(i) + 0.5f, py = float(j) + 0.5f;
            bool inside = false;
            // The index l trails k and starts at the last point, so the closing edge is tested
            // too. An edge counts only when its ends lie on different sides of py, which also
            // rules out a zero divisor for horizontal edges.
            for (size_t k = 0, l = p.size() - 1; k < p.size(); l = k++)
                if ((p[k].second > py) != (p[l].second > py) &&
                    px < (p[l].first - p[k].first) * (py - p[k].second) / (p[l].second - p[k].second) + p[k].first)
                    inside = !inside;
            if (inside) Plot(c, i, j, colour);
        }
}

}  // namespace

// Accepts upper and lower case digits. The eight-digit form fills all 32 bits, so its alpha has to
// move from the lowest byte to the highest: "#11223380" is read as 0x11223380 and returned as
// 0x80112233.
uint32_t ParseColour(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) throw std::runtime_error("bad colour \"" + text + "\"");
    if (text[0] != '#') throw std::runtime_error("bad colour \"" + text + "\"");
    uint32_t value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char ch = text[i];
        int digit = 0;
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        else throw std::runtime_error("bad colour \"" + text + "\"");
        value = value * 16 + uint32_t(digit);
    }
    // Six digits leave the top byte zero, so full opacity is set here.
    if (text.size() == 7) return 0xFF000000u | value;
    return (value >> 8) | ((value & 0xFF) << 24);
}

PictureDrawer::PictureDrawer(std::filesystem::path fontFile)
    : fontFile_(std::move(fontFile)), fonts_(new Fonts) {
    // A constructor that throws gets no destructor call, so the font table is released by hand.
    if (TTF_Init() != 0) {
        delete fonts_;
        throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    }
}

PictureDrawer::~PictureDrawer() {
    // Fonts must be closed before TTF_Quit.
    for (auto& [size, font] : fonts_->bySize) TTF_CloseFont(font);
    delete fonts_;
    // Counted: another user of SDL_ttf in the process keeps it.
    TTF_Quit();
}

// A count of zero or less is treated as one picture, so a sequence is never empty.
int PictureDrawer::FrameCount(const json& description) { return std::max(1, description.value("frames", 1)); }

void PictureDrawer::DrawText(Canvas& canvas, const json& shape, int dx, int dy) {
    const int size = shape.value("size", 20);
    // A reference to the map's slot, so the font opened below is stored for later labels of this
    // size. After a failed open the slot stays null and the next label tries again.
    TTF_Font*& font = fonts_->bySize[size];
    if (!font) font = TTF_OpenFont(fontFile_.c_str(), size);
    if (!font) throw std::runtime_error("cannot open " + fontFile_.string() + ": " + TTF_GetError());
    // Set for every label, because bold and normal labels of one size share the same font object.
    TTF_SetFontStyle(font, shape.value("bold", false) ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    const std::string text = shape.at("text").get<std::string>();
    const uint32_t colour = ColourOf(shape);
    // The text is rendered opaque; the colour's own alpha is applied pixel by pixel below.
    const SDL_Color fg{Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour), 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), fg);
    if (!rendered) throw std::runtime_error(std::string("cannot draw text: ") + TTF_GetError());
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) throw std::runtime_error("cannot convert text");
    const std::vector<int> at = Ints(shape, "at", 2);
    const std::string align = shape.value("align", std::string("left"));
    // The "at" point is the label's left end, middle or right end according to "align", and its
    // top edge in each case. A label 80 wide centred on x = 100 starts at 60.
    int x = at[0] + dx;
    if (align == "center") x -= argb->w / 2;
    else if (align == "right") x -= argb->w;
    const int y = at[1] + dy;
    const uint32_t alphaScale = colour >> 24;
    SDL_LockSurface(argb);
    for (int j = 0; j < argb->h; ++j) {
        // Rows are stepped by the surface's pitch in bytes, which may exceed the width times four.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + j * argb->pitch);
        for (int i = 0; i < argb->w; ++i) {
            uint32_t p = row[i];
            // Scales glyph coverage by the colour's alpha: coverage 200 with alpha 128 gives 25600
            // / 255 = 100.
            const uint32_t a = ((p >> 24) * alphaScale) / 255;
            Plot(canvas, x + i, y + j, (a << 24) | (p & 0xFFFFFF));
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

namespace {

// The first point a shape names: where it stands before it is moved.
std::vector<int> Anchor(const json& shape) {
    // Rectangular shapes are anchored at their top left corner, round ones at their centre. A line
    // or polygon has no such key, so it can orbit only if it also carries an "at".
    for (const char* key : {"rect", "frame", "gradient"})
        if (shape.contains(key)) return Ints(shape, key, 4);
    for (const char* key : {"circle", "ring"})
        if (shape.contains(key)) return Ints(shape, key, 3);
    if (shape.contains("at")) return Ints(shape, "at", 2);
    throw std::runtime_error("an orbit needs a shape with a position: " + shape.dump());
}

}  // namespace

// "orbit": [cx, cy, degrees]: each frame carries the shape that many degrees
// further round the centre, so a crank's knob turns a whole circle.
void PictureDrawer::OrbitOffset(const json& shape, int frame, int& dx, int& dy) {
    // Adds to dx and dy, so an orbit combines with a step already stored there. With orbit [100,
    // 100, 90] and a circle at (120, 100), frame 1 adds (-20, 20) and puts it at (100, 120),
    // clockwise on screen because y grows downwards. The angle is computed afresh from the frame
    // number, so rounding does not build up, and the shape itself is moved but not turned.
    const std::vector<int> orbit = Ints(shape, "orbit", 3);
    const std::vector<int> at = Anchor(shape);
    const double angle = double(orbit[2]) * double(frame) * 3.14159265358979323846 / 180.0;
    const double rx = at[0] - orbit[0], ry = at[1] - orbit[1];
    dx += int(std::lround(orbit[0] + rx * std::cos(angle) - ry * std::sin(angle))) - at[0];
    dy += int(std::lround(orbit[1] + rx * std::sin(angle) + ry * std::cos(angle))) - at[1];
}

Canvas PictureDrawer::Draw(const json& d, int frame) {
    const std::vector<int> size = Ints(d, "size", 2);
    if (size[0] <= 0 || size[1] <= 0 || size[0] > 4096 || size[1] > 4096)
        throw std::runtime_error("picture size out of range");
    Canvas c;
    c.width = size[0];
    c.height = size[1];
    // Without a "fill" the canvas starts fully transparent.
    c.pixels.assign(size_t(c.width) * size_t(c.height), d.contains("fill") ? ParseColour(d["fill"]) : 0u);
    // The first key matched in the chain below decides what is drawn, so a shape should name just
    // one kind.
    for (const json& shape : d.value("shapes", json::array())) {
        int dx = 0, dy = 0;
        if (shape.contains("step")) {
            const std::vector<int> step = Ints(shape, "step", 2);
            dx = step[0] * frame;
            dy = step[1] * frame;
        }
        if (shape.contains("orbit")) OrbitOffset(shape, frame, dx, dy);
        if (shape.contains("rect")) {
            const std::vector<int> r = Ints(shape, "rect", 4);
            FillRect(c, r[0] + dx, r[1] + dy, r[2], r[3], ColourOf(shape));
        } else if (shape.contains("frame")) {
            const std::vector<int> r = Ints(shape, "frame", 4);
            const int w = shape.value("width", 2);
            const uint32_t colour = ColourOf(shape);
            // The top and bottom strips take the full width and the sides fit between them, so a
            // translucent outline does not blend twice at its corners.
            FillRect(c, r[0] + dx, r[1] + dy, r[2], w, colour);
            FillRect(c, r[0] + dx, r[1] + dy + r[3] - w, r[2], w, colour);
            FillRect(c, r[0] + dx, r[1] + dy + w, w, r[3] - 2 * w, colour);
            FillRect(c, r[0] + dx + r[2] - w, r[1] + dy + w, w, r[3] - 2 * w, colour);
        } else if (shape.contains("gradient")) {
            const std::vector<int> r = Ints(shape, "gradient", 4);
            const uint32_t from = ColourOf(shape, "from"), to = ColourOf(shape, "to");
            // Dividing by the height less one makes the last row exactly the "to" colour; a single
            // row takes "from" and avoids dividing by zero.
            for (int j = 0; j < r[3]; ++j)
                FillRect(c, r[0] + dx, r[1] + dy + j, r[2], 1, Mix(from, to, r[3] > 1 ? float(j) / float(r[3] - 1) : 0.0f));
        } else if (shape.contains("circle") || shape.contains("ring")) {
            const bool ring = shape.contains("ring");
            const std::vector<int> v = Ints(shape, ring ? "ring" : "circle", 3);
            const float r = float(v[2] + shape.value("grow", 0) * frame);
            // No distance is below -1, so a plain disc has no hole.
            const float inner = ring ? r - float(shape.value("width", 3)) : -1.0f;
            const uint32_t colour = ColourOf(shape);
            const bool soft = shape.value("soft", false);
            const int cx = v[0] + dx, cy = v[1] + dy;
            for (int j = int(cy - r - 1); j <= int(cy + r + 1); ++j) {
                for (int i = int(cx - r - 1); i <= int(cx + r + 1); ++i) {
                    const float dist = std::hypot(float(i) + 0.5f - float(cx), float(j) + 0.5f - float(cy));
                    // Pixel centres lie at least 0.7 from the whole-number centre, so a radius of
                    // zero or less draws nothing and the division below never sees a zero radius.
                    if (dist > r || dist < inner) continue;
                    uint32_t a = colour >> 24;
                    // A soft disc fades to nothing at its edge (particle textures).
                    if (soft) a = uint32_t(float(a) * (1.0f - dist / r));
                    Plot(c, i, j, (a << 24) | (colour & 0xFFFFFF));
                }
            }
        } else if (shape.contains("line")) {
            std::vector<int> v = Ints(shape, "line", 4);
            v[0] += dx, v[1] += dy, v[2] += dx, v[3] += dy;
            DrawLine(c, v, float(shape.value("width", 2)), ColourOf(shape));
        } else if (shape.contains("polygon")) {
            FillPolygon(c, shape.at("polygon"), dx, dy, ColourOf(shape));
        } else if (shape.contains("text")) {
            DrawText(c, shape, dx, dy);
        } else {
            throw std::runtime_error("unknown shape " + shape.dump());
        }
    }
    return c;
}

bool WritePicture(const Canvas& canvas, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // The surface borrows the canvas's pixels without copying them, so the canvas must outlive it;
    // freeing the surface leaves the pixels alone. The cast is there because SDL takes a non-const
    // pointer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(canvas.pixels.data()), canvas.width, canvas.height, 32, canvas.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    std::string extension = path.extension().string();
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool jpeg = extension == ".jpg" || extension == ".jpeg";
    const bool ok = (jpeg ? IMG_SaveJPG(surface, path.c_str(), 90) : IMG_SavePNG(surface, path.c_str())) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

std::string FramePath(const std::string& first, int frame) {
    std::string path = first;
    // Six characters are two digits, a dot and a three-letter extension. In "lamp00.png" the
    // digits start at 10 - 6 = 4; a name ending in ".jpeg" puts the dot where the second digit
    // belongs and throws.
    const size_t at = path.size() >= 6 ? path.size() - 6 : 0;
    if (path.size() < 6 || !std::isdigit(static_cast<unsigned char>(path[at])) ||
        !std::isdigit(static_cast<unsigned char>(path[at + 1])))
        throw std::runtime_error("a sequence's first picture ends in two digits and an extension: " + first);
    const int start = (path[at] - '0') * 10 + (path[at + 1] - '0');
    char digits[8];
    // Counts on from the first picture's own number: "lamp07.png" at frame 5 gives "lamp12.png".
    // Past 99 the number wraps to 00, so the name keeps its length.
    std::snprintf(digits, sizeof digits, "%02d", (start + frame) % 100);
    path[at] = digits[0];
    path[at + 1] = digits[1];
    return path;
}

}  // namespace sample
