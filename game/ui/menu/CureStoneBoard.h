#pragma once
// The church's panel of the nine cure-stone slots of the save: which stone sits in each
// slot, a cursor to choose the slot a stone is taken out of, and the animations of a
// stone set into a slot (180 frames) or taken out (100 frames). A held left or right
// stops at the ends; a fresh press wraps. The church drives it within its own step and
// draw.
#include "game/ui/prim/Prim.h"
#include "game/ui/prim/PrimStretch.h"

#include <cstdint>

// The set animation at frame t: alphas 0..255 of its parts, -1 for a part not shown.
struct StoneSetFrame {
    std::int32_t backdrop;
    std::int32_t effect;
    std::int32_t glow;
    float glowScale;
    std::int32_t ring;
    float ringScale;
    std::int32_t flash;
    std::int32_t icon;
    std::int32_t sparkles[3];
};
StoneSetFrame ComputeStoneSetFrame(std::int32_t t);
// The take-out animation's stone at frame t: its alpha, -1 once hidden.
std::int32_t ComputeStoneRemoveAlpha(std::int32_t t);

class CChurchStoneBoard {
public:
    static constexpr std::int32_t kSlots = 9;
    static constexpr std::int32_t kStoneIds = 10;
    static constexpr std::uint32_t kTitleGlyphs = 144;
    static constexpr std::int32_t kSetFrames = 180;
    static constexpr std::int32_t kRemoveFrames = 100;
    static constexpr std::int32_t kKindSet = 0;
    static constexpr std::int32_t kKindRemove = 1;

    void Reset();
    // The first min(count, 9) values; the cursor stays.
    void LoadSlots(const std::int32_t* values, std::int32_t count);
    // The save's slots sorted (stones by id, then the empty ones), the unlocked ones
    // shown; cursor 0.
    void ReloadFromSave();
    void Update();
    void Draw();
    void ShowPurchaseBackdrop();
    // Into the first empty board slot; nothing when none is empty.
    void StartSetAnimation(std::int32_t stoneId);
    void StartRemoveAnimation(std::int32_t slot);
    bool IsAnimating() const { return animationCounter > 0; }

    // The slot geometry from the board's origin.
    void GetSlotCorner(std::int32_t slot, float out[2]) const;

    CPrimStretch9 box;
    CPrimStretch3 divider;
    CPrimSprt titleGlyphs[kTitleGlyphs];
    CPrimSprt slotFrames[kSlots];
    CPrimSprt slotIcons[kSlots];
    CPrimStretch9 cursor;
    float position[2] = {0.0f, 0.0f};
    std::int32_t slots[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t slotCount = 0;
    std::int32_t cursorSlot = 0;
    std::uint8_t input = 0;
    std::int32_t chosenSlot = -1;
    CPrimSprt backdrop;
    CPrimSprt effect;
    CPrimSprt effectCopy;
    CPrimSprt glow;
    CPrimSprt ring;
    CPrimSprt stoneIconCopy;
    CPrimSprt stoneFlashCopy;
    CPrimSprt sparkles[3];
    CPrimStretch9 backdropFrame;
    std::int32_t animationCounter = 0;
    std::int32_t effectSprite = -1;
    std::int32_t animatedStone = -1;
    std::int32_t animatedSlot = 0;
    std::int32_t animationKind = -1;
    std::uint8_t soundPlayed = 0;
    // The stone the take-out animation shows leaving its slot.
    std::int32_t removedStone = -1;
    // The purchase backdrop stays hidden until the church puts it up.
    bool backdropShown = false;
    std::int32_t backdropAlpha = 0;
};
