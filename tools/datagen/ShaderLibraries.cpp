#include "tools/datagen/ShaderLibraries.h"

#include "engine/effect/EffectShaderPrograms.h"
#include "engine/environment/VegetationPrograms.h"
#include "engine/environment/WaterPrograms.h"
#include "engine/shader/StandardMaterialPrograms.h"

#include "tools/datagen/DataGenPrograms.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/OceanData.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/EffectLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StageLibraries.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <utility>

namespace datagen {

namespace {

// The builder's programs come from the ones the shader build step compiled into
// this library: "X.ps.hlsl" is "X.ps.cso".
fixtures::Bytes EmbeddedProgram(const std::string& name, std::uint32_t) {
    const std::size_t dot = name.rfind(".hlsl");
    if (dot == std::string::npos) return {};
    const S_EMBEDDED_FILE* program = FindDataGenProgram((name.substr(0, dot) + ".cso").c_str());
    if (!program) return {};
    return fixtures::Bytes(program->bytes, program->bytes + program->size);
}

bool WriteFile(EntrySink& sink, std::uint32_t id, const char* prefix, std::uint32_t count, bool standardMaterial) {
    const bool withProgram = FindDataGenProgram("DepthCopy.ps.cso") != nullptr;
    // The character shaders are the standard material when the build carries its programs.
    const bool standard = standardMaterial && fzgl::FindStandardMaterialProgram("StandardMaterial.vs.cso") != nullptr;
    const bool deferred = fzgl::FindStandardMaterialProgram("DeferredShading.ps.cso") != nullptr;
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        const std::string engine = !deferred                          ? std::string()
                                   : id == kPassShaderFileId          ? PassShaderDescription(i, name)
                                                                      : CharacterShaderDescription(i, name);
        shaderlib::BuildResult built =
            !engine.empty() ? shaderlib::BuildShaderLibrary(engine, PassShaderPrograms())
            : standard      ? shaderlib::BuildShaderLibrary(shaderlib::StandardMaterialDescription(name),
                                                            shaderlib::StandardMaterialPrograms())
                            : shaderlib::BuildShaderLibrary(TestShaderDescription(name, i, withProgram), EmbeddedProgram);
        if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
        container.Add(std::move(built.file));
    }
    return sink.PutRaw(Writer::ShaderLibraries, id, container.Build());
}

// A file of engine libraries by row; test libraries when the build carries no programs.
bool WriteEngineFile(EntrySink& sink, std::uint32_t id, const char* prefix, std::uint32_t count,
                     std::string (*describe)(std::uint32_t, const std::string&)) {
    const bool programs = fzgl::FindStandardMaterialProgram("DeferredShading.ps.cso") != nullptr;
    const bool withProgram = FindDataGenProgram("DepthCopy.ps.cso") != nullptr;
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        shaderlib::BuildResult built =
            programs ? shaderlib::BuildShaderLibrary(describe(i, name), shaderlib::StandardMaterialPrograms())
                     : shaderlib::BuildShaderLibrary(TestShaderDescription(name, i, withProgram), EmbeddedProgram);
        if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
        container.Add(std::move(built.file));
    }
    return sink.PutRaw(Writer::ShaderLibraries, id, container.Build());
}

bool HasGrassPrograms() { return fzgl::kGrassVertexProgramSize != 0 && fzgl::kGrassPixelProgramSize != 0; }
bool HasTreePrograms() { return fzgl::kTreeVertexProgramSize != 0 && fzgl::kTreePixelProgramSize != 0; }

} // namespace

