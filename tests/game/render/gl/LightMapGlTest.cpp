// The shared light-map block read by a pixel program on the OpenGL backend: the stage's
// occlusion changes the colour the program draws.
#include "game/render/GameShaderAccessories.h"
#include "game/render/PreLightAccessories.h"
#include "tests/engine/shader/gl/FlatProgramGl.h"

#include <gtest/gtest.h>

namespace {

class LightMapGl : public gltest::FlatProgramGl {
protected:
    // One frame drawn with the stage's occlusion set after the shader's set-up (which
    // puts the stage's values back to their defaults); the probed red is what the
    // occlusion left of the light, the green half the fade (1 by default).
    void ExpectRedAtOcclusion(float occlusion, std::uint8_t red) {
        RegisterGameShaderAccessories();
        ASSERT_NE(MakeShader("LightMapFlat.ps.cso", {{"LightMap", 0, {}}}), nullptr);
        SetLightMapOcclusion(occlusion);
        const std::vector<std::uint8_t> image = DrawFrame();
        const gltest::GlFrameProbe probes[] = {{"frame centre", 32, 32, {red, 128, 64, 255}, 2}};
        ExpectProbes(image, probes, 1);
        SetLightMapOcclusion(1.0f);
    }
};

TEST_F(LightMapGl, WithoutOcclusionTheProgramReadsNone) { ExpectRedAtOcclusion(1.0f, 0); }

TEST_F(LightMapGl, AnOcclusionOfAQuarterLeavesThreeQuartersInTheProgram) { ExpectRedAtOcclusion(0.25f, 191); }

} // namespace
