// Waving vegetation: the vertex terms from the trunk, leaf, texture and wind inputs in
// each mode, the global phase from the engine timer, one wave set shared by reference,
// the shadow-map form that needs one placed, and the cyclic recurrence solve.
#include "engine/shader/WavingAnimationShader.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

fixtures::Bytes WavingLibrary(const std::vector<std::uint32_t>& words) {
    fixtures::ShaderLibrary lib = AccessoryShader::Library({});
    shadertest::SetParameterWords(lib, words);
    return fixtures::WriteShaderLibrary(lib);
}

// Makes a waving shader, with wave placed as its one extra constant set when given. Null comes
// back when the file cannot be read or the shader refuses its inputs, and the tests use the latter
// as a result in its own right.
template <class T = CWavingAnimationShader>
T* MakeWaving(ShaderRig& rig, const std::vector<std::uint32_t>& words, CShaderConstantSet* wave = nullptr) {
    fzgl::CShaderFile* file = shadertest::ReadShaderFile(WavingLibrary(words));
    if (!file) return nullptr;
    // Listed before the shader is made, so the rig knows the file even when creation fails.
    rig.files.push_back(file);
    S_SHADER_FACTORY_ARGS args;
    args.context = rig.gfx;
    args.file = file;
    args.table = &WavingConstantTable();
    args.extraSetCount = wave ? 1 : 0;
    // Points at the parameter itself, so it is valid only during this call. Without a wave set the
    // count is 0 and the null entry is not offered.
    args.extraSets = &wave;
    CShader* s = CreateShaderFromFile<T>(args);
    if (s) rig.shaders.push_back(s);
    return static_cast<T*>(s);
}

constexpr Float4 kTimerNow{12.5f, 2, 3600, 0};

void ExpectFloat4(const Float4& got, const Float4& want, const std::string& what) {
    shadertest::ExpectNear4(got, want, 1e-6f, what);
}

TEST(WavingShader, DefaultsGiveTheTrunkAndLeafTermsOfTheirModes) {
    // The phase of period 1 at T = (12.5, 2, 3600): frac(3600) x 2 + 12.5 = 12.5.
    struct Case {
        std::uint32_t mode;
        Float4 tatt, latt, uv;
    };
    const Float4 trunk{12.5f, 0.3f, 0.005f, 0.0016666667f};
    const Float4 leaf{12.5f, 0.3f, 0.0025f, 0};
    // The last two numbers are a unit vector along the diagonal: 1 / sqrt(2) = 0.70710677 each.
    const Float4 uv{0, 0, 0.70710677f, 0.70710677f};
    const Float4 none{0, 0, 0, 0};
    // Mode 0 fills the trunk terms alone, 1 the leaf and texture terms, 2 all of them. 7 stands
    // for a mode outside that range and is expected to act like 2.
    const Case cases[] = {{0, trunk, none, none}, {1, none, leaf, uv}, {2, trunk, leaf, uv}, {7, trunk, leaf, uv}};
    for (const Case& c : cases) {
        ShaderRig rig;
        AccessoryShader a{rig, MakeWaving(rig, {c.mode, 0})};
        ASSERT_NE(a.shader, nullptr);
        a.SetGlobal(kTimer, kTimerNow);
        rig.Draw(a.shader);
        const std::string mode = "mode " + std::to_string(c.mode);
        ExpectFloat4(a.Get(a.shader->m_constantSet, kWaTatt), c.tatt, mode + " waTatt");
        ExpectFloat4(a.Get(a.shader->m_constantSet, kWaLatt), c.latt, mode + " waLatt");
        ExpectFloat4(a.Get(a.shader->m_constantSet, kWaUV), c.uv, mode + " waUV");
        ExpectFloat4(a.Get(a.shader->m_constantSet, kWaMrg), {1, 1, 0, 0}, mode + " waMrg");
        CShaderConstantSet* wave = static_cast<CWavingAnimationShader*>(a.shader)->m_waveSet;
        EXPECT_FLOAT_EQ(a.Get(wave, kWaPhs)[0], 12.5f) << mode;
        const S_FLOAT4 copy = WaveSetTimer(wave);
        EXPECT_EQ(copy.x, 12.5f);
        EXPECT_EQ(copy.z, 3600.0f) << "the timer copy";
    }
}

