/*
 * Runs a row of up to 16 category tabs that the shoulder buttons switch between. SetTabs fills
 * kinds and ids, with -1 for an empty slot. HandleInput moves the current tab and starts a timer
 * on the tab left and the tab reached; Tick runs the timers down, and Draw turns the time left
 * into a growing or shrinking icon. The id getters tell a caller what a tab stands for.
 */
#include "game/ui/window/CategoryTabBar.h"

#include "game/ui/hud/MenuCards.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/sound/SoundPlay.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kLeftShoulder = 1u << 18;
constexpr std::uint32_t kRightShoulder = 1u << 19;
constexpr std::int32_t kWholeFamilyIcon = 214;
constexpr std::int32_t kNoIcon = -1;
// Family 0's icons by id; 12 and 14..19 have none.
constexpr std::int32_t kFamily0Icons[20] = {208, 196, 197, 201, 200, 205, 204, 198, 207, 203,
                                            202, 206, kNoIcon, 199, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon, kNoIcon};
constexpr std::int32_t kFamily4Icons[7] = {214, 215, 216, 212, 218, 219, 213};

std::int32_t CommonIconOf(std::uint32_t kind, std::int32_t id) {
    // The whole-family id means the same for each kind, so it is tested first. For kind 0 an id
    // outside the table falls back to the whole-family icon, while 12 and 14 to 19 inside it give
    // none.
    if (id == CategoryTabBar::kWholeFamily) return kWholeFamilyIcon;
    switch (kind) {
    case 0: return id >= 0 && id < 20 ? kFamily0Icons[id] : kWholeFamilyIcon;
    case 1: return id == 0 ? 212 : kWholeFamilyIcon;
    case 4: return id >= 0 && id < 7 ? kFamily4Icons[id] : kNoIcon;
    default: return kWholeFamilyIcon;
    }
}

} // namespace

CategoryTabBar::CategoryTabBar() {
    for (std::uint32_t i = 0; i < kMaxTabs; ++i) {
        tabKinds[i] = kNoKind;
        tabIds[i] = -1;
        tabTimers[i] = 0;
    }
}

void CategoryTabBar::Init(const CategoryTabParams& params) {
    position[0] = params.position[0];
    position[1] = params.position[1];
    SetTabs(params);
}

void CategoryTabBar::SetTabs(const CategoryTabParams& params) {
    // The arrays hold 16 tabs; a larger count would read and write past them.
    tabCount = std::min(params.count, kMaxTabs);
    // Slots past the count are cleared as well, since Draw goes by the ids and not by tabCount.
    // The current index is not touched.
    for (std::uint32_t i = 0; i < kMaxTabs; ++i) {
        tabKinds[i] = i < tabCount ? params.kinds[i] : kNoKind;
        tabIds[i] = i < tabCount ? params.ids[i] : -1;
        tabTimers[i] = 0;
    }
}

void CategoryTabBar::Tick() {
    const std::int32_t f = static_cast<std::int32_t>(GetFrameStep());
    for (std::uint32_t i = 0; i < kMaxTabs; ++i) {
        // A step can carry a timer below 0, as from 1 to -1 with a step of 2; Draw takes that as
        // finished and the next tick sets it to 0.
        if (i < tabCount && tabTimers[i] > 0) {
            tabTimers[i] -= f;
        } else {
            tabTimers[i] = 0;
        }
    }
}

void CategoryTabBar::HandleInput() {
    if (tabCount == 0) return;
    const std::int32_t n = static_cast<std::int32_t>(tabCount);
    const std::int32_t old = current;
    // A held button stops at the last tab, and only a fresh press wraps round. With 4 tabs, right
    // from tab 3 gives 4 % 4 = 0; left from tab 0, -1 % 4 is -1, and adding 4 before the second
    // remainder gives 3. Right is tested first and wins if both are pressed.
    if ((current < n - 1 && IsPadRepeated(kRightShoulder)) || IsPadPressed(kRightShoulder)) {
        current = ((current + 1) % n + n) % n;
    } else if ((current > 0 && IsPadRepeated(kLeftShoulder)) || IsPadPressed(kLeftShoulder)) {
        current = ((current - 1) % n + n) % n;
    }
    if (current == old) return;
    // The old index may lie outside the arrays and is checked; the new one is within 0 to n - 1
    // after the remainder.
    if (old >= 0 && old < static_cast<std::int32_t>(kMaxTabs)) tabTimers[old] = kSwitchFrames;
    tabTimers[current] = kSwitchFrames;
    PlaySystemSE0();
}

CategoryTabIcon CategoryTabBar::GetTabIcon(std::uint32_t kind, std::int32_t id) {
    if (kind == 3 && (id == 0 || id == 1)) {
        // The menu parts sheet's badges: no texture list while that sheet is not loaded.
        return {&GetMenuPartsSprite(static_cast<std::uint32_t>(GetMenuBadgeSprite(id))), MenuPartsSheet};
    }
    const std::int32_t number = CommonIconOf(kind, id);
    // Draw takes the null pair as the sign to hide the sprite.
    if (number == kNoIcon) return {nullptr, nullptr};
    return {&GetCommonSpriteDef(number), CommonSheet};
}

