#pragma once
// The deferred battle path's libraries over the engine's embedded programs (and the eyes'): the physically
// based material drawn forward or as a G-buffer writer (with "GBuffer"), and the deferred
// shading pass reading depth, two G-buffer layers, the ambient map and the cluster light
// lists (with "ClusterLightList"). The technique is the standard material's. The
// "GBuffer" record is optional: a writer whose options table has no room still draws.
// The forward material and the deferred pass carry "AmbientOcc" with its occlusion scale
// ("fOccScaler", which the renderer sets by name): without that accessory registered they
// would light no ambient term. The forward material also carries "GlossinessFader" and
// "IndexedRim" (highlights and rim light, which the G-buffer has no channel for). The
// physically based materials receive shadows.
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <string>

namespace shaderlib {

// Cluster lists of the deferred library: buffer slots 5 (indices), 6 (point positions),
// 7 (point parameters), 10 (spot parameters), tiles of this many pixels, 16 depth slices.
inline constexpr std::uint32_t kDeferredClusterSize = 64;
inline constexpr std::uint32_t kDeferredClusterSlices = 16;

std::string PhysicallyBasedMaterialDescription(const std::string& name, bool gbufferWriter);
// With `volumes`, the variant that adds the light surface (resource 133) the frame's point
// lights were drawn into as volumes.
std::string DeferredShadingDescription(const std::string& name, bool volumes = false);
// The deferred decal pass: the G-buffer copies and depth, the four decal textures and the
// decal cluster lists (with "ClusterDecalList"), writing the five G-buffer layers.
std::string DeferredDecalDescription(const std::string& name);
// The ambient occlusion shader's seven program passes, one per pass kind: pre-passes A
// and B turn window depth into view depth, kind 2 searches the horizons over it, kinds 3
// and 4 blur in two pixel passes, 5 and 6 in two compute passes (their textures are
// binding table E). One parameter block of six words, all 0: directions and taps come
// from the constants.
std::string AmbientOcclusionDescription(const std::string& name);
// The shadow-map shader: parameter block word 0 selects the variant (0 plain depth, 1
// alpha-tested by texture stage 0), word 1 the shadow kind (0).
std::string ShadowMapDescription(const std::string& name);
// A description's technique record with its shadow-receiver word (word 8) set and its
// cascade word (word 9) at 13, two cascades: the shader then takes the scene's two sun
// maps after its texture stages.
std::string ReceivingSunShadow(std::string description);
// The point lights' cube shadow-map shader: the same variants for shadow kind 3 (the cube's
// float colour faces), each writing the caster's distance from the light scaled by the
// cube mapper's distance value.
std::string PointShadowMapDescription(const std::string& name);
// The twinkling eyes, plain or translucent: the standard placement and lighting with the
// view-dependent highlight.
std::string EyeDescription(const std::string& name, bool translucent);
// The characters' OC material: the standard vertex program, the OC pixel program, the
// frame copy under texture binding 128.
std::string OcDescription(const std::string& name);
// Light propagation volumes: the injection draw (the three maps at binding codes 128-130
// of binding table A) and the propagation step (the three volumes at codes 128-130 of
// binding table E).
std::string LpvInjectionDescription(const std::string& name);
std::string LpvPropagationDescription(const std::string& name);
// Fur shells: one program pass that every shell draws with.
std::string FurShellDescription(const std::string& name);
// Empty when the build carries no programs or the description fails.
fixtures::Bytes BuildPhysicallyBasedLibrary(const std::string& name, bool gbufferWriter);
fixtures::Bytes BuildDeferredShadingLibrary(const std::string& name);
fixtures::Bytes BuildShadowMapLibrary(const std::string& name);
fixtures::Bytes BuildAmbientOcclusionLibrary(const std::string& name);
fixtures::Bytes BuildFurShellLibrary(const std::string& name);
fixtures::Bytes BuildEyeLibrary(const std::string& name, bool translucent);
fixtures::Bytes BuildLpvInjectionLibrary(const std::string& name);

} // namespace shaderlib
