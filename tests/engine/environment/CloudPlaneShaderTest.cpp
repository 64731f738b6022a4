// The cloud plane's shader on recorded command words: the plane's values as parameters,
// one indexed strip over the whole grid, nothing without cover or density, and a
// one-layer plane leaving layer 1's entries as they were.
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/CloudPlane.h"
#include "engine/environment/CloudPlaneShader.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

// Member order matters: a is built from rig, and heap works inside memory, so both are declared
// after what they use and destroyed before it. Planes made here have to be released while this
// object lives, since their blocks come from heap.
struct CloudShaderRig {
    ShaderRig rig;
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1u << 20);
    CSafeMemoryAllocator heap;
    CDX11Texture* density = nullptr;
    AccessoryShader a{rig, nullptr};
    CCloudPlaneShader* shader = nullptr;

    CloudShaderRig() {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        density = rig.gfx->CreateShaderTexture(8, 8, 1, 0, 0);
        fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{128, 0, 1, 0, "sDensity"}});
        shadertest::SetParameterWords(lib, std::vector<std::uint32_t>(4, 0));
        a.shader = rig.Make<CCloudPlaneShader>(fixtures::WriteShaderLibrary(lib), &CCloudPlaneShader::ConstantTable());
        shader = static_cast<CCloudPlaneShader*>(a.shader);
    }
    ~CloudShaderRig() {
        if (density) ReleaseRefLocked(density);
    }
    CCloudPlane* Plane(std::uint32_t layers, CDX11Texture* texture) {
        // 16 cells of 4000 give an extent of 64000 per axis, and the origin at -32000 centres the
        // grid on zero. The caller owns the returned reference.
        const S_CLOUD_PLANE_RECORD r{16, 16, layers, 80000.0f, -32000.0f, -32000.0f, 4000.0f, 4000.0f};
        return CCloudPlane::Create(r, texture, rig.gfx, &heap);
    }
    std::vector<gfxtest::DecodedCommand> Draw(const CCloudPlane& plane) {
        // An ASSERT would return without a value, which a non-void method does not allow, so this
        // is an EXPECT.
        EXPECT_TRUE(shader->BeginClouds());
        // Marking between BeginClouds and Draw keeps the commands of the Begin and End calls out
        // of the result.
        const std::uint32_t* from = rig.Mark();
        shader->Draw(plane);
        auto words = rig.Since(from);
        shader->EndClouds();
        return words;
    }
};

TEST(CloudPlaneShader, DrawsTheWholeGridWithThePlanesValues) {
    CloudShaderRig r;
    ASSERT_NE(r.shader, nullptr);
    ASSERT_NE(r.density, nullptr);
    shadertest::ExpectNear4(r.a.Own("vCloudColour"), {1, 1, 1, 1}, 0, "white by default");
    CCloudPlane* plane = r.Plane(2, r.density);
    ASSERT_NE(plane, nullptr);
    plane->SetHeight(15000.0f);
    plane->SetLayer(0, 2.0f, 3.0f, 0, 128);
    plane->SetLayer(1, 5.0f, 7.0f, 1, 128);
    plane->m_layers[1].offsetU = 0.25f;
    plane->m_coverage = 0.4f;
    const auto words = r.Draw(*plane);
    const auto draws = shadertest::OfOp(words, kGfxDrawIndexed);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].High(), 4u) << "a strip";
    // Each of the 16 rows takes 2 x 17 indices, 544 in all, and the 15 joins between rows add 2
    // each: 544 + 30 = 574.
    EXPECT_EQ(draws[0].words[2], 574u);
    shadertest::ExpectNear4(r.a.Own("vCloudExtent"), {64000, 64000, -32000, -32000}, 0, "extent and origin");
    // The first value is 1 over the plane size 80000 squared; the last is the crest, 15000 + 0.12
    // x 80000 = 24600.
    shadertest::ExpectNear4(r.a.Own("vCloudCurve"),
                            {1.0f / 6.4e9f, 0.4f, plane->m_curveFactor, 15000.0f + 9600.0f}, 1e-6f, "curve");
    shadertest::ExpectNear4(r.a.Own("vCloudFade"), {10000, 0.02f, 1.0f / 5000.0f, 1}, 1e-9f, "fade");
    shadertest::ExpectNear4(r.a.Own("vCloudLayerScale"), {2 / 64000.0f, 3 / 64000.0f, 5 / 64000.0f, 7 / 64000.0f},
                            1e-10f, "tiling over extent");
    // Tiling fills entries 0 to 3 of the block, two per layer, and offsets follow, so entry 2 is
    // layer 1's U tiling and entry 6 its U offset.
    EXPECT_EQ(r.shader->m_layerBlock[2], 5.0f);
    EXPECT_EQ(r.shader->m_layerBlock[6], 0.25f);

    // A one-layer plane writes layer 0 only: layer 1's tiling stays from the last draw.
    CCloudPlane* single = r.Plane(1, r.density);
    ASSERT_NE(single, nullptr);
    single->SetLayer(0, 9.0f, 9.0f, 0, 128);
    r.Draw(*single);
    EXPECT_EQ(r.shader->m_layerBlock[0], 9.0f);
    EXPECT_EQ(r.shader->m_layerBlock[2], 5.0f);
    EXPECT_EQ(r.shader->m_layerBlock[6], 0.25f);

    // No cover, or no density texture: nothing is drawn.
    plane->m_coverage = 0.0f;
    EXPECT_TRUE(shadertest::OfOp(r.Draw(*plane), kGfxDrawIndexed).empty());
    // This plane keeps its starting cover of 1, so the null texture alone is what stops the draw.
    CCloudPlane* bare = r.Plane(2, nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(shadertest::OfOp(r.Draw(*bare), kGfxDrawIndexed).empty());
    ReleaseRefLocked(plane);
    ReleaseRefLocked(single);
    ReleaseRefLocked(bare);
    EXPECT_EQ(r.heap.CountUsedBlocks(), 0u);
}

TEST(CloudPlaneShader, ParameterSetsMatchOnAllFourWords) {
    CloudShaderRig r;
    ASSERT_NE(r.shader, nullptr);
    std::uint8_t a[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}, b[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    EXPECT_TRUE(r.shader->MatchesParameterSet(a, b));
    b[12] = 5;
    EXPECT_FALSE(r.shader->MatchesParameterSet(a, b));
    // Byte 12 is put back first so that the second word is the sole difference. A compare of the
    // last word alone would pass the check above and fail the next one.
    b[12] = 4;
    b[4] = 0;
    EXPECT_FALSE(r.shader->MatchesParameterSet(a, b));
}

} // namespace
