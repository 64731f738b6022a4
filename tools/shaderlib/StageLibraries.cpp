#include "tools/shaderlib/StageLibraries.h"

#include "tools/shaderlib/StandardMaterialLibrary.h"

namespace shaderlib {

namespace {

// The standard material's records up to its pass line, then `extra` and the passes.
std::string Standard(const std::string& name, const std::string& extra, const std::string& passes) {
    const std::string d = StandardMaterialDescription(name);
    return d.substr(0, d.find("pass ")) + extra + passes;
}

std::string Words(std::initializer_list<unsigned> words) {
    std::string line = "block";
    for (unsigned w : words) line += " " + std::to_string(w);
    return line + "\n";
}

const char* const kWavingVertex = "vs=WavingAnimation.vs.hlsl";

} // namespace

std::string GeneralDescription(const std::string& name) {
    // The tint starts white, the detail texture is bound by key 0x81 in every pass.
    return Standard(name, "initial 4000\nconstant cTint 4 0 0 1 1 1 1\nresource rDetail 0x81 0 -1 0xFFFFFCFF\n",
                    "pass vs=StandardMaterial.vs.hlsl ps=General.ps.hlsl tex=sDetail:0x81:0\n");
}

std::string WaterDescription(const std::string& name) {
    return Standard(name, "", "pass vs=StandardMaterial.vs.hlsl ps=Water.ps.hlsl\n");
}

std::string StreamWaterDescription(const std::string& name) {
    return Standard(name, "", "pass vs=StandardMaterial.vs.hlsl ps=StreamWater.ps.hlsl\n");
}

std::string HeightFogDescription(const std::string& name) {
    // Words 0-3 the layers, 5 the fade, 6 the second texture; words 4 and 7 stay 0. The
    // shader compares all eight words, so every combination has its block.
    std::string blocks = "parameters 32\n", passes;
    for (unsigned m = 0; m < 64; ++m) {
        const unsigned second = (m >> 5) & 1;
        blocks += Words({m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1, 0, (m >> 4) & 1, second, 0});
        passes += std::string("pass vs=DeferredShading.vs.hlsl ps=") +
                  (second ? "HeightFogTextured.ps.hlsl tex=sDepth:128:0 tex=sFogColor:129:0\n"
                          : "HeightFog.ps.hlsl tex=sDepth:128:0\n");
    }
    return Standard(name, blocks, passes);
}

std::string MotionBlurDescription(const std::string& name) {
    std::string blocks = "parameters 4\n", passes;
    for (unsigned samples = 1; samples <= 8; ++samples) {
        blocks += Words({samples});
        passes += "pass vs=MotionBlur.vs.hlsl ps=MotionBlur.ps.hlsl\n";
    }
    return Standard(name, blocks, passes);
}

std::string WriteDepthDescription(const std::string& name) {
    const std::string pass = "pass vs=StandardMaterial.vs.hlsl ps=WriteDepth.ps.hlsl\n";
    return Standard(name, "parameters 4\n" + Words({0}) + Words({1}), pass + pass);
}

std::string NoiseDescription(const std::string& name) {
    return Standard(name, "", "pass vs=Noise.vs.hlsl ps=Noise.ps.hlsl tex=sPermutation:128:0\n");
}

std::string WavingDescription(const std::string& name) {
    // Word 0 the mode (trunk, leaves, both), word 1 the switch.
    std::string blocks = "parameters 8\n", passes;
    for (unsigned mode = 0; mode < 3; ++mode) {
        blocks += Words({mode, 0});
        passes += std::string("pass ") + kWavingVertex + " ps=StandardMaterial.ps.hlsl\n";
    }
    return Standard(name, blocks, passes);
}

std::string WavingDepthDescription(const std::string& name) {
    // Words 0 and 1 as the colour form's, word 2 the cut-out.
    std::string blocks = "parameters 12\n", passes;
    for (unsigned mode = 0; mode < 3; ++mode) {
        for (unsigned cutout = 0; cutout < 2; ++cutout) {
            blocks += Words({mode, 0, cutout});
            passes += std::string("pass ") + kWavingVertex + " ps=WriteDepth.ps.hlsl\n";
        }
    }
    return Standard(name, blocks, passes);
}

std::string WavingShadowMapDescription(const std::string& name) {
    // The shadow map's words 0 (variant: plain or alpha-tested) and 1 (kind), then the
    // waving mode in word 2; the swayed caster writes its depth as the shadow map's does.
    std::string blocks = "parameters 16\n", passes;
    for (unsigned variant = 0; variant < 2; ++variant) {
        for (unsigned mode = 0; mode < 3; ++mode) {
            blocks += Words({variant, 0, mode, 0});
            passes += std::string("pass ") + kWavingVertex + " ps=" +
                      (variant ? "ShadowMapAlphaTest.ps.hlsl\n" : "ShadowMap.ps.hlsl\n");
        }
    }
    return Standard(name, blocks, passes);
}

std::string CalmWaterDescription(const std::string& name) {
    return Standard(name, "", "pass vs=StandardMaterial.vs.hlsl ps=CalmWater.ps.hlsl\n");
}

std::string CalmWater2Description(const std::string& name) {
    return Standard(name, "", "pass vs=StandardMaterial.vs.hlsl ps=CalmWater2.ps.hlsl\n");
}

std::string LightSaberDescription(const std::string& name) {
    return Standard(name, "", "pass vs=LightSaber.vs.hlsl ps=StandardMaterial.ps.hlsl\n");
}

} // namespace shaderlib
