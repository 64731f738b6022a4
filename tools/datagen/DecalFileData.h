#pragma once
// The stage-less decal set (file 200) from the readable source stages/decals.txt: the
// decal records, then the four decal textures (a scorch ring, a crest, a wash and a grain).
#include <cstdint>
#include <string>

namespace datagen {

class EntrySink;

inline constexpr std::uint32_t kDecalFileId = 200;

bool WriteDecalFile(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
