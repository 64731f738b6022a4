#include "game/battle/ArmyConditionMgr.h"

#include "game/data/ConditionFixData.h"

bool CArmyConditionMgr::AddLocked(std::uint32_t armySlot, const SRequest& request, bool replace) {
    if (armySlot >= kArmyCount) return false;
    const CAllConditionData* table = CAllConditionData::GetInstance();
    const CConditionData* record = table != nullptr ? table->GetById(request.conditionId) : nullptr;
    if (record == nullptr) return false;
    // A condition asked for every frame (a collision flag held) must stay one entry:
    // the direct add renews the standing one, the rated add leaves it be.
    for (SActive& active : m_active[armySlot]) {
        if (active.record == nullptr || active.record->id != record->id) continue;
        if (!replace) return false;
        active = SActive{};
    }
    for (SActive& active : m_active[armySlot]) {
        if (active.record != nullptr) continue;
        active = {record, request.value, m_clock};
        ++m_addCount;
        return true;
    }
    return false;
}

bool CArmyConditionMgr::AddCondition(std::uint32_t armySlot, const SRequest& request) {
    SRequest scaled = request;
    scaled.value = static_cast<std::int32_t>(static_cast<float>(request.value) * request.rate);
    std::lock_guard<std::mutex> guard(m_lock);
    return AddLocked(armySlot, scaled, false);
}

bool CArmyConditionMgr::AddConditionDirect(std::uint32_t armySlot, const SRequest& request) {
    std::lock_guard<std::mutex> guard(m_lock);
    return AddLocked(armySlot, request, true);
}

void CArmyConditionMgr::AddConditionArgument(std::uint32_t armySlot, std::int32_t argument) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (armySlot < kArmyCount) m_arguments[armySlot] = argument;
}

void CArmyConditionMgr::RemoveAll(std::uint32_t armySlot) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (armySlot >= kArmyCount) return;
    for (SActive& active : m_active[armySlot]) active = SActive{};
}

const CConditionData* CArmyConditionMgr::FindConditionData(std::uint32_t armySlot, std::int32_t kind) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (armySlot >= kArmyCount) return nullptr;
    for (const SActive& active : m_active[armySlot]) {
        if (active.record != nullptr && active.record->kind == kind) return active.record;
    }
    return nullptr;
}

bool CArmyConditionMgr::HasCondition(std::uint32_t armySlot, std::int32_t kind) const {
    return FindConditionData(armySlot, kind) != nullptr;
}

bool CArmyConditionMgr::HasConditionMatching(std::uint32_t armySlot, std::int32_t conditionId) const {
    const CAllConditionData* table = CAllConditionData::GetInstance();
    const CConditionData* record = table != nullptr ? table->GetById(conditionId) : nullptr;
    if (record == nullptr) return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (armySlot >= kArmyCount) return false;
    for (const SActive& active : m_active[armySlot]) {
        if (active.record != nullptr && active.record->id == record->id) return true;
    }
    return false;
}

std::int32_t CArmyConditionMgr::GetMaxConditionValue(std::uint32_t armySlot, std::int32_t kind) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::int32_t best = 0;
    if (armySlot >= kArmyCount) return best;
    for (const SActive& active : m_active[armySlot]) {
        if (active.record != nullptr && active.record->kind == kind && active.value > best) best = active.value;
    }
    return best;
}

std::uint32_t CArmyConditionMgr::GetMaxConditionAge(std::uint32_t armySlot, std::int32_t kind) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::uint32_t best = 0;
    if (armySlot >= kArmyCount) return best;
    for (const SActive& active : m_active[armySlot]) {
        if (active.record == nullptr || active.record->kind != kind) continue;
        const std::uint32_t age = m_clock - active.start;
        if (age > best) best = age;
    }
    return best;
}

std::int32_t CArmyConditionMgr::GetLastArgument(std::uint32_t armySlot) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return armySlot < kArmyCount ? m_arguments[armySlot] : 0;
}

std::uint32_t CArmyConditionMgr::GetAddCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_addCount;
}

void CArmyConditionMgr::SetDisplayColumn(std::uint32_t armySlot, std::uint32_t column) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (armySlot < kArmyCount) m_displayColumns[armySlot] = static_cast<std::uint8_t>(column < kColumns ? column + 1 : 0);
}

void CArmyConditionMgr::SetStateRecord(std::uint32_t column, const std::int8_t (&record)[kStateRecordSize]) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (column >= kColumns) return;
    for (std::uint32_t i = 0; i < kStateRecordSize; ++i) m_stateRecords[column][i] = record[i];
}

std::int32_t CArmyConditionMgr::GetStateColumn(std::uint32_t armySlot, std::uint32_t which, std::int32_t column) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (armySlot >= kArmyCount || which > 2 || column < 0 || column > 2) return -1;
    const std::uint32_t display = m_displayColumns[armySlot];
    if (display == 0) return -1;
    return m_stateRecords[display - 1][3 + which * 3 + static_cast<std::uint32_t>(column)];
}
