#include "game/ui/menu/CureStoneBoard.h"

#include "game/data/GameSaveData.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t kLeft = 0x80u, kRight = 0x20u;
constexpr std::uint32_t kTitleText = 3784;
constexpr std::uint32_t kStoneSetSound = 44;
constexpr std::uint32_t kStoneSetSoundWord = 60;

} // namespace

void CChurchStoneBoard::Reset() {
    std::fill(std::begin(slots), std::end(slots), -1);
    slotCount = 0;
    cursorSlot = 0;
    input = 0;
    chosenSlot = -1;
    animationCounter = 0;
    effectSprite = -1;
    animatedStone = -1;
    animationKind = -1;
    position[0] = position[1] = 0.0f;
}

void CChurchStoneBoard::LoadSlots(const std::int32_t* values, std::int32_t count) {
    std::fill(std::begin(slots), std::end(slots), -1);
    const std::int32_t n = values != nullptr ? std::clamp(count, 0, kSlots) : 0;
    for (std::int32_t i = 0; i < n; ++i) slots[i] = values[i];
    slotCount = n;
}

void CChurchStoneBoard::ReloadFromSave() {
    std::int32_t values[kSlots];
    std::int32_t n = 0;
    if (CGameSaveData* data = GetCurrentGameData()) {
        data->SortSlotList();
        n = ListStoneShelf(values, kSlots);
    }
    LoadSlots(values, n);
    cursorSlot = 0;
}

void CChurchStoneBoard::Update() {
    if (input != 0 && chosenSlot < 0) {
        if (IsDecideTriggered()) {
            chosenSlot = cursorSlot;
            PlayDecideSE();
        } else if (slotCount >= 2) {
            // A held button stops at the ends; a fresh press wraps round.
            const std::int32_t before = cursorSlot;
            if ((IsPadRepeated(kLeft) && cursorSlot > 0) || IsPadPressed(kLeft)) {
                cursorSlot = (cursorSlot - 1 + slotCount) % slotCount;
            } else if ((IsPadRepeated(kRight) && cursorSlot < slotCount - 1) || IsPadPressed(kRight)) {
                cursorSlot = (cursorSlot + 1) % slotCount;
            }
            if (cursorSlot != before) PlaySystemSE0();
        }
    }
    if (animationCounter > 0) {
        const std::int32_t end = animationKind == kKindSet ? kSetFrames : kRemoveFrames;
        if (animationCounter > end) {
            animationCounter = 0;
            effectSprite = -1;
            animatedStone = -1;
            animationKind = -1;
        } else {
            animationCounter += static_cast<std::int32_t>(GetFrameStep());
        }
    }
}

void CChurchStoneBoard::ShowPurchaseBackdrop() {
    backdropShown = true;
    backdropAlpha = 255;
}

void CChurchStoneBoard::StartSetAnimation(std::int32_t stoneId) {
    soundPlayed = 0;
    std::int32_t slot = -1;
    for (std::int32_t i = 0; i < kSlots && slot < 0; ++i)
        if (slots[i] == -1) slot = i;
    if (slot < 0) return;
    animatedSlot = slot;
    animatedStone = stoneId;
    effectSprite = stoneId == 1 ? 14 : stoneId == 2 ? 15 : stoneId == 3 ? 17 : 16;
    animationCounter = 1;
    animationKind = kKindSet;
}

void CChurchStoneBoard::StartRemoveAnimation(std::int32_t slot) {
    if (slot < 0 || slot >= kSlots) return;
    removedStone = slots[slot];
    animationCounter = 1;
    animatedSlot = slot;
    animationKind = kKindRemove;
}

void CChurchStoneBoard::GetSlotCorner(std::int32_t slot, float out[2]) const {
    out[0] = position[0] + 36.0f + 64.0f * static_cast<float>(slot);
    out[1] = position[1] + 82.0f;
}

void CChurchStoneBoard::Draw() {
    const float x = position[0], y = position[1];
    const float boxSize[2] = {648.0f, 172.0f};
    box.SetFrame(position, boxSize, 42, 2, 1.0f);
    const float dividerAt[2] = {x, y + 64.0f};
    divider.SetFrame(dividerAt, 648.0f, 29, 10, 1.0f);
    LayoutText(titleGlyphs, kTitleGlyphs, PlateText(kTitleText), x + 324.0f, y + 24.0f, PlateStyle(32, 32, 25, 4),
               false, 0.0f);
    QueueBlock(box);
    QueueBlock(divider);
    QueueSprites(titleGlyphs, kTitleGlyphs);
}
