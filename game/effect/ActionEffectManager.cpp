#include "game/effect/ActionEffectManager.h"

#include "game/action/model/ModelModuleBases.h"
#include "game/effect/EffectPlayInterface.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"

#include <cassert>
#include <cmath>
#include <memory>
#include <mutex>

namespace Effect {

namespace {

constexpr std::uint16_t kDeadId = 0xFFFF;
const SActionEffectRecord kFreshRecord{};

// The request's ground mode as placement flags: 1 snapped to the ground, 2 snapped and
// turned to its normal.
std::uint32_t GroundPlacementFlags(std::uint32_t groundMode) { return groundMode == 1 ? 1u : (groundMode == 2 ? 3u : 0u); }
std::unique_ptr<CActionEffectManager> g_actionEffectManager;

// The system's request lock, when a system plays the requests.
std::unique_lock<std::recursive_mutex> LockRequests(CEffectSystem* system) {
    return system != nullptr ? std::unique_lock<std::recursive_mutex>(system->GetRequestLock())
                             : std::unique_lock<std::recursive_mutex>();
}

} // namespace

// A manager plays under the default limits from the start: a zeroed table would refuse
// every request of a limited id until the first scene's start wrote it.
CActionEffectManager::CActionEffectManager() { ResetWithDefaultLimits(); }

EffectHandle* CActionEffectManager::Play(std::int32_t id, const SActionEffectParam& request, std::int32_t joint) {
    if (id < 0 || id >= kEffectIdCount) {
        ++m_refused;
        return nullptr;
    }
    const auto lock = LockRequests(m_system);
    std::int8_t live = -1;
    if (IsPooledEffect(id)) {
        const float* at = request.placement.m[3];
        const Vector4 position{at[0], at[1], at[2], 1.0f};
        if (request.ignoreLimits == 0 && !Admit(static_cast<std::uint32_t>(id), request.owner, position, &live))
            return nullptr;
        // A pooled play leaves nothing that ends later: its live count goes back now.
        if (live >= 0) m_liveLimits[live].Release();
        QueuePooledPlay(GroundVariant(id, request.owner, position), position, GroundPlacementFlags(request.word));
        return nullptr;
    }
    SActionEffectRecord* slot = FindFreeSlot();
    if (slot == nullptr) {
        ++m_refused;
        ++m_admission.slotsFull;
        return nullptr;
    }
    SActionEffectRecord& r = *slot;
    // Copied from a fresh record kept for it: a fresh temporary was built on the stack
    // in narrow stores and read back wide, and that stall was most of a play's cost.
    r = kFreshRecord;
    r.used = 1;
    ++m_open;
    r.id = id;
    r.owner = request.owner;
    r.joint = joint;
    r.attachObject = request.attachObject;
    r.placement = request.placement;
    r.side = request.side;
    r.scale = request.scale;
    r.parameter = request.parameter;
    r.word = request.word;
    r.flag = request.flag;
    r.ignoreLimits = request.ignoreLimits;
    r.placementMode = request.attachObject != nullptr ? kActionEffectAttachedPlacement : kActionEffectWorldPlacement;
    r.handle.instance = ++m_nextInstance;
    (void)StartSlot(r);
    if (r.used == 0) return nullptr;
    const std::uint32_t open = CountActive();
    if (open > m_admission.openPeak) m_admission.openPeak = open;
    return &r.handle;
}

bool CActionEffectManager::StartSlot(SActionEffectRecord& slot) {
    bool nothingStarted = true;
    if (slot.id >= 0 && slot.id < kEffectIdCount) {
        const Vector4 at = AdmissionPosition(slot);
        std::int8_t live = -1;
        if (slot.ignoreLimits != 0 || Admit(static_cast<std::uint32_t>(slot.id), slot.owner, at, &live)) {
            slot.id = GroundVariant(slot.id, slot.owner, at);
            slot.handle.id = static_cast<std::uint16_t>(slot.id);
            slot.liveCategory = live;
            ++m_plays;
            PlayInstance(slot);
            // No instance was made, so none will end: the count it took goes back now.
            if (m_system != nullptr && slot.instance == nullptr) ReleaseRecordLive(slot);
            nothingStarted = false;
        }
    }
    // A request refused in full (or naming no effect) keeps no slot.
    if (nothingStarted) FreeSlot(slot);
    return true;
}

std::int32_t CActionEffectManager::GroundVariant(std::int32_t id, std::int32_t owner, const Vector4& position) const {
    if (id < kFirstGroundEffectId || id > kLastGroundEffectId || m_world == nullptr) return id;
    const std::int32_t kind = m_world->GetGroundKindUnder(owner, position);
    if (kind == 0) return id;
    const std::int32_t variant = m_world->GetGroundEffectVariant(id, kind);
    // An answer that is no effect id leaves the effect as it was asked for.
    return variant >= 0 && variant < kEffectIdCount ? variant : id;
}

Vector4 CActionEffectManager::AdmissionPosition(const SActionEffectRecord& slot) const {
    const float* t = slot.placement.m[3];
    Matrix44 node;
    if (slot.attachObject == nullptr || m_world == nullptr || !m_world->GetNodeMatrix(slot.attachObject, slot.joint, &node))
        return Vector4{t[0], t[1], t[2], 1.0f};
    // The offset is measured in the node's frame without its scale: a scaled model
    // does not push its effects out of reach.
    const float s = std::sqrt(node.m[0][0] * node.m[0][0] + node.m[0][1] * node.m[0][1] + node.m[0][2] * node.m[0][2]);
    const float inv = s > 0.0f ? 1.0f / s : 1.0f;
    float p[3];
    for (std::uint32_t c = 0; c < 3; ++c)
        p[c] = (t[0] * node.m[0][c] + t[1] * node.m[1][c] + t[2] * node.m[2][c]) * inv + node.m[3][c];
    return Vector4{p[0], p[1], p[2], 1.0f};
}

bool CActionEffectManager::Admit(std::uint32_t id, std::int32_t owner, const Vector4& position, std::int8_t* liveCategory) {
    *liveCategory = -1;
    const std::int32_t rc = GetRateCategory(id, owner);
    // Small monsters' ground effects are thinned to one in ten.
    if ((rc == 0 || rc == 1) && m_world != nullptr && m_world->IsOwnerThinned(owner) && RandomChance(90)) {
        ++m_admission.thinned;
        return false;
    }
    if (rc >= 0 && !TryTakeRateSlot(rc, position)) {
        ++m_admission.rateRefused;
        return false;
    }
    const std::int32_t lc = GetLiveCategory(id, owner);
    if (lc >= 0) {
        const float d = m_world != nullptr ? m_world->DistanceToNearestCamera(position) : 0.0f;
        if (!m_liveLimits[lc].CanAdmit(d)) {
            ++m_admission.liveRefused;
            return false;
        }
        (void)m_liveLimits[lc].TryAdd();
        *liveCategory = static_cast<std::int8_t>(lc);
    }
    ++m_admission.admitted;
    return true;
}

void CActionEffectManager::ReleaseRecordLive(SActionEffectRecord& record) {
    if (record.liveCategory >= 0) (void)m_liveLimits[record.liveCategory].Release();
    record.liveCategory = -1;
}

void CActionEffectManager::ResetWithDefaultLimits() {
    const auto lock = LockRequests(m_system);
    for (std::uint32_t c = 0; c < kActionEffectLimitCategories; ++c) {
        m_rateLimits[c].Set(GetDefaultRateLimit(c));
        m_liveLimits[c].Set(GetDefaultLiveLimit(c));
        m_liveLimits[c].liveCount = 0;
    }
    // No request outlives its scene: the slots go free with their counts.
    for (SActionEffectRecord& r : m_records) {
        r.liveCategory = -1;
        if (r.used != 0) FreeSlot(r);
    }
}

void CActionEffectManager::SweepSlots() {
    const auto lock = LockRequests(m_system);
    if (m_system == nullptr) return;
    for (SActionEffectRecord& r : m_records) {
        if (r.used == 0) continue;
        if (m_system->InstanceOf(r.instance) != nullptr) {
            ++r.age;
            continue;
        }
        if (r.ended != 0) {
            // Its instance ended and was let go: nothing is left alive in the slot.
            FreeSlot(r);
            continue;
        }
        // Never made, or gone without a stop: nothing will end the request but this.
        ReleaseRecordLive(r);
        r.instance = nullptr;
        MarkFree(r);
        r.handle.id = kDeadId;
        ++m_swept;
        ++m_admission.swept;
    }
}

void CActionEffectManager::Update() {
    SweepSlots();
    TickRateLimits();
}

void CActionEffectManager::TickRateLimits() {
    const auto lock = LockRequests(m_system);
    const std::uint32_t step = GetFrameStep();
    for (SActionEffectRateLimit& limit : m_rateLimits) limit.Tick(step);
}

std::int32_t CActionEffectManager::GetRateCategory(std::uint32_t id, std::int32_t /*owner*/) const {
    return GetActionEffectRateCategory(id);
}

std::int32_t CActionEffectManager::GetLiveCategory(std::uint32_t id, std::int32_t owner) const {
    // The owner is looked up only for the ids whose limit depends on its side.
    const std::int32_t any = GetActionEffectLiveCategory(id, false);
    if (m_world == nullptr || GetActionEffectLiveCategory(id, true) == any) return any;
    return GetActionEffectLiveCategory(id, m_world->IsOwnerOutsideParty(owner));
}

bool CActionEffectManager::TryTakeRateSlot(std::int32_t category, const Vector4& position) {
    if (category < 0 || category >= static_cast<std::int32_t>(kActionEffectLimitCategories)) return false;
    return m_rateLimits[category].TryTake(m_world != nullptr ? m_world->DistanceToNearestCamera(position) : 0.0f);
}

bool CActionEffectManager::TryAddLive(std::int32_t category) {
    return category >= 0 && category < static_cast<std::int32_t>(kActionEffectLimitCategories) &&
           m_liveLimits[category].TryAdd();
}

bool CActionEffectManager::ReleaseLive(std::int32_t category) {
    return category >= 0 && category < static_cast<std::int32_t>(kActionEffectLimitCategories) &&
           m_liveLimits[category].Release();
}

bool CActionEffectManager::HasLiveRoom(std::int32_t category) const {
    return category >= 0 && category < static_cast<std::int32_t>(kActionEffectLimitCategories) &&
           m_liveLimits[category].HasRoom();
}

SActionEffectAdmissionCounts CActionEffectManager::TakeAdmissionCounts() {
    const auto lock = LockRequests(m_system);
    const SActionEffectAdmissionCounts counts = m_admission;
    m_admission = SActionEffectAdmissionCounts{};
    return counts;
}

std::uint32_t CActionEffectManager::PlayWithMatrix(std::int32_t id, const Matrix44& placement, float speed,
                                                   std::uint32_t flag) {
    SActionEffectParam request;
    request.placement = placement;
    request.flag = static_cast<std::uint8_t>(flag);
    const EffectHandle* handle = Play(id, request, -1);
    if (handle == nullptr) return 0;
    std::uint32_t slot = 0;
    while (&m_records[slot].handle != handle) ++slot;
    m_records[slot].speed = speed;
    return static_cast<std::uint32_t>(handle->instance) << 16 | (slot + 1);
}

SActionEffectRecord* CActionEffectManager::FindByWord(std::uint32_t handle) {
    const auto lock = LockRequests(m_system);
    const std::uint32_t slot = (handle & 0xFFFFu) - 1;
    if ((handle & 0xFFFFu) == 0 || slot >= kSlots) return nullptr;
    SActionEffectRecord& r = m_records[slot];
    return r.used != 0 && r.handle.instance == handle >> 16 ? &r : nullptr;
}

SActionEffectRecord* CActionEffectManager::RecordOf(const EffectHandle* handle) {
    for (SActionEffectRecord& r : m_records)
        if (&r.handle == handle) return r.used != 0 ? &r : nullptr;
    return nullptr;
}

// The requests play through the play interface, over the system's registry: the
// attached system is the running game's one.
void CActionEffectManager::PlayInstance(SActionEffectRecord& record) {
    if (m_system == nullptr) return;
    assert(m_system == GetEffectSystem());
    // Hung under a model's joint, the placement is the joint's local offset, carried
    // into the world by the joint each step.
    const auto* model = static_cast<const CVeskModuleModelBase*>(record.attachObject);
    record.instance = model != nullptr && record.joint >= 0
                          ? PlayEffectAttached(record.id, model, static_cast<std::uint16_t>(record.joint),
                                               record.placement, record.scale, GroundPlacementFlags(record.word))
                          : PlayEffectWithMatrix(record.id, record.placement, record.scale, 0);
    // Started part-way through: a request that joins an action late shows the effect as
    // far on as the action is.
    const float advance = record.parameter;
    if (advance < -kTimeAdvanceEpsilon || advance > kTimeAdvanceEpsilon)
        if (CNormalEffectObject* instance = m_system->InstanceOf(record.instance)) instance->AdvanceBy(advance);
}

void CActionEffectManager::MoveInstance(SActionEffectRecord& record) {
    ++record.moves;
    if (m_system == nullptr) return;
    SetEffectMatrix(m_system->InstanceOf(record.instance), record.placement);
}

void CActionEffectManager::End(SActionEffectRecord& record, bool immediate) {
    ReleaseRecordLive(record);
    MarkFree(record);
    record.handle.id = kDeadId;
    record.stopImmediate = immediate ? 1 : 0;
    ++m_stops;
    EffectHandle* cell = record.instance;
    record.instance = nullptr;
    if (m_system != nullptr && m_system->InstanceOf(cell) != nullptr) StopEffect(*cell, !immediate);
}

void CActionEffectManager::ForgetInstance(const EffectHandle* cell) {
    // The instance played out while its request lived: the entry lets its cell go (the
    // next instance of the id takes it) and the sweep frees the slot. The instance is
    // already going, so nothing stops it again.
    for (SActionEffectRecord& r : m_records) {
        if (r.instance != cell) continue;
        if (r.used != 0) {
            EndEntry(r);
            ++m_stops;
        } else {
            r.instance = nullptr;
            ReleaseRecordLive(r);
        }
    }
}

void CActionEffectManager::MoveByHandle(EffectHandle* handle, const Matrix44& placement) {
    // A pooled id names no request of ours: its instances belong to the pool.
    if (handle == nullptr || handle->id >= kEffectIdCount || IsPooledEffect(handle->id)) return;
    const auto lock = LockRequests(m_system);
    if (SActionEffectRecord* r = RecordOf(handle)) {
        r->placement = placement;
        MoveInstance(*r);
    }
}

void CActionEffectManager::SetColor(EffectHandle* handle, const Vector4& colour) {
    const auto lock = LockRequests(m_system);
    if (SActionEffectRecord* r = RecordOf(handle)) {
        r->colour = colour;
        r->coloured = 1;
        if (m_system == nullptr) return;
        SetEffectColour(m_system->InstanceOf(r->instance), colour.x, colour.y, colour.z, colour.w);
    }
}

void CActionEffectManager::MoveById(std::int32_t owner, std::int32_t id, const Matrix44& placement) {
    if (id < 0 || id >= kEffectIdCount || IsPooledEffect(id)) return;
    const auto lock = LockRequests(m_system);
    SActionEffectRecord* r = FindSlotByOwnerAndId(owner, id);
    if (r == nullptr || r->placementMode != kActionEffectWorldPlacement) return;
    r->placement = placement;
    // A request whose instance cell names nothing any more has nothing to move: its
    // slot goes back rather than waiting for the sweep.
    if (m_system != nullptr && !IsCellUsable(r->instance)) {
        FreeSlot(*r);
        return;
    }
    MoveInstance(*r);
}

void CActionEffectManager::Stop(EffectHandle* handle, bool immediate) {
    if (handle == nullptr || handle->id >= kEffectIdCount || IsPooledEffect(handle->id)) return;
    const auto lock = LockRequests(m_system);
    if (SActionEffectRecord* r = RecordOf(handle)) StopSlot(*r, immediate, nullptr);
}

void CActionEffectManager::StopById(std::int32_t owner, std::int32_t id, bool immediate) {
    if (id < 0 || id >= kEffectIdCount || IsPooledEffect(id)) return;
    const auto lock = LockRequests(m_system);
    if (SActionEffectRecord* r = FindSlotByOwnerAndId(owner, id)) StopSlot(*r, immediate, nullptr);
}

void CActionEffectManager::StopByKindAndOwner(std::uint32_t kind, std::int32_t owner, bool immediate) {
    const auto lock = LockRequests(m_system);
    if (SActionEffectRecord* r = FindSlotByKindAndOwner(owner, kind)) StopSlot(*r, immediate, nullptr);
}

void CActionEffectManager::MoveByOwner(std::uint32_t kind, std::int32_t owner, const Matrix44& placement) {
    const auto lock = LockRequests(m_system);
    SActionEffectRecord* r = FindSlotByKindAndOwner(owner, kind);
    if (r == nullptr) return;
    bool moved = false;
    if (r->placementMode == kActionEffectWorldPlacement || r->placementMode == kActionEffectAttachedPlacement) {
        r->placement = placement;
        if (m_system == nullptr || m_system->InstanceOf(r->instance) != nullptr) {
            MoveInstance(*r);
            moved = true;
        }
    }
    if (!moved) FreeSlot(*r);
}

void CActionEffectManager::StopInstance(EffectHandle instance) {
    const auto lock = LockRequests(m_system);
    if (SActionEffectRecord* r = FindSlotByHandle(instance)) StopSlot(*r, true, &instance);
}

void CActionEffectManager::StopSlot(SActionEffectRecord& slot, bool immediate, const EffectHandle* filter) {
    if (filter == nullptr) {
        End(slot, immediate);
        return;
    }
    EffectHandle* cell = slot.instance;
    if (!IsCellUsable(cell) || cell->id != filter->id || cell->instance != filter->instance) {
        // No entry holds the filter's instance: the slot is given up, its instance left.
        FreeSlot(slot);
        return;
    }
    EndEntry(slot);
    if (m_system != nullptr && m_system->InstanceOf(cell) != nullptr) StopEffect(*cell, !immediate);
}

void CActionEffectManager::EndEntry(SActionEffectRecord& slot) {
    ReleaseRecordLive(slot);
    slot.instance = nullptr;
    slot.ended = 1;
}

SActionEffectRecord* CActionEffectManager::FindFreeSlot() {
    for (SActionEffectRecord& r : m_records)
        if (r.used == 0) return &r;
    return nullptr;
}

SActionEffectRecord* CActionEffectManager::FindSlotByOwnerAndId(std::int32_t owner, std::int32_t id) {
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0 && r.owner == owner && r.id == id) return &r;
    return nullptr;
}

