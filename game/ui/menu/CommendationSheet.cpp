#include "game/ui/menu/CommendationSheet.h"

#include "game/data/TextLanguage.h"
#include "game/ui/prim/UIServices.h"
#include "platform/Assert.h"

#include <atomic>

namespace {
std::atomic<TextureList*> g_commendationSheet{nullptr};
} // namespace

std::uint32_t CommendationSheetFileId() {
    return IsLatinScriptLanguage() ? kCommendationSheetLatinFileId : kCommendationSheetFileId;
}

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

void LoadCommendationSheet() {
    if (g_commendationSheet.load(std::memory_order_acquire) != nullptr) return;
    TextureList* sheet = LoadTextureById(CommendationSheetFileId());
    TextureList* expected = nullptr;
    if (!g_commendationSheet.compare_exchange_strong(expected, sheet, std::memory_order_acq_rel))
        ReleaseTexture(&sheet);
}

void ReleaseCommendationSheet() {
    TextureList* sheet = g_commendationSheet.exchange(nullptr, std::memory_order_acq_rel);
    if (sheet != nullptr) ReleaseTexture(&sheet);
}

TextureList* GetCommendationSheet() { return g_commendationSheet.load(std::memory_order_acquire); }