TEST(WavingShader, TextureAxisWindAndCycleEdges) {
    ShaderRig rig;
    AccessoryShader a{rig, MakeWaving(rig, {2, 0})};
    ASSERT_NE(a.shader, nullptr);
    auto* s = static_cast<CWavingAnimationShader*>(a.shader);
    CShaderConstantSet* own = s->m_constantSet;
    CShaderConstantSet* wave = s->m_waveSet;
    a.SetGlobal(kTimer, kTimerNow);
    // Both corners are the same point, so the axis between them has length 0 and cannot be
    // normalised; it must come out as 0.
    const float point[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    SetConstantVectorCached(own, kWaTex, point);
    const float wind[4] = {3, 0, 4, 1};
    SetConstantVectorCached(wave, kWaWind, wind);
    SetShaderParamFloat(wave, kWaCycle, 0.5f);
    rig.Draw(s);
    ExpectFloat4(a.Get(own, kWaUV), {0.5f, 0.5f, 0, 0}, "a point gives no axis");
    // The divisor is 25 x 0.5 = 12.5, from 3^2 + 4^2 = 25: 3 / 12.5 = 0.24, 4 / 12.5 = 0.32 and 1
    // / 12.5 = 0.08.
    ExpectFloat4(a.Get(own, kWaWNum), {0.24f, 0, 0.32f, 0.08f}, "wind over length^2 x cycle");
    // Phase at cycle 0.5: frac(7200) x 2 + 25.
    EXPECT_FLOAT_EQ(a.Get(wave, kWaPhs)[0], 25.0f);

    // Cycle 0: the phase stays, the wind terms fall to zero.
    SetShaderParamFloat(wave, kWaCycle, 0);
    // The timer moves as well, so a phase of 25 can only be the one kept from the last draw. Cycle
    // 0 would otherwise be a divisor of both the phase and the wind terms.
    a.SetGlobal(kTimer, {1, 1, 1, 0});
    rig.Draw(s);
    EXPECT_FLOAT_EQ(a.Get(wave, kWaPhs)[0], 25.0f);
    ExpectFloat4(a.Get(own, kWaWNum), {0, 0, 0, 0}, "cycle 0");

    // A trunk with d = 0 keeps d and has no bend terms; an unchanged input is not
    // recomputed even though the timer moved.
    const float flat[4] = {0, 0.5f, 0.2f, 0};
    SetConstantVectorCached(own, kWaTrnk, flat);
    rig.Draw(s);
    ExpectFloat4(a.Get(own, kWaTatt), {0, 0.5f, 0, 0}, "period 0 is its own phase, d 0");
    // Clears the shader's own marks only; the cycle set below belongs to the wave set and is
    // marked there.
    own->m_dirtyMask = 0;
    a.SetGlobal(kTimer, {5, 5, 5, 0});
    SetShaderParamFloat(wave, kWaCycle, 1);
    rig.Draw(s);
    ExpectFloat4(a.Get(own, kWaTatt), {0, 0.5f, 0, 0}, "clean input: not recomputed");
}

TEST(WavingShader, OneWaveSetIsSharedAndTheShadowFormNeedsIt) {
    ShaderRig rig;
    auto* first = MakeWaving(rig, {2, 0});
    ASSERT_NE(first, nullptr);
    CShaderConstantSet* wave = first->m_waveSet;
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->m_refCount, 2u) << "the field and the extra slot";
    auto* second = MakeWaving(rig, {0, 0}, wave);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_waveSet, wave) << "found, not made";
    // Each shader holds two references, its field and its extra slot, so a second sharer brings 2
    // to 4 and the shadow shader below brings it to 6.
    EXPECT_EQ(wave->m_refCount, 4u);

    // The shadow form reads its mode from word 2, not word 0, and makes no wave set of its own, so
    // creation fails without one.
    EXPECT_EQ(MakeWaving<CWavingAnimationShadowMapShader>(rig, {0, 0, 2, 0}), nullptr) << "no wave set placed";
    auto* shadow = MakeWaving<CWavingAnimationShadowMapShader>(rig, {0, 0, 2, 0}, wave);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->m_waveSet, wave);
    EXPECT_EQ(wave->m_refCount, 6u);
    EXPECT_EQ(shadow->GetWavingMode(), 2u);

    // The shadow form's apply computes its terms but leaves the phase and timer copy.
    AccessoryShader a{rig, shadow};
    // A value the timer would not produce: at period 1 it would give 12.5, so a phase overwritten
    // by Apply would show.
    SetShaderParamFloat(wave, kWaPhs, 3);
    a.SetGlobal(kTimer, kTimerNow);
    // The qualified name runs the base class's Begin directly, without virtual dispatch.
    ASSERT_TRUE(shadow->CShader::Begin());
    shadow->Apply();
    shadow->End();
    EXPECT_EQ(a.Get(wave, kWaPhs)[0], 3.0f);
    // Still 0, because neither of the two ordinary shaders sharing this set has been drawn. The
    // leaf phase below is 0 for the same reason, although the global timer says 12.5.
    EXPECT_EQ(WaveSetTimer(wave).x, 0.0f);
    ExpectFloat4(a.Get(shadow->m_constantSet, kWaLatt), {0, 0.3f, 0.0025f, 0}, "phase of 1 at a zero timer copy");
}

TEST(WavingShader, CyclicRecurrenceSolvesOrRefusesASingularCycle) {
    float x[60];
    // The pattern repeats every 7 entries and 60 is no multiple of 7, so the step from the last
    // entry to the first breaks the pattern and tests the wrap.
    for (int i = 0; i < 60; ++i) x[i] = static_cast<float>(i % 7) - 2.5f;
    for (const float ab : {0.0f, 120.0f}) {
        float copy[60];
        std::memcpy(copy, x, sizeof x);
        EXPECT_FALSE(SolveCyclicRecurrence(copy, ab, 1)) << ab;
        // A refusal must come before anything is written, since the array is solved in place.
        EXPECT_EQ(std::memcmp(copy, x, sizeof x), 0) << "unchanged for a b = " << ab;
    }
    // a b = 30: s = 0.5, d = -0.5; the solution satisfies y[i] - 0.5 y[i + 1] = 0.5 x[i].
    float y[60];
    std::memcpy(y, x, sizeof x);
    // Going once round the cycle multiplies y[0] by (-d)^60. With d = -0.5 that is about 1e-18,
    // far from the 1 that would leave no unique solution.
    ASSERT_TRUE(SolveCyclicRecurrence(y, 6, 5));
    // Entry 59 takes entry 0 as its successor. The right side needs the untouched x, which is why
    // y is a copy.
    for (int i = 0; i < 60; ++i) EXPECT_NEAR(y[i] - 0.5f * y[(i + 1) % 60], 0.5f * x[i], 1e-5f) << i;
}

} // namespace