shaderlib::ProgramSource PassShaderPrograms() {
    const shaderlib::ProgramSource standard = shaderlib::StandardMaterialPrograms();
    return [standard](const std::string& name, std::uint32_t stage) {
        if (name == "Grass.vs.hlsl")
            return fixtures::Bytes(fzgl::kGrassVertexProgram, fzgl::kGrassVertexProgram + fzgl::kGrassVertexProgramSize);
        if (name == "Grass.ps.hlsl")
            return fixtures::Bytes(fzgl::kGrassPixelProgram, fzgl::kGrassPixelProgram + fzgl::kGrassPixelProgramSize);
        if (name == "GrassGBuffer.ps.hlsl")
            return fixtures::Bytes(fzgl::kGrassGBufferPixelProgram,
                                   fzgl::kGrassGBufferPixelProgram + fzgl::kGrassGBufferPixelProgramSize);
        if (name == "GrassShadow.ps.hlsl")
            return fixtures::Bytes(fzgl::kGrassShadowPixelProgram,
                                   fzgl::kGrassShadowPixelProgram + fzgl::kGrassShadowPixelProgramSize);
        if (name == "GrassReflectiveShadowMap.ps.hlsl")
            return fixtures::Bytes(fzgl::kGrassReflectiveShadowMapPixelProgram,
                                   fzgl::kGrassReflectiveShadowMapPixelProgram +
                                       fzgl::kGrassReflectiveShadowMapPixelProgramSize);
        if (name == "Tree.vs.hlsl")
            return fixtures::Bytes(fzgl::kTreeVertexProgram, fzgl::kTreeVertexProgram + fzgl::kTreeVertexProgramSize);
        if (name == "Tree.ps.hlsl")
            return fixtures::Bytes(fzgl::kTreePixelProgram, fzgl::kTreePixelProgram + fzgl::kTreePixelProgramSize);
        return standard(name, stage);
    };
}

std::string GrassShaderDescription(const std::string& name, bool gbufferWriter) {
    // Selector words 0-5 of the physically based form; the stage sets word 1 to 1.
    return "library " + name +
           "\ntechnique 0 0 0 0 0 0 0 0 0 0 0 0\nparameters 24\nblock 0 1 0 0 0 0\n"
           "pass vs=Grass.vs.hlsl ps=" + (gbufferWriter ? "GrassGBuffer" : "Grass") +
           ".ps.hlsl tex=tGrassAtlas:128:0\n";
}

std::string GrassShadowDescription(const std::string& name) {
    std::string d = GrassShaderDescription(name, false);
    const std::string view = "ps=Grass.ps.hlsl";
    d.replace(d.find(view), view.size(), "ps=GrassShadow.ps.hlsl");
    return d;
}

std::string GrassReflectiveShadowMapDescription(const std::string& name) {
    // The view pass's library with the maps' pixel program and one directional light.
    std::string d = GrassShaderDescription(name, false);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"ps=Grass.ps.hlsl", "ps=GrassReflectiveShadowMap.ps.hlsl"},
                                   {"technique 0 0 ", "technique 0 1 "}})
        d.replace(d.find(from), from.size(), to);
    return d;
}

std::string TreeShaderDescription(const std::string& name) {
    // Selector words 0-3 of the physically based form; the tree shader compares word 0.
    return "library " + name +
           "\ntechnique 0 0 0 0 0 0 0 0 0 0 0 0\nparameters 16\nblock 0 0 0 0\n"
           "pass vs=Tree.vs.hlsl ps=Tree.ps.hlsl\n";
}

std::string TessellatedHairDescription(const std::string& name) {
    // The standard material's selections with the hair's four programs: one control point
    // a strand, isolines from the hull stage, the noise texture at sampler code 128; the
    // strands receive the sun's two cascades.
    std::string d = shaderlib::StandardMaterialDescription(name);
    const std::size_t at = d.find("pass ");
    return shaderlib::ReceivingSunShadow(d.substr(0, at) +
                                         "pass vs=TessellatedHair.vs.hlsl hs=TessellatedHair.hs.hlsl "
                                         "ds=TessellatedHair.ds.hlsl ps=TessellatedHair.ps.hlsl tex=tHairNoise:128:0\n");
}

std::string TessellatedHairShadowDescription(const std::string& name) {
    // The shadow map's selections and kind word; both variants (plain and alpha-tested)
    // cast the strands.
    std::string d = shaderlib::ShadowMapDescription(name);
    const std::string hair = "vs=TessellatedHair.vs.hlsl hs=TessellatedHair.hs.hlsl ds=TessellatedHair.ds.hlsl "
                             "ps=TessellatedHairShadow.ps.hlsl";
    for (const char* program : {"vs=StandardMaterial.vs.hlsl ps=ShadowMapAlphaTest.ps.hlsl",
                                "vs=StandardMaterial.vs.hlsl ps=ShadowMap.ps.hlsl"}) {
        const std::string from = program;
        for (std::size_t at = d.find(from); at != std::string::npos; at = d.find(from)) d.replace(at, from.size(), hair);
    }
    return d;
}

