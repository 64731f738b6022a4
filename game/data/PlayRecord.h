#pragma once
// The statistics part of a game-data block: save date, play time, per-monster counters,
// the collection screens' obtained and completed sets, counters and milestone bits.
#include <cstdint>

class CArchive;

struct CPlayRecord {
    static constexpr std::uint32_t kStoredSize = 9188;
    static constexpr std::uint32_t kMaxPlaySeconds = 3599999;
    static constexpr std::uint32_t kMaxDefeatCount = 9999;

    std::uint16_t saveYear;
    std::uint8_t saveMonth, saveDay, saveHour, saveMinute, saveSecond;
    std::uint8_t reserved7;
    std::uint32_t playSeconds;
    std::uint32_t counters[8];
    std::uint32_t defeatCounts[200];
    std::uint32_t allyCounts[200];
    std::uint8_t perMonsterBytes[200];
    std::uint32_t words1844[2];
    std::uint32_t weaponsObtained[7];
    std::uint32_t guardsObtained[2];
    std::uint32_t accessoriesObtained[4];
    std::uint32_t itemsObtained[5];
    std::uint32_t questsCompleted[4]; // quest ids 0..99
    // Trophies earned (the commendations available) and the trophy list's set (the
    // commendations received), bit n = trophy n.
    std::uint32_t words1940[2];
    std::uint32_t words1948[2];
    // Five monster ids that dropped each item (200 or more free).
    std::uint32_t monsterMemo[150][5];
    std::uint32_t flagWords[3]; // bits 0..69: the movies seen
    static constexpr std::uint32_t kMovieBits = 70;
    bool IsMovieSeen(std::uint32_t movie) const {
        return movie < kMovieBits && ((flagWords[movie / 32] >> (movie % 32)) & 1u) != 0;
    }
    void SetMovieSeen(std::uint32_t movie, bool seen) {
        if (movie >= kMovieBits) return;
        const std::uint32_t bit = 1u << (movie % 32);
        flagWords[movie / 32] = seen ? flagWords[movie / 32] | bit : flagWords[movie / 32] & ~bit;
    }
    std::uint32_t words4968[2]; // the notices seen, ids 0..49
    std::uint32_t words4976[16];
    // Bit (monster id * 2 + n): the monster's n-th listed item was found dropped.
    std::uint32_t dropFoundBits[13];
    std::uint16_t flags5092;
    std::uint16_t playTimeMilestones;
    std::uint16_t characterCounters[16];
    std::uint16_t characterValues[16];
    std::uint8_t smallCounters[13];
    std::uint8_t smallValues[13];
    std::uint8_t bytes5186[2];
    std::uint32_t monsterRegistry[7]; // bit = monster id 0..199
    std::uint32_t questsCompletedHigh[2]; // quest ids 100..149
    std::uint8_t reserved[3964];

    // New game: year 1900, 1 January, everything else 0 but the 150 x 5 table, which is
    // all ones.
    void Reset();
    void Serialize(CArchive& ar);
    bool IsValid() const;

    // Nothing changes when the clock cannot be read.
    void StampSaveTime();
    // Adds the whole seconds the main object's timer ran since its base, then takes a
    // new base.
    void AddPlayTime();
    std::int32_t GetPlayTimeBand() const;
    bool IsPlayTimeMilestoneSet() const;
    void SetPlayTimeMilestone();
    bool TestFlag0() const { return (flags5092 & 1u) != 0; }
    void SetFlag0() { flags5092 |= 1u; }

    std::uint16_t GetCharacterCounter(std::uint32_t i) const { return i < 16 ? characterCounters[i] : 0; }
    void AddCharacterCounter(std::uint32_t i, std::uint16_t n);
    std::uint16_t GetCharacterValue(std::uint32_t i) const { return i < 16 ? characterValues[i] : 0; }
    void SetCharacterValue(std::uint32_t i, std::uint16_t v) {
        if (i < 16) characterValues[i] = v;
    }
    std::uint8_t GetSmallCounter(std::uint32_t i) const { return i < 13 ? smallCounters[i] : 0; }
    void AddSmallCounter(std::uint32_t i, std::uint8_t n);
    std::uint8_t GetSmallValue(std::uint32_t i) const { return i < 13 ? smallValues[i] : 0; }
    void SetSmallValue(std::uint32_t i, std::uint8_t v) {
        if (i < 13) smallValues[i] = v;
    }

    // Obtained and completed bits; ids outside each set are ignored.
    void SetWeaponObtained(std::uint32_t id);
    void SetGuardObtained(std::uint32_t id);
    void SetAccessoryObtained(std::uint32_t id);
    void SetItemObtained(std::uint32_t id);
    void SetQuestCompleted(std::uint32_t id);
    bool IsWeaponObtained(std::uint32_t id) const;
    bool IsGuardObtained(std::uint32_t id) const;
    bool IsAccessoryObtained(std::uint32_t id) const;
    bool IsItemObtained(std::uint32_t id) const;
    // The monsters a story battle recorded as met; ids past 199 are ignored.
    void SetMonsterRegistered(std::uint32_t id);
    bool IsMonsterRegistered(std::uint32_t id) const;
    bool IsQuestCompleted(std::uint32_t id) const;

    // The two 200-counter groups, each counter 0..9999. Increment has no upper clamp
    // and the ally group takes it for 0..4 only; Add and Set clamp; other indices are
    // ignored and read 0.
    void IncrementDefeatCount(std::int32_t i);
    void AddDefeatCount(std::int32_t i, std::int32_t amount);
    void SetDefeatCount(std::int32_t i, std::int32_t value);
    std::uint32_t GetDefeatCount(std::int32_t i) const;
    void IncrementAllyCount(std::int32_t i);
    void AddAllyCount(std::int32_t i, std::int32_t amount);
    void SetAllyCount(std::int32_t i, std::int32_t value);
    std::uint32_t GetAllyCount(std::int32_t i) const;

    // The four totals the trophy checkers watch: counters 0 and 1 capped at
    // 99,999,999, counters 4 and 5 at 9,999. An amount of 1 or more adds, caps and asks
    // the trophy manager to look again every time; less changes nothing. The new total.
    enum Total : std::uint32_t { kTotalFirst, kTotalSecond, kTotalThird, kTotalFourth };
    std::uint32_t AddTotal(Total which, std::int32_t amount);
    std::uint32_t GetTotal(Total which) const;

    std::uint32_t GetMonsterMemoDefeatCount(std::uint32_t memo) const;
    std::uint32_t GetMonsterMemoAllyCount(std::uint32_t memo) const;
    // 0xFFFFFFFF when the sum passes 32 bits.
    std::uint32_t GetTotalDefeats() const;
    std::uint32_t GetTotalAllies() const;

    std::int32_t CountDefeatedMemos() const;
    std::int32_t CountAlliedMemos() const;
    std::int32_t CountWeaponsObtained() const;
    std::int32_t CountGuardsObtained() const;
    std::int32_t CountAccessoriesObtained() const;
    std::int32_t CountItemsObtained() const;
    std::int32_t CountQuestsCompleted() const;

    float GetMonsterDefeatRate() const;
    float GetMonsterAllyRate() const;
    float GetEquipmentRate() const;
    float GetAccessoryRate() const;
    float GetItemRate() const;
    float GetQuestCompletionPercent() const;
};

// count / total in percent, at least 1 when anything counts, at most 100; 0 over a
// total of 0.
float CollectionRate(std::int32_t count, std::int32_t total);

// The play record of the current game-data block; null without one.
CPlayRecord* GetPlayRecordBlock();
