// The GPU light particles on the OpenGL backend: point and spot lights born from the
// particles of a GPU sprite element, following them and dying with them (or when their
// slot is taken by a new particle), and written into the scene's light buffers, every
// buffer the dispatches wrote read back.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/LightElement.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/GpuParticlePrograms.h"
#include "engine/effect/gpu/GpuParticlePasses.h"
#include "engine/effect/gpu/GpuParticleShaderManager.h"
#include "engine/graphics/Buffer.h"
#include "engine/model/HairCommands.h"
#include "tests/engine/effect/GpuSpriteBlock.h"
#include "tests/engine/effect/gl/GpuBlockFrame.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace fzgl;
namespace ge = gpuelement;
namespace li = light;

using gpusprites::kLightAt, gpusprites::kLightTemplateAt, gpusprites::kLightSize;
constexpr std::uint32_t kMainAt = gpusprites::kElementAt;
constexpr std::uint32_t kMainCapacity = 64, kLights = 16, kMainSize = gpusprites::kParticleSize;
// The light buffers hold 24 lights; the tests write from light 2 on.
constexpr std::uint32_t kRoom = 24, kStart = 2;

class GpuLightParticleGl : public gltest::ReplayGlFrame, public ::testing::WithParamInterface<std::int32_t> {
protected:
    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        manager = CDX11GPUParticleShaderManager::Create(gfx, system->m_allocator);
        ASSERT_NE(manager, nullptr);
        BuildBlock(GetParam());
        blockBuffer = gfx->CreateRawBuffer(bytes.data(), bytes.size(), 0, 8, false);
        mainParticles = gfx->CreateRawBuffer(nullptr, kMainSize * kMainCapacity + ge::kCounterBytes, 0, 136, true);
        lights = gfx->CreateRawBuffer(nullptr, kLightSize * kLights + ge::kCounterBytes, 0, 136, false);
        const std::uint32_t zero = 0;
        counter = gfx->CreateRawBuffer(&zero, 4, 0, 0x80, false);
        culling = gfx->CreateRawBuffer(nullptr, 16 * kRoom, 0, 136, false);
        attributes = gfx->CreateRawBuffer(nullptr, 80 * kRoom, 0, 136, false);
        extra = gfx->CreateRawBuffer(nullptr, 12 * kRoom, 0, 136, false);
        scatter = gfx->CreateRawBuffer(nullptr, 8 * kRoom, 0, 136, false);
        for (CDX11Buffer* b : {blockBuffer, mainParticles, lights, counter, culling, attributes, extra, scatter})
            ASSERT_NE(b, nullptr);
        SetElementPointer(Main(), element::kGpuShaderManager, manager);
        SetElementPointer(Main(), element::kGpuParticleBuffer, mainParticles);
        SetElementPointer(Light(), element::kGpuShaderManager, manager);
        SetElementPointer(Light(), element::kGpuParticleBuffer, lights);
    }
    void TearDown() override {
        for (CDX11Buffer* b : {blockBuffer, mainParticles, lights, counter, culling, attributes, extra, scatter})
            if (b) ReleaseRefLocked(b);
        if (manager) ReleaseRefLocked(manager);
        ReplayGlFrame::TearDown();
    }
    std::uint8_t* Main() { return bytes.data() + kMainAt; }
    std::uint8_t* Light() { return bytes.data() + kLightAt; }

    // Main: sprites from a point at (5, 6, 7) living 0.5 s, linked to the light element,
    // whose lights occlude at a rate handed over clamped and scatter by (0.25, 0.75).
    void BuildBlock(std::int32_t kind) {
        bytes = gpusprites::GpuSpriteBlock({kMainCapacity, 0xFFFFFFFFu, 1.0f, 1.0f, 0.5f, PointShape, 5, 6, 7});
        gpusprites::AddGpuLight(bytes, kind, kLights);
        SetEffectF32(Light() + li::kOcclusionRate, 1.7f);
        SetEffectF32(Light() + li::kScatter, 0.25f);
        SetEffectF32(Light() + li::kScatter + 4, 0.75f);
    }
    template <typename Record>
    void Frame(Record record) {
        gpublockframe::RecordBlockFrame(gfx, blockBuffer, record);
    }
    // One step of the particle effect's GPU work: the main element's stages, then the
    // light element's.
    void Step(float dt) {
        for (std::uint32_t stage = 0; stage <= 4; ++stage) {
            if (stage == 3) hair::PutComputeUav(gfx, 1, counter);
            GpuParticleRecordPass(Main(), dt, stage);
            if (stage == 3) hair::PutComputeUav(gfx, 1, nullptr);
        }
        for (std::uint32_t stage = 6; stage <= 8; ++stage) LightGpuRecordPass(Light(), dt, stage);
    }
    void Output(const std::uint32_t* request) {
        CDX11Buffer* const outputs[4] = {culling, attributes, extra, scatter};
        for (std::uint32_t k = 0; k < 4; ++k) hair::PutComputeUav(gfx, k, outputs[k]);
        LightRecordOutput(Light(), kStart, request);
        for (std::uint32_t k = 0; k < 4; ++k) hair::PutComputeUav(gfx, k, nullptr);
    }
    static std::vector<float> Floats(CDX11Buffer* buffer) { return gpublockframe::ReadBack<float>(buffer); }
    static std::vector<std::uint32_t> Words(CDX11Buffer* buffer) { return gpublockframe::ReadBack<std::uint32_t>(buffer); }
    std::uint32_t LightWord(const std::vector<std::uint32_t>& w, std::uint32_t o, std::uint32_t i) {
        return w[(o / 4) * kLights + i];
    }
    bool Spot() const { return GetParam() == 11; }
    std::uint32_t MainIndexAt() const { return Spot() ? 80 : 64; }
    std::uint32_t AgeCopyAt() const { return Spot() ? 124 : 92; }
    // The culling sphere a live light of the fixture writes: at the main particle for a
    // point light; for the spot light the sphere through its apex and rim, d = R / (2 cos 30
    // degrees) = 5.7735 along +x.
    void ExpectLit(const std::vector<float>& c, std::uint32_t s) {
        const float d = Spot() ? 5.7735f : 0.0f;
        EXPECT_NEAR(c[4 * s], 5.0f + d, 1e-4f) << "light " << s;
        EXPECT_NEAR(c[4 * s + 1], 6.0f, 1e-4f) << "light " << s;
        EXPECT_NEAR(c[4 * s + 2], 7.0f, 1e-4f) << "light " << s;
        EXPECT_NEAR(c[4 * s + 3], Spot() ? d : 10.0f, 1e-4f) << "light " << s;
    }
    static void ExpectEmpty(const std::vector<float>& c, std::uint32_t s) {
        EXPECT_EQ(c[4 * s], 0.0f) << "light " << s;
        EXPECT_EQ(c[4 * s + 3], -1.0f) << "light " << s;
    }

    CDX11GPUParticleShaderManager* manager = nullptr;
    CDX11Buffer *blockBuffer = nullptr, *mainParticles = nullptr, *lights = nullptr, *counter = nullptr;
    CDX11Buffer *culling = nullptr, *attributes = nullptr, *extra = nullptr, *scatter = nullptr;
    std::vector<std::uint8_t> bytes;
};

