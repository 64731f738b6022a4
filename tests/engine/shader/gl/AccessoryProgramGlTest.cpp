// The accessories' constants on the OpenGL backend through pixel test programs: a flat
// colour through the tone curve (type 3 and exposure mode 1 fixed by the record, a
// default parameter of white 4 and exposure 1), and one through two height-fog layers.
#include "engine/shader/HeightFogAccessory.h"
#include "engine/shader/ToneMapAccessory.h"
#include "tests/engine/shader/gl/FlatProgramGl.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

using AccessoryGl = gltest::FlatProgramGl;

TEST_F(AccessoryGl, AFlatColourThroughTheToneCurveMatchesTheHandValues) {
    ResetToneMapStateForTest();
    RegisterToneMapCreator();
    ASSERT_NE(MakeShader("ToneMapFlat.ps.cso", {{"ToneMap", 0, {{"Type", 3}, {"Exposure", 1}}}}), nullptr);
    CToneMapParameter* parameter = CToneMapParameter::Create(nullptr);
    ASSERT_NE(parameter, nullptr);
    parameter->SetWhite(4);
    parameter->SetExposure(1);
    InstallDefaultToneMapParameter(parameter);
    const std::vector<std::uint8_t> image = DrawFrame();
    EXPECT_NE(CToneMapAccessory::GetSharedSet(nullptr)->m_usedMask, 0u) << "the shared set is bound to the program";
    // Type 3, white 4: f = 1 / 16; mode 1: exposure 1. c (1 + c / 16) / (1 + c):
    // 0.5 -> 0.34375, 0.25 -> 0.203125, 1 -> 0.53125: bytes (88, 52, 135).
    const gltest::GlFrameProbe probes[] = {
        {"frame centre", 32, 32, {88, 52, 135, 255}, 2},
        {"a corner", 4, 60, {88, 52, 135, 255}, 2},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
    ResetToneMapStateForTest();
    ReleaseRefLocked(parameter);
}

TEST_F(AccessoryGl, AFlatColourThroughTwoFogLayersMatchesTheHandValues) {
    CHeightFogAccessory::ResetStateForTest();
    RegisterHeightFogCreator();
    ASSERT_NE(MakeShader("HeightFogFlat.ps.cso", {{"HeightFog", 0, {{"LayerNum", 2}}}}), nullptr);
    // Red from 0 to 10 and blue from 0 to 20, no height part: parameters (0.1, 0, 0, 1)
    // and (0.05, 0, 0, 1).
    CHeightFogAccessory::SetHeightFogLayer(0, Vector4{1, 0, 0, 1}, 0, 10, false, 0, 0);
    CHeightFogAccessory::SetHeightFogLayer(1, Vector4{0, 0, 1, 1}, 0, 20, false, 0, 0);
    const std::vector<std::uint8_t> image = DrawFrame();
    // Green at distance 5: half way to red (0.5, 0.5, 0), then a quarter to blue
    // (0.375, 0.375, 0.25): bytes (96, 96, 64).
    const gltest::GlFrameProbe probes[] = {
        {"frame centre", 32, 32, {96, 96, 64, 255}, 2},
        {"a corner", 60, 4, {96, 96, 64, 255}, 2},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
    CHeightFogAccessory::ResetStateForTest();
}

} // namespace
