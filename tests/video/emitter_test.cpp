// Particle emitters: emission clocks, bursts, the particle timelines, the
// ring, the list's keeping and deleting, and the drawn quads.
#include <cmath>
#include <functional>
#include <memory>

#include "engine/emitter.h"
#include "engine/emitter_kinds.h"
#include "engine/emitter_list.h"
#include "particle_fixture.h"

namespace {

// Drives emitters with fixed frame times and scripted random draws, then compares clocks, particle
// lists and recorded triangles with worked-out numbers. Particles come from Update when an
// emitter's clock runs out, or straight from Emit; later updates age them, mark them dead and drop
// them from the list one update after that. The fixture's random queue and fake device are shared
// by the emitters of a test, so scripted draws must be pushed before the Emit that reads them and
// in the order it reads them. Where floats are compared exactly, the steps are fractions such as
// 1/16 or 1/8, whose sums carry no rounding error.
constexpr float kPeriod = 0.0625f;  // exactly representable, like the frame time below

// Box and circle need their clock to exceed the period: 0.0625 after the first update is not
// enough, 0.125 after the second is, and the clock then restarts from 0, which gives 0, 1, 1, 2.
// For the other kinds reaching the period is enough, so they emit on each of the four updates.
// Changing one comparison between strict and non-strict shifts a whole row of this table.
TEST_F(ParticleTest, StrictKindsEmitEverySecondFrameWhenTheFrameTimeIsThePeriod) {
    struct Case {
        const char* kind;
        std::function<CBaseEmitter*()> make;
        std::vector<int> liveAfter;  // after updates 1..4
    };
    // The path case captures this array by reference, so it has to outlive the calls to make
    // below.
    const CPathEmitter::Point line[2] = {{100, 100}, {200, 100}};
    const std::vector<Case> cases = {
        {"box", [] { return new CBoxEmitter(400, 300, 20, 20); }, {0, 1, 1, 2}},
        {"circle", [] { return new CCircleEmitter(400, 300, 20); }, {0, 1, 1, 2}},
        {"explosion", [] { return new CExplosionEmitter(400, 300, 20); }, {1, 2, 3, 4}},
        {"path", [&] { return new CPathEmitter(0.0f, line, 2, true, 0.1f); }, {1, 2, 3, 4}},
        {"base", [] { return new CBaseEmitter(400, 300); }, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBaseEmitter> emitter(c.make());
        ASSERT_TRUE(emitter->Create(kSpark, 100, kPeriod, 1, 0)) << c.kind;
        // The four updates add up to a quarter of a second, far below this life, so no particle
        // dies and the live count equals the number emitted.
        emitter->SetLife(100.0f, 0.0f);
        emitter->SetEmitting(true);
        std::vector<int> live;
        for (int i = 0; i < 4; ++i) {
            emitter->Update(kPeriod);
            live.push_back(emitter->LiveCount());
        }
        EXPECT_EQ(live, c.liveAfter) << c.kind;
    }
}

// Every scene makes emitters of the same two pictures: while one holds a
// picture, the others share its texture.
TEST_F(ParticleTest, EmittersOfOnePictureShareItsTexture) {
    // Held by pointer so that it can be destroyed halfway through the test while the second
    // emitter lives on.
    auto first = std::make_unique<CBoxEmitter>(400, 300, 20, 20);
    ASSERT_TRUE(first->Create(kSpark, 10, kPeriod, 1, 0));
    CCircleEmitter second(400, 300, 20);
    ASSERT_TRUE(second.Create(kSpark, 10, kPeriod, 1, 0));
    EXPECT_EQ(device.textures.LiveCount(), 1);
    ASSERT_NE(second.Texture(), nullptr);
    EXPECT_EQ(second.Texture()->tiles, first->Texture()->tiles);
    first.reset();
    EXPECT_EQ(device.textures.LiveCount(), 1) << "still the second one's";
    // Creating again on an emitter that already holds the picture must swap its hold rather than
    // add one, so the count stays at 1.
    second.Create(kSpark, 10, kPeriod, 1, 0);
    EXPECT_EQ(device.textures.LiveCount(), 1);
}

// The clock runs whether or not the emitter is emitting. After two updates it stands at 0.125,
// over the period of 0.0625, so it goes back to 0 although no particle is made. Without that
// restart, time saved up while switched off would still be on the clock when emitting is switched
// on.
TEST_F(ParticleTest, BoxAndCircleEmitNothingWhileNotEmittingButKeepTheirClock) {
    CBoxEmitter box(400, 300, 20, 20);
    ASSERT_TRUE(box.Create(kSpark, 10, kPeriod, 1, 0));
    box.Update(kPeriod);
    box.Update(kPeriod);
    EXPECT_EQ(box.LiveCount(), 0);
    EXPECT_EQ(box.timer, 0.0f) << "the period passed and the clock started again";
}

TEST_F(ParticleTest, BurstSizeFollowsTheRandomFactorTruncatedAndCappedByTheMaximum) {
    struct Case {
        float factor;  // the RandomSigned draw
        int expected;
    };
    // burst 2, burst random 1: 2 + factor, towards zero.
    for (const Case c : {Case{1.0f, 3}, Case{0.999f, 2}, Case{0.5f, 2}, Case{0.0f, 2}, Case{-0.5f, 1},
                         Case{-1.0f, 1}}) {
        CBaseEmitter emitter(400, 300);
        ASSERT_TRUE(emitter.Create(kSpark, 100, 1000.0f, 2, 1));
        ScriptSigned(c.factor);
        emitter.Emit();
        EXPECT_EQ(emitter.LiveCount(), c.expected) << "factor " << c.factor;
        // Draws left unread would otherwise feed the next case and change its burst.
        randoms.clear();
    }
    // Four slots and a burst of 3 with no spread: the first call fills three, the second has room
    // for one, the third for none. A burst that does not fit is shortened, not refused.
    CBaseEmitter capped(400, 300);
    ASSERT_TRUE(capped.Create(kSpark, 4, 1000.0f, 3, 0));
    capped.Emit();
    EXPECT_EQ(capped.LiveCount(), 3);
    capped.Emit();
    EXPECT_EQ(capped.LiveCount(), 4) << "only the free slot";
    capped.Emit();
    EXPECT_EQ(capped.LiveCount(), 4) << "full: nothing until particles die";

    CBaseEmitter none(400, 300);
    ASSERT_TRUE(none.Create(kSpark, 4, 1000.0f, 0.5f, 0));
    none.Emit();
    EXPECT_EQ(none.LiveCount(), 0) << "a burst below one makes none";
}

// Pins the order in which a new particle reads the generator: burst, life, spin, size. The burst
// draw is read even though its spread is 0, so leaving it out of the script would shift the other
// values by one. Adding or moving a draw in the emitter breaks this test and the other scripted
// ones.
TEST_F(ParticleTest, NewParticlesDrawLifeSpinAndSizeFromTheGenerator) {
    CBaseEmitter emitter(400, 300);
    ASSERT_TRUE(emitter.Create(kSpark, 10, 1000.0f, 1, 0));
    emitter.SetLife(2.0f, 0.5f);
    emitter.SetSpin(4.0f, true);
    emitter.SetSize(10.0f, true, false, false, false);
    ScriptSigned(0.0f);   // burst
    ScriptSigned(-1.0f);  // life
    ScriptSigned(0.5f);   // spin
    ScriptSigned(-0.5f);  // size
    emitter.Emit();
    ASSERT_EQ(emitter.Particles().size(), 1u);
    const CParticle& p = emitter.Particles()[0];
    // Life is base plus spread times draw: 2 + 0.5 * -1 = 1.5. Spin and size are in random mode
    // here and take the draw as a factor instead: 4 * 0.5 = 2 and 10 * -0.5 = -5, so a random size
    // can be negative.
    EXPECT_FLOAT_EQ(p.life, 1.5f);
    EXPECT_NEAR(p.spin, 2.0f, 1e-3);
    EXPECT_NEAR(p.size, -5.0f, 1e-3);
}

// Follows one particle through three phases that come one after the other: fading in for 1 s,
// living for 0.25 s, then fading out. Age stands still during the first phase, so the fades
// lengthen the particle's time on screen instead of eating into its life.
TEST_F(ParticleTest, AFadingParticleFadesInLivesAndFadesOut) {
    CBaseEmitter emitter(400, 300);
    ASSERT_TRUE(emitter.Create(kSpark, 10, 1000.0f, 1, 0));
    emitter.SetLife(0.25f, 0.0f);
    emitter.SetFade(true, true);
    emitter.Emit();
    const CParticle& p = emitter.Particles()[0];
    EXPECT_EQ(p.alpha, 0.0f) << "invisible at birth";
    // Eight steps of 1/8 add up to exactly 1, which is why alpha can be compared without a
    // tolerance.
    const float dt = 0.125f;
    int step = 0;
    auto run = [&](int updates) {
        for (int i = 0; i < updates; ++i, ++step) emitter.Update(dt);
    };
    run(8);
    EXPECT_EQ(emitter.Particles()[0].alpha, 1.0f) << "full after 1 s";
    EXPECT_EQ(emitter.Particles()[0].age, 0.0f) << "no age while fading in";
    // The ninth update just closes the fade in; the tenth is the first to add age, bringing it to
    // 0.125 of 0.25.
    run(2);  // fading in ends, then 0.125 s of life
    EXPECT_EQ(emitter.Particles()[0].alpha, 1.0f);
    // The eleventh update brings age to 0.25 and takes the first 0.125 off alpha in the same step,
    // hence 0.875 and not 1.
    run(1);  // life reached: the fade out starts
    EXPECT_EQ(emitter.Particles()[0].alpha, 0.875f);
    // Six more steps take off 0.75, leaving 0.125: still alive, with one step to go.
    run(6);
    ASSERT_EQ(emitter.LiveCount(), 1);
    EXPECT_EQ(emitter.Particles()[0].alpha, 0.125f);
    EXPECT_TRUE(emitter.Particles()[0].alive);
    // Death and removal are separate. This update clears the alive flag but leaves the particle in
    // the list, so it can still be read by index here; the next update takes it out.
    run(1);
    EXPECT_FALSE(emitter.Particles()[0].alive) << "gone at alpha 0, after about 1 s of fading";
    run(1);
    EXPECT_EQ(emitter.LiveCount(), 0) << "culled on the next update";
}

// Four updates of 0.25 grow the scale from 0 to 1, the fifth ends the growing without adding age,
// and the sixth adds 0.25, which is the whole life. The particle then dies at once with alpha
// still 1, unlike the fading one above.
TEST_F(ParticleTest, AnAdditiveParticleAgesOnlyOnceGrown) {
    CBaseEmitter emitter(400, 300);
    ASSERT_TRUE(emitter.Create(kSpark, 10, 1000.0f, 1, 0));
    emitter.SetLife(0.25f, 0.0f);
    emitter.SetBlend(true, true, false);
    emitter.Emit();
    EXPECT_EQ(emitter.Particles()[0].scale, 0.0f);
    for (int i = 0; i < 4; ++i) emitter.Update(0.25f);
    EXPECT_EQ(emitter.Particles()[0].scale, 1.0f) << "grown after 1 s";
    emitter.Update(0.25f);
    EXPECT_EQ(emitter.Particles()[0].age, 0.0f) << "growing ends; its life starts now";
    EXPECT_TRUE(emitter.Particles()[0].alive);
    emitter.Update(0.25f);
    EXPECT_FALSE(emitter.Particles()[0].alive);
    EXPECT_EQ(emitter.Particles()[0].alpha, 1.0f) << "additive particles keep their alpha";
}

TEST_F(ParticleTest, ANonAdditiveShrinkingParticleShrinksFromBirthAndMayDieOfIt) {
    CBaseEmitter emitter(400, 300);
    ASSERT_TRUE(emitter.Create(kSpark, 10, 1000.0f, 1, 0));
    // With so long a life, age cannot be what kills the particle; reaching scale 0 after two
    // half-second updates is.
    emitter.SetLife(100.0f, 0.0f);
    emitter.SetSize(4.0f, false, false, true, true);
    emitter.Emit();
    emitter.Update(0.5f);
    EXPECT_EQ(emitter.Particles()[0].scale, 0.5f);
    emitter.Update(0.5f);
    EXPECT_EQ(emitter.Particles()[0].scale, 0.0f);
    EXPECT_FALSE(emitter.Particles()[0].alive);
}

// Eight particles a burst means steps of 360 / 8 = 45 degrees: particle 0 lies at (100, 0),
// particle 1 at about (70.7, 70.7), particle 2 at (0, 100). Particle 8 opens the second burst and
// lands on the place of particle 0, which the i % 8 below expresses. The room for 32 keeps the
// second burst from being cut.
TEST_F(ParticleTest, ARingOfEightIsPlacedFortyFiveDegreesApartAndGoesOnWithTheNextBurst) {
    CCircleEmitter ring(400, 300, 100);  // the screen centre: world (0, 0)
    ring.ringMode = 1;
    ASSERT_TRUE(ring.Create(kSpark, 32, kPeriod, 8, 0));
    ring.SetLife(100.0f, 0.0f);
    ring.Emit();
    ring.Emit();
    ASSERT_EQ(ring.LiveCount(), 16);
    for (int i = 0; i < 16; ++i) {
        const double a = (i % 8) * M_PI / 4.0;
        EXPECT_NEAR(ring.Particles()[size_t(i)].x, 100.0 * std::cos(a), 1e-3) << i;
        EXPECT_NEAR(ring.Particles()[size_t(i)].y, 100.0 * std::sin(a), 1e-3) << i;
    }
}

// The centre at screen (500, 200) is world (100, 100), since x counts from 400 and y is flipped
// around 300. The angle is drawn before the radius. A quarter turn points along +y and the radius
// draw of -1 gives -50, so the particle lands below the centre at (100, 50).
TEST_F(ParticleTest, ADiscPlacesParticlesAtARandomAngleAndSignedRadius) {
    CCircleEmitter disc(500, 200, 50);  // world (100, 100)
    ASSERT_TRUE(disc.Create(kSpark, 8, kPeriod, 1, 0));
    ScriptSigned(0.0f);                 // burst
    ScriptSigned(0.0f);                 // life
    // Integer division gives 8191, a hair short of a quarter turn, so the checks below allow 0.1.
    randoms.push_back(32767 / 4);       // a quarter turn (RandomScaled)
    ScriptSigned(-1.0f);                // radius
    disc.Emit();
    EXPECT_NEAR(disc.Particles()[0].x, 100.0f, 0.1f);
    EXPECT_NEAR(disc.Particles()[0].y, 50.0f, 0.1f);
}

// Width and height are full extents, so a signed draw is scaled by half of each: 1 * 20 for x and
// -1 * 10 for y. Taking them as half extents would double the box.
TEST_F(ParticleTest, TheBoxSpreadsItsParticlesOverItsHalfExtents) {
    CBoxEmitter box(400, 300, 40, 20);
    ASSERT_TRUE(box.Create(kSpark, 8, kPeriod, 1, 0));
    ScriptSigned(0.0f);   // burst
    ScriptSigned(0.0f);   // life
    ScriptSigned(1.0f);   // x
    ScriptSigned(-1.0f);  // y
    box.Emit();
    EXPECT_FLOAT_EQ(box.Particles()[0].x, 20.0f);
    EXPECT_FLOAT_EQ(box.Particles()[0].y, -10.0f);
}

// Three emitters cover the three outcomes of a list update: finished but kept, finished and
// deleted, and not finished because a particle is still alive. Refs, not raw pointers, are what
// tells a holder which of them still exist.
TEST_F(ParticleTest, TheListDeletesFinishedEmittersUnlessKeptAndHandlesTurnNull) {
    CEmitterList list;
    // Allocated with new because the list takes ownership and deletes them itself.
    auto* kept = new CBoxEmitter(100, 100, 10, 10);
    auto* dropped = new CBoxEmitter(200, 200, 10, 10);
    auto* busy = new CCircleEmitter(300, 300, 10);
    for (CBaseEmitter* e : {static_cast<CBaseEmitter*>(kept), static_cast<CBaseEmitter*>(dropped),
                            static_cast<CBaseEmitter*>(busy)})
        ASSERT_TRUE(e->Create(kSpark, 8, kPeriod, 1, 0));
    kept->keep = 1;
    busy->SetLife(0.1f, 0.0f);
    busy->Emit();  // not emitting, but one particle still alive
    list.Add(kept);
    list.Add(dropped);
    list.Add(busy);
    // A null is ignored rather than stored: after one of the three real emitters is dropped, the
    // count is 2.
    list.Add(nullptr);
    // The refs have to be taken before the update, as the raw pointer to the dropped emitter is
    // dead afterwards.
    const EmitterRef keptRef = kept->Ref();
    const EmitterRef droppedRef = dropped->Ref();
    const EmitterRef busyRef = busy->Ref();
    // The busy particle is 0.05 old against a life of 0.1, so its emitter stays. The next update
    // brings it to 0.15 and marks it dead, and the one after removes it and with it the emitter.
    list.Update(0.05f);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef) << "the holder sees the emitter is gone";
    EXPECT_EQ(droppedRef.Get(), nullptr);
    EXPECT_TRUE(busyRef);
    list.Update(0.1f);  // its particle dies
    list.Update(0.1f);  // and is culled: finished
    EXPECT_FALSE(busyRef);
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(keptRef.Get(), list.At(0));
    // The keep flag guards against removal for being finished, not against clearing the list.
    list.Clear();
    EXPECT_FALSE(keptRef);
}

TEST_F(ParticleTest, CreateFailsWithoutATextureOrParticlesAndSuchAnEmitterNeverDraws) {
    CBoxEmitter noRoom(400, 300, 10, 10);
    EXPECT_FALSE(noRoom.Create(kSpark, 0, kPeriod, 1, 0));
    CBoxEmitter noPicture(400, 300, 10, 10);
    EXPECT_FALSE(noPicture.Create("interface\\missing.png", 8, kPeriod, 1, 0));
    EXPECT_FALSE(noPicture.HasVertexBuffer());
    // Setting the limit by hand gives Emit room, so the missing draw call cannot be put down to a
    // lack of slots.
    noPicture.maxParticles = 8;
    noPicture.Emit();
    noPicture.Render();
    EXPECT_TRUE(device.draws.TriangleCalls().empty());
}

// Each particle becomes two triangles, so two glow particles give 12 vertices and one smoke
// particle 6. The list draws in the order of adding and batches by emitter, not by particle. It
// widens the viewport to the full 600 rows for the drawing and puts the caller's band back
// afterwards.
TEST_F(ParticleTest, TheListDrawsSixVerticesAParticleOverTheWholeScreenAndRestoresTheViewport) {
    const platform::Viewport band{0, 50, 800, 500, 0.0f, 1.0f};
    device.SetViewport(band);
    CEmitterList list;
    auto* glow = new CBaseEmitter(400, 300);
    ASSERT_TRUE(glow->Create(kSpark, 8, 1000.0f, 2, 0));
    glow->SetSize(10.0f, false, false, false, false);
    glow->SetBlend(true, false, false);
    glow->Emit();
    auto* smoke = new CBaseEmitter(500, 200);  // world (100, 100)
    ASSERT_TRUE(smoke->Create(kSpark, 8, 1000.0f, 1, 0));
    smoke->SetSize(20.0f, false, false, false, false);
    smoke->Emit();
    list.Add(glow);
    list.Add(smoke);
    // Hand-placed: a quarter turn and half alpha on the second glow particle.
    auto& second = const_cast<CParticle&>(glow->Particles()[1]);
    second.angle = float(M_PI / 2);
    second.alpha = 0.5f;
    // World x of -100 is screen x 300, well away from the first glow particle at 400.
    second.x = -100.0f;
    // No update runs between the hand edits and this call, so the quads show exactly the values
    // set above.
    list.Render();

    const auto calls = device.draws.TriangleCalls();
    ASSERT_EQ(calls.size(), 2u) << "one draw an emitter";
    EXPECT_EQ(calls[0].count, 12);
    EXPECT_EQ(calls[0].blend, platform::BlendMode::Additive);
    EXPECT_EQ(calls[1].count, 6);
    EXPECT_EQ(calls[1].blend, platform::BlendMode::Alpha);
    ASSERT_NE(glow->Texture(), nullptr);
    ASSERT_EQ(glow->Texture()->tileCount, 1);
    EXPECT_EQ(calls[0].texture, glow->Texture()->tiles[0]);
    // Two zero ids would also compare equal, so the id is checked by itself.
    EXPECT_NE(calls[0].texture, 0u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.viewport.y, 0);
        EXPECT_EQ(call.viewport.height, 600);
        EXPECT_TRUE(call.drawn);
    }
    EXPECT_EQ(device.GetViewport().y, 50) << "the band's viewport is back";
    EXPECT_EQ(device.GetViewport().height, 500);

