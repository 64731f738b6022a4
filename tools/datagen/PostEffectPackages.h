#pragma once
// The post-effect manager's files of the default data: the final package (169: the
// luminance measured into the second of three working textures, the star, the lens
// ghosts and the bloom out of the bright parts, the depth of field, the tone map as
// technique 0 (the radial blur as technique 1) and the anti-aliasing over the finished
// picture), the mid-frame package (170: the light shafts into "texLightShaft") and the
// blur-weight textures (171).
#include "tools/fixtures/ByteWriter.h"

#include <cstdint>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kFinalPostEffectFileId = 169;
inline constexpr std::uint32_t kMidFramePostEffectFileId = 170;
inline constexpr std::uint32_t kBlurWeightFileId = 171;
inline constexpr std::uint32_t kBlurWeightTextures = 2;
// The depth of field's aperture over the lens's own ("fFocalPlane"): at the field camera's
// 40 degrees a point however far behind the focus stays under the sharp circle on a
// 1080-line screen.
inline constexpr float kDofApertureScale = 20.0f;

fixtures::Bytes FinalPostEffectPackage();
fixtures::Bytes MidFramePostEffectPackage();
bool WritePostEffectPackages(EntrySink& sink);

} // namespace datagen
