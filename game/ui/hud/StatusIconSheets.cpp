/*
 * Keeps three shared icon textures and the compile-time tables that cut them into sprites. Family
 * ids become pointers into those tables by way of GetSmallFace, GetLargeFace or the family's data
 * record. The load and release pairs touch just the global texture pointers, so a sprite
 * definition can be fetched whether or not its sheet is loaded. The tables are static constants,
 * so the pointers handed out stay valid for the whole run.
 */
#include "game/ui/hud/StatusIconSheets.h"

#include "game/data/CharacterFixData.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"

#include <array>

// The header's loaded tests look at nothing but these pointers.
TextureList* FaceIconSheet = nullptr;
TextureList* MonsterIconSheet = nullptr;
TextureList* GuestIconSheet = nullptr;

namespace {

// Cells 0..7 (128 x 112) on a 512 x 256 texture; 8..12 (128 x 112) beside and under
// the large cells 13..21 (192 x 192) of a 1024 x 512 texture; 22..25 (192 x 192) on a
// 512 x 512 texture.
constexpr std::array<SpriteDef, kFaceIconCount> kFaceDefs = [] {
    std::array<SpriteDef, kFaceIconCount> table{};
    // Four cells to a row: cell 5 lies at x 128, y 112.
    for (std::uint16_t i = 0; i < 8; ++i)
        table[i] = {0, i, static_cast<std::uint16_t>(128 * (i % 4)), static_cast<std::uint16_t>(112 * (i / 4)), 128, 112,
                    512, 256};
    // These five follow no grid formula. Four fill the block from x 768, y 192, to the right of
    // the second row of large cells, and the one at y 384 lies below that row.
    constexpr std::uint16_t kBeside[5][2] = {{896, 192}, {768, 304}, {896, 304}, {0, 384}, {768, 192}};
    for (std::uint16_t k = 0; k < 5; ++k)
        table[8 + k] = {1, static_cast<std::uint16_t>(8 + k), kBeside[k][0], kBeside[k][1], 128, 112, 1024, 512};
    // Five cells to a row: k 6 is cell 19 at x 192, y 192. The second row holds four and ends at x
    // 768, where the small cells begin.
    for (std::uint16_t k = 0; k < 9; ++k)
        table[13 + k] = {1, static_cast<std::uint16_t>(13 + k), static_cast<std::uint16_t>(192 * (k % 5)),
                         static_cast<std::uint16_t>(192 * (k / 5)), 192, 192, 1024, 512};
    for (std::uint16_t k = 0; k < 4; ++k)
        table[22 + k] = {2, static_cast<std::uint16_t>(22 + k), static_cast<std::uint16_t>(192 * (k % 2)),
                         static_cast<std::uint16_t>(192 * (k / 2)), 192, 192, 512, 512};
    return table;
}();

// Square icons in rows of `perRow` from `top`, numbered on from `first`.
template <std::size_t N>
constexpr void PlaceIcons(std::array<SpriteDef, N>& table, std::uint16_t first, std::uint16_t count,
                          std::uint16_t side, std::uint16_t perRow, std::uint16_t top, std::uint16_t sheetHeight) {
    // Medium icon 72 has i 15 with 14 to a row, so it sits in column 1 of row 1, at x 72, y 144 +
    // 72 = 216. first + count must not pass N; in a constexpr table an index beyond the array does
    // not compile.
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint16_t n = static_cast<std::uint16_t>(first + i);
        table[n] = {0, n, static_cast<std::uint16_t>(side * (i % perRow)),
                    static_cast<std::uint16_t>(top + side * (i / perRow)), side, side, 1024, sheetHeight};
    }
}

// Small icons (48) in three rows, medium (72) in five under them, large (96) in three.
constexpr std::array<SpriteDef, kMonsterIconCount> kMonsterIconDefs = [] {
    std::array<SpriteDef, kMonsterIconCount> table{};
    // Each call depends on the ones before it. 57 icons at 21 to a row fill three rows of 48, so
    // the next top is 144; 63 at 14 to a row fill five rows of 72, so the last top is 144 + 360 =
    // 504. The numbers run on as 57, 120 and 146, so a changed count shifts every later first and
    // perhaps its top.
    PlaceIcons(table, 0, 57, 48, 21, 0, 1024);
    PlaceIcons(table, 57, 63, 72, 14, 144, 1024);
    PlaceIcons(table, 120, 26, 96, 10, 504, 1024);
    return table;
}();

// Twenty-one icons on one 512 x 256 texture, thirteen on another.
constexpr std::array<SpriteDef, kGuestIconCount> kGuestIconDefs = [] {
    std::array<SpriteDef, kGuestIconCount> table{};
    for (std::uint16_t i = 0; i < kGuestIconCount; ++i) {
        // k starts again at 0 on the second texture: icon 30 has k 9 and lies at x 144, y 72.
        const std::uint16_t t = i < 21 ? 0 : 1, k = static_cast<std::uint16_t>(i < 21 ? i : i - 21);
        table[i] = {t, i, static_cast<std::uint16_t>(72 * (k % 7)), static_cast<std::uint16_t>(72 * (k / 7)), 72, 72, 512,
                    256};
    }
    return table;
}();

} // namespace

const SpriteDef* FaceIconSpriteTable() { return kFaceDefs.data(); }

const SpriteDef* GetMemberPictureSmallSprite(std::int32_t familyId) {
    // Only a negative cell is turned away here, so the face lookup has to stay below
    // kFaceIconCount.
    const std::int32_t cell = GetSmallFace(familyId);
    return cell < 0 ? nullptr : &kFaceDefs[static_cast<std::uint32_t>(cell)];
}

const SpriteDef* GetMemberPictureLargeSprite(std::int32_t familyId) {
    const std::int32_t cell = GetLargeFace(familyId);
    return cell < 0 ? nullptr : &kFaceDefs[static_cast<std::uint32_t>(cell)];
}

const SpriteDef* GetFamilyIconSprite(std::int32_t familyId) {
    // A negative id and a missing table also end at kind 0, and so show the first icon.
    std::int32_t kind = 0;
    if (familyId >= 0 && familyId <= 99) {
        const CAllFamilyData* table = CAllFamilyData::GetInstance();
        if (const CFamilyData* record = table ? table->GetById(familyId) : nullptr) kind = record->smallIcon;
    }
    return kind < 0 || kind >= static_cast<std::int32_t>(kGuestIconCount) ? nullptr
                                                                           : &kGuestIconDefs[static_cast<std::uint32_t>(kind)];
}
const SpriteDef* MonsterIconSpriteTable() { return kMonsterIconDefs.data(); }
const SpriteDef* GuestIconSpriteTable() { return kGuestIconDefs.data(); }

void LoadMemberPictureSheet() { LoadSharedUiHandle(&FaceIconSheet, kHandleStatusIconSheet); }
void ReleaseMemberPictureSheet() { ReleaseTexture(&FaceIconSheet); }
void LoadMonsterIconSheetA() { LoadSharedUiHandle(&MonsterIconSheet, kHandleMonsterIconSheet); }
void ReleaseMonsterIconSheetA() { ReleaseTexture(&MonsterIconSheet); }
void LoadFamilyIconSheet() { LoadSharedUiHandle(&GuestIconSheet, kHandleFamilyIconSheet); }
void ReleaseFamilyIconSheet() { ReleaseTexture(&GuestIconSheet); }
