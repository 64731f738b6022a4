#include "game/ui/prim/SharedTextureSlot.h"

#include "game/data/TextLanguage.h"
#include "game/ui/prim/UIServices.h"

namespace {
constexpr std::uint32_t kCommendationSheetLatin = 5655;
constexpr std::uint32_t kCommendationSheetOther = 5654;
SharedTextureSlot g_commendationSheet;
} // namespace

bool SharedTextureSlot::Load(std::uint32_t fileId) {
    if (Get() != nullptr) return true;
    TextureList* texture = LoadTextureById(fileId);
    if (texture == nullptr) return false;
    TextureList* expected = nullptr;
    // A load that lost the race gives its copy back.
    if (!m_texture.compare_exchange_strong(expected, texture, std::memory_order_acq_rel)) ReleaseTexture(&texture);
    return true;
}

void SharedTextureSlot::Release() {
    TextureList* texture = m_texture.exchange(nullptr, std::memory_order_acq_rel);
    if (texture != nullptr) ReleaseTexture(&texture);
}

void LoadCommendationSheet() {
    g_commendationSheet.Load(IsLatinScriptLanguage() ? kCommendationSheetLatin : kCommendationSheetOther);
}
void ReleaseCommendationSheet() { g_commendationSheet.Release(); }
TextureList* GetCommendationSheet() { return g_commendationSheet.Get(); }
