// The engine's picture object: a picture cut into tiles, drawn with position,
// scale, rotation about the rotation centre, tint, alpha, optional additive
// blending and optional endless scrolling.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/game_object.h"
#include "engine/tile_set.h"
#include "platform/image.h"

class CSprite : public CGameObject {
public:
    CSprite();
    ~CSprite() override;

    bool Create(const char* imagePath) override;
    void Draw() override;
    void DrawOver() override {}
    void Update(float dt) override;
    bool HitTest(int16_t x, int16_t y, bool pixelTest, bool mustBeVisible) override;
    void ResetScroll(int16_t, int16_t) override;
    bool Load(MemFile* file) override;
    void OnLostDevice() override {}
    void OnResetDevice() override {}
    void MoveBy(int16_t dx, int16_t dy) override;
    virtual bool LoadImage(const char* path);
    virtual void ReleaseImage();

    // Loads one picture into `set` and takes its size, format and tile size.
    // During a prefetch's dry read it hands the picture's bytes over instead
    // and only says whether they were found.
    bool LoadTiles(TileSet& set, const char* path);
    // Cuts a picture a prefetch decoded into new tiles of `tiles` before a
    // sprite asks for it (the prefetch's tile maker); false, with no tiles
    // left, when it could not.
    static bool CutAhead(const char* path, const platform::Image& image, TileSet& tiles);

    // The drawn tiles: the sprite's own, an animation frame's, or none.
    TileSet* tileSet = nullptr;
    int16_t scrollMode = 0;  // 0 none, 1 left, 2 right, 3 up, 4 down
    float scrollSpeed = 1000.0f;
    float scrollAccumulator = 0.0f;
    ObjectVector scrollOrigin;
    int16_t imageWidth = 0;
    int16_t imageHeight = 0;
    uint8_t additive = 0;
    int16_t tileSize = 32;
    uint32_t sourceFormat = 0;

protected:
    // Reads the optional 'SPRT' chunk; false when it was there but damaged.
    bool LoadSpriteChunk(ObjectRecord& record);

private:
    // Takes the picture's size and format and the set's layout.
    void TakeLayout(TileSet& set, const platform::ImageInfo& info, int16_t tile, int columns, int rows);
    // Takes the size, format and tile size of a set another sprite loaded.
    void TakeSharedLayout(const TileSet& set);
    // Cuts the decoded picture in `image` into new tiles of `set`.
    bool CutIntoTiles(TileSet& set, const char* path, const platform::Image& image, const platform::DeviceCaps& caps);
    // Draws the top-left part (partWidth x partHeight) of a tile's texture.
    void DrawTile(platform::TextureId texture, const float (&turn)[3][3], float textureWidth, float textureHeight,
                  float x, float y, uint32_t colour, platform::BlendMode blend, float partWidth, float partHeight);

    // Shared with the other sprites that show the same picture.
    std::shared_ptr<TileSet> ownTiles_;
};
