#pragma once
// The shader libraries of the default data: archive file 173 (the pass shaders) and 174
// (the character shaders), packed containers of layout kind 0 whose items the shader
// library builder makes: the physically based, deferred shading and ambient occlusion
// passes and the physically based character shaders are the engine's libraries, the
// other character shaders the standard forward material, the other pass shaders small
// test libraries until the real ones exist. Files 7006 (the stage's engine shaders) and
// 7008 (the scene files' engine shaders: the motion pass, calm water, the light saber, normal and
// environment maps, skin, multi-BRDF, hair, NDF, shell fur) hold the libraries their readers will take by
// row; nothing reads them yet.
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kPassShaderFileId = 173;
inline constexpr std::uint32_t kPassShaderCount = 78;
inline constexpr std::uint32_t kCharacterShaderFileId = 174;
inline constexpr std::uint32_t kCharacterShaderCount = 122;

// Ids of the generator's own: the diary sheet takes 177 + language.
inline constexpr std::uint32_t kStageShaderFileId = 7006;
// The stage's common shader set: 37 libraries, item i for slot i (kinds 14 and 15 the
// physically based standard and tree shaders, 34 the stream water, 35 the ocean over the
// sea's surface programs; 36 the height fog).
inline constexpr std::uint32_t kCommonStageShaderFileId = 203;
inline constexpr std::uint32_t kCommonStageShaderCount = 37;
// Its ocean slot (shader kind 8); the last, 36, is the height fog's.
inline constexpr std::uint32_t kCommonStageOceanSlot = 35;
// The library of slot `slot` of file 203 (empty for the slots written elsewhere).
std::string CommonStageShaderDescription(std::uint32_t slot, const std::string& name);
inline constexpr std::uint32_t kSceneShaderFileId = 7008;
// The shadow render system's shaders: items 0 (the cascades') and 1 (the point lights')
// are containers of six shadow-map libraries, for the global slots 129-134; item 2 (when
// the grass programs exist) the grass's cascade caster library.
inline constexpr std::uint32_t kShadowShaderFileId = 168;
inline constexpr std::uint32_t kShadowShaderSetSize = 6;
// The set's slot of the hair's shadow form (the cascade set's sixth).
inline constexpr std::uint32_t kShadowShaderHairSlot = 5;
inline constexpr std::uint32_t kShadowShaderGrassItem = 2;
// The effect shaders: items 0 and 1 the two effect shader libraries, item 2 the offscreen
// pixel program.
inline constexpr std::uint32_t kEffectShaderFileId = 4371;
// The skin filter: item 0 its library, two full-screen passes (along x into the working
// target, along y back into the frame) over depth, colour and mask (resources 128-130).
inline constexpr std::uint32_t kSkinFilterFileId = 4357;
std::string SkinFilterDescription(const std::string& name);
// Writes file 4357 (nothing in a build without the programs).
bool WriteSkinFilter(EntrySink& sink);

// The rows of file 7006.
enum E_STAGE_SHADER_ROW : std::uint32_t {
    kStageGeneral, kStageWater, kStageStreamWater, kStageHeightFog, kStageWriteDepth, kStageNoise,
    kStageWaving, kStageWavingDepth, kStageWavingShadowMap, kStageConstantColor, kStageShaderCount
};
// The rows of file 7008.
enum E_SCENE_SHADER_ROW : std::uint32_t {
    kSceneMotionBlur, kSceneCalmWater, kSceneCalmWater2, kSceneLightSaber, kSceneNormalMap, kSceneStandardEnvMap,
    kScenePerPixelEnvMap, kSceneNormalMapEnvMap, kSceneSkin, kSceneMultiBRDF, kSceneHair, kSceneNDF, kSceneShellFur,
    kSceneShaderCount
};

// The engine library of row `row` of file 7006 or 7008 (empty past the rows).
std::string StageShaderDescription(std::uint32_t row, const std::string& name);
std::string SceneShaderDescription(std::uint32_t row, const std::string& name);

// The description of test library `index` of a file; it draws with the depth-copy
// program when the build carries it.
std::string TestShaderDescription(const std::string& name, std::uint32_t index, bool withProgram);

// The kind of pass shader `index` of file 173 (its class), -1 past the 78 rows.
std::int32_t PassShaderKind(std::uint32_t index);
// The material type of character shader `index` of file 174 (9: no shader is made).
std::uint32_t CharacterShaderType(std::uint32_t index);
// The engine library of an item (the physically based, deferred shading, ambient
// occlusion, eye, light volume and tessellated hair passes, the physically based, eye and OC character
// shaders); empty for the items that stay test libraries or the standard material.
std::string PassShaderDescription(std::uint32_t index, const std::string& name);
// Row 32's: the tessellated hair's vertex, hull, domain and pixel programs.
std::string TessellatedHairDescription(const std::string& name);
// The cascade set's hair slot of file 168: the hair's vertex, hull and domain programs
// casting the strands' depth.
std::string TessellatedHairShadowDescription(const std::string& name);
// Rows 74-76's: the reflective shadow maps' flux (0), normal (1) and colour (2).
std::string ReflectiveShadowMapDescription(const std::string& name, std::uint32_t map);
// Rows 67 and 68's: the light and decal cluster count overlays.
std::string ClusterCountDescription(const std::string& name, bool decals);
// Row 56's: the rain pass.
std::string RainDescription(const std::string& name);
// Row 66's: the indirect light over the G-buffer.
std::string DeferredIndirectDescription(const std::string& name);
// Row 57's: the light pass over the G-buffer.
std::string LightPassDescription(const std::string& name);
// Rows 70 and 71's: the reflection trace and its merge.
std::string ReflectionDescription(const std::string& name, bool merge);
std::string CharacterShaderDescription(std::uint32_t index, const std::string& name);

// The programs the pass-shader libraries are built from: the grass and tree programs, then the
// standard material's.
shaderlib::ProgramSource PassShaderPrograms();
// The physically based grass library of rows 54 and 55: the grass programs with the
// blade atlas at resource 128; row 54's pixel program writes the G-buffer.
inline constexpr std::uint32_t kGrassGBufferPassRow = 54;
std::string GrassShaderDescription(const std::string& name, bool gbufferWriter);
// Row 77's, the grass of the reflective shadow maps: the blades' vertex program and a pixel
// program writing the flux, normal and colour maps at once; one directional light, the
// maps' light, for the flux.
inline constexpr std::uint32_t kGrassReflectiveShadowMapPassRow = 77;
std::string GrassReflectiveShadowMapDescription(const std::string& name);
// The grass's cascade caster: the blades' vertex program, the depth-writing cut-out pixel.
std::string GrassShadowDescription(const std::string& name);
// The physically based tree library of rows 48-53: the tree programs.
std::string TreeShaderDescription(const std::string& name);

bool WriteShaderLibraries(EntrySink& sink);

} // namespace datagen
