/*
 * Shows a video as a sprite: LoadImage opens it, from cached bytes or from disk, and
 * CreateTextures lays out a grid of tiles for its picture. Update and Draw go through
 * AdvanceFrame, which decodes a frame once it is due and hands it to CopyFrame to fill the tiles.
 * firstFrameCopied ties this together: it is 0 after a load or a device loss, and until every tile
 * has been filled it makes the next copy ignore the check for an unchanged picture. preloaded_
 * must outlive video_, which reads from it.
 */
#include "engine/bink_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/debug_log.h"
#include "engine/display_device.h"
#include "engine/file_cache.h"
#include "engine/picture_prefetch.h"
#include "engine/sound_manager.h"
#include "platform/files.h"

namespace {

constexpr int kFullVolume = 32767;

}  // namespace

// Maps 1..10 onto a line that ends exactly at full: option 5 gives 16767 / 32767, about 0.51, and
// option 10 gives 1. Zero is set apart because the formula would still give 767 / 32767, which is
// not silence.
float VideoVolumeForOption(int option) {
    const int v = std::clamp(option, 0, 10);
    return v == 0 ? 0.0f : float(v * 3200 + 767) / float(kFullVolume);
}

CBinkObject::CBinkObject() { typeTag = kTagBink; }

CBinkObject::~CBinkObject() { CBinkObject::ReleaseImage(); }

bool CBinkObject::Create(const char* path) {
    char copy[kObjectNameSize];  // the path may be the name itself
    std::snprintf(copy, sizeof copy, "%s", path ? path : "");
    std::memcpy(name, copy, sizeof name);
    ReleaseImage();
    return LoadImage(name);
}

// Nothing may be held when this runs, since preloaded_ is a raw pointer that gets overwritten;
// Create calls ReleaseImage first. A file that the cache knows but that does not open from there
// is not tried from disk.
bool CBinkObject::LoadImage(const char* path) {
    platform::MovieService* movies = platform::GetMovies();
    // A dry read of scene files opens no videos.
    if (!movies || !path || GatheringPictures()) return false;
    const platform::VideoOpenFlags flags;
    const bool preload = typeTag != kTagMovie;
    if (preload && gFileCache && gFileCache->FileExists(path)) {
        char buffer[kObjectNameSize];
        std::snprintf(buffer, sizeof buffer, "%s", path);
        int32_t size = 0;
        preloaded_ = gFileCache->LoadFile(buffer, &size);
        if (preloaded_ && size > 0) video_ = movies->OpenMemory(preloaded_, size_t(size), flags);
    } else if (const auto disk = platform::ResolveContentPath(path)) {
        video_ = movies->Open(*disk, flags);
    }
    if (!video_) {
        DebugLog("Could not open Bink file %s", path);
        CFileCache::FreeFile(preloaded_);
        preloaded_ = nullptr;
        return false;
    }
    SetVolume();
    // Needed before CreateTextures, which picks the pixel format by it.
    alphaFlag = video_->HasAlpha();
    imageWidth = width = int16_t(video_->Width());
    imageHeight = height = int16_t(video_->Height());
    tiles_ = std::make_unique<TileSet>();
    tileSet = tiles_.get();
    if (!CreateTextures()) {
        DebugLog("Could not create bink texture");
        ReleaseImage();
        return false;
    }
    return true;
}

void CBinkObject::ReleaseImage() {
    video_.reset();  // before the bytes it reads from
    CFileCache::FreeFile(preloaded_);
    preloaded_ = nullptr;
    tileSet = nullptr;
    tiles_.reset();
    firstFrameCopied = 0;
    CSprite::ReleaseImage();
}

platform::TextureId CBinkObject::MakeTileTexture(size_t index, platform::TexturePool pool) {
    if (!gDevice || tiles_->columns <= 0) return 0;
    // Tiles are numbered row by row: with 3 columns, index 4 is column 1 of row 1.
    const int column = int(index % size_t(tiles_->columns)), row = int(index / size_t(tiles_->columns));
    return gDevice->CreateTexture(tiles_->TextureWidth(column), tiles_->TextureHeight(row), pool);
}

bool CBinkObject::CreateTextures() {
    if (!tiles_ || !gDevice) return false;
    int maxWidth = gMaxTextureWidth, maxHeight = gMaxTextureHeight;
    const platform::DeviceCaps caps = gDevice->GetCaps();
    if (caps.maxTextureWidth > 0) maxWidth = std::min(maxWidth, caps.maxTextureWidth);
    if (caps.maxTextureHeight > 0) maxHeight = std::min(maxHeight, caps.maxTextureHeight);
    tileSize = ChooseTileSize(imageWidth, imageHeight, maxWidth, maxHeight);
    if (tileSize <= 0) return false;
    tiles_->tileSize = tileSize;
    tiles_->pictureWidth = imageWidth;
    tiles_->pictureHeight = imageHeight;
    // Rounded up, so a partial strip at the edge gets its own tile: width 640 at tile size 256
    // makes 3 columns.
    tiles_->columns = int16_t(imageWidth / tileSize + (imageWidth % tileSize ? 1 : 0));
    tiles_->rows = int16_t(imageHeight / tileSize + (imageHeight % tileSize ? 1 : 0));
    sourceFormat = alphaFlag ? platform::fmt::A8R8G8B8 : platform::fmt::X8R8G8B8;
    dynamicTextures = 1;
    const int count = tiles_->columns * tiles_->rows;
    for (int i = 0; i < count; ++i) {
        // New textures are clear (every texel 0).
        platform::TextureId texture = MakeTileTexture(size_t(i), platform::TexturePool::Default);
        if (!texture) {
            dynamicTextures = 0;
            texture = MakeTileTexture(size_t(i), platform::TexturePool::Managed);
            if (!texture) return false;
        }
        tiles_->tiles.push_back(texture);
        tiles_->tileCount = int16_t(tiles_->tiles.size());
    }
    return true;
}