std::string ReflectiveShadowMapDescription(const std::string& name, std::uint32_t map) {
    static const char* const kMaps[3] = {"Flux", "Normal", "Colour"};
    // The shadow map's two variants (plain, alpha-tested) and kind word, both drawing the
    // row's map.
    std::string d = shaderlib::ShadowMapDescription(name);
    const std::string ps = std::string("ReflectiveShadowMap") + kMaps[map % 3] + ".ps.hlsl";
    for (const char* program : {"ShadowMapAlphaTest.ps.hlsl", "ShadowMap.ps.hlsl"}) {
        const std::string from = program;
        for (std::size_t at = d.find("=" + from); at != std::string::npos; at = d.find("=" + from))
            d.replace(at + 1, from.size(), ps);
    }
    return d;
}

std::string ClusterCountDescription(const std::string& name, bool decals) {
    // One parameter set: tile 64 (the program's), the list buffer in pixel register 7 (word
    // 4 for lights, word 3 for decals).
    const std::string block = decals ? "parameters 16\nblock 64 0 0 7\n" : "parameters 20\nblock 64 0 0 0 7\n";
    std::string d = shaderlib::StandardMaterialDescription(name);
    const std::size_t at = d.find("pass ");
    return d.substr(0, at) + block + "pass vs=DeferredShading.vs.hlsl ps=" +
           (decals ? "ClusterDecalCount.ps.hlsl\n" : "ClusterLightCount.ps.hlsl\n");
}

std::string RainDescription(const std::string& name) {
    // The depth surface, G-buffer surface 1 and the pattern frame at their resource ids.
    std::string d = shaderlib::StandardMaterialDescription(name);
    const std::size_t at = d.find("pass ");
    return d.substr(0, at) +
           "pass vs=DeferredShading.vs.hlsl ps=Rain.ps.hlsl tex=g_tDepth:128:0 tex=g_tGBuf1:129:0 tex=g_tRain:131:0\n";
}

std::string DeferredIndirectDescription(const std::string& name) {
    // The renderer's inputs: the device's depth (8), G-buffer layers 0 and 1 (128, 129)
    // and the propagation volume "LPV" binds (40) with its shared constants; one 8-byte
    // record (words 0 and 1 compared). Three techniques, their flag word the value the
    // shadow quality picks them by: 8 blends the eight cells about a pixel, 1 reads its
    // cell, 0 reads no propagated light.
    std::string d = shaderlib::StandardMaterialDescription(name);
    const std::size_t technique = d.find("technique 0 ");
    const std::size_t end = d.find('\n', technique);
    const std::string words = d.substr(technique + 12, end - technique - 12);
    const std::size_t at = d.find("pass ");
    std::string out = d.substr(0, technique);
    for (const char* value : {"8", "1", "0"}) out += std::string("technique ") + value + " " + words + "\n";
    out += d.substr(end + 1, at - end - 1) + "parameters 8\nblock 0 0\naccessory AmbientOcc 0 Scaler=1\naccessory LPV 0\n";
    // The last reads only the albedo layer, for the pixels it covers.
    for (const char* program : {"DeferredIndirectSmooth", "DeferredIndirect"})
        out += std::string("pass vs=DeferredShading.vs.hlsl ps=") + program +
               ".ps.hlsl tex=sDepth:8:0 tex=sGBuf0:128:0 tex=sGBuf1:129:0 tex=sLpv:40:0\n";
    out += "pass vs=DeferredShading.vs.hlsl ps=DeferredIndirectNone.ps.hlsl tex=sGBuf0:128:0\n";
    return out;
}

