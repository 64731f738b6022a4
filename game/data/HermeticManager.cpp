/*
 * Makes accessories from recipes and moves bonuses between accessories, working on the current
 * game's save data. Both syntheses refuse with -1 before anything is spent, then take the gold and
 * the materials, and end in one shared step that builds the product, may roll a bonus and stores
 * it in the equipment bag. A transfer reuses the same bonus roll when no donor slot is chosen.
 * Entry pointers taken from the bag are used only until the bag is changed.
 */
#include "game/data/HermeticManager.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "source/system/Random.h"

namespace {

// Type 0xFF lies outside the accepted range 0 to 99, which is how HermeticMakeProduct recognizes
// that nothing was rolled.
constexpr CBagBonusSlot kEmptyBonus = {0, 0xFF, 0};

// Whether AddEquipment will take one more item; `freed` is an entry the operation
// empties before it adds.
bool HermeticBagTakesOne(const CEquipmentBagSaveData& bag, bool freed) {
    return bag.GetMode() == CBagSaveData::kEquipment && (freed || bag.FindFirstFree(false) >= 0);
}

// Steps shared by both syntheses once the materials are paid: the product with its
// chance of a bonus, into the equipment bag.
std::int32_t HermeticMakeProduct(CGameSaveData& data, const CHermeticRecipeFixData& recipe) {
    CBagItem product = CBagItem::Make(CBagItem::kAccessory, recipe.productAccessoryId, 1);
    // bonusChance counts hundredths of the roll's unit: 2500 becomes 25.0 and is compared with a
    // random number scaled to 100.
    if (static_cast<float>(recipe.bonusChance) / 100.0f > RandomFloat(100.0f)) {
        const CBagBonusSlot bonus = CHermeticManager::RollAccessoryBonus(recipe.productAccessoryId);
        // The roll can come back empty even after the chance succeeded; the product is then stored
        // without a bonus.
        if (bonus.type < 100) product.AddBonusSlot(bonus);
    }
    return data.equipmentBag.AddEquipment(product);
}

// Answers null for an entry holding something other than an accessory, so callers need one test
// for both a bad index and a wrong kind.
const CBagEntry* HermeticAccessoryEntry(const CGameSaveData& data, std::int32_t index) {
    const CBagEntry* e = data.equipmentBag.GetEntry(index);
    return e != nullptr && e->item.kind == CBagItem::kAccessory ? e : nullptr;
}

} // namespace

// Rolls in two stages: the first picks one of the accessory's candidate types, the second picks
// one of five tiers on that candidate's ladder. Unknown accessories and rolls that hit no
// candidate give the empty bonus.
CBagBonusSlot CHermeticManager::RollAccessoryBonus(std::int32_t accessoryId) {
    const CAllAccessoryFixData* accessories = CAllAccessoryFixData::GetInstance();
    const CAccessoryFixData* a = accessories != nullptr ? accessories->GetById(accessoryId) : nullptr;
    // The signed cast turns a stored 0xFFFF into -1, so the range check rejects it together with a
    // missing record.
    const std::int32_t id = a != nullptr ? static_cast<std::int16_t>(a->id) : -1;
    if (id < 0 || id > 99) return kEmptyBonus;
    const CAllAccessoryBonusFixData* ladders = CAllAccessoryBonusFixData::GetInstance();
    std::int32_t r = static_cast<std::int32_t>(RandomInt(100));
    for (std::uint32_t i = 0; i < CAccessoryFixData::kCandidates; ++i) {
        const std::int32_t type = static_cast<std::int16_t>(a->candidateBonusTypes[i]);
        if (type < 0 || type > 99) continue;
        const std::int32_t chance = static_cast<std::int8_t>(a->candidateChances[i]);
        // The chances are laid end to end by subtracting each miss from r. With chances 30 and 50
        // and a roll of 45, the first leaves 15, and 15 is below 50, so the second is taken.
        // Candidates with an invalid type are skipped without using up any of the roll.
        if (chance <= r) {
            r -= chance;
            continue;
        }
        const std::int32_t ladderId = static_cast<std::int8_t>(a->candidateLadderIds[i]);
        const CAccessoryBonusFixData* ladder = ladders != nullptr ? ladders->GetById(ladderId) : nullptr;
        const std::int32_t storedId = ladder != nullptr ? static_cast<std::int16_t>(ladder->id) : -1;
        if (storedId < 0 || storedId > 99) continue;
        // The tier gets a fresh roll, independent of the one that chose the type.
        r = static_cast<std::int32_t>(RandomInt(100));
        for (std::int32_t k = 0; k < 5; ++k) {
            const std::int32_t weight = ladder->tierWeights[k];
            if (weight > r) {
                // The value grows by one step per tier: base 5 and step 2 give 11 at k = 3.
                return CBagBonusSlot{static_cast<std::int16_t>(ladder->base + k * ladder->step),
                                     static_cast<std::uint8_t>(type), 0};
            }
            r -= weight;
        }
    }
    return kEmptyBonus;
}

