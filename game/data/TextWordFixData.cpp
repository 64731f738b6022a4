/*
 * Keeps fifteen word tables of differing capacity behind one table number. Each capacity is a type
 * of its own, so loading goes through the polymorphic base pointers of GetTable, while lookups,
 * counts and single-record reads go through Visit, which hands the concrete table to a generic
 * lambda. The Table enum, the array in GetTable and the switch in Visit must agree on the
 * numbering.
 */
#include "game/data/TextWordFixData.h"

#include "game/data/NestedTables.h"

#include <type_traits>

void CTextWordFixData::Reset() {
    // The id is unsigned, so a cleared record reports 65535 and not -1. Its attributes of 0xFF
    // read as 0 through the getters.
    id = 0xFFFF;
    wordClass = -1;
    for (std::uint8_t& a : attributes) a = 0xFF;
    lastByte = 0;
}

void CTextWordFixData::Serialize(CArchive& ar) { SerializeFields(ar, id, wordClass, attributes, lastByte); }

IAllDataPolymorphism* CAllTextWordFixDataManager::GetTable(std::uint32_t table) {
    // The position is both the table number and the sub-file index: kMonster is 10, so the
    // eleventh sub-file fills m_monster.
    IAllDataPolymorphism* const tables[kTableCount] = {&m_family, &m_skill, &m_bonusType, &m_weapon, &m_guard,
                                                        &m_accessory, &m_costume, &m_item, &m_recipe, &m_recoverStone,
                                                        &m_monster, &m_quest, &m_battleScenario, &m_dungeon, &m_trophy};
    return table < kTableCount ? tables[table] : nullptr;
}

bool CAllTextWordFixDataManager::ReadAll(CArchive& ar, bool /*append*/) {
    IAllDataPolymorphism* tables[kTableCount];
    for (std::uint32_t i = 0; i < kTableCount; ++i) tables[i] = GetTable(i);
    return ReadNestedTables(ar, tables, kTableCount);
}

// Calls f with the concrete table. The deduced return type requires f to return the same type for
// all fifteen. Numbers beyond the last fall into the default case and reach the trophy table, so
// callers check against kTableCount first.
template <class F>
auto CAllTextWordFixDataManager::Visit(std::uint32_t table, F f) const {
    switch (table) {
    case kFamily: return f(m_family);
    case kSkill: return f(m_skill);
    case kBonusType: return f(m_bonusType);
    case kWeapon: return f(m_weapon);
    case kGuard: return f(m_guard);
    case kAccessory: return f(m_accessory);
    case kCostume: return f(m_costume);
    case kItem: return f(m_item);
    case kRecipe: return f(m_recipe);
    case kRecoverStone: return f(m_recoverStone);
    case kMonster: return f(m_monster);
    case kQuest: return f(m_quest);
    case kBattleScenario: return f(m_battleScenario);
    case kDungeon: return f(m_dungeon);
    default: return f(m_trophy);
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

std::int32_t CAllTextWordFixDataManager::ReadOneInsertOrReplace(std::uint32_t table, CArchive& ar) {
    if (table >= kTableCount) return -1;
    // Visit hands the tables out read-only; this manager owns them.
    return Visit(table, [&ar](const auto& t) {
        using Table = std::remove_cvref_t<decltype(t)>;
        // t is a const reference, so the plain table type is recovered before the cast. Casting
        // const away is valid because this method is non-const, so the table itself is not a const
        // object.
        return const_cast<Table&>(t).ReadOneInsertOrReplace(ar);
    });
}

// The numbers do not simply follow the language: 4 has no entry, so Spanish, 5, takes 6988 and not
// 6984 + 5.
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

// The instances of the tables declared in the header.
template class IAllDataBase<CTextWordFixData, std::int32_t, 10, 10>;
// One instance serves every table of its capacity: 50 covers guard, costume, dungeon and trophy.
template class IAllDataBase<CTextWordFixData, std::int32_t, 50, 50>;
template class IAllDataBase<CTextWordFixData, std::int32_t, 100, 100>;
template class IAllDataBase<CTextWordFixData, std::int32_t, 150, 150>;
template class IAllDataBase<CTextWordFixData, std::int32_t, 200, 200>;
template class IAllDataBase<CTextWordFixData, std::int32_t, 250, 250>;
template class IAllDataBase<CTextWordFixData, std::int32_t, 500, 500>;
