/*
 * Keeps a ring of status icons for each party place and draws the ring of the player's unit. The
 * Add functions write entries, Update ages one entry per place and frees it when its time is up,
 * and Draw turns entries into sprites and queues them. Draw skips an entry until Update has marked
 * it started, so a new icon needs an Update before it can appear. Without HUD units or a
 * projection Update returns early, which also stops the timers.
 */
#include "game/ui/hud/StatusPopups.h"

#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIColor.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"

#include <algorithm>

namespace {

constexpr std::int32_t kRecoveryIcon = 173, kRecoveryColour = 75;
constexpr std::uint32_t kIconShader = 7;
constexpr std::int32_t kUIColourPresets = 88;
constexpr float kAnchorRise = 100.0f;

// The Add path tests occupied, while Update and Draw test active, so a free entry has both clear.
constexpr CStatusPopups::SEntry kFreeEntry{0, 0.0f, 1.0f, -1, -1, 0, 0, 0};

bool StatusViewExists(float matrix[16], float bounds[4]) { return GetUIProjection(matrix, bounds); }

} // namespace

void CStatusPopups::Reset() {
    for (auto& slot : entries)
        for (SEntry& e : slot) e = kFreeEntry;
    for (std::uint32_t p = 0; p < kPartySlots; ++p) writeIndex[p] = readIndex[p] = 0;
    batchCount = 0;
}

void CStatusPopups::AddConditionPopup(std::uint32_t category, bool raising, std::uint32_t partySlot) {
    if (category > 33) return;
    // raising matters for categories 5 to 7 alone: category 6 gives icon 170 with colour 76 when
    // raised, else 169 with 75. A category outside the three groups adds nothing.
    if (category >= 5 && category <= 7) AddStatusPopup(raising ? 170 : 169, raising ? 76 : 75, partySlot);
    else if (category >= 12 && category <= 14) AddStatusPopup(171, 77, partySlot);
    else if (category == 22 || category == 23) AddStatusPopup(172, 78, partySlot);
}

void CStatusPopups::AddStatusPopup(std::int32_t icon, std::int32_t colour, std::uint32_t partySlot) {
    if (icon < 0 || partySlot >= kPartySlots) return;
    SEntry* ring = entries[partySlot];
    SEntry& next = ring[writeIndex[partySlot]];
    // An occupied entry at the write position means the ring is full; the new icon is dropped and
    // the older ones stay.
    if (next.occupied) return;
    // An icon already waiting or showing is not added again, unless one of the two colours is 0.
    // Colour -1 counts as non-zero here.
    for (const SEntry& e : entries[partySlot])
        if (e.active && e.icon == icon && e.colour != 0 && colour != 0) return;
    next = SEntry{0, 0.0f, 1.0f, icon, colour, 0, 1, 1};
    writeIndex[partySlot] = (writeIndex[partySlot] + 1) % static_cast<std::int32_t>(kEntries);
}

void CStatusPopups::AddRecoveryPopup(std::uint32_t partySlot) { AddStatusPopup(kRecoveryIcon, kRecoveryColour, partySlot); }

void CStatusPopups::Update(const CDamagePopupLayer& numbers) {
    float matrix[16], bounds[4];
    const IHudUnits* units = GetHudUnits();
    if (!units || !StatusViewExists(matrix, bounds)) return;
    for (std::uint32_t p = 0; p < kPartySlots; ++p) {
        // A place skipped below keeps its timers, so an icon interrupted at 30 frames later goes
        // on from 30.
        const std::uint32_t unit = units->GetPartyUnit(p);
        // The number ring holds 64 records: every one is looked at, none beyond.
        if (unit >= CDamagePopupLayer::kUnits || numbers.HasRecoveryPopup(unit)) continue;
        // The scan begins at the read position to find the oldest active entry first, and the
        // break lets that one alone age.
        for (std::uint32_t k = 0; k < kEntries; ++k) {
            const std::uint32_t index = (static_cast<std::uint32_t>(readIndex[p]) + k) % kEntries;
            SEntry& e = entries[p][index];
            if (!e.active) continue;
            e.started = 1;
            // With a step of 1 the timer reaches 60 on the 60th update and the entry is freed on
            // the 61st. The next icon starts one update later, because the break follows the
            // freeing too.
            if (e.timer >= kShownFrames) {
                e = kFreeEntry;
                readIndex[p] = static_cast<std::int32_t>((index + 1) % kEntries);
            } else {
                e.timer += GetFrameStep();
            }
            break;
        }
    }
}

void CStatusPopups::Draw(const CDamagePopupLayer& numbers) {
    // Cleared ahead of the early returns, so a call that draws nothing leaves no old sprites
    // counted.
    batchCount = 0;
    float matrix[16], bounds[4];
    const IHudUnits* units = GetHudUnits();
    if (!units || !StatusViewExists(matrix, bounds)) return;
    const std::uint32_t player = units->GetPlayerUnit();
    std::uint32_t slot = kPartySlots;
    // slot keeps the value kPartySlots when no place holds the player's unit, and the test below
    // then returns.
    for (std::uint32_t p = 0; p < kPartySlots && slot == kPartySlots; ++p)
        if (player < CDamagePopupLayer::kUnits && units->GetPartyUnit(p) == player) slot = p;
    float at[3];
    if (slot == kPartySlots || !units->IsPresent(player) || !units->IsDisplayable(player) ||
        numbers.HasRecoveryPopup(player) || !units->GetPosition(player, at))
        return;
    const float anchorPoint[4] = {at[0], at[1] + kAnchorRise, at[2], 1.0f};
    float anchor[4];
    if (!ProjectToScreen(anchor, anchorPoint, matrix, bounds, false, false)) return;
    for (const SEntry& e : entries[slot]) {
        if (batchCount >= kBatch) break;
        if (!e.active || !e.started || !HudSheet) continue;
        const float t = static_cast<float>(e.timer);
        float alpha = 255.0f;
        // Fades in over the first 10 frames and out from frame 50: timers 5 and 55 both give an
        // alpha of 127.
        if (t < 10.0f) alpha = 255.0f * t / 10.0f;
        else if (t >= 50.0f) alpha = 255.0f * std::clamp(1.0f - (t - 50.0f) / 10.0f, 0.0f, 1.0f);
        CPrimSprt& sprite = batch[batchCount++];
        sprite = CPrimSprt();
        // At timer 30 the icon has climbed 50 of its 100 units above the projected anchor.
        const float rise = kAnchorRise * std::clamp(t / static_cast<float>(kShownFrames), 0.0f, 1.0f);
        SetHudSpriteCentred(sprite, e.icon, PrimVec2{anchor[0], anchor[1] - rise}, e.scale);
        if (e.colour >= 0 && e.colour < kUIColourPresets) sprite.color = GetUIColor(static_cast<std::uint32_t>(e.colour));
        // Set after the colour, because a preset replaces the alpha as well.
        sprite.color.a = static_cast<std::uint8_t>(alpha);
        sprite.SetPixelShader(kIconShader);
        sprite.depth = e.depth;
    }
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list && batchCount) list->Add(batch, static_cast<std::uint32_t>(batchCount * sizeof(CPrimSprt)), CPrimDrawList::kNoLayer);
}
