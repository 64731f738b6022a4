/*
 * Lays out the seven equipment rows from the member's saved record at each draw, then queues all
 * their primitives as one run of memory. GetCharaEquipmentRef turns a slot into an item reference,
 * and its id of -1 marks an empty slot.
 */
#include "game/ui/menu/CharaStatusEquip.h"

#include "game/data/CharacterRecord.h"
#include "game/data/GameTextSet.h"
#include "game/data/SaveDataAccessors.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/window/TextSteps.h"

namespace {

// One label a slot, in slot order; the three accessory rows share a text.
constexpr std::uint32_t kEquipRowLabels[CUICharaStatusEquip::kRows] = {2984, 2983, 2981, 2975, 2975, 2975, 2977};
constexpr std::uint32_t kNoSecondWeaponText = 2976;

} // namespace

ItemRef GetCharaEquipmentRef(std::int32_t familyId, std::int32_t slot) {
    const CCharacterRecord* record =
        familyId >= 0 && familyId <= 99 ? GetCharacterRecordOfFamily(static_cast<std::uint32_t>(familyId)) : nullptr;
    if (record == nullptr || slot < 0 || slot > 6) return {0, -1};
    if (slot == 6) return {kItemRefCostume, record->GetWord56()};
    const std::int32_t n = record->GetEntryValue(slot);
    // Entry 12 becomes id 999 + 12 = 1011; a negative entry, or one of 999 and above, counts as
    // empty.
    return {kItemRefStoredPiece, n >= 0 && n < kStoredPieceIdsPerBag ? kStoredPieceIdsPerBag + n : -1};
}

void CUICharaStatusEquip::DrawMain() {
    const float x = position[0], y = position[1];
    for (std::uint32_t i = 0; i < kRows; ++i) {
        const float rowY = y + 148.0f + 60.0f * static_cast<float>(i);
        LayoutPaddedText(labelGlyphs[i], kLabelGlyphs, GetGameText(kEquipRowLabels[i]), x + 64.0f, rowY, PlateStyle(32, 32, 25));
        const ItemRef ref = GetCharaEquipmentRef(familyId, static_cast<std::int32_t>(i));
        // Only row 1 has its own text for an empty slot, and a member without a record gets it
        // too. Other empty rows go through the normal name formatting.
        const bool noSecondWeapon = i == 1 && ref.id < 0;
        char name[64] = "";
        if (!noSecondWeapon) FormatItemRefName(name, sizeof name, &ref);
        shownRefs[i] = ref;
        shownColours[i] = noSecondWeapon ? 24 : 14;
        LayoutPaddedText(nameGlyphs[i], kNameGlyphs, noSecondWeapon ? GetGameText(kNoSecondWeaponText) : name, x + 208.0f, rowY,
                         PlateStyle(32, 32, shownColours[i]), FitLatin(384.0f));
        const float barAt[2] = {x + 32.0f, y + 180.0f + 60.0f * static_cast<float>(i)};
        bars[i].SetFrame(barAt, 640.0f, 28, 9, 1.0f);
    }
    // Queues everything from the first label sprite up to shownRefs in one go. The labels, names
    // and bars must therefore stay declared next to each other, with shownRefs right behind them;
    // another kind of member in between would be queued as a primitive.
    const auto* first = reinterpret_cast<const char*>(&labelGlyphs[0][0]);
    QueueBytes(first, static_cast<std::uint32_t>(reinterpret_cast<const char*>(&shownRefs[0]) - first));
}
