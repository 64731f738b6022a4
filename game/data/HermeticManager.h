#pragma once
// Alchemy on the current game data: recipes made into accessories with a rolled bonus,
// bonuses moved between accessories of one kind, materials and equipment consumed.
// The manager holds nothing; the alchemy screens check gold and materials before
// they call. An operation that cannot finish changes nothing.
#include "game/data/BagItem.h"
#include "game/main/Singleton.h"

#include <cstdint>

class CHermeticManager : public ISingleton<CHermeticManager> {
public:
    static constexpr std::int32_t kTransferCost = 500;

    ~CHermeticManager() override = default;

    // The product of a recipe of two item materials; its equipment-bag index or -1.
    std::int32_t Synthesize(std::int32_t recipeId);
    // The product of a recipe of one accessory material (the one at `equipmentIndex`,
    // used up) and one item material; its index or -1.
    std::int32_t SynthesizeWithAccessory(std::int32_t recipeId, std::int32_t equipmentIndex);
    // For 500 gold: donor slot 0..2 (or a fresh roll for any other, -1 included) into
    // target slot 0..2 (or the first free one for any other); the donor is used up. Both must be
    // different accessories of one id. The target index, or -1.
    std::int32_t TransferBonus(std::int32_t target, std::int32_t targetSlot, std::int32_t donor, std::int32_t donorSlot);
    // The accessory's random bonus; empty when nothing is drawn.
    static CBagBonusSlot RollAccessoryBonus(std::int32_t accessoryId);
    // False only without game data.
    bool ConsumeMaterial(std::int32_t itemId, std::int32_t count);
    bool RemoveEquipment(std::int32_t equipmentIndex);
};

// A recipe's two ingredients as bag items: a material (kind 0) as that item with its
// count, an accessory (kind 1) as one of that accessory. False, both emptied, for a
// recipe outside 0..199 or without a record.
bool GetRecipeIngredients(std::int32_t recipeId, CBagItem* first, CBagItem* second);
// The accessory a recipe makes; -1 without the recipe.
std::int32_t GetRecipeParam(std::int32_t recipeId);
