// Calm water: the texture loop picked from the split timer, the scrolled pair's transform
// from its cycle only when the cycle changes, the texture kinds, the slots after the water
// base's two and the references held.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/CalmWaterShader.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/TextureArray.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

// Builds a T whose parameter words are 0 except word 2, the texture kind. The default kind 4
// accepts textures of differing kinds, while 0 and 7 accept just their own.
template <class T>
T* MakeCalm(ShaderRig& rig, std::uint32_t kind = 4) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    shadertest::SetParameterWords(lib, {0, 0, kind, 0});
    return static_cast<T*>(rig.Make<T>(fixtures::WriteShaderLibrary(lib), &T::ConstantTable()));
}

// The pending texture of slot 2 (the shader's samplers take none) after one Apply.
template <class T>
const S_TEXTURE_BINDING* const* PendingAfterApply(T* w) {
    // The shader is still begun on return, so the caller has to call End. It does so after reading
    // the result, which is the shader's own array and not a copy.
    EXPECT_TRUE(w->Begin());
    w->m_flags |= kShaderFlagMapSamplers;
    w->Apply();
    return w->m_pendingTextures;
}

TEST(CalmWaterShader, TheLoopPicksItsTextureFromTheSplitTimer) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float rate;
        // x is the time inside the current timer cycle, y the number of finished cycles and z the
        // cycle length in seconds. At rate 0.25, two cycles of 3600 s and 1 s make 7201 s, or
        // 1800.25 loops. The split form reaches the same 0.25 without ever forming the large
        // product.
        shadertest::Float4 timer;
        // The index is u times the texture count, cut to a whole number: 0.6 x 8 = 4.8 gives 4. A
        // negative u keeps its sign and falls outside the array, so the slot stays empty instead
        // of wrapping round to a late texture.
        std::int32_t index; // -1: nothing bound
    };
    const Case cases[] = {
        // u = frac(0.6 + frac(7200) x 0) = 0.6 of 8: texture 4.
        {"rate 2 at 0.3 s", 2, {0.3f, 0, 3600, 0}, 4},
        // u = frac(0.25 + frac(900) x 2) = 0.25: texture 2.
        {"rate 0.25 at 1 s, two cycles done", 0.25f, {1, 2, 3600, 0}, 2},
        {"rate 0: the first texture for ever", 0, {0.3f, 5, 3600, 0}, 0},
        // u = -0.6: index -4.
        {"a negative rate", -2, {0.3f, 0, 3600, 0}, -1},
        {"a rate that is no number", nan, {0.3f, 0, 3600, 0}, -1},
        {"an infinite rate", std::numeric_limits<float>::infinity(), {0.3f, 0, 3600, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderRig rig;
        auto* w = MakeCalm<CCalmWaterShader>(rig);
        ASSERT_NE(w, nullptr);
        CTextureArray* array = CTextureArray::Create(rig.gfx, 8, 4, 4, 1, 0, 0, nullptr);
        ASSERT_NE(array, nullptr);
        // The shader takes a reference of its own, so the count goes from 1 to 2. Setting null
        // further down returns it, and the test then drops the one it got from Create.
        w->SetTextureArray(array);
        EXPECT_EQ(array->m_refCount, 2u);
        w->m_frameRate = c.rate;
        AccessoryShader{rig, w}.SetGlobal(kTimer, c.timer);
        const S_TEXTURE_BINDING* const* pending = PendingAfterApply(w);
        // Slot 2 is the first one after the water base's two, and it must hold the binding of
        // exactly the chosen texture.
        EXPECT_EQ(pending[2], c.index < 0 ? nullptr : &array->Get(c.index)->m_binding);
        w->End();
        w->SetTextureArray(nullptr);
        EXPECT_EQ(array->m_refCount, 1u) << "the shader's reference given back";
        ReleaseRefLocked(array);
    }
}

TEST(CalmWaterShader, WithoutAnArrayNothingIsBoundAndTheScaleStartsZero) {
    ShaderRig rig;
    auto* w = MakeCalm<CCalmWaterShader>(rig);
    ASSERT_NE(w, nullptr);
    shadertest::ExpectNear4(AccessoryShader::Get(w->m_constantSet, CCalmWaterShader::kScl), {0, 0, 0, 0}, 0, "cwScl");
    // A valid rate alone must not bind anything: the array is missing, so there is no texture to
    // index.
    w->m_frameRate = 2;
    EXPECT_EQ(PendingAfterApply(w)[2], nullptr);
    w->End();
    // Kind 4 accepts any texture, but a null array is still refused by both checks.
    EXPECT_FALSE(w->IsTextureArrayCompatible(nullptr));
    EXPECT_FALSE(w->AreTexturesCompatible(nullptr, 0, 0));
}

TEST(CalmWaterShader, TexturesMatchTheKindOfWordTwo) {
    ShaderRig rig;
    auto* seven = MakeCalm<CCalmWaterShader>(rig, 7);
    auto* any = MakeCalm<CCalmWaterShader>(rig, 4);
    auto* none = MakeCalm<CCalmWaterShader>(rig, 0);
    ASSERT_TRUE(seven && any && none);
    CTextureArray* array = CTextureArray::Create(rig.gfx, 2, 4, 4, 1, 0, 0, nullptr);
    ASSERT_NE(array, nullptr);
    // Texture 0 carries kind 7 in user chunk 3, texture 1 none (kind 0).
    const std::uint32_t kind7[3] = {3u | (2u << 16) | (1u << 24), 1, 7};
    // The chunk data is a local array that the binding merely points to, so it has to live as long
    // as the binding refers to it.
    array->Get(0)->m_binding.m_userChunks = kind7;
    // The last two arguments are texture indices, and both textures must match the shader's kind.
    // Naming texture 0 twice therefore tests a single texture.
    EXPECT_TRUE(seven->AreTexturesCompatible(array, 0, 0));
    EXPECT_FALSE(seven->AreTexturesCompatible(array, 0, 1));
    EXPECT_FALSE(seven->AreTexturesCompatible(array, 0, 2)) << "past the array: a missing texture, kind 0";
    EXPECT_TRUE(none->AreTexturesCompatible(array, 1, 2)) << "kind 0 and a missing texture";
    // The whole-array check needs every texture to match: texture 1 still has kind 0 here. Once it
    // carries kind 7 as well, the same call succeeds.
    EXPECT_FALSE(seven->IsTextureArrayCompatible(array));
    EXPECT_TRUE(any->IsTextureArrayCompatible(array));
    EXPECT_TRUE(any->AreTexturesCompatible(array, 0, 1));
    array->Get(1)->m_binding.m_userChunks = kind7;
    EXPECT_TRUE(seven->IsTextureArrayCompatible(array));
    // Both bindings let go of the local chunk before the array is released, so the release meets
    // no user chunks.
    array->Get(0)->m_binding.m_userChunks = nullptr;
    array->Get(1)->m_binding.m_userChunks = nullptr;
    ReleaseRefLocked(array);
}

TEST(CalmWaterShader2, TheScrollFollowsTheCycleOnlyWhenItChanges) {
    ShaderRig rig;
    auto* w = MakeCalm<CCalmWaterShader2>(rig);
    ASSERT_NE(w, nullptr);
    CShaderConstantSet* set = w->m_constantSet;
    // cwTrs holds (1 / tiling, p, -p, 0), with p the scroll phase. The default tiling of 100 gives
    // 0.01, and the default period of 0 means no scroll rather than a division by zero.
    shadertest::ExpectNear4(AccessoryShader::Get(set, CCalmWaterShader2::kTrs), {0.01f, 0, 0, 0}, 0, "cwTrs default");
    shadertest::ExpectNear4(AccessoryShader::Get(set, CCalmWaterShader2::kCyc), {100, 0, 0, 0}, 0, "cwCyc default");
    AccessoryShader a{rig, w};
    a.SetGlobal(kTimer, {0.5f, 3, 3600, 0});
    // The default cycle (100, 0) gives (0.01, 0, -0, 0): the default again, not rewritten.
    set->m_dirtyMask = 1ull << CCalmWaterShader2::kCyc;
    rig.Draw(w);
    EXPECT_FALSE(set->m_dirtyMask & (1ull << CCalmWaterShader2::kTrs)) << "cwTrs unchanged";
    // Period 4 s, tiling 50: p = frac(0.5 / 4 + frac(900) x 3) = 0.125.
    const float cycle[2] = {50, 4};
    // Setting the parameter marks the cycle dirty, which is what makes the next draw work out the
    // transform again. The first component becomes 1 / 50 = 0.02.
    SetShaderParamFloat2(set, CCalmWaterShader2::kCyc, cycle);
    rig.Draw(w);
    shadertest::ExpectNear4(AccessoryShader::Get(set, CCalmWaterShader2::kTrs), {0.02f, 0.125f, -0.125f, 0}, 1e-6f, "cwTrs");
    // A tiny cycle: tiling 0.001 and no scroll.
    const float tiny[2] = {1e-6f, -1e-6f};
    // A plain reciprocal of 1e-6 would be 1,000,000. A tiling this close to zero gives 0.001
    // instead, and a period this close to zero, here a negative one, counts as no scroll.
    SetShaderParamFloat2(set, CCalmWaterShader2::kCyc, tiny);
    rig.Draw(w);
    shadertest::ExpectNear4(AccessoryShader::Get(set, CCalmWaterShader2::kTrs), {0.001f, 0, 0, 0}, 0, "tiny cycle");
    // The timer alone moves nothing.
    set->m_dirtyMask = 0;
    // The dirty mask was cleared just before, so the cycle counts as unchanged in this draw
    // although the timer has moved on.
    a.SetGlobal(kTimer, {0.75f, 3, 3600, 0});
    rig.Draw(w);
    shadertest::ExpectNear4(AccessoryShader::Get(set, CCalmWaterShader2::kTrs), {0.001f, 0, 0, 0}, 0, "kept");
}

TEST(CalmWaterShader2, ThePairTakesTheSlotsAfterTheWaterAndIsReleasedOnce) {
    ShaderRig rig;
    auto* w = MakeCalm<CCalmWaterShader2>(rig, 0);
    ASSERT_NE(w, nullptr);
    CDX11Texture* t = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    CDX11Texture* u = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_TRUE(t && u);
    // The shader adds one reference to each texture, beside the one the test holds from creating
    // it.
    w->SetTextures(t, u);
    EXPECT_EQ(t->m_refCount, 2u);
    const S_TEXTURE_BINDING* const* pending = PendingAfterApply(w);
    EXPECT_EQ(pending[2], &t->m_binding);
    EXPECT_EQ(pending[3], &u->m_binding);
    w->End();
    EXPECT_TRUE(w->AreTexturesCompatible(t, u)) << "both of kind 0";
    // A null texture is refused here even by a shader of kind 0, unlike an index past the end of a
    // texture array, which counts as a missing texture of kind 0.
    EXPECT_FALSE(w->AreTexturesCompatible(t, nullptr));
    // Destroyed: each given back once.
    rig.shaders.pop_back();
    // The shader has just left the rig's list, so this call ends its life while the test still
    // holds both textures and can read their counts.
    w->Release();
    EXPECT_EQ(t->m_refCount, 1u);
    EXPECT_EQ(u->m_refCount, 1u);
    ReleaseRefLocked(t);
    ReleaseRefLocked(u);
}

} // namespace
