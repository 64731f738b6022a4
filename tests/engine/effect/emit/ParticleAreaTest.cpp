/*
 * Checks how a particle area flags, kills, activates or wraps particles by testing their positions
 * against a shape in the area's own frame. AreaRig builds an element image with the area appended
 * as its hook; Start then creates the element's resources and spawns one particle, which the tests
 * move about with Place. Some tests call the area directly and others reach it through
 * UpdateElement. Verify is the load check and needs no started element.
 */
#include "engine/effect/emit/ParticleArea.h"

#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/element/ElementTestRig.h"
#include "tools/fixtures/EffectEmitterWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fzgl {
namespace {

constexpr std::uint32_t kParticleBytes = 160;
// The position takes 16 bytes, 112 to 127, and the counter follows at 128, both inside the
// 160-byte particle.
constexpr std::int32_t kPositionAt = 112, kCounterAt = 128;

// A sprite element whose hook is an area around a box of size 2 (half 1), placed by L.
struct AreaRig {
    // Declared before the source region, which is made from this heap while the members are
    // initialised.
    effecttest::EffectHeap heap;
    SBlockHeader* source = CreateLockedRegion(&heap.heap, 1u << 16);
    elementtest::ElementImage image;
    std::uint32_t areaAt = 0;

    AreaRig(std::int32_t kind, std::uint32_t mask, const Matrix44& placement, bool counter = true,
            std::int32_t shapeKind = BoxVolume) {
        std::vector<std::pair<std::uint32_t, std::int32_t>> attributes = {{6, kPositionAt}};
        if (counter) attributes.push_back({57, kCounterAt});
        image = elementtest::MakeElement(0, kParticleBytes, attributes, {});
        SetEffectU32(image.Element() + element::kFlags, element::kFlagPlaying);
        SetEffectU32(image.Element() + element::kBlockCapacity, 8);
        SetEffectU32(image.Element() + element::kBlockCount, 1);
        fixtures::EmitterShapeDesc box;
        box.kind = shapeKind;
        if (shapeKind == BoxVolume) box.inputs = {2, 2, 2};
        const fixtures::Bytes shape = fixtures::WriteEmitterShape(box);
        // Rounds the area's start up to a multiple of 16: an image of 100 bytes puts it at 112.
        areaAt = static_cast<std::uint32_t>((image.bytes.size() + 15) & ~std::size_t{15});
        image.bytes.resize(areaAt + area::kShape + shape.size(), 0);
        // Taken after the resize, which can move the image's bytes.
        std::uint8_t* a = Area();
        SetEffectU32(a, static_cast<std::uint32_t>(area::kShape + shape.size()));
        SetEffectU32(a + area::kKind, static_cast<std::uint32_t>(kind));
        SetEffectU32(a + area::kMask, mask);
        InitIdentityTracker(a + area::kTracker);
        std::memcpy(a + area::kPlacement, placement.m, 64);
        std::memcpy(a + area::kShape, shape.data(), shape.size());
        // The link counts from its own word, so kHookLink plus the stored value gives areaAt.
        SetEffectU32(image.Element() + element::kHookLink, areaAt - element::kHookLink);
    }
    ~AreaRig() {
        // The element gives back its resources before its memory source goes. This also runs for
        // rigs that were built just to be verified and had no Start.
        ReleaseElementResources(image.Element(), &heap.heap);
        ReleaseRegion(source);
    }
    std::uint8_t* Element() { return image.Element(); }
    std::uint8_t* Area() { return image.bytes.data() + areaAt; }
    bool Verify() { return VerifyParticleElement(Element(), Element(), Element() + image.bytes.size()); }
    std::uint8_t* Start() {
        // The reset comes first and the memory source is set after it, so that it is in place when
        // the resources are created. A null return means that creation or the spawn failed.
        ResetElement(Element());
        SetElementPointer(Element(), element::kMemorySource, source);
        if (ParticleElementOpTable[0].createResources(Element(), &heap.heap) != 1) return nullptr;
        return SpawnParticle(Element(), nullptr, nullptr, nullptr, nullptr, 0.0f);
    }
    static void Place(std::uint8_t* particle, float x, float y, float z) {
        const float p[4] = {x, y, z, 1.0f};
        std::memcpy(particle + kPositionAt, p, 16);
    }
};

Matrix44 Identity() {
    Matrix44 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// The area tests a particle when its counter and the mask share no bits, and counts up on every
// call. With mask 3 the counters 0 to 4 give a test at 0 and 4 and skip 1, 2 and 3.
TEST(ParticleArea, MaskSpreadsTestsOverTheCounter) {
    AreaRig rig(FlagInsideA, 3, Identity());
    ASSERT_TRUE(rig.Verify());
    std::uint8_t* p = rig.Start();
    ASSERT_NE(p, nullptr);
    SetEffectU32(p + kCounterAt, 0);
    bool tested[5];
    for (int c = 0; c < 5; ++c) {
        // Cleared before each call, so a set bit can only come from this call's test.
        ClearParticleFlagA(p);
        TestParticleArea(rig.Area(), rig.Element(), p);
        tested[c] = TestFlagBits(ParticleLinks(p)->state, 1);
    }
    const bool expected[5] = {true, false, false, false, true};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(tested[c], expected[c]) << c;
    EXPECT_EQ(EffectU32(p + kCounterAt), 5u);
}

TEST(ParticleArea, KillOnTheFaceAndActivationBothWays) {
    {
        AreaRig rig(KillOutside, 0, Identity());
        ASSERT_TRUE(rig.Verify());
        std::uint8_t* p = rig.Start();
        ASSERT_NE(p, nullptr);
        AreaRig::Place(p, 0.999f, 0, 0);
        // Goes through the element's update, which shows that the hook link leads to the area and
        // that its kill takes the particle off the live count.
        UpdateElement(rig.Element(), 0.1f, true);
        EXPECT_EQ(CountLiveParticles(rig.Element()), 1u);
        AreaRig::Place(p, 1.0f, 0, 0); // on the face: outside, the test is strict
        UpdateElement(rig.Element(), 0.1f, true);
        EXPECT_EQ(CountLiveParticles(rig.Element()), 0u);
    }
    AreaRig rig(ActivateInside, 0, Identity());
    std::uint8_t* p = rig.Start();
    ASSERT_NE(p, nullptr);
    AreaRig::Place(p, 0.5f, 0, 0);
    TestParticleArea(rig.Area(), rig.Element(), p);
    EXPECT_TRUE(TestFlagBits(ParticleLinks(p)->state, 1));
    // The same particle leaves the box: its bit is cleared again, but it stays alive.
    AreaRig::Place(p, 3.0f, 0, 0);
    TestParticleArea(rig.Area(), rig.Element(), p);
    EXPECT_FALSE(TestFlagBits(ParticleLinks(p)->state, 1));
    EXPECT_EQ(CountLiveParticles(rig.Element()), 1u);
}

TEST(ParticleArea, WrapBringsLeaversBackThroughThePlacement) {
    // The area's frame: world scaled by 2 and moved by (1, 0, 0).
    Matrix44 placement = Identity();
    for (int i = 0; i < 3; ++i) placement.m[i][i] = 2.0f;
    placement.m[3][0] = 1.0f;
    AreaRig rig(WrapInside, 0, placement);
    ASSERT_TRUE(rig.Verify());
    std::uint8_t* p = rig.Start();
    ASSERT_NE(p, nullptr);
    // The placement takes world to local: x is -0.25 * 2 + 1 = 0.5, while y and z just double.
    AreaRig::Place(p, -0.25f, 0.1f, 0.2f); // local (0.5, 0.2, 0.4): inside
    std::uint8_t before[16];
    std::memcpy(before, p + kPositionAt, 16);
    TestParticleArea(rig.Area(), rig.Element(), p);
    // Compared byte for byte: a particle inside is left alone, not sent through the frame and
    // back, which could change its last bits.
    EXPECT_EQ(std::memcmp(before, p + kPositionAt, 16), 0);

    AreaRig::Place(p, 0.25f, 0.1f, 0.2f); // local (1.5, 0.2, 0.4): out along x
    const float outside[4] = {1.5f, 0.2f, 0.4f, 1.0f};
    float wrapped[4];
    const std::uint8_t* shape = rig.Area() + area::kShape;
    // The expected point comes from the shape's own wrap in local space, so the test checks the
    // trip through the placement and not the wrap rule itself.
    ShapeOps(shape).wrapPoint(shape, wrapped, outside);
    TestParticleArea(rig.Area(), rig.Element(), p);
    Vector4 world, local;
    std::memcpy(&world, p + kPositionAt, 16);
    // Takes the wrapped world position into the area's frame again. The area went through the
    // inverse to write it, hence the small tolerance below.
    Vector4Transform(&local, &placement, &world);
    EXPECT_NEAR(local.x, wrapped[0], 1e-5f);
    EXPECT_NEAR(local.y, wrapped[1], 1e-5f);
    EXPECT_NEAR(local.z, wrapped[2], 1e-5f);
    EXPECT_EQ(world.w, 1.0f);
    EXPECT_TRUE(ShapeOps(shape).contains(shape, &local.x));
}

// An area that follows no source moves with the shifts it is given (they add up), so a
// point it held keeps its place in it; one that follows a user slot stays where its
// source puts it.
TEST(ParticleArea, AShiftCarriesOnlyAnAreaOfNoSource) {
    Matrix44 placement = Identity();
    for (int i = 0; i < 3; ++i) placement.m[i][i] = 2.0f;
    placement.m[3][0] = 1.0f; // the box holds world x in (-1, 0)
    const struct {
        // The two shifts add up to (8, 2, -1), so a carried box holds x in (7, 8), y in (1.5, 2.5)
        // and z in (-1.5, -0.5). The first point is the second one moved by that sum; the third is
        // past the box in x.
        float x, y, z;
        bool keptWhenCarried;
    } cases[] = {{7.5f, 2.1f, -0.8f, true}, {-0.5f, 0.1f, 0.2f, false}, {8.5f, 2.0f, -1.0f, false}};
    for (const bool sourced : {false, true}) {
        for (const auto& c : cases) {
            AreaRig rig(KillOutside, 0, placement);
            // Slot -1 means no source, and 0 names a user slot.
            const std::int32_t slot = sourced ? 0 : -1;
            SetEffectU32(rig.Area() + area::kTracker + tracker::kSlotA, static_cast<std::uint32_t>(slot));
            SetEffectU32(rig.Area() + area::kTracker + tracker::kSlotB, static_cast<std::uint32_t>(slot));
            std::uint8_t* p = rig.Start();
            ASSERT_NE(p, nullptr);
            const float first[3] = {5.0f, 0.0f, 0.0f}, second[3] = {3.0f, 2.0f, -1.0f};
            ShiftParticleArea(rig.Area(), first);
            // The first shift alone would put the box at x in (4, 5), so keeping the point at 7.5
            // needs both.
            ShiftParticleArea(rig.Area(), second);
            AreaRig::Place(p, c.x, c.y, c.z);
            TestParticleArea(rig.Area(), rig.Element(), p);
            const bool kept = CountLiveParticles(rig.Element()) == 1;
            // The bounds of the unshifted box in world space: half of 1 divided by the scale of 2
            // gives 0.5 to each side, centred on x = -0.5.
            const bool inPlace = c.x > -1.0f && c.x < 0.0f && c.y > -0.5f && c.y < 0.5f && c.z > -0.5f && c.z < 0.5f;
            EXPECT_EQ(kept, sourced ? inPlace : c.keptWhenCarried) << "sourced " << sourced << " at " << c.x;
        }
    }
}

TEST(ParticleArea, LoadRefusesAreasTheElementCannotFeed) {
    // A mask together with a counter is accepted, so the refusal of the same pairing without the
    // counter below is due to the missing attribute.
    EXPECT_TRUE(AreaRig(FlagInsideB, 1, Identity()).Verify());
    EXPECT_FALSE(AreaRig(5, 0, Identity()).Verify());                     // no such kind
    EXPECT_FALSE(AreaRig(FlagInsideA, 1, Identity(), false).Verify());    // a mask without the counter
    EXPECT_FALSE(AreaRig(FlagInsideA, 0, Identity(), true, TextureSource).Verify());
    AreaRig cut(KillOutside, 0, Identity());
    // The sizes written in the area stay as they were, so its shape now runs 8 bytes past the end
    // given to Verify.
    cut.image.bytes.resize(cut.image.bytes.size() - 8); // the shape past the block
    EXPECT_FALSE(cut.Verify());
    AreaRig slot(KillOutside, 0, Identity());
    // Slot B keeps the value the tracker was started with, so one bad slot is enough for a
    // refusal.
    SetEffectU32(slot.Area() + area::kTracker + tracker::kSlotA, 12); // no such user slot
    EXPECT_FALSE(slot.Verify());
}

} // namespace
} // namespace fzgl
