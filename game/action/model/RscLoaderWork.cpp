// The loader's choices: which sub-resources a request asks for, the extra motions of a
// unit's body record, and the selection of a cycle's work by the infos' priorities and
// distances.
#include "game/action/model/ResourceManagerSet.h"
#include "game/action/model/RscLoader.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/UnitType.h"

#include <initializer_list>

namespace {

// Extra motions are secondary motions, numbered below 500.
constexpr std::int32_t kExtraMotionLimit = 500;
constexpr float kRscNearDistance = 9000.0f;
constexpr float kRscFarDistance = 10000.0f;

const CBodyModelResourceData* RscBodyRecord(const CUnitKey& key) {
    SVeskUnitResourceIds ids;
    if (!GetUnitResourceIds(key, &ids) || ids.resourceId < 0) return nullptr;
    return FindModelResource(ids.resourceId).body;
}

} // namespace

const CUnitType* CVeskUnitRscInfo::GetUnitType() const { return GetUnitTypeOfKey(key); }

std::int32_t CVeskUnitRscInfo::GetModelResourceId() const {
    SVeskUnitResourceIds ids;
    return GetUnitResourceIds(key, &ids) ? ids.resourceId : -1;
}

bool CVeskCharacterRscInfo::MatchesUnit(const CUnitType* unitType) const {
    if (unitType == nullptr) return false;
    const CUnitKey& other = unitType->GetKey();
    if (key.kind != CUnitKey::kFamilyMember)
        return key.kind == other.kind && key.id == other.id && key.partySlot == other.partySlot;
    return other.kind == CUnitKey::kFamilyMember && other.id == key.id && GetUnitType() != nullptr;
}

bool CVeskMonsterRscInfo::MatchesUnit(const CUnitType* unitType) const {
    if (unitType == nullptr || GetUnitType() == nullptr) return false;
    SVeskUnitResourceIds mine, theirs;
    return GetUnitResourceIds(key, &mine) && GetUnitResourceIds(unitType->GetKey(), &theirs) &&
           mine.resourceId == theirs.resourceId;
}

std::uint32_t GetRscUnitTypeIndex(const CUnitKey& key) {
    if (key.partySlot <= 3) return key.partySlot;
    switch (key.kind) {
    case CUnitKey::kFamilyMember:
        return key.id + 4u;
    case CUnitKey::kAllyMonster:
        return key.id + 104u;
    case CUnitKey::kEnemyMonster:
        return key.id + 304u;
    case CUnitKey::kArms:
        return key.id + 504u;
    default:
        return 515;
    }
}

bool CVeskRscFlag::HasLoadedInPass(std::uint32_t pass) const {
    for (std::uint32_t i = 0; i < 12; ++i)
        if (IsPassBit(i, pass) && Test(Bit(kRscGroupLoaded, i))) return true;
    return false;
}

void CVeskRscLoader::ExtraMotionSlots(std::uint32_t* first, std::uint32_t* end) const {
    *first = m_combat ? 0 : 4;
    *end = m_combat ? 4 : CBodyModelResourceData::kResourceSlots;
}

bool CVeskRscLoader::HasExtraMotions(const CUnitKey& key) const {
    const CBodyModelResourceData* body = RscBodyRecord(key);
    if (body == nullptr) return false;
    std::uint32_t first = 0, end = 0;
    ExtraMotionSlots(&first, &end);
    for (std::uint32_t slot = first; slot < end; ++slot)
        if (body->HasResourceSlot(slot) && body->GetResourceSlot(slot) >= 0 &&
            body->GetResourceSlot(slot) < kExtraMotionLimit)
            return true;
    return false;
}

