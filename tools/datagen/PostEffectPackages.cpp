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
#include <vector>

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

// A 32-bit integer parameter (42), which the star's functor asks for by its type.
PostEffectConstant Integer(const char* name, const char* semantic, std::int32_t value) {
    PostEffectConstant c;
    c.name = name;
    c.semantic = semantic;
    c.type = 42;
    c.size = 4;
    c.value.resize(4);
    std::memcpy(c.value.data(), &value, 4);
    return c;
}

// An option's switch: the integer's bits in a float slot, as the programs read it.
PostEffectConstant Switch(const char* name, bool on) {
    PostEffectConstant c = Floats(name, {0.0f});
    const std::int32_t value = on ? 1 : 0;
    std::memcpy(c.value.data(), &value, 4);
    return c;
}

PostEffectConstant Named(PostEffectConstant c, const char* semantic) {
    c.semantic = semantic;
    return c;
}

// A value the functor writes itself before each draw.
PostEffectConstant Written(PostEffectConstant c) {
    c.isParameter = 0;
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

enum Texture : std::uint16_t {
    kScene, kMeasured, kAdapted, kPrevious, kBright, kBlur, kLightShaft,
    kStar, kFlare, kDofSource, kDofBlur, kDofBlurSecond, kPicture, kDepth, kGlare
};
enum Program : std::uint32_t {
    kMeasure, kAdapt, kCopy, kBrightPass, kBlurH, kBlurV, kToneMap, kRadial, kStarBlur, kDofSourcePass, kDofHex, kFxaa,
    kGlareSource
};
enum Sampler : std::uint32_t {
    kSmpScene, kSmpMeasured, kSmpPrevious, kSmpAdapted, kSmpBrightToBlur, kSmpBlurToBright, kSmpBloom, kSmpAdaptedInput,
    kSmpLightShaft, kSmpStarSource, kSmpStar, kSmpFlare, kSmpDofSource, kSmpDofBlur, kSmpDepth, kSmpPicture
};
// The vertex programs: the plain quad, and the one of eight taps that the star's and
// the hexagon's blurs move along their lines.
enum VertexProgram : std::uint32_t { kQuad, kEightTaps };

// The view's values the manager binds each run, at the values of a package never bound:
// no focus (so nothing is out of it) and the options on.
std::vector<PostEffectConstant> FinalConstants() {
    return {Floats("fMiddleGray", {0.18f}),
            Floats("vExposureRange", {0.1f, 4.0f}),
            Floats("fAdaptedRate", {0.025f}),
            Floats("fFrameTime", {1.0f}),
            Floats("fBloomThreshold", {0.85f * 4.2f}),
            Floats("fMaxLum", {4.2f}),
            Floats("fWhiteTone", {WhiteTone()}),
            Floats("fBloomWeight", {1.0f}),
            Floats("fGamma", {1.0f}),
            Floats("vColorScale", {1.0f, 1.0f, 1.0f}),
            Floats("vSaturationScale", {1.0f, 1.0f, 1.0f}),
            Floats("fBlurWeight", {0.0f}),
            Floats("vBlurSpotUV", {0.5f, 0.5f}),
            Floats("vBloomTexel", {1.0f / 320.0f, 1.0f / 180.0f}),
            Floats("fLightShaftWeight", {0.0f}),
            // What the star and the ghosts grow from, over the exposed scene.
            Floats("fThreshold", {0.85f}),
            // The star's lines and the functor's own per-draw weights.
            Integer("nStarLines", "STAR_PARAM_LINE_NUM", 4),
            Named(Floats("fStarLength", {0.7f}), "STAR_PARAM_LENGTH"),
            Named(Floats("fAttenuation", {0.95f}), "STAR_PARAM_ATTENUATION"),
            Named(Floats("fInclination", {10.0f}), "STAR_PARAM_INCLINATION"),
            Floats("fStarWeight", {1.0f}),
            Written(Floats("g_vStarWeight", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8)),
            Written(Floats("g_fStarMergeWeight", {0.0f})),
            Floats("fFlareWeight", {0.15f}),
            // The focus: the camera's range and lens, the eye's distance to its target.
            Floats("vCamRange", {-1.0f, 1.0f, 1.0f, 1.0f}),
            Floats("vViewInfo", {1.0f, -1.0f, 0.0f, 0.0f}),
            Floats("fPlaneDist", {0.0f}),
            Floats("fFocalPlane", {0.0f}),
            // How much wider than the lens's own the aperture is.
            Floats("fDofAperture", {kDofApertureScale}),
            Switch("isDOFEnable", true),
            Written(Named(Floats("fHexWeight", {1.0f}), "HEX_DOF_PARAM_RENDER_WEIGHT")),
            Named(Floats("fHexScale", {1.25f}), "HEX_DOF_PARAM_SCALE"),
            Switch("isFXAAEnable", true)};
}

} // namespace

