/*
 * Cuts a large sign out of one shared sheet and places it on a sprite, which is hidden when the
 * sheet is not loaded at that moment. A sign laid out before the load therefore needs laying out
 * again afterwards.
 */
#include "game/ui/hud/SignSheet.h"

#include "game/data/TextLanguage.h"
#include "game/main/Main.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"
#include "platform/Assert.h"
#include "source/system/Settings.h"

#include <cmath>

TextureList* SignSheet = nullptr;

namespace {

// One layout for every language: the lettering differs, the cells do not.
constexpr SpriteDef kSigns[kSignCount] = {
    {0, 0, 0, 0, 1024, 168, 2048, 1024},      {0, 1, 1024, 0, 1024, 168, 2048, 1024},
    {0, 2, 0, 168, 1024, 128, 2048, 1024},    {0, 3, 1024, 168, 1024, 128, 2048, 1024},
    {0, 4, 0, 296, 768, 96, 2048, 1024},      {0, 5, 768, 296, 768, 96, 2048, 1024},
    {0, 6, 1536, 296, 512, 96, 2048, 1024},   {0, 7, 0, 392, 1024, 144, 2048, 1024},
    {0, 8, 1024, 392, 1024, 144, 2048, 1024}, {0, 9, 0, 536, 896, 120, 2048, 1024},
    {0, 10, 896, 536, 896, 120, 2048, 1024},  {0, 11, 0, 656, 1280, 200, 2048, 1024},
};

} // namespace

const SpriteDef& GetSignSprite(std::uint32_t n) {
    OVT_ASSERT(n < kSignCount);
    return kSigns[n];
}

const SpriteDef* SignSpriteTable() { return kSigns; }

void LoadSignSheet() { LoadSharedUiHandle(&SignSheet, kHandleSignSheet); }
void ReleaseSignSheet() { ReleaseTexture(&SignSheet); }

void LayoutSign(CPrimSprt& sprite, std::uint32_t n) {
    const SpriteDef& def = GetSignSprite(n);
    float top = 788.0f;
    if (IsLatinScriptLanguage()) {
        // The three tops put the sign's middle at y 795: 747 + 48, 731 + 64 and 711 + 84. Signs of
        // other heights keep their top at 788, so changing a cell's height in the table can also
        // move its sign.
        const float h = def.h;
        if (std::fabs(h - 96.0f) < 0.001f) top = 747.0f;
        else if (std::fabs(h - 128.0f) < 0.001f) top = 731.0f;
        else if (std::fabs(h - 168.0f) < 0.001f) top = 711.0f;
    }
    sprite.SetSpriteAt(&def, SignSheet, {960.0f - def.w / 2.0f, top});
    sprite.SetHidden(!SignSheet);
}
