// The translucent twinkling eye on the OpenGL backend, 64 x 64: the material scene's quad
// facing the camera (view-space normal straight at the viewer, the view being the
// identity), its texture (0.8, 0.4, 0.2) lit by the sun (0.5) and the ambient light
// (0.2), with the twinkle added: full where the eye faces the viewer, held to "spMax",
// scaled into the colour by "mTwinkleRGBScale".
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/EyeShader.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/shaderlib/DeferredLibraries.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

class EyeShaderGl : public gltest::MaterialGlScene {
protected:
    std::vector<std::uint8_t> DrawEye(float spMax, float rgbScale) {
        auto* eye = MakeShaderFrom<CTwinkleEyeTranslucenceShader>(shaderlib::BuildEyeLibrary("Eye", true),
                                                                  CTwinkleEyeTranslucenceShader::ConstantTable());
        if (!eye || !MakeQuadVertices()) return {};
        AlbedoMaterial(texture, list, material);
        DepthCamera(camera);
        Matrix44Identity(&camera.rolledView);
        scene.m_lightCounts[kLightDirectional] = 1;
        scene.m_lights[kLightDirectional] = &sun;
        scene.m_ambient = {0.2f, 0.2f, 0.2f, 1};
        scene.m_camera = &camera;
        eye->m_stateManager->SetSceneContext(&scene);
        SetShaderParamFloat(eye->m_constantSet, kTwinkleSpMax, spMax);
        eye->SetTwinkleRGBScale(rgbScale);
        std::vector<std::uint8_t> image = DrawPass(0xFF202020u, sizeof(gltest::MaterialGlVertex), [&] {
            SetQuadInputs(eye, &material, &list);
        }, [] {});
        eye->m_stateManager->SetSceneContext(nullptr);
        return image;
    }
    S_TEXTURE_BINDING texture;
    MaterialTextureList list;
    MeshMaterialRecord material{};
    S_CAMERA camera;
    S_SCENE_VIEW_BLOCK scene;
    const S_DIRECTIONAL_LIGHT sun{{0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}};
};

TEST_F(EyeShaderGl, TheTwinkleIsHeldToSpMaxAndScaledIntoTheColour) {
    if (shaderlib::BuildEyeLibrary("Eye", true).empty()) GTEST_SKIP() << "no programs in this build";
    // Lit: 0.7 x (0.8, 0.4, 0.2) = (0.56, 0.28, 0.14); the twinkle adds spMax x scale.
    const struct {
        float spMax, scale;
        std::uint8_t rgb[3];
    } cases[] = {
        {0.25f, 1.0f, {207, 135, 100}}, // + 0.25
        {0.25f, 0.5f, {175, 103, 68}},  // + 0.125
        {0.0f, 0.25f, {207, 135, 100}}, // spMax 0: no limit, the full twinkle 1 x 0.25
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "spMax " << c.spMax << ", scale " << c.scale);
        const std::vector<std::uint8_t> image = DrawEye(c.spMax, c.scale);
        ASSERT_FALSE(image.empty());
        const gltest::GlFrameProbe probes[] = {
            {"eye centre", 40, 32, {c.rgb[0], c.rgb[1], c.rgb[2], 255}, 2},
            {"beside the eye", 24, 32, {32, 32, 32, 255}, 0},
        };
        ExpectProbes(image, probes, 2);
        if (shader) shader->Release();
        if (file) file->Release();
        if (vertices) ReleaseRefLocked(vertices);
        if (layout) ReleaseRefLocked(layout);
        shader = nullptr, file = nullptr, vertices = nullptr, layout = nullptr;
    }
}

} // namespace