std::string LightPassDescription(const std::string& name) {
    // Depth and G-buffer layers 0 and 1 as resources 128-130, a point light's shadow cube
    // as 131; the five record words of the pass (mode, depth fade, unused, projection,
    // occlusion power), all off; lights added, drawn as the light's sphere volume.
    std::string d = shaderlib::StandardMaterialDescription(name);
    const std::size_t at = d.find("pass ");
    return d.substr(0, at) +
           "parameters 20\nblock 0 0 0 0 0\n"
           "pass vs=LightVolume.vs.hlsl ps=LightPass.ps.hlsl tex=sDepth:128:0 tex=sGBuf0:129:0 tex=sGBuf1:130:0 "
           "tex=sCube:131:0\n";
}

std::string ReflectionDescription(const std::string& name, bool merge) {
    // The trace over depth, scene colour and normals (resources 128-130); the merge over
    // the trace's levels (resource 6).
    std::string d = shaderlib::StandardMaterialDescription(name);
    const std::size_t at = d.find("pass ");
    return d.substr(0, at) + "pass vs=DeferredShading.vs.hlsl ps=" +
           (merge ? "RlrMerge.ps.hlsl tex=sReflection:6:0\n"
                  : "RlrTrace.ps.hlsl tex=sDepth:128:0 tex=sColour:129:0 tex=sNormal:130:0\n");
}

std::string StageShaderDescription(std::uint32_t row, const std::string& name) {
    switch (row) {
    case kStageGeneral: return shaderlib::GeneralDescription(name);
    case kStageWater: return shaderlib::WaterDescription(name);
    case kStageStreamWater: return shaderlib::StreamWaterDescription(name);
    case kStageHeightFog: return shaderlib::HeightFogDescription(name);
    case kStageWriteDepth: return shaderlib::WriteDepthDescription(name);
    case kStageNoise: return shaderlib::NoiseDescription(name);
    case kStageWaving: return shaderlib::WavingDescription(name);
    case kStageWavingDepth: return shaderlib::WavingDepthDescription(name);
    case kStageWavingShadowMap: return shaderlib::WavingShadowMapDescription(name);
    case kStageConstantColor: return shaderlib::ConstantColorDescription(name);
    default: return {};
    }
}

std::string SceneShaderDescription(std::uint32_t row, const std::string& name) {
    switch (row) {
    case kSceneMotionBlur: return shaderlib::MotionBlurDescription(name);
    case kSceneCalmWater: return shaderlib::CalmWaterDescription(name);
    case kSceneCalmWater2: return shaderlib::CalmWater2Description(name);
    case kSceneLightSaber: return shaderlib::LightSaberDescription(name);
    case kSceneNormalMap: return shaderlib::NormalMapDescription(name);
    case kSceneStandardEnvMap:
    case kScenePerPixelEnvMap: return shaderlib::EnvMapDescription(name, false);
    case kSceneNormalMapEnvMap: return shaderlib::EnvMapDescription(name, true);
    case kSceneSkin: return shaderlib::SkinDescription(name);
    case kSceneMultiBRDF: return shaderlib::MultiBRDFDescription(name);
    case kSceneHair: return shaderlib::HairDescription(name);
    case kSceneNDF: return shaderlib::NDFDescription(name);
    case kSceneShellFur: return shaderlib::ShellFurDescription(name);
    default: return {};
    }
}

std::int32_t PassShaderKind(std::uint32_t index) {
    struct Rows {
        std::uint32_t first, last;
        std::int32_t kind;
    };
    static constexpr Rows kRows[] = {
        {0, 3, 8},    {4, 7, 9},    {8, 27, 8},   {28, 31, 9},  {32, 32, 14}, {33, 33, 5},  {34, 47, 8},
        {48, 53, 12}, {54, 55, 13}, {56, 56, 7},  {57, 57, 6},  {58, 58, 19}, {59, 59, 20}, {60, 60, 22},
        {61, 61, 23}, {62, 65, 16}, {66, 66, 17}, {67, 67, 18}, {68, 68, 21}, {69, 69, 24}, {70, 70, 25},
        {71, 71, 26}, {72, 72, 27}, {73, 73, 28}, {74, 76, 29}, {77, 77, 13}};
    for (const Rows& r : kRows)
        if (index >= r.first && index <= r.last) return r.kind;
    return -1;
}

