// The ocean shader's arithmetic: the normal-map frame, the world-to-texture rows, the
// refraction camera and its depth factors, the lit colour, and the per-draw set-up.
#include "engine/environment/OceanShader.h"
#include "tests/engine/environment/OceanFixture.h"

#include <cmath>

using namespace fzgl;
using oceantest::OceanTest;

TEST(OceanShaderMath, NormalMapFramesOfEightAtFifteenASecond) {
    struct Case {
        float time;
        std::int32_t frame;
    } const cases[] = {
        {0.0f, 0}, {0.1f, 1}, {0.4f, 6}, {0.5f, 7}, {7.0f / 15.0f + 0.001f, 7},
        // 8 / 15 s is one loop: the remainder decides.
        {8.0f / 15.0f + 0.5f / 15.0f, 0}, {8.0f / 15.0f + 7.5f / 15.0f, 7},
        // 100.01 - 187 x 8 / 15 = 0.2767 s into the loop.
        {100.01f, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectOceanNormalFrame(c.time, 8, 15.0f), c.frame) << c.time;
    EXPECT_EQ(SelectOceanNormalFrame(1.0f, 0, 15.0f), -1);
    EXPECT_EQ(SelectOceanNormalFrame(1.0f, 8, 0.0f), -1);
}

TEST(OceanShaderMath, WorldToTextureRowsMatchProjectingThePoint) {
    CCamera camera;
    camera.Set(Vector4{100, 300, -200, 1}, Vector4{0, 0, 500, 1}, Vector4{0, 1, 0, 0}, 0.0f, 1.0f, 1.0f, 5000.0f,
               16.0f / 9.0f, 0);
    Matrix44 toTexture;
    BuildOceanWorldToTexture(&toTexture, camera.viewProjection);
    Vector4 rows[3];
    GetOceanTextureRows(toTexture, rows);
    const Vector4 points[3] = {{0, 0, 500, 1}, {-300, 20, 900, 1}, {250, -40, 300, 1}};
    for (const Vector4& p : points) {
        Vector4 clip;
        Vector4Transform(&clip, &camera.viewProjection, &p);
        const float u = (clip.x / clip.w + 1.0f) * 0.5f, v = (1.0f - clip.y / clip.w) * 0.5f;
        auto dot = [&p](const Vector4& r) { return r.x * p.x + r.y * p.y + r.z * p.z + r.w * p.w; };
        EXPECT_NEAR(dot(rows[0]) / dot(rows[2]), u, 1e-5f);
        EXPECT_NEAR(dot(rows[1]) / dot(rows[2]), v, 1e-5f);
    }
}

TEST(OceanShaderMath, RefractionCameraBendsTheEyeAndFitsItsPlanes) {
    CCamera view;
    view.Set(Vector4{0, 100, 0, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 0, 1, 0}, 0.0f, 1.5707964f, 1.0f, 2000.0f, 1.0f, 0);
    CCamera refracted;
    // Straight down: near is the height above the waves, far the distance to the top of
    // the view's far plane (0, -1900, 2000) along the bent view.
    BuildOceanRefractionCamera(&refracted, view, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(refracted.eye.y, 133.299f);
    EXPECT_NEAR(refracted.nearDistance, 133.299f, 1e-3f);
    EXPECT_NEAR(refracted.farDistance, 2033.299f, 1e-2f);
    // Under the highest wave the view's near and 1.33299 times its far are kept.
    CCamera low;
    low.Set(Vector4{0, 5, 0, 1}, Vector4{0, 0, 50, 1}, Vector4{0, 1, 0, 0}, 0.0f, 1.0f, 0.5f, 1000.0f, 1.0f, 0);
    BuildOceanRefractionCamera(&refracted, low, 0.0f, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(refracted.eye.y, 5.0f * 1.33299f);
    EXPECT_EQ(refracted.nearDistance, 0.5f);
    EXPECT_FLOAT_EQ(refracted.farDistance, 1333.0f - 0.01f);
}

TEST(OceanShaderMath, DepthToDistanceInvertsTheDepthBufferBothWays) {
    // Near 1, far 2000: distance 1000 is stored as 1998000 / 1999000, or 1000 / 1999000
    // with reversed depth; either way x + y z is 1 / 1000.
    float factors[2];
    GetOceanDepthToDistance(factors, 1.0f, 2000.0f, false, 0.0f, 1.0f);
    EXPECT_NEAR(factors[0] + factors[1] * (1998000.0f / 1999000.0f), 0.001f, 1e-7f);
    GetOceanDepthToDistance(factors, 1.0f, 2000.0f, true, 0.0f, 1.0f);
    EXPECT_NEAR(factors[0] + factors[1] * (1000.0f / 1999000.0f), 0.001f, 1e-7f);
}

TEST(OceanShaderMath, LightIsAmbientPlusTheSunFromAboveClamped) {
    S_SCENE_VIEW_BLOCK scene;
    scene.m_ambient = Vector4{0.2f, 0.2f, 0.2f, 1.0f};
    S_DIRECTIONAL_LIGHT sun{{0.0f, -0.5f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.4f, 1.0f}};
    scene.m_lightCounts[kLightDirectional] = 1;
    scene.m_lights[kLightDirectional] = &sun;
    Vector4 c = GetOceanLight(&scene);
    EXPECT_FLOAT_EQ(c.x, 0.7f);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    EXPECT_FLOAT_EQ(c.z, 0.4f);
    // A light from below adds nothing.
    sun.direction.y = 0.5f;
    c = GetOceanLight(&scene);
    EXPECT_FLOAT_EQ(c.x, 0.2f);
}

TEST_F(OceanTest, ShaderSetUpCopiesTexturesAndUsesTheViewCameraWhenAsked) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    CDX11Texture* colour = m_graphics->gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    CDX11Texture* depth = m_graphics->gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_TRUE(colour && depth);
    ocean->SetRefractionTextures(colour, depth, 1);
    ocean->m_fourthColor = Vector4{0.4f, 0.4f, 0.5f, 100.0f};
    const std::uint32_t counted = colour->m_refCount;
    {
        CDX11StatisticalOceanShader shader;
        CCamera view;
        view.Set(Vector4{10, 50, 20, 1}, Vector4{0, 0, 300, 1}, Vector4{0, 1, 0, 0}, 0.0f, 1.0f, 1.0f, 3000.0f, 1.0f, 0);
        ASSERT_TRUE(COceanShader::SetupForOcean(&shader, *ocean, view));
        EXPECT_EQ(colour->m_refCount, counted + 1);
        EXPECT_EQ(shader.m_refractionTexture, colour);
        EXPECT_EQ(shader.m_refractionCamera.eye.y, 50.0f);
        EXPECT_EQ(shader.m_refractionCamera.eye.x, 10.0f);
        // The fourth colour travels with the vertex format 0x100.
        EXPECT_EQ(shader.GetVertexFormat(), 0x100u);
        EXPECT_EQ(shader.GetParameters()[2].w, 100.0f);
        // Without the flag the eye is bent under the water's index.
        ocean->SetRefractionTextures(colour, depth, 0);
        ASSERT_TRUE(COceanShader::SetupForOcean(&shader, *ocean, view));
        EXPECT_FLOAT_EQ(shader.m_refractionCamera.eye.y, 50.0f * 1.33299f);
    }
    // The shader's counts went with it.
    EXPECT_EQ(colour->m_refCount, counted);
    ocean->SetRefractionTextures(nullptr, nullptr, 0);
    ReleaseRefLocked(colour);
    ReleaseRefLocked(depth);
}
