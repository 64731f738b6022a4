/*
 * Fills, streams and queries the fixed records for battle scenarios, their participants and
 * dungeons. Two passes derive data from loaded tables: LinkQuests writes quest ids into scenarios,
 * and FlagDungeonScenarios turns scenarios into a bit set per dungeon, so both need their source
 * tables loaded first. CollectScenarioEntries keeps a short list of entry ids that the indexed,
 * key and leader lookups read until the next collection. The family and monster lookups scan the
 * whole table instead and don't depend on that list.
 */
#include "game/data/BattleFixData.h"

#include "game/data/GameParameterBlocks.h"
#include "game/data/QuestFixData.h"
#include "source/system/Random.h"

void CBtlSnFixData::Reset() {
    id = -1;
    displayOrder = fileNumber = 0;
    randomBattleId = dungeonId = -1;
    stageNumber = 0xFFFF;
    miniMapNumber = -1;
    music = endMusic = -1;
    guestFamilyIds[0] = guestFamilyIds[1] = -1;
    words11to12[0] = words11to12[1] = 0;
    pictures[0] = pictures[1] = 0;
    // With 0xFF the type is neither 4 nor 7, so a blank scenario never marks a dungeon.
    type = aiFlag = 0xFF;
    combatLevel = 0;
    environmentFlag = groupFlag = protagonistOnly = 0;
    specialMonsterRank = -1;
    displayByte = 0;
    questLink = -1;
}

void CBtlSnFixData::Serialize(CArchive& ar) {
    // The order is the stored layout, 38 bytes in all. questLink is left out because LinkQuests
    // derives it.
    SerializeFields(ar, id, displayOrder, fileNumber, randomBattleId, dungeonId, stageNumber, miniMapNumber, music, endMusic,
                    guestFamilyIds, words11to12, pictures, type, aiFlag, combatLevel, environmentFlag, groupFlag,
                    protagonistOnly, specialMonsterRank, displayByte);
}

// The files lie in two separate id ranges: number 249 gives 4893, while 250 gives 7309. Any other
// number falls back to the file of number 0.
std::uint32_t CBtlSnFixData::GetScenarioFileId() const {
    if (fileNumber >= 0 && fileNumber <= 249) return 4644u + static_cast<std::uint32_t>(fileNumber);
    if (fileNumber >= 250 && fileNumber <= 399) return 7059u + static_cast<std::uint32_t>(fileNumber);
    return 4644u;
}

std::int32_t CBtlSnFixData::GetScenarioGuestIndex(std::int32_t familyId) const {
    for (std::int32_t i = 0; i < 2; ++i)
        if (guestFamilyIds[i] == familyId) return i;
    return 2;
}

std::int32_t CBtlSnFixData::GetSpecialMonsterRate(std::int32_t monsterId) const {
    std::uint32_t base;
    // Each monster owns twelve consecutive words of block 1, one per rank. Monster 24 at rank 3
    // reads word 47; a rank past 11 would run into another monster's words.
    switch (monsterId) {
    case 24: base = 44; break;
    case 44: base = 56; break;
    case 54: base = 32; break;
    default: return 0;
    }
    if (specialMonsterRank < 0 || specialMonsterRank > 11) return 0;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(1, base + static_cast<std::uint32_t>(specialMonsterRank)) : 0;
}

std::int32_t CBtlSnFixData::RollSpecialMonster(std::int32_t partyBonus99) const {
    static constexpr std::int32_t kOrder[3] = {44, 24, 54};
    for (std::int32_t monster : kOrder) {
        const std::int32_t rate = GetSpecialMonsterRate(monster);
        // Integer division drops the fraction: a rate of 10 with a bonus of 25 gives 10 + 250 /
        // 100 = 12. A rate of 0 stays 0 whatever the bonus.
        const std::int32_t chance = rate + partyBonus99 * rate / 100;
        if (RandomChance(chance)) return monster;
    }
    return -1;
}

void CBattleEntryFixData::Reset() {
    id = scenarioId = unitId = -1;
    kind = -1;
    role = 0xFF;
    stance = mode = level = -1;
    byte11 = 0;
}

void CBattleEntryFixData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, scenarioId, unitId, kind, role, stance, mode, level, byte11);
}

CUnitKey CBattleEntryFixData::GetUnitKey() const {
    // Indexed by the stored kind, so the order must follow 0 family member, 1 enemy monster, 2
    // arms. The range check below keeps other kinds, such as the -1 set by Reset, from reading
    // past it.
    static constexpr std::uint8_t kKeyKind[3] = {CUnitKey::kFamilyMember, CUnitKey::kEnemyMonster, CUnitKey::kArms};
    if (kind < 0 || kind > 2) return CUnitKey{};
    return CUnitKey::Make(static_cast<std::uint16_t>(unitId), kKeyKind[kind]);
}

void CDungeonFixData::Reset() {
    mapX = mapY = 0;
    id = -1;
    byte5 = 0;
    flag6 = 0xFF;
    for (std::int8_t& n : neighbours) n = -1;
    byte11 = 0;
}

void CDungeonFixData::Serialize(CArchive& ar) { SerializeFields(ar, mapX, mapY, id, byte5, flag6, neighbours, byte11); }