std::uint32_t CharacterShaderType(std::uint32_t index) {
    if (index < 112) return index % 4 == 3 ? 1u : index < 96 ? 4u : 5u;
    static constexpr std::uint32_t kLast[10] = {9, 9, 9, 9, 3, 9, 9, 9, 4, 4};
    return index < 122 ? kLast[index - 112] : 9u;
}

std::string PassShaderDescription(std::uint32_t index, const std::string& name) {
    switch (PassShaderKind(index)) {
    // The G-buffer writers; the stage's instanced objects draw through their instanced form.
    case 8: case 9: return shaderlib::WithInstancedForm(shaderlib::PhysicallyBasedMaterialDescription(name, true));
    case 5: return shaderlib::EyeDescription(name, true);
    case 14:
        return fzgl::FindStandardMaterialProgram("TessellatedHair.ds.cso") ? TessellatedHairDescription(name)
                                                                           : std::string();
    case 29:
        return fzgl::FindStandardMaterialProgram("ReflectiveShadowMapFlux.ps.cso")
                   ? ReflectiveShadowMapDescription(name, index - 74)
                   : std::string();
    case 18:
    case 21:
        return fzgl::FindStandardMaterialProgram("ClusterLightCount.ps.cso")
                   ? ClusterCountDescription(name, PassShaderKind(index) == 21)
                   : std::string();
    case 7: return fzgl::FindStandardMaterialProgram("Rain.ps.cso") ? RainDescription(name) : std::string();
    case 17:
        return fzgl::FindStandardMaterialProgram("DeferredIndirect.ps.cso") ? DeferredIndirectDescription(name)
                                                                            : std::string();
    case 6: return fzgl::FindStandardMaterialProgram("LightPass.ps.cso") ? LightPassDescription(name) : std::string();
    case 25:
    case 26:
        return fzgl::FindStandardMaterialProgram("RlrTrace.ps.cso")
                   ? ReflectionDescription(name, PassShaderKind(index) == 26)
                   : std::string();
    case 27: return shaderlib::LpvInjectionDescription(name);
    case 28: return shaderlib::LpvPropagationDescription(name);
    // Rows 64 and 65 shade a frame whose point lights were drawn as volumes.
    case 16: return shaderlib::DeferredShadingDescription(name, index >= 64 && index <= 65);
    case 19:
        return fzgl::FindStandardMaterialProgram("DeferredDecal.ps.cso") ? shaderlib::DeferredDecalDescription(name)
                                                                         : shaderlib::DeferredShadingDescription(name);
    case 20: case 22: case 23: return shaderlib::DeferredShadingDescription(name);
    case 24: return shaderlib::AmbientOcclusionDescription(name);
    case 12: return HasTreePrograms() ? TreeShaderDescription(name) : std::string();
    // Row 54 is the grass of the G-buffer pass, 77 the reflective shadow maps'; 55 draws
    // the blades lit, forward.
    case 13:
        if (!HasGrassPrograms()) return std::string();
        if (index == kGrassReflectiveShadowMapPassRow)
            return fzgl::kGrassReflectiveShadowMapPixelProgramSize != 0 ? GrassReflectiveShadowMapDescription(name)
                                                                        : std::string();
        return GrassShaderDescription(name, index == kGrassGBufferPassRow);
    default: return {};
    }
}

std::string CommonStageShaderDescription(std::uint32_t slot, const std::string& name) {
    // Slots 16-17, 28-29 and 32-33 are the trees'; 34 the stream water.
    const bool tree = (slot >= 16 && slot <= 17) || (slot >= 28 && slot <= 29) || (slot >= 32 && slot <= 33);
    if (slot < 34) return tree ? (HasTreePrograms() ? TreeShaderDescription(name) : std::string())
                               : shaderlib::WithInstancedForm(shaderlib::PhysicallyBasedMaterialDescription(name, false));
    if (slot == 34) return shaderlib::StreamWaterDescription(name);
    if (slot == 36) return shaderlib::HeightFogDescription(name, true);
    return {};
}

