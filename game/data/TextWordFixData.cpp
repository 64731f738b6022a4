#include "game/data/TextWordFixData.h"

#include "game/data/NestedTables.h"

void CTextWordFixData::Reset() {
    id = 0xFFFF;
    wordClass = -1;
    for (std::uint8_t& a : attributes) a = 0xFF;
    lastByte = 0;
}

void CTextWordFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, wordClass, attributes, lastByte); }

IAllDataPolymorphism* CAllTextWordFixDataManager::GetTable(std::uint32_t table) {
    IAllDataPolymorphism* const tables[kTableCount] = {&family_, &skill_, &bonusType_, &weapon_, &guard_,
                                                        &accessory_, &costume_, &item_, &recipe_, &recoverStone_,
                                                        &monster_, &quest_, &battleScenario_, &dungeon_, &trophy_};
    return table < kTableCount ? tables[table] : nullptr;
}

bool CAllTextWordFixDataManager::ReadAll(CArchive& ar, bool /*append*/) {
    IAllDataPolymorphism* tables[kTableCount];
    for (std::uint32_t i = 0; i < kTableCount; ++i) tables[i] = GetTable(i);
    return ReadNestedTables(ar, tables, kTableCount);
}

template <class F>
auto CAllTextWordFixDataManager::Visit(std::uint32_t table, F f) const {
    switch (table) {
    case kFamily: return f(family_);
    case kSkill: return f(skill_);
    case kBonusType: return f(bonusType_);
    case kWeapon: return f(weapon_);
    case kGuard: return f(guard_);
    case kAccessory: return f(accessory_);
    case kCostume: return f(costume_);
    case kItem: return f(item_);
    case kRecipe: return f(recipe_);
    case kRecoverStone: return f(recoverStone_);
    case kMonster: return f(monster_);
    case kQuest: return f(quest_);
    case kBattleScenario: return f(battleScenario_);
    case kDungeon: return f(dungeon_);
    default: return f(trophy_);
    }
}

const CTextWordFixData* CAllTextWordFixDataManager::GetWord(std::uint32_t table, std::int32_t id) const {
    if (table >= kTableCount) return nullptr;
    return Visit(table, [id](const auto& t) { return t.GetById(id); });
}

std::int32_t CAllTextWordFixDataManager::GetCount(std::uint32_t table) const {
    if (table >= kTableCount) return 0;
    return Visit(table, [](const auto& t) { return t.GetCount(); });
}

std::uint32_t CAllTextWordFixDataManager::ResourceIdOf(std::uint32_t language) {
    switch (language) {
    case 0: return 6984;
    case 1: return 6985;
    case 2: return 6986;
    case 3: return 6987;
    case 5: return 6988;
    default: return 0xFFFFFFFFu;
    }
}
