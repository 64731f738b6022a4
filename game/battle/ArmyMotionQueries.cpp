// A unit's questions about its motion pack: the entries of its motion ids, their node
// records and motions, and whether a motion (or one it links to) can be played.
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/MotionResources.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "game/battle/Battle.h"
#include "game/battle/CrowdUnits.h"

namespace {

// The node record's class byte, which tells its kind.
constexpr std::uint32_t kNodeClassByte = 52;

// Null stands for no manager set, a key of kind kNone or a failed lookup, and the queries below
// turn it into their own empty answer.
const CVeskMotionCartridgeData* FindMotionPackOfKey(const CUnitKey& key) {
    CVeskResourceManagerSet* set = GetResourceManagerSet();
    if (set == nullptr || key.kind == CUnitKey::kNone) return nullptr;
    return set->GetMotionManager().FindCartridge(static_cast<std::int32_t>(GetMotionPackIndex(key)));
}

} // namespace

// Both masks must hold the bit. With bit 3, pack variants 0x08 and event bits 0x0C give true,
// while event bits 0x04 give false. Indices run 0..190 and bits 0..7.
bool TestMotionPackBit(const CVeskMotionCartridgeData* pack, std::uint32_t index, std::uint32_t bit) {
    // The pack enables a variant bit in its mask; each event index carries its own bits.
    if (pack == nullptr || index > 190 || bit > 7) return false;
    return ((pack->GetFlaggedVariants() >> bit) & 1u) != 0 && ((pack->GetEventVariantBits(index) >> bit) & 1u) != 0;
}

namespace {

// The second and third motions of an entry may be missing; the node record and the first motion
// may not.
bool IsEntryPlayable(const CVeskMotionEntry* entry) { return entry != nullptr && entry->nodeRecord != nullptr && entry->motionA != nullptr; }

} // namespace

const CVeskMotionCartridgeData* CArmy::GetMotionPack() const { return FindMotionPackOfKey(m_key); }

// The value is the pack's entry count, and 0 also stands for a unit without a pack.
std::uint32_t CArmy::GetPackWord24() const {
    const CVeskMotionCartridgeData* pack = GetMotionPack();
    return pack != nullptr ? pack->GetEntryCount() : 0;
}

// Hands out the address of the pack's own node data; the caller gets no copy and no ownership.
const void* CArmy::GetPackPointer16() const {
    const CVeskMotionCartridgeData* pack = GetMotionPack();
    return pack != nullptr ? &pack->GetNodeData() : nullptr;
}

bool CArmy::TestPackBit(std::uint32_t index, std::uint32_t bit) const { return TestMotionPackBit(GetMotionPack(), index, bit); }

// A mob differs from an army just in the key it looks up, its actor key; the lookup and the bit
// test are shared.
const CVeskMotionCartridgeData* CMob::GetMotionPack() const { return FindMotionPackOfKey(GetActorKey()); }

bool CMob::HasMotionAttribute(std::uint32_t motion, std::uint32_t bit) const { return TestMotionPackBit(GetMotionPack(), motion, bit); }

// Motion ids run 0..1999, and any other id is turned away before the pack is asked. The record,
// block, kind and flag queries below all come through here, so they inherit this range check and
// need to test only for null.
const CVeskMotionEntry* CArmy::GetMotionEntry(std::int32_t id) const {
    if (id < 0 || id > 1999) return nullptr;
    const CVeskMotionCartridgeData* pack = GetMotionPack();
    return pack != nullptr ? pack->GetMotion(id) : nullptr;
}

const std::uint8_t* CArmy::GetMotionRecord(std::int32_t id) const {
    const CVeskMotionEntry* entry = GetMotionEntry(id);
    return entry != nullptr ? entry->nodeRecord : nullptr;
}

// This is the motion an entry must have to count as playable; blocks B and C can be null on a
// playable entry.
const fzgl::CMotionData2* CArmy::GetMotionEntryBlockA(std::int32_t id) const {
    const CVeskMotionEntry* entry = GetMotionEntry(id);
    return entry != nullptr ? entry->motionA : nullptr;
}
const fzgl::CMotionData2* CArmy::GetMotionEntryBlockB(std::int32_t id) const {
    const CVeskMotionEntry* entry = GetMotionEntry(id);
    return entry != nullptr ? entry->motionB : nullptr;
}
const fzgl::CMotionData2* CArmy::GetMotionEntryBlockC(std::int32_t id) const {
    const CVeskMotionEntry* entry = GetMotionEntry(id);
    return entry != nullptr ? entry->motionC : nullptr;
}

// An id without a record answers false, the same as a record of another class, so false does not
// prove that the motion exists.
bool CArmy::IsMotionKind1(std::int32_t id) const {
    const std::uint8_t* record = GetMotionRecord(id);
    return record != nullptr && record[kNodeClassByte] == 1;
}

bool CArmy::IsMotionUsable(std::int32_t id) const { return IsEntryPlayable(GetMotionEntry(id)); }

// The entry itself need not be playable, as long as one of its links is. Links are followed one
// level deep: a linked entry's own links are not looked at.
bool CArmy::HasUsableLinkedMotion(std::int32_t id) const {
    const CVeskMotionEntry* entry = GetMotionEntry(id);
    if (entry == nullptr) return false;
    // The entry's two linked motions, each a motion id of its own.
    for (const std::uint32_t linked : {entry->motionIdB, entry->motionIdC}) {
        // The ids are unsigned here, so a stored 0xFFFFFFFF fails the upper bound before the cast
        // could turn it into a negative id.
        if (linked <= 1999 && IsEntryPlayable(GetMotionEntry(static_cast<std::int32_t>(linked)))) return true;
    }
    return false;
}

// Flags 6 and 7 are the two top bits of the record's first byte: 0xC0 sets both, 0x40 just this
// one.
bool CArmy::IsMotionFlag6(std::int32_t id) const {
    const std::uint8_t* record = GetMotionRecord(id);
    return record != nullptr && (record[0] & 0x40u) != 0;
}

bool CArmy::IsMotionFlag7(std::int32_t id) const {
    const std::uint8_t* record = GetMotionRecord(id);
    return record != nullptr && (record[0] & 0x80u) != 0;
}