std::string CharacterShaderDescription(std::uint32_t index, const std::string& name) {
    switch (CharacterShaderType(index)) {
    case 1: return shaderlib::OcDescription(name);
    case 3: return shaderlib::EyeDescription(name, true);
    case 4: case 5: return shaderlib::PhysicallyBasedMaterialDescription(name, false);
    default: return {};
    }
}

std::string TestShaderDescription(const std::string& name, std::uint32_t index, bool withProgram) {
    std::string d = "library " + name + "\n";
    d += "technique " + std::to_string(index) + " 0 0 0 0 0 0 0 0 0 0 0\n";
    d += withProgram ? "pass ps=DepthCopy.ps.hlsl tex=texDepth:0x81:0\n" : "pass\n";
    d += "accessory " + name + " 0 Index=" + std::to_string(index) + "\n";
    return d;
}

namespace {

// File 203: each slot's library over the pass shaders' programs (the standard material's
// and the trees'), then the ocean's over its own and the height fog's; a slot without a
// description stays an empty item.
bool WriteCommonStageShaders(EntrySink& sink) {
    const bool programs = fzgl::FindStandardMaterialProgram("DeferredShading.ps.cso") != nullptr;
    fixtures::PackedContainerWriter container(0);
    for (std::uint32_t i = 0; i < kCommonStageOceanSlot; ++i) {
        const std::string name = "CommonStageShader" + std::to_string(i);
        const std::string description = programs ? CommonStageShaderDescription(i, name) : std::string();
        if (description.empty()) {
            container.Add(fixtures::Bytes{});
            continue;
        }
        shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, PassShaderPrograms());
        if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
        container.Add(std::move(built.file));
    }
    // Slot 35, the ocean: the sea's surface programs (without them the slot stays empty
    // and the sea draws with its own library file).
    if (fzgl::kOceanSurfaceVertexProgramSize != 0) {
        const std::string name = "CommonStageShader" + std::to_string(kCommonStageOceanSlot);
        shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(OceanShaderDescription(name), OceanProgram);
        if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
        container.Add(std::move(built.file));
    } else {
        container.Add(fixtures::Bytes{});
    }
    // Slot 36, the height fog, over the deferred pass's full-screen programs.
    const std::string fogName = "CommonStageShader36";
    const std::string fog = programs ? CommonStageShaderDescription(36, fogName) : std::string();
    if (fog.empty()) {
        container.Add(fixtures::Bytes{});
    } else {
        shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(fog, PassShaderPrograms());
        if (!built.ok) return sink.Fail("shader library " + fogName + ": " + built.message);
        container.Add(std::move(built.file));
    }
    return sink.PutRaw(Writer::ShaderLibraries, kCommonStageShaderFileId, container.Build());
}

// File 168: the cascade set and the point-light set, each six shadow-map libraries (the
// plain, alpha-tested and translucent slots all draw through the same two variants here:
// window depth for the cascades, the scaled distance from the light for the cubes; the
// cascade set's last slot casts the tessellated hair, the cubes' draws no hair). Item 2 is
// the grass's caster in the cascades: the blades' own vertex program, so the shadow bends
// and faces as the blades do, and a pixel program that keeps the view pass's alpha cut and
// writes the window depth. Without the programs the file is not written and no shadow is
// drawn.
bool WriteShadowShaders(EntrySink& sink) {
    if (fzgl::FindStandardMaterialProgram("ShadowMap.ps.cso") == nullptr) return true;
    fixtures::PackedContainerWriter file(0);
    for (const char* set : {"CascadeShadow", "PointShadow"}) {
        fixtures::PackedContainerWriter libraries(0);
        for (std::uint32_t i = 0; i < kShadowShaderSetSize; ++i) {
            const std::string name = set + std::to_string(129 + i);
            const bool cube = std::string(set) == "PointShadow";
            const bool hair = !cube && i == kShadowShaderHairSlot &&
                              fzgl::FindStandardMaterialProgram("TessellatedHairShadow.ps.cso") != nullptr;
            shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
                cube ? shaderlib::PointShadowMapDescription(name)
                     : (hair ? TessellatedHairShadowDescription(name) : shaderlib::ShadowMapDescription(name)),
                PassShaderPrograms());
            if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
            libraries.Add(std::move(built.file));
        }
        file.Add(libraries.Build());
    }
    if (HasGrassPrograms() && fzgl::kGrassShadowPixelProgramSize != 0) {
        const std::string name = "GrassShadow";
        shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(GrassShadowDescription(name), PassShaderPrograms());
        if (!built.ok) return sink.Fail("shader library " + name + ": " + built.message);
        file.Add(std::move(built.file));
    }
    return sink.PutRaw(Writer::ShaderLibraries, kShadowShaderFileId, file.Build());
}

