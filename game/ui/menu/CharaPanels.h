#pragma once
// The two panels the party edit shows one character on: a compact stats panel beside
// the card board and the full-screen details with portrait, profile text, level,
// experience, the main values and the equipment. Their values come from a unit type
// built on the stack for the character as saved, each time a panel is drawn.
#include "game/ui/hud/MenuCards.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// What both panels show of a character at its saved level.
struct CharaPanelValues {
    std::int32_t level = 0;
    std::int32_t hp = 0;
    std::int32_t mp = 0;
    std::int32_t first = 0;  // attack
    std::int32_t second = 0; // defence
    std::int32_t third = 0;
    std::int32_t weapon = -1; // the first pair entry of the equipment
};
// False (and zeros) for a family id above 99 or one without a saved record.
bool ComputeCharaPanelValues(std::int32_t familyId, CharaPanelValues* out);

class CCharaStatsPanel {
public:
    static constexpr std::uint32_t kLabelGlyphs = 160, kNameGlyphs = 24, kValueGlyphs = 40;
    static constexpr std::uint32_t kWeaponGlyphs = 48;

    void SetCharacter(std::int32_t familyId) { character = familyId; }
    void Reset();
    void Draw();

    CPrimStretch9 frame;
    CPrimStretch3 dividers[2];
    CPrimSprt labelGlyphs[kLabelGlyphs];
    CPrimSprt headerGlyphs[kNameGlyphs * 2];
    CPrimSprt captionGlyphs[kNameGlyphs * 2];
    CPrimSprt nameGlyphs[kNameGlyphs];
    CPrimSprt levelIcon;
    CPrimSprt levelDigits[2];
    CPrimSprt valueGlyphs[kValueGlyphs];
    CPrimSprt weaponGlyphs[kWeaponGlyphs];
    float position[2] = {0.0f, 0.0f};
    std::int32_t character = -1;
    // The values of the last draw, kept for whoever checks them.
    CharaPanelValues shown;
};

class CCharaProfilePanel {
public:
    static constexpr std::uint32_t kLabelGlyphs = 224, kValueGlyphs = 64, kEquipmentLines = 7;
    static constexpr std::uint32_t kEquipmentGlyphs = 49, kNameGlyphs = 10;
    static constexpr std::uint32_t kUnitGlyphs = 8;

    // A character other than the shown one gets a new random text page (0 or 1).
    void SetCharacter(std::int32_t familyId);
    void Reset();
    void Tick();
    void Draw();

    float position[2] = {0.0f, 0.0f};
    std::int32_t character = -1;
    CPrimStretch9 frame;
    CPrimStretch9 innerFrames[2];
    CPrimStretch3 dividers[8];
    CPrimSprt labelGlyphs[kLabelGlyphs];
    CPrimSprt valueGlyphs[kValueGlyphs];
    CPrimSprt nextLevelGlyphs[7];
    CPrimSprt unitGlyphs[kUnitGlyphs];
    CPrimSprt equipmentGlyphs[kEquipmentLines][kEquipmentGlyphs];
    // The portrait with the profile page in its balloon.
    PartyEditCommentPrims portraitBlock;
    CPrimStretch3 nameBar;
    CPrimSprt nameGlyphs[kNameGlyphs];
    CPrimSprt arrows[2];
    std::int32_t page = 0;
    std::uint32_t timer = 0;
    // The values and the experience still needed at the last draw.
    CharaPanelValues shown;
    std::int32_t shownExpToNext = 0;
};
