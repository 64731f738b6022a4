#pragma once
// The pictures drawn over movies: the opening-logo animation and the localised logos
// (packed files of one texture file per picture) and the staff-roll sheet (one texture
// file, a texture per cell, each carrying the screen size it is drawn at).
#include <cstdint>
#include <vector>

namespace datagen {

class EntrySink;

constexpr std::uint32_t kStaffrollSheetId = 5594;
constexpr std::uint32_t kLogoAnimationId = 6992;
constexpr std::uint32_t kFirstLogoId = 6993; // English; then French, German, Italian, Spanish
constexpr std::uint32_t kLastLogoId = 6997;
constexpr std::uint32_t kLogoAnimationPictures = 67;
constexpr std::uint32_t kLogoPictures = 191;
constexpr std::uint32_t kStaffrollCells = 42;

// The screen size of a staff-roll cell: scrolling pages, closing pages and slides of
// both language groups.
void StaffrollCellSize(std::uint32_t cell, std::uint32_t* width, std::uint32_t* height);

std::vector<std::uint8_t> LogoPicturesFile(std::uint32_t pictures, std::uint32_t tint);
std::vector<std::uint8_t> StaffrollSheetFile();

bool WriteMoviePictures(EntrySink& sink);

} // namespace datagen
