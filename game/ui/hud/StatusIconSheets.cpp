#include "game/ui/hud/StatusIconSheets.h"

#include "game/ui/prim/UIServices.h"

#include <array>

TextureList* FaceIconSheet = nullptr;
TextureList* MonsterIconSheet = nullptr;
TextureList* GuestIconSheet = nullptr;

namespace {

// Small faces (128 x 112) along the top row, the large ones (192 x 192) in two rows
// under them.
constexpr std::array<SpriteDef, kFaceIconCount> kFaceDefs = [] {
    std::array<SpriteDef, kFaceIconCount> table{};
    for (std::uint16_t i = 0; i < 13; ++i) table[i] = {0, i, static_cast<std::uint16_t>(128 * i), 0, 128, 112, 2048, 512};
    for (std::uint16_t k = 0; k < 13; ++k) {
        const std::uint16_t row = k < 10 ? 0 : 1, column = static_cast<std::uint16_t>(k < 10 ? k : k - 10);
        table[13 + k] = {0, static_cast<std::uint16_t>(13 + k), static_cast<std::uint16_t>(192 * column),
                         static_cast<std::uint16_t>(112 + 192 * row), 192, 192, 2048, 512};
    }
    return table;
}();

// Square icons in rows of `perRow` from `top`, numbered on from `first`.
template <std::size_t N>
constexpr void PlaceIcons(std::array<SpriteDef, N>& table, std::uint16_t first, std::uint16_t count,
                          std::uint16_t side, std::uint16_t perRow, std::uint16_t top, std::uint16_t sheetHeight) {
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t n = static_cast<std::uint16_t>(first + i);
        table[n] = {0, n, static_cast<std::uint16_t>(side * (i % perRow)),
                    static_cast<std::uint16_t>(top + side * (i / perRow)), side, side, 1024, sheetHeight};
    }
}

// Small icons (48) in three rows, medium (72) in five under them, large (96) in three.
constexpr std::array<SpriteDef, kMonsterIconCount> kMonsterIconDefs = [] {
    std::array<SpriteDef, kMonsterIconCount> table{};
    PlaceIcons(table, 0, 57, 48, 21, 0, 1024);
    PlaceIcons(table, 57, 63, 72, 14, 144, 1024);
    PlaceIcons(table, 120, 26, 96, 10, 504, 1024);
    return table;
}();

constexpr std::array<SpriteDef, kGuestIconCount> kGuestIconDefs = [] {
    std::array<SpriteDef, kGuestIconCount> table{};
    PlaceIcons(table, 0, 34, 72, 14, 0, 256);
    return table;
}();

} // namespace

const SpriteDef* FaceIconSpriteTable() { return kFaceDefs.data(); }
const SpriteDef* MonsterIconSpriteTable() { return kMonsterIconDefs.data(); }
const SpriteDef* GuestIconSpriteTable() { return kGuestIconDefs.data(); }

void LoadFaceIconSheet() {
    if (!FaceIconSheet) FaceIconSheet = LoadTextureById(kFaceIconSheetFileId);
}
void ReleaseFaceIconSheet() { ReleaseTexture(&FaceIconSheet); }
void LoadMonsterIconSheet() {
    if (!MonsterIconSheet) MonsterIconSheet = LoadTextureById(kMonsterIconSheetFileId);
}
void ReleaseMonsterIconSheet() { ReleaseTexture(&MonsterIconSheet); }
void LoadGuestIconSheet() {
    if (!GuestIconSheet) GuestIconSheet = LoadTextureById(kGuestIconSheetFileId);
}
void ReleaseGuestIconSheet() { ReleaseTexture(&GuestIconSheet); }
