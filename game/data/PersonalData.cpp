/*
 * Loads and reads the per-unit model tables of a battle. LoadPersonalDataForBattle empties the
 * table and calls LoadPersonalData for the distinct personal ids; that maps both ids to archive
 * entries, checks the two containers, takes a slot and lets FillPersonalData merge the sub-files
 * into it. Switches name attachments by position in the merged list, so the merge has to rebase
 * them as it goes. Later lookups run from an actor to its unit type, from there to the personal id
 * and so to the record, while small getters turn stored integers into vectors, masks and ids.
 */
#include "game/data/PersonalData.h"

#include "game/data/EffectResourceNeeds.h"
#include "game/data/UnitType.h"
#include "game/main/EffectResourceIndex.h"
#include "game/main/PackedContainer.h"
#include "sound/SoundId.h"
#include "source/system/Random.h"

namespace {

constexpr float kPartDegreesToRadians = 0.017453292f;

Vector4 Vector(float x, float y, float z, float w) { return Vector4{x, y, z, w}; }

} // namespace

void CConditionChangeData::Reset() {
    conditionId = 0xFFFF;
    value = -1;
    byte4 = chance = 0xFF;
}

void CConditionChangeData::Serialize(CArchive& ar) { SerializeFields(ar, conditionId, value, byte4, chance); }

void CModelPartsData::Reset() {
    id = 0;
    word1 = 0;
    byte4 = 0xFF;
    byte5 = 0;
}

void CModelPartsData::Serialize(CArchive& ar) { SerializeFields(ar, id, word1, byte4, byte5); }

void CPartsParamData::Reset() {
    id = 0;
    byte2 = 0xFF;
    byte3 = 0;
    value = 0;
}

void CPartsParamData::Serialize(CArchive& ar) { SerializeFields(ar, id, byte2, byte3, value); }

void CJointData::Reset() {
    for (std::int16_t& f : fields) f = 0;
    flagBits = 0;
    for (std::uint8_t& b : bytes31to35) b = 0;
    bytes31to35[1] = bytes31to35[3] = 0xFF; // bytes 32 and 34
    byte36 = byte37 = 0;
}

void CJointData::Serialize(CArchive& ar) { SerializeFields(ar, fields, flagBits, bytes31to35, byte36, byte37); }

Vector4 CJointData::GetVector(std::uint32_t k) const {
    // k = 2 would be fields 6..8, which are angles and belong to GetAngles; above 4 the index
    // would leave the 15 fields. Both give the origin. A valid k = 3 reads fields 9, 10 and 11.
    if (k > 4 || k == 2) return Vector(0.0f, 0.0f, 0.0f, 1.0f);
    return Vector(fields[3 * k], fields[3 * k + 1], fields[3 * k + 2], 1.0f);
}

Vector4 CJointData::GetAngles() const {
    return Vector(fields[6] * kPartDegreesToRadians, fields[7] * kPartDegreesToRadians, fields[8] * kPartDegreesToRadians, 1.0f);
}

namespace {

// Flag bit b (1..7) of a joint and the mask and axis code it stands for.
constexpr std::uint32_t kJointFlagMasks[8] = {0, 1, 2, 0x20, 0x100, 0x200, 0x1000, 0x800};
// Each code is the bit number of the mask at the same index (0x1000 is bit 12, 0x800 is bit 11),
// so the two tables must be changed together.
constexpr std::int32_t kJointAxisCodes[8] = {-1, 0, 1, 5, 8, 9, 12, 11};

} // namespace

// Translates the stored bits one by one: flagBits 0x0A has bits 1 and 3 set and gives 1 | 0x20 =
// 0x21. Bit 0 adds nothing.
std::uint32_t CJointData::GetFlagMask() const {
    std::uint32_t mask = 0;
    for (std::uint32_t b = 1; b < 8; ++b)
        if (flagBits & (1u << b)) mask |= kJointFlagMasks[b];
    return mask;
}

