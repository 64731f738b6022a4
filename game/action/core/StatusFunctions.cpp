#include "game/action/core/StatusFunctions.h"

#include "game/action/core/ActorLookup.h"

namespace {
// Part indices are 0..5; callers pass no other, and anything else reads as none.
bool IsStatusPartIndex(std::int32_t index) { return index >= 0 && index < 6; }
} // namespace

void CVeskFuncStatusPartsModel::Reset() {
    for (std::int32_t& id : m_partResourceIds) id = -1;
}
void CVeskFuncStatusPartsModel::SetPartResourceId(std::int32_t index, std::int32_t id) {
    if (IsStatusPartIndex(index)) m_partResourceIds[index] = id;
}
std::int32_t CVeskFuncStatusPartsModel::GetPartResourceId(std::int32_t index) const {
    return IsStatusPartIndex(index) ? m_partResourceIds[index] : -1;
}

void CVeskFuncStatusHitTarget::SetTarget(CVeskDataBase* actor, std::int32_t value) {
    m_target = actor;
    m_handle = MakeActorHandle(actor);
    m_value = value;
}
CVeskDataBase* CVeskFuncStatusHitTarget::GetTarget() const {
    // The stored pointer is only trusted while the handle still names the same actor.
    return ResolveActorHandle(m_handle);
}
void CVeskFuncStatusHitTarget::Clear() {
    m_handle = kNoActorHandle;
    m_target = nullptr;
    m_value = -1;
}
void CVeskFuncStatusHitTarget::SetLockValue(std::int32_t value) {
    if (static_cast<std::uint32_t>(m_lockValue) > 1023u) m_lockValue = value;
}
void CVeskFuncStatusHitTarget::ClearTargetLink(bool force) {
    if (force || ResolveActorHandle(m_handle) == nullptr) Clear();
}

void CVeskFuncStatusPartsWpnModel::Reset() {
    for (std::int32_t i = 0; i < kParts; ++i) {
        m_partResourceIds[i] = -1;
        m_partFlags[i] = 255;
    }
}
void CVeskFuncStatusPartsWpnModel::SetPartResourceId(std::int32_t index, std::int32_t id) {
    if (IsStatusPartIndex(index)) m_partResourceIds[index] = id;
}
void CVeskFuncStatusPartsWpnModel::SetPartFlag(std::int32_t index, std::uint8_t flag) {
    if (IsStatusPartIndex(index)) m_partFlags[index] = flag;
}
std::int32_t CVeskFuncStatusPartsWpnModel::GetPartResourceId(std::int32_t index) const {
    return IsStatusPartIndex(index) ? m_partResourceIds[index] : -1;
}
std::int32_t CVeskFuncStatusPartsWpnModel::GetPartFlag(std::int32_t index) const {
    return IsStatusPartIndex(index) ? static_cast<std::int8_t>(m_partFlags[index]) : -1;
}
