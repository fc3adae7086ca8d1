#include "engine/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/debug_log.h"
#include "engine/display_device.h"
#include "engine/picture_bytes.h"
#include "engine/picture_prefetch.h"
#include "engine/player_message.h"
#include "engine/shared_pictures.h"
#include "engine/tile_refill.h"
#include "platform/image.h"
#include "platform/services.h"

namespace {

constexpr float kScreenWidth = 800.0f;
constexpr float kScreenHeight = 600.0f;
// Tiles above this count could not be counted in the 16-bit tile count.
constexpr int kMaxTiles = 32767;
// The decode buffer kept between pictures, at most (a 1024 x 1024 picture).
constexpr size_t kKeptDecodeTexels = size_t(1) << 20;

// A 3 x 3 rotation applied to row vectors: roll about the screen axis first,
// then pitch, then yaw.
struct Rotation3 {
    float m[3][3];

    static Rotation3 FromYawPitchRoll(float yaw, float pitch, float roll) {
        const float cy = std::cos(yaw), sy = std::sin(yaw);
        const float cp = std::cos(pitch), sp = std::sin(pitch);
        const float cr = std::cos(roll), sr = std::sin(roll);
        const float z[3][3] = {{cr, sr, 0}, {-sr, cr, 0}, {0, 0, 1}};
        const float x[3][3] = {{1, 0, 0}, {0, cp, sp}, {0, -sp, cp}};
        const float y[3][3] = {{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
        float zx[3][3];
        Multiply(z, x, zx);
        Rotation3 result;
        Multiply(zx, y, result.m);
        return result;
    }

    static void Multiply(const float a[3][3], const float b[3][3], float out[3][3]) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    }

    void Apply(float x, float y, float z, float& outX, float& outY) const {
        outX = x * m[0][0] + y * m[1][0] + z * m[2][0];
        outY = x * m[0][1] + y * m[1][1] + z * m[2][1];
    }
};

// A scroll origin far off the screen (a damaged record, a huge speed) is
// brought near it in one step; stepping by whole pictures from there would
// take for ever or, once the picture is too small to change the float, never
// end. Near the screen it is left to the stepping.
float Wrapped(float value, float side) {
    if (side > 0.0f && std::fabs(value) > 65536.0f) return std::fmod(value, side);
    return value;
}

uint8_t ToByte(float unit) {
    return uint8_t(std::clamp(TruncToInt(unit * 255.0f), 0, 255));
}

void MaxTextureSide(const platform::DeviceCaps& caps, int& maxWidth, int& maxHeight) {
    maxWidth = gMaxTextureWidth;
    maxHeight = gMaxTextureHeight;
    if (caps.maxTextureWidth > 0) maxWidth = std::min(maxWidth, caps.maxTextureWidth);
    if (caps.maxTextureHeight > 0) maxHeight = std::min(maxHeight, caps.maxTextureHeight);
}

// The side of the picture's part in tile `at` of a row or column: the whole
// tile when the picture's size is not known.
float PartOfTile(int pictureSide, int at, int tileSize) {
    if (pictureSide <= 0) return float(tileSize);
    return float(std::clamp(pictureSide - at * tileSize, 1, tileSize));
}

}  // namespace

TileSet& TileSet::operator=(TileSet&& other) noexcept {
    if (this == &other) return *this;
    Release();
    tiles = std::move(other.tiles);
    other.tiles.clear();
    tileCount = std::exchange(other.tileCount, int16_t(0));
    columns = other.columns;
    rows = other.rows;
    tileSize = other.tileSize;
    pictureWidth = other.pictureWidth;
    pictureHeight = other.pictureHeight;
    hasAlpha = other.hasAlpha;
    return *this;
}

void TileSet::Release() {
    if (gDevice)
        for (platform::TextureId texture : tiles)
            if (texture) gDevice->DestroyTexture(texture);
    tiles.clear();
    tileCount = 0;
}

int TileTextureSide(int part, int tileSize) {
    if (part <= 0 || part >= tileSize) return tileSize;
    int side = 1;
    while (side <= part) side *= 2;
    return std::min(side, tileSize);
}

int TileSet::TextureWidth(int column) const {
    return TileTextureSide(pictureWidth > 0 ? pictureWidth - column * tileSize : tileSize, tileSize);
}

int TileSet::TextureHeight(int row) const {
    return TileTextureSide(pictureHeight > 0 ? pictureHeight - row * tileSize : tileSize, tileSize);
}

int16_t ChooseTileSize(int width, int height, int maxWidth, int maxHeight) {
    int tile = 32;
    while ((tile < width || tile < height) && tile < maxWidth && tile < maxHeight) {
        tile *= 2;
        if (tile > maxWidth || tile > maxHeight) {
            tile = std::min(maxWidth, maxHeight);
            break;
        }
    }
    // A device below the smallest tile still gets tiles it can make.
    if (maxWidth > 0 && maxHeight > 0) tile = std::min({tile, maxWidth, maxHeight});
    return int16_t(std::min(tile, 16384));
}

CSprite::CSprite() {
    typeTag = kTagSprite;
    material = ObjectMaterial{};
    material.power = 0.0f;
}

CSprite::~CSprite() { CSprite::ReleaseImage(); }

bool CSprite::Create(const char* imagePath) {
    char path[kObjectNameSize];
    std::snprintf(path, sizeof path, "%s", imagePath ? imagePath : "");
    std::memcpy(name, path, sizeof name);
    ReleaseImage();
    return LoadImage(name);
}

bool CSprite::LoadImage(const char* path) {
    // Shown elsewhere already: the same tiles, decoded once. (In a dry read
    // it is then not handed over for decoding either.)
    if (std::shared_ptr<TileSet> shared = SharedPicture(PictureUse::Tiles, path)) {
        ownTiles_ = std::move(shared);
        tileSet = ownTiles_.get();
        TakeSharedLayout(*ownTiles_);
        return true;
    }
    ownTiles_ = std::make_shared<TileSet>();
    tileSet = ownTiles_.get();
    LoadTiles(*ownTiles_, path);
    const bool loaded = ownTiles_->tileCount > 0;
    if (loaded) SharePicture(PictureUse::Tiles, path, ownTiles_);
    // Drawn as nothing; the log says which picture is missing or damaged.
    if (!loaded && path != nullptr && path[0] != '\0' && !GatheringPictures())
        DebugLog("CSprite::LoadImage - CANNOT LOAD PICTURE - %s", path);
    return loaded;
}

void CSprite::ReleaseImage() {
    tileSet = nullptr;
    ownTiles_.reset();
}

namespace {

// How a picture is cut into tiles on this device.
struct TileLayout {
    int16_t tile = 0;
    int columns = 0;
    int rows = 0;
};

// False for pictures the tile set cannot hold: sizes are 16-bit everywhere
// the picture is laid out.
bool LayOut(const platform::ImageInfo& info, const platform::DeviceCaps& caps, TileLayout& out) {
    if (info.width <= 0 || info.height <= 0 || info.width > INT16_MAX || info.height > INT16_MAX) return false;
    int maxWidth = 0, maxHeight = 0;
    MaxTextureSide(caps, maxWidth, maxHeight);
    out.tile = ChooseTileSize(info.width, info.height, maxWidth, maxHeight);
    if (out.tile <= 0) return false;
    out.columns = info.width / out.tile + (info.width % out.tile ? 1 : 0);
    out.rows = info.height / out.tile + (info.height % out.tile ? 1 : 0);
    return int64_t(out.columns) * out.rows <= kMaxTiles;
}

// A decoded picture whose texels are all there, laid out.
bool LayOutDecoded(const platform::Image& image, const platform::DeviceCaps& caps, TileLayout& out) {
    return LayOut(image.info, caps, out) && image.pixels.size() == size_t(image.info.width) * size_t(image.info.height);
}

void SetLayout(TileSet& set, const platform::ImageInfo& info, const TileLayout& layout) {
    set.columns = int16_t(layout.columns);
    set.rows = int16_t(layout.rows);
    set.tileSize = layout.tile;
    set.pictureWidth = int16_t(info.width);
    set.pictureHeight = int16_t(info.height);
    set.hasAlpha = info.hasAlpha;
}

// The tiles of a decoded picture laid out in `set`, made and filled.
bool MakeTileTextures(TileSet& set, const char* path, const platform::Image& image) {
    const int tile = set.tileSize, w = image.info.width, h = image.info.height, columns = set.columns, rows = set.rows;
    set.tiles.reserve(size_t(columns) * size_t(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const platform::TextureId texture = gDevice->CreateTexture(
                set.TextureWidth(column), set.TextureHeight(row), platform::TexturePool::Managed);
            if (!texture) return false;
            gDevice->SetRefill(texture, TileRefill(path, texture, column, row, tile));
            const int copyWidth = (column == columns - 1 && w % tile) ? w % tile : tile;
            const int copyHeight = (row == rows - 1 && h % tile) ? h % tile : tile;
            const uint32_t* source = image.pixels.data() + size_t(row) * size_t(tile) * size_t(w) + size_t(column) * size_t(tile);
            const platform::SurveyedPart part{&image.survey, column * tile, row * tile};
            const bool updated =
                image.survey.width == w && image.survey.height == h
                    ? gDevice->UpdateSurveyedTexture(texture, 0, 0, copyWidth, copyHeight, source, w, image.order, part)
                    : gDevice->UpdateTexture(texture, 0, 0, copyWidth, copyHeight, source, w, image.order);
            if (!updated) DebugLog("surface to surface failed");
            set.tiles.push_back(texture);
            set.tileCount = int16_t(set.tiles.size());
        }
    }
    return true;
}

}  // namespace

void CSprite::TakeLayout(TileSet& set, const platform::ImageInfo& info, int16_t tile, int columns, int rows) {
    SetLayout(set, info, TileLayout{tile, columns, rows});
    TakeSharedLayout(set);
}

void CSprite::TakeSharedLayout(const TileSet& set) {
    imageWidth = width = set.pictureWidth;
    imageHeight = height = set.pictureHeight;
    sourceFormat = set.hasAlpha ? platform::fmt::A8R8G8B8 : platform::fmt::X8R8G8B8;
    tileSize = set.tileSize;
}

namespace {

// Kept from picture to picture, for pictures of several tiles and those
// decoded ahead.
thread_local platform::Image tKeptImage;

// One decode of a picture's bytes, which gives its size too (asking for the
// size first would decode some formats twice): a picture of one tile is
// decoded straight into its texture, a larger one into the kept image.
class TileDecode {
public:
    TileDecode(const char* path, const platform::DeviceCaps& caps, platform::Image& image)
        : path_(path), caps_(caps), image_(image) {}

