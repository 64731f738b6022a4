// Water shaders: the Fresnel and colour steps from the inputs that changed (the state
// manager's among them), their edge values, the reflection texture's scale from its user
// data, the water slots kept inside the sixteen, and stream water's scroll.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/TextureArray.h"
#include "engine/shader/WaterShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstring>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// Makes a water shader of type T whose four parameter words are 0, refraction, 4 and 0. The tests
// see word 0 take a record entry's second field, word 1 choose refraction mode, word 2 name the
// flow textures' kind (4 accepts any) and word 3 tell whether the reflection scale differs from 1.
// A null result stays null through the cast, so callers assert before they use it.
template <class T = CWaterShaderBase>
T* MakeWater(ShaderRig& rig, std::uint32_t refraction = 0, std::uint16_t extraSlots = 0) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    // The water textures start at this slot: with 14, the reflection texture is expected in slot
    // 14.
    lib.samplerTables[0].extraSlots = extraSlots;
    shadertest::SetParameterWords(lib, {0, refraction, 4, 0});
    return static_cast<T*>(rig.Make<T>(fixtures::WriteShaderLibrary(lib), &T::ConstantTable()));
}

// Material (1, 1, 1, 0.5), one white sun straight down, ambient 0.5, the camera looking
// straight down from above.
struct WaterScene {
    S_DIRECTIONAL_LIGHT sun{{0, -1, 0, 0}, {1, 1, 1, 1}};
    S_SCENE_VIEW_BLOCK block;
    S_CAMERA camera;

    void Install(CShader* s, float alpha = 0.5f, bool lit = true) {
        // The count alone switches the sun off; the light's pointer is set either way.
        block.m_lightCounts[kLightDirectional] = lit ? 1 : 0;
        block.m_lights[kLightDirectional] = &sun;
        block.m_ambient = lit ? Vector4{0.5f, 0.5f, 0.5f, 1} : Vector4{0, 0, 0, 0};
        camera.eye = Vector4{0, 1, 0, 1};
        camera.target = Vector4{0, 0, 0, 1};
        block.m_camera = &camera;
        s->m_stateManager->SetSceneContext(&block);
        // The default camera gets the same values, so the view direction does not depend on which
        // of the two cameras the shader reads.
        s->m_stateManager->m_defaultCamera = camera;
        const float diffuse[4] = {1, 1, 1, alpha};
        SetConstantVectorCached(s->m_stateManager->Set(kSetMaterial), kDiff, diffuse);
    }
};

Float4 Own(const CShader* s, std::uint32_t i) { return AccessoryShader::Get(s->m_constantSet, i); }

TEST(WaterShader, FresnelTermsFollowTheIndexOnlyWhenItsInputsChange) {
    ShaderRig rig;
    for (const std::uint32_t mode : {0u, 1u}) {
        CWaterShaderBase* w = MakeWater(rig, mode);
        ASSERT_NE(w, nullptr);
        rig.Draw(w);
        // ((1.33299 - 1) / 2.33299)^2 = 0.0203721.
        const float wTerm = mode ? 3 / 3.99897f : 1;
        shadertest::ExpectNear4(Own(w, CWaterShaderBase::kF0), {0.0203721f, 0.0203721f, 0.0203721f, wTerm}, 1e-6f, "F0");
        shadertest::ExpectNear4(Own(w, CWaterShaderBase::kF1), {0.9796279f, 0.9796279f, 0.9796279f, 1 - wTerm}, 1e-6f, "F1");
    }
    CWaterShaderBase* w = MakeWater(rig);
    ASSERT_NE(w, nullptr);
    rig.Draw(w);
    // Drops the marks left so far, so that a recompute below can come only from what is marked
    // after this line.
    w->m_constantSet->m_dirtyMask = 0;
    const float red[3] = {1, 0, 0};
    // Red has no green, so the second component of F0 shows whether the terms were worked out
    // again: 0.0203721 is the old result, 0 the new one.
    SetShaderParamFloat3(w->m_constantSet, CWaterShaderBase::kRfCol, red);
    w->Apply();
    EXPECT_NEAR(Own(w, CWaterShaderBase::kF0)[1], 0.0203721f, 1e-6f) << "the colour alone recomputes nothing";
    // The index keeps its value and is only marked. The mark is what triggers the work, which then
    // also picks up the colour set earlier.
    w->m_constantSet->MarkDirty(CWaterShaderBase::kRfIdx);
    w->Apply();
    EXPECT_EQ(Own(w, CWaterShaderBase::kF0)[1], 0.0f) << "now it takes effect";
}