// With flagBits 0x0A, n = 0 gives code 0, n = 1 gives 5 and n = 2 gives -1. Bit 0 takes a place in
// the count but has code -1, so with 0x03 n = 0 gives -1 and n = 1 gives 0. A loop over the codes
// should therefore end at CountFlags, not at the first -1.
std::int32_t CJointData::GetAxisCode(std::uint32_t n) const {
    std::uint32_t seen = 0;
    for (std::uint32_t b = 0; b < 8; ++b) {
        if (!(flagBits & (1u << b))) continue;
        if (seen++ == n) return kJointAxisCodes[b];
    }
    return -1;
}

std::int32_t CJointData::CountFlags() const {
    std::int32_t n = 0;
    for (std::uint32_t b = 0; b < 8; ++b) n += (flagBits >> b) & 1;
    return n;
}

// Hands over vectors 0, 3 and 4 only; vector 1, the angles and the flag bits have to be read
// through their own getters.
void CJointData::FillJointSetup(JointSetup* out) const {
    out->kind = bytes31to35[4];
    out->origin = GetVector(0);
    out->second = GetVector(3);
    out->third = GetVector(4);
    out->byte36 = byte36;
    out->byte37 = byte37;
}

void CAttachData::Reset() {
    id = 255;
    effectNumber = word2 = 0;
    for (std::int16_t& p : position) p = 0;
    for (std::int16_t& a : angles) a = 0;
    effectCategory = soundCategory = soundIndex = 0;
    bytes21to22[0] = bytes21to22[1] = 0;
    for (std::int8_t& s : scale) s = 0;
    bytes26to27[0] = bytes26to27[1] = 0;
}

void CAttachData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, effectNumber, word2, position, angles, effectCategory, soundCategory, soundIndex, bytes21to22,
                    scale, bytes26to27);
    // Must follow the field pass: on a read, the category and number that form the index have only
    // just arrived.
    MarkEffectResourceNeeded(GetEffectResourceIndex());
}

std::uint32_t CAttachData::GetEffectResourceIndex() const { return ToEffectResourceIndex(effectCategory, effectNumber); }

std::uint32_t CAttachData::GetSoundId() const { return SoundIdFromCategory({soundCategory, soundIndex}); }

Vector4 CAttachData::GetPosition() const { return Vector(position[0], position[1], position[2], 1.0f); }

Vector4 CAttachData::GetRotation() const {
    return Vector(angles[0] * kPartDegreesToRadians, angles[1] * kPartDegreesToRadians, angles[2] * kPartDegreesToRadians, 1.0f);
}

// A stored 10 is full size, 5 is half size and -10 is full size mirrored.
Vector4 CAttachData::GetScale() const { return Vector(scale[0] / 10.0f, scale[1] / 10.0f, scale[2] / 10.0f, 1.0f); }

void CSwitchData::Reset() {
    id = 0;
    for (std::int16_t& w : words1to4) w = -1;
    for (std::int16_t& w : words5to10) w = -1;
    byte22 = 0xFF;
    byte23 = 0;
    byte24 = 0xFF;
    bytes25to26[0] = bytes25to26[1] = 0xFF;
    kind = 0xFF;
    attachBase = 0;
}

// attachBase is left out because it depends on what was merged before this record; Rebase supplies
// it after the read.
void CSwitchData::Serialize(CArchive& ar) {
    SerializeFields(ar, id, words1to4, words5to10, byte22, byte23, byte24, bytes25to26, kind);
}

const CAttachData* CSwitchData::ResolveAttach(const CUnitKey& actor) const {
    const CPersonalData* data = GetPersonalDataOfActor(actor);
    // The attachment is fetched by position, not by its id, which is why attachBase has to equal
    // the number of attachments read before the switch's own source.
    return data != nullptr ? data->attach.GetByIndex(GetAttachIndex()) : nullptr;
}

