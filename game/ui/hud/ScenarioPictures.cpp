#include "game/ui/hud/ScenarioPictures.h"

namespace {
SScenarioPicture g_pictures[kScenarioPictures];
}

void SetScenarioPicture(std::uint32_t index, TextureHandle texture, std::uint16_t width, std::uint16_t height) {
    if (index < kScenarioPictures) g_pictures[index] = SScenarioPicture{texture, width, height};
}

void ClearScenarioPictures() {
    for (SScenarioPicture& p : g_pictures) p = SScenarioPicture{};
}

const SScenarioPicture* GetScenarioPicture(std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= kScenarioPictures) return nullptr;
    return g_pictures[index].texture ? &g_pictures[index] : nullptr;
}
