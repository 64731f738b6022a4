// The motion category a unit's node set and command rows are found by.
#include "game/battle/BattleActionWorld.h"

#include "game/data/CharacterFixData.h"

namespace {

constexpr std::uint16_t kCategoryFromTables = 0xFFFF;

} // namespace

// A family member takes its family's category for battle, or for a scenario that is
// no fight; a family that leaves it to the motion-definition tables, and every other
// kind of unit, answer none until their unit types carry it.
std::int32_t CBattleActionWorld::GetMotionCategory(const CUnitKey& key) const {
    if (key.kind != CUnitKey::kFamilyMember) return -1;
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    const CFamilyData* family = families != nullptr ? families->GetById(key.id) : nullptr;
    if (family == nullptr) return -1;
    const bool scene = HasBattleEnv() && GetScenarioSetupWord() == 0;
    const std::uint16_t category = scene ? family->sceneMotionCategory : family->battleMotionCategory;
    return category == kCategoryFromTables ? -1 : category;
}
