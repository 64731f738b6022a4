#pragma once
// The mesh kind: every particle is an oriented box drawn as one mesh of the element's
// mesh container. While culling, each visible particle is given one mesh from a short
// list of levels, by view distance (level of detail) or by time (a flip-book). The
// element holds one counted reference on its container.
#include <cstdint>

namespace fzgl {

class IEffectEngine;
class CEffectCamera;
class CEffectMeshContainer;

namespace meshkind {
constexpr std::uint32_t kAxisScales = 560;
constexpr std::uint32_t kMode = 576;
constexpr std::uint32_t kLevelCount = 578;
constexpr std::uint32_t kThresholds = 580; // self-relative link: count f32
constexpr std::uint32_t kMeshIndices = 584; // self-relative link: count i32
constexpr std::uint32_t kContainer = 592;
constexpr std::uint32_t kModeCount = 6;
// Particle.
constexpr std::uint32_t kHalfExtents = 52;
constexpr std::uint32_t kAxes = 80;
constexpr std::uint32_t kCentre = 128;
constexpr std::uint32_t kSelected = 144;
constexpr std::uint32_t kPhase = 156;
} // namespace meshkind

// The container the element draws from; its reference is counted.
CEffectMeshContainer* ElementMeshContainer(const std::uint8_t* element);
void MeshSetMeshContainer(std::uint8_t* element, CEffectMeshContainer* meshes);
void MeshCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);

// The level a view depth falls in, moving from `level` (the previous particle's):
// thresholds t[0..c-1] (f32 as the file stores them) bound the levels [t[o-1], t[o]); the last level has no end.
std::uint32_t MeshDistanceLevel(const std::uint8_t* thresholds, std::uint32_t count, std::uint32_t level, float depth);

} // namespace fzgl