SActionEffectRecord* CActionEffectManager::FindSlotByKindAndOwner(std::int32_t owner, std::uint32_t kind) {
    if (kind != 0) return nullptr;
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0 && r.owner == owner) return &r;
    return nullptr;
}

SActionEffectRecord* CActionEffectManager::FindSlotByHandle(EffectHandle instance) {
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0 && r.instance != nullptr && r.instance->id == instance.id &&
            r.instance->instance == instance.instance)
            return &r;
    return nullptr;
}

bool CActionEffectManager::PlayRequestOnly(std::uint32_t kind, const SActionEffectParam& request) {
    if (kind != 0) return false;
    const auto lock = LockRequests(m_system);
    SActionEffectRecord* r = FindFreeSlot();
    if (r == nullptr) return false;
    // The request names no effect: its start plays nothing and the slot is free at once.
    (void)request;
    return true;
}

void CActionEffectManager::ResetSlots() {
    const auto lock = LockRequests(m_system);
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0) FreeSlot(r);
}

void CActionEffectManager::FreeSlot(SActionEffectRecord& record) {
    ReleaseRecordLive(record);
    record.instance = nullptr;
    MarkFree(record);
    record.handle.id = kDeadId;
}

void CActionEffectManager::StopAllOfOwner(std::int32_t owner) {
    // An owner's and a model's stops tear their effects down: nothing of a gone owner
    // plays out.
    const auto lock = LockRequests(m_system);
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0 && r.owner == owner) End(r, true);
}

