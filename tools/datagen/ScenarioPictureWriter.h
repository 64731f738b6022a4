#pragma once
// The picture set (files 5656..5662, one container per language): 330 items, each a
// chunked-zlib texture file at its group's size for the language's script (the game's
// size table): a flat colour of its group with a darker band across its lower third so
// the picture's extent shows; the title card's pictures the scenarios name carry their
// words, in the language's own words and script, in the band's colour above it. The other
// items of a group are alike, so each is encoded once. The items that hold the
// locations' names carry each name lettered on clear texels.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kScenarioPictureFirstId = 5656;
// The locations whose names the set holds as pictures (the world map's preview title
// and the title card show them), and the game text row of location 0's name.
constexpr std::uint32_t kLocationNamePictures = 37;
constexpr std::uint32_t kLocationNameTextRow = 2230;
// A name's letters and their dark edge.
inline constexpr std::uint8_t kScenarioNameLetter[3] = {252, 244, 222};
inline constexpr std::uint8_t kScenarioNameEdge[3] = {34, 24, 20};

// The RGBA colour picture `index` is painted with.
void ScenarioPictureColour(std::uint32_t index, std::uint8_t out[4]);
// The texture file of picture `index` at its size for the language's script class (0..6);
// given a name, the name lettered on clear texels instead of the plain block.
std::vector<std::uint8_t> ScenarioPictureFile(std::uint32_t index, std::uint32_t language, const char* name = nullptr);
// The same as the container item: in its chunked-zlib form.
std::vector<std::uint8_t> ScenarioPictureItem(std::uint32_t index, std::uint32_t language, const char* name = nullptr);
// The item that holds location `location`'s name (0..36); -1 beyond.
std::int32_t LocationNamePictureItem(std::uint32_t location);
// The container of one language, each location that has a name (by location number)
// lettered into its item.
std::vector<std::uint8_t> ScenarioPictureContainer(std::uint32_t language,
                                                   const std::vector<std::string>& locationNames = {});

// The location names are game text rows 2230 + location, first column.
bool WriteScenarioPictures(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