// Old links aren't cleared here, so a scenario that no accepted quest names keeps the value it
// had.
void CAllBtlSnFixData::LinkQuests() {
    const CAllQuestFixData* quests = CAllQuestFixData::GetInstance();
    if (quests == nullptr) return;
    for (const CQuestFixData& q : *quests) {
        // Narrowing to a signed byte makes 0x80 to 0xFF negative, so a quest whose first
        // requirement is 0xFF is skipped.
        const auto requirement = static_cast<std::int8_t>(q.requirementIds[0]);
        if (q.id > 149 || requirement < 0 || q.battleScenarioId < 0 || q.battleScenarioId > 499) continue;
        const CBtlSnFixData* scenario = GetById(q.battleScenarioId);
        if (scenario == nullptr || scenario->id < 0 || scenario->id > 499) continue;
        // GetById gives only a const record, so the write goes through the id map to the record's
        // position. The range checks above keep the index valid.
        m_records[m_idMap[q.battleScenarioId]].questLink = q.id;
    }
}

// The result is true even when nothing matches; callers learn that from the entry count.
bool CAllBattleEntryFixData::CollectScenarioEntries(std::int32_t scenarioId) {
    m_scenarioEntryCount = 0;
    for (std::int32_t& id : m_scenarioEntryIds) id = 0;
    for (const CBattleEntryFixData& e : *this) {
        // As an unsigned byte a kind of -1 becomes 255, so one comparison rejects negative kinds
        // as well as those from 3 up.
        if (static_cast<std::uint8_t>(e.kind) >= 3 || e.scenarioId != scenarioId) continue;
        if (m_scenarioEntryCount == kMaxScenarioEntries) break;
        m_scenarioEntryIds[m_scenarioEntryCount++] = e.id;
    }
    return true;
}

const CBattleEntryFixData* CAllBattleEntryFixData::GetScenarioEntry(std::int32_t i) const {
    if (i < 0 || i >= m_scenarioEntryCount) return nullptr;
    // The list holds ids rather than pointers, so the record is looked up again on each call.
    return GetById(m_scenarioEntryIds[i]);
}

const CBattleEntryFixData* CAllBattleEntryFixData::FindScenarioEntryByKey(const CUnitKey& key) const {
    for (std::int32_t i = 0; i < m_scenarioEntryCount; ++i) {
        const CBattleEntryFixData* e = GetScenarioEntry(i);
        if (e == nullptr) continue;
        const CUnitKey k = e->GetUnitKey();
        // All three parts must agree; the same unit id under another kind or party slot is no
        // match.
        if (k.id == key.id && k.kind == key.kind && k.partySlot == key.partySlot) return e;
    }
    return nullptr;
}

CUnitKey CAllBattleEntryFixData::GetLeaderKey() const {
    for (std::int32_t i = 0; i < m_scenarioEntryCount; ++i) {
        const CBattleEntryFixData* e = GetScenarioEntry(i);
        if (e != nullptr && e->role == 1) return e->GetUnitKey();
    }
    return CUnitKey{};
}

// Returns the first match in table order, or null, without the 32-entry limit of the collected
// list.
const CBattleEntryFixData* CAllBattleEntryFixData::FindEntry(std::int32_t scenarioId, std::int8_t kind, std::int32_t unitId) const {
    for (const CBattleEntryFixData& e : *this)
        if (e.scenarioId == scenarioId && e.kind == kind && e.unitId == unitId) return &e;
    return nullptr;
}

const CBattleEntryFixData* CAllBattleEntryFixData::FindFamilyEntry(std::int32_t scenarioId, std::int32_t familyId) const {
    return FindEntry(scenarioId, 0, familyId);
}

const CBattleEntryFixData* CAllBattleEntryFixData::FindMonsterEntry(std::int32_t scenarioId, std::int32_t monsterId) const {
    return FindEntry(scenarioId, 1, monsterId);
}

void CAllDungeonFixData::FlagDungeonScenarios() {
    // Clearing comes first, so a repeated call drops stale marks and a missing scenario table
    // leaves none.
    for (std::uint32_t& w : scenarioMarks) w = 0;
    const CAllBtlSnFixData* scenarios = CAllBtlSnFixData::GetInstance();
    if (scenarios == nullptr) return;
    for (const CBtlSnFixData& s : *scenarios) {
        if (s.id < 0 || s.id > 499 || s.dungeonId < 0 || s.dungeonId > 49 || (s.type != 4 && s.type != 7)) continue;
        // Each word holds 32 dungeons: dungeon 37 sets bit 5 of word 1.
        scenarioMarks[s.dungeonId / 32] |= 1u << (s.dungeonId % 32);
    }
}

bool CAllDungeonFixData::HasDungeonScenario(std::int32_t dungeonId) const {
    // The unsigned cast turns a negative id into a huge one, and the test stops there before the
    // array is indexed.
    return static_cast<std::uint32_t>(dungeonId) < 50 && (scenarioMarks[dungeonId / 32] >> (dungeonId % 32) & 1u) != 0;
}

// The instances of the tables declared in the header.
template class IAllDataBase<CBtlSnFixData, std::int32_t, 500, 500>;
// The header's extern declarations suppress implicit instantiation elsewhere, so each table needs
// its definition here to link.
template class IAllDataBase<CBattleEntryFixData, std::int32_t, 3000, 3000>;
template class IAllDataBase<CDungeonFixData, std::int32_t, 50, 50>;
