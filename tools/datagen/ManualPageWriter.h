#pragma once
// The manual's page pictures: files 5723..6023, (picture - 1) x 7 + 5723 + language for
// pictures 1..43. Each is a 1920 x 1080 page at the top-left of a 2048 x 2048 BC1
// texture, flat blocks only: a field in its chapter's colour under a pale band, the
// number of the page that shows it (counted from 1) in large block digits at the
// centre, and one small square per language index plus one in the band, so a shown
// page tells which picture and which language was read. Flat blocks compress to almost
// nothing.
#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kManualPageFirstId = 5723;
constexpr std::uint32_t kManualPictures = 43;
constexpr std::uint32_t kManualLanguages = 7;

// The colours, RGBA, exact in BC1's 5:6:5 (tests probe them).
constexpr std::uint8_t kManualBandColor[4] = {222, 219, 206, 255};
constexpr std::uint8_t kManualDigitColor[4] = {255, 255, 255, 255};
constexpr std::uint8_t kManualMarkColor[4] = {33, 36, 41, 255};
// The field of chapter 0..5.
void ManualFieldColor(std::uint32_t chapter, std::uint8_t out[4]);
// The band's rows, and the digits' box (one digit 160 x 288, 32 apart).
constexpr std::uint32_t kManualBandHeight = 160;
constexpr std::uint32_t kManualDigitTop = 432, kManualDigitWidth = 160, kManualDigitHeight = 288;

// The page (0..42) that shows picture 1..43.
std::uint32_t ManualPageOfPicture(std::uint32_t picture);
// The texture file of picture 1..43 in the language.
std::vector<std::uint8_t> ManualPageFile(std::uint32_t picture, std::uint32_t language);

bool WriteManualPages(EntrySink& sink);

} // namespace datagen
