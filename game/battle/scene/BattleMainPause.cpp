// The pause's picture: the scene as last drawn, turning to a dark tint over the dim
// counter's eight sixtieths, and the blinking sprite of a pause taken in a motion view.
#include "game/battle/scene/BattleMain.h"

#include "game/battle/scene/BattleMainParts.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"

using namespace battle_main;

namespace {

constexpr std::int32_t kPauseSpriteNumber = 241;
constexpr float kPauseScreenWidth = 1920.0f;
constexpr float kPauseScreenHeight = 1080.0f;

} // namespace

void CBattleMain::CapturePauseStill() {
    if (m_pauseStill == 0) m_pauseStill = CaptureLastFrame() ? 1 : 0;
}

void CBattleMain::DrawDimOverlay() {
    const std::uint32_t colour = DimOverlayColour(m_dimCounter);
    // Only a still of this scene is dimmed: the capture texture holds the loading
    // picture otherwise.
    const TextureHandle still = m_pauseStill != 0 ? GetCaptureTexture() : nullptr;
    CPrimDrawList* list = CPrimDrawList::Get();
    if (still == nullptr || list == nullptr) return;
    const float screen[4] = {0.0f, 0.0f, kPauseScreenWidth, kPauseScreenHeight};
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    m_dimSprite.SetPicture(still, screen, whole, 255);
    // The colour word is already in the vertex colour's gamma-expanded terms.
    m_dimSprite.color = Rgba8{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                              static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 24)};
    // Under every window of the frame's 2D layer, which queues on layer 0 after it.
    list->Add(m_dimSprite, 0);
}

void CBattleMain::SetPauseSprite() {
    const SpriteDef& def = GetCommonSpriteDef(kPauseSpriteNumber);
    const PrimVec2 at{(kPauseScreenWidth - static_cast<float>(def.w)) * 0.5f, (kPauseScreenHeight - static_cast<float>(def.h)) * 0.5f};
    m_pauseSprite.SetSpriteAt(&def, CommonSheet, at);
    m_pauseSprite.SetHidden(m_pauseSprite.texture == nullptr);
}

void CBattleMain::DrawPauseSprite() {
    const std::uint8_t alpha = PauseSpriteAlpha(m_pauseFrames);
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr || m_pauseSprite.IsHidden()) return;
    m_pauseSprite.color.a = alpha;
    list->Add(m_pauseSprite, 0);
}
