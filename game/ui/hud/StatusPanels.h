#pragma once
// The battle HUD's unit status panels. The HUD gathers a unit's values into a
// `UnitStatusRecord` every frame and a panel rewrites its caller-owned block from it; the
// block is queued whole, so its member order is the drawing order.
#include "game/ui/hud/OrbGauge.h"
#include "game/ui/hud/UnitGauges.h"
#include "game/ui/prim/Prim.h"

#include <cstdint>

struct UnitStatusRecord {
    std::int32_t characterId = -1; // 0..99
    std::int32_t monsterId = -1;   // a monster unit's id (target panel)
    const char* name = nullptr;    // null draws nothing
    std::uint32_t level = 1;
    std::uint32_t hp = 100, mp = 100, hpMax = 100, mpMax = 100;
    float hpFill = 1.0f, mpFill = 1.0f;   // shown ratios
    float hpTrail = 1.0f, mpTrail = 1.0f; // damage trails
    float gaugeProgress = 1.0f;           // toward the next special-gauge level
    std::int32_t gaugeLevel = 0, gaugeLevelMax = 0;
    float burstRatio = -1.0f; // remaining burst 1..0; negative: no burst
    std::uint32_t frame = 0;
    std::uint32_t burstFlash = 0; // frames since the burst began
    std::int32_t gaugeBlink = -1;
    // Three rings of status icon ids (negative: empty) and where each ring's scan starts
    // (negative hides that ring's icon).
    std::int8_t statusRing[3][8] = {{-1, -1, -1, -1, -1, -1, -1, -1},
                                    {-1, -1, -1, -1, -1, -1, -1, -1},
                                    {-1, -1, -1, -1, -1, -1, -1, -1}};
    std::int8_t ringStart[3] = {0, 0, 0};
};

// A count as a signed value, at most the largest one.
std::int32_t ClampToInt32(std::uint32_t v);

// Faces of characters 0..43 as face-sheet definitions; -1 for none.
std::int32_t GetLargeFace(std::int32_t characterId);
std::int32_t GetSmallFace(std::int32_t characterId);
// The first id of 0 or more of a ring from its start position, -1 for none.
std::int32_t FirstStatusOfRing(const UnitStatusRecord& view, std::uint32_t ring);

struct BurstRingPrims {
    CPrimSprt base;
    CPrimSprt segments[24];
    CPrimQuad star;
};

struct LeaderPanelPrims {
    CPrimSprt frame;
    CPrimSprt face;
    SpecialGaugePrims gauge;
    BurstRingPrims ring;
    BonusPopPrims bonus;
    GaugeBlock hp;
    GaugeBlock mp;
    CPrimSprt name[10];
    CPrimSprt hpDigits[4];
    CPrimSprt mpDigits[4];
    CPrimSprt hpLabel, mpLabel, levelLabel;
    CPrimSprt level[2];
    CPrimSprt status[3]; // rings 1, 2 and 0
};

// noGauge: the battle allows no special gauge and the unit has none.
void LayoutLeaderPanel(LeaderPanelPrims& block, const UnitStatusRecord& view, PrimVec2 position, bool noGauge);
// The ring that replaces the gauge while it is spent; the orb's sprites fade out into it.
void LayoutBurstRing(BurstRingPrims& ring, SpecialOrbPrims& orb, PrimVec2 position, float burstRatio,
                     std::uint32_t burstFlash);

// A monster's icon in the monster icon sheet and its size class (0 small, 1 medium,
// 2 large); icon -1 for none.
struct MonsterIcon {
    std::int32_t icon;
    std::uint32_t sizeClass;
};
// From the monster's base id, the large table first.
MonsterIcon FindMonsterIcon(std::int32_t monsterId);
// The icon of the monster's base id in the one table of a size class; -1 for none (no
// falling back to another class), and for a class other than 0..2.
std::int32_t FindMonsterIconOfClass(std::int32_t monsterId, std::uint32_t sizeClass);

struct MemberPanelPrims {
    CPrimSprt face;
    GaugeBlock hp;
    CPrimSprt name[34]; // the name uses the first 10
    CPrimSprt levelLabel;
    CPrimSprt level[2];
    CPrimSprt status;
};
void LayoutMemberPanel(MemberPanelPrims& block, const UnitStatusRecord& view, PrimVec2 position);

struct GuestPanelPrims {
    CPrimSprt base;
    CPrimSprt icon;
    CPrimSprt mark;
    GaugeBlock hp;
    CPrimSprt name[81];
};
void LayoutGuestPanel(GuestPanelPrims& block, const UnitStatusRecord& view, PrimVec2 position);

// A plate sliding in beside the guest panel with a line of the character's; frame
// counts from the call-out's start.
struct GuestCalloutPrims {
    CPrimStretch3 plate;
    CPrimStretch3 flashes[2];
    CPrimSprt text[180];
};
void LayoutGuestCallout(GuestCalloutPrims& block, PrimVec2 position, std::int32_t characterId, std::uint32_t frame,
                        bool secondLine);

struct TargetPanelPrims {
    CPrimSprt frame;
    CPrimSprt icon;
    GaugeBlock hp;
    CPrimSprt name[40];
};
// Reads the view's monster, name and HP fill and trail only.
void LayoutTargetPanel(TargetPanelPrims& block, const UnitStatusRecord& view, PrimVec2 position);