    // Where the decoder writes the rows of `picture`; none when it cannot be held.
    platform::PixelRows RowsFor(const platform::ImageInfo& picture) {
        if (!LayOut(picture, caps_, layout_)) return {};
        seen_ = picture;
        laidOut_ = true;
        if (OneTile()) {
            if (platform::PixelRows rows = IntoTexture(picture); rows.pixels != nullptr) return rows;
            if (!keptInstead_) return {};
        }
        image_.order = caps_.texelOrder;
        image_.pixels.resize(size_t(picture.width) * size_t(picture.height));
        return {image_.pixels.data(), picture.width, {}};
    }

    // After the decode: the texture unlocked, and destroyed when the decode
    // failed.
    void Finish(bool decoded) {
        if (inTexture_) gDevice->UnlockTexture(texture_);
        if (!decoded && texture_ != 0) gDevice->DestroyTexture(texture_);
    }

    // Laid out, but no texture held its one tile.
    bool NoTextureForOneTile() const { return laidOut_ && OneTile() && texture_ == 0; }
    bool InTexture() const { return inTexture_; }
    platform::TextureId Texture() const { return texture_; }
    const TileLayout& Layout() const { return layout_; }
    const platform::ImageInfo& Seen() const { return seen_; }

private:
    bool OneTile() const { return layout_.columns == 1 && layout_.rows == 1; }

