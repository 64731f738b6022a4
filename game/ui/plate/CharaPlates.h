#pragma once
// Rows that stand for a character: the face and name with a separator under the row,
// and what each kind adds: the shops' stat comparison (current value, arrow, the value
// with the thing considered, or a message), the skill screen's points, and the battle
// result's gain, total and levels. Plates are laid out anew in every Draw from their
// fields; nothing is allocated.
#include "game/ui/list/ListLine.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

struct CharaPlateParams {
    std::uint32_t familyId;
    float offsetX, offsetY;
};

class CCharaPlateBase : public CListLinePlate {
public:
    CCharaPlateBase();
    void Update(const void* data, bool enabled) final;
    void Draw() override;
    virtual void BindData(const void* data, bool enabled);
    virtual void Layout() = 0;
    virtual void DrawExtras() {}
    void Init(const CharaPlateParams& params);

    std::uint32_t familyId = 0xFFFFFFFFu;
    bool showSeparator = false;
    CPrimSprt face;
    CPrimSprt nameGlyphs[10];
    CPrimStretch3 separator;

protected:
    // The small face at the rectangle, hidden without one or without the face sheet.
    void LayoutFace(float x, float y, float w, float h);
    void LayoutName(float x, float y, float glyph, bool pad, float fit, std::int32_t colour = 14);
    void LayoutSeparator(float x, float y, float width);
};

class CEquipPlateBase : public CCharaPlateBase {
public:
    CEquipPlateBase();
    void Draw() override;
    void Init(const CharaPlateParams& params);
    void SetValues(std::uint32_t family, std::int32_t current, std::int32_t next, bool isEquipped, bool message);

    std::int32_t currentValue = 0;
    std::int32_t newValue = 0;
    bool equipped = false;
    bool showMessage = false;
    CPrimSprt equippedMark;
    CPrimSprt arrow;
    CPrimSprt currentGlyphs[3];
    CPrimSprt newGlyphs[3];
    CPrimSprt messageGlyphs[72];
};

// A row of 380 x 72 in the shop's parameter window.
class CEquipParamPlate : public CEquipPlateBase {
public:
    void Layout() override;
    virtual void SetValues(std::uint32_t family, std::int32_t current, std::int32_t next, bool isEquipped,
                           bool message, bool values, bool accessory);

    bool showValues = true;
    bool accessoryMode = false;
};

// A row 538 wide in the shop's selection window; its values come from its source.
class CEquipSelectPlate : public CEquipPlateBase {
public:
    using ValueSource = void (*)(void* context, const void* data, std::int32_t* current, std::int32_t* next,
                                 std::uint8_t* equipped, std::uint8_t* cannotEquip);
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void Init(const CharaPlateParams& params);

    ValueSource valueSource = nullptr;
    void* valueSourceContext = nullptr;
};

class CSkillCharaPlate : public CEquipPlateBase {
public:
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void DrawExtras() override;

    CPrimSprt pointGlyphs[7];
    CPrimSprt pointUnit;
    std::int32_t pointMode = -1; // 0 unspent points, 1 points spent on learned skills
};

class CCharaResultPlate : public CCharaPlateBase {
public:
    using ResultSource = void (*)(void* context, std::int32_t* gain, std::int32_t* total, std::int32_t* oldLevel,
                                  std::int32_t* newLevel, std::uint32_t characterIndex);
    void BindData(const void* data, bool enabled) override;
    void Layout() override;
    void DrawExtras() override;
    void Init(const CharaPlateParams& params);

    ResultSource resultSource = nullptr;
    void* resultSourceContext = nullptr;
    CPrimSprt headerGlyphs[36];
    CPrimSprt levelGlyphs[36];
    CPrimSprt newLevelGlyphs[36];
    CPrimSprt arrow;
    CPrimSprt plusSign;
    CPrimSprt gainGlyphs[7];
    CPrimSprt gainUnit;
    CPrimSprt totalGlyphs[7];
    CPrimSprt totalUnit;
    std::uint32_t smallCap = 0; // non-zero: both numbers stop at 10000
};

class CGoldResultPlate : public CCharaPlateBase {
public:
    using ResultSource = void (*)(void* context, std::int32_t* gain);
    void Layout() override;
    void DrawExtras() override;
    void Init(const CharaPlateParams& params);

    ResultSource resultSource = nullptr;
    void* resultSourceContext = nullptr;
    CPrimSprt plusSign;
    CPrimSprt gainGlyphs[21];
    CPrimSprt gainUnit;
    CPrimSprt totalGlyphs[21];
    CPrimSprt totalUnit;
    CPrimSprt headerGlyphs[36];
};

// The number of decimal digits of a value of 0 or more (1 for 0).
std::uint32_t DecimalDigits(std::int32_t value);
