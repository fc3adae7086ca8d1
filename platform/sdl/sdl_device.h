// The drawing device on an SDL renderer. The game draws straight into the
// window at the 800 x 600 logical size (letterboxed in fullscreen) while the
// window shows it 1:1; in a scaled window each frame is drawn into an
// 800 x 600 target that the present scales smoothly into the window as one
// picture. From the first ReadFrame on, each frame is kept as it is
// presented, at the logical size.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "platform/device.h"
#include "sdl_context.h"

namespace platform::sdl {

// The largest texture side the device reports and accepts, whatever the
// renderer could do: pictures are cut into the same tiles on every machine.
constexpr int kMaxTextureSize = 2048;

// Drawing on SDL's renderer. The blend modes map to:
//   Alpha     SDL_BLENDMODE_BLEND; SDL_BLENDMODE_NONE for a batch at
//             vertex alpha 255 whose every fragment comes from a texel of
//             alpha 255 (blending it would copy, and costs far more).
//   Additive  ONE/ONE (custom) where the renderer takes it, else
//             SDL_BLENDMODE_ADD (source colour times source alpha, added).
//   Modulate  SDL_BLENDMODE_MUL (target x source, weighted by source alpha).
//   Opaque    SDL_BLENDMODE_NONE; for a texture holding texels of alpha 0,
//             ONE/ONE_MINUS_SRC_ALPHA (else SDL_BLENDMODE_BLEND), which
//             replaces the target wherever the texel is opaque.
// The alpha test (texels of alpha 0 draw nothing) comes from uploading every
// texel of alpha 0 with colour 0, which each of those blends leaves without
// effect; triangles whose three vertices have alpha 0 are not drawn at all.
// Textures sample the nearest texel unless a draw asks for linear sampling.
class SdlDevice final : public Device {
public:
    // Null with the reason in result when no renderer can be made.
    static std::unique_ptr<SdlDevice> Create(std::shared_ptr<SdlContext> context, const PresentParams& params,
                                             DeviceResult& result);
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;
    ~SdlDevice() override;

    DeviceCaps GetCaps() override;
    void Clear(uint32_t argb) override;
    bool BeginScene() override;
    void EndScene() override;
    DeviceResult Present() override;
    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(const PresentParams& params) override;
    void SetViewport(const Viewport& vp) override;
    Viewport GetViewport() override;
    void SetGammaRamp(const GammaRamp& ramp) override;
    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) override;
    // Textures and drawing live in sdl_device_drawing.cpp.
    TextureId CreateTexture(int width, int height, TexturePool pool) override;
    bool UpdateTexture(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                       TexelOrder order = TexelOrder::Bgra) override;
    bool ReadTexture(TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) override;
    void DestroyTexture(TextureId texture) override;
    bool TexelShows(TextureId texture, int x, int y) override;
    void SetRefill(TextureId texture, TextureRefill refill) override;
    bool LockTexture(TextureId texture, int width, int height, TextureLock& lock) override;
    void UnlockTexture(TextureId texture) override;
    void DrawTriangles(TextureId texture, const Vertex* vertices, int count, BlendMode blend,
                       Sampling sampling = Sampling::Nearest) override;
    void DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) override;

    // Called by the host: the renderer reported lost textures.
    void MarkLost();
    // Whether additive drawing got the ONE/ONE blend (else SDL's additive).
    bool HasExactAdditive() const { return blends_.exactAdditive; }
    // Called by the host before the window goes: everything made on the
    // window is released and the device stays lost for good.
    void ReleaseRenderer();

    SDL_Renderer* Renderer() const { return renderer_; }
    // The texel bytes of the textures kept for reuse, with their copies (for tests).
    size_t SpareBytes() const { return spareBytes_; }
    // The SDL texture behind a texture of the game (for tests).
    SDL_Texture* SdlTextureOf(TextureId texture) {
        const TextureSlot* slot = Find(texture);
        return slot ? slot->texture : nullptr;
    }

