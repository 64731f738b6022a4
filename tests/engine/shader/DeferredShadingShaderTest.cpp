// The deferred screen passes: the G-buffer layers each class binds and the ones it
// replaces with its own textures, the decal's screen size, the ripple sequence frame and
// control advance, the volume matrices of word 0 = 3, and the deferred shading shader's
// inputs and inverse matrices.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/DeferredShadingShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace fzgl;
using fixtures::ShaderSampler;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// Samplers for depth (slot 0) and layers 0-7 (slots 1-8). Resource ids 60-63 share the
// sampler-block places of layers 4-7: an edit class's own textures take those slots.
std::vector<ShaderSampler> DeferredSamplers() {
    // Each entry ties a resource key to a texture slot: key 8 is the depth texture and lands at
    // slot 0. The tests read their expected slots from this mapping.
    std::vector<ShaderSampler> s = {ShaderSampler{8, 0, 0, 0, "sDepth"}};
    // Layer i has key 128 + i and slot 1 + i, so layer 5 is key 133 at slot 6. The loop index is
    // 16 bits wide to match the key field, and the sums need the casts because they are computed
    // as int.
    for (std::uint16_t i = 0; i < 8; ++i) s.push_back(ShaderSampler{static_cast<std::uint16_t>(128 + i), 0,
                                                                    static_cast<std::int16_t>(1 + i), 1, "sLayer"});
    return s;
}

// Builds a T from a library with the deferred samplers and one 16-byte parameter set. The same T
// goes to rig.Make and to the unchecked cast, so the two can't disagree. The callers test the
// result for null before they use it.
template <class T>
T* MakeDeferred(ShaderRig& rig, std::uint32_t word0 = 0) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, DeferredSamplers());
    lib.parameterSetSize = 16;
    fixtures::Bytes block(16, 0);
    // Only the low byte of word0 is stored and the other 15 bytes stay zero, so a value above 255
    // would be cut. The tests pass 0 and 3.
    block[0] = static_cast<std::uint8_t>(word0);
    lib.parameterSets = {block};
    return static_cast<T*>(rig.Make<T>(fixtures::WriteShaderLibrary(lib), T::ConstantTable()));
}

// The sampler word doubles as the texture's identity: it comes back as the 64-bit operand of the
// recorded bind command, where SlotsOfKeys looks for it.
S_TEXTURE_BINDING Keyed(std::uint64_t key) {
    S_TEXTURE_BINDING t;
    t.m_samplerWord = key;
    return t;
}

// The slot each key was bound at on the pixel stage (-1: not bound).
std::vector<int> SlotsOfKeys(const std::vector<shadertest::DecodedCommand>& words, std::uint64_t firstKey, int count) {
    // A count of 0 gives an empty vector, which is what the cases without own textures expect.
    std::vector<int> slots(count, -1);
    // The high part of the command packs the stage in its low byte and the slot above it. If a key
    // is bound more than once, the last command decides the reported slot.
    for (const auto& c : shadertest::OfOp(words, kGfxSetTexture)) {
        const std::uint64_t key = c.Operand64(1);
        // The range test comes before the subtraction that forms the index, so keys of other
        // textures in the same stream are skipped instead of writing outside the vector.
        if (key >= firstKey && key < firstKey + count && (c.High() & 0xFF) == kGfxPixelStage)
            slots[key - firstKey] = static_cast<int>(c.High() >> 8);
    }
    return slots;
}