// `from` is a position, not an id: with from 4 and add 4, the record at index 5 with id 1 gets id
// 5, and records 0..3 keep theirs.
void CAllAttachData::OffsetIds(std::int32_t from, std::int32_t add) {
    for (std::int32_t i = from < 0 ? 0 : from; i < m_count; ++i)
        m_records[i].id = static_cast<std::uint16_t>(m_records[i].id + add);
}

void CAllSwitchData::Rebase(std::int32_t from, std::uint16_t attachBase, std::uint8_t add) {
    for (std::int32_t i = from < 0 ? 0 : from; i < m_count; ++i) {
        m_records[i].attachBase = attachBase;
        m_records[i].byte22 = static_cast<std::uint8_t>(m_records[i].byte22 + add);
    }
    // The renumbered ids make old entries point to the wrong records, so the map is emptied and
    // built again from all records, those before `from` included. Where two records share an id,
    // the later one wins.
    for (std::int32_t& entry : m_idMap) entry = -1;
    for (std::int32_t i = 0; i < m_count; ++i) {
        // The id is a byte and can exceed the map; a record outside the range stays reachable by
        // index only.
        if (InIdRange(m_records[i].Id())) m_idMap[m_records[i].Id()] = i;
    }
}

void CPersonalData::Reset() {
    personalId = familyId = 0xFFFFFFFFu;
    conditionChange.Clear();
    joint.Clear();
    partsParam.Clear();
    attach.Clear();
    switches.Clear();
    modelParts.Clear();
    primitives.Clear();
    bodyParts.Clear();
    bodyPoints.Clear();
    attachEntries.Clear();
    attachPoints.Clear();
    partShapes.Clear();
}

void CPersonalData::Serialize(CArchive& ar) { SerializeFields(ar, personalId, familyId); }

bool CAllPersonalData::ReadAll(CArchive& ar, bool append) {
    // Tested before Clear, so a refused read leaves the table as it was. An empty archive passes,
    // since 0 is a whole number of records.
    if (ar.Remaining() % kRecordBytes != 0 || ar.HasError()) return false;
    if (!append) Clear();
    return true;
}

// An id already mapped gets its old record back with its contents, so a reload reuses the slot and
// the caller has to clear it. A new slot is mapped and counted at once, before its ids are
// written; callers should take one only when nothing can fail any more.
CPersonalData* CAllPersonalData::TakeSlot(std::uint32_t personalId) {
    if (!InIdRange(static_cast<std::int32_t>(personalId))) return nullptr;
    const std::int32_t mapped = m_idMap[personalId];
    if (mapped != -1) return &m_records[mapped];
    if (static_cast<std::uint32_t>(m_count) >= kMaxRecords) return nullptr;
    m_idMap[personalId] = m_count;
    return &m_records[m_count++];
}

// The ids fall in two runs of entries that do not join: 134 gives 6924 and 135 gives 6998. From
// 150 on there is no entry.
std::uint32_t PersonalContainerId(std::uint32_t personalId) {
    if (personalId < 135) return personalId + 6790;
    if (personalId < 150) return personalId + 6863;
    return kNoPersonalEntry;
}

// Two runs again: 56 gives 6981, 57 gives 7005, and ids above 99 have none.
std::uint32_t FamilyContainerId(std::uint32_t familyId) {
    if (familyId <= 56) return familyId + 6925;
    if (familyId <= 99) return familyId + 6948;
    return kNoPersonalEntry;
}

