/*
 * Keeps textures as plain pixel vectors and draws as recorded values, so a test can inspect them
 * without a graphics card. The device's texture methods forward to one FakeTextures, which turns
 * ids into slots and counts calls on unknown, destroyed or lost textures as misuse. Draw methods
 * append their vertices and a DrawCall to the current FrameDraws, which Present swaps out at the
 * end of the frame. Loss comes in from Present and Reset: LoseDefault empties the Default
 * textures, and Refill has the Managed ones written again.
 */
#include "fake/fake_device_drawing.h"

#include <algorithm>

#include "fake/fake_host.h"

namespace fake {

// --- FakeTextures ----------------------------------------------------------

platform::TextureId FakeTextures::Create(int width, int height, platform::TexturePool pool,
                                         const platform::DeviceCaps& caps, bool deviceLost) {
    // The size, pool and budget tests come before the budget is spent, so a refused creation does
    // not use any of it up.
    if (width <= 0 || height <= 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight) return 0;
    if (deviceLost && pool == platform::TexturePool::Default) return 0;
    if (createBudget == 0) return 0;
    // A negative budget is left alone and so never reaches 0. A budget of 2 goes to 1, then 0, and
    // the third creation fails.
    if (createBudget > 0) --createBudget;
    FakeTexture t;
    t.width = width;
    t.height = height;
    t.pool = pool;
    t.pixels.assign(size_t(width) * size_t(height), 0u);
    slots_.push_back(std::move(t));
    alive_.push_back(true);
    ++live_;
    ++created;
    // The id is the slot's index plus one, which leaves 0 free to mean no texture. Slots are not
    // erased or reused, so an old id cannot come to name a newer texture.
    return platform::TextureId(slots_.size());
}

const FakeTexture* FakeTextures::Find(platform::TextureId id) const {
    // The test for 0 must come first, as id - 1 indexes both vectors.
    if (id == 0 || id > slots_.size() || !alive_[id - 1]) return nullptr;
    return &slots_[id - 1];
}

// Stricter than Find: a lost texture is still found, so its owner can destroy it without misuse,
// but it cannot be written, read or drawn.
bool FakeTextures::Usable(platform::TextureId id) const {
    const FakeTexture* t = Find(id);
    return t && !t->lost;
}

int FakeTextures::LiveCount(platform::TexturePool pool) const {
    int n = 0;
    // Lost textures still count here until they are destroyed, so a leak across a loss shows.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (alive_[i] && slots_[i].pool == pool) ++n;
    return n;
}

// A bad id counts as misuse, while a size that does not fit just gives null. The pointer goes
// straight into the texture's vector, so writes show at once, and it must not be used after a
// destroy or a loss has emptied that vector.
uint32_t* FakeTextures::Lock(platform::TextureId id, int width, int height, int& pitch) {
    if (!Usable(id)) {
        ++misuse;
        return nullptr;
    }
    FakeTexture& t = slots_[id - 1];
    if (width <= 0 || height <= 0 || width > t.width || height > t.height) return nullptr;
    // The pitch is in texels and is the full texture width, even when a smaller area was asked
    // for.
    pitch = t.width;
    return t.pixels.data();
}

bool FakeTextures::Update(platform::TextureId id, int x, int y, int width, int height, const uint32_t* pixels,
                          int pitch, platform::TexelOrder order) {
    if (!Usable(id)) {
        ++misuse;
        return false;
    }
    FakeTexture& t = slots_[id - 1];
    // A part outside the texture is refused whole, not clipped, and is not misuse. In a texture 64
    // wide, x 60 takes a width of 4 but not 5. A width or height of 0 passes and writes nothing.
    if (!pixels || x < 0 || y < 0 || width < 0 || height < 0 || x + width > t.width || y + height > t.height ||
        pitch < width)
        return false;
    // Kept in the game's own order whatever the upload's.
    const bool swap = order == platform::TexelOrder::Rgba;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            // Source rows step by the caller's pitch, target rows by the texture's width. With
            // pitch 10, row 2 and column 3 read texel 23; at x 5, y 1 in a texture 16 wide they
            // write texel 3 * 16 + 8 = 56.
            const uint32_t p = pixels[size_t(row) * size_t(pitch) + size_t(col)];
            t.pixels[size_t(y + row) * size_t(t.width) + size_t(x + col)] =
                swap ? platform::InOtherOrder(p) : p;
        }
    return true;
}

