#pragma once
// The title screen's textures: the title sheet of every language (files 156..162, one
// 1024 x 1024 RGBA8 texture painted from the screen's own cell tables, the Latin or the
// Korean and Traditional Chinese table by language) and the four pictures (163 the
// drift layer, 164 the pulse layer, 165 and 166 the 1024 x 512 cross-fade layers).
// Art: flat-coloured shapes, one colour per element, so a picture shows which part
// is which: a night-blue background with a lighter horizon band, a gold logo plate
// lettered with the game's name, a white prompt bar lettered with the language's call
// to press Start (the Latin face has no Korean or Chinese glyphs: those two read it in
// English), twinkles as white discs growing and shrinking over their sixteen
// cells; a pale blue drift band, a violet veil, a teal and an amber disc.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kTitleSheetLanguages = 7;

// The flat colours the art is painted with, RGBA, for tests that probe a picture.
constexpr std::uint8_t kTitleBackgroundColor[4] = {20, 32, 88, 255};
constexpr std::uint8_t kTitleHorizonColor[4] = {56, 88, 160, 255};
constexpr std::uint8_t kTitleLogoColor[4] = {232, 184, 48, 255};
constexpr std::uint8_t kTitlePromptColor[4] = {240, 240, 240, 255};
constexpr std::uint8_t kTitleLetteringColor[4] = {24, 24, 48, 255};

// The prompt's words for a language index (0..6).
const char* TitlePromptWords(std::uint32_t language);
// The sheet file of one language; empty, with the message in `error`, when its
// lettering cannot be drawn.
std::vector<std::uint8_t> TitleSheetFile(std::uint32_t language, std::string* error = nullptr);
// Picture 0..3 (files 163..166).
std::vector<std::uint8_t> TitlePictureFile(std::uint32_t index);

bool WriteTitleScreen(EntrySink& sink);

} // namespace datagen
