/*
 * Rebuilds the magic page from the character record at every draw and queues it as a single block.
 * Each group's three slots are read before anything is placed, because the number of listed spells
 * decides where the first name sits. Names and arrows are then positioned from that y.
 */
#include "game/ui/menu/CharaStatusMagic.h"

#include "game/data/CharacterRecord.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/TextLanguage.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "game/ui/window/TextSteps.h"

namespace {

constexpr std::int32_t kMagicGroupFrame = 243, kMagicArrow = 244;
constexpr std::int32_t kMagicGroupIcons[CUICharaStatusMagic::kGroups] = {246, 247, 245, 248};
constexpr std::uint32_t kUnlearnedMagicText = 2876;

bool IsListedSkill(std::int32_t id) { return id >= 0 && id <= 249; }

void SetMagicSprite(CPrimSprt& sprite, std::int32_t number, float x, float y, float w, float h) {
    sprite.SetSpriteRect(&GetCommonSpriteDef(number), CommonSheet, {x, y}, {w, h});
    sprite.SetHidden(false);
}

} // namespace

void CUICharaStatusMagic::DrawMain() {
    if (familyId < 0 || familyId > 99) return;
    const CCharacterRecord* record = GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId));
    if (record == nullptr) return;
    const float x = position[0], y = position[1];
    const bool latin = IsLatinScriptLanguage();
    for (std::uint32_t g = 0; g < kGroups; ++g) {
        GroupBlock& block = groups[g];
        const float rx = x + 64.0f, ry = y + 128.0f + 152.0f * static_cast<float>(g);
        std::int32_t shown = 0;
        for (std::uint32_t t = 0; t < kTiers; ++t) {
            // Slots run group by group, so group 2, tier 1 is slot 3 * 2 + 1 = 7.
            const std::uint32_t slot = 3 * g + t;
            skillIds[g][t] = record->GetSkillSlotSkillId(slot);
            learned[g][t] = record->GetSkillSlotState(static_cast<std::int32_t>(slot)) == 2;
            // Unlearned spells count too, since their placeholder takes up a line like a name.
            shown += IsListedSkill(skillIds[g][t]) ? 1 : 0;
        }
        SetMagicSprite(block.frame, kMagicGroupFrame, rx, ry, 120.0f, 120.0f);
        SetMagicSprite(block.icon, kMagicGroupIcons[g], rx + 26.0f, ry + 24.0f, 72.0f, 72.0f);
        // One, two or three names centred on the group's block.
        firstNameY[g] = ry + (shown == 1 ? 44.0f : shown == 2 ? 18.0f : -4.0f);
        // Lines are 48 pixels apart: two spells fall at ry + 18 and ry + 66, three at ry - 4, ry +
        // 44 and ry + 92.
        for (std::uint32_t t = 0; t < kTiers; ++t) {
            const std::int32_t id = skillIds[g][t];
            const char* text = !IsListedSkill(id) ? "" : learned[g][t] ? GetSkillName(id) : GetGameText(kUnlearnedMagicText);
            const float glyph = latin ? 32.0f : 28.0f;
            LayoutPaddedText(block.names[t], kNameGlyphs, text, rx + 124.0f + (t >= 1 ? 64.0f : 0.0f),
                             firstNameY[g] + 48.0f * static_cast<float>(t),
                             PlateStyle(glyph, glyph, learned[g][t] ? 14 : 24));
        }
        for (std::uint32_t i = 0; i + 1 < kTiers; ++i) {
            // Arrow i joins tiers i and i + 1. It is hidden explicitly otherwise, because the
            // whole block is queued and an arrow from an earlier draw would show again.
            if (IsListedSkill(skillIds[g][i]) && IsListedSkill(skillIds[g][i + 1]))
                SetCommonSpriteAt(block.arrows[i], kMagicArrow, rx + 128.0f, firstNameY[g] + 48.0f * static_cast<float>(i + 1) - 4.0f);
            else
                block.arrows[i].SetHidden(true);
        }
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Group 0 ends at y + 248 and group 1 starts at y + 280, so bar 0 begins in the gap
        // between them.
        const float at[2] = {x + 32.0f, y + 258.0f + 152.0f * static_cast<float>(i)};
        bars[i].SetFrame(at, 640.0f, 28, 9, 1.0f);
    }
    // The whole page, groups and bars, is one draw-list entry.
    const auto* first = reinterpret_cast<const char*>(&groups[0]);
    QueueBytes(first, static_cast<std::uint32_t>(reinterpret_cast<const char*>(&skillIds[0][0]) - first));
}