// True says only that a current game exists, not that anything was removed. An item that is not
// found, or a bag in another mode, leaves the bag as it was.
bool CHermeticManager::ConsumeMaterial(std::int32_t itemId, std::int32_t count) {
    CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return false;
    const std::uint32_t mode = data->materialBag.GetMode();
    const std::int32_t index = data->materialBag.FindItemIndex(itemId);
    if (index >= 0 && index <= 998 && (mode == CBagSaveData::kMaterial || mode == CBagSaveData::kImportant))
        data->materialBag.RemoveItemCount(index, count);
    return true;
}

bool CHermeticManager::RemoveEquipment(std::int32_t equipmentIndex) {
    CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return false;
    data->DiscardEquipmentEntry(equipmentIndex);
    return true;
}

std::int32_t CHermeticManager::Synthesize(std::int32_t recipeId) {
    CGameSaveData* data = GetCurrentGameData();
    const CHermeticRecipeFixData* recipe = FindHermeticRecipe(recipeId);
    // 0xFFFF marks an empty material slot. Both materials must be of kind 0 here; recipes that use
    // up an accessory go through SynthesizeWithAccessory.
    if (data == nullptr || recipe == nullptr || recipe->materialIds[0] == 0xFFFF || recipe->materialIds[1] == 0xFFFF ||
        recipe->materialKinds[0] != 0 || recipe->materialKinds[1] != 0)
        return -1;
    // A full bag would lose the gold and the materials for nothing.
    if (!HermeticBagTakesOne(data->equipmentBag, false)) return -1;
    data->SpendGold(static_cast<std::int32_t>(GetPriceTimesTen(*recipe)));
    // The results can be ignored, since the current game was already checked above.
    ConsumeMaterial(recipe->materialIds[0], recipe->materialCounts[0]);
    ConsumeMaterial(recipe->materialIds[1], recipe->materialCounts[1]);
    return HermeticMakeProduct(*data, *recipe);
}

std::int32_t CHermeticManager::SynthesizeWithAccessory(std::int32_t recipeId, std::int32_t equipmentIndex) {
    CGameSaveData* data = GetCurrentGameData();
    const CHermeticRecipeFixData* recipe = FindHermeticRecipe(recipeId);
    if (data == nullptr || recipe == nullptr || recipe->materialIds[0] == 0xFFFF || recipe->materialIds[1] == 0xFFFF)
        return -1;
    const std::uint8_t kindA = recipe->materialKinds[0];
    const std::uint8_t kindB = recipe->materialKinds[1];
    // Exactly one material of kind 1 and one of kind 0 are needed, in either order. Kinds {1, 0}
    // give accessory 0 and item 1; kinds {2, 0} leave accessory at -1 and are refused.
    if (kindA == kindB) return -1;
    const std::int32_t accessory = kindA == 1 ? 0 : kindB == 1 ? 1 : -1;
    const std::int32_t item = kindA == 0 ? 0 : kindB == 0 ? 1 : -1;
    if (accessory < 0 || item < 0) return -1;
    const CBagEntry* e = HermeticAccessoryEntry(*data, equipmentIndex);
    // The id is compared unsigned because the recipe stores unsigned ids. An id of -1 would read
    // as 0xFFFF, which the check above has already ruled out for the recipe.
    if (e == nullptr || static_cast<std::uint16_t>(e->item.id) != recipe->materialIds[accessory]) return -1;
    // The used-up accessory frees its entry in the equipment mode, so the product fits.
    if (!HermeticBagTakesOne(data->equipmentBag, true)) return -1;
    data->SpendGold(static_cast<std::int32_t>(GetPriceTimesTen(*recipe)));
    // This must come before the product is made, because the bag check above counted on the entry
    // being freed. The pointer e is not used from here on.
    RemoveEquipment(equipmentIndex);
    ConsumeMaterial(recipe->materialIds[item], recipe->materialCounts[item]);
    return HermeticMakeProduct(*data, *recipe);
}

