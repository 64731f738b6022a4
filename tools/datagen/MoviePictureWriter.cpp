/*
 * Makes tiny one-colour textures whose shade follows their index, and stores them as logo files
 * and as the staff-roll sheet. The logos and the sheet share the texture and ramp helpers but
 * differ in packing. WriteMoviePictures puts the sheet first, then the animation, then the
 * localised logos, and stops at the first refusal.
 */
#include "tools/datagen/MoviePictureWriter.h"

#include "tools/datagen/EntrySink.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

namespace datagen {

namespace {

constexpr std::uint16_t kMoviePictureCellChunk = 0x4353;

// A 4 x 4 RGBA8 texture of one colour: enough for a player to show which picture is up.
fixtures::G1tTexture MoviePictureTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The two 2s are base-2 logarithms of the sides, so the pixel data must be 16 texels of four
    // bytes, 64 in all.
    fixtures::G1tTexture t = fixtures::G1tPlainTexture(0, 2, 2, 1);
    fixtures::Bytes pixels;
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
    t.pixels = pixels;
    return t;
}

// Spreads 0 to 255 over the indices, rounding down: of 42 cells, cell 1 gets 6 and cell 41 gets
// 255. A count of one takes 255 instead of dividing by zero.
std::uint8_t MoviePictureRamp(std::uint32_t i, std::uint32_t count) {
    return static_cast<std::uint8_t>(count > 1 ? i * 255u / (count - 1) : 255u);
}

} // namespace

void StaffrollCellSize(std::uint32_t cell, std::uint32_t* width, std::uint32_t* height) {
    // Both groups: 16 scrolling pages, 2 closing pages, 3 slides (21 cells each).
    const std::uint32_t local = cell % 21;
    // Cell 37 has local index 16 in the second group, so it is a closing page.
    if (local < 16) {
        *width = 1664;
        *height = 2048;
    } else if (local < 18) {
        *width = 1280;
        *height = 2048;
    } else {
        *width = 768;
        *height = 208;
    }
}

std::vector<std::uint8_t> LogoPicturesFile(std::uint32_t pictures, std::uint32_t tint) {
    fixtures::PackedContainerWriter packed(0);
    for (std::uint32_t i = 0; i < pictures; ++i) {
        fixtures::G1tFile file;
        const std::uint8_t ramp = MoviePictureRamp(i, pictures);
        // Tints 0 to 5 give a green of 0 to 200; from 7 on the product would wrap in the byte.
        file.textures = {MoviePictureTexture(ramp, static_cast<std::uint8_t>(tint * 40u), 255 - ramp)};
        packed.Add(fixtures::WriteG1t(file));
    }
    return packed.Build();
}

std::vector<std::uint8_t> StaffrollSheetFile() {
    fixtures::G1tFile file;
    for (std::uint32_t cell = 0; cell < kStaffrollCells; ++cell) {
        const std::uint8_t ramp = MoviePictureRamp(cell, kStaffrollCells);
        fixtures::G1tTexture t = MoviePictureTexture(ramp, ramp, ramp);
        std::uint32_t w = 0, h = 0;
        StaffrollCellSize(cell, &w, &h);
        // The chunk holds the drawn size, which is independent of the 4 x 4 pixels.
        t.chunks.push_back(fixtures::G1tChunk{kMoviePictureCellChunk, {w, h}});
        file.textures.push_back(t);
    }
    return fixtures::WriteG1t(file);
}

bool WriteMoviePictures(EntrySink& sink) {
    if (!sink.PutRaw(Writer::MoviePictures, kStaffrollSheetId, StaffrollSheetFile())) return false;
    if (!sink.PutRaw(Writer::MoviePictures, kLogoAnimationId, LogoPicturesFile(kLogoAnimationPictures, 0)))
        return false;
    for (std::uint32_t id = kFirstLogoId; id <= kLastLogoId; ++id) {
        if (!sink.PutRaw(Writer::MoviePictures, id, LogoPicturesFile(kLogoPictures, id - kFirstLogoId + 1)))
            return false;
    }
    return true;
}

} // namespace datagen
