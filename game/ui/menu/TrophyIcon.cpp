/*
 * Draws one medal as two sprites with the same centre and size, base below and icon on top, cut
 * from the commendation sheet. Draw reads the play record's two bit sets afresh, so a medal
 * changes its look as soon as a bit does, with nothing to update here. Once StartPresentation has
 * set the presentation flag, Draw hands over to DrawPresentation, which ignores the record and
 * uses the scale and alphas held in the icon, until the flag is cleared as Reset does.
 */
#include "game/ui/menu/TrophyIcon.h"

#include "game/data/PlayRecord.h"
#include "game/ui/menu/CommendationSheet.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/Easing.h"
#include "source/system/FrameStep.h"

namespace {
constexpr float kTrophyIconLargeSize = 96.0f, kTrophyIconSmallSize = 80.0f;

// Trophy n is bit n % 32 of word n / 32, so trophy 40 is bit 8 of word 1. A null set or a number
// outside 0..49 gives false before the words are read.
bool TrophyBit(const std::uint32_t* set, std::int32_t trophy) {
    // Unsigned: -1 (none) is no trophy rather than bit -1.
    const auto n = static_cast<std::uint32_t>(trophy);
    return set != nullptr && n < static_cast<std::uint32_t>(CTrophyIcon::kTrophies) &&
           ((set[n / 32] >> (n % 32)) & 1u) != 0;
}

void PlaceCell(CPrimSprt& sprite, std::uint32_t cell, float cx, float cy, float size) {
    const SpriteDef def = CommendationCell(cell);
    const TextureList* sheet = GetCommendationSheet();
    sprite.SetSpriteRect(&def, sheet, PrimVec2{cx - size * 0.5f, cy - size * 0.5f}, PrimVec2{size, size});
    // The cell is named even while the sheet is away, so the next draw after the load
    // shows the right picture.
    sprite.SetUV(&def);
    sprite.SetHidden(sheet == nullptr);
}

void QueueTrophyIconSprite(const CPrimSprt& sprite) {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(sprite);
}
} // namespace

bool IsTrophyWon(std::int32_t trophy) {
    const CPlayRecord* record = GetPlayRecordBlock();
    return record != nullptr && TrophyBit(record->words1948, trophy);
}

bool IsTrophyEarned(std::int32_t trophy) {
    const CPlayRecord* record = GetPlayRecordBlock();
    return record != nullptr && TrophyBit(record->words1940, trophy);
}

void CTrophyIcon::Reset() {
    trophy = kNone;
    large = 0;
    pulseTimer = 0;
    presentation = 0;
    scale = 1.0f;
}

void CTrophyIcon::GetLayout(float out[4]) const {
    out[0] = position[0];
    out[1] = position[1];
    out[2] = 1.0f;
    out[3] = 1.0f;
}

// Starts from the opaque blank medal with the picture fully transparent, ready for the owner to
// cross-fade through SetPresentation.
void CTrophyIcon::StartPresentation() {
    presentation = 1;
    scale = 1.0f;
    presentIconAlpha = 0;
    presentBaseAlpha = 255;
}

void CTrophyIcon::SetPresentation(float newScale, std::uint8_t iconAlpha, std::uint8_t baseAlpha) {
    scale = newScale;
    presentIconAlpha = iconAlpha;
    presentBaseAlpha = baseAlpha;
}

void CTrophyIcon::Pulse(float low, float high) {
    // As the timer runs from 0 to 89, t falls from 2 through 1 (timer 45) to 1/45.
    const float t = static_cast<float>(kPulseFrames - pulseTimer % kPulseFrames) / 45.0f;
    icon.SetBlendMode(1);
    icon.color.a = static_cast<std::uint8_t>(EaseInOutCosine(low, high, t) * 255.0f);
    // Kept inside one period whatever the frame step, so the timer never leaves 0..89.
    pulseTimer = (pulseTimer + GetFrameStep()) % kPulseFrames;
}

void CTrophyIcon::Draw(const float origin[2]) {
    if (presentation != 0) {
        DrawPresentation(origin);
        return;
    }
    if (static_cast<std::uint32_t>(trophy) >= static_cast<std::uint32_t>(kTrophies)) return;
    const bool won = IsTrophyWon(trophy);
    // Trophy 0 has no picture of its own.
    if (won && trophy == 0) return;
    // Pictures start at cell 0 with trophy 1, so trophy 7 uses cell 6. Trophy 0 would give -1,
    // which the return above rules out.
    const std::uint32_t cell = won ? static_cast<std::uint32_t>(trophy - 1) : kCommendationBlankCell;
    const float size = large != 0 ? kTrophyIconLargeSize : kTrophyIconSmallSize;
    const float cx = origin[0] + position[0], cy = origin[1] + position[1];
    PlaceCell(base, cell, cx, cy, size);
    PlaceCell(icon, cell, cx, cy, size);
    base.SetBlendMode(0);
    base.color = Rgba8{255, 255, 255, 255};
    if (won) {
        icon.SetBlendMode(0);
        icon.color = Rgba8{255, 255, 255, 255};
    } else if (IsTrophyEarned(trophy)) {
        // The colour has to come first: Pulse then replaces the alpha, which this line would put
        // back to 255.
        icon.color = Rgba8{255, 255, 255, 255};
        Pulse(0.49f, 0.99f);
    } else {
        icon.SetBlendMode(0);
        icon.color = Rgba8{127, 127, 127, 255};
    }
    QueueTrophyIconSprite(base);
    QueueTrophyIconSprite(icon);
}

void CTrophyIcon::DrawPresentation(const float origin[2]) {
    if (static_cast<std::uint32_t>(trophy) >= static_cast<std::uint32_t>(kTrophies)) return;
    const float size = (large != 0 ? kTrophyIconLargeSize : kTrophyIconSmallSize) * scale;
    const float cx = origin[0] + position[0], cy = origin[1] + position[1];
    PlaceCell(base, kCommendationBlankCell, cx, cy, size);
    base.color = Rgba8{255, 255, 255, presentBaseAlpha};
    base.SetBlendMode(0);
    if (GetCommendationSheet() == nullptr) base.SetHidden(true);
    // Trophy 0 has no picture cell, so its icon is hidden and the blank medal stands alone.
    if (trophy >= 1) {
        PlaceCell(icon, static_cast<std::uint32_t>(trophy - 1), cx, cy, size);
        icon.color = Rgba8{255, 255, 255, presentIconAlpha};
        icon.SetBlendMode(0);
    } else {
        icon.SetHidden(true);
    }
    QueueTrophyIconSprite(base);
    QueueTrophyIconSprite(icon);
}
