#pragma once
// The picture set (files 5656..5662, one container per language): 330 items, each a
// chunked-zlib texture file at its group's size for the language's script (the game's
// size table): a flat colour of its group with a darker band across its lower third so
// the picture's extent shows; the title card's pictures the scenarios name carry their
// words, in the language's own words and script, in the band's colour above it. The other
// items of a group are alike, so each is encoded once.
#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kScenarioPictureFirstId = 5656;

// The RGBA colour picture `index` is painted with.
void ScenarioPictureColour(std::uint32_t index, std::uint8_t out[4]);
// The texture file of picture `index` at its size for the language's script class (0..6).
std::vector<std::uint8_t> ScenarioPictureFile(std::uint32_t index, std::uint32_t language);
// The same as the container item: in its chunked-zlib form.
std::vector<std::uint8_t> ScenarioPictureItem(std::uint32_t index, std::uint32_t language);
// The container of one language.
std::vector<std::uint8_t> ScenarioPictureContainer(std::uint32_t language);

bool WriteScenarioPictures(EntrySink& sink);

} // namespace datagen
