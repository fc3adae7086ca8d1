// The device's textures on an SDL renderer: a slot for each texture of the
// game, the kept copies of Managed texels (or, for a texture its owner can
// write again, only which texels show), uploads in the form SDL takes, and a
// pool of spare SDL textures that new ones of the same size take over.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/device.h"

namespace platform::sdl {

// The largest texture side the device reports and accepts, whatever the
// renderer could do: pictures are cut into the same tiles on every machine.
constexpr int kMaxTextureSize = 2048;

// A Managed texture's copy of its texels, not cleared when made: the slot
// says which part holds texels (the rest is clear until written), so the
// part of a tile the picture does not fill is neither cleared nor made
// resident unless something reads it.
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
// rebuild itself after a reset and for ReadTexture, in the SDL texture's own
// order, so that it is sent as it stands, unless its owner gave a refill; a
// Default one (lost at a reset anyway) is a streaming texture without a copy.
struct TextureSlot {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    TexturePool pool = TexturePool::Managed;
    bool used = false;
    bool lost = false;
    uint16_t generation = 0;

    // What the texels are known to hold, so that drawing may skip blending
    // and uploads know when to clean.
    struct Content {
        // Texels of alpha 0, so opaque drawing knows when it may skip blending.
        int64_t clearTexels = 0;
        // The rectangle (0, 0, opaqueWidth, opaqueHeight) holds only texels
        // of alpha 255: blending draws that sample nothing else changes no
        // pixel.
        int opaqueWidth = 0;
        int opaqueHeight = 0;
        // Some texel of alpha 0 in the copy may carry colour: the copy has
        // to be cleaned on its way to SDL.
        bool colouredClear = false;
    } content;

    // What was last set on the SDL texture.
    struct SdlState {
        SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
        Sampling sampling = Sampling::Nearest;
        // Colour and alpha modulation (A, R, G, B); 0 when not known (a spare's).
        uint32_t modulation = 0;
    } state;

    // Which parts of the copy and of the SDL texture hold texels.
    struct Extent {
        // The SDL texture does not hold the copy yet: a new texture is sent
        // whole with its first update or before its first draw, not twice.
        bool unsent = false;
        // Until restZeroed, only the copy's rectangle (0, 0, writtenWidth,
        // writtenHeight) holds texels; the rest is clear but not yet written.
        int writtenWidth = 0;
        int writtenHeight = 0;
        bool restZeroed = true;
        // Only the SDL texture's rectangle (0, 0, dirtyWidth, dirtyHeight)
        // may hold texels other than clear.
        int dirtyWidth = 0;
        int dirtyHeight = 0;
    } extent;

    // The rectangle open for writing (width 0: none).
    struct Lock {
        int width = 0;
        int height = 0;
        // Where it is written: the copy, or the lock scratch for a texture
        // without one.
        uint32_t* texels = nullptr;
        int pitch = 0;
        // Of its rows, those counted and those sent; whether the rows counted
        // since the last sending hold coloured texels of alpha 0, and whether
        // rows are sent as they come.
        int rows = 0;
        int sentRows = 0;
        bool coloured = false;
        bool sends = false;
        // Of the rows counted, texels of alpha below 255; and the opaque
        // rectangle from before the lock.
        int64_t translucent = 0;
        int opaqueWidth = 0;
        int opaqueHeight = 0;
    } lock;

    // The texels: the kept copy; or, from an owner that writes them again
    // after a loss, its refill and which texels show (alpha other than 0),
    // a bit each in rows of whole words, for the hit test and for counting
    // what a write replaces.
    TexelCopy pixels;
    TextureRefill refill;
    std::vector<uint64_t> shows;
};

class TextureStore {
public:
    // `beforeChange` is told of a texture about to change or go, so that
    // draws already batched with it see its old texels.
    explicit TextureStore(std::function<void(TextureId)> beforeChange) : beforeChange_(std::move(beforeChange)) {}
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // The renderer the textures are made on (null: none); choosing their format.
    void Attach(SDL_Renderer* renderer);
    // While lost, textures are kept (or lost) but nothing is sent.
    void SetLost(bool lost) { lost_ = lost; }

    TextureId Create(int width, int height, TexturePool pool);
    bool Update(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                TexelOrder order);
    // The same for texels surveyed beforehand; only a texture its owner
    // writes again takes its marks from the survey, the rest are updated
    // as ever.
    bool UpdateSurveyed(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                        TexelOrder order, const SurveyedPart& part);
    bool Read(TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height);
    bool TexelShows(TextureId texture, int x, int y);
    void SetRefill(TextureId texture, TextureRefill refill);
    void Destroy(TextureId texture);
    bool Lock(TextureId texture, int width, int height, TextureLock& lock);
    void Unlock(TextureId texture);

    TextureSlot* Find(TextureId id);
    // Sends a texture not sent yet before it is drawn; false when it cannot be.
    bool ReadyToDraw(TextureSlot& slot);