    struct Expect {
        float x, y, u, v;
    };
    // Compares a run of vertices starting at the given offset. The wanted list may be shorter than
    // a quad: three entries check the first triangle alone.
    auto check = [&](const fake::DrawCall& call, int first, const std::vector<Expect>& want, uint32_t argb) {
        const auto vertices = device.draws.Vertices(call);
        for (size_t i = 0; i < want.size(); ++i) {
            const platform::Vertex& got = vertices[size_t(first) + i];
            EXPECT_NEAR(got.x, want[i].x, 1e-3) << "vertex " << first + int(i);
            EXPECT_NEAR(got.y, want[i].y, 1e-3) << "vertex " << first + int(i);
            EXPECT_EQ(got.u, want[i].u);
            EXPECT_EQ(got.v, want[i].v);
            EXPECT_EQ(got.argb, argb);
        }
    };
    // At the centre, 10 wide: A, B, C, A, C, D with y pointing down on screen.
    check(calls[0], 0, {{395, 305, 0, 1}, {395, 295, 0, 0}, {405, 295, 1, 0}, {395, 305, 0, 1}, {405, 295, 1, 0},
                        {405, 305, 1, 1}},
          0xFFFFFFFFu);
    // Turned a quarter (counter-clockwise on the world's y-up axes): A goes to
    // the bottom right of the screen square.
    check(calls[0], 6, {{305, 305, 0, 1}, {295, 305, 0, 0}, {295, 295, 1, 0}}, 0x80FFFFFFu);
    // World (100, 100) is screen (500, 200), and a size of 20 reaches 10 to each side: x from 490
    // to 510, y from 190 to 210.
    check(calls[1], 0, {{490, 210, 0, 1}, {490, 190, 0, 0}, {510, 190, 1, 0}}, 0xFFFFFFFFu);
}

