#pragma once
// Rows that stand for a thing: the base every item row shares (its main text in
// glyphs borrowed from the frame's sprite pool, a colour by the row's state, a frame
// counter for blinking badges) and the rows of the shops, the bag, the church, the
// skill and quest lists and the result screen. An item row queues its primitives while
// laying out, and only while its line has data.
#include "game/ui/item/ItemRef.h"
#include "game/ui/list/ListLine.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct ItemPlateParams {
    float offsetX, offsetY;
    std::uint32_t questMode; // read by the quest row only
};

class CWeaponPlateBase : public CListLinePlate {
public:
    void Update(const void* data, bool enabled) final;
    void Draw() final;
    void DrawOverlay() final;
    virtual void BindData(const void* data, bool enabled) = 0;
    virtual void Layout() = 0;
    virtual void DrawExtras() {}
    void Init(const ItemPlateParams& params);

    void DrawItemName();
    std::int32_t GetWeaponId() const;
    std::int32_t GetGuardId() const;
    // 24 when not enabled, else `nameColour` when 0..56, else 1.
    std::int32_t EffectiveNameColour() const;

    CPrimSprt* nameGlyphs = nullptr;
    float textOffset[2] = {16.0f, 8.0f};
    std::int32_t nameColour = -1;

protected:
    // The line's data as a reference, null without a line or data.
    const ItemRef* Data() const;
    // The main text step from the measuring on: pooled glyphs at the text offset,
    // centred on its line, queued.
    void DrawNameText(const char* text, std::int32_t colour, float fit);
};

class CWeaponShopPlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;
    void Init(const ItemPlateParams& params);

    CPrimSprt priceGlyphs[21];
    CPrimSprt priceUnit;
    CPrimSprt newBadge[2]; // the badge and its glow
    CPrimSprt equippedMark;
    CPrimSprt messageGlyphs[36];
    bool sellMode = false;
};

class CMedalShopPlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;

    CPrimSprt costGlyphs[3];
    CPrimSprt costUnit;
};

class CWeaponEquipPlate : public CWeaponPlateBase {
public:
    using WornSource = bool (*)(void* context, const void* data, bool enabled);
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void Init(const ItemPlateParams& params);

    WornSource wornSource = nullptr;
    void* wornSourceContext = nullptr;
    CPrimSprt equippedMark;
    bool worn = false;
};

class CBagItemPlate : public CWeaponPlateBase {
public:
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void Init(const ItemPlateParams& params);

    std::uint32_t heldCount = 0;
    CPrimSprt countGlyphs[18];
    CPrimSprt countUnitGlyphs[9];
    CPrimSprt newBadge[2];
    bool showCount = false;
};

// What the battle bag and result rows are told about their thing.
using ItemSource = void (*)(ItemRef* item, std::int32_t* first, std::int32_t* second, void* context,
                            const void* data);

class CBtlBagItemPlate : public CWeaponPlateBase {
public:
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void Init(const ItemPlateParams& params);

    void* itemSourceContext = nullptr;
    ItemSource itemSource = nullptr;
    ItemRef item = {0, -1};
    std::int32_t carried = 0;
    std::int32_t stored = 0;
    CPrimSprt carriedGlyphs[18];
    CPrimSprt carriedUnit;
    CPrimSprt storedGlyphs[4];
    CPrimSprt storedUnit;
};

class CChurchStonePlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;
    void Init(const ItemPlateParams& params);

    CPrimSprt priceGlyphs[21];
    CPrimSprt priceUnit;
    CPrimSprt stoneIcon;
    bool showPrice = true;
};

class CSkillPlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;

    CPrimSprt skillGlyphs[56];
};

class CQuestPlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;
    void Init(const ItemPlateParams& params);

    std::uint32_t questMode = 0xFFFFFFFFu;
    CPrimSprt questIcon;
    CPrimSprt numberGlyphs[3];
    CPrimSprt questNameGlyphs[117];
    CPrimSprt newBadge[2];
};

// A battle action list row: the action's name and its description, both pooled.
class CBtlActionPlate : public CWeaponPlateBase {
public:
    void BindData(const void*, bool) override {}
    void Layout() override;

    CPrimSprt* actionGlyphs = nullptr;
};

// A quest row's number: the quest record's second field as "%03w"; the empty text for
// a quest without its record.
std::uint32_t FormatQuestNumber(char* out, std::uint32_t size, std::int32_t questId);

class CGoodsResultPlate : public CWeaponPlateBase {
public:
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void Init(const ItemPlateParams& params);

    void* itemSourceContext = nullptr;
    ItemSource itemSource = nullptr;
    ItemRef item = {0, -1};
    std::int32_t gain = 0;
    std::int32_t total = 0;
    CPrimSprt plusSign;
    CPrimSprt gainGlyphs[18];
    CPrimSprt gainUnit;
    CPrimSprt totalGlyphs[4];
    CPrimSprt totalUnit;
    CPrimStretch3 separator;
};