// Hands out a copy of the texels; on failure the three outputs keep their old values.
bool FakeTextures::Read(platform::TextureId id, std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!Usable(id)) {
        ++misuse;
        return false;
    }
    const FakeTexture& t = slots_[id - 1];
    pixels = t.pixels;
    width = t.width;
    height = t.height;
    return true;
}

// Destroying id 0 does nothing, so an owner may pass an id it never filled. Destroying the same
// texture twice is misuse.
void FakeTextures::Destroy(platform::TextureId id) {
    if (!Find(id)) {
        if (id != 0) ++misuse;
        return;
    }
    alive_[id - 1] = false;
    // Drops the pixels and the refill with all it holds, but keeps the slot so that later ids
    // still match their index.
    slots_[id - 1] = FakeTexture{};
    --live_;
    ++destroyed;
}

void FakeTextures::LoseDefault() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!alive_[i] || slots_[i].pool != platform::TexturePool::Default) continue;
        // Nothing sets this back: the owner has to destroy the texture and create another. Running
        // over an already lost texture again changes nothing, which matters as a loss and the
        // reset after it both come here.
        slots_[i].lost = true;
        slots_[i].pixels.clear();
    }
}

void FakeTextures::SetRefill(platform::TextureId id, platform::TextureRefill refill) {
    if (!Find(id)) {
        ++misuse;
        return;
    }
    // A refill for a Default texture is dropped without counting as misuse, since such a texture
    // is remade by its owner.
    if (slots_[id - 1].pool == platform::TexturePool::Managed) slots_[id - 1].refill = std::move(refill);
}

void FakeTextures::Refill() {
    // By index: a refill writes into the slots, it makes none.
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!alive_[i] || !slots_[i].refill) continue;
        // Zeroed first, so texels the refill fails to write show up as 0 and not as their old
        // values.
        std::fill(slots_[i].pixels.begin(), slots_[i].pixels.end(), 0u);
        ++refills;
        // Called through a copy, because the refill may itself set a new refill or destroy the
        // texture, which would replace the callable while it runs.
        const platform::TextureRefill refill = slots_[i].refill;
        refill();
    }
}

// --- FrameDraws ------------------------------------------------------------

std::vector<DrawCall> FrameDraws::TriangleCalls() const {
    // The copies still index the vertices of this same FrameDraws, so they are of use only until
    // it is cleared or swapped.
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
        if (c.kind == DrawKind::Triangles) out.push_back(c);
    return out;
}

std::vector<DrawCall> FrameDraws::LineCalls() const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls)
        if (c.kind == DrawKind::Line) out.push_back(c);
    return out;
}

// --- FakeDevice: textures and drawing --------------------------------------

platform::TextureId FakeDevice::CreateTexture(int width, int height, platform::TexturePool pool) {
    return textures.Create(width, height, pool, caps_, lost);
}

bool FakeDevice::UpdateTexture(platform::TextureId texture, int x, int y, int width, int height,
                               const uint32_t* pixels, int pitch, platform::TexelOrder order) {
    return textures.Update(texture, x, y, width, height, pixels, pitch, order);
}

namespace {

// Whether the part of the survey holds the marks of these texels.
bool SurveyIsOf(const platform::SurveyedPart& part, int width, int height, const uint32_t* pixels, int pitch) {
    const platform::TexelSurvey* survey = part.survey;
    if (width <= 0 || height <= 0) return true;
    // Compared by subtraction, so a large offset cannot overflow a sum.
    if (survey == nullptr || part.x < 0 || part.y < 0 || pitch < width || width > survey->width - part.x ||
        height > survey->height - part.y)
        return false;
    const platform::TexelSurvey own = platform::SurveyTexels(pixels, width, height, pitch);
    // Checked one way only: the survey may cover a larger image whose coloured clear texels lie
    // outside this part.
    if (own.colouredClear && !survey->colouredClear) return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 64) {
            // Bits are compared up to 64 at a time; a width of 150 takes steps of 64, 64 and 22.
            const int n = std::min(64, width - x);
            if (platform::BitsAt(own.ShowsRow(y), x, n) != platform::BitsAt(survey->ShowsRow(part.y + y), part.x + x, n) ||
                platform::BitsAt(own.OpaqueRow(y), x, n) != platform::BitsAt(survey->OpaqueRow(part.y + y), part.x + x, n))
                return false;
        }
    }
    return true;
}

}  // namespace

