#include "tools/datagen/PostEffectPackages.h"

#include "engine/posteffect/PostEffectPrograms.h"
#include "tools/datagen/DataGenPrograms.h"
#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/G1tTextures.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PostEffectPackageWriter.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace datagen {

namespace {

using fixtures::Bytes;
using fixtures::PostEffectConstant;
using fixtures::PostEffectPackage;
using fixtures::PostEffectPass;

// A program of the build (ours or the engine's); a build without the shader tools
// writes one of no instructions, which the device refuses.
Bytes Program(const char* name) {
    if (const S_EMBEDDED_FILE* program = FindDataGenProgram(name))
        return Bytes(program->bytes, program->bytes + program->size);
    if (const fzgl::S_EMBEDDED_FILE* program = fzgl::FindPostEffectProgram(name))
        return Bytes(program->bytes, program->bytes + program->size);
    return Bytes(16, 0);
}

// Floats of a parameter with their default value: float (21), float2 (23) .. float4
// (25); `elements` float4 registers for an array.
PostEffectConstant Floats(const char* name, std::initializer_list<float> values, std::uint8_t elements = 1) {
    PostEffectConstant c;
    c.name = name;
    const std::uint32_t n = static_cast<std::uint32_t>(values.size()) / elements;
    c.type = n > 1 ? 21 + n : 21;
    c.elementCount = elements;
    c.size = static_cast<std::uint32_t>(4 * values.size());
    c.value.resize(c.size);
    std::memcpy(c.value.data(), values.begin(), c.size);
    return c;
}

// The constants' indices by name, for the passes' lists.
std::uint32_t IndexOf(const PostEffectPackage& p, const char* name) {
    for (std::uint32_t i = 0; i < p.constants.size(); ++i)
        if (p.constants[i].name == name) return i;
    return 0;
}

PostEffectPass Pass(const char* name, const char* functor, std::uint32_t program, std::uint16_t target,
                    std::vector<std::uint32_t> samplers) {
    PostEffectPass pass;
    pass.name = name;
    pass.functor = functor;
    pass.pixelShader = program;
    pass.targetId = target;
    pass.samplers = std::move(samplers);
    return pass;
}

void Uses(const PostEffectPackage& p, PostEffectPass& pass, std::initializer_list<const char*> names) {
    for (const char* n : names) pass.constants.push_back(IndexOf(p, n));
}

// The tone curve's white at the initial white point, as the manager binds it.
float WhiteTone() {
    const float x = 4.2f;
    return 1.0f / (((0.22f * x + 0.03f) * x + 0.002f) / ((0.22f * x + 0.3f) * x + 0.06f) - 0.0333333f);
}

enum Texture : std::uint16_t { kScene, kMeasured, kAdapted, kPrevious, kBright, kBlur, kLightShaft };
enum Program : std::uint32_t { kMeasure, kAdapt, kCopy, kBrightPass, kBlurH, kBlurV, kToneMap, kRadial };

} // namespace

