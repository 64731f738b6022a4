#pragma once
// The clustered light lists' layout, as the renderer sizes its buffers and its compute
// programs write them (engine/shader/shaders/ClusterLists.hlsli): 64 x 64-pixel tiles
// cut into 16 depth slices, 16-bit entries, a header of four entries per cluster (the
// first entry of its list, low and high half; its point count; its spot count), then
// room for 1,000,000 list entries, each list the cluster's point indices and then its
// spot indices, starting at an even entry. And the same assignment on the processor,
// which the tests and the benchmark hold the programs against.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace clusterlights {

inline constexpr std::uint32_t kTile = 64;
inline constexpr std::uint32_t kSlices = 16;
inline constexpr std::uint32_t kHeaderEntries = 4;
inline constexpr std::uint32_t kListEntries = 1000000;
inline constexpr std::uint32_t kPointLights = 2048;
inline constexpr std::uint32_t kSpotLights = 1024;
inline constexpr std::uint32_t kBoundaries = kSlices + 1;
inline constexpr float kNearClamp = 500.0f;
inline constexpr float kFarClamp = 20000.0f;

struct SScreen {
    std::uint32_t tilesX = 0, tilesY = 0, clusters = 0;
    std::uint32_t indexBytes = 0;
    // The counter's start (the first entry after the headers) and the end of the lists.
    std::uint32_t counterStart = 0, listEnd = 0;
};
SScreen ScreenOf(std::uint32_t width, std::uint32_t height);
// The decal lists' layout (engine/shader/shaders/DecalLists.hlsli): the same clusters, a
// header of three entries each (the first entry of its list, low and high half; its
// decal count), then room for 1,000,000 decal indices.
inline constexpr std::uint32_t kDecalHeaderEntries = 3;
inline constexpr std::uint32_t kDecals = 1024;
SScreen DecalScreenOf(std::uint32_t width, std::uint32_t height);

// The slice boundaries: the near plane, the first split max(near clamp, near + 100),
// then logarithmic steps to min(far clamp, far plane).
void ComputeClusterZ(float nearPlane, float farPlane, float out[kBoundaries]);

// What the assignment reads: the screen, the inverse projection and the view matrix of
// the camera, the boundaries and the lights' (world position, range).
struct SAssignInputs {
    std::uint32_t width = 0, height = 0;
    Matrix44 projectionToView{};
    Matrix44 worldToView{};
    float clusterZ[kBoundaries] = {};
    const Vector4* points = nullptr;
    std::uint32_t pointCount = 0;
    const Vector4* spots = nullptr;
    std::uint32_t spotCount = 0;
};

// A cluster's view-space box.
struct SBox {
    float low[3], high[3];
};
SBox ClusterBox(const SAssignInputs& in, std::uint32_t tileX, std::uint32_t tileY, std::uint32_t slice);
// The squared gap between the light's sphere and the box less its squared range: a
// light touches the cluster when this is at most 0.
float SphereBoxExcess(const SAssignInputs& in, const SBox& box, const Vector4& light);

// The lists into `entries` (ScreenOf(...).indexBytes / 2 of them), the clusters in
// order, each keeping what fits as the programs do; the entries used.
std::uint32_t AssignOnProcessor(const SAssignInputs& in, std::uint16_t* entries, std::uint32_t entryCount);

} // namespace clusterlights
