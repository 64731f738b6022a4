#pragma once
// The stage and effect shaders' libraries over the engine's embedded programs: the general
// shader (its detail texture times its tint, both named by the entry's initial-value
// block), water and stream water, the height fog (one parameter block for every
// combination of its layer, fade and second-texture words, the textured program where the
// second texture is on), the motion pass (one block per sample count), the depth-only
// shader (cut-out off and on), the noise quad and the waving vegetation in its colour,
// depth and shadow-map forms (one block per waving mode; the shadow form's plain and
// alpha-tested variants); and the scene files' calm water (looped texture, scrolled pair)
// and light saber, the normal-mapped and environment-mapped standard variants, skin
// (lighting, two blur passes, lit pass), multi-BRDF with its reflectance table as the
// entry's embedded data, hair, NDF and shell fur. The placement and technique are the
// standard material's.
#include "tools/fixtures/ByteWriter.h"

#include <string>

namespace shaderlib {

std::string GeneralDescription(const std::string& name);
std::string WaterDescription(const std::string& name);
std::string StreamWaterDescription(const std::string& name);
std::string HeightFogDescription(const std::string& name, bool heightVariant = false);
std::string MotionBlurDescription(const std::string& name);
std::string WriteDepthDescription(const std::string& name);
// The standard material's vertex side with the material's diffuse colour as every pixel.
std::string ConstantColorDescription(const std::string& name);
std::string NoiseDescription(const std::string& name);
std::string WavingDescription(const std::string& name);
std::string WavingDepthDescription(const std::string& name);
std::string WavingShadowMapDescription(const std::string& name);
std::string CalmWaterDescription(const std::string& name);
std::string CalmWater2Description(const std::string& name);
std::string LightSaberDescription(const std::string& name);
std::string NormalMapDescription(const std::string& name);
std::string EnvMapDescription(const std::string& name, bool overNormalMap);
std::string SkinDescription(const std::string& name);
// The default reflectance table: rows "Matte", "Satin", "Gloss", "Velvet" over a 16 x 4
// lookup texture.
fixtures::Bytes DefaultBrdfTable();
std::string MultiBRDFDescription(const std::string& name);
std::string HairDescription(const std::string& name);
std::string NDFDescription(const std::string& name);
std::string ShellFurDescription(const std::string& name);

} // namespace shaderlib