namespace {

// The unit's six tables from its two containers; attachments and switches of each
// source are numbered after those read before them.
void FillPersonalData(CPersonalData& data, const CPackedContainer& personal, const CPackedContainer& family) {
    data.conditionChange.Clear();
    data.joint.Clear();
    data.partsParam.Clear();
    data.attach.Clear();
    data.switches.Clear();
    data.modelParts.Clear();

    // Read ahead of the counts below, so these attachments come first in the list and keep their
    // stored ids.
    ReadTableFromContainer(family, 2, data.attach);
    // Both counts must be taken before the personal sub-files are appended, as they mark where the
    // new records start. With 4 family attachments a is 4: a personal switch whose word 5 is 1
    // resolves to index 5, and the personal attachment stored with id 1 gets id 5.
    std::int32_t a = data.attach.GetCount();
    std::int32_t s = data.switches.GetCount();
    ReadTableFromContainer(personal, 0, data.switches);
    ReadTableFromContainer(personal, 1, data.attach);
    ReadTableFromContainer(personal, 2, data.partsParam);
    ReadTableFromContainer(personal, 3, data.conditionChange);
    ReadTableFromContainer(personal, 4, data.modelParts);
    data.attach.OffsetIds(a, a);
    data.switches.Rebase(s, static_cast<std::uint16_t>(a), static_cast<std::uint8_t>(s));

    // Counted anew, now with the personal records included. If those added 3 attachments and 2
    // switches to the 4 before, the family switches get attach base 7 and their ids move up by 2.
    // Keeping the first counts would rebase the personal records twice.
    a = data.attach.GetCount();
    s = data.switches.GetCount();
    ReadTableFromContainer(family, 0, data.switches);
    ReadTableFromContainer(family, 1, data.attach);
    ReadTableFromContainer(family, 3, data.joint);
    data.attach.OffsetIds(a, a);
    data.switches.Rebase(s, static_cast<std::uint16_t>(a), static_cast<std::uint8_t>(s));
}

} // namespace

bool LoadPersonalData(CAllPersonalData& table, std::uint32_t personalId, std::uint32_t familyId, ContainerLoader load) {
    // Comes before the slot search, so a full table refuses even to reload an id it already holds.
    if (static_cast<std::uint32_t>(table.GetCount()) >= CAllPersonalData::kMaxRecords) return false;
    const std::uint32_t personalEntry = PersonalContainerId(personalId);
    const std::uint32_t familyEntry = FamilyContainerId(familyId);
    if (personalEntry == kNoPersonalEntry || familyEntry == kNoPersonalEntry) return false;

    CPackedContainer personal;
    CPackedContainer family;
    bool ok = load(personal, personalEntry) && load(family, familyEntry);
    // FillPersonalData reads fixed sub-file numbers, 0..4 and 0..3, so any other layout is turned
    // away before a slot is taken.
    ok = ok && personal.GetCount() == 5 && family.GetCount() == 4;
    CPersonalData* data = ok ? table.TakeSlot(personalId) : nullptr;
    if (data != nullptr) {
        FillPersonalData(*data, personal, family);
        data->personalId = personalId;
        data->familyId = familyId;
    }
    // Reached whether the loads succeeded or not, so a failure of the second container still
    // releases the first.
    personal.Release();
    family.Release();
    return data != nullptr;
}

bool LoadPersonalDataForBattle(CAllPersonalData& table, ContainerLoader load) {
    // A fresh start: ids of an earlier battle must not point into the new records.
    table.Clear();
    const CUnitTypeManager* manager = CUnitTypeManager::GetInstance();
    // Without a manager there are no units to load: the table stays empty and this counts as
    // success.
    if (manager == nullptr) return true;
    bool seen[CAllPersonalData::kMaxIds] = {};
    bool all = true;
    for (std::uint32_t i = 0; i < manager->GetCount(); ++i) {
        const CUnitType* type = manager->Get(i);
        const std::uint32_t personalId = type->GetPersonalId();
        // Guards the index into seen. A larger id goes on to LoadPersonalData, which refuses it
        // and makes the result false.
        if (personalId < CAllPersonalData::kMaxIds) {
            // The first unit type with a personal id decides the family id as well; later types
            // that share the personal id are not looked at.
            if (seen[personalId]) continue;
            seen[personalId] = true;
        }
        // The call stands left of &&, so one failed unit does not keep the following ones from
        // loading.
        all = LoadPersonalData(table, personalId, type->GetPersonalFamilyId(), load) && all;
    }
    return all;
}