private:
    explicit SdlDevice(std::shared_ptr<SdlContext> context);

    bool MakeRenderer(bool vsync, DeviceResult& result);
    // Puts the game's viewport on the renderer as its clip rectangle.
    void ApplyClip();
    // The window is larger than the scaled logical screen: bars show.
    bool Letterboxed() const;
    // Reads the frame into frame_ at logical size: from the frame target
    // when the frame went through it, else from the window.
    bool CaptureFrame();
    // Chooses where the frame now starting is drawn, once per frame: the
    // window when it shows the logical screen 1:1, else the frame target.
    void BeginFrame();
    // Back to drawing into the window, the frame target given up.
    void DropFrameTarget();
    void ApplyWindowMode(bool windowed);

    // A Managed texture's copy of its texels, not cleared when made: the
    // slot says which part holds texels (the rest is clear until written),
    // so the part of a tile the picture does not fill is neither cleared nor
    // made resident unless something reads it.
    class TexelCopy {
    public:
        TexelCopy() = default;
        explicit TexelCopy(size_t count)
            : data_(static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)))), size_(data_ ? count : 0) {}
        uint32_t* data() { return data_.get(); }
        const uint32_t* data() const { return data_.get(); }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }

    private:
        struct Free {
            void operator()(uint32_t* p) const { std::free(p); }
        };
        std::unique_ptr<uint32_t, Free> data_;
        size_t size_ = 0;
    };

    // One texture of the game. A Managed one keeps a copy of its pixels, to
    // rebuild itself after a reset and for ReadTexture, in the SDL texture's
    // own order, so that it is sent as it stands; a Default one (lost at a
    // reset anyway) is a streaming texture without a copy.
    struct TextureSlot {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        TexturePool pool = TexturePool::Managed;
        bool used = false;
        bool lost = false;
        uint16_t generation = 0;
        // Texels of alpha 0, so opaque drawing knows when it may skip blending.
        int64_t clearTexels = 0;
        // The copy's rectangle (0, 0, opaqueWidth, opaqueHeight) holds only
        // texels of alpha 255: blending draws that sample nothing else
        // changes no pixel.
        int opaqueWidth = 0;
        int opaqueHeight = 0;
        SDL_BlendMode blend = SDL_BLENDMODE_INVALID;  // last set on the texture
        Sampling sampling = Sampling::Nearest;         // likewise
        // Colour and alpha modulation last set on the texture (A, R, G, B);
        // 0 when not known (a spare's).
        uint32_t modulation = 0;
        // The SDL texture does not hold the copy yet: a new texture is sent
        // whole with its first update or before its first draw, not twice.
        bool unsent = false;
        // Some texel of alpha 0 in the copy may carry colour: the copy has
        // to be cleaned on its way to SDL.
        bool colouredClear = false;
        // The rectangle of the copy open for writing (0: none); of its rows,
        // those counted and those sent, whether the rows counted since the
        // last sending hold coloured texels of alpha 0, and whether rows are
        // sent as they come.
        int lockedWidth = 0;
        int lockedHeight = 0;
        int lockRows = 0;
        int lockSentRows = 0;
        bool lockColoured = false;
        bool lockSends = false;
        // Of the rows counted, texels of alpha below 255; and the opaque
        // rectangle from before the lock.
        int64_t lockTranslucent = 0;
        int lockOpaqueWidth = 0;
        int lockOpaqueHeight = 0;
        // Until restZeroed, only the copy's rectangle (0, 0, writtenWidth,
        // writtenHeight) holds texels; the rest is clear but not yet written.
        int writtenWidth = 0;
        int writtenHeight = 0;
        bool restZeroed = true;
        // Only the SDL texture's rectangle (0, 0, dirtyWidth, dirtyHeight)
        // may hold texels other than clear.
        int dirtyWidth = 0;
        int dirtyHeight = 0;
        TexelCopy pixels;
        // Given by the owner of a Managed texture that keeps no copy: it
        // writes the texels again after a loss. Such a texture keeps only
        // which texels show (alpha other than 0), a bit each, rows of whole
        // words, for the hit test and for counting what a write replaces.
        TextureRefill refill;
        std::vector<uint64_t> shows;
        // Where the locked rectangle is written: the copy, or the lock
        // scratch for a texture without one.
        uint32_t* lockTexels = nullptr;
        int lockPitch = 0;
    };
    // The SDL blend mode each of the game's modes maps to on this renderer.
    struct BlendModes {
        SDL_BlendMode opaqueKeyed = SDL_BLENDMODE_BLEND;  // textures with alpha-0 texels
        SDL_BlendMode additive = SDL_BLENDMODE_ADD;
        SDL_BlendMode untexturedAdditive = SDL_BLENDMODE_ADD;
        bool exactAdditive = false;
    };

    TextureSlot* Find(TextureId id);
    // Makes the slot's SDL texture; `send` sends the copy to it at once.
    bool MakeSdlTexture(TextureSlot& slot, bool send = true);
    // Sends the texel rectangle of the slot's copy to its SDL texture;
    // `clean` when texels of alpha 0 in it may carry colour.
    bool Upload(TextureSlot& slot, int x, int y, int width, int height, bool clean);
    // Sends pixels (rows of pitch) to the rectangle in upload form, red and
    // blue swapped on the way when asked.
    bool SendConverted(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                       bool swapRedBlue);
    // A Default texture: no copy, straight to SDL.
    bool UpdateUncopied(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                        TexelOrder order);
    // A Managed texture with a refill: counted and marked, then straight to SDL.
    bool UpdateRefilled(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                        TexelOrder order);
    // Sends pixels as they are when they need no conversion, else converted.
    bool SendStraight(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                      TexelOrder order, bool coloured);
    // Sends a rectangle of texels in the texture's own order (`clean`:
    // through the conversion that drops the colour of texels of alpha 0).
    bool SendTexels(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* texels, int pitch,
                    bool clean);
    // Calls the refills of the textures a loss emptied, once the reset is done.
    void Refill();
    // The order of the SDL textures and of the Managed copies.
    TexelOrder KeptOrder() const { return swapRedBlue_ ? TexelOrder::Rgba : TexelOrder::Bgra; }
    // Sends a rectangle of the slot's copy as it stands (`clean`: through
    // the conversion that drops the colour of texels of alpha 0).
    bool SendCopy(TextureSlot& slot, int x, int y, int width, int height, bool clean);
    // Writes the clear rest of a copy that only holds its written part.
    void ZeroRest(TextureSlot& slot);
    // Sends clear texels to what lies beyond the written part of the copy.
    bool SendRest(TextureSlot& slot);
    // Sends clear texels to a rectangle of the slot's SDL texture.
    bool SendZeros(TextureSlot& slot, int x, int y, int width, int height);
    // Opens a Managed texture's kept copy for writing.
    bool LockCopy(TextureSlot& slot, TextureId texture, int width, int height, TextureLock& lock);
    // Takes the locked rows written so far, up to `rows`: counts them and,
    // when a strip is ready (or at the `last`), sends them.
    void TakeRows(TextureSlot& slot, int rows, bool last);
    // Every texel of a new streaming texture to 0.
    bool ClearStreaming(TextureSlot& slot);
    void ProbeBlendModes();
    void ChooseTextureFormat();
    SDL_BlendMode SdlBlendFor(const TextureSlot* slot, BlendMode blend) const;
    // The slot's texels in (x, y, width, height) were written, all of alpha
    // 255 or not: what is left of its opaque rectangle.
    static void NoteWritten(TextureSlot& slot, int x, int y, int width, int height, bool opaque);
    // Every fragment of the batch comes from a texel of alpha 255 of the
    // slot, at vertex alpha 255: alpha blending it is a plain copy.
    bool BatchSamplesOnlyOpaque(const TextureSlot& slot) const;
    // Draws the batch of triangles collected so far.
    void Flush();
    // The batch on SDL's software renderer: unturned rectangles of one
    // colour copied texel for texel, the rest cut into triangles it draws
    // safely.
    void DrawForSoftware(TextureSlot* slot);
    // Sets the slot's texture modulation, if it is not that already.
    void Modulate(TextureSlot& slot, uint32_t argb);
    void ReleaseTextures();
    void RestoreTextures(bool rebuildManaged);
    // Gives the slot a spare SDL texture of its size (and, when it has none,
    // the spare's copy); false when there is none.
    bool TakeSpare(TextureSlot& slot, bool streaming);
    // Keeps a destroyed texture (and its copy) for reuse, within the spare limit.
    void KeepSpare(TextureSlot& slot);
    void DropSpares();
    // Drops the spares kept longer than a while.
    void DropStaleSpares();
    // Destroys the `count` oldest spares.
    void DropOldestSpares(size_t count);

    std::vector<TextureSlot> textures_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> uploadScratch_;
    std::vector<uint32_t> zeros_;  // clear texels to send
    // Textures given back, kept for the next ones of their size: a scene
    // group's tiles go just before the next group's are made, and making a
    // texture costs far more than filling one again. Oldest first; each is
    // kept for a while only.
    struct SpareTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool streaming = false;
        Uint64 keptAt = 0;  // SDL's clock, milliseconds
        // A Managed texture's kept copy goes with it, its texels forgotten,
        // and so does how much of the SDL texture may hold other than clear.
        TexelCopy copy;
        int dirtyWidth = 0;
        int dirtyHeight = 0;
    };
    std::vector<SpareTexture> spares_;
    size_t spareBytes_ = 0;
    // Where a texture without a copy is locked, one at a time; let go as
    // the spares are, a while after its last use.
    TexelCopy lockScratch_;
    bool lockScratchBusy_ = false;
    Uint64 lockScratchUsedAt_ = 0;
    // Textures a loss emptied whose owners write them again after the reset.
    std::vector<TextureId> toRefill_;
    // The SDL format of the game's textures; when it is not the game's own
    // A8R8G8B8, every upload swaps red and blue on its way.
    Uint32 textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    bool swapRedBlue_ = false;
    BlendModes blends_;
    // The batch: consecutive draws of one texture with one blend.
    std::vector<SDL_Vertex> batch_;
    std::vector<SDL_Vertex> softwareBatch_;
    bool softwareTriangles_ = false;  // the renderer is SDL's software one
    bool waitEachFrame_ = false;      // Present waits until the frame is drawn
    TextureId batchTexture_ = 0;
    BlendMode batchBlend_ = BlendMode::Alpha;
    Sampling batchSampling_ = Sampling::Nearest;

    std::shared_ptr<SdlContext> context_;
    SDL_Renderer* renderer_ = nullptr;
    // The last presented frame, once frames are kept for reading.
    std::vector<uint32_t> frame_;
    std::vector<uint32_t> captureScratch_;
    bool keepFrames_ = false;
    // The 800 x 600 frame of a scaled window (lost with the device, made
    // again when needed), whether this frame is drawn into it, whether the
    // frame presented last came from it, and whether this frame's target
    // has been chosen.
    SDL_Texture* frameTarget_ = nullptr;
    bool drawingToTarget_ = false;
    bool shownFromTarget_ = false;
    bool frameBegun_ = false;
    bool drawnSincePresent_ = false;
    bool presentedOnce_ = false;
    bool lost_ = false;
    bool inScene_ = false;
    PresentParams params_;
    Viewport viewport_;
};

}  // namespace platform::sdl