// Particles live apart from the device's vertex buffer. Between loss and reset Render draws
// nothing, and after the reset the same three particles come back as 3 * 6 = 18 vertices without a
// new Emit.
TEST_F(ParticleTest, DeviceLossDropsTheVertexBufferAndResetMakesItAgain) {
    CBoxEmitter box(400, 300, 10, 10);
    ASSERT_TRUE(box.Create(kSpark, 8, kPeriod, 3, 0));
    box.SetLife(100.0f, 0.0f);
    box.Emit();
    box.OnLostDevice();
    box.Render();
    EXPECT_TRUE(device.draws.TriangleCalls().empty());
    box.OnResetDevice();
    box.Render();
    ASSERT_EQ(device.draws.TriangleCalls().size(), 1u);
    EXPECT_EQ(device.draws.TriangleCalls()[0].count, 18) << "the particles survived";
}

TEST_F(ParticleTest, PreWarmingEmitsWithoutMovingOrAgeingTheParticles) {
    CCircleEmitter sparkle(400, 300, 10);
    ASSERT_TRUE(sparkle.Create(kSpark, 100, 0.1f, 1, 0));
    sparkle.SetLife(100.0f, 0.0f);
    // Gravity would give a moved particle a vertical speed, so the zero vy below proves that
    // pre-warming skips motion as well as ageing.
    sparkle.SetGravity(0, -100, 0);
    sparkle.SetEmitting(true);
    sparkle.Advance(0.5f, true);
    // Half a second holds five periods of 0.1, but 0.1 has no exact float form, so whether the
    // last one counts depends on rounding.
    EXPECT_GE(sparkle.LiveCount(), 4);
    EXPECT_LE(sparkle.LiveCount(), 5);
    for (const CParticle& p : sparkle.Particles()) {
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_EQ(p.vy, 0.0f);
    }
    sparkle.enabled = 0;
    const int before = sparkle.LiveCount();
    sparkle.Advance(1.0f, true);
    sparkle.Update(1.0f);
    EXPECT_EQ(sparkle.LiveCount(), before) << "a disabled emitter does nothing";
}

