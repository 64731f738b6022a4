#pragma once
// The music files beside the archive ("bgm/bgm%03d.g1l"): the head piece 0, whose
// header every music file shares, and the pieces the title and the diary request.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The music ids written.
const std::vector<std::uint32_t>& GeneratedMusicIds();
// Writes the files under outFolder (which must exist); false with the reason.
bool WriteMusicFiles(const std::string& outFolder, std::string& error);

} // namespace datagen
