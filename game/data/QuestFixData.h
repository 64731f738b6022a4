#pragma once
// Quests, their requirements, mails, trophies and the monster catalogue entries.
#include "game/data/FixTable.h"

#include <cstdint>

struct CQuestFixData {
    static constexpr std::uint32_t kStoredSize = 14;
    std::uint16_t id;
    std::uint16_t sortOrder;
    std::int16_t rewardTableId;     // -1 none
    std::int16_t rewardMailId;      // -1 none
    std::int16_t battleScenarioId;  // -1 none
    std::int8_t recommendedLevel;
    std::uint8_t requirementIds[2]; // 128 or more: none
    std::uint8_t byte13;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // A quest without a first requirement cannot be offered.
    bool IsAccepted() const { return requirementIds[0] < 128; }
    // The level the counter warns below, held within 1..99 (a negative byte reads 1);
    // answers out.
    std::int16_t* GetRecommendedLevel(std::int16_t* out) const;
};

struct CRequirementFixData {
    static constexpr std::uint32_t kStoredSize = 18;
    static constexpr std::uint32_t kParameterCount = 8;
    std::int16_t parameters[kParameterCount];
    std::uint8_t id;
    std::uint8_t kind;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    bool IsAccepted() const { return kind <= 16; }

    // What a quest's requirement entry counts (target) and how many it needs, by the
    // record's kind. Both 0 and false for kind 1, a kind above 16 or a parameter out of
    // the range its kind allows.
    bool GetTargetAndNeeded(std::uint32_t* target, std::uint32_t* needed) const;
    // A draw from lo = p[i], hi = p[i+1] in steps of p[i+2]: lo, lo + step, ...;
    // lo itself when the step is 0. Parameters outside 0..7 read as -1.
    std::int32_t RollParameter(std::int32_t i) const;
};

struct CRequirementPatternFixData {
    static constexpr std::uint32_t kStoredSize = 10;
    std::uint8_t id;
    std::uint8_t bytes[8];
    std::uint8_t byte9;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

struct CMailFixData {
    static constexpr std::uint32_t kStoredSize = 8;
    std::uint16_t id;
    std::uint16_t word1;
    std::int16_t attachmentRewardId; // -1: no attachment
    std::int8_t senderPersonalId;
    std::uint8_t byte7;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

struct CTrophyFixData {
    static constexpr std::uint32_t kStoredSize = 4;
    std::uint8_t id;
    std::int8_t boardPosition;
    std::uint8_t secret;
    std::int8_t commendation;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

// Catalogue entries carry no id: they file under id 0 and are addressed by index.
struct CMonsterMemoFixData {
    static constexpr std::uint32_t kStoredSize = 18;
    std::int16_t monsterId;
    std::uint16_t word1;
    std::uint16_t words2to4[3];
    std::int16_t moreMonsterIds[3]; // -1 none
    std::uint8_t counted;
    std::uint8_t byte17;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return 0; }
};

OVT_FIX_TABLE(CAllQuestFixData, CQuestFixData, 150, 150);
OVT_FIX_TABLE(CAllRequirementFixData, CRequirementFixData, 128, 128);
OVT_FIX_TABLE(CAllRequirementPatternFixData, CRequirementPatternFixData, 17, 17);
OVT_FIX_TABLE(CAllMailFixData, CMailFixData, 200, 200);
OVT_FIX_TABLE(CAllTrophyFixData, CTrophyFixData, 50, 50);

extern template class IAllDataBase<CMonsterMemoFixData, std::int32_t, 128, 128>;
class CAllMonsterMemoFixData final : public IAllDataBase<CMonsterMemoFixData, std::int32_t, 128, 128>,
                                     public ISingleton<CAllMonsterMemoFixData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CMonsterMemoFixData, std::int32_t, 128, 128>::Exists;
public:
    const char* GetName() const override { return "CAllMonsterMemoFixData"; }

    // Index of the first loaded entry naming the monster in any of its four slots; -1.
    std::int32_t FindMonsterEntry(std::int32_t monsterId) const;
    // Entries whose first monster is not excluded (or is no valid monster id); the
    // catalogue's collection rate divides by it.
    void CountCollectableEntries();
    std::int32_t GetCollectableCount() const { return m_collectableCount; }

private:
    std::int32_t m_collectableCount = 0;
};
