// A picture object whose picture is a video: each frame is decoded and
// copied into the sprite's tiles, so a video stands among the other scene
// objects (with transparency when it has an alpha plane). It runs only while
// visible, at the video's own rate, looping or holding its last frame.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sprite.h"
#include "platform/movie.h"

class CBinkObject : public CSprite {
public:
    CBinkObject();
    ~CBinkObject() override;

    bool Create(const char* path) override;
    void Draw() override;
    void Update(float dt) override;
    bool HitTest(int16_t x, int16_t y, bool pixelTest, bool mustBeVisible) override;
    bool Load(MemFile* file) override;
    void Show() override;
    void OnLostDevice() override;
    void OnResetDevice() override;
    bool LoadImage(const char* path) override;
    void ReleaseImage() override;
    virtual void Pause();
    virtual void Resume();
    virtual void Rewind();

    bool CreateTextures();
    // Copies the held frame into every tile; without `whole`, an unchanged
    // frame is not copied again. Tiles without a texture (after a device
    // loss) are skipped, and then the copy does not count as whole.
    void CopyFrame(bool whole);
    // Decodes and shows the next frame when it is due; true once a video
    // that does not loop shows its last frame.
    bool AdvanceFrame(bool whole);
    bool IsAtLastFrame();
    // From the sound volume option: 0 silent, 10 full, above 10 as 10.
    void SetVolume();

    platform::Video* Video() const { return video_.get(); }

    uint8_t loop = 1;
    uint8_t paused = 0;
    uint8_t alphaFlag = 0;
    uint8_t dynamicTextures = 0;
    uint8_t firstFrameCopied = 0;

private:
    // The texture of tile `index` (row-major).
    platform::TextureId MakeTileTexture(size_t index, platform::TexturePool pool);

    std::unique_ptr<platform::Video> video_;
    uint8_t* preloaded_ = nullptr;  // the whole file from the file cache
    std::unique_ptr<TileSet> tiles_;
    uint64_t copiedSerial_ = 0;  // the picture last copied whole into the tiles
};

// The video volume (0..1) for a sound volume option.
float VideoVolumeForOption(int option);