// Moves a bonus from the donor's slot, or a newly rolled one, onto the target, and uses up the
// donor. Both must be different entries holding the same accessory id. The target's index is the
// answer on success.
std::int32_t CHermeticManager::TransferBonus(std::int32_t target, std::int32_t targetSlot, std::int32_t donor,
                                             std::int32_t donorSlot) {
    CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr || target == donor) return -1;
    const CBagEntry* t = HermeticAccessoryEntry(*data, target);
    const CBagEntry* d = HermeticAccessoryEntry(*data, donor);
    if (t == nullptr || d == nullptr || t->item.id != d->item.id) return -1;
    // The slots are read unsigned: the alchemist passes -1 for "roll a bonus" and "the
    // first free slot", which must fall on the same side as 3 and above.
    const auto donorPick = static_cast<std::uint32_t>(donorSlot);
    const auto targetPick = static_cast<std::uint32_t>(targetSlot);
    // The bonus is copied by value, so it does not depend on the donor entry that is discarded at
    // the end.
    const CBagBonusSlot bonus = donorPick <= 2 ? d->item.slots[donorPick] : RollAccessoryBonus(t->item.id);
    if (!bonus.IsUsed()) return -1;
    // The change is tried on a copy: if the bonus cannot be placed, the target, the donor and the
    // gold are all left untouched.
    CBagItem result = t->item;
    const bool placed = targetPick <= 2 ? result.SetBonusSlot(targetPick, bonus) : result.AddBonusSlot(bonus);
    if (!placed) return -1;
    data->equipmentBag.GetEntry(target)->item = result;
    data->SpendGold(kTransferCost);
    RemoveEquipment(donor);
    return target;
}

// Either output may be null when the caller wants only one ingredient. The answer tells whether
// the recipe exists, not whether both ingredients do.
bool GetRecipeIngredients(std::int32_t recipeId, CBagItem* first, CBagItem* second) {
    CBagItem* out[2] = {first, second};
    const CHermeticRecipeFixData* recipe = FindHermeticRecipe(recipeId);
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (out[i] == nullptr) continue;
        // Cleared before the checks, so an unknown recipe or an empty slot leaves a freshly
        // initialized item rather than the caller's old content.
        out[i]->Init();
        if (recipe == nullptr || recipe->materialIds[i] == 0xFFFF) continue;
        const bool accessory = recipe->materialKinds[i] == 1;
        // An accessory ingredient is always shown as a single piece, whatever count the recipe
        // stores, matching the one entry SynthesizeWithAccessory removes.
        const std::uint8_t count = accessory ? 1 : recipe->materialCounts[i];
        *out[i] = CBagItem::Make(accessory ? CBagItem::kAccessory : CBagItem::kItem,
                                 static_cast<std::int16_t>(recipe->materialIds[i]), count);
    }
    return recipe != nullptr;
}

// Answers the id of the accessory the recipe produces, or -1 for an unknown recipe.
std::int32_t GetRecipeParam(std::int32_t recipeId) {
    const CHermeticRecipeFixData* recipe = FindHermeticRecipe(recipeId);
    return recipe != nullptr ? recipe->productAccessoryId : -1;
}
