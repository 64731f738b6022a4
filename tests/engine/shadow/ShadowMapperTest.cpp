#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Surface.h"
#include "engine/shadow/ShadowMapper.h"
#include "tests/engine/shadow/ShadowMapperRig.h"

#include <gtest/gtest.h>

using namespace fzgl;
using shadowtest::MapperRig;
using shadowtest::OfOp;
using shadowtest::WordFloat;

namespace {

constexpr std::uint32_t kDepthCode = 78, kColorCode = 3;

struct BaseMapper : ::testing::Test {
    MapperRig r;
    ShadowMapperFits fits;
    CShadowMapper m{r.bias, &fits, nullptr};
    void SetUp() override {
        r.Attach(m);
        r.PushScreen();
    }
};

std::uint32_t PushClearFlags(const gfxtest::DecodedCommand& c) { return (c.words[1] >> 16) & 0xFF; }
std::uint32_t PushCount(const gfxtest::DecodedCommand& c) { return c.words[1] & 0xFF; }

TEST(ShadowMapKinds, FormatCodesMapToTheirKinds) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {34, 0}, {25, 1}, {60, 2}, {3, 3}, {77, 3}, {5, 5}, {78, 5}, {110, 5}, {6, 0x7FFFFFFF}, {111, 0x7FFFFFFF}};
    for (auto [code, kind] : cases) EXPECT_EQ(GetMapKind(code), kind) << code;
}

TEST(ShadowMapKinds, TargetSamplerWordKeepsFilterBitsAndSetsComparison) {
    // Only bits 11-15 of the high half survive: the mip filter goes, comparison comes.
    EXPECT_EQ(ShadowTargetSamplerWord(0x02110111ull, true), 0x00110111ull);
    EXPECT_EQ(ShadowTargetSamplerWord(0x1FFFFFFFFull, false), 0x1F800FF11ull);
    EXPECT_EQ(ShadowTargetSamplerWord(0, false), 0x11ull);
}

TEST_F(BaseMapper, AClearOnlyPassPushesAndPopsAtOnceAndDrawsNothing) {
    CDX11Texture* map = r.Target(128, 128, kDepthCode);
    ASSERT_TRUE(m.SetTarget(map, nullptr, 0));
    EXPECT_EQ(m.m_kind, 5u);
    EXPECT_EQ(m.m_maps[0], &map->m_binding);
    EXPECT_EQ(m.m_clearMask, 1u);
    const std::uint32_t* from = r.Mark();
    EXPECT_FALSE(m.BeginPass(r.gfx, 0));
    auto words = r.Since(from);
    auto pushes = OfOp(words, kGfxPushRenderTargets), pops = OfOp(words, kGfxPopRenderTargets);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(PushCount(pushes[0]), 0u) << "depth only";
    EXPECT_EQ(PushClearFlags(pushes[0]), 63u & ~15u);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].words[1], 0x40000000u);
    EXPECT_TRUE(OfOp(words, kGfxSetScissorEnable).empty());
    EXPECT_EQ(m.m_clearMask, 0u);
    from = r.Mark();
    EXPECT_FALSE(m.BeginPass(r.gfx, 0)) << "neither bit: nothing";
    EXPECT_EQ(r.Mark(), from);
}

