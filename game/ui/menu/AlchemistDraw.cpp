// What the alchemist draws besides its windows: the detail panels of the state, the
// fusion panel, and the making sequence's flying ingredients, result card and banner.
#include "game/ui/menu/AlchemistShop.h"

#include "game/ui/PictureLibrary.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/window/PartWindow.h"

namespace {

constexpr float kLeftPath[5][2] = {{628, 240}, {752, 104}, {848, 220}, {856, 344}, {856, 408}};
constexpr float kRightPath[5][2] = {{1172, 240}, {1048, 104}, {952, 220}, {944, 344}, {944, 408}};
constexpr float kPinnedClock = 1.1666666f;
constexpr std::uint32_t kBannerCell = 23, kBannerBonusCell = 24;

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// An accessory flies as its picture at 160 pixels, a material as its item picture at
// 120; anything else, or a cell the sheets lack, stays hidden.
void SetItemPicture(CPrimSprt& sprite, const CBagItem& item, const float point[2], float opacity) {
    const SpriteDef* def = nullptr;
    const TextureList* sheet = nullptr;
    float size = 0.0f;
    if (item.kind == CBagItem::kAccessory) {
        def = GetAccessoryPictureSprite(item.id);
        sheet = GetAccessoryPictureSheet();
        size = 160.0f;
    } else if (item.kind == CBagItem::kItem) {
        def = GetSmallPictureSprite(item.id);
        sheet = GetSmallPictureSheet();
        size = 120.0f;
    }
    SetGoodsPicture(sprite, def, sheet, {point[0], point[1]}, {size, size});
    sprite.color = Rgba8{255, 255, 255, static_cast<std::uint8_t>(255.0f * opacity)};
}

} // namespace

bool AlchemyFlightPoint(float clock, bool left, float point[2], float* opacity) {
    if (clock < 1.0f) return false;
    const float u = Clamp01(clock - 1.0f);
    std::int32_t p = static_cast<std::int32_t>(u * 4.0f);
    p = p < 0 ? 0 : p > 3 ? 3 : p;
    const float f = Clamp01((u - static_cast<float>(p) / 4.0f) * 4.0f);
    *opacity = p <= 1 ? 1.0f : p == 2 ? 1.0f - f / 2.0f : 0.5f - f / 2.0f;
    const float(*path)[2] = left ? kLeftPath : kRightPath;
    for (int k = 0; k < 2; ++k) point[k] = path[p][k] + f * (path[p + 1][k] - path[p][k]);
    return true;
}

void CUIShopModuleAlchemist::Draw(std::int32_t /*argument*/) {
    const std::int32_t s = state;
    const bool listFocused = productMenu.IsRegistered() && productMenu.HasInputFocus();
    if (s >= 11 && s <= 14 && listFocused) {
        infoPanel.SetRecipe(&targetItem, recipeId);
        infoPanel.Draw();
    }
    if (s == 18 || s == 19) detailPanel.Draw();
    if (s == 43 || s == 44) resultPanel.Draw();
    if (s >= 31 && s <= 36 && listFocused) {
        fusionPanel.SetItems(&selectionA, &selectionB);
        fusionPanel.Draw();
    }
    if (s == 20 || s == 45) DrawFlight();
    if (s == 22 || s == 47) DrawResult();
}

void CUIShopModuleAlchemist::DrawFlight() {
    float point[2], opacity = 0.0f;
    if (!AlchemyFlightPoint(sequenceClock, true, point, &opacity)) return;
    SetItemPicture(sprites[0], leftIngredient, point, opacity);
    AlchemyFlightPoint(sequenceClock, false, point, &opacity);
    SetItemPicture(sprites[1], rightIngredient, point, opacity);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(&sprites[0], 2 * sizeof sprites[0], CPrimDrawList::kNoLayer);
}

void CUIShopModuleAlchemist::DrawResult() {
    const float opacity = Clamp01(sequenceClock * 8.571428f);
    cardHeight = CardHeight(sequenceClock, cardHeight);
    // Past half a second the card rests; the clock is held where that case stays true.
    if (sequenceClock > 0.5f) sequenceClock = kPinnedClock;
    ItemRef stored{kItemRefNone, -1};
    ResolveStoredEquipment(&stored, &resultRef);
    // Only a stored accessory has a card; a refused or other piece shows none.
    const SpriteDef* card = stored.kind == kItemRefAccessory ? GetAccessoryPictureSprite(stored.id) : nullptr;
    SetGoodsPicture(sprites[2], card, GetAccessoryPictureSheet(), {840.0f, cardHeight}, {240.0f, 240.0f});
    sprites[2].color = Rgba8{255, 255, 255, static_cast<std::uint8_t>(255.0f * opacity)};
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list != nullptr) list->Add(&sprites[2], sizeof sprites[2], CPrimDrawList::kNoLayer);

    const float k = bannerScale, r = bannerRise;
    const float banner[4] = {960.0f - 192.0f * k, 468.0f - r - 96.0f * k, 960.0f + 192.0f * k, 468.0f - r};
    CPrimSprt& b = sprites[3];
    const SpriteDef& def = GetMenuPartsSprite(madeHasBonus != 0 ? kBannerBonusCell : kBannerCell);
    b.SetSprite(&def, MenuPartsSheet);
    for (int i = 0; i < 4; ++i) b.rect[i] = banner[i];
    b.color = Rgba8{255, 255, 255, static_cast<std::uint8_t>(bannerOpacity & 0xFFu)};
    b.SetHidden(MenuPartsSheet == nullptr || b.texture == nullptr);
    // Plain blending: the blend bits cleared.
    b.SetBlendMode(0);
    if (list != nullptr) list->Add(&b, sizeof b, CPrimDrawList::kNoLayer);
}