void CActionEffectManager::StopAllOfAttachObject(const void* model) {
    if (model == nullptr) return;
    const auto lock = LockRequests(m_system);
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0 && r.attachObject == model) End(r, true);
}

void CActionEffectManager::ReleaseOwner(const void* model) {
    if (model == nullptr) return;
    const auto lock = LockRequests(m_system);
    StopAllOfAttachObject(model);
    // Nothing may read the model's joints once it is gone.
    if (m_system != nullptr) m_system->ReleaseOwner(static_cast<const CVeskModuleModelBase*>(model));
}

void CActionEffectManager::Clear() {
    const auto lock = LockRequests(m_system);
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0) End(r, false);
}

bool CActionEffectManager::IsPooledEffect(std::int32_t id) const {
    return m_system != nullptr && (m_system->GetTables().GetAttributes(id) & 1u) != 0;
}

void CActionEffectManager::PlayPooledAt(std::int32_t id, const Vector4& position) { QueuePooledPlay(id, position, 0); }

void CActionEffectManager::QueuePooledPlay(std::int32_t id, const Vector4& position, std::uint32_t flags) {
    if (id < 0 || id >= kEffectIdCount) return;
    ++m_pooledPlays;
    // Claim a cell only while the ring has room: a full ring drops the play.
    std::uint32_t at = m_pooledWrite.load(std::memory_order_relaxed);
    do {
        if (at - m_pooledRead.load(std::memory_order_acquire) >= kPooledRing) {
            m_pooledOverflow.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    } while (!m_pooledWrite.compare_exchange_weak(at, at + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    SPooledCell& cell = m_pooledRing[at % kPooledRing];
    cell.play.id = id;
    cell.play.position = position;
    cell.play.flags = flags;
    cell.ready.store(1, std::memory_order_release);
}

std::uint32_t CActionEffectManager::TakePooledPlays(SPooledEffectPlay* out, std::uint32_t capacity) {
    std::uint32_t taken = 0;
    std::uint32_t at = m_pooledRead.load(std::memory_order_relaxed);
    while (taken < capacity) {
        SPooledCell& cell = m_pooledRing[at % kPooledRing];
        // A claimed cell still being written ends the batch: it is taken next time.
        if (cell.ready.load(std::memory_order_acquire) == 0) break;
        out[taken++] = cell.play;
        cell.ready.store(0, std::memory_order_relaxed);
        m_pooledRead.store(++at, std::memory_order_release);
    }
    return taken;
}

std::uint32_t CActionEffectManager::CountActive() const { return m_open; }

std::uint32_t CActionEffectManager::CountActiveOfOwner(std::int32_t owner) const {
    std::uint32_t n = 0;
    for (const SActionEffectRecord& r : m_records) n += r.used != 0 && r.owner == owner ? 1u : 0u;
    return n;
}

void CreateActionEffectManager() {
    if (g_actionEffectManager != nullptr) return;
    g_actionEffectManager = std::make_unique<CActionEffectManager>();
    g_actionEffectManager->SetAdmissionWorld(GetGameAdmissionWorld());
    SetActionEffects(g_actionEffectManager.get());
}

void DestroyActionEffectManager() {
    if (g_actionEffectManager == nullptr) return;
    SetActionEffects(nullptr);
    g_actionEffectManager.reset();
}

CActionEffectManager* GetActionEffectManager() { return g_actionEffectManager.get(); }

} // namespace Effect
