#pragma once
// The row of up to 16 category tabs above a filterable list (the weapon shop's weapon
// types, item categories): the shoulder buttons switch tabs, holding one runs to the
// end and a fresh press wraps; the chosen tab's icon is drawn larger with a coloured
// overlay, and the old and new tabs shrink and grow over 10 frames. A plain record its
// owner initialises, feeds with input, ticks and draws.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct CategoryTabParams {
    float position[2];
    std::uint32_t count;
    std::uint32_t kinds[16];
    std::int32_t ids[16];
};

struct CategoryTabIcon {
    const SpriteDef* def;
    const TextureList* textures;
};

class CategoryTabBar {
public:
    static constexpr std::uint32_t kMaxTabs = 16;
    static constexpr std::int32_t kWholeFamily = 2147483647;
    static constexpr std::int32_t kSwitchFrames = 10;
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFFu;

    CategoryTabBar();
    void Init(const CategoryTabParams& params);
    void SetTabs(const CategoryTabParams& params);
    void Tick();
    void HandleInput();
    void Draw();
    static CategoryTabIcon GetTabIcon(std::uint32_t kind, std::int32_t id);

    bool IsAllTab(std::int32_t i) const;
    std::int32_t GetTabId(std::int32_t i) const;
    std::int32_t GetFamily0Id(std::int32_t i) const;
    std::int32_t GetFamily1Id(std::int32_t i) const;
    std::int32_t GetFamily4Id(std::int32_t i) const;

    std::uint32_t tabCount = 0;
    std::uint32_t tabKinds[kMaxTabs];
    std::int32_t tabIds[kMaxTabs];
    std::int32_t tabTimers[kMaxTabs];
    std::int32_t current = 0;
    CPrimStretch25 backBox;
    CPrimSprt tabIcons[kMaxTabs];
    CPrimSprt currentOverlay;
    CPrimSprt leftArrow, rightArrow;
    CPrimSprt leftButton, rightButton;
    float offset[2] = {0.0f, 0.0f};
    float position[2] = {0.0f, 0.0f};

private:
    // The id of tab i of `kind` when it names one member of the family; -1 otherwise.
    std::int32_t FamilyId(std::int32_t i, std::int32_t last, std::uint32_t kind) const;
};