// File 4371: the two effect shader libraries (one for each of the effect system's pass
// shader entries) and the offscreen pixel program. Without the programs it is not written
// and effects draw with the default shader.
bool WriteEffectShaders(EntrySink& sink) {
    const fzgl::S_EMBEDDED_FILE* offscreen = fzgl::FindEffectShaderProgram("EffectOffscreen.ps.cso");
    if (offscreen == nullptr) return true;
    fixtures::PackedContainerWriter file(0);
    for (const char* name : {"EffectShader", "EffectShaderSecond"}) {
        shaderlib::BuildResult built =
            shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription(name), shaderlib::EffectShaderPrograms());
        if (!built.ok) return sink.Fail(std::string("shader library ") + name + ": " + built.message);
        file.Add(std::move(built.file));
    }
    file.Add(fixtures::Bytes(offscreen->bytes, offscreen->bytes + offscreen->size));
    return sink.PutRaw(Writer::ShaderLibraries, kEffectShaderFileId, file.Build());
}

} // namespace

std::string SkinFilterDescription(const std::string& name) {
    std::string d = shaderlib::StandardMaterialDescription(name);
    d = d.substr(0, d.find("pass "));
    d.replace(d.find("passes 1"), 8, "passes 2");
    const std::string inputs = " tex=sDepth:128:0 tex=sColour:129:0 tex=sMask:130:0\n";
    return d + "pass vs=DeferredShading.vs.hlsl ps=SssFilterX.ps.hlsl" + inputs +
           "pass vs=DeferredShading.vs.hlsl ps=SssFilterY.ps.hlsl" + inputs;
}

// File 4357, the skin filter: the full-screen vertex program of the engine's build, the
// two pixel programs ours. Without them it is not written and skin is not filtered.
bool WriteSkinFilter(EntrySink& sink) {
    if (FindDataGenProgram("SssFilterX.ps.cso") == nullptr || !fzgl::FindStandardMaterialProgram("DeferredShading.vs.cso"))
        return true;
    const shaderlib::ProgramSource standard = shaderlib::StandardMaterialPrograms();
    const shaderlib::ProgramSource programs = [standard](const std::string& name, std::uint32_t stage) {
        fixtures::Bytes own = EmbeddedProgram(name, stage);
        return own.empty() ? standard(name, stage) : own;
    };
    shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(SkinFilterDescription("SkinFilter"), programs);
    if (!built.ok) return sink.Fail("shader library SkinFilter: " + built.message);
    fixtures::PackedContainerWriter file(0);
    file.Add(std::move(built.file));
    return sink.PutRaw(Writer::ShaderLibraries, kSkinFilterFileId, file.Build());
}

bool WriteShaderLibraries(EntrySink& sink) {
    return WriteFile(sink, kPassShaderFileId, "PassShader", kPassShaderCount, false) &&
           WriteCommonStageShaders(sink) && WriteShadowShaders(sink) && WriteEffectShaders(sink) && WriteSkinFilter(sink) &&
           WriteFile(sink, kCharacterShaderFileId, "CharacterShader", kCharacterShaderCount, true) &&
           WriteEngineFile(sink, kStageShaderFileId, "StageShader", kStageShaderCount, StageShaderDescription) &&
           WriteEngineFile(sink, kSceneShaderFileId, "SceneShader", kSceneShaderCount, SceneShaderDescription);
}

} // namespace datagen
