// The propagation volume system's hold on its two shaders (the new one's reference is
// taken before the old one's is dropped, null clears a role, the last release gives both
// back), the cascades' placement around the camera and the injection's flux scale.
#include "engine/shader/LPVShader.h"
#include "engine/shader/SceneInputs.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace fzgl;

TEST(LightPropagationVolumeSystem, SettersTakeTheNewReferenceBeforeDroppingTheOld) {
    shadertest::ShaderRig rig;
    const fixtures::Bytes bytes = fixtures::WriteShaderLibrary(shadertest::AccessoryShader::Library({}));
    auto* injection = static_cast<CLPVInjectionShader*>(rig.Make<CLPVInjectionShader>(bytes));
    auto* other = static_cast<CLPVInjectionShader*>(rig.Make<CLPVInjectionShader>(bytes));
    auto* propagation = static_cast<CLPVPropagationShader*>(rig.Make<CLPVPropagationShader>(bytes));
    ASSERT_TRUE(injection && other && propagation);
    {
        CLightPropagationVolumeSystem system;
        system.SetInjectionShader(injection);
        system.SetPropagationShader(propagation);
        EXPECT_EQ(injection->m_refCount, 2u);
        EXPECT_EQ(propagation->m_refCount, 2u);
        // The same shader again: held once, still alive.
        system.SetInjectionShader(injection);
        EXPECT_EQ(injection->m_refCount, 2u);
        EXPECT_EQ(system.GetInjectionShader(), injection);
        system.SetInjectionShader(other);
        EXPECT_EQ(injection->m_refCount, 1u);
        EXPECT_EQ(other->m_refCount, 2u);
        system.SetPropagationShader(nullptr);
        EXPECT_EQ(propagation->m_refCount, 1u);
        EXPECT_EQ(system.GetPropagationShader(), nullptr);
        system.SetPropagationShader(propagation);
        system.AddRef();
        EXPECT_EQ(system.Release(), 1u);
        EXPECT_EQ(other->m_refCount, 2u) << "not the last release";
        EXPECT_EQ(system.Release(), 0u);
        EXPECT_EQ(other->m_refCount, 1u);
        EXPECT_EQ(propagation->m_refCount, 1u);
        EXPECT_EQ(system.Release(), 0u) << "no count below zero";
    }
    EXPECT_EQ(other->m_refCount, 1u);
}

} // namespace

namespace {

// A cascaded volume of 32 cells a side with its per-cascade arrays and no textures: what
// the placement reads.
std::unique_ptr<CCascadeLightPropagationVolume> PlacedVolume(std::uint32_t cascades, float scale) {
    auto volume = std::make_unique<CCascadeLightPropagationVolume>();
    volume->m_cascadeCount = cascades;
    volume->m_cascadeScale = scale;
    volume->m_width = volume->m_height = volume->m_depth = 32;
    volume->m_snapped.reset(new Matrix44[cascades]());
    volume->m_snappedPrevious.reset(new Matrix44[cascades]());
    volume->m_unsnapped.reset(new Matrix44[cascades]());
    volume->m_unsnappedPrevious.reset(new Matrix44[cascades]());
    volume->m_extent.reset(new Vector4[cascades]());
    return volume;
}

// A camera at `eye` looking along +z (its view matrix the inverse translation).
Matrix44 ViewAt(float x, float y, float z) {
    return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-x, -y, -z, 1}}};
}

Vector4 Grid(const Matrix44& m, const Vector4& p) {
    return Vector4{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                   p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                   p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2], 1.0f};
}

bool SameMatrix(const Matrix44& a, const Matrix44& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LightPropagationVolumePlacement, TheFirstCascadeIsTheBaseExtentAndLaterOnesGrowByTheScale) {
    const Vector4 base{3200.0f, 1600.0f, 3200.0f, 0.0f};
    for (const std::uint32_t cascades : {1u, 3u}) {
        auto volume = PlacedVolume(cascades, 1.75f);
        CLightPropagationVolumeSystem::UpdateCascades(*volume, ViewAt(0, 0, 0), base);
        EXPECT_FLOAT_EQ(volume->m_extent[0].x, 3200.0f) << cascades << " cascades";
        EXPECT_FLOAT_EQ(volume->m_extent[0].y, 1600.0f);
        EXPECT_EQ(volume->m_extent[0].w, 0.0f);
        if (cascades < 3) continue;
        EXPECT_FLOAT_EQ(volume->m_extent[1].x, 3200.0f * 1.75f);
        EXPECT_FLOAT_EQ(volume->m_extent[2].z, 3200.0f * 2 * 1.75f);
    }
}

// Cells of 100 units: the camera at (1000, 0, 0) looking along +z puts the centre 0.3 of
// the extent behind it, (1000, 0, -960), snapped down to (1000, 0, -1000).
TEST(LightPropagationVolumePlacement, TheGridFollowsTheCameraInWholeCells) {
    const Vector4 base{3200.0f, 3200.0f, 3200.0f, 0.0f};
    auto volume = PlacedVolume(1, 1.0f);
    CLightPropagationVolumeSystem::UpdateCascades(*volume, ViewAt(1000, 0, 0), base);
    const Matrix44 snapped = volume->m_snapped[0];
    const Vector4 centre = Grid(snapped, Vector4{1000.0f, 0.0f, -1000.0f, 1.0f});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.z, 0.5f, 1e-5f);
    const Vector4 corner = Grid(snapped, Vector4{1000.0f + 1600.0f, 1600.0f, -1000.0f - 1600.0f, 1.0f});
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.z, 0.0f, 1e-5f);
    EXPECT_NEAR(Grid(volume->m_unsnapped[0], Vector4{1000.0f, 0.0f, -960.0f, 1.0f}).z, 0.5f, 1e-5f);

    // Under a cell: the snapped grid stays, the unsnapped one moves; last frame's kept.
    const Matrix44 unsnapped = volume->m_unsnapped[0];
    CLightPropagationVolumeSystem::UpdateCascades(*volume, ViewAt(1060, 0, 30), base);
    EXPECT_TRUE(SameMatrix(volume->m_snapped[0], snapped));
    EXPECT_FALSE(SameMatrix(volume->m_unsnapped[0], unsnapped));
    EXPECT_TRUE(SameMatrix(volume->m_snappedPrevious[0], snapped));
    EXPECT_TRUE(SameMatrix(volume->m_unsnappedPrevious[0], unsnapped));
    // Past a cell boundary it moves by a whole cell.
    CLightPropagationVolumeSystem::UpdateCascades(*volume, ViewAt(1110, 0, 30), base);
    EXPECT_NEAR(Grid(volume->m_snapped[0], Vector4{1100.0f, 0.0f, -1000.0f, 1.0f}).x, 0.5f, 1e-5f);
}

