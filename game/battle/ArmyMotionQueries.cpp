// A unit's questions about its motion pack: the entries of its motion ids, their node
// records and motions, and whether a motion (or one it links to) can be played.
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/MotionResources.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "game/battle/Battle.h"

namespace {

// The node record's class byte, which tells its kind.
constexpr std::uint32_t kNodeClassByte = 52;

bool IsEntryPlayable(const CVeskMotionEntry* entry) { return entry != nullptr && entry->nodeRecord != nullptr && entry->motionA != nullptr; }

} // namespace

const CVeskMotionCartridgeData* CArmy::GetMotionPack() const {
    CVeskResourceManagerSet* set = GetResourceManagerSet();
    if (set == nullptr || m_key.kind == CUnitKey::kNone) return nullptr;
    return set->GetMotionManager().FindCartridge(static_cast<std::int32_t>(GetMotionPackIndex(m_key)));
}

const CVeskMotionEntry* CArmy::GetMotionEntry(std::int32_t id) const {
    if (id < 0 || id > 1999) return nullptr;
    const CVeskMotionCartridgeData* pack = GetMotionPack();
    return pack != nullptr ? pack->GetMotion(id) : nullptr;
}

const std::uint8_t* CArmy::GetMotionRecord(std::int32_t id) const {
    const CVeskMotionEntry* entry = GetMotionEntry(id);
    return entry != nullptr ? entry->nodeRecord : nullptr;
}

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

bool CArmy::IsMotionKind1(std::int32_t id) const {
    const std::uint8_t* record = GetMotionRecord(id);
    return record != nullptr && record[kNodeClassByte] == 1;
}

bool CArmy::IsMotionUsable(std::int32_t id) const { return IsEntryPlayable(GetMotionEntry(id)); }

bool CArmy::HasUsableLinkedMotion(std::int32_t id) const {
    const CVeskMotionEntry* entry = GetMotionEntry(id);
    if (entry == nullptr) return false;
    // The entry's two linked motions, each a motion id of its own.
    for (const std::uint32_t linked : {entry->motionIdB, entry->motionIdC}) {
        if (linked <= 1999 && IsEntryPlayable(GetMotionEntry(static_cast<std::int32_t>(linked)))) return true;
    }
    return false;
}

bool CArmy::IsMotionFlag6(std::int32_t id) const {
    const std::uint8_t* record = GetMotionRecord(id);
    return record != nullptr && (record[0] & 0x40u) != 0;
}

bool CArmy::IsMotionFlag7(std::int32_t id) const {
    const std::uint8_t* record = GetMotionRecord(id);
    return record != nullptr && (record[0] & 0x80u) != 0;
}