TEST_F(BaseMapper, ADrawnDepthPassBiasesScissorsTheBorderAndEndPassPutsEverythingBack) {
    CDX11Texture* map = r.Target(128, 64, kDepthCode);
    ASSERT_TRUE(m.SetTarget(map, nullptr, 0));
    m.m_renderMask = 1;
    const S_RENDER_STATE_MIRROR before = r.gfx->m_states;
    const std::uint32_t* from = r.Mark();
    ASSERT_TRUE(m.BeginPass(r.gfx, 0));
    auto words = r.Since(from);
    EXPECT_EQ(m.m_clearMask, 1u) << "a drawn map is cleared again next frame";
    auto enable = OfOp(words, kGfxSetDepthBiasEnable);
    ASSERT_EQ(enable.size(), 1u);
    EXPECT_EQ(enable[0].High(), 1u);
    auto bias = OfOp(words, kGfxSetDepthBias);
    ASSERT_EQ(bias.size(), 1u);
    EXPECT_FLOAT_EQ(WordFloat(bias[0].words[1]), 0.0f) << "slope = sbias.y";
    EXPECT_FLOAT_EQ(WordFloat(bias[0].words[2]), 1.0f) << "constant = 2 x sbias.x";
    auto alpha = OfOp(words, kGfxSetAlphaFunc);
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0].High(), 4u | (204u << 8)) << "trunc(255 x 0.8)";
    EXPECT_EQ(r.gfx->m_states.colorWrite[0], 0u);
    EXPECT_EQ(r.gfx->m_states.scissorEnable, 1u);
    auto scissor = OfOp(words, kGfxSetScissorRect);
    ASSERT_EQ(scissor.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(scissor[0].words.begin() + 1, scissor[0].words.end()),
              (std::vector<std::uint32_t>{1, 1, 126, 62}));
    from = r.Mark();
    m.EndPass(r.gfx);
    words = r.Since(from);
    EXPECT_EQ(r.gfx->m_states.colorWrite[0], before.colorWrite[0]);
    EXPECT_EQ(r.gfx->m_states.alphaWrite[0], before.alphaWrite[0]);
    EXPECT_EQ(r.gfx->m_states.depthBiasEnable, before.depthBiasEnable);
    EXPECT_EQ(r.gfx->m_states.depthBias, before.depthBias);
    EXPECT_EQ(r.gfx->m_states.alphaFunc, before.alphaFunc);
    EXPECT_EQ(r.gfx->m_states.alphaRef, before.alphaRef);
    EXPECT_EQ(r.gfx->m_states.scissorEnable, 0u);
    auto pops = OfOp(words, kGfxPopRenderTargets);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].words[1], 0x40000000u);
}

TEST_F(BaseMapper, ADepthPassWithExtraTargetsWritesColourToEachAndPopsThemAll) {
    CDX11Texture* map = r.Target(128, 128, kDepthCode);
    CDX11Texture* extra[3] = {r.Target(128, 128, kColorCode), r.Target(128, 128, kColorCode),
                              r.Target(128, 128, kColorCode)};
    ASSERT_TRUE(m.SetTarget(map, nullptr, 0));
    ASSERT_TRUE(SetShadowMapperExtraTargets(&m, extra, 3));
    m.m_renderMask = 1;
    const std::uint32_t* from = r.Mark();
    ASSERT_TRUE(m.BeginPass(r.gfx, 0));
    auto pushes = OfOp(r.Since(from), kGfxPushRenderTargets);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(PushCount(pushes[0]), 3u);
    EXPECT_EQ(PushClearFlags(pushes[0]), 63u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.gfx->m_states.colorWrite[i], 7u) << i;
    from = r.Mark();
    m.EndPass(r.gfx);
    auto pops = OfOp(r.Since(from), kGfxPopRenderTargets);
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].words[1], 0x40000007u);
}