bool CVeskRscLoader::LoadExtraMotions(const CUnitKey& key) {
    const CBodyModelResourceData* body = RscBodyRecord(key);
    if (body == nullptr || m_set == nullptr) return true;
    CVeskMotionRscMgr& motion = m_set->GetMotionManager();
    std::uint32_t first = 0, end = 0;
    ExtraMotionSlots(&first, &end);
    for (std::uint32_t slot = first; slot < end; ++slot) {
        if (!body->HasResourceSlot(slot)) continue;
        const std::int32_t id = body->GetResourceSlot(slot);
        if (id < 0 || id >= kExtraMotionLimit) continue;
        if (motion.LoadSecondaryMotion(static_cast<std::uint32_t>(id))) continue;
        // A refusal gives back what this walk took: nothing stays held for a load that
        // reports failure.
        for (std::uint32_t back = first; back < slot; ++back) {
            const std::int32_t taken = body->HasResourceSlot(back) ? body->GetResourceSlot(back) : -1;
            if (taken >= 0 && taken < kExtraMotionLimit) motion.ReleaseSecondaryMotion(static_cast<std::uint32_t>(taken));
        }
        return false;
    }
    return true;
}

void CVeskRscLoader::ReleaseExtraMotions(const CUnitKey& key) {
    const CBodyModelResourceData* body = RscBodyRecord(key);
    if (body == nullptr || m_set == nullptr) return;
    std::uint32_t first = 0, end = 0;
    ExtraMotionSlots(&first, &end);
    for (std::uint32_t slot = first; slot < end; ++slot) {
        const std::int32_t id = body->HasResourceSlot(slot) ? body->GetResourceSlot(slot) : -1;
        if (id >= 0 && id < kExtraMotionLimit)
            m_set->GetMotionManager().ReleaseSecondaryMotion(static_cast<std::uint32_t>(id));
    }
}

void CVeskRscLoader::SetRequestedBits(CVeskUnitRscInfo& info, bool queueNow, std::uint32_t flags) {
    struct Part {
        std::uint32_t part;
        std::uint32_t flag;
        bool wanted;
    };
    const Part parts[] = {{RSC_PART_BODY, 0x1, true},
                          {RSC_PART_MOTION, 0x2, true},
                          {RSC_PART_SOUND, 0x20, m_combat},
                          {RSC_PART_DIRECTOR, 0x200, true}};
    for (const Part& p : parts) {
        if ((flags & p.flag) != 0 && p.wanted) info.flags.Set(CVeskRscFlag::Bit(kRscGroupRequested, p.part));
        // An immediate request names its pass: the background handles exactly these.
        if (queueNow) info.flags.Set(CVeskRscFlag::Bit(kRscGroupPass, p.part));
    }
}

RscDynamicState* CVeskRscLoader::GetDynamicState(const CUnitKey& key) {
    plat::Lock lock(m_lock);
    CVeskUnitRscInfo* info = FindInfo(key, false);
    return info != nullptr ? &info->dynamic : nullptr;
}

CVeskRscFlag* CVeskRscLoader::GetInfoFlags(const CUnitKey& key) {
    plat::Lock lock(m_lock);
    CVeskUnitRscInfo* info = FindInfo(key, false);
    return info != nullptr ? &info->flags : nullptr;
}

void CVeskRscLoader::CollectWork() {
    m_workCount = 0;
    if (m_pendingMode >= 0 && m_pendingMode <= 9) {
        m_mode = m_pendingMode;
        m_pendingMode = -1;
    }
    auto insert = [this](CVeskRscInfoDynamic* info) {
        if (m_workCount >= kWorkCapacity) return;
        const bool marked = (info->dynamic.stateFlags & 1u) != 0;
        std::uint32_t at = m_workCount;
        for (std::uint32_t i = 0; i < m_workCount; ++i) {
            const RscDynamicState& other = m_work[i]->dynamic;
            if (other.priority < info->dynamic.priority ||
                (other.priority == info->dynamic.priority && marked && (other.stateFlags & 1u) == 0)) {
                at = i;
                break;
            }
        }
        for (std::uint32_t i = m_workCount; i > at; --i) m_work[i] = m_work[i - 1];
        m_work[at] = info;
        ++m_workCount;
    };
    for (const bool monsters : {false, true}) {
        for (std::uint32_t i = 0; i < UnitInfoCount(monsters); ++i) {
            CVeskUnitRscInfo* info = UnitInfo(monsters, i);
            if (!info->IsValid()) continue;
            info->flags.ClearGroup(kRscGroupLoadHeld);
            info->flags.ClearGroup(kRscGroupReleaseHeld);
            insert(info);
        }
    }
    for (CVeskWeaponRscInfo& weapon : m_weapons) {
        if (!weapon.IsValid()) continue;
        weapon.flags.ClearGroup(kRscGroupLoadHeld);
        weapon.flags.ClearGroup(kRscGroupReleaseHeld);
        insert(&weapon);
    }
}