// Without weighting the injection's scale is 1; with it, 4 pi over one cell's surface
// times the world area one map texel covers, and a light camera whose matrix has no
// inverse keeps the texel term at 1 instead of an infinite scale.
TEST(LightPropagationVolumePlacement, TheInjectionFluxScaleWeighsByATexelsAreaAndStaysFinite) {
    auto volume = PlacedVolume(1, 1.0f);
    CLightPropagationVolumeSystem::UpdateCascades(*volume, ViewAt(0, 0, 0), Vector4{64.0f, 64.0f, 64.0f, 0.0f});
    CLightPropagationVolumeSystem::SLightDescription light;
    EXPECT_EQ(CLightPropagationVolumeSystem::InjectionFluxScale(*volume, 0, light, 128, 128), 1.0f);
    light.weighting = 1;
    const float perCell = 12.566371f / 24.0f; // cells of 2 units: six faces of 4
    EXPECT_NEAR(CLightPropagationVolumeSystem::InjectionFluxScale(*volume, 0, light, 128, 128), perCell, 1e-5f);
    CShadowMapper mapper;
    light.lightObject = &mapper;
    light.lightMatrix = Matrix44{};
    const float degenerate = CLightPropagationVolumeSystem::InjectionFluxScale(*volume, 0, light, 128, 128);
    EXPECT_TRUE(std::isfinite(degenerate));
    EXPECT_NEAR(degenerate, perCell, 1e-5f);
    // A sun overhead whose map spans 6000 units along x and 3000 along z (world to clip:
    // x / 3000, z / 1500, y / 10000): a 128-texel map's texel covers 46.875 x 23.4375.
    Matrix44 sun{};
    sun.m[0][0] = 1.0f / 3000, sun.m[2][1] = 1.0f / 1500, sun.m[1][2] = 1.0f / 10000, sun.m[3][3] = 1.0f;
    light.lightMatrix = sun;
    EXPECT_NEAR(CLightPropagationVolumeSystem::InjectionFluxScale(*volume, 0, light, 128, 128) / perCell,
                46.875f * 23.4375f, 0.01f);
}

// The stage's values into the frame's descriptions: the injection's flux scale and
// displacement as given; either injection value positive weights the injection and
// injects the occluders, each one turns its occlusion on, and the first amplifies it.
TEST(LightPropagationVolumeDrive, TheStagesInjectionValuesReachTheDescriptions) {
    struct Case {
        float scale, first, second;
        std::uint8_t weighting, occlusionA, occlusionB;
    };
    const Case cases[] = {{1.5f, 0.0f, 0.0f, 0, 0, 0}, {2.0f, 0.25f, 0.0f, 1, 1, 0}, {0.5f, -1.0f, 3.0f, 1, 0, 1},
                          {0.0f, 0.5f, 0.5f, 1, 1, 1}};
    CShadowMapper mapper;
    Matrix44 lightMatrix{};
    lightMatrix.m[0][0] = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << ", " << c.first << ", " << c.second);
        SPropagationDrive drive;
        drive.steps = 8;
        drive.scaleA = 0.75f;
        drive.scaleB = 0.5f;
        drive.lastValue = 0.25f;
        drive.displacement = 1.0f;
        drive.injectionScale = c.scale;
        drive.injectionFirst = c.first;
        drive.injectionSecond = c.second;
        CLightPropagationVolumeSystem::SLightDescription light;
        CLightPropagationVolumeSystem::SPropagationDescription steps;
        DescribePropagationDrive(drive, lightMatrix, &mapper, &light, &steps);
        EXPECT_EQ(light.clearFlags, 25u);
        EXPECT_EQ(light.lightMatrix.m[0][0], 2.0f);
        EXPECT_EQ(light.lightObject, &mapper);
        EXPECT_EQ(light.fluxScale, c.scale);
        EXPECT_EQ(light.displacement, 1.0f);
        EXPECT_EQ(light.weighting, c.weighting);
        EXPECT_EQ(light.geometry, c.weighting) << "the occluders go in while the propagation reads them";
        EXPECT_EQ(light.scatter, 0.0f);
        EXPECT_EQ(steps.baseSteps, 8u);
        EXPECT_EQ(steps.fluxAmplifier, 0.75f);
        EXPECT_EQ(steps.occlusionA, c.occlusionA);
        EXPECT_EQ(steps.occlusionB, c.occlusionB);
        EXPECT_EQ(steps.occlusionAmplifier, c.first);
        EXPECT_EQ(steps.reflectAmplifier, 0.5f);
        EXPECT_EQ(steps.stepsPerCascade, 0u);
        EXPECT_EQ(steps.interpolation, 0.25f);
    }
}

} // namespace
