#pragma once
// What the stage's environment draws in a battle's views: the sky (dome, stars, clouds),
// the sea, the grass and the height fog, moved by the stage's wind. The objects are the environment's:
// made on the draw side once the stage is loaded (the GL objects need the device), stepped
// by the battle step and drawn by the stage's draw hooks, every write and draw under one
// environment lock.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {
class CDX11TexContext;
class CGrassShader;
class CShader;
class MaterialTextureList;
struct S_CAMERA;
} // namespace fzgl
struct SStageEnvParam;
struct HeightFogParams;
class CStageGrass;
class CStageOcean;
class CStageSky;
class CStageWind;

// Archive file 204: item 0 the sky package, 1 the sea's two texture containers, 2 the
// environment texture.
inline constexpr std::int32_t kCommonEnvironmentFile = 204;
// The stage package's grass item (package 446 + stage).
inline constexpr std::int32_t kStagePackageBase = 446;
inline constexpr std::uint32_t kStageGrassItem = 8;
// The stage's sea shader library.
inline constexpr std::int32_t kStageOceanShaderFile = 7003;
// The pass shaders' library file and its grass rows: the G-buffer pass's writer and the
// blades lit forward (drawn while the ground does not draw deferred).
inline constexpr std::int32_t kPassShaderFile = 173;
inline constexpr std::uint32_t kGrassShaderRow = 54;
inline constexpr std::uint32_t kForwardGrassShaderRow = 55;
// Area header words.
inline constexpr std::uint32_t kAreaSkyWord = 32, kAreaOceanWord = 44, kAreaGrassWord = 46;
// The area header's render switches: reflection permitted, ambient occlusion permitted,
// the propagation volume inhibited (nonzero: on).
inline constexpr std::uint32_t kAreaReflectionPermit = 70, kAreaOcclusionPermit = 72, kAreaPropagationInhibit = 74;

// The stage shader slots' creator of the sea shader (shader kind 8): the library's bytes
// made into the ocean shader class, or null.
fzgl::CShader* CreateStageOceanShader(const void* bytes, std::uint64_t size);
// Hands the stage shader slots the environment's creators (kind 8), before the common
// shader set loads; the stage system calls it once at its creation.
void RegisterStageEnvironmentShaderCreators();

// The render manager's three frame buffers: what the step records for a frame is kept per
// buffer and drawn from the buffer the draw took.
inline constexpr std::uint32_t kStageFrameBuffers = 3;

// Draw side: the common environment package's texture (its item 2) as a texture set, which
// the stage's water objects draw with; null until the draw side has built the loaded
// stage's environment, or without that texture.
fzgl::MaterialTextureList* GetStageEnvironmentTextureSet();

// Step side: the stage's start makes the wind anew and starts the stage's clock; the battle
// step then moves time, wind and per-view values on.
void StartStageEnvironmentDraws();
void StepStageEnvironmentDraws(float dt);
void ApplyStageEnvironmentView(std::uint32_t view, const SStageEnvParam& set, const Vector4& sunDirection,
                               const Vector4& sunColour, float dim = 1.0f);
// Step side, once the views' values and cameras are set: the engine winds stepped (with
// the views' cameras, null for none) and kept for the frame buffer being recorded.
void RecordStageEnvironmentFrame(std::uint32_t buffer, const fzgl::S_CAMERA* const cameras[2]);
// Draw side, per view with its camera (the grass with the frame buffer drawn).
void DrawStageEnvironmentSky(std::uint32_t view, const fzgl::S_CAMERA& camera);
void DrawStageEnvironmentClouds(std::uint32_t view, const fzgl::S_CAMERA& camera);
// The sea; `overShading`: drawn over the deferred shaded frame, it sees through the water
// by the renderer's scene copy and depth.
void DrawStageEnvironmentOcean(std::uint32_t view, const fzgl::S_CAMERA& camera, bool overShading = false);
// The stage manager's grass into the G-buffer pass's targets with its writer
// (`intoGBuffer`), else lit; the caller keeps the grass alive while it draws.
void DrawStageEnvironmentGrass(std::uint32_t view, const fzgl::S_CAMERA& camera, std::uint32_t buffer,
                               bool intoGBuffer, CStageGrass* grass);
// The view's grass into the open cascade pass through the shadow caster `shader`; the
// batches drawn (0 with reduced detail, no grass or no shader).
std::uint32_t DrawStageEnvironmentGrassShadow(std::uint32_t view, const fzgl::S_CAMERA& camera, std::uint32_t buffer,
                                             fzgl::CGrassShader* shader, CStageGrass* grass);
// The grass's second pass of the view through `shader` into the open reflective shadow
// map pass, its transform (`lightToClip`) and lights the caller's: the view scene as the
// view pass grew it, the blocks the map may show. The batches drawn, as above.
std::uint32_t DrawStageEnvironmentGrassSecondPass(std::uint32_t view, const fzgl::S_CAMERA& camera,
                                                  std::uint32_t buffer, fzgl::CGrassShader* shader, CStageGrass* grass,
                                                  const Matrix44& lightToClip);
// Loading side: the placed cells of the grass the stage manager loaded (0: none), which the
// draw side makes the grass's shaders for and logs.
void SetStageEnvironmentGrassCells(std::uint32_t cells);
// Step side: the sky's stars on or off and how far they are faded in (0..1).
void SetStageEnvironmentStars(bool enabled, float amount);
// The view's height fog over what the stage drew (the values the last step gave it).
void DrawStageEnvironmentHeightFog(std::uint32_t view, const fzgl::S_CAMERA& camera);
// A set's height fog (its eight values at 272).
HeightFogParams StageHeightFogParamsOf(const SStageEnvParam& set);
// Step side, for the accessors: the view's height fog until the next set applied to the
// view (false for a view past 1); the view's wind vector (false, nothing written, before
// the stage's start made the view's wind); the sea's surface texture list (null without
// a sea).
bool SetStageEnvironmentHeightFog(std::uint32_t view, const HeightFogParams& params);
// The values the view's next fog draw takes (empty for a view past 1).
HeightFogParams GetStageEnvironmentHeightFog(std::uint32_t view);
bool GetStageEnvironmentWindVector(std::uint32_t view, Vector4* out);
fzgl::CDX11TexContext* GetStageEnvironmentOceanTextures();
// Step side: the sea's surface at (x, z) above its base level, read under the drawing's
// lock; false without a sea.
bool GetStageOceanLift(float x, float z, float* lift);
// Enters and leaves the lock: no draw of the sky runs once it returns.
void WaitStageEnvironmentIdle();
// Everything released (stage unload, scene end); the next draw builds anew.
void ReleaseStageEnvironmentDraws();

// What was built and drawn, for the log and the tests.
struct SStageEnvironmentDrawCounts {
    std::int32_t stage = -1;
    bool sky = false, ocean = false, grass = false, fog = false;
    // The sea's shader came from the common shader set's ocean slot.
    bool oceanFromSlot = false;
    std::uint32_t grassCells = 0;
    // Frames the reduced stage detail drew no grass in.
    std::uint64_t grassReduced = 0;
    std::uint64_t skyDraws = 0, cloudDraws = 0, oceanDraws = 0, grassDraws = 0, grassBlocks = 0, fogDraws = 0;
    // Second passes of the grass that drew blades.
    std::uint64_t grassSecondDraws = 0;
    // Cascade passes the grass cast into.
    std::uint64_t grassShadowDraws = 0;
};
SStageEnvironmentDrawCounts GetStageEnvironmentDrawCounts();