TEST_P(GpuLightParticleGl, LightsFollowTheirMainParticlesAndDieWithThemOrWhenTheirSlotIsTaken) {
    AddGpuEmission(Main(), bytes.data() + gpusprites::kEmitterAt, bytes.data() + gpusprites::kSourceAt, 10);
    ASSERT_EQ(EffectU32(Light() + li::kPending), 10u) << "the main element hands its emission on";
    Frame([&] { Step(0.1f); });
    EXPECT_EQ(EffectU32(Light() + li::kPending), 0u);
    EXPECT_EQ(EffectU32(Light() + li::kRingPosition), 10u) << "the next lights follow the next main particles";
    std::vector<std::uint32_t> w = Words(lights);
    std::vector<bool> followed(kMainCapacity, false);
    std::uint32_t alive = 0;
    for (std::uint32_t i = 0; i < kLights; ++i) {
        if (!(LightWord(w, 4, i) & 0x40000u)) continue;
        ++alive;
        const std::uint32_t main = LightWord(w, MainIndexAt(), i);
        ASSERT_LT(main, 10u) << "light " << i;
        EXPECT_FALSE(followed[main]) << "two lights follow main particle " << main;
        followed[main] = true;
        EXPECT_FLOAT_EQ(GfxBitsFloat(LightWord(w, AgeCopyAt(), i)), 0.1f) << "the copy of the main particle's age";
    }
    EXPECT_EQ(alive, 10u);

    // The lights, with an occlusion rate handed over as 1.0 and extra attributes 0x0B
    // (three: the type, the rate as a byte, the extra attribute).
    const std::uint32_t request[2] = {0x0B, 0};
    Frame([&] { Output(request); });
    std::vector<float> c = Floats(culling);
    const std::vector<float> a = Floats(attributes);
    const std::vector<std::uint32_t> x = Words(extra);
    const std::vector<float> sc = Floats(scatter);
    EXPECT_EQ(c[0], 0.0f) << "lights before the start are not written";
    EXPECT_EQ(c[7], 0.0f);
    for (std::uint32_t i = 0; i < kLights; ++i) {
        const std::uint32_t s = kStart + i;
        if (!(LightWord(w, 4, i) & 0x40000u)) {
            ExpectEmpty(c, s);
            continue;
        }
        ExpectLit(c, s);
        // Colour, then the type-2 terms ((1 / (R k))^2, e + 1, 0): a point light's two
        // four-float entries; a spot light's fifteen floats as the scene's spot records
        // hold them (position, direction, colour, terms, then R squared and the cone's
        // terms -cos ho / (cos hi - cos ho) and -1 / (cos hi - cos ho), ho 30 and hi 15 degrees).
        const std::uint32_t colourAt = Spot() ? 15 * s + 6 : 4 * (2 * s);
        const std::uint32_t termsAt = Spot() ? 15 * s + 9 : colourAt + 4;
        EXPECT_FLOAT_EQ(a[colourAt], 1.0f);
        EXPECT_FLOAT_EQ(a[colourAt + 1], 0.5f);
        EXPECT_FLOAT_EQ(a[colourAt + 2], 0.25f);
        EXPECT_NEAR(a[termsAt], 0.04f, 1e-6f);
        EXPECT_FLOAT_EQ(a[termsAt + 1], 3.0f);
        EXPECT_EQ(a[termsAt + 2], 0.0f);
        if (Spot()) {
            const float record[6] = {5, 6, 7, 1, 0, 0};
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(a[15 * s + k], record[k], 1e-5f) << "the position, the direction normalised";
            const float span = std::cos(15.0f * 3.14159265f / 180.0f) - std::cos(30.0f * 3.14159265f / 180.0f);
            EXPECT_NEAR(a[15 * s + 12], 100.0f, 1e-3f) << "R squared";
            EXPECT_NEAR(a[15 * s + 13], -std::cos(30.0f * 3.14159265f / 180.0f) / span, 1e-3f);
            EXPECT_NEAR(a[15 * s + 14], -1.0f / span, 1e-3f);
        }
        EXPECT_EQ(x[3 * s], 2u) << "the attenuation type";
        EXPECT_EQ(x[3 * s + 1], 255u) << "the occlusion rate clamped to 1";
        EXPECT_FLOAT_EQ(sc[2 * s], 0.25f);
        EXPECT_FLOAT_EQ(sc[2 * s + 1], 0.75f);
    }

    // A new main particle takes slot 0: the light that followed the old one dies, the
    // others follow theirs (their ages advanced by the step). The light born for the
    // new emission follows main particle 10, which is dead, and dies at once.
    SetEffectU32(Main() + ge::kRingPosition, 0);
    AddGpuEmission(Main(), bytes.data() + gpusprites::kEmitterAt, bytes.data() + gpusprites::kSourceAt, 1);
    Frame([&] { Step(0.1f); });
    w = Words(lights);
    alive = 0;
    for (std::uint32_t i = 0; i < kLights; ++i) {
        if (!(LightWord(w, 4, i) & 0x40000u)) continue;
        ++alive;
        EXPECT_NE(LightWord(w, MainIndexAt(), i), 0u) << "the light of the reused slot lives on";
        EXPECT_FLOAT_EQ(GfxBitsFloat(LightWord(w, AgeCopyAt(), i)), 0.2f);
    }
    EXPECT_EQ(alive, 9u);

    // Past the main particles' life every light dies and writes an empty light.
    Frame([&] {
        Step(0.5f);
        Output(nullptr);
    });
    w = Words(lights);
    c = Floats(culling);
    for (std::uint32_t i = 0; i < kLights; ++i) {
        EXPECT_EQ(LightWord(w, 4, i) & 0x40000u, 0u) << "light " << i;
        ExpectEmpty(c, kStart + i);
    }
}