    // The locked texture's rows, or none: then `texture_` is 0 when no
    // texture could be made, and the picture goes to the kept image when the
    // texture keeps another texel order.
    platform::PixelRows IntoTexture(const platform::ImageInfo& picture) {
        texture_ = gDevice->CreateTexture(TileTextureSide(picture.width, layout_.tile),
                                          TileTextureSide(picture.height, layout_.tile), platform::TexturePool::Managed);
        if (texture_ == 0) return {};
        gDevice->SetRefill(texture_, TileRefill(path_, texture_, 0, 0, layout_.tile));
        platform::TextureLock lock;
        if (gDevice->LockTexture(texture_, picture.width, picture.height, lock)) {
            if (lock.order == caps_.texelOrder) {
                inTexture_ = true;
                return {lock.pixels, lock.pitch, lock.rowsWritten};
            }
            gDevice->UnlockTexture(texture_);
        }
        gDevice->DestroyTexture(texture_);
        texture_ = 0;
        keptInstead_ = true;
        return {};
    }

    const char* path_;
    const platform::DeviceCaps& caps_;
    platform::Image& image_;
    TileLayout layout_;
    platform::ImageInfo seen_;
    platform::TextureId texture_ = 0;
    bool laidOut_ = false;
    bool inTexture_ = false;
    bool keptInstead_ = false;
};

}  // namespace

bool CSprite::LoadTiles(TileSet& set, const char* path) {
    char buffer[kObjectNameSize];
    std::snprintf(buffer, sizeof buffer, "%s", path ? path : "");
    platform::ImageDecoder* decoder = platform::GetServices().images;
    if (!decoder || !gDevice || buffer[0] == '\0') return false;
    struct Trim {
        ~Trim() {
            if (tKeptImage.pixels.capacity() > kKeptDecodeTexels) tKeptImage.pixels = {};
        }
    } trim;
    // Decoded in the order the device keeps textures in, so that it takes
    // them as they are.
    const platform::DeviceCaps caps = gDevice->GetCaps();
    tKeptImage.order = caps.texelOrder;
    // The survey of the last picture taken, if any, is not this one's.
    tKeptImage.survey = {};

    // Decoded ahead by a prefetch.
    CPicturePrefetch* prefetch = gPicturePrefetch;
    const CPicturePrefetch::Taken taken = prefetch != nullptr && !prefetch->Gathering()
                                              ? prefetch->Take(buffer, tKeptImage, &set)
                                              : CPicturePrefetch::Taken::NotQueued;
    if (taken == CPicturePrefetch::Taken::Failed) {
        TellPictureNotShown(buffer);
        return false;
    }
    // Made while the real read waited for an earlier picture.
    if (taken == CPicturePrefetch::Taken::Made) {
        TakeSharedLayout(set);
        return true;
    }
    if (taken == CPicturePrefetch::Taken::Decoded) return CutIntoTiles(set, buffer, tKeptImage, caps);

    char asked[kObjectNameSize];
    std::memcpy(asked, buffer, sizeof asked);
    // The dry read only finds an archived picture: a worker reads it.
    const bool gathering = prefetch != nullptr && prefetch->Gathering();
    PictureBytes bytes = gathering ? PictureBytes::Located(buffer) : PictureBytes(buffer);
    if (bytes.Empty()) return false;
    // The dry read: the picture is there; the real read takes it decoded.
    if (gathering) {
        prefetch->Add(asked, platform::ImageTypeFromPath(buffer), std::move(bytes));
        return true;
    }

    TileDecode decode(buffer, caps, tKeptImage);
    const bool decoded = decoder->DecodeInto(
        bytes.Data(), bytes.Size(), platform::ImageTypeFromPath(buffer), caps.texelOrder,
        [&decode](const platform::ImageInfo& picture) { return decode.RowsFor(picture); }, tKeptImage.info);
    decode.Finish(decoded);
    const TileLayout& layout = decode.Layout();
    if (!decoded) {
        // Laid out but without a texture to hold it: the picture's size
        // stays (a texture that could not be made is the device's doing).
        // Else found but not decoded: damaged.
        if (decode.NoTextureForOneTile())
            TakeLayout(set, decode.Seen(), layout.tile, 1, 1);
        else
            TellPictureNotShown(buffer);
        return false;
    }
    if (!decode.InTexture()) return CutIntoTiles(set, buffer, tKeptImage, caps);
    TakeLayout(set, tKeptImage.info, layout.tile, 1, 1);
    set.tiles.push_back(decode.Texture());
    set.tileCount = 1;
    return true;
}

bool CSprite::CutIntoTiles(TileSet& set, const char* path, const platform::Image& image,
                           const platform::DeviceCaps& caps) {
    TileLayout layout;
    if (!LayOutDecoded(image, caps, layout)) return false;
    TakeLayout(set, image.info, layout.tile, layout.columns, layout.rows);
    return MakeTileTextures(set, path, image);
}

bool CSprite::CutAhead(const char* path, const platform::Image& image, TileSet& tiles) {
    TileLayout layout;
    if (gDevice == nullptr || !LayOutDecoded(image, gDevice->GetCaps(), layout)) return false;
    SetLayout(tiles, image.info, layout);
    if (MakeTileTextures(tiles, path, image)) return true;
    tiles.Release();
    return false;
}

void CSprite::DrawTile(platform::TextureId texture, const float (&turn)[3][3], float textureWidth,
                       float textureHeight, float x, float y, uint32_t colour, platform::BlendMode blend,
                       float partWidth, float partHeight) {
    // Scaling, then rotation about the rotation centre, then the tile's place.
    Rotation3 r;
    std::memcpy(r.m, turn, sizeof r.m);
    // Only the part of the tile that holds picture: the rest is transparent,
    // so leaving it out changes no pixel and saves filling it.
    const float u = partWidth / textureWidth, v = partHeight / textureHeight;
    const float corners[4][2] = {{0, 0}, {partWidth, 0}, {0, partHeight}, {partWidth, partHeight}};
    const float uv[4][2] = {{0, 0}, {u, 0}, {0, v}, {u, v}};
    platform::Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const float sx = corners[i][0] * scale.x - rotationCentre.x;
        const float sy = corners[i][1] * scale.y - rotationCentre.y;
        const float sz = 0.0f * scale.z - rotationCentre.z;
        float rx = 0, ry = 0;
        r.Apply(sx, sy, sz, rx, ry);
        quad[i] = {rx + rotationCentre.x + x, ry + rotationCentre.y + y, uv[i][0], uv[i][1], colour};
    }
    const platform::Vertex triangles[6] = {quad[0], quad[1], quad[2], quad[2], quad[1], quad[3]};
    // The additive glow is filtered: it is drawn scaled while it shrinks.
    const platform::Sampling sampling =
        blend == platform::BlendMode::Additive ? platform::Sampling::Linear : platform::Sampling::Nearest;
    gDevice->DrawTriangles(texture, triangles, 6, blend, sampling);
}