namespace {

const CPersonalData* PersonalDataOfType(const CUnitType* type) {
    const CAllPersonalData* table = CAllPersonalData::GetInstance();
    if (table == nullptr) return nullptr;
    const std::int32_t personalId = type != nullptr ? static_cast<std::int32_t>(type->GetPersonalId()) : -1;
    return table->GetById(personalId);
}

} // namespace

// Null when no actor registry is set, the actor has no unit type, or the table does not exist;
// GetPersonalDataOfActor does the same walk from a unit key.
const CPersonalData* GetPersonalDataByActorIndex(std::uint32_t actorIndex) {
    const IBattleActorUnits* actors = IBattleActorUnits::GetRegistered();
    if (actors == nullptr) return nullptr;
    const CUnitType* type = actors->GetActorUnitType(actorIndex);
    return type != nullptr ? PersonalDataOfType(type) : nullptr;
}

const CPersonalData* GetPersonalDataOfActor(const CUnitKey& actor) {
    const CUnitType* type = GetUnitTypeOfKey(actor);
    return type != nullptr ? PersonalDataOfType(type) : nullptr;
}

std::int32_t FindConditionChange(const CPersonalData& data, std::uint32_t condition) {
    // The draw stands before the comparison on purpose of order: swapping them would change how
    // many random numbers are used. A matching record may itself hold -1, so that result alone
    // does not prove that nothing matched.
    for (const CConditionChangeData& r : data.conditionChange) {
        // Every record examined draws, whatever its condition.
        if (RandomChance(r.chance) && r.conditionId == condition) return r.value;
    }
    return -1;
}

std::uint32_t GetAttachEntryFlags(const SAttachEntry& entry) { return (entry.flagByte & 0x08u) != 0 ? 1u << 5 : 0u; }

// Either output array may be null. The result counts used slots wherever they stand: joints {5, 7,
// 255} give 2, and slots 0 and 1 are then the used ones only because the entry is filled from the
// front.
std::uint32_t GetAttachEntryJointSlots(const SAttachEntry& entry, std::int32_t joints[3], Vector4 offsets[3]) {
    std::uint32_t used = 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const SAttachJointSlot& slot = entry.slots[i];
        if (joints != nullptr) joints[i] = slot.joint;
        if (offsets != nullptr) {
            offsets[i] = {static_cast<float>(slot.offset[0]), static_cast<float>(slot.offset[1]),
                          static_cast<float>(slot.offset[2]), 1.0f};
        }
        if (slot.joint != SAttachJointSlot::kNoJoint) ++used;
    }
    return used;
}

// 180 becomes about 3.1416. w is 0 here, unlike CAttachData::GetRotation, which sets it to 1.
Vector4 GetAttachEntryAngles(const SAttachEntry& entry) {
    constexpr float kRadiansPerDegree = 0.017453292f;
    return {entry.angles[0] * kRadiansPerDegree, entry.angles[1] * kRadiansPerDegree,
            entry.angles[2] * kRadiansPerDegree, 0.0f};
}

Vector4 GetAttachPointOffset(const SAttachPoint& point) {
    return {static_cast<float>(point.offset[0]), static_cast<float>(point.offset[1]),
            static_cast<float>(point.offset[2]), 1.0f};
}

// The instances of the tables declared in the header.
template class IAllDataBase<CConditionChangeData, std::int32_t, 64, 64>;
// Each instance matches an extern template declaration in the header with the same arguments;
// without its line here, code using that table would fail to link.
template class IAllDataBase<CJointData, std::int32_t, 64, 64>;
template class IAllDataBase<CPartsParamData, std::int32_t, 64, 64>;
template class IAllDataBase<CAttachData, std::int32_t, 128, 128>;
template class IAllDataBase<CSwitchData, std::int32_t, 64, 64>;
template class IAllDataBase<CModelPartsData, std::int32_t, 64, 64>;
template class IAllDataBase<CPersonalData, std::int32_t, 32, 150>;
