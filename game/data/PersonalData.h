#pragma once
// Personal data of the units of a battle: six small tables describing the parts of a
// unit's model (attachments, switches, joints, parts parameters, model parts, condition
// changes), up to 32 units at a time, loaded on demand from a personal and a family
// container per unit.
#include "engine/math/MathTypes.h"
#include "game/data/ContainerSource.h"
#include "game/data/FixTable.h"

#include <cstdint>

struct CUnitKey;

struct CConditionChangeData {
    static constexpr std::uint32_t kStoredSize = 6;
    std::uint16_t conditionId;
    std::int16_t value;
    std::uint8_t byte4;
    std::uint8_t chance; // percent

    void Reset();
    void Serialize(CArchive& ar);
    // The record's own id is byte 4; the condition it changes (offset 0) may be any
    // condition, 64 and above included.
    std::int32_t Id() const { return byte4; }
};

struct CModelPartsData {
    static constexpr std::uint32_t kStoredSize = 6;
    std::uint16_t id;
    std::uint16_t word1;
    std::uint8_t byte4;
    std::uint8_t byte5;

    void Reset();
    void Serialize(CArchive& ar);
    // The id is the 16-bit word at byte 4.
    std::int32_t Id() const { return byte4 | (byte5 << 8); }
};

struct CPartsParamData {
    static constexpr std::uint32_t kStoredSize = 8;
    std::uint16_t id;
    std::uint8_t byte2;
    std::uint8_t byte3;
    std::uint32_t value;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return byte2; }
};

// What a joint record hands to the actor's joint set-up.
struct JointSetup {
    std::uint8_t kind;
    Vector4 origin;
    Vector4 second;
    Vector4 third;
    std::uint8_t byte36;
    std::uint8_t byte37;
};

// A joint's id is byte 32; a record whose byte 33 is 255 is an empty slot of the data
// and is not taken in, so the joints after it keep their places.
struct CJointData {
    static constexpr std::uint32_t kStoredSize = 38;
    std::int16_t fields[15]; // vectors 0..2, 3..5, 9..11, 12..14; angles 6..8 in degrees
    std::uint8_t flagBits;
    std::uint8_t bytes31to35[5];
    std::uint8_t byte36;
    std::uint8_t byte37;

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return bytes31to35[1]; }
    bool IsAccepted() const { return bytes31to35[2] != 0xFF; }

    // The vector of fields 3k..3k+2 (k = 0, 1, 3, 4), w = 1.
    Vector4 GetVector(std::uint32_t k) const;
    // Fields 6..8 in radians, w = 1.
    Vector4 GetAngles() const;
    std::uint32_t GetFlagMask() const;
    // The joint axis code of the (n+1)-th lowest set flag bit; -1 without one (or bit 0).
    std::int32_t GetAxisCode(std::uint32_t n) const;
    std::int32_t CountFlags() const;
    bool IsKind3() const { return bytes31to35[3] == 3; }
    void FillJointSetup(JointSetup* out) const;
};

struct CAttachData {
    static constexpr std::uint32_t kStoredSize = 28;
    std::uint16_t id;
    std::uint16_t effectNumber; // within its effect-resource category
    std::uint16_t word2;
    std::int16_t position[3];
    std::int16_t angles[3]; // degrees
    std::uint8_t effectCategory;
    std::uint8_t soundCategory;
    std::uint8_t soundIndex;
    std::uint8_t bytes21to22[2];
    std::int8_t scale[3]; // tenths, signed: a negative one mirrors the effect
    std::uint8_t bytes26to27[2];

    void Reset();
    // Reading and writing alike announce the record's effect resource as needed.
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }

    std::uint32_t GetEffectResourceIndex() const;
    std::uint32_t GetSoundId() const;
    Vector4 GetPosition() const;
    Vector4 GetRotation() const;
    Vector4 GetScale() const;
};

struct CSwitchData {
    static constexpr std::uint32_t kStoredSize = 28;
    std::uint16_t id;
    std::int16_t words1to4[4];
    std::int16_t words5to10[6]; // word 5: the attach index
    std::uint8_t byte22;
    std::uint8_t byte23;
    std::uint8_t byte24;
    std::uint8_t bytes25to26[2];
    std::uint8_t kind;
    std::uint16_t attachBase; // not stored: where this record's attachments start

