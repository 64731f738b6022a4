#pragma once
// The scenario pictures (files 5656..5662, one container per language): 330 items, item
// i the texture file of picture i or empty. Painted are the pictures the default data
// shows: titles 0..2 (items 50..52), subtitles 0..2 (150..152) and help pictures 0..3
// (250..253), each a flat colour of its kind over the size the game's picture size
// table gives (Latin-script or the Korean and Traditional Chinese widths), with a
// darker band across its lower third so the picture's extent shows.
#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kScenarioPictureFirstId = 5656;
constexpr std::uint32_t kPaintedPictures[] = {50, 51, 52, 150, 151, 152, 250, 251, 252, 253};

// The RGBA colour picture `index` is painted with.
void ScenarioPictureColour(std::uint32_t index, std::uint8_t out[4]);
// The texture file of picture `index` at its size for the script class.
std::vector<std::uint8_t> ScenarioPictureFile(std::uint32_t index, bool latin);
// The container of one script class.
std::vector<std::uint8_t> ScenarioPictureContainer(bool latin);

bool WriteScenarioPictures(EntrySink& sink);

} // namespace datagen