TEST_F(BaseMapper, AColourMapWithExtraTargetsClearsEachAloneFirst) {
    CDX11Texture* map = r.Target(64, 64, kColorCode);
    CDX11Texture* extra[2] = {r.Target(64, 64, kColorCode), r.Target(64, 64, kColorCode)};
    ASSERT_TRUE(m.SetTarget(map, nullptr, 0));
    ASSERT_TRUE(SetShadowMapperExtraTargets(&m, extra, 2));
    EXPECT_EQ(m.m_kind, 3u);
    const std::uint32_t* from = r.Mark();
    EXPECT_FALSE(m.BeginPass(r.gfx, 0)) << "clear only";
    auto words = r.Since(from);
    auto pushes = OfOp(words, kGfxPushRenderTargets);
    ASSERT_EQ(pushes.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PushCount(pushes[i]), 1u);
        EXPECT_EQ(PushClearFlags(pushes[i]), 15u);
        EXPECT_EQ(pushes[i].words[2], i == 0 ? 0xFFFFFFu : 0u);
    }
    EXPECT_EQ(PushCount(pushes[3]), 3u);
    EXPECT_EQ(PushClearFlags(pushes[3]), 63u & ~15u);
    auto pops = OfOp(words, kGfxPopRenderTargets);
    ASSERT_EQ(pops.size(), 4u);
    EXPECT_EQ(pops[3].words[1], 7u);
}

TEST_F(BaseMapper, NestedBeginsTouchTheContextOnceAndTheSlotHoldsTheMapperWhileOpen) {
    ASSERT_TRUE(m.SetTarget(r.Target(32, 32, kDepthCode), nullptr, 0));
    m.m_renderMask = 1;
    const std::uint32_t* from = r.Mark();
    ASSERT_TRUE(BeginShadowMapperPass(&m, r.gfx, 0));
    ASSERT_TRUE(BeginShadowMapperPass(&m, r.gfx, 0));
    EXPECT_EQ(r.active, &m);
    EXPECT_EQ(m.m_refCount, 3u);
    EndShadowMapperPass(&m, r.gfx);
    EXPECT_EQ(r.active, &m);
    EXPECT_TRUE(OfOp(r.Since(from), kGfxPopRenderTargets).empty());
    EndShadowMapperPass(&m, r.gfx);
    EXPECT_EQ(r.active, nullptr);
    EXPECT_EQ(m.m_refCount, 1u);
    auto words = r.Since(from);
    EXPECT_EQ(OfOp(words, kGfxPushRenderTargets).size(), 1u);
    EXPECT_EQ(OfOp(words, kGfxPopRenderTargets).size(), 1u);
}

TEST_F(BaseMapper, PassesRefuseWhatTheyCannotDraw) {
    EXPECT_FALSE(m.BeginPass(r.gfx, 0)) << "no target";
    ASSERT_TRUE(m.SetTarget(r.Target(32, 32, kDepthCode), nullptr, 0));
    EXPECT_FALSE(m.BeginPass(r.gfx, 1)) << "past passCount";
    m.m_arraySlice = 0;
    EXPECT_FALSE(m.BeginPass(r.gfx, 0)) << "a slice of a plain texture";
}

TEST_F(BaseMapper, TargetListsAndExtraTargetsRefuseWhatDoesNotFit) {
    CDX11Texture* mixed[2] = {r.Target(32, 32, kDepthCode), r.Target(32, 32, kColorCode)};
    EXPECT_FALSE(SetShadowMapperTargets(&m, mixed, nullptr, 2));
    EXPECT_EQ(m.m_targets[0], nullptr) << "nothing changed";
    CDX11Texture* extra[8] = {};
    for (auto& t : extra) t = r.Target(32, 32, kColorCode);
    EXPECT_FALSE(SetShadowMapperExtraTargets(&m, extra, 8));
    ASSERT_TRUE(SetShadowMapperExtraTargets(&m, extra, 2));
    CDX11Texture* other[2] = {extra[5], extra[6]};
    ASSERT_TRUE(SetShadowMapperExtraTargets(&m, other, 2));
    EXPECT_EQ(m.m_extraTargets[0], extra[0]) << "the same count keeps the old textures";
    ASSERT_TRUE(SetShadowMapperExtraTargets(&m, other, 1));
    EXPECT_EQ(m.m_extraTargets[0], extra[5]);
    EXPECT_EQ(m.m_extraTargets[1], nullptr);
}