// Gives each class the full set of depth and layers plus its own textures, draws once, and checks
// both sides: the layers that must still be bound and the ones that must not.
TEST(GBufferEditShader, EachClassBindsTheLayersItDoesNotReplace) {
    ShaderRig rig;
    // Keys differ from case to case: the context binds an unchanged texture only once.
    S_TEXTURE_BINDING inputs[4][9], own[4][4];
    for (int k = 0; k < 4; ++k) {
        // The ranges don't overlap: for k = 1 depth is 0x2100, layer 0 is 0x2101 and the first own
        // texture is 0x2200.
        for (int i = 0; i < 9; ++i) inputs[k][i] = Keyed(0x1000 * (k + 1) + 0x100 + i);
        for (int i = 0; i < 4; ++i) own[k][i] = Keyed(0x1000 * (k + 1) + 0x200 + i);
    }
    int round = 0;
    // The lambda reads round by reference, so it must run before round is advanced. Own textures
    // are set last because their keys repeat layer keys: snow's 134 and 135 are also layers 6 and
    // 7, and the later call has to win.
    const auto bindAll = [&](CShader* s, std::uint32_t firstOwn, int ownCount) {
        s->SetResource(8, &inputs[round][0], nullptr);
        for (std::uint32_t i = 0; i < 8; ++i) s->SetResource(128 + i, &inputs[round][1 + i], nullptr);
        for (int i = 0; i < ownCount; ++i) s->SetResource(firstOwn + i, &own[round][i], nullptr);
    };
    // layers is how many leading layers stay bound, and ownSlots lists where the own textures must
    // appear. Snow keeps layers 0-5 at slots 1-6 and puts its two textures at 7 and 8.
    struct Case {
        const char* name;
        CShader* shader;
        std::uint32_t firstOwn;
        int ownCount, layers;
        std::vector<int> ownSlots;
    } const cases[] = {
        {"base", MakeDeferred<CPhysicallyBasedGBufferEditShader>(rig), 0, 0, 8, {}},
        {"snow", MakeDeferred<CPhysicallyBasedSnowCoverShader>(rig), 134, 2, 6, {7, 8}},
        {"decal", MakeDeferred<CPhysicallyBasedDeferredDecalShader>(rig), 132, 4, 4, {5, 6, 7, 8}},
        {"deferred shading", MakeDeferred<CPhysicallyBasedDeferredShadingShader>(rig), 0, 0, 8, {}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.shader, nullptr) << c.name;
        bindAll(c.shader, c.firstOwn, c.ownCount);
        const auto words = rig.Draw(c.shader);
        // Taken before the increment so that it matches the keys just bound: round 0 gives 0x1000.
        const std::uint64_t base = 0x1000u * (round + 1);
        ++round;
        const std::vector<int> slots = SlotsOfKeys(words, base + 0x100, 9);
        EXPECT_EQ(slots[0], 0) << c.name << ": depth";
        for (int i = 0; i < 8; ++i) EXPECT_EQ(slots[1 + i], i < c.layers ? 1 + i : -1) << c.name << " layer " << i;
        EXPECT_EQ(SlotsOfKeys(words, base + 0x200, c.ownCount), c.ownSlots) << c.name;
    }
}

// Draws twice with the same camera and palette values and changes only word 0, so the run with 0
// serves as the control for the run with 3.
TEST(GBufferEditShader, VolumeMatricesOnlyForWordThree) {
    ShaderRig rig;
    for (std::uint32_t word0 : {0u, 3u}) {
        AccessoryShader a{rig};
        a.shader = MakeDeferred<CPhysicallyBasedGBufferEditShader>(rig, word0);
        ASSERT_NE(a.shader, nullptr);
        S_CAMERA& camera = a.shader->m_stateManager->m_defaultCamera;
        camera.nearDistance = 0.25f;
        // The view keeps its translation in row 3, here (0, 0, 5).
        camera.rolledView = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}};
        // Palette rows hold their translation in the fourth component instead, so the 2 in the
        // first row moves x by 2.
        Vector4* rows = a.shader->m_stateManager->PaletteRows();
        rows[0] = {1, 0, 0, 2};
        rows[1] = {0, 1, 0, 0};
        rows[2] = {0, 0, 1, 0};
        rig.Draw(a.shader);
        // Both matrices are bound by pointer rather than stored in the slot, so they are looked up
        // after the draw has filled them.
        const auto* l2v = static_cast<const Matrix44*>(a.shader->m_constantSet->Slot(a.Index("mL2V"))->value.bound.pointer);
        const auto* v2w = static_cast<const Matrix44*>(a.shader->m_constantSet->Slot(a.Index("mV2W"))->value.bound.pointer);
        // Expected for both values of word 0: the view-to-world matrix doesn't depend on the
        // volume case.
        EXPECT_EQ(v2w->m[3][2], -5.0f) << "rigid inverse";
        // Local (2, 0, 0) then the view's (0, 0, 5): row 3 = (2, 0, 5).
        EXPECT_EQ(l2v->m[3][0], word0 == 3 ? 2.0f : 0.0f) << word0;
        EXPECT_EQ(l2v->m[3][2], word0 == 3 ? 5.0f : 0.0f) << word0;
        EXPECT_EQ(a.Own("fCameraNear")[0], word0 == 3 ? 0.25f : 0.0f) << word0;
    }
}