TEST(WaterShader, ColourTermsFromTheMaterialLightsAndDepth) {
    ShaderRig rig;
    CWaterShaderBase* w = MakeWater(rig);
    ASSERT_NE(w, nullptr);
    WaterScene scene;
    scene.Install(w);
    rig.Draw(w);
    // k = ln 0.5 x -0.5 = 0.3465736; r = k / (k + c); sun at cosine 1: T = 0.9796279;
    // q = 1/2 for a camera looking straight down; a = 0.8267001 x 0.5.
    shadertest::ExpectNear4(Own(w, CWaterShaderBase::kCol0), {0.9744486f, 0.9763844f, 0.9770314f, 0}, 2e-6f, "col0");
    // In red r = 0.994713. The col0 above is T x r = 0.9796279 x 0.994713 = 0.9744486, and col1 is
    // a x q x r = 0.41335 x 0.5 x 0.994713 = 0.2055823.
    shadertest::ExpectNear4(Own(w, CWaterShaderBase::kCol1), {0.2055823f, 0.2059907f, 0.2061272f, 1}, 2e-6f, "col1");
    // The colour channels are col1 x 0.5^(1 / r): in red 0.2055823 x 0.498161 = 0.1024132.
    shadertest::ExpectNear4(Own(w, CWaterShaderBase::kCol2), {0.1024132f, 0.1027585f, 0.1028739f, -0.7903619f}, 2e-6f, "col2");
    // The colour channels are -0.5 / r: in red -0.5 / 0.994713 = -0.5026575.
    shadertest::ExpectNear4(Own(w, CWaterShaderBase::kFad), {-0.5026575f, -0.5016609f, -0.5013288f, 1}, 2e-6f, "fad");

    // Alpha 0, or depth 0: k = 0 and every colour term is 0.
    for (const bool zeroDepth : {false, true}) {
        // A new shader for each edge, so no term of an earlier draw can be mistaken for a fresh
        // result.
        CWaterShaderBase* z = MakeWater(rig);
        ASSERT_NE(z, nullptr);
        // ln 0 is not finite, so alpha 0 cannot simply go through the formula for k.
        scene.Install(z, zeroDepth ? 0.5f : 0.0f);
        if (zeroDepth) SetShaderParamFloat(z->m_constantSet, CWaterShaderBase::kDep, 0);
        rig.Draw(z);
        for (int c = 0; c < 3; ++c) {
            // The comparison is exact, and a NaN would fail it too, since NaN equals nothing.
            EXPECT_EQ(Own(z, CWaterShaderBase::kCol0)[c], 0.0f) << zeroDepth;
            EXPECT_EQ(Own(z, CWaterShaderBase::kCol1)[c], 0.0f) << zeroDepth;
        }
    }
    // No light at all in refraction mode: the shares of an empty sum are the stand-in.
    CWaterShaderBase* dark = MakeWater(rig, 1);
    ASSERT_NE(dark, nullptr);
    scene.Install(dark, 0.5f, false);
    rig.Draw(dark);
    // The lowest finite float. Dividing the empty sum by itself, 0 / 0, would give NaN instead.
    EXPECT_EQ(Own(dark, CWaterShaderBase::kFDif)[0], -3.4028235e38f);
    EXPECT_EQ(Own(dark, CWaterShaderBase::kFAmb)[2], -3.4028235e38f);
    EXPECT_FLOAT_EQ(Own(dark, CWaterShaderBase::kFad)[3], 10000.0f) << "no sun: 1 / 0.0001";
}