TEST_F(BaseMapper, TheSecondExtraTargetFormReplacesEvenAtTheSameCountAndClearsTheRest) {
    CDX11Texture* extra[4] = {r.Target(32, 32, kColorCode), r.Target(32, 32, kColorCode),
                              r.Target(32, 32, kColorCode), r.Target(32, 32, kColorCode)};
    ASSERT_TRUE(SetShadowMapperExtraTargets(&m, extra, 3));
    CDX11Texture* other[3] = {extra[3], extra[2], extra[1]};
    ASSERT_TRUE(ReplaceShadowMapperExtraTargets(&m, other, 3));
    EXPECT_EQ(m.m_extraTargets[0], extra[3]) << "replaced although the count is the same";
    ASSERT_TRUE(ReplaceShadowMapperExtraTargets(&m, other, 1));
    EXPECT_EQ(m.m_extraTargetCount, 1u);
    for (std::uint32_t i = 1; i < CShadowMapper::kMaxExtraTargets; ++i) EXPECT_EQ(m.m_extraTargets[i], nullptr) << i;
    CDX11Texture* eight[8] = {};
    EXPECT_FALSE(ReplaceShadowMapperExtraTargets(&m, eight, 8));
    EXPECT_EQ(m.m_extraTargets[0], extra[3]) << "a refused list changes nothing";
}

TEST_F(BaseMapper, TheAuxiliaryTextureIsTheSmallestTheDeviceMakesAndIsMadeOnce) {
    EXPECT_FALSE(CreateShadowAuxiliaryTexture(&m, nullptr));
    ASSERT_TRUE(CreateShadowAuxiliaryTexture(&m, r.gfx));
    CDX11Texture* made = m.m_auxiliaryTexture;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_binding.m_width, 1u);
    EXPECT_EQ(made->m_binding.m_height, 1u);
    EXPECT_EQ(made->m_binding.m_samplerWord & 0xFFFF00FFull, 0x11ull) << "clamped, no comparison";
    ASSERT_TRUE(CreateShadowAuxiliaryTexture(&m, r.gfx));
    EXPECT_EQ(m.m_auxiliaryTexture, made);
}

TEST_F(BaseMapper, ArraySurfacesAddressingAndTheFitResolution) {
    CDX11Texture* array = r.gfx->CreateRenderTextureArray(16, 16, 3, 2, kColorCode, 0, 0, true);
    ASSERT_NE(array, nullptr);
    r.textures.push_back(array);
    const std::uint32_t mips = array->m_binding.MipCount();
    EXPECT_EQ(GetShadowTargetSurface(array, 1, 1), &array->m_surfaces[1 + 2 * mips]);
    EXPECT_EQ(GetShadowTargetSurface(array, 5, 0), nullptr) << "past the last slice";
    EXPECT_EQ(GetShadowTargetSurface(r.Target(16, 16, kColorCode), 0, 0), nullptr) << "a plain texture";
    S_TEXTURE_BINDING binding;
    binding.m_samplerWord = 0xABCD0000F123ull;
    SetShadowTargetAddressModes(&binding, 3, 4, 0x15);
    EXPECT_EQ(binding.m_samplerWord, 0xABCD0000F543ull) << "bits 12-15 and the high half kept";
    SetShadowFitResolution(&fits.directionalFit, 1022, 511);
    EXPECT_EQ(fits.directionalFit.resolutionX, 1022);
    EXPECT_EQ(fits.directionalFit.resolutionY, 511);
}