void CategoryTabBar::Draw() {
    const float x0 = position[0] + offset[0];
    const float y0 = position[1] + offset[1];
    std::uint32_t present = 0;
    for (std::uint32_t i = 0; i < kMaxTabs; ++i) {
        if (tabIds[i] < 0) continue;
        ++present;
        CPrimSprt& icon = tabIcons[i];
        const CategoryTabIcon art = GetTabIcon(tabKinds[i], tabIds[i]);
        if (art.def != nullptr && art.textures != nullptr) {
            icon.SetSprite(art.def, art.textures);
            icon.SetHidden(false);
        } else {
            // Without its icon the tab keeps its slot but shows nothing, rather than
            // the sprite it had under its new rectangle.
            icon.SetHidden(true);
        }
        const bool isCurrent = static_cast<std::int32_t>(i) == current;
        float half;
        // A tab just reached grows from a half size of 32 to 48 and the one just left shrinks the
        // other way; halfway through, both are at 40.
        if (tabTimers[i] > 0) {
            const float t = static_cast<float>(tabTimers[i]) / static_cast<float>(kSwitchFrames);
            const float u = isCurrent ? 1.0f - t : t;
            half = (1.0f - u) * 32.0f + u * 48.0f;
        } else {
            half = isCurrent ? 48.0f : 32.0f;
        }
        // With three tabs the centres lie at 136, 200 and 264 and the bar is 400 wide, which
        // leaves 136 on either side.
        const float cx = x0 + 136.0f + 64.0f * static_cast<float>(i);
        const float cy = y0 + 28.0f;
        icon.rect[0] = cx - half;
        icon.rect[1] = cy - half;
        icon.rect[2] = cx + half;
        icon.rect[3] = cy + half;
        icon.SetPixelShader(isCurrent ? 10 : kPixelShaderTextured);
    }
    const bool currentPresent =
        current >= 0 && current < static_cast<std::int32_t>(kMaxTabs) && tabIds[current] >= 0;
    if (currentPresent) {
        // Copied only after the loop has set the icon's rectangle and hidden flag, so the overlay
        // covers the icon exactly and is hidden with it.
        currentOverlay = tabIcons[current];
        currentOverlay.SetBlendMode(1);
        currentOverlay.color = GetUIColor(47);
        currentOverlay.SetPixelShader(10);
    }
    const float width = 64.0f * static_cast<float>(present) + 208.0f;
    // With fewer than two tabs there is nothing to switch to, so the bar, arrows and buttons are
    // left out.
    if (tabCount >= 2) {
        const float pos[2] = {x0, y0};
        const float size[2] = {width, 56.0f};
        SetFadedBar(backBox, pos, size, 144, 6, 1.0f, 24.0f, 24.0f);
        SetCommonSpriteAt(leftArrow, 153, x0, y0 + 3.0f);
        SetCommonSpriteAt(rightArrow, 154, x0 + width - 32.0f, y0 + 3.0f);
        SetCommonSpriteAt(leftButton, 180, x0 + 32.0f, y0 + 10.0f);
        SetCommonSpriteAt(rightButton, 181, x0 + width - 88.0f, y0 + 10.0f);
    }
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list == nullptr) return;
    if (tabCount >= 2) {
        list->Add(backBox);
        list->Add(leftButton);
        list->Add(rightButton);
        list->Add(leftArrow);
        list->Add(rightArrow);
    }
    // The current icon is up to 96 wide on a spacing of 64 and overlaps its neighbours, so it is
    // added after them, with its overlay last.
    for (std::uint32_t i = 0; i < kMaxTabs; ++i)
        if (tabIds[i] >= 0 && static_cast<std::int32_t>(i) != current) list->Add(tabIcons[i]);
    if (currentPresent) {
        list->Add(tabIcons[current]);
        list->Add(currentOverlay);
    }
}

bool CategoryTabBar::IsAllTab(std::int32_t i) const {
    return i >= 0 && i < static_cast<std::int32_t>(kMaxTabs) && tabIds[i] == kWholeFamily;
}

std::int32_t CategoryTabBar::GetTabId(std::int32_t i) const {
    return i >= 0 && i < static_cast<std::int32_t>(kMaxTabs) ? tabIds[i] : -1;
}

// The whole-family tab gives -1 just as a missing one does; IsAllTab tells them apart. last must
// not exceed 15, the end of the arrays.
std::int32_t CategoryTabBar::FamilyId(std::int32_t i, std::int32_t last, std::uint32_t kind) const {
    if (i < 0 || i > last || tabKinds[i] != kind) return -1;
    const std::int32_t id = tabIds[i];
    return id >= 0 && id != kWholeFamily ? id : -1;
}

std::int32_t CategoryTabBar::GetFamily0Id(std::int32_t i) const { return FamilyId(i, 15, 0); }
std::int32_t CategoryTabBar::GetFamily1Id(std::int32_t i) const { return FamilyId(i, 15, 1); }

std::int32_t CategoryTabBar::GetFamily4Id(std::int32_t i) const {
    // Only tabs 0 to 4 are looked at, and the fallback is 1 instead of -1, so a caller cannot tell
    // a missing tab from id 1.
    const std::int32_t id = FamilyId(i, 4, 4);
    return id >= 0 ? id : 1;
}