    // The renderer lost its textures: Default ones are lost, spares dropped.
    void MarkLost();
    // Every SDL texture destroyed, for good.
    void ReleaseAll();
    // At a reset: Default textures lost, Managed ones made again (all of
    // them after a loss) from their copies, or clear for their refills.
    void Restore(bool rebuildManaged);
    // Calls the refills of the textures a loss emptied, once the reset is done.
    void Refill();
    // Lets go of the spares (and the lock scratch) kept longer than a while.
    void DropStale();
    bool HoldsSpares() const { return !spares_.empty() || !lockScratch_.empty(); }

    // The order of the SDL textures and of the Managed copies.
    TexelOrder KeptOrder() const { return swapRedBlue_ ? TexelOrder::Rgba : TexelOrder::Bgra; }
    // The texel bytes of the textures kept for reuse, with their copies.
    size_t SpareBytes() const { return spareBytes_; }

private:
    // Makes the slot's SDL texture; `send` sends the copy to it at once.
    bool MakeSdlTexture(TextureSlot& slot, bool send = true);
    // Sends the texel rectangle of the slot's copy to its SDL texture;
    // `clean` when texels of alpha 0 in it may carry colour.
    bool Upload(TextureSlot& slot, int x, int y, int width, int height, bool clean);
    // Sends pixels (rows of pitch) to the rectangle in upload form, red and
    // blue swapped on the way when asked.
    bool SendConverted(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                       bool swapRedBlue);
    // Update, with the survey of the texels when they have one that covers them.
    bool UpdateFrom(TextureId texture, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                    TexelOrder order, const SurveyedPart* part);
    // A Default texture: no copy, straight to SDL.
    bool UpdateUncopied(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                        TexelOrder order);
    // What a write into a texture its owner writes again changes: its texels
    // of alpha 0 and below 255, whether one of alpha 0 carries colour, and
    // the texels of its rectangle that showed before.
    struct Marked {
        int64_t clear = 0;
        int64_t translucent = 0;
        int64_t shownBefore = 0;
        bool coloured = false;
    };
    // Marks which texels of the rectangle show, from the texels themselves
    // or from their survey.
    static Marked MarkScanned(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels,
                              int pitch);
    static Marked MarkSurveyed(TextureSlot& slot, int x, int y, int width, int height, const SurveyedPart& part);
    // A Managed texture with a refill: counted and marked (from `part` when
    // there is one), then straight to SDL.
    bool UpdateRefilled(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                        TexelOrder order, const SurveyedPart* part);
    // Sends pixels as they are when they need no conversion, else converted.
    bool SendStraight(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* pixels, int pitch,
                      TexelOrder order, bool coloured);
    // Sends a rectangle of the slot's copy as it stands (`clean`: through
    // the conversion that drops the colour of texels of alpha 0).
    bool SendCopy(TextureSlot& slot, int x, int y, int width, int height, bool clean);
    // The same for texels in the texture's own order from anywhere.
    bool SendTexels(TextureSlot& slot, int x, int y, int width, int height, const uint32_t* texels, int pitch,
                    bool clean);
    // Writes the clear rest of a copy that only holds its written part.
    void ZeroRest(TextureSlot& slot);
    // Sends clear texels to what lies beyond the written part of the copy.
    bool SendRest(TextureSlot& slot);
    // Sends clear texels to a rectangle of the slot's SDL texture.
    bool SendZeros(TextureSlot& slot, int x, int y, int width, int height);
    // Opens a Managed texture's kept copy (or the lock scratch) for writing.
    bool LockCopy(TextureSlot& slot, TextureId texture, int width, int height, TextureLock& lock);
    // Takes the locked rows written so far, up to `rows`: counts them and,
    // when a strip is ready (or at the `last`), sends them.
    void TakeRows(TextureSlot& slot, int rows, bool last);
    // Every texel of a new streaming texture to 0.
    bool ClearStreaming(TextureSlot& slot);
    void ChooseTextureFormat();
    // The slot's texels in (x, y, width, height) were written, all of alpha
    // 255 or not: what is left of its opaque rectangle.
    static void NoteWritten(TextureSlot& slot, int x, int y, int width, int height, bool opaque);
    // Gives the slot a spare SDL texture of its size (and, when it has none,
    // the spare's copy); false when there is none.
    bool TakeSpare(TextureSlot& slot, bool streaming);
    // Keeps a destroyed texture (and its copy) for reuse, within the spare limit.
    void KeepSpare(TextureSlot& slot);
    void DropSpares();
    // Destroys the `count` oldest spares.
    void DropOldestSpares(size_t count);

    std::function<void(TextureId)> beforeChange_;
    SDL_Renderer* renderer_ = nullptr;
    bool lost_ = false;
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
};

}  // namespace platform::sdl
