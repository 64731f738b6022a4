#include "tools/shaderlib/StageLibraries.h"

#include "tools/fixtures/BrdfTableWriter.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <cstdio>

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

std::string HeightFogDescription(const std::string& name, bool heightVariant) {
    // Words 0-3 the layers, 5 the fade, 6 the second texture; word 4 the height variant
    // (always on in the stage's library, off in the engine's), word 7 stays 0. The shader
    // compares all eight words, so every combination has its block.
    std::string blocks = "parameters 32\n", passes;
    const unsigned variant = heightVariant ? 1 : 0;
    for (unsigned m = 0; m < 64; ++m) {
        const unsigned second = (m >> 5) & 1;
        blocks += Words({m & 1, (m >> 1) & 1, (m >> 2) & 1, (m >> 3) & 1, variant, (m >> 4) & 1, second, 0});
        passes += std::string("pass vs=DeferredShading.vs.hlsl ps=") +
                  (second ? "HeightFogTextured.ps.hlsl tex=sDepth:128:0 tex=sFogColor:129:0\n"
                          : "HeightFog.ps.hlsl tex=sDepth:128:0\n");
    }
    // A full-screen pass has no material texture: the standard material's texture stage
    // would take texture slot 0 from the depth.
    std::string d = Standard(name, blocks, passes);
    const std::size_t stage = d.find("texturestage ");
    if (stage != std::string::npos) d.erase(stage, d.find('\n', stage) + 1 - stage);
    return d;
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

std::string ConstantColorDescription(const std::string& name) {
    return Standard(name, "", "pass vs=StandardMaterial.vs.hlsl ps=ConstantColor.ps.hlsl\n");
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

std::string NormalMapDescription(const std::string& name) {
    // Words 1 (the map's own coordinates) and 2 (its code B is 2) in every combination.
    std::string blocks = "parameters 12\n", passes;
    for (unsigned m = 0; m < 4; ++m) {
        blocks += Words({0, m & 1, m >> 1});
        passes += "pass vs=StandardMaterial.vs.hlsl ps=NormalMap.ps.hlsl tex=sNormal:3:0\n";
    }
    return Standard(name, blocks, passes);
}

std::string EnvMapDescription(const std::string& name, bool overNormalMap) {
    // The intensity word (3, or 6 over the normal map) off and on; the normal-map words of
    // the second form in every combination.
    const unsigned maps = overNormalMap ? 4 : 1;
    std::string blocks = overNormalMap ? "parameters 28\n" : "parameters 16\n", passes;
    for (unsigned m = 0; m < maps; ++m) {
        for (unsigned intensity = 0; intensity < 2; ++intensity) {
            blocks += overNormalMap ? Words({0, m & 1, m >> 1, 0, 0, 0, intensity}) : Words({0, 0, 0, intensity});
            passes += "pass vs=StandardMaterial.vs.hlsl ps=EnvMap.ps.hlsl tex=sEnv:6:0\n";
        }
    }
    return Standard(name, blocks, passes);
}

std::string SkinDescription(const std::string& name) {
    // Seven taps a side; the lighting pass, the two blur passes and the lit pass.
    std::string d = Standard(name, "parameters 24\n" + Words({7, 0, 0, 0, 0, 0}),
                             "pass vs=StandardMaterial.vs.hlsl ps=StandardMaterial.ps.hlsl\n"
                             "pass vs=SkinQuad.vs.hlsl ps=SkinBlur.ps.hlsl\n"
                             "pass vs=SkinQuad.vs.hlsl ps=SkinBlur.ps.hlsl\n"
                             "pass vs=StandardMaterial.vs.hlsl ps=SkinLit.ps.hlsl tex=sBlurredLight:128:0\n");
    d.replace(d.find("passes 1"), 8, "passes 4");
    return d;
}

fixtures::Bytes DefaultBrdfTable() {
    // Four rows, each a band of a 16 x 4 lookup texture read along u; red rises along u,
    // green marks the band.
    static const char* const kNames[4] = {"Matte", "Satin", "Gloss", "Velvet"};
    fixtures::BrdfTable t;
    for (unsigned r = 0; r < 4; ++r) {
        fixtures::BrdfRow row;
        row.offset = {0.03125f, (static_cast<float>(r) + 0.5f) / 4, 0, 0};
        row.size = {0.9375f, 0, 0, 0};
        row.ambient = {0.05f, 0.05f, 0.05f, 0};
        t.rows.push_back(row);
        t.names.push_back(kNames[r]);
    }
    fixtures::G1tTexture texture = fixtures::G1tPlainTexture(0, 4, 2, 1);
    fixtures::Bytes pixels;
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 16; ++x) pixels.insert(pixels.end(), {static_cast<std::uint8_t>(16 * x), static_cast<std::uint8_t>(64 * y), 128, 255});
    }
    texture.pixels = pixels;
    fixtures::G1tFile file;
    file.textures = {texture};
    t.texture = fixtures::WriteG1t(file);
    return fixtures::WriteBrdfTable(t);
}

std::string MultiBRDFDescription(const std::string& name) {
    // One block per slot count with neither code-128 nor code-129 map; the table's names
    // are loaded (the entry has an initial-value block).
    std::string blocks = "parameters 24\n", passes;
    for (unsigned n = 0; n <= 4; ++n) {
        blocks += Words({n, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0});
        passes += "pass vs=StandardMaterial.vs.hlsl ps=MultiBRDF.ps.hlsl tex=sBRDF:130:0\n";
    }
    std::string hex;
    for (std::uint8_t b : DefaultBrdfTable()) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return Standard(name, blocks + "initial 4000\nembedded " + hex + "\n", passes);
}

std::string HairDescription(const std::string& name) {
    const std::string pass = "pass vs=StandardMaterial.vs.hlsl ps=Hair.ps.hlsl\n";
    return Standard(name, "parameters 4\n" + Words({0}) + Words({1}), pass + pass);
}

std::string NDFDescription(const std::string& name) {
    // Word 0 the distribution count 0-4, word 1 the code-130 texture.
    std::string blocks = "parameters 8\n", passes;
    for (unsigned n = 0; n <= 4; ++n) {
        for (unsigned mask = 0; mask < 2; ++mask) {
            blocks += Words({n, mask});
            passes += "pass vs=StandardMaterial.vs.hlsl ps=NDF.ps.hlsl tex=sNDF:129:0\n";
        }
    }
    return Standard(name, blocks, passes);
}

std::string ShellFurDescription(const std::string& name) {
    // One parameter block: with two the shader would match none. The base pass, then the
    // shell pass every layer draws with.
    std::string d = Standard(name, "parameters 4\n" + Words({0}),
                             "pass vs=StandardMaterial.vs.hlsl ps=StandardMaterial.ps.hlsl\n"
                             "pass vs=ShellFur.vs.hlsl ps=ShellFur.ps.hlsl tex=sPore:128:0\n");
    d.replace(d.find("passes 1"), 8, "passes 2");
    return d;
}

} // namespace shaderlib
