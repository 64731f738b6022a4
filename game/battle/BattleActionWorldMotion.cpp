// The motion category a unit's node set and command rows are found by.
#include "game/battle/BattleActionWorld.h"

#include "game/action/model/RscLoader.h"
#include "game/battle/UnitTypes.h"
#include "game/data/CharacterFixData.h"

namespace {

constexpr std::uint16_t kCategoryFromTables = 0xFFFF;

} // namespace

// A unit on the field answers its unit type's category (a family's own or the
// motion-definition tables' by its job and weapon, a monster's record); a family member
// without a unit type yet takes its family's category for battle, or for a scenario
// that is no fight, and every other key none.
std::int32_t CBattleActionWorld::GetMotionCategory(const CUnitKey& key) const {
    const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
    if (const auto* type = dynamic_cast<const CBattleUnitType*>(types != nullptr ? types->FindUnitType(key) : nullptr))
        return type->GetMotionCategory();
    if (key.kind != CUnitKey::kFamilyMember) return -1;
    const CAllFamilyData* families = CAllFamilyData::GetInstance();
    const CFamilyData* family = families != nullptr ? families->GetById(key.id) : nullptr;
    if (family == nullptr) return -1;
    const bool scene = HasBattleEnv() && GetScenarioSetupWord() == 0;
    const std::uint16_t category = scene ? family->sceneMotionCategory : family->battleMotionCategory;
    return category == kCategoryFromTables ? -1 : category;
}

// Without a running loader (a world under test, a scene that loads nothing) every
// model counts as there, as before the loader existed.
bool CBattleActionWorld::IsModelResourceAvailable(const CUnitKey& key, std::int32_t /*variant*/) const {
    const CVeskRscLoader* loader = GetRscLoader();
    if (loader == nullptr || !loader->IsInitialised()) return true;
    return loader->IsUnitTypeReady(key);
}
