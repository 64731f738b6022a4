#pragma once
// Battle scenarios, the units that take part in them, and the world map's dungeons.
#include "game/data/FixTable.h"
#include "game/data/UnitKey.h"

#include <cstdint>

// Scenarios 0 and 1 are the camp's own, the non-combat scene the story rests in between
// battles (the church saves the adventure under one of them).
inline bool IsCampScenarioId(std::int32_t scenario) { return scenario == 0 || scenario == 1; }

struct CBtlSnFixData {
    static constexpr std::uint32_t kStoredSize = 38;
    std::int16_t id;
    std::int16_t displayOrder;
    std::int16_t fileNumber;
    std::int16_t randomBattleId;
    std::int16_t dungeonId;
    std::uint16_t stageNumber;
    // The mini-map's stage-map number (-1 none).
    std::int16_t miniMapNumber;
    std::int16_t music;
    std::int16_t endMusic;
    // The family ids the scenario seats in guest slots 0 and 1 (-1 none).
    std::int16_t guestFamilyIds[2];
    std::uint16_t words11to12[2];
    std::int16_t pictures[2];
    std::uint8_t type;
    std::uint8_t aiFlag;
    std::int8_t combatLevel;
    std::uint8_t environmentFlag;
    std::uint8_t groupFlag;
    std::uint8_t protagonistOnly;
    std::int8_t specialMonsterRank; // 0..11
    // 1: the scenario's start shows its picture card even without picture numbers.
    std::uint8_t displayByte;
    // Not stored: the quest that uses the scenario, set after loading.
    std::int32_t questLink;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    // The resource id of the scenario's own file.
    std::uint32_t GetScenarioFileId() const;
    // The guest slot (0 or 1) the scenario gives a family member; 2 when it lists none.
    std::int32_t GetScenarioGuestIndex(std::int32_t familyId) const;
    // The chance in percent that special monster 24, 44 or 54 joins; 0 otherwise.
    std::int32_t GetSpecialMonsterRate(std::int32_t monsterId) const;
    bool HasSpecialMonster(std::int32_t monsterId) const { return GetSpecialMonsterRate(monsterId) > 0; }
    // Draws monsters 44, 24 and 54 in turn, each with its rate raised by the party's
    // whole bonus of type 99 in percent; the first that succeeds, or -1.
    std::int32_t RollSpecialMonster(std::int32_t partyBonus99) const;
};

struct CBattleEntryFixData {
    static constexpr std::uint32_t kStoredSize = 12;
    std::int16_t id;
    std::int16_t scenarioId;
    std::int16_t unitId;
    std::int8_t kind; // 0 family member, 1 enemy monster, 2 arms
    std::uint8_t role;
    std::int8_t stance;
    std::int8_t mode;
    std::int8_t level;
    std::uint8_t byte11;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return static_cast<std::uint16_t>(id); }
    bool IsAccepted() const { return kind >= 0 && kind <= 2; }
    CUnitKey GetUnitKey() const;
};

struct CDungeonFixData {
    static constexpr std::uint32_t kStoredSize = 12;
    std::uint16_t mapX;
    std::uint16_t mapY;
    std::int8_t id;
    std::uint8_t byte5;
    std::uint8_t flag6;
    std::int8_t neighbours[4]; // -1 none
    std::uint8_t byte11;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

extern template class IAllDataBase<CBtlSnFixData, std::int32_t, 500, 500>;
class CAllBtlSnFixData final : public IAllDataBase<CBtlSnFixData, std::int32_t, 500, 500>, public ISingleton<CAllBtlSnFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CBtlSnFixData, std::int32_t, 500, 500>::Exists;
public:
    const char* GetName() const override { return "CAllBtlSnFixData"; }
    // Gives each scenario the last quest (in quest-table order) that names it.
    void LinkQuests();
};

extern template class IAllDataBase<CBattleEntryFixData, std::int32_t, 3000, 3000>;
class CAllBattleEntryFixData final : public IAllDataBase<CBattleEntryFixData, std::int32_t, 3000, 3000>,
                                     public ISingleton<CAllBattleEntryFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CBattleEntryFixData, std::int32_t, 3000, 3000>::Exists;
public:
    static constexpr std::int32_t kMaxScenarioEntries = 32;

    const char* GetName() const override { return "CAllBattleEntryFixData"; }
    // Collects the first 32 entries of the scenario in load order.
    bool CollectScenarioEntries(std::int32_t scenarioId);
    std::int32_t GetScenarioEntryCount() const { return m_scenarioEntryCount; }
    const CBattleEntryFixData* GetScenarioEntry(std::int32_t i) const;
    const CBattleEntryFixData* FindScenarioEntryByKey(const CUnitKey& key) const;
    // The key of the first collected leader (role 1), or the empty key.
    CUnitKey GetLeaderKey() const;
    const CBattleEntryFixData* FindFamilyEntry(std::int32_t scenarioId, std::int32_t familyId) const;
    const CBattleEntryFixData* FindMonsterEntry(std::int32_t scenarioId, std::int32_t monsterId) const;

private:
    const CBattleEntryFixData* FindEntry(std::int32_t scenarioId, std::int8_t kind, std::int32_t unitId) const;

    std::int32_t m_scenarioEntryCount = 0;
    std::int32_t m_scenarioEntryIds[kMaxScenarioEntries] = {};
};

extern template class IAllDataBase<CDungeonFixData, std::int32_t, 50, 50>;
class CAllDungeonFixData final : public IAllDataBase<CDungeonFixData, std::int32_t, 50, 50>, public ISingleton<CAllDungeonFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CDungeonFixData, std::int32_t, 50, 50>::Exists;
public:
    const char* GetName() const override { return "CAllDungeonFixData"; }
    // Marks every dungeon that holds a scenario of a dungeon type (4 or 7).
    void FlagDungeonScenarios();
    bool HasDungeonScenario(std::int32_t dungeonId) const;

    std::uint32_t scenarioMarks[50] = {};
};