    void Reset();
    void Serialize(CArchive& ar);
    // The id is byte 22, which the loader renumbers after the switches read before.
    std::int32_t Id() const { return byte22; }

    bool IsKind1() const { return kind == 1; }
    bool IsKind0Or2() const { return kind == 0 || kind == 2; }
    std::int32_t GetAttachIndexIfKind1() const { return IsKind1() ? words5to10[0] : -1; }
    // attach base + word 5 for kinds 0 and 2; 255 otherwise.
    std::int32_t GetAttachIndex() const { return IsKind0Or2() ? attachBase + words5to10[0] : 255; }
    // The attach record of the actor's personal data this switch names; null when any
    // step is missing.
    const CAttachData* ResolveAttach(const CUnitKey& actor) const;
};

extern template class IAllDataBase<CConditionChangeData, std::int32_t, 64, 64>;
class CAllConditionChangeData final : public IAllDataBase<CConditionChangeData, std::int32_t, 64, 64> {
public:
    const char* GetName() const override { return "CAllConditionChangeData"; }
};

extern template class IAllDataBase<CJointData, std::int32_t, 64, 64>;
class CAllJointData final : public IAllDataBase<CJointData, std::int32_t, 64, 64> {
public:
    const char* GetName() const override { return "CAllJointData"; }
};

extern template class IAllDataBase<CPartsParamData, std::int32_t, 64, 64>;
class CAllPartsParamData final : public IAllDataBase<CPartsParamData, std::int32_t, 64, 64> {
public:
    const char* GetName() const override { return "CAllPartsParamData"; }
};

extern template class IAllDataBase<CAttachData, std::int32_t, 128, 128>;
class CAllAttachData final : public IAllDataBase<CAttachData, std::int32_t, 128, 128> {
public:
    const char* GetName() const override { return "CAllAttachData"; }
    // Records from index `from` on: their ids move up by `add`.
    void OffsetIds(std::int32_t from, std::int32_t add);
};

extern template class IAllDataBase<CSwitchData, std::int32_t, 64, 64>;
class CAllSwitchData final : public IAllDataBase<CSwitchData, std::int32_t, 64, 64> {
public:
    const char* GetName() const override { return "CAllSwitchData"; }
    // Records from index `from` on: attach base set, byte 22 (the id) moved up by
    // `add`; the id map follows.
    void Rebase(std::int32_t from, std::uint16_t attachBase, std::uint8_t add);
};

extern template class IAllDataBase<CModelPartsData, std::int32_t, 64, 64>;
using CAllModelPartsData = IAllDataBase<CModelPartsData, std::int32_t, 64, 64>;

// The small per-unit part lists that the actor layer reads by index. Each list keeps
// its own count; an index at or past it is "no such entry".
struct SPersonalPrimitive {
    std::uint8_t flags; // bit 1: a pushing primitive; bit 2: the second flag
    std::int16_t value;
};

struct SPersonalBodyPart {
    std::uint8_t level;
    std::int32_t damagePercent; // 100 normal, above a weak point, below a resistant part
};

struct SPersonalBodyPoint {
    std::uint8_t kind;
    std::uint8_t flags;
    std::int16_t radius;
    std::int16_t height;
};

struct SAttachJointSlot {
    static constexpr std::uint8_t kNoJoint = 255;
    std::uint8_t joint;
    std::int16_t offset[3];
};

struct SAttachEntry {
    std::uint8_t group;
    std::uint8_t placementKind;
    std::uint8_t flagByte;
    SAttachJointSlot slots[3];
    std::int16_t angles[3]; // whole degrees
};

struct SAttachPoint {
    std::int16_t offset[3];
    std::uint8_t joint;
};

struct SPartShape {
    std::uint8_t kind;
    std::int16_t sizes[3];
};

template <typename T, std::uint32_t N>
struct PersonalList {
    static constexpr std::uint32_t kCapacity = N;
    T entries[N];
    std::uint32_t count;

    void Clear() { count = 0; }
    // False when the list is full.
    bool Add(const T& entry) {
        if (count >= N) return false;
        entries[count++] = entry;
        return true;
    }
    const T* At(std::int64_t index) const {
        return index >= 0 && index < static_cast<std::int64_t>(count) ? &entries[index] : nullptr;
    }
};

