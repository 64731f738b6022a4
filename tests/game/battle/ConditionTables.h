/*
 * Condition and Type build records in memory, which a test adjusts and passes to Load. Load writes
 * them out as stored bytes and reads those into the global tables, then sets up personal slot 0.
 * CPlainUnitType answers 0 for its personal ids, which ties a unit to that slot and so to the
 * remaps given to Load. The tables are global, so they stay filled until the next Load or until
 * Unload.
 */
#pragma once
// The condition tables a condition test runs on: condition records, their types and
// the personal record (id 0) the units' types name, with its remap entries. Records
// start from their defaults: no effect kind, no end, no ticks.
#include "game/data/ConditionFixData.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"
#include "game/data/UnitKey.h"
#include "game/data/Archive.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace conditiontables {

// A unit type naming personal record 0, with optional bonus values.
class CPlainUnitType final : public CUnitType {
public:
    explicit CPlainUnitType(CUnitKey key = CUnitKey{}) : m_key(key) {}
    std::uint32_t GetPersonalId() const override { return 0; }
    std::uint32_t GetPersonalFamilyId() const override { return 0; }
    const CUnitKey& GetKey() const override { return m_key; }
    // The argument is ignored: every request gets the same pointer, null until a test sets
    // m_bonuses. The object pointed to is not owned here and has to outlive the type.
    const CBonusValues* GetBonusValues(std::uint32_t) const override { return m_bonuses; }
    const CBonusValues* m_bonuses = nullptr;

private:
    CUnitKey m_key;
};

inline CConditionData Condition(std::int16_t id, std::uint16_t type, std::int8_t kind = -1) {
    CConditionData record{};
    record.Reset();
    record.id = id;
    record.typeId = type;
    record.kind = kind;
    record.word2 = 0xFFFF; // no end
    record.word3 = 0;      // no ticks
    for (std::uint16_t& param : record.params) param = 0;
    record.priority = 0;
    record.byte31 = record.byte32 = 0xFF; // no messages
    return record;
}

// The cleanseFlags argument is stored in the record's targetFlags.
inline CConditionTypeData Type(std::int8_t id, std::uint8_t stackFlags = 0, std::uint8_t cleanseFlags = 0) {
    CConditionTypeData record{};
    record.Reset();
    record.id = id;
    record.stackFlags = stackFlags;
    record.targetFlags = cleanseFlags;
    record.attachIndexes[0] = record.attachIndexes[1] = -1;
    record.resistMode = 0;
    return record;
}

struct SRemap {
    std::uint16_t from;
    std::int16_t to;
    std::uint8_t chance;
};

// Fills the tables (created when absent); false when a table refuses its bytes.
inline bool Load(const std::vector<CConditionData>& conditions, const std::vector<CConditionTypeData>& types,
                 const std::vector<SRemap>& remaps = {}) {
    if (CAllConditionData::GetInstance() == nullptr) CAllConditionData::Create();
    if (CAllConditionTypeData::GetInstance() == nullptr) CAllConditionTypeData::Create();
    if (CAllPersonalData::GetInstance() == nullptr) CAllPersonalData::Create();
    fixtures::Bytes all;
    for (const CConditionData& record : conditions) fixtures::Append(all, fixtures::WriteRecord(record));
    // A failure here returns before the type table and personal slot 0 are filled, so after false
    // the three tables may not match one another.
    if (!fixtures::ReadInto(*CAllConditionData::GetInstance(), all)) return false;
    fixtures::Bytes typeBytes;
    for (const CConditionTypeData& record : types) fixtures::Append(typeBytes, fixtures::WriteRecord(record));
    if (!fixtures::ReadInto(*CAllConditionTypeData::GetInstance(), typeBytes)) return false;
    CPersonalData* personal = CAllPersonalData::GetInstance()->TakeSlot(0);
    if (personal == nullptr) return false;
    personal->Reset();
    personal->personalId = 0;
    // Without remaps, conditionChange stays as Reset left it.
    if (remaps.empty()) return true;
    std::vector<std::uint8_t> bytes;
    std::uint8_t index = 0;
    for (const SRemap& remap : remaps) {
        // Six bytes per entry: from and to with the low byte first, then a running index, then the
        // chance. A first remap {300, -1, 50} becomes 2C 01 FF FF 00 32. The index is one byte, so
        // it returns to 0 after 256 entries.
        const std::uint8_t entry[6] = {static_cast<std::uint8_t>(remap.from), static_cast<std::uint8_t>(remap.from >> 8),
                                       static_cast<std::uint8_t>(remap.to),
                                       static_cast<std::uint8_t>(static_cast<std::uint16_t>(remap.to) >> 8), index++,
                                       remap.chance};
        bytes.insert(bytes.end(), entry, entry + 6);
    }
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    return personal->conditionChange.ReadAll(ar, false);
}

// Destroys in the reverse of the order in which Load creates.
inline void Unload() {
    CAllPersonalData::Destroy();
    CAllConditionTypeData::Destroy();
    CAllConditionData::Destroy();
}

} // namespace conditiontables