TEST(WaterShader, TheReflectionTexturesScaleComesFromItsUserData) {
    ShaderRig rig;
    CWaterShaderBase* w = MakeWater(rig);
    ASSERT_NE(w, nullptr);
    // One user chunk: the low bits of the first word hold the chunk number, 0 for the scale and 3
    // for the kind further down, and the third word is the value. The float's bits are copied as
    // they are; a conversion to integer would turn 2.5 into 2.
    const auto chunk = [](float scale) {
        std::uint32_t bits;
        std::memcpy(&bits, &scale, 4);
        return std::array<std::uint32_t, 3>{(2u << 16) | (1u << 24), 1, bits};
    };
    shadertest::CountedOwner owner;
    for (const auto& [scale, word] : {std::pair{1.0f, 0u}, {2.5f, 1u}}) {
        const auto words = chunk(scale);
        S_TEXTURE_BINDING texture;
        texture.m_userChunks = words.data();
        EXPECT_EQ(GetTextureWaterScale(&texture), scale);
        w->SetResourceEx(CWaterShaderBase::kReflectionResource, &texture, &owner, 0);
        EXPECT_EQ(w->m_reflectionScale, scale);
        EXPECT_EQ(ParameterBlockWord(w, w->m_desiredParameters, 3), word) << scale;
    }
    // Two installs leave one reference, because replacing the texture gives back the reference
    // taken for the one before.
    EXPECT_EQ(owner.m_refCount, 1u);
    S_TEXTURE_BINDING plain;
    EXPECT_EQ(GetTextureWaterScale(&plain), 1.0f) << "no chunk 0";
    EXPECT_EQ(GetTextureWaterKind(&plain), 0);
    const std::uint32_t kind[3] = {3u | (2u << 16) | (1u << 24), 1, 7};
    plain.m_userChunks = kind;
    EXPECT_EQ(GetTextureWaterKind(&plain), 7);
    w->SetResourceEx(CWaterShaderBase::kReflectionResource, nullptr, nullptr, 0);
    EXPECT_EQ(owner.m_refCount, 0u);

    // The index passed to SetWaterFromRecord picks the entry. Its first field is the scale, where
    // 0 means none, and its second goes to parameter word 0: entry 1 gives scale 1.5 and word 2.
    const S_WATER_RECORD_ENTRY record[2] = {{0, 3, {}}, {1.5f, 2, {}}};
    w->SetWaterFromRecord(record, 1);
    EXPECT_EQ(w->m_reflectionScale, 1.5f);
    EXPECT_EQ(ParameterBlockWord(w, w->m_desiredParameters, 0), 2u);
    w->SetWaterFromRecord(record, 0);
    EXPECT_EQ(w->m_reflectionScale, 1.0f) << "no scale: 1";
    EXPECT_EQ(ParameterBlockWord(w, w->m_desiredParameters, 3), 0u);

    // The texture goes on through the stage's binding, a null record's too (with none).
    struct Call {
        CWaterShaderBase* shader;
        const S_WATER_RECORD_ENTRY* record;
        std::uint32_t i;
    };
    // Static, because the lambda below captures nothing and could not reach a local vector. It
    // therefore survives a repeated run in the same process and is cleared first.
    static std::vector<Call> calls;
    calls.clear();
    InstallWaterTextureBinding([](CWaterShaderBase* s, const S_WATER_RECORD_ENTRY* r, std::uint32_t i) {
        calls.push_back({s, r, i});
    });
    w->SetWaterFromRecord(record, 1);
    w->SetWaterFromRecord(nullptr, 5);
    EXPECT_EQ(w->m_reflectionScale, 1.5f) << "a null record keeps the scale";
    // The binding is not tied to one shader, so it is taken out before the test ends. The call
    // after this must go unrecorded, which keeps the count at 2.
    InstallWaterTextureBinding(nullptr);
    w->SetWaterFromRecord(record, 1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].shader == w && calls[0].record == record && calls[0].i == 1u);
    EXPECT_TRUE(calls[1].shader == w && calls[1].record == nullptr && calls[1].i == 5u);
}

TEST(WaterShader, WaterSlotsStayInsideTheSixteen) {
    // 14 and 15 are the last slots that exist. For 16 and 40 the comparison below matches no slot,
    // so the reflection texture must appear in none of the sixteen.
    for (const std::uint16_t extra : {0, 14, 15, 16, 40}) {
        ShaderRig rig;
        CStreamWaterShader* w = MakeWater<CStreamWaterShader>(rig, 0, extra);
        ASSERT_NE(w, nullptr);
        S_TEXTURE_BINDING reflection;
        w->SetResourceEx(CWaterShaderBase::kReflectionResource, &reflection, nullptr, 0);
        CDX11Texture* flow = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
        ASSERT_NE(flow, nullptr);
        w->SetFlowTextures(flow, flow);
        ASSERT_TRUE(w->Begin());
        // Raised after Begin and before Apply, so that Apply runs with it set.
        w->m_flags |= kShaderFlagMapSamplers;
        w->Apply();
        const std::uint32_t s = extra;
        for (std::uint32_t slot = 0; slot < 16; ++slot) {
            const bool isReflection = w->m_pendingTextures[slot] == &reflection;
            EXPECT_EQ(isReflection, slot == s) << "extra " << extra << " slot " << slot;
        }
        w->End();
        // Gives back the test's own reference from CreateShaderTexture, after End has closed the
        // use of the shader.
        ReleaseRefLocked(flow);
    }
}