void CSprite::Draw() {
    if (!visible || !tileSet || tileSet->tiles.empty() || !tileSet->tiles[0] || !gDevice) return;
    ObjectVector origin = scrollMode != 0 ? scrollOrigin : position;
    if (scale.x != 1.0f || scale.y != 1.0f) {
        origin.x += float(imageWidth / 2) - float(imageWidth) * scale.x / 2.0f;
        origin.y += float(imageHeight / 2) - float(imageHeight) * scale.y / 2.0f;
    }
    const uint32_t colour = (uint32_t(std::clamp<int>(alpha, 0, 255)) << 24) |
                            (uint32_t(ToByte(material.diffuse.r)) << 16) |
                            (uint32_t(ToByte(material.diffuse.g)) << 8) | uint32_t(ToByte(material.diffuse.b));
    const platform::BlendMode blend = additive ? platform::BlendMode::Additive : platform::BlendMode::Alpha;
    float wrapX = 0.0f, wrapY = 0.0f;
    switch (scrollMode) {
        case 1: wrapX = float(imageWidth); break;
        case 2: wrapX = -float(imageWidth); break;
        case 3: wrapY = float(imageHeight); break;
        case 4: wrapY = -float(imageHeight); break;
        default: break;
    }
    const float side = float(tileSet->tileSize);
    const Rotation3 turn = Rotation3::FromYawPitchRoll(rotation.yaw, rotation.pitch, rotation.roll);
    size_t index = 0;
    for (int row = 0; row < tileSet->rows; ++row) {
        for (int column = 0; column < tileSet->columns; ++column, ++index) {
            if (index >= tileSet->tiles.size()) return;  // a set that did not load whole
            const platform::TextureId texture = tileSet->tiles[index];
            const float x = origin.x + float(column) * side;
            const float y = origin.y + float(row) * side;
            const float partWidth = PartOfTile(tileSet->pictureWidth, column, tileSet->tileSize);
            const float partHeight = PartOfTile(tileSet->pictureHeight, row, tileSet->tileSize);
            const float textureWidth = float(tileSet->TextureWidth(column));
            const float textureHeight = float(tileSet->TextureHeight(row));
            DrawTile(texture, turn.m, textureWidth, textureHeight, x, y, colour, blend, partWidth, partHeight);
            if (scrollMode != 0)
                DrawTile(texture, turn.m, textureWidth, textureHeight, x + wrapX, y + wrapY, colour, blend, partWidth,
                         partHeight);
        }
    }
}