Bytes FinalPostEffectPackage() {
    PostEffectPackage p;
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0},  {"texLumMeasured", "", 4, 1}, {"texLumAdapted", "", 4, 1},
                  {"texLumPrevious", "", 4, 1},       {"texBright", "", 3, 2},       {"texBlur", "", 3, 2},
                  {"texLightShaft", "", 5, 0xFFFF}};
    p.textureSizes = {{0}, {2, 1, 1}, {0, 0, 0, 0.25f, 0.25f}};
    p.samplers = {{"smpScene", "", kScene, {1, 1, 1, 1}},          {"smpMeasured", "", kMeasured, {1, 1, 1, 1}},
                  {"smpPrevious", "", kPrevious, {1, 1, 1, 1}},     {"smpAdapted", "", kAdapted, {1, 1, 1, 1}},
                  {"smpBloomSource", "", kBright, {1, 1, 1, 1}},    {"smpBloomSource", "", kBlur, {1, 1, 1, 1}},
                  {"smpBloom", "", kBright, {1, 1, 1, 1}},          {"smpInput", "", kAdapted, {1, 1, 1, 1}},
                  {"smpLightShaft", "", kLightShaft, {1, 1, 1, 1}}};
    p.constants = {Floats("fMiddleGray", {0.18f}),        Floats("vExposureRange", {0.1f, 4.0f}),
                   Floats("fAdaptedRate", {0.025f}),      Floats("fFrameTime", {1.0f}),
                   Floats("fBloomThreshold", {0.85f * 4.2f}), Floats("fMaxLum", {4.2f}),
                   Floats("fWhiteTone", {WhiteTone()}),   Floats("fBloomWeight", {1.0f}),
                   Floats("fGamma", {1.0f}),              Floats("vColorScale", {1.0f, 1.0f, 1.0f}),
                   Floats("vSaturationScale", {1.0f, 1.0f, 1.0f}), Floats("fBlurWeight", {0.0f}),
                   Floats("vBlurSpotUV", {0.5f, 0.5f}),   Floats("vBloomTexel", {1.0f / 320.0f, 1.0f / 180.0f}),
                   Floats("fLightShaftWeight", {0.0f})};
    PostEffectPass measure = Pass("MeasureLuminance", "PostEffectFunctorDefault", kMeasure, kMeasured, {0});
    PostEffectPass adapt = Pass("AdaptLuminance", "PostEffectFunctorDefault", kAdapt, kAdapted, {1, 2});
    Uses(p, adapt, {"fAdaptedRate", "fFrameTime"});
    PostEffectPass keep = Pass("KeepLuminance", "PostEffectFunctorDefault", kCopy, kPrevious, {7});
    PostEffectPass bright = Pass("BrightPass", "PostEffectFunctorDefault", kBrightPass, kBright, {0, 3});
    Uses(p, bright, {"fBloomThreshold", "fMaxLum", "fMiddleGray", "vExposureRange"});
    PostEffectPass blurH = Pass("BloomBlurH", "PostEffectFunctorDefault", kBlurH, kBlur, {4});
    Uses(p, blurH, {"vBloomTexel"});
    PostEffectPass blurV = Pass("BloomBlurV", "PostEffectFunctorDefault", kBlurV, kBright, {5});
    Uses(p, blurV, {"vBloomTexel"});
    // The picture goes into the target bound when the package runs (the frame), over
    // the whole of it: the viewport functor's mode 2 with fractions (1, 1, 0, 0).
    auto final = [&](const char* name, std::uint32_t program) {
        PostEffectPass pass = Pass(name, "PostEffectFunctorSetVP", program, 0xFFFF, {0, 6, 3, 8});
        pass.arguments[0] = 21.0f, pass.arguments[1] = 21.0f, pass.arguments[2] = 20.0f, pass.arguments[3] = 20.0f;
        Uses(p, pass, {"fMaxLum", "fWhiteTone", "fBloomWeight", "fGamma", "vColorScale", "vSaturationScale",
                       "fBlurWeight", "vBlurSpotUV", "fMiddleGray", "vExposureRange", "fLightShaftWeight"});
        return pass;
    };
    p.techniques = {{"ToneMap", {measure, adapt, keep, bright, blurH, blurV, final("ToneMap", kToneMap)}},
                    {"RadialBlur", {measure, adapt, keep, bright, blurH, blurV, final("RadialBlur", kRadial)}}};
    p.pixelPrograms = {Program("PfxMeasureLum.ps.cso"), Program("PfxAdaptLum.ps.cso"),  Program("PostEffectCopy.ps.cso"),
                       Program("PfxBrightPass.ps.cso"), Program("PfxBlurH.ps.cso"),     Program("PfxBlurV.ps.cso"),
                       Program("PfxToneMap.ps.cso"),    Program("PfxRadialBlur.ps.cso")};
    p.vertexPrograms = {{4, 0, Program("PostEffectSampling1.vs.cso")}};
    return fixtures::WritePostEffectPackage(p);
}

Bytes MidFramePostEffectPackage() {
    PostEffectPackage p;
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0}, {"texLightShaft", "", 3, 1}};
    p.textureSizes = {{0}, {0, 0, 0, 0.5f, 0.5f}};
    p.samplers = {{"smpScene", "", 0, {1, 1, 1, 1}}};
    std::initializer_list<float> weights = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    p.constants = {Floats("vLightShaftBlurWeights", weights, 4), Floats("vLightViewPos", {0.0f, 0.0f, 1.0f}),
                   Floats("vLightShaftPower", {0.0f, 0.0f, 0.0f, 0.0f}), Floats("isLightShaftEnable", {0.0f})};
    PostEffectPass shaft = Pass("LightShaft", "PostEffectFunctorDefault", 0, 1, {0});
    Uses(p, shaft, {"vLightShaftBlurWeights", "vLightViewPos", "vLightShaftPower", "isLightShaftEnable"});
    shaft.clear = 1;
    p.techniques = {{"LightShaft", {shaft}}};
    p.pixelPrograms = {Program("PfxLightShaft.ps.cso")};
    p.vertexPrograms = {{4, 0, Program("PostEffectSampling1.vs.cso")}};
    return fixtures::WritePostEffectPackage(p);
}

namespace {

// Blur-weight texture k: 64 x 64, the weight falling from the centre outward (k 0
// linearly, k 1 squared).
fixtures::G1tTexture BlurWeightTexture(std::uint32_t k) {
    constexpr std::uint32_t kLog2 = 6, kSide = 1u << kLog2;
    Bytes rgba(kSide * kSide * 4u, 255);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kSide - 0.5f;
            const float dy = (static_cast<float>(y) + 0.5f) / kSide - 0.5f;
            float w = 1.0f - std::fmin(1.0f, 2.0f * std::sqrt(dx * dx + dy * dy));
            if (k == 1) w *= w;
            const auto byte = static_cast<std::uint8_t>(w * 255.0f);
            for (std::uint32_t c = 0; c < 3; ++c) rgba[(y * kSide + x) * 4u + c] = byte;
        }
    }
    fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, kLog2, kLog2, 1);
    t.pixels = fixtures::G1tChainFromRgba(rgba, kLog2, kLog2, 1, 0);
    return t;
}

} // namespace

bool WritePostEffectPackages(EntrySink& sink) {
    fixtures::G1tFile weights;
    for (std::uint32_t k = 0; k < kBlurWeightTextures; ++k) weights.textures.push_back(BlurWeightTexture(k));
    return sink.PutRaw(Writer::PostEffects, kFinalPostEffectFileId, FinalPostEffectPackage()) &&
           sink.PutRaw(Writer::PostEffects, kMidFramePostEffectFileId, MidFramePostEffectPackage()) &&
           sink.PutRaw(Writer::PostEffects, kBlurWeightFileId, fixtures::WriteG1t(weights));
}

} // namespace datagen
