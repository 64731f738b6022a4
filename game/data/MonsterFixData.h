#pragma once
// Monsters as enemies and in their allied form, and the attachment sets and parts
// that units wear or hold.
#include "game/data/FixTable.h"

#include <cstdint>

struct CMonsterData {
    static constexpr std::uint32_t kStoredSize = 80;
    std::uint32_t maxHp;
    std::int16_t id;
    std::uint16_t word3;
    std::int16_t words[31]; // words 4..34 (offsets 8..68); Word(n) reads word n
    std::int16_t baseMonsterId;
    std::int8_t bytes72to74[3];
    std::uint8_t bytes75to79[5];

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    std::int32_t Word(std::uint32_t n) const { return n >= 4 && n <= 34 ? words[n - 4] : 0; }
    std::int32_t GetRewardTableId(std::uint32_t i) const { return i < 2 ? Word(23 + i) : -1; }
    std::int32_t GetAlgoTypeId() const { return Word(27); }
    std::int32_t GetPersonalId() const { return Word(32); }
    // Stat words 4..9, 16..18 and 20 are read within 0..9,999.
    std::int32_t GetClampedStat(std::uint32_t n) const;
};

struct CAllyMonsterData {
    static constexpr std::uint32_t kStoredSize = 32;
    std::uint32_t maxHp;
    std::int16_t id;
    std::int16_t itemId; // the item model the monster carries (0..99); -1 none
    std::int16_t stats[3]; // stand in for the monster's stat words 16..18
    std::int16_t word7;
    std::int16_t words8to11[4];
    std::int16_t word12;
    std::int8_t category;
    std::uint8_t byte27;
    std::int8_t byte28;
    std::uint8_t bytes29to31[3];

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

struct CBukataData {
    static constexpr std::uint32_t kStoredSize = 9;
    static constexpr std::uint32_t kEntries = 4;
    std::uint8_t id;
    // Stored interleaved: part id i, key i.
    std::uint8_t partIds[kEntries]; // 255 empty
    std::uint8_t keys[kEntries];    // 255 none

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // Part id of the first entry with the key; 255 when none has it.
    std::uint8_t FindPartsByKey(std::int32_t key) const;
    // Entry i's part and key; 255 and 255 for an index above 3.
    std::uint8_t GetPartId(std::uint32_t entry) const { return entry < kEntries ? partIds[entry] : 255; }
    std::uint8_t GetKey(std::uint32_t entry) const { return entry < kEntries ? keys[entry] : 255; }
};

struct CBukataPartsData {
    static constexpr std::uint32_t kStoredSize = 18;
    static constexpr std::uint8_t kWearerModel = 0x04;
    std::uint16_t words[6];
    std::uint8_t id;
    std::uint8_t flags;
    std::uint8_t kind;
    std::uint8_t byte15;
    std::uint8_t modelIndex; // 0..3: the held weapon's model id of that index
    std::uint8_t byte17;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

OVT_FIX_TABLE(CAllMonsterData, CMonsterData, 200, 200);
OVT_FIX_TABLE(CAllBukataData, CBukataData, 255, 255);
OVT_FIX_TABLE(CAllBukataPartsData, CBukataPartsData, 255, 255);

extern template class IAllDataBase<CAllyMonsterData, std::int32_t, 200, 200>;
class CAllAllyMonsterData final : public IAllDataBase<CAllyMonsterData, std::int32_t, 200, 200>, public ISingleton<CAllAllyMonsterData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CAllyMonsterData, std::int32_t, 200, 200>::Exists;
public:
    const char* GetName() const override { return "CAllAllyMonsterData"; }
    // Counts the loaded records with an id below 200: the total of the allied-monster rate.
    void CountEntries();

    std::uint32_t validCount = 0;
};

// A monster record's experience (word 21) and money (word 22) as defeating it hands
// them out; a negative word or a missing record reads 0.
std::int32_t GetMonsterExp(std::int32_t monsterId);
std::int32_t GetMonsterGold(std::int32_t monsterId);

// The monster's base monster (its field sign-extended, so none is 0xFFFFFFFF); the id
// itself when it is above 199 or has no record.
std::uint32_t ResolveMonsterBaseId(std::uint32_t monsterId);