void CBinkObject::CopyFrame(bool whole) {
    if (!video_ || !tiles_ || !gDevice) return;
    // The serial is recorded only after a complete copy, so a picture that missed a tile is tried
    // again on the next call.
    if (!whole && video_->PictureSerial() == copiedSerial_) return;  // nothing changed
    bool complete = true;
    size_t index = 0;
    for (int row = 0; row < tiles_->rows; ++row) {
        for (int column = 0; column < tiles_->columns; ++column, ++index) {
            const platform::TextureId texture = index < tiles_->tiles.size() ? tiles_->tiles[index] : 0;
            if (!texture ||
                !video_->CopyRect(*gDevice, texture, column * tiles_->tileSize, row * tiles_->tileSize,
                                  tiles_->tileSize, tiles_->tileSize))
                complete = false;
        }
    }
    // Only a frame that reached every tile makes the picture whole again.
    if (complete) {
        copiedSerial_ = video_->PictureSerial();
        firstFrameCopied = 1;
    }
}

// Wait() returning true means the frame is not due yet. For the last frame of a video that does
// not loop NextFrame is not called, so the video stays there.
bool CBinkObject::AdvanceFrame(bool whole) {
    if (!video_ || video_->Wait()) return false;
    video_->DecodeFrame();
    CopyFrame(whole);
    if (video_->CurrentFrame() == video_->FrameCount() && !loop) return true;
    video_->NextFrame();
    return false;
}

bool CBinkObject::IsAtLastFrame() { return video_ && video_->CurrentFrame() == video_->FrameCount(); }

// Without a sound manager the video gets full volume. An EffectsVolume of 0.7 becomes option 7.
void CBinkObject::SetVolume() {
    if (!video_) return;
    // The sound manager holds the effects option as tenths.
    const int option = gSoundManager ? int(std::lround(gSoundManager->EffectsVolume() * 10.0f)) : 10;
    video_->SetVolume(VideoVolumeForOption(option));
}

void CBinkObject::Update(float dt) {
    // A hidden video decodes nothing here, and its base class update is skipped as well.
    if (!visible) return;
    CSprite::Update(dt);
    AdvanceFrame(!firstFrameCopied);
}

void CBinkObject::Draw() {
    if (!visible || !video_) return;
    // After a device loss the tiles are empty while the picture's serial may be unchanged, so the
    // copy has to be forced or the sprite would be drawn without its picture.
    if (!firstFrameCopied) {
        AdvanceFrame(true);
        // Not due yet: the tiles are refilled from the frame already held.
        if (!firstFrameCopied) CopyFrame(true);
    }
    CSprite::Draw();
}

// Tests the whole rectangle and ignores the pixel flag, so transparent parts count as hits. Left
// and top edges are inside, right and bottom outside: at x 10 with width 100, 10 to 109 hit.
bool CBinkObject::HitTest(int16_t x, int16_t y, bool, bool mustBeVisible) {
    if (mustBeVisible && !visible) return false;
    return x >= TruncToInt(position.x) && y >= TruncToInt(position.y) &&
           x < TruncToInt(position.x + float(imageWidth)) && y < TruncToInt(position.y + float(imageHeight));
}

bool CBinkObject::Load(MemFile* file) {
    if (!CSprite::Load(file)) return false;
    ObjectRecord record(file);
    int16_t count = 0;
    if (!record.EnterChunk(kChunkBink, count)) return !record.Failed();
    record.ReadU8(loop);
    return !record.Failed();
}

void CBinkObject::Show() { CGameObject::Show(); }

// The ids are set to 0 but keep their slots, so OnResetDevice can make each texture again by its
// index, with the size that belongs to its row and column.
void CBinkObject::OnLostDevice() {
    CSprite::OnLostDevice();
    if (dynamicTextures && tiles_ && gDevice)
        for (platform::TextureId& texture : tiles_->tiles) {
            if (texture) gDevice->DestroyTexture(texture);
            texture = 0;
        }
    firstFrameCopied = 0;
}

void CBinkObject::OnResetDevice() {
    CSprite::OnResetDevice();
    if (!dynamicTextures || !tiles_) return;
    for (size_t i = 0; i < tiles_->tiles.size(); ++i) {
        platform::TextureId& texture = tiles_->tiles[i];
        if (texture) continue;
        // Should the default pool refuse now, a managed tile still shows
        // the video (and comes back by itself after later resets).
        texture = MakeTileTexture(i, platform::TexturePool::Default);
        if (!texture) texture = MakeTileTexture(i, platform::TexturePool::Managed);
    }
}

void CBinkObject::Pause() {
    if (!video_) return;
    paused = 1;
    video_->Pause(true);
}

void CBinkObject::Resume() {
    if (!video_) return;
    paused = 0;
    video_->Pause(false);
}

// Decodes at once without asking whether a frame is due, so the first picture is copied before
// this returns.
void CBinkObject::Rewind() {
    if (!video_) return;  // a video that did not open has nothing to rewind
    video_->GoToFirstFrame();
    video_->DecodeFrame();
    CopyFrame(true);
}
