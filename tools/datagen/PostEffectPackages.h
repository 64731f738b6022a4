#pragma once
// The post-effect manager's files of the default data: the final package (169: the
// luminance measured into the second of three working textures, the bloom, and the tone
// map as technique 0, with the radial blur as technique 1), the mid-frame package (170:
// the light shafts into "texLightShaft") and the blur-weight textures (171).
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kFinalPostEffectFileId = 169;
inline constexpr std::uint32_t kMidFramePostEffectFileId = 170;
inline constexpr std::uint32_t kBlurWeightFileId = 171;
inline constexpr std::uint32_t kBlurWeightTextures = 2;

fixtures::Bytes FinalPostEffectPackage();
fixtures::Bytes MidFramePostEffectPackage();
bool WritePostEffectPackages(EntrySink& sink);

} // namespace datagen
