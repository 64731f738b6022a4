// The cluster count overlays on recorded words: tile counts from the viewport and the
// record's tile size, the list buffer bound at the record's register and unbound at the
// end, the overlay's starting values, and which record words take part in a match.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "game/render/ClusterCountShaders.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::OfOp;
using shadertest::ShaderRig;

// Builds a shader library whose parameter record is exactly the given words, then lets the rig
// create a T from it with T's own constant table. The cast is unchecked and the result can be
// null, so callers assert it before use.
template <class T>
T* MakeCount(ShaderRig& rig, std::vector<std::uint32_t> words) {
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library({});
    shadertest::SetParameterWords(lib, words);
    return static_cast<T*>(rig.Make<T>(fixtures::WriteShaderLibrary(lib), T::ConstantTable()));
}

// Copies the first eight bytes of the constant's stored value, which hold the two counts as signed
// integers, across then down.
std::array<std::int32_t, 2> Tiles(const CShaderConstantSet* set) {
    std::array<std::int32_t, 2> t{};
    std::memcpy(t.data(), set->Slot(kCountClusterNum)->value.bytes, 8);
    return t;
}

TEST(ClusterCountShaders, TileCountsRoundUpAndATileOfZeroDrawsNothing) {
    struct Case {
        std::uint32_t width, height;
        std::uint32_t tile;
        std::int32_t across, down;
        bool drawn;
    };
    // At 64 pixels a tile, 1280 / 64 is exactly 20 while 720 / 64 = 11.25 counts as 12, and one
    // more column of pixels makes 21. The last tile size has only its top bit set, which is
    // negative when read as signed, and is expected to draw nothing, just as 0 does.
    for (const Case& c : {Case{1280, 720, 64, 20, 12, true}, Case{1281, 721, 64, 21, 12, true},
                          Case{1, 1, 64, 1, 1, true}, Case{1280, 720, 0, 0, 0, false},
                          Case{1280, 720, 0x80000000u, 0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.tile));
        ShaderRig rig;
        auto* shader = MakeCount<CClusterLightCountShader>(rig, {c.tile, 0, 0, 0, 7});
        ASSERT_NE(shader, nullptr);
        CDX11Buffer list;
        // The buffer lives on the stack, so the test holds one reference itself and the count
        // never falls to zero when the shader lets go.
        list.m_refCount = 1;
        shader->SetListBuffer(&list);
        EXPECT_EQ(list.m_refCount, 2u);
        CDX11Texture* target = rig.gfx->CreateRenderTexture(c.width, c.height, 1, 0, 0, 1);
        ASSERT_NE(target, nullptr);
        // The case's width and height reach the shader only through this target, so it has to be
        // pushed before the draw.
        ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
        // A value no case expects, so that a skipped write can be told from a written zero.
        const std::uint32_t before[2] = {5, 5};
        SetShaderParamDwords(shader->m_constantSet, kCountClusterNum, 0, 2, before);
        const auto words = rig.Draw(shader);
        const auto buffers = OfOp(words, kGfxSetBufferResource);
        if (!c.drawn) {
            EXPECT_EQ(Tiles(shader->m_constantSet), (std::array<std::int32_t, 2>{5, 5})) << "no count written";
            // Only the end's unbinding.
            ASSERT_EQ(buffers.size(), 1u);
            EXPECT_EQ(buffers[0].Operand64(1), 0u);
        } else {
            EXPECT_EQ(Tiles(shader->m_constantSet), (std::array<std::int32_t, 2>{c.across, c.down}));
            ASSERT_EQ(buffers.size(), 2u);
            // The high half packs the register from bit 8 upwards over the stage in the low byte,
            // so register 7 gives 0x704.
            EXPECT_EQ(buffers[0].High(), (7u << 8) | 4u) << "pixel stage, the register of word 4";
            EXPECT_EQ(buffers[0].Operand64(1), reinterpret_cast<std::uintptr_t>(&list));
            EXPECT_EQ(buffers[1].High(), (7u << 8) | 4u);
            EXPECT_EQ(buffers[1].Operand64(1), 0u);
        }
        // The list is declared after the rig and so destroyed before it; the shader must drop its
        // pointer first.
        shader->SetListBuffer(nullptr);
        EXPECT_EQ(list.m_refCount, 1u);
        rig.gfx->PopRenderTargets(0);
        fzgl::ReleaseRefLocked(target);
    }
}

