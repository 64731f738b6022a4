#pragma once
// The deferred renderer's files of the default data: the occlusion composite (195), the
// rain pattern's eight frames (196), the compute programs (197: items 0 the light
// assignment, 2 the decal assignment, 5 the buffer clear; 198 the point-light copy, 199
// the decal copy), the two scar textures (201) and the stage-less baked irradiance volume
// (202: 32 cubed, its data in user chunk 7).
#include <cstdint>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kOcclusionCompositeFileId = 195;
inline constexpr std::uint32_t kRainPatternFileId = 196;
inline constexpr std::uint32_t kDeferredComputeFileId = 197;
inline constexpr std::uint32_t kPointLightCopyFileId = 198;
inline constexpr std::uint32_t kDecalCopyFileId = 199;
inline constexpr std::uint32_t kScarTextureFileId = 201;
inline constexpr std::uint32_t kIrradianceVolumeFileId = 202;
inline constexpr std::uint32_t kRainPatternFrames = 8;
inline constexpr std::uint32_t kIrradianceVolumeEdge = 32;
inline constexpr std::uint32_t kIrradianceChunkId = 7;

bool WriteDeferredRendererFiles(EntrySink& sink);

} // namespace datagen
