// The fake device's textures and draw records: the loss rule of the real
// device, caps, and draws kept as values per frame.
#include <gtest/gtest.h>

#include <vector>

#include "fake/fake_host.h"

namespace {

using platform::BlendMode;
using platform::TexturePool;
using platform::Vertex;

// Pins down how the fake device behaves, so that tests built on it can rely on its textures, its
// loss and its draw records. Each test gets a fresh device and reads its public state: `textures`
// for live counts and misuse, `draws` for the frame being built, `presentedDraws` for the last one
// presented. A loss goes in steps: LoseDevice arranges it, the next Present reports it, and Reset
// ends it. Textures of the Default pool do not survive a reset, even without a loss, while Managed
// ones keep their texels.
class FakeDeviceTest : public ::testing::Test {
protected:
    // The caps allow 1024 texels across but only 512 down; as the two differ, mixing up width and
    // height would fail the size test.
    fake::FakeDevice device{nullptr, {}, {1024, 512, 1.0f, true}};

    // Loses the device at the next Present and resets it.
    void LoseAndReset() {
        device.LoseDevice();
        EXPECT_EQ(device.Present(), platform::DeviceResult::DeviceLost);
        EXPECT_EQ(device.TestCooperativeLevel(), platform::DeviceResult::DeviceNotReset);
        EXPECT_EQ(device.Reset({}), platform::DeviceResult::Ok);
    }
};

TEST_F(FakeDeviceTest, TextureSizesAgainstTheCaps) {
    struct Row {
        int w, h;
        bool made;
    };
    // The limits themselves are allowed and one texel more is not, on each side separately; zero
    // and negative sizes are refused. A refused creation returns id 0.
    const Row rows[] = {{1, 1, true}, {1024, 512, true}, {1025, 1, false}, {1, 513, false},
                        {0, 1, false}, {1, -1, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.w << "x" << r.h);
        EXPECT_EQ(device.CreateTexture(r.w, r.h, TexturePool::Managed) != 0, r.made);
    }
    // A lowered limit applies to the textures made after it: 512 x 32 fitted the first caps and is
    // now refused for its width.
    device.SetMaxTextureSize(256, 256);
    EXPECT_EQ(device.GetCaps().maxTextureWidth, 256);
    EXPECT_EQ(device.CreateTexture(512, 32, TexturePool::Managed), 0u);
    EXPECT_NE(device.CreateTexture(256, 256, TexturePool::Managed), 0u);
}

TEST_F(FakeDeviceTest, NewTexturesAreTransparentAndUpdatesLandInPlace) {
    const auto t = device.CreateTexture(4, 3, TexturePool::Managed);
    ASSERT_NE(t, 0u);
    // A 2 x 2 block out of a source of pitch 3.
    const uint32_t src[] = {1, 2, 99, 3, 4, 99};
    ASSERT_TRUE(device.UpdateTexture(t, 1, 1, 2, 2, src, 3));
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(device.ReadTexture(t, px, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    // The block starts at (1, 1) of a texture 4 wide, so 1 and 2 land at indices 5 and 6, and 3
    // and 4 at 9 and 10. The 99s are the source's third column, which the pitch steps over.
    EXPECT_EQ(px, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0}));
    // Outside the texture: refused, nothing written.
    EXPECT_FALSE(device.UpdateTexture(t, 3, 0, 2, 1, src, 2));
    EXPECT_FALSE(device.UpdateTexture(t, -1, 0, 1, 1, src, 1));
    // A rectangle that does not fit a live texture is refused without counting as misuse; that
    // count is for textures that are lost, destroyed or unknown.
    EXPECT_EQ(device.textures.misuse, 0);
}

TEST_F(FakeDeviceTest, LossKeepsManagedTexturesAndLosesDefaultOnes) {
    const auto managed = device.CreateTexture(2, 2, TexturePool::Managed);
    const auto pooled = device.CreateTexture(2, 2, TexturePool::Default);
    const uint32_t red[] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
    ASSERT_TRUE(device.UpdateTexture(managed, 0, 0, 2, 2, red, 2));
    ASSERT_TRUE(device.UpdateTexture(pooled, 0, 0, 2, 2, red, 2));

    // Nothing is lost yet at this call; the Present after it is where the loss takes hold.
    device.LoseDevice();
    EXPECT_EQ(device.Present(), platform::DeviceResult::DeviceLost);
    // While lost: the Default texture is gone, and no new one can be made.
    EXPECT_FALSE(device.UpdateTexture(pooled, 0, 0, 2, 2, red, 2));
    EXPECT_EQ(device.CreateTexture(2, 2, TexturePool::Default), 0u);
    // Unlike the Default pool, the Managed pool still gives out textures while the device is lost.
    EXPECT_NE(device.CreateTexture(2, 2, TexturePool::Managed), 0u);
    ASSERT_EQ(device.Reset({}), platform::DeviceResult::Ok);

    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(device.ReadTexture(managed, px, w, h));
    EXPECT_EQ(px[3], 0xFFFF0000u);
    // Still lost after the reset: only a new texture draws.
    EXPECT_FALSE(device.ReadTexture(pooled, px, w, h));
    const Vertex tri[3] = {{0, 0, 0, 0}, {10, 0, 1, 0}, {0, 10, 0, 1}};
    device.DrawTriangles(pooled, tri, 3, BlendMode::Alpha);
    device.DrawTriangles(managed, tri, 3, BlendMode::Alpha);
    // A draw with a lost texture is still recorded, with `drawn` false, so a test can see that it
    // was attempted.
    ASSERT_EQ(device.draws.calls.size(), 2u);
    EXPECT_FALSE(device.draws.calls[0].drawn);
    EXPECT_TRUE(device.draws.calls[1].drawn);
    // Three uses of the lost texture: the update, the read and the draw.
    EXPECT_EQ(device.textures.misuse, 3);

    // The owner's remake after the reset works.
    device.DestroyTexture(pooled);
    const auto remade = device.CreateTexture(2, 2, TexturePool::Default);
    EXPECT_TRUE(device.UpdateTexture(remade, 0, 0, 2, 2, red, 2));
    // Only the remade texture counts: the lost one was destroyed just before.
    EXPECT_EQ(device.textures.LiveCount(TexturePool::Default), 1);
}

TEST_F(FakeDeviceTest, AResetWithoutALossAlsoLosesTheDefaultPool) {
    // A fullscreen toggle resets a device that was never lost.
    const auto pooled = device.CreateTexture(2, 2, TexturePool::Default);
    ASSERT_EQ(device.Reset({}), platform::DeviceResult::Ok);
    EXPECT_FALSE(device.textures.Usable(pooled));
}

TEST_F(FakeDeviceTest, DestroyedAndUnknownTexturesAreMisuse) {
    const auto t = device.CreateTexture(2, 2, TexturePool::Managed);
    device.DestroyTexture(t);
    EXPECT_EQ(device.textures.LiveCount(), 0);
    const uint32_t px = 0;
    EXPECT_FALSE(device.UpdateTexture(t, 0, 0, 1, 1, &px, 1));
    device.DestroyTexture(t);
    device.DestroyTexture(0);  // destroying nothing is fine
    // The two are the update and the second destroy of the dead id. The first destroy and the
    // destroy of id 0 do not count.
    EXPECT_EQ(device.textures.misuse, 2);
}

TEST_F(FakeDeviceTest, CreationBudgetMakesLaterTexturesFail) {
    // The budget is the number of creations that may still succeed: two get an id, and the third
    // gets 0 although its size is within the caps.
    device.textures.createBudget = 2;
    EXPECT_NE(device.CreateTexture(8, 8, TexturePool::Managed), 0u);
    EXPECT_NE(device.CreateTexture(8, 8, TexturePool::Managed), 0u);
    EXPECT_EQ(device.CreateTexture(8, 8, TexturePool::Managed), 0u);
}

TEST_F(FakeDeviceTest, DrawsAreRecordedAsValuesPerFrame) {
    const auto t = device.CreateTexture(2, 2, TexturePool::Managed);
    // Only the first vertex names a colour; the others take the default of Vertex.
    const Vertex quad[6] = {{10, 20, 0, 0, 0x80FF0000u}, {30, 20, 1, 0}, {30, 40, 1, 1},
                            {10, 20, 0, 0},              {30, 40, 1, 1}, {10, 40, 0, 1}};
    device.Clear(0xFF000000u);
    // Set before the draw, because each call is recorded with the viewport in force at that
    // moment.
    device.SetViewport({0, 72, 800, 456, 0.0f, 1.0f});
    device.DrawTriangles(t, quad, 6, BlendMode::Additive);
    device.DrawLine(1, 2, 3, 4, 0xFF00FF00u);
    device.DrawTriangles(0, quad, 5, BlendMode::Opaque);  // a partial triangle is dropped

    // A reference to the frame being built, so the checks through it must come before Present,
    // which empties that frame.
    const fake::FrameDraws& f = device.draws;
    EXPECT_EQ(f.clears, 1);
    ASSERT_EQ(f.calls.size(), 3u);
    const fake::DrawCall& a = f.calls[0];
    EXPECT_EQ(a.kind, fake::DrawKind::Triangles);
    EXPECT_EQ(a.texture, t);
    EXPECT_EQ(a.blend, BlendMode::Additive);
    EXPECT_EQ(a.viewport.y, 72);
    EXPECT_EQ(a.viewport.height, 456);
    ASSERT_EQ(a.count, 6);
    // The vertices of all calls lie in one array of the frame, so a call's own are looked up
    // through the frame.
    EXPECT_EQ(f.VerticesOf(a)[0].argb, 0x80FF0000u);
    EXPECT_FLOAT_EQ(f.VerticesOf(a)[2].x, 30.0f);
    EXPECT_FLOAT_EQ(f.VerticesOf(a)[5].v, 1.0f);
    const fake::DrawCall& line = f.calls[1];
    EXPECT_EQ(line.kind, fake::DrawKind::Line);
    // A line is stored as two vertices, here (1, 2) and (3, 4), each carrying the line's colour.
    EXPECT_FLOAT_EQ(f.Vertices(line)[1].y, 4.0f);
    EXPECT_EQ(f.Vertices(line)[0].argb, 0xFF00FF00u);
    // Five vertices hold one whole triangle, so three are kept and two dropped.
    EXPECT_EQ(f.calls[2].count, 3);
    EXPECT_EQ(f.TriangleCalls().size(), 2u);
    EXPECT_EQ(f.LineCalls().size(), 1u);

    // Present moves the frame aside and starts an empty one.
    device.Present();
    EXPECT_TRUE(device.draws.calls.empty());
    EXPECT_EQ(device.presentedDraws.calls.size(), 3u);
    // Six for the quad, two for the line and three for the cut draw: 11 in all, moved along with
    // the calls.
    EXPECT_EQ(device.presentedDraws.vertices.size(), 6u + 2u + 3u);
}

TEST_F(FakeDeviceTest, DrawsOnALostDeviceAreMarkedNotDrawn) {
    device.LoseDevice();
    // Without this Present the device would not be lost yet and the draws below would count as
    // drawn.
    device.Present();
    const Vertex tri[3] = {};
    device.DrawTriangles(0, tri, 3, BlendMode::Alpha);
    device.DrawLine(0, 0, 1, 1, 0xFFFFFFFFu);
    ASSERT_EQ(device.draws.calls.size(), 2u);
    EXPECT_FALSE(device.draws.calls[0].drawn);
    EXPECT_FALSE(device.draws.calls[1].drawn);
}

TEST_F(FakeDeviceTest, SteadyFramesReuseTheirStorage) {
    const Vertex tri[3] = {};
    auto frame = [&] {
        for (int i = 0; i < 100; ++i) device.DrawTriangles(0, tri, 3, BlendMode::Alpha);
        device.Present();
    };
    // Two frames, one for each buffer, so that both have grown to 300 vertices before their
    // addresses are noted.
    frame();
    frame();
    const Vertex* a = device.draws.vertices.data();
    const Vertex* b = device.presentedDraws.vertices.data();
    // Each Present swaps the buffers, so it takes an even number of frames to bring each back to
    // where it was noted. After a single frame the addresses would be exchanged.
    frame();
    frame();
    // The two buffers swap places and keep their capacity.
    EXPECT_EQ(device.draws.vertices.data(), a);
    EXPECT_EQ(device.presentedDraws.vertices.data(), b);
}

}  // namespace
