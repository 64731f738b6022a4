/*
 * Keeps the HUD's shared sheets and two banner render targets in global pointers and looks up
 * sprite definitions by index. The pointers start null and are filled and released through the
 * functions here. The banner targets depend on the HUD sheet: their creation does nothing until
 * that sheet is loaded.
 */
#include "game/ui/hud/HudSheets.h"

#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"
#include "platform/Assert.h"
#include "source/system/Settings.h"

TextureList* HudGaugeSheet = nullptr;
TextureList* HudSheet = nullptr;
TextureList* AllyMonsterIconSheet = nullptr;
fzgl::CDX11Texture* BannerPatternTexture = nullptr;
fzgl::CDX11Texture* BannerPatternSurface = nullptr;

namespace {

// Clearing the caller's pointer makes a second release do nothing and lets
// CreateBannerPatternTargets build the targets again.
void ReleaseHudTarget(fzgl::CDX11Texture** target) {
    if (!*target) return;
    fzgl::ReleaseRefLocked(*target);
    *target = nullptr;
}

// Colour target and depth target codes of the device's format table.
constexpr std::uint32_t kBannerColourCode = 1;
constexpr std::uint32_t kBannerDepthCode = 79;

} // namespace

const SpriteDef& HudGaugeSpriteDef(std::uint32_t index) {
    OVT_ASSERT(index < kHudGaugeSpriteCount);
    return HudGaugeSpriteTable()[index];
}

// The table is chosen by language on each call, so a reference kept across a language change may
// describe the wrong sprite.
const SpriteDef& GetHudSheetSprite(std::int32_t index) {
    OVT_ASSERT(index >= 0 && static_cast<std::uint32_t>(index) < kHudSpriteCount);
    return HudSpriteTable(IsLatinScriptLanguage())[index];
}

void LoadHudGaugeSheet() { LoadSharedUiHandle(&HudGaugeSheet, kHandleHudGaugeSheet); }
void ReleaseHudGaugeSheet() { ReleaseTexture(&HudGaugeSheet); }
void LoadHudSheet() { LoadSharedUiHandle(&HudSheet, kHandleHudSheet); }
void ReleaseHudSheet() { ReleaseTexture(&HudSheet); }
void LoadMonsterIconSheetB() { LoadSharedUiHandle(&AllyMonsterIconSheet, kHandleAllyIconSheet); }
void ReleaseMonsterIconSheetB() { ReleaseTexture(&AllyMonsterIconSheet); }

// Half the scaled size goes to each side of the centre: a 64 by 32 definition at scale 0.5 around
// (100, 100) covers 84 to 116 by 92 to 108.
void SetHudSpriteCentred(CPrimSprt& sprite, std::int32_t def, PrimVec2 centre, float scale) {
    const SpriteDef& d = GetHudSheetSprite(def);
    sprite.SetSprite(&d, HudSheet);
    const float hw = static_cast<float>(d.w) * scale / 2.0f, hh = static_cast<float>(d.h) * scale / 2.0f;
    sprite.rect[0] = centre.x - hw;
    sprite.rect[1] = centre.y - hh;
    sprite.rect[2] = centre.x + hw;
    sprite.rect[3] = centre.y + hh;
    sprite.SetHidden(false);
}

std::uint32_t SelectUnitFrameSprite(std::uint32_t sizeClass, bool emphasised) {
    switch (sizeClass) {
    case 0: return emphasised ? 24 : 23;
    case 1: return emphasised ? 26 : 25;
    case 2: return emphasised ? 28 : 27;
    // An unknown size class gets the plain frame of class 0, even when emphasised.
    default: return 23;
    }
}

void CreateBannerPatternTargets() {
    // The colour texture also marks that the targets exist, so a repeated call returns here
    // instead of overwriting pointers that still hold references.
    if (!HudSheet || BannerPatternTexture) return;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (!device) return;
    // The size is read once, so a changed resolution reaches the targets only after a release and
    // a new creation.
    const std::uint32_t w = GetResolutionWidth(), h = GetResolutionHeight();
    BannerPatternTexture = device->CreateRenderTexture(w, h, 1, kBannerColourCode, 0, 0);
    if (!BannerPatternTexture) return;
    BannerPatternSurface = device->CreateRenderTexture(w, h, 1, kBannerDepthCode, 0, 0);
}

void ReleaseBannerPatternTargets() {
    ReleaseHudTarget(&BannerPatternSurface);
    ReleaseHudTarget(&BannerPatternTexture);
}
