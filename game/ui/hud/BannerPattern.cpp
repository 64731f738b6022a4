/*
 * Draws the scrolling pattern into the banner target from within the caller's 2D pass and then
 * publishes the target's binding. RenderBannerPattern moves the offset, pushes the target, draws
 * the mask before the tiles, pops the target and resets the list's state cache so that the
 * enclosing pass can go on. The image pointer is stored with release order and loaded with acquire
 * order because its readers are on another thread.
 */
#include "game/ui/hud/BannerPattern.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimControl.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"

#include <atomic>

namespace {

constexpr float kTile = 192.0f;
constexpr std::uint32_t kMaskBlend = 6, kTileBlend = 4;
constexpr std::uint32_t kClearAll = 15;

float g_bannerOffset = 0.0f;
std::atomic<fzgl::S_TEXTURE_BINDING*> g_bannerImage{nullptr};

void SetPatternSprite(CPrimSprt& sprite, std::int32_t def, std::uint32_t blend) {
    sprite.SetSprite(&GetHudSheetSprite(def), HudSheet);
    sprite.color = {255, 255, 255, 255};
    sprite.outlineColor = {0, 0, 0, 0};
    sprite.SetBlendMode(blend);
    // Without depth writes the mask cannot block the tiles that are drawn over it.
    sprite.SetDepthWrite(false);
    sprite.SetHidden(false);
}

// A target whose surface was never made has none to bind.
fzgl::CDX11Surface* FirstSurface(fzgl::CDX11Texture* texture) {
    return texture && texture->m_surfaceCount ? texture->m_surfaces : nullptr;
}

} // namespace

float GetBannerPatternOffset() { return g_bannerOffset; }
fzgl::S_TEXTURE_BINDING* GetBannerPatternImage() { return g_bannerImage.load(std::memory_order_acquire); }
void ForgetBannerPatternImage() { g_bannerImage.store(nullptr, std::memory_order_release); }

void RenderBannerPattern() {
    fzgl::CDX11Texture* target = BannerPatternTexture;
    if (!target) return;
    const std::uint32_t rw = GetResolutionWidth(), rh = GetResolutionHeight();
    CPrimScissor clipOn, clipOff;
    clipOn.enabled = 1;
    clipOn.x = clipOn.y = 0;
    // The whole target in virtual-screen units.
    clipOn.width = rw ? static_cast<std::uint32_t>(std::uint64_t{target->m_binding.m_width} * 1920 / rw) : 0;
    // The product is taken in 64 bits and before the division. A target 184 high at a resolution
    // of 720 gives 276 units; a resolution of 0 gives 0 instead of a division by zero.
    clipOn.height = rh ? static_cast<std::uint32_t>(std::uint64_t{target->m_binding.m_height} * 1080 / rh) : 0;
    clipOff.enabled = 0;

    CPrimSprt mask, tile;
    SetPatternSprite(mask, 138, kMaskBlend);
    mask.rect[0] = mask.rect[1] = 0.0f;
    mask.rect[2] = 1320.0f;
    mask.rect[3] = 184.0f;
    SetPatternSprite(tile, 175, kTileBlend);
    // Rounds up to whole tiles: 1511 / 192 gives 7 columns, 1344 units for a width of 1320.
    const std::uint32_t columns = static_cast<std::uint32_t>((kTile - 1.0f + 1320.0f) / kTile);

    g_bannerOffset += 4.0f;
    // One tile is the period of the pattern, so stepping back by 192 shows no jump; a full cycle
    // takes 48 calls.
    if (g_bannerOffset >= kTile) g_bannerOffset -= kTile;
    if (g_bannerOffset < 0.0f) g_bannerOffset += kTile;

    fzgl::CDX11Surface* colours[1] = {FirstSurface(target)};
    fzgl::CDX11Surface* depth = FirstSurface(BannerPatternSurface);
    PrimContext* context = fzgl::CDX11GraphicsDevice::GetInstance();
    CPrimDrawList* list = CPrimDrawList::Get();
    // The offset has already advanced, so the scroll keeps its pace over frames that cannot draw.
    if (!context || !list || !colours[0]) return;
    // A refused bind records nothing after it: the banner keeps last frame's picture.
    if (!PushRenderTargets(colours, depth, 1, 1, kClearAll, 0, 1.0f, 0)) return;
    context->SetViewport(fzgl::S_VIEWPORT{rw, rh, 0, 0, 0.0f, 1.0f});
    context->Begin2D();
    // A fresh target starts from the 2D defaults, as the list's own scene changes do:
    // without blending the tiles would cover the target whole, mask or not.
    list->ApplyDefault2DStates(context);
    if (list->defaultShader) {
        if (context->m_vertexShader != list->defaultShader) RecordPrimVertexShader(context, list->defaultShader);
        list->SetScreenSizeConstant(context);
    }
    clipOn.Draw(context, list);
    mask.Draw(context, list);
    // Two rows suffice: at offset 188 they start at -188 and 4 and reach down to 196, past the
    // mask's 184.
    for (std::uint32_t row = 0; row < 2; ++row) {
        const float y = kTile * static_cast<float>(row) - g_bannerOffset;
        for (std::uint32_t c = 0; c < columns; ++c) {
            const float x = kTile * static_cast<float>(c);
            tile.rect[0] = x;
            tile.rect[1] = y;
            tile.rect[2] = x + kTile;
            tile.rect[3] = y + kTile;
            tile.Draw(context, list);
        }
    }
    clipOff.Draw(context, list);
    if (context->m_vertexShader) RecordPrimVertexShader(context, nullptr);
    context->End2D();
    PopRenderTargets(1);
    // The states were set on the context for another target, so the list must not skip a state
    // because it remembers it as current.
    list->ResetStateCache();
    // Stored last, so a reader gets no picture before a pass has been recorded.
    g_bannerImage.store(&target->m_binding, std::memory_order_release);
}