TEST(WaterShader, FlowTexturesMatchTheKindOfWordTwo) {
    ShaderRig rig;
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    // MakeWater fixes word 2 at 4, which accepts any kind, so this test writes its own parameter
    // set with 7 there.
    lib.parameterSetSize = 16;
    lib.parameterSets = {fixtures::Bytes{0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}};
    auto* w = static_cast<CStreamWaterShader*>(
        rig.Make<CStreamWaterShader>(fixtures::WriteShaderLibrary(lib), &CStreamWaterShader::ConstantTable()));
    ASSERT_NE(w, nullptr);
    CTextureArray* array = CTextureArray::Create(rig.gfx, 2, 4, 4, 1, 0, 0, nullptr);
    ASSERT_NE(array, nullptr);
    // Texture 0 carries kind 7 in user chunk 3, texture 1 none.
    const std::uint32_t kind7[3] = {3u | (2u << 16) | (1u << 24), 1, 7};
    array->Get(0)->m_binding.m_userChunks = kind7;
    EXPECT_TRUE(w->AreFlowTexturesCompatible(array, 0, 0));
    // One texture of the wrong kind is enough to refuse the pair, even though the first matches.
    EXPECT_FALSE(w->AreFlowTexturesCompatible(array, 0, 1)) << "kind 0 is not word 2's 7";
    EXPECT_FALSE(w->AreFlowTexturesCompatible(array, 0, 2)) << "past the array";
    EXPECT_FALSE(w->AreFlowTexturesCompatible(nullptr, 0, 0));
    // The chunk words are a local array of this test, so the pointer is removed before the array
    // object is released.
    array->Get(0)->m_binding.m_userChunks = nullptr;
    ReleaseRefLocked(array);
    CStreamWaterShader* any = MakeWater<CStreamWaterShader>(rig);
    ASSERT_NE(any, nullptr);
    CDX11Texture* plain = rig.gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(any->AreFlowTexturesCompatible(plain, plain)) << "word 2 is 4: any kind";
    // Accepting any kind still requires both textures to be present.
    EXPECT_FALSE(any->AreFlowTexturesCompatible(plain, nullptr));
    ReleaseRefLocked(plain);
}

TEST(WaterShader, StreamScrollComesFromTheSpeedWhenItChanges) {
    ShaderRig rig;
    CStreamWaterShader* w = MakeWater<CStreamWaterShader>(rig);
    ASSERT_NE(w, nullptr);
    AccessoryShader a{rig, w};
    a.SetGlobal(kTimer, {0.5f, 2, 10, 0});
    const float speed[4] = {1, 2, 0.25f, 0.5f};
    // The first two numbers pass to the result unchanged; the last two are the scroll rates for z
    // and w.
    SetConstantVectorCached(w->m_constantSet, CStreamWaterShader::kSpd, speed);
    rig.Draw(w);
    // z = frac(0.5 x 0.25 + frac(2.5) x 2) = 0.125; w = frac(0.25 + frac(5) x 2) = 0.25.
    shadertest::ExpectNear4(Own(w, CStreamWaterShader::kTrs), {1, 2, 0.125f, 0.25f}, 1e-6f, "swTrs");
    w->m_constantSet->m_dirtyMask = 0;
    a.SetGlobal(kTimer, {0.75f, 3, 10, 0});
    rig.Draw(w);
    // Tolerance 0: the old values must remain bit for bit. A recompute with the new timer would
    // have moved z to 0.6875.
    shadertest::ExpectNear4(Own(w, CStreamWaterShader::kTrs), {1, 2, 0.125f, 0.25f}, 0, "the timer alone keeps it");
    w->m_constantSet->MarkDirty(CStreamWaterShader::kSpd);
    rig.Draw(w);
    EXPECT_FLOAT_EQ(Own(w, CStreamWaterShader::kTrs)[2], 0.6875f) << "0.1875 + 0.5 x 3, fraction";
}

} // namespace
