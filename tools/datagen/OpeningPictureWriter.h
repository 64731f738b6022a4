#pragma once
// The opening's two pictures: file 148 (the first, a 1200 x 144 plate at the top-left
// of a 2048 x 256 texture, shown centred on white) and files 149..155 (the second,
// per language, 1920 x 1080 at the top-left of a 2048 x 2048 texture, filling the
// screen). Art: flat-coloured shapes. The first is a slate plate with an amber bar
// across its middle; the second a deep green field under a pale green horizon band,
// with one white square per language index plus one along its top edge, so each
// language's picture shows whose it is.
#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kOpeningFirstPictureId = 148;
constexpr std::uint32_t kOpeningSecondPictureBase = 149; // + language index
constexpr std::uint32_t kOpeningLanguages = 7;

// The flat colours, RGBA, for tests that probe a picture.
constexpr std::uint8_t kOpeningPlateColor[4] = {44, 52, 68, 255};
constexpr std::uint8_t kOpeningBarColor[4] = {236, 160, 40, 255};
constexpr std::uint8_t kOpeningFieldColor[4] = {24, 96, 64, 255};
constexpr std::uint8_t kOpeningBandColor[4] = {128, 192, 112, 255};
constexpr std::uint8_t kOpeningMarkColor[4] = {255, 255, 255, 255};
// The amber bar's rows in the plate, and the band's rows in the second picture.
constexpr std::uint32_t kOpeningBarTop = 56, kOpeningBarHeight = 32;
constexpr std::uint32_t kOpeningBandTop = 640, kOpeningBandHeight = 120;

std::vector<std::uint8_t> OpeningFirstPictureFile();
std::vector<std::uint8_t> OpeningSecondPictureFile(std::uint32_t language);

bool WriteOpeningPictures(EntrySink& sink);

} // namespace datagen