Bytes FinalPostEffectPackage() {
    PostEffectPackage p;
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0},  {"texLumMeasured", "", 4, 1}, {"texLumAdapted", "", 4, 1},
                  {"texLumPrevious", "", 4, 1},       {"texBright", "", 3, 2},       {"texBlur", "", 3, 2},
                  {"texLightShaft", "", 5, 0xFFFF},   {"texStar", "", 3, 2},         {"texFlare", "", 3, 2},
                  {"texDofSource", "", 3, 3},         {"texDofBlur", "", 3, 3},      {"texDofBlurSecond", "", 3, 3},
                  {"texPicture", "", 3, 4},           {"texZ", "", 5, 0xFFFF},       {"texGlare", "", 3, 2}};
    // The depth of field works at 0.4 of the screen: its functor's work targets, made like
    // its source from the same pool, must not match the mid-frame package's half-size
    // shafts, which the picture adds after these passes ran. Every work target keeps half
    // floats, as the scene does: in eight linear bits a night's dark sky, which the
    // screen's encoding spreads over its first few dozen levels, would fall into blotches
    // a dozen levels apart, and the faint tails of a lamp's bloom, star and ghosts would
    // end in rings; what shines past white would be cut off at 1 before it is blurred.
    p.textureSizes = {{0}, {2, 1, 1}, {3, 0, 0, 0.25f, 0.25f}, {3, 0, 0, 0.4f, 0.4f}, {3, 0, 0, 1.0f, 1.0f}};
    p.samplers = {{"smpScene", "", kScene, {1, 1, 1, 1}},          {"smpMeasured", "", kMeasured, {1, 1, 1, 1}},
                  {"smpPrevious", "", kPrevious, {1, 1, 1, 1}},     {"smpAdapted", "", kAdapted, {1, 1, 1, 1}},
                  {"smpBloomSource", "", kBright, {1, 1, 1, 1}},    {"smpBloomSource", "", kBlur, {1, 1, 1, 1}},
                  {"smpBloom", "", kBright, {1, 1, 1, 1}},          {"smpInput", "", kAdapted, {1, 1, 1, 1}},
                  {"smpLightShaft", "", kLightShaft, {1, 1, 1, 1}}, {"smpStarSource", "", kGlare, {1, 1, 1, 1}}, 
                  {"smpStar", "", kStar, {1, 1, 1, 1}},             {"smpFlare", "", kFlare, {1, 1, 1, 1}},
                  {"smpDofSource", "", kDofSource, {1, 1, 1, 1}},   {"smpDofBlur", "", kDofBlur, {1, 1, 1, 1}},
                  {"smpDepth", "", kDepth, {1, 1, 1, 1}},           {"smpPicture", "", kPicture, {1, 1, 1, 1}}};
    p.constants = FinalConstants();
    PostEffectPass measure = Pass("MeasureLuminance", "PostEffectFunctorDefault", kMeasure, kMeasured, {kSmpScene});
    PostEffectPass adapt = Pass("AdaptLuminance", "PostEffectFunctorDefault", kAdapt, kAdapted,
                                {kSmpMeasured, kSmpPrevious});
    Uses(p, adapt, {"fAdaptedRate", "fFrameTime"});
    PostEffectPass keep = Pass("KeepLuminance", "PostEffectFunctorDefault", kCopy, kPrevious, {kSmpAdaptedInput});
    PostEffectPass bright = Pass("BrightPass", "PostEffectFunctorDefault", kBrightPass, kBright,
                                 {kSmpScene, kSmpAdapted});
    Uses(p, bright, {"fBloomThreshold", "fMaxLum", "fMiddleGray", "vExposureRange"});
    // The star's lines (four, the functor's most) and the lens ghosts grow from the lit
    // scene's hottest parts, not from all the bloom takes.
    PostEffectPass glare = Pass("GlareSource", "PostEffectFunctorDefault", kGlareSource, kGlare,
                                {kSmpScene, kSmpDepth, kSmpAdapted});
    Uses(p, glare, {"fThreshold", "fMiddleGray", "vExposureRange"});
    PostEffectPass star = Pass("Star", "PostEffectFunctorRenderStar", kStarBlur, kStar, {kSmpStarSource});
    star.vertexShader = kEightTaps;
    star.clear = 1;
    star.arguments[0] = 4.0f, star.arguments[1] = static_cast<float>(kGlare);
    Uses(p, star, {"g_vStarWeight", "g_fStarMergeWeight"});
    PostEffectPass flare = Pass("LensFlare", "PostEffectFunctorRenderLensFlare", kCopy, kFlare, {kSmpStarSource});
    flare.arguments[0] = static_cast<float>(kGlare);
    PostEffectPass blurH = Pass("BloomBlurH", "PostEffectFunctorDefault", kBlurH, kBlur, {kSmpBrightToBlur});
    Uses(p, blurH, {"vBloomTexel"});
    PostEffectPass blurV = Pass("BloomBlurV", "PostEffectFunctorDefault", kBlurV, kBright, {kSmpBlurToBright});
    Uses(p, blurV, {"vBloomTexel"});
    // The depth of field at 0.4 of the size: the scene with its blur amount, then the hexagon's
    // three pairs of skewed blurs added into its two targets.
    PostEffectPass dofSource = Pass("DofSource", "PostEffectFunctorDefault", kDofSourcePass, kDofSource,
                                    {kSmpScene, kSmpDepth});
    Uses(p, dofSource, {"vCamRange", "vViewInfo", "fPlaneDist", "fFocalPlane", "fDofAperture", "isDOFEnable"});
    PostEffectPass hex = Pass("DofHexagon", "PostEffectFunctorRenderHexDOF", kDofHex, kDofBlur, {kSmpDofSource});
    hex.vertexShader = kEightTaps;
    hex.clear = 1;
    hex.arguments[0] = static_cast<float>(kDofBlurSecond);
    hex.arguments[1] = static_cast<float>(kDofSource);
    hex.arguments[2] = static_cast<float>(kDofBlurSecond);
    Uses(p, hex, {"fHexWeight"});
    auto toneMap = [&](const char* name, std::uint32_t program) {
        PostEffectPass pass = Pass(name, "PostEffectFunctorDefault", program, kPicture,
                                   {kSmpScene, kSmpBloom, kSmpAdapted, kSmpLightShaft, kSmpStar, kSmpFlare, kSmpDofBlur,
                                    kSmpDepth});
        Uses(p, pass, {"fMaxLum", "fWhiteTone", "fBloomWeight", "fGamma", "vColorScale", "vSaturationScale",
                       "fBlurWeight", "vBlurSpotUV", "fMiddleGray", "vExposureRange", "fLightShaftWeight",
                       "fStarWeight", "fFlareWeight", "vCamRange", "vViewInfo", "fPlaneDist", "fFocalPlane",
                       "fDofAperture", "isDOFEnable"});
        return pass;
    };
    // The anti-aliasing puts the picture into the target bound when the package runs (the
    // frame), over the whole of it: the viewport functor's mode 2 with fractions (1, 1, 0, 0).
    PostEffectPass fxaa = Pass("Fxaa", "PostEffectFunctorSetVP", kFxaa, 0xFFFF, {kSmpPicture});
    fxaa.arguments[0] = 21.0f, fxaa.arguments[1] = 21.0f, fxaa.arguments[2] = 20.0f, fxaa.arguments[3] = 20.0f;
    Uses(p, fxaa, {"isFXAAEnable"});
    const std::vector<PostEffectPass> before = {measure, adapt, keep, bright, glare, star, flare,
                                               blurH, blurV, dofSource, hex};
    auto technique = [&](const char* name, std::uint32_t program) {
        fixtures::PostEffectTechnique t{name, before};
        t.passes.push_back(toneMap(name, program));
        t.passes.push_back(fxaa);
        return t;
    };
    p.techniques = {technique("ToneMap", kToneMap), technique("RadialBlur", kRadial)};
    p.pixelPrograms = {Program("PfxMeasureLum.ps.cso"), Program("PfxAdaptLum.ps.cso"),  Program("PostEffectCopy.ps.cso"),
                       Program("PfxBrightPass.ps.cso"), Program("PfxBlurH.ps.cso"),     Program("PfxBlurV.ps.cso"),
                       Program("PfxToneMap.ps.cso"),    Program("PfxRadialBlur.ps.cso"), Program("PfxStar.ps.cso"),
                       Program("PfxDofSource.ps.cso"),  Program("PfxDofHex.ps.cso"),    Program("PfxFxaa.ps.cso"),
                       Program("PfxGlareSource.ps.cso")};
    p.vertexPrograms = {{4, 0, Program("PostEffectSampling1.vs.cso")}, {4, 2, Program("PostEffectSampling8.vs.cso")}};
    return fixtures::WritePostEffectPackage(p);
}

Bytes MidFramePostEffectPackage() {
    PostEffectPackage p;
    p.textures = {{"texScene", "INPUT_SCENE", 0, 0}, {"texLightShaft", "", 3, 1}};
    // The shafts outlive the run: the final package reads them after its own passes, so
    // their target is kept out of the pool those passes draw their work into.
    p.textureSizes = {{0}, {0, 0, 0, 0.5f, 0.5f, 1, 0, 1}};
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
