// The height-fog pass on the OpenGL backend: a known window depth over the whole frame,
// one layer from height -1 to 1 and a fade from 0 to 3, probed against the same fog
// worked out here from the camera.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/HeightFogShader.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace fzgl;

class HeightFogShaderGl : public gltest::ShaderGlFrame {
protected:
    // The fog of one layer from height -1 to 1 over window depth 128/255, drawn by `program`;
    // with a second texture, every layer's colour is tinted by its texel `tint`.
    void DrawAndProbeFog(const char* program, const std::uint8_t* tint) {
        std::vector<fixtures::ShaderSampler> samplers = {{128, 0, 0, 0, "sDepth"}};
        if (tint) samplers.push_back({129, 0, 1, 1, "sFogColor"});
        const fixtures::ShaderLibrary lib =
            OnePassLibrary(EmbeddedProgram("DeferredShading.vs.cso"), EmbeddedProgram(program), samplers);
        auto* fog = MakeShaderFrom<CHeightFogShader>(fixtures::WriteShaderLibrary(lib), &CHeightFogShader::ConstantTable());
        ASSERT_NE(fog, nullptr);

        // Window depth 128/255 everywhere.
        const std::uint8_t texel[4] = {128, 128, 128, 128};
        CDX11Texture* depth = MakeFilledTexture(64, 64, texel);
        ASSERT_NE(depth, nullptr);
        CDX11Texture* second = tint ? MakeFilledTexture(4, 4, tint) : nullptr;
        fog->SetFogTextures(second, depth);
        ReleaseRefLocked(depth);
        if (second) ReleaseRefLocked(second);
        // Near 1, far 3, a right angle wide, looking down -z from the origin.
        S_CAMERA& camera = fog->m_stateManager->m_defaultCamera;
        camera.nearDistance = 1, camera.farDistance = 3, camera.fieldOfView = 1.5707964f, camera.aspect = 1;
        camera.view = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        fog->SetFogRange(true, 0, 3);
        fog->SetFogLayer(0, true, -1, 1, Vector4{1, 0.5f, 0, 1});

        const float quad[6][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}, {-1, -1, 0.5f}};
        const S_VERTEX_ELEMENT element[1] = {{0, 0, 2, 0, 0, 0}};
        ASSERT_TRUE(MakeVertices(quad, sizeof quad, element, 1));
        // The pass blends over the scene; the probes read what it writes.
        const std::vector<std::uint8_t> image =
            DrawPass(0xFF404040u, 12, [] {}, [&] { RecordBlendEnable(gfx, 0, false); });

        // z = (f n/(f - n)) / (d + f/(n - f)) = 1.5 / (128/255 - 1.5); the point's height is
        // its window y on the far side of a right angle; layer amount 1 - (h + 1)/2.
        const double d = 128.0 / 255, distance = -(1.5 / (d - 1.5));
        for (const auto& [x, y] : {std::pair{32, 32}, {4, 4}, {60, 60}, {10, 50}}) {
            const double ndcY = 1 - (y + 0.5) / 64 * 2;
            const double height = ndcY * distance;
            const double k = 1 - std::clamp((height + 1) / 2, 0.0, 1.0);
            const double alpha = k * std::clamp(distance / 3, 0.0, 1.0);
            const double r = tint ? tint[0] / 255.0 : 1.0, g = tint ? tint[1] / 255.0 : 1.0;
            const std::uint8_t want[4] = {static_cast<std::uint8_t>(std::lround(k * r * 255)),
                                          static_cast<std::uint8_t>(std::lround(k * 0.5 * g * 255)), 0,
                                          static_cast<std::uint8_t>(std::lround(alpha * 255))};
            const gltest::GlFrameProbe probe{"fog", x, y,
                                             {want[0], want[1], want[2], want[3]}, 2};
            ExpectProbes(image, &probe, 1);
        }
    }

};

TEST_F(HeightFogShaderGl, TheFogOverAKnownDepthMatchesTheCameraWorkedOutHere) {
    DrawAndProbeFog("HeightFog.ps.cso", nullptr);
}

TEST_F(HeightFogShaderGl, TheSecondTextureTintsTheLayerColours) {
    const std::uint8_t tint[4] = {128, 255, 64, 255};
    DrawAndProbeFog("HeightFogTextured.ps.cso", tint);
}

} // namespace