void CSprite::Update(float dt) {
    CGameObject::Update(dt);
    if (scrollMode == 0) return;
    scrollAccumulator += dt * scrollSpeed * 0.05f;
    const int32_t whole = TruncToInt(scrollAccumulator);
    if (whole <= 0) return;
    const float step = float(whole);
    const float w = float(imageWidth), h = float(imageHeight);
    switch (scrollMode) {
        case 1:
            scrollOrigin.x = Wrapped(scrollOrigin.x - step, w);
            while (w > 0 && scrollOrigin.x <= -w) scrollOrigin.x += w;
            break;
        case 2:
            scrollOrigin.x = Wrapped(scrollOrigin.x + step, w);
            while (w > 0 && scrollOrigin.x >= kScreenWidth) scrollOrigin.x -= w;
            break;
        case 3:
            scrollOrigin.y = Wrapped(scrollOrigin.y - step, h);
            while (h > 0 && scrollOrigin.y <= -h) scrollOrigin.y += h;
            break;
        case 4:
            scrollOrigin.y = Wrapped(scrollOrigin.y + step, h);
            while (h > 0 && scrollOrigin.y >= kScreenHeight) scrollOrigin.y -= h;
            break;
        default: break;
    }
    scrollAccumulator -= step;
}

bool CSprite::HitTest(int16_t x, int16_t y, bool pixelTest, bool mustBeVisible) {
    if (mustBeVisible && !IsVisible()) return false;
    const int32_t left = TruncToInt(position.x);
    const int32_t top = TruncToInt(position.y);
    int32_t right = TruncToInt(position.x + float(imageWidth));
    int32_t bottom = TruncToInt(position.y + float(imageHeight));
    if (!tileSet) return false;
    const bool oneTile = tileSet->tileCount == 1;
    if (oneTile && (scale.x != 1.0f || scale.y != 1.0f)) {
        // Kept from the unscaled corner, unlike the drawing, which is centred.
        right = TruncToInt(float(left) + float(imageWidth) * scale.x);
        bottom = TruncToInt(float(top) + float(imageHeight) * scale.y);
    }
    if (x < left || x >= right || y < top || y >= bottom) return false;
    if (scrollMode != 0 || !pixelTest || sourceFormat != platform::fmt::A8R8G8B8 || !oneTile) return true;

    int32_t px = x, py = y;
    if (rotation.roll != 0.0f) {
        const Rotation3 back = Rotation3::FromYawPitchRoll(rotation.yaw, rotation.pitch, -rotation.roll);
        const float cx = position.x + rotationCentre.x, cy = position.y + rotationCentre.y;
        float rx = 0, ry = 0;
        back.Apply(float(x) - cx, float(y) - cy, 0.0f, rx, ry);
        px = TruncToInt(rx + cx);
        py = TruncToInt(ry + cy);
    }
    float u = float(px) - position.x;
    float v = float(py) - position.y;
    if (scale.x != 1.0f) u /= scale.x;
    if (scale.y != 1.0f) v /= scale.y;
    if (!gDevice || tileSet->tiles.empty()) return false;
    const int32_t tu = TruncToInt(u), tv = TruncToInt(v);
    if (tu >= tileSet->tileSize || tv >= tileSet->tileSize) return false;
    return gDevice->TexelShows(tileSet->tiles[0], tu, tv);
}

void CSprite::ResetScroll(int16_t, int16_t) { scrollOrigin = position; }

bool CSprite::LoadSpriteChunk(ObjectRecord& record) {
    int16_t count = 0;
    if (!record.EnterChunk(kChunkSprite, count)) return !record.Failed();
    ChunkFields fields(count);
    (void)(record.ReadI16(scrollMode) && fields.Next() && record.ReadFloat(scrollSpeed) && fields.Next() &&
           record.ReadFloat(rotation.yaw) && fields.Next() && record.ReadFloat(rotation.pitch) && fields.Next() &&
           record.ReadFloat(rotation.roll));
    scrollOrigin = position;
    return !record.Failed();
}

bool CSprite::Load(MemFile* file) {
    if (!CGameObject::Load(file)) return false;
    ObjectRecord record(file);
    return LoadSpriteChunk(record);
}

void CSprite::MoveBy(int16_t dx, int16_t dy) {
    CGameObject::MoveBy(dx, dy);
    scrollOrigin.x += dx;
    scrollOrigin.y += dy;
}