bool FakeDevice::UpdateSurveyedTexture(platform::TextureId texture, int x, int y, int width, int height,
                                       const uint32_t* pixels, int pitch, platform::TexelOrder order,
                                       const platform::SurveyedPart& part) {
    // Counts refused uploads as well. A wrong survey stops here, so the texture stays as it was
    // and its misuse count does not move.
    ++surveyedUploads;
    if (pixels == nullptr || !SurveyIsOf(part, width, height, pixels, pitch)) {
        ++wrongSurveys;
        return false;
    }
    return UpdateTexture(texture, x, y, width, height, pixels, pitch, order);
}

bool FakeDevice::ReadTexture(platform::TextureId texture, std::vector<uint32_t>& pixels, int& width, int& height) {
    return textures.Read(texture, pixels, width, height);
}

void FakeDevice::DestroyTexture(platform::TextureId texture) { textures.Destroy(texture); }

void FakeDevice::SetRefill(platform::TextureId texture, platform::TextureRefill refill) {
    textures.SetRefill(texture, std::move(refill));
}

bool FakeDevice::LockTexture(platform::TextureId texture, int width, int height, platform::TextureLock& lock) {
    int pitch = 0;
    uint32_t* pixels = textures.Lock(texture, width, height, pitch);
    if (!pixels) return false;
    // The order is Bgra whatever the caps say, because the pixels handed out are the stored ones.
    // A failed lock leaves the caller's struct alone and is not counted.
    lock = platform::TextureLock{pixels, pitch, platform::TexelOrder::Bgra, {}};
    ++textures.locks;
    return true;
}

// Nothing to copy back, as the lock gave out the texture's own pixels.
void FakeDevice::UnlockTexture(platform::TextureId) {}

void FakeDevice::DrawTriangles(platform::TextureId texture, const platform::Vertex* vertices, int count,
                               platform::BlendMode blend, platform::Sampling sampling) {
    if (!vertices || count < 3) return;
    // Drops an incomplete last triangle: 8 vertices are recorded as 6.
    count -= count % 3;
    DrawCall call;
    call.kind = DrawKind::Triangles;
    call.texture = texture;
    call.blend = blend;
    call.sampling = sampling;
    call.viewport = viewport_;
    // Taken before the vertices are added, and kept as an index so that it stays right when the
    // vector grows.
    call.first = int(draws.vertices.size());
    call.count = count;
    // The call is recorded even with a bad texture, so a test can see the attempt; 0 means
    // untextured and is no misuse.
    if (texture != 0 && !textures.Usable(texture)) {
        textures.CountMisuse();
        call.drawn = false;
    }
    if (lost) call.drawn = false;
    draws.vertices.insert(draws.vertices.end(), vertices, vertices + count);
    draws.calls.push_back(call);
}

// Lines share the vertex vector with triangles, two vertices each, and keep the DrawCall defaults
// for texture and blend.
void FakeDevice::DrawLine(float x1, float y1, float x2, float y2, uint32_t argb) {
    DrawCall call;
    call.kind = DrawKind::Line;
    call.viewport = viewport_;
    call.first = int(draws.vertices.size());
    call.count = 2;
    call.drawn = !lost;
    draws.vertices.push_back(platform::Vertex{x1, y1, 0.0f, 0.0f, argb});
    draws.vertices.push_back(platform::Vertex{x2, y2, 0.0f, 0.0f, argb});
    draws.calls.push_back(call);
}

// Affects later creations; textures that already exist keep their size.
void FakeDevice::SetMaxTextureSize(int width, int height) {
    caps_.maxTextureWidth = width;
    caps_.maxTextureHeight = height;
}

}  // namespace fake