bool CVeskRscLoader::CanLoadNow(const CVeskRscInfoDynamic& info) const {
    const CVeskRscFlag& f = info.flags;
    // Only unit infos have a motion pack.
    if (info.GetKind() == RSC_KIND_WEAPON || info.GetKind() == RSC_KIND_TALK) return true;
    if (!f.IsPassBit(RSC_PART_MOTION, m_pass) || !f.Test(CVeskRscFlag::Bit(kRscGroupRequested, RSC_PART_MOTION)) ||
        f.Test(CVeskRscFlag::Bit(kRscGroupLoaded, RSC_PART_MOTION)) ||
        f.Test(CVeskRscFlag::Bit(kRscGroupLoadHeld, RSC_PART_MOTION)))
        return true;
    const std::uint32_t pack = GetMotionPackIndex(static_cast<const CVeskUnitRscInfo&>(info).key);
    return pack < 3072 && m_set != nullptr && m_set->CanLoadMotionPack(static_cast<std::int32_t>(pack));
}

// Near infos (below 9000) load first; a near info the motion memory cannot take now
// makes room by releasing a far one, or a nearer one of lower priority.
bool CVeskRscLoader::SelectWork() {
    CVeskRscInfoDynamic* near = nullptr;
    CVeskRscInfoDynamic* far = nullptr;
    for (std::uint32_t i = 0; i < m_workCount && near == nullptr; ++i) {
        CVeskRscInfoDynamic* info = m_work[i];
        if (info->flags.Test(CVeskRscFlag::kQueued) || !info->flags.HasLoadCandidate(m_pass)) continue;
        if (info->dynamic.distance >= kRscFarDistance) continue;
        if (info->dynamic.distance < kRscNearDistance) {
            near = info;
        } else if (far == nullptr && CanLoadNow(*info)) {
            far = info;
        }
    }
    if (near == nullptr) return far != nullptr && QueueOp(kOpLoad, far);
    if (CanLoadNow(*near)) return QueueOp(kOpLoad, near);
    CVeskRscInfoDynamic* lower = nullptr;
    for (std::uint32_t i = m_workCount; i > 0; --i) {
        CVeskRscInfoDynamic* info = m_work[i - 1];
        if (info == near || info->flags.Test(CVeskRscFlag::kQueued) || !info->flags.HasLoadedInPass(m_pass)) continue;
        if (info->dynamic.distance >= kRscNearDistance) {
            info->flags.ClearGroup(kRscGroupReleaseHeld);
            return QueueOp(kOpRelease, info);
        }
        if (lower == nullptr && info->dynamic.priority < near->dynamic.priority) lower = info;
    }
    if (lower == nullptr) return false;
    lower->flags.ClearGroup(kRscGroupReleaseHeld);
    return QueueOp(kOpRelease, lower);
}

void CVeskRscLoader::SetManagersBusy(bool busy) {
    if (m_set == nullptr) return;
    for (std::uint32_t k = 0; k < kRscKindCount; ++k) {
        m_set->GetModelManagerOfKind(k).SetBusy(busy);
        m_set->GetTextureManagerOfKind(k).SetBusy(busy);
    }
    m_set->GetMotionManager().SetBusy(busy);
}

bool CVeskRscLoader::TryLockManagers() {
    plat::Lock lock(m_lock);
    if (m_state == 3) return false;
    SetManagersBusy(true);
    return true;
}

void CVeskRscLoader::UnlockManagers() {
    plat::Lock lock(m_lock);
    SetManagersBusy(false);
}