// The last constructor argument is the share of the path covered in a second: 0.5 for one second
// over 200 units gives x = 100. The particle is placed before the emitter moves, which is why it
// sits at 0. Unlike the box and the circle, a path spawns on its first run without SetEmitting.
TEST_F(ParticleTest, APathEmitterMovesAlongItsFirstSegmentAndStopsSpawningAfterOneRun) {
    const CPathEmitter::Point points[2] = {{400, 300}, {600, 300}};  // world (0,0) to (200,0)
    CPathEmitter path(0.0f, points, 2, false, 0.5f);
    ASSERT_TRUE(path.Create(kSpark, 100, kPeriod, 1, 0));
    path.SetLife(0.5f, 0.0f);
    path.Update(1.0f);
    EXPECT_FLOAT_EQ(path.posX, 100.0f) << "half way";
    // One second holds sixteen periods of 0.0625, yet one update makes one burst.
    EXPECT_EQ(path.LiveCount(), 1);
    EXPECT_FLOAT_EQ(path.Particles()[0].x, 0.0f) << "born where the emitter was";
    path.Update(1.5f);  // past the end: not emitting, so spawning ends
    EXPECT_FALSE(path.spawning);
    EXPECT_FALSE(path.IsFinished()) << "particles still alive";
    // One update for the remaining particles to outlive their 0.5 s, and one more to cull them;
    // the emitter counts as finished when none are left.
    path.Update(1.0f);
    path.Update(1.0f);
    EXPECT_TRUE(path.IsFinished());
}