struct CPersonalData {
    // Not read as a table: the two ids are all a stream of it holds.
    static constexpr std::uint32_t kStoredSize = 8;
    std::uint32_t personalId;
    std::uint32_t familyId;
    CAllConditionChangeData conditionChange;
    CAllJointData joint;
    CAllPartsParamData partsParam;
    CAllAttachData attach;
    CAllSwitchData switches;
    CAllModelPartsData modelParts;
    PersonalList<SPersonalPrimitive, 32> primitives; // by primitive kind
    PersonalList<SPersonalBodyPart, 32> bodyParts;
    PersonalList<SPersonalBodyPoint, 16> bodyPoints;
    PersonalList<SAttachEntry, 32> attachEntries;
    PersonalList<SAttachPoint, 16> attachPoints; // by part index
    PersonalList<SPartShape, 16> partShapes;     // by part index

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return static_cast<std::int32_t>(personalId); }
};

// Filled record by record by LoadPersonalData, never read whole.
extern template class IAllDataBase<CPersonalData, std::int32_t, 32, 150>;
class CAllPersonalData final : public IAllDataBase<CPersonalData, std::int32_t, 32, 150>, public ISingleton<CAllPersonalData> {
public:
    // The table's own Exists(id), not the singleton's Exists().
    using IAllDataBase<CPersonalData, std::int32_t, 32, 150>::Exists;
public:
    const char* GetName() const override { return "CAllPersonalData"; }
    // The stored size of one whole record as the generic table path reads it.
    static constexpr std::uint32_t kRecordBytes = 11112;
    // A whole-table read fills nothing: the generic path has no reader for the parts,
    // so each record stays empty (id -1) and is skipped; the tables are filled unit by
    // unit through LoadPersonalData. A size that is no whole number of records fails.
    bool ReadAll(CArchive& ar, bool append) override;
    virtual bool IsStreamable() const { return false; }

    // The slot of the personal id: its record, or a new one at the end (null when full).
    CPersonalData* TakeSlot(std::uint32_t personalId);
};

// Archive entries of a unit's two containers; kNoEntry for ids without one.
inline constexpr std::uint32_t kNoPersonalEntry = 0xFFFFFFFFu;
std::uint32_t PersonalContainerId(std::uint32_t personalId);
std::uint32_t FamilyContainerId(std::uint32_t familyId);

// Loads (or reloads) the personal data of one unit. False, with no slot taken, when the
// table is full, an id has no container, a container cannot be read, or the personal
// container does not hold exactly 5 sub-files and the family one exactly 4.
bool LoadPersonalData(CAllPersonalData& table, std::uint32_t personalId, std::uint32_t familyId,
                      ContainerLoader load = LoadArchiveContainer);
// Empties the table, then loads every distinct personal id of the battle's unit types
// in the manager's order. False when any of them failed.
bool LoadPersonalDataForBattle(CAllPersonalData& table, ContainerLoader load = LoadArchiveContainer);

const CPersonalData* GetPersonalDataByActorIndex(std::uint32_t actorIndex);
const CPersonalData* GetPersonalDataOfActor(const CUnitKey& actor);

// The flag set of an attachment entry: bit 5 from bit 3 of its flag byte (the entries
// that one-shot-per-point volleys use).
std::uint32_t GetAttachEntryFlags(const SAttachEntry& entry);
// The three joint slots' joints and offsets (w 1); the number of slots whose joint is
// not 255 (the users take slots 0 to that number - 1).
std::uint32_t GetAttachEntryJointSlots(const SAttachEntry& entry, std::int32_t joints[3], Vector4 offsets[3]);
// The entry's Euler angles in radians, w 0.
Vector4 GetAttachEntryAngles(const SAttachEntry& entry);
// The point's offset, w 1.
Vector4 GetAttachPointOffset(const SAttachPoint& point);

// Walks the condition changes drawing each record's chance; the value of the first
// record whose draw succeeds and whose condition matches; -1 when none does.
std::int32_t FindConditionChange(const CPersonalData& data, std::uint32_t condition);
