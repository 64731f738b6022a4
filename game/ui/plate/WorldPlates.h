#pragma once
// More item-like rows: the world map's battles and monsters (two to a row), the
// monster commendation list (stars earned and a defeat bar per monster) and the
// diary's two choice panels. Pooled names and descriptions are skipped for a frame the
// pool cannot serve; everything else still draws.
#include "game/ui/hud/MenuCards.h"
#include "game/ui/plate/ItemPlates.h"

#include <cstdint>

struct WorldMapMonsterList;

class CWMapBattlePlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;

    CPrimSprt battleIcon;
    CPrimSprt newBadge[2]; // the badge and its glow
};

class CWMapMonsterPlate : public CWeaponPlateBase {
public:
    CWMapMonsterPlate();
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void Init(const ItemPlateParams& params, const WorldMapMonsterList* source);

    CPrimSprt frames[2];
    CPrimSprt icons[2];
    CPrimSprt monsterNameGlyphs[2][40];
    CPrimStretch3 separator;
    std::int32_t monsterIds[2] = {-1, -1};
    std::uint32_t sizeClasses[2] = {0, 0};
    const WorldMapMonsterList* monsterSource = nullptr;
};

class CCommendationMonsterPlate : public CWeaponPlateBase {
public:
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void Init(const ItemPlateParams& params);

    CPrimSprt monsterIcon;
    CPrimStretch3 separator;
    CommendationStarPrims stars;
    CommendationBarPrims defeatBar;
    std::int32_t memoIndex = -1;
};

class CDiaryActionTypePlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;

    CPrimStretch9 panelBox;
    CPrimStretch3 divider;
    CPrimSprt* descriptionGlyphs = nullptr;
    CPrimSprt titleSprite;
    CPrimStretch9 cursorFrame;
};

class CDiaryContinueTypePlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;

    CPrimSprt background;
    CPrimSprt highlight;
    CPrimSprt label;
};
