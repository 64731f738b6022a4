/*
 * Works out where each picture lies on the commendation sheet and keeps the one loaded copy in a
 * shared slot. The cell functions are plain arithmetic and work without a loaded sheet, while
 * drawing needs the texture from the slot, which is null until a load or an adopted texture fills
 * it.
 */
#include "game/ui/menu/CommendationSheet.h"

#include "game/data/TextLanguage.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "platform/Assert.h"

namespace {
SharedTextureSlot g_commendationSheet;
} // namespace

std::uint32_t CommendationSheetFileId() {
    return SharedUiHandleFileId(kHandleCommendationSheet, SharedUiLanguage());
}

// Cells run left to right, then down. Cell 49 gives column 49 % 8 = 1 and row 49 / 8 = 6, so its
// corner is at 240, 1440.
SpriteDef CommendationCell(std::uint32_t n) {
    OVT_ASSERT(n < kCommendationCells);
    const std::uint32_t x = (n % kCommendationCellsPerRow) * kCommendationCellSize;
    const std::uint32_t y = (n / kCommendationCellsPerRow) * kCommendationCellSize;
    return SpriteDef{0,
                     static_cast<std::uint16_t>(n),
                     static_cast<std::uint16_t>(x),
                     static_cast<std::uint16_t>(y),
                     kCommendationCellSize,
                     kCommendationCellSize,
                     kCommendationSheetSize,
                     kCommendationSheetSize};
}

// Row 7 starts at 7 * 240 = 1680, just below the last medal row. The cursor frame takes the first
// 128 pixels and the banners follow it: cell 51 at x = 128, cell 52 at 128 + 168 = 296.
SpriteDef CommendationExtraCell(std::uint32_t n) {
    OVT_ASSERT(n >= kCommendationCells && n < kCommendationCells + kCommendationExtraCells);
    constexpr std::uint16_t kRow = 7 * kCommendationCellSize;
    constexpr std::uint16_t kFrameW = 128, kFrameH = 120, kBannerW = 168, kBannerH = 72;
    if (n == kCommendationCursorFrameCell)
        return SpriteDef{0, static_cast<std::uint16_t>(n), 0, kRow, kFrameW, kFrameH, kCommendationSheetSize,
                         kCommendationSheetSize};
    const std::uint16_t x = static_cast<std::uint16_t>(kFrameW + kBannerW * (n - kCommendationBannerCells[0]));
    return SpriteDef{0, static_cast<std::uint16_t>(n), x, kRow, kBannerW, kBannerH, kCommendationSheetSize,
                     kCommendationSheetSize};
}

void LoadCommendationSheet() { g_commendationSheet.Load(kHandleCommendationSheet); }
void ReleaseCommendationSheet() { g_commendationSheet.Release(); }
TextureList* GetCommendationSheet() { return g_commendationSheet.Get(); }
bool UseCommendationSheet(TextureList* texture) { return g_commendationSheet.Adopt(texture); }