TEST_F(BaseMapper, DerivedSlopeBiasOnlyWithAPositiveScale) {
    ASSERT_TRUE(m.SetTarget(r.Target(32, 32, kDepthCode), nullptr, 0));
    SetShadowMapperBias(&m, 1.0f, 0.0015f, 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(GetShadowBias(m).x, 0.5f);
    m.m_depthParams[0].z = -0.01f;
    m.m_renderMask = 1;
    ASSERT_TRUE(m.BeginPass(r.gfx, 0));
    m.EndPass(r.gfx);
    EXPECT_FLOAT_EQ(GetShadowBias(m).y, 0.0015f) << "scale -1 keeps the renderer's value";
    m.m_slopeBiasScale = 0.5f;
    ASSERT_TRUE(m.BeginPass(r.gfx, 0));
    m.EndPass(r.gfx);
    EXPECT_FLOAT_EQ(GetShadowBias(m).y, 50.0f);
}

TEST_F(BaseMapper, LightSizeScalesTheAxesAroundTheLightDirection) {
    fits.setup.lightKind = kShadowLightDirectional;
    fits.setup.lightDirection = Vector4{0, -1, 0, 0};
    SetShadowMapperLightSize(&m, 2.0f);
    EXPECT_FLOAT_EQ(m.m_lightAxisU.x * m.m_lightAxisU.x + m.m_lightAxisU.y * m.m_lightAxisU.y +
                        m.m_lightAxisU.z * m.m_lightAxisU.z, 4.0f);
    EXPECT_FLOAT_EQ(m.m_lightAxisU.y, 0.0f);
    EXPECT_FLOAT_EQ(m.m_lightAxisV.y, 0.0f);
    EXPECT_FLOAT_EQ(m.m_lightVector.y, -1.0f);
}

}  // namespace

#include "engine/core/System.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/ShadowMapperFactory.h"

namespace {

TEST(ShadowMapperFactory, KindsMakeTheirMappersInOneBlockFreedThroughTheAllocator) {
    shadowtest::MapperRig r;
    IMemoryAllocator* heap = GetSystem()->m_allocator;
    for (std::uint32_t kind : {4u, 5u, 9u, 200u}) EXPECT_EQ(CreateShadowMapper(kind, heap), nullptr) << kind;
    EXPECT_EQ(CreateShadowMapper(0, nullptr), nullptr);
    for (std::uint32_t kind : {0u, 1u, 2u, 3u, 6u, 7u, 8u}) {
        CShadowMapper* m = CreateShadowMapper(kind, heap);
        ASSERT_NE(m, nullptr) << kind;
        EXPECT_EQ(m->m_refCount, 1u);
        ASSERT_NE(m->m_constantSet, nullptr);
        const Vector4 bias = GetShadowBias(*m);
        EXPECT_FLOAT_EQ(bias.x, 0.5f);
        EXPECT_FLOAT_EQ(bias.w, 0.8f);
        EXPECT_EQ(m->m_constantSet->GetConstantCount(), kind == 2 || kind == 3 ? 2u : 1u);
        EXPECT_EQ(m->m_passCount, kind == 2 || kind == 3 ? 6u : kind >= 6 ? 2u : 1u);
        ReleaseRefLocked(m);
    }
    CCascadeShadowMapper* c = CreateCascadeShadowMapper(heap);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->SetTarget(r.Target(256, 128, 78), nullptr, 0));
    EXPECT_EQ(c->m_cascadeRects[1].x, 129u);
    ReleaseRefLocked(c);
}

}  // namespace

#include <thread>

namespace {

TEST(ShadowMapperThreads, AnotherThreadIsRefusedWhileOneIsInsideAndTheSameThreadNests) {
    CShadowMapper m;
    ASSERT_TRUE(TryEnterShadowMapper(&m));
    ASSERT_TRUE(TryEnterShadowMapper(&m)) << "nested on the same thread";
    bool other = true;
    std::thread([&] { other = TryEnterShadowMapper(&m); }).join();
    EXPECT_FALSE(other);
    LeaveShadowMapper(&m);
    std::thread([&] { other = TryEnterShadowMapper(&m); }).join();
    EXPECT_FALSE(other) << "still inside once";
    LeaveShadowMapper(&m);
    std::thread([&] {
        other = TryEnterShadowMapper(&m);
        if (other) LeaveShadowMapper(&m);
    }).join();
    EXPECT_TRUE(other);
}

}  // namespace