TEST(GBufferEditShader, DecalScreenSizeFromDepthElseTheTarget) {
    ShaderRig rig;
    AccessoryShader a{rig};
    auto* decal = MakeDeferred<CPhysicallyBasedDeferredDecalShader>(rig);
    a.shader = decal;
    ASSERT_NE(decal, nullptr);
    CDX11Texture* target = rig.gfx->CreateRenderTexture(40, 20, 1, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    // The target has to be pushed before the first draw, because with no depth texture set the
    // size comes from it: 40 x 20 gives 1/40 and 1/20.
    ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    rig.Draw(decal);
    EXPECT_EQ(a.Own("rcpScreenSize"), (Float4{1.0f / 40, 1.0f / 20, 0, 0})) << "no depth: render target 0";
    // The size is written by hand: 8 x 4 gives 0.125 and 0.25. The 40 x 20 target is still pushed,
    // so this also shows that depth takes precedence.
    S_TEXTURE_BINDING depth = Keyed(1);
    depth.m_width = 8;
    depth.m_height = 4;
    decal->SetResource(8, &depth, nullptr);
    rig.Draw(decal);
    EXPECT_EQ(a.Own("rcpScreenSize"), (Float4{0.125f, 0.25f, 0, 0}));
    // Popped before the test gives up its reference, so the target is no longer current when it is
    // released.
    rig.gfx->PopRenderTargets(0);
    ReleaseRefLocked(target);
}

TEST(RippleShader, SequenceFrameAndControlAdvance) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float seconds, cycles, length, speed;
        std::uint32_t count, frame;
    } const cases[] = {
        {0.5f, 0, 60, 30, 4, 3},          // 15 mod 4
        {0.5f, 1e9f, 60, 30, 4, 3},       // past any i32: reduced before converting
        {-0.5f, 0, 60, 30, 4, 0},         // negative: 0
        {inf, 0, 60, 30, 4, 0},           // non-finite: 0
        {nan, 0, 60, 30, 4, 0},
        {0.5f, 0, 60, 30, 0, 0},          // no frames
    };
    // SequenceFrame is static and needs no rig. In the second case 1e9 * 60 * 30 is a multiple of
    // 4, so the expected frame is still 3.
    for (const Case& c : cases)
        EXPECT_EQ(CPhysicallyBasedRippleShader::SequenceFrame(c.seconds, c.cycles, c.length, c.speed, c.count), c.frame)
            << c.seconds << " " << c.cycles;

    ShaderRig rig;
    AccessoryShader a{rig};
    auto* ripple = MakeDeferred<CPhysicallyBasedRippleShader>(rig);
    a.shader = ripple;
    ASSERT_NE(ripple, nullptr);
    ripple->m_rateA = 1.0f;
    ripple->m_rateB = 2.0f;
    // Each call draws once and the control values carry over to the next call, so the order of the
    // four checks below matters.
    const auto step = [&](std::uint32_t mode, float w) {
        ripple->m_advanceMode = mode;
        a.SetGlobal(kTimer, {0, 0, 60, w});
        rig.Draw(ripple);
        return a.Own("wnCtrlParam");
    };
    EXPECT_EQ(step(0, 0.0f), (Float4{0, 1, 0, 0})) << "mode 0 with no step";
    EXPECT_EQ(step(1, 0.0f), (Float4{0, 1, 0, 0})) << "mode 1 with no step";
    // From (0, 0) mode 1 adds the full rates 1 and 2 although the step is 0.5; the check before it
    // shows that a zero step adds nothing.
    EXPECT_EQ(step(1, 0.5f), (Float4{1, 1, 2, 0})) << "mode 1 adds the rates once";
    // Continues from 1 and 2: mode 0 adds 0.5 * 1 and 0.5 * 2, giving 1.5 and 3.
    EXPECT_EQ(step(0, 0.5f), (Float4{1.5f, 1, 3, 0})) << "mode 0 scales by the step";
}

TEST(DeferredShadingShader, InverseMatricesOfTheView) {
    ShaderRig rig;
    AccessoryShader a{rig};
    auto* shading = MakeDeferred<CPhysicallyBasedDeferredShadingShader>(rig);
    a.shader = shading;
    ASSERT_NE(shading, nullptr);
    EXPECT_EQ(a.Index("mP2W"), 6u);
    S_CAMERA& camera = shading->m_stateManager->m_defaultCamera;
    // A diagonal matrix has the reciprocals as its inverse, so 2 and 4 must come back as 0.5 and
    // 0.25.
    camera.viewProjection = Matrix44{{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // A pure translation by (1, 2, 3); its inverse holds the negated values in row 3, so column 1
    // is -2.
    camera.rolledView = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
    rig.Draw(shading);
    EXPECT_EQ(shading->m_projectionToWorld.m[0][0], 0.5f);
    EXPECT_EQ(shading->m_projectionToWorld.m[1][1], 0.25f);
    EXPECT_EQ(shading->m_viewToWorld.m[3][1], -2.0f);
    EXPECT_EQ(a.Own("vAmbOccRat"), (Float4{1, 0, 1, 0})) << "the ambient constants come along";
}

} // namespace