// A range of 0 and, for a spot light, a direction of no length give empty lights; a
// spot light's inner angle above its outer one is its outer angle.
TEST_P(GpuLightParticleGl, ALightWithoutRangeOrDirectionIsEmptyAndTheConeTakesTheWiderAngle) {
    struct Case {
        const char* name;
        float range, directionX, inner, outer;
        bool lit;
        float radius;
    };
    // Cone 90 degrees (the inner angle 90 above the outer 60): d = 10 / (2 cos 45).
    const Case cases[] = {
        {"range 0", 0.0f, 3.0f, 30.0f, 60.0f, false, 0.0f},
        {"negative range", -1.0f, 3.0f, 30.0f, 60.0f, false, 0.0f},
        {"no direction", 10.0f, 0.0f, 30.0f, 60.0f, !Spot(), 10.0f},
        {"inner above outer", 10.0f, 3.0f, 90.0f, 60.0f, true, Spot() ? 7.0710678f : 10.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BuildBlock(GetParam());
        std::uint8_t* t = bytes.data() + kLightTemplateAt;
        SetEffectF32(t + (Spot() ? 84 : 68), k.range);
        if (Spot()) {
            SetEffectF32(t + 48, k.directionX);
            SetEffectF32(t + 92, k.inner);
            SetEffectF32(t + 96, k.outer);
        }
        ReleaseRefLocked(blockBuffer);
        blockBuffer = gfx->CreateRawBuffer(bytes.data(), bytes.size(), 0, 8, false);
        ASSERT_NE(blockBuffer, nullptr);
        SetElementPointer(Main(), element::kGpuShaderManager, manager);
        SetElementPointer(Main(), element::kGpuParticleBuffer, mainParticles);
        SetElementPointer(Light(), element::kGpuShaderManager, manager);
        SetElementPointer(Light(), element::kGpuParticleBuffer, lights);
        AddGpuEmission(Main(), bytes.data() + gpusprites::kEmitterAt, bytes.data() + gpusprites::kSourceAt, 1);
        Frame([&] {
            Step(0.1f);
            Output(nullptr);
        });
        const std::vector<float> c = Floats(culling);
        const std::vector<std::uint32_t> w = Words(lights);
        std::uint32_t slot = kLights;
        for (std::uint32_t i = 0; i < kLights; ++i)
            if (LightWord(w, 4, i) & 0x40000u) slot = i;
        ASSERT_LT(slot, kLights) << "one light lives";
        const std::uint32_t s = kStart + slot;
        if (!k.lit) {
            ExpectEmpty(c, s);
            continue;
        }
        EXPECT_NEAR(c[4 * s + 3], k.radius, 1e-4f);
        EXPECT_NEAR(c[4 * s], 5.0f + (Spot() ? k.radius : 0.0f), 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GpuLightParticleGl, ::testing::Values(10, 11),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return info.param == 10 ? std::string("PointLights") : std::string("SpotLights");
                         });

// The scale program brings lights first..first+count-1 written in metres into
// centimetres: centre and radius x 100, the falloff term of a squared distance / 100^2,
// and for spot records the position x 100 and the range squared x 100^2; the light
// before the range, an empty light in it and the other words keep theirs, and a range
// past the buffers writes nothing past them.
class GpuLightScaleGl : public gltest::ReplayGlFrame {};

TEST_F(GpuLightScaleGl, TheWrittenRangeIsBroughtIntoTheScenesUnitsAndEmptyLightsStayEmpty) {
    CDX11HLComputeShader* program = gfx->CreateComputeShader(kGpuParticleLightScaleProgram, kGpuParticleLightScaleProgramSize);
    ASSERT_NE(program, nullptr);
    const std::uint32_t handles[4] = {program->FindConstant("nFirst"), program->FindConstant("nCount"),
                                      program->FindConstant("fScale"), program->FindConstant("nSpotLights")};
    for (const std::uint32_t h : handles) EXPECT_NE(h, 0u);
    const float spheres[12] = {1, 2, 3, 0.5f, 4, 5, 6, 2, 0, 0, 0, -1};
    const float wantSpheres[12] = {1, 2, 3, 0.5f, 400, 500, 600, 200, 0, 0, 0, -1};
    struct Case {
        const char* kind;
        std::uint32_t spots;
        std::vector<float> attributes, want;
    };
    std::vector<float> spot(45, 0.0f);
    for (std::uint32_t l = 0; l < 3; ++l) {
        const float record[15] = {4, 5, 6, 0, 0, 1, 1, 0.5f, 0.25f, 0.25f, 2, 0.125f, 4, -3, -4};
        std::memcpy(spot.data() + 15 * l, record, sizeof record);
    }
    std::vector<float> spotWant = spot;
    for (std::uint32_t k = 0; k < 3; ++k) spotWant[15 + k] *= 100.0f;
    spotWant[15 + 9] = 0.25f / 10000.0f;
    spotWant[15 + 12] = 4.0f * 10000.0f;
    std::vector<float> point = {1, 1, 1, 0, 4, 2, 0, 0, 1, 0.5f, 0.25f, 0, 0.25f, 2, 0, 0, 1, 1, 1, 0, 9, 2, 0, 0};
    std::vector<float> pointWant = point;
    pointWant[12] = 0.25f / 10000.0f; // light 1's falloff term; the empty light 2 keeps its 9
    const Case cases[] = {{"point", 0, point, pointWant}, {"spot", 1, spot, spotWant}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CDX11Buffer* culling = gfx->CreateRawBuffer(spheres, sizeof spheres, 0, 136, false);
        CDX11Buffer* parameters = gfx->CreateRawBuffer(c.attributes.data(), 4 * c.attributes.size(), 0, 136, false);
        ASSERT_TRUE(culling && parameters);
        const std::uint32_t first = 1, count = 40; // past the three lights
        const float scale = 100.0f;
        gpublockframe::RecordBlockFrame(gfx, nullptr, [&] {
            gfx->SetComputeProgram(program);
            hair::PutConstant(gfx, kGfxSetCsConstants, handles[0], &first, 1);
            hair::PutConstant(gfx, kGfxSetCsConstants, handles[1], &count, 1);
            hair::PutConstant(gfx, kGfxSetCsConstants, handles[2], &scale, 1);
            hair::PutConstant(gfx, kGfxSetCsConstants, handles[3], &c.spots, 1);
            hair::PutComputeUav(gfx, 0, culling);
            hair::PutComputeUav(gfx, 1, parameters);
            gfx->RecordDispatch(1, 1, 1);
            hair::PutComputeUav(gfx, 0, nullptr);
            hair::PutComputeUav(gfx, 1, nullptr);
            gfx->SetComputeProgram(nullptr);
        });
        const std::vector<float> s = gpublockframe::ReadBack<float>(culling);
        const std::vector<float> a = gpublockframe::ReadBack<float>(parameters);
        ASSERT_EQ(s.size(), 12u);
        ASSERT_EQ(a.size(), c.want.size());
        for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(s[k], wantSpheres[k]) << "sphere word " << k;
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_FLOAT_EQ(a[k], c.want[k]) << "attribute word " << k;
        fzgl::ReleaseRefLocked(culling);
        fzgl::ReleaseRefLocked(parameters);
    }
    fzgl::ReleaseRefLocked(program);
}

} // namespace
