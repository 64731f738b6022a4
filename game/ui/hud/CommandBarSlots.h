#pragma once
// The slot widgets the battle HUD draws its two command bars with (allied monsters and
// items): the row frame with its sockets, an entry's background, the monster and item
// icons, the information plate over the selected entry, the cursor, and the pop, spin
// and fade of an entry being used. Slot k of a bar anchored at (x, y) starts at
// (x + 32 + 64k, y + 16); an entry spans n >= 1 slots from its first.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

constexpr std::uint32_t kSlotSockets = 24;

struct SlotState {
    bool raised = false;
    bool arriving = false;
    float leaveProgress = -1.0f; // 0..1 while leaving; also read as a tilt in radians
    float arrivalTimer = -1.0f;  // 0..1 over 1.2 s while arriving
    float useTimer = 0.0f;       // 0..1 over 0.7 s while used
    float healthRatio = 1.0f;
    std::int32_t health = 999999;
    std::uint32_t frame = 0;
    bool bounce = false;
};

struct SlotRowFrame {
    CPrimStretch9 frame;
    CPrimSprt sockets[kSlotSockets];
};
void LayoutSlotRowFrame(SlotRowFrame& block, std::uint32_t entries, PrimVec2 anchor);

struct SlotBackground {
    CPrimQuad pieces[kSlotSockets + 1];
};
// Answers the pieces used; the rest are hidden.
std::uint32_t LayoutSlotBackground(SlotBackground& block, std::uint32_t span, std::uint32_t firstSlot, PrimVec2 anchor,
                                   const SlotState& state);

struct MonsterSlotIcon {
    CPrimStretch3 selection;
    CPrimQuad icon;
    CPrimQuad rank;
};
void LayoutMonsterSlotIcon(MonsterSlotIcon& block, std::uint32_t monsterId, std::uint32_t firstSlot, PrimVec2 anchor,
                           const SlotState& state);
// The entry of the allied-monster icon sheet for a base monster, or -1.
std::int32_t AllyIconIndexOfBase(std::uint32_t baseMonster);

void LayoutItemSlotIcon(CPrimQuad& icon, std::int32_t itemId, bool hideIcon, std::uint32_t slot, PrimVec2 anchor,
                        float hopTimer);
void LayoutSlotInfoPlate(CPrimStretch9& plate, std::uint32_t firstSlot, std::uint32_t span, PrimVec2 anchor,
                         const SlotState& state, bool hidden);
// Shown only while the slot does not hop.
void LayoutSlotCursor(CPrimStretch9& cursor, std::uint32_t slot, PrimVec2 anchor, float hopTimer);
void LayoutCursorFrame(CPrimStretch9& cursor, PrimVec2 pos);

float SlotPopScale(float t);
void ApplySlotVanish(CPrimQuad& quad, float t, PrimVec2 pivot);
