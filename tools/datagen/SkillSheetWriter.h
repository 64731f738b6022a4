#pragma once
// The church's skill sheet per language (files 5611..5616: Korean and Traditional
// Chinese share 5611), painted from its layout (data/sheets/skill.txt): every cell one
// flat colour of its file and number, so a probe of a drawn cell tells which cell of
// which file it is.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

class EntrySink;
struct SheetLayout;

constexpr std::uint32_t kSkillSheetFirstId = 5611;
constexpr std::uint32_t kSkillSheetFiles = 6;

// The opaque colour of cell `number` in file `fileId`.
void SkillSheetColour(std::uint32_t fileId, std::uint32_t number, std::uint8_t out[4]);
// The RGBA8 pixels of the layout's texture 0 for one file.
std::vector<std::uint8_t> SkillSheetPixels(const SheetLayout& layout, std::uint32_t fileId);

bool WriteSkillSheets(const std::string& sourceFolder, EntrySink& sink);

} // namespace datagen
