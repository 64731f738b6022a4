#pragma once
// Random battles (candidate monsters in weighted groups and the reward spots) and the
// two challenge tables, which are created with the others but never filled.
#include "game/data/FixTable.h"

#include <cstdint>

struct CRandomBattleFixData {
    static constexpr std::uint32_t kStoredSize = 50;
    static constexpr std::int32_t kSlots = 15;
    static constexpr std::int32_t kGroups = 5;
    std::int16_t id;
    std::int16_t candidates[kSlots];
    std::int16_t rewardTables[4];
    std::int8_t groupSizes[kGroups];
    std::uint8_t spotCounts[4];
    std::uint8_t byte49;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    // Monster of candidate slot i; -1 outside the slots.
    std::int32_t GetCandidate(std::int32_t slot) const;
    std::int32_t GetCandidateCount() const;
    // Appends the candidates while the list has room; answers the candidate count.
    std::int32_t CollectCandidates(std::int32_t* list, std::int32_t capacity, std::int32_t* size) const;
    // Draws a monster of group 0..4, lowering the weight of members whose AI class has
    // a unit limit; -1 for an empty or unknown group or a missed draw.
    std::int32_t PickMonster(std::int32_t group) const;
};

struct CChallengeFixData {
    static constexpr std::uint32_t kStoredSize = 22;
    std::int16_t id;
    std::uint16_t word1;
    std::uint16_t word2;
    std::uint16_t words3to4[2];
    std::int16_t values[3];
    std::uint8_t byte16;
    std::uint8_t byte17;
    std::int8_t bytes[3];
    std::uint8_t byte21;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t GetValue(std::int32_t k) const { return k >= 0 && k < 3 ? values[k] : 0; }
    std::int32_t GetByte(std::int32_t k) const { return k >= 0 && k < 3 ? bytes[k] : 0; }
};

// Rows numbered in the order they are accepted; the number is not stored.
struct CChallengeSettingFixData {
    static constexpr std::uint32_t kStoredSize = 50;
    std::int32_t rowId;
    std::int16_t scenarioId;
    std::int16_t key2;
    std::uint16_t words2to23[22];
    std::uint8_t byte48;
    std::uint8_t byte49;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return rowId; }
    bool IsAccepted() const { return scenarioId >= 0 && scenarioId <= 499; }
};

OVT_FIX_TABLE(CAllRandomBattleFixData, CRandomBattleFixData, 100, 100);
OVT_FIX_TABLE(CAllChallengeFixData, CChallengeFixData, 50, 500);

extern template class IAllDataBase<CChallengeSettingFixData, std::int32_t, 800, 800>;
class CAllChallengeSettingFixData final : public IAllDataBase<CChallengeSettingFixData, std::int32_t, 800, 800>,
                                          public ISingleton<CAllChallengeSettingFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CChallengeSettingFixData, std::int32_t, 800, 800>::Exists;
public:
    const char* GetName() const override { return "CAllChallengeSettingFixData"; }
    void OnRecordRead(CChallengeSettingFixData& record) override { record.rowId = m_count; }
    const CChallengeSettingFixData* FindSetting(std::int32_t scenarioId, std::int32_t key2) const;
};