TEST(ClusterCountShaders, SetupGivesTheOverlayItsColoursAndCeiling) {
    ShaderRig rig;
    // The light record carries its list register in word 4, the decal record in word 3, hence the
    // different lengths.
    auto* light = MakeCount<CClusterLightCountShader>(rig, {64, 0, 0, 0, 5});
    auto* decal = MakeCount<CClusterDecalCountShader>(rig, {64, 0, 0, 6});
    ASSERT_TRUE(light && decal);
    for (CShader* s : {static_cast<CShader*>(light), static_cast<CShader*>(decal)}) {
        const CShaderConstantSet* set = s->m_constantSet;
        EXPECT_EQ(shadertest::AccessoryShader::Get(set, kCountEmptyCol), (shadertest::Float4{0, 0, 1, 0.3f}));
        EXPECT_EQ(shadertest::AccessoryShader::Get(set, kCountMinCol), (shadertest::Float4{0, 1, 0, 0.5f}));
        EXPECT_EQ(shadertest::AccessoryShader::Get(set, kCountMaxCol), (shadertest::Float4{1, 0, 0, 0.9f}));
        std::int32_t ceiling = 0;
        std::memcpy(&ceiling, set->Slot(kCountNumCeil)->value.bytes, 4);
        EXPECT_EQ(ceiling, 10);
    }
    // The two tables name the ceiling differently but must keep it at the same index, since one
    // enumerator addresses both.
    EXPECT_EQ(CShaderConstantTable::FindIndex(light->m_constantSet->m_table, "nLitNumCeil"), std::uint32_t{kCountNumCeil});
    EXPECT_EQ(CShaderConstantTable::FindIndex(decal->m_constantSet->m_table, "nDclNumCeil"), std::uint32_t{kCountNumCeil});
    // The decal overlay's list buffer is named by word 3.
    CDX11Texture* target = rig.gfx->CreateRenderTexture(64, 64, 1, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));
    // No list was set on this shader, so only the stage and register are checked, not the address.
    const auto buffers = OfOp(rig.Draw(decal), kGfxSetBufferResource);
    ASSERT_FALSE(buffers.empty());
    EXPECT_EQ(buffers[0].High(), (6u << 8) | 4u);
    rig.gfx->PopRenderTargets(0);
    fzgl::ReleaseRefLocked(target);
}

TEST(ClusterCountShaders, LightsCompareFiveWordsAndDecalsFour) {
    ShaderRig rig;
    auto* light = MakeCount<CClusterLightCountShader>(rig, {64, 0, 0, 0, 0});
    auto* decal = MakeCount<CClusterDecalCountShader>(rig, {64, 0, 0, 0, 0});
    ASSERT_TRUE(light && decal);
    // The records differ only in their last word, at byte 16, which lies inside the lights' 20
    // bytes and just past the decals' 16.
    std::uint32_t a[5] = {64, 1, 2, 3, 4}, b[5] = {64, 1, 2, 3, 9};
    const auto* pa = reinterpret_cast<const std::uint8_t*>(a);
    const auto* pb = reinterpret_cast<const std::uint8_t*>(b);
    EXPECT_FALSE(light->MatchesParameterSet(pa, pb)) << "word 4 differs";
    EXPECT_TRUE(decal->MatchesParameterSet(pa, pb)) << "a fifth word is not the decals'";
    b[4] = 4;
    // With word 4 equal again, word 2 now differs (2 against 0), which is within both lengths.
    b[2] = 0;
    EXPECT_FALSE(light->MatchesParameterSet(pa, pb));
    EXPECT_FALSE(decal->MatchesParameterSet(pa, pb));
}

} // namespace