// The cannon moves between state 0, where the path flies, and state 1, where the burst plays out.
// Each change waits until the running emitter is finished, meaning its dead particles have been
// culled too, so going back takes one update more than the burst's life.
TEST_F(ParticleTest, ACannonFliesItsPathThenBurstsAndStartsAgainWhenRepeating) {
    const CPathEmitter::Point points[2] = {{400, 300}, {500, 300}};
    auto* path = new CPathEmitter(0.0f, points, 2, false, 1.0f);
    ASSERT_TRUE(path->Create(kSpark, 10, 10.0f, 1, 0));  // never spawns by its clock in these steps
    path->SetLife(0.1f, 0.0f);
    auto* burst = new CBaseEmitter(450, 300);
    ASSERT_TRUE(burst->Create(kSpark, 10, 1000.0f, 4, 0));
    burst->SetLife(0.5f, 0.0f);
    // The test hands both emitters over and does not delete them, but goes on reading them through
    // its own pointers while the cannon lives.
    CCannonEmitter cannon(path, burst, true);
    cannon.Update(0.6f);
    EXPECT_EQ(cannon.state, 0);
    // Progress goes from 0.6 to 1.2. The path has no particles to wait for, so the cannon fires in
    // this same update.
    cannon.Update(0.6f);  // progress over 1: spawning ends, nothing alive: finished
    EXPECT_EQ(cannon.state, 1);
    EXPECT_EQ(burst->LiveCount(), 4) << "one burst";
    EXPECT_FALSE(cannon.IsFinished()) << "a cannon only finishes when disabled";
    cannon.Update(0.6f);  // the burst dies
    cannon.Update(0.1f);  // and is culled: back to flying
    EXPECT_EQ(cannon.state, 0);
    EXPECT_TRUE(path->spawning);
    EXPECT_EQ(path->progress, 0.0f);
    EXPECT_EQ(path->LiveCount(), 1) << "emits once on the way back";
    cannon.enabled = 0;
    EXPECT_TRUE(cannon.IsFinished());
}

}  // namespace
