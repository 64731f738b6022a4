#include "game/effect/ActionEffectManager.h"

#include <memory>

namespace Effect {

namespace {

constexpr std::uint16_t kDeadId = 0xFFFF;
std::unique_ptr<CActionEffectManager> g_actionEffectManager;

} // namespace

CActionEffectManager::CActionEffectManager() = default;

EffectHandle* CActionEffectManager::Play(std::int32_t id, const SActionEffectParam& request, std::int32_t joint) {
    if (id < 0 || id >= kEffectIdCount) {
        ++m_refused;
        return nullptr;
    }
    if (IsPooledEffect(id)) {
        const float* at = request.placement.m[3];
        PlayPooledAt(id, Vector4{at[0], at[1], at[2], 1.0f});
        return nullptr;
    }
    for (SActionEffectRecord& r : m_records) {
        if (r.used != 0) continue;
        r = SActionEffectRecord{};
        r.used = 1;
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
        r.handle.id = static_cast<std::uint16_t>(id);
        r.handle.instance = ++m_nextInstance;
        ++m_plays;
        return &r.handle;
    }
    ++m_refused;
    return nullptr;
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

void CActionEffectManager::End(SActionEffectRecord& record) {
    record.used = 0;
    record.handle.id = kDeadId;
    ++m_stops;
}

void CActionEffectManager::MoveByHandle(EffectHandle* handle, const Matrix44& placement) {
    if (SActionEffectRecord* r = RecordOf(handle)) {
        r->placement = placement;
        ++r->moves;
    }
}

void CActionEffectManager::SetColor(EffectHandle* handle, const Vector4& colour) {
    if (SActionEffectRecord* r = RecordOf(handle)) {
        r->colour = colour;
        r->coloured = 1;
    }
}

void CActionEffectManager::MoveById(std::int32_t owner, std::int32_t id, const Matrix44& placement) {
    for (SActionEffectRecord& r : m_records) {
        if (r.used == 0 || r.owner != owner || r.id != id || r.attachObject != nullptr) continue;
        r.placement = placement;
        ++r.moves;
        return;
    }
}

void CActionEffectManager::Stop(EffectHandle* handle, bool immediate) {
    if (SActionEffectRecord* r = RecordOf(handle)) {
        r->stopImmediate = immediate ? 1 : 0;
        End(*r);
    }
}

void CActionEffectManager::StopById(std::int32_t owner, std::int32_t id, bool immediate) {
    for (SActionEffectRecord& r : m_records) {
        if (r.used == 0 || r.owner != owner || r.id != id) continue;
        r.stopImmediate = immediate ? 1 : 0;
        End(r);
        return;
    }
}

void CActionEffectManager::StopAllOfOwner(std::int32_t owner) {
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0 && r.owner == owner) End(r);
}

void CActionEffectManager::DetachModelEffects(const void* model) {
    if (model == nullptr) return;
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0 && r.attachObject == model) End(r);
}

void CActionEffectManager::Clear() {
    for (SActionEffectRecord& r : m_records)
        if (r.used != 0) End(r);
}

bool CActionEffectManager::IsPooledEffect(std::int32_t id) const {
    return id >= 0 && id < kEffectIdCount && (m_pooled[id / 8] & (1u << (id % 8))) != 0;
}

void CActionEffectManager::SetPooledEffect(std::int32_t id, bool pooled) {
    if (id < 0 || id >= kEffectIdCount) return;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (id % 8));
    if (pooled)
        m_pooled[id / 8] |= bit;
    else
        m_pooled[id / 8] &= static_cast<std::uint8_t>(~bit);
}

void CActionEffectManager::PlayPooledAt(std::int32_t id, const Vector4& position) {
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

std::uint32_t CActionEffectManager::CountActive() const {
    std::uint32_t n = 0;
    for (const SActionEffectRecord& r : m_records) n += r.used;
    return n;
}

std::uint32_t CActionEffectManager::CountActiveOfOwner(std::int32_t owner) const {
    std::uint32_t n = 0;
    for (const SActionEffectRecord& r : m_records) n += r.used != 0 && r.owner == owner ? 1u : 0u;
    return n;
}

void CreateActionEffectManager() {
    if (g_actionEffectManager != nullptr) return;
    g_actionEffectManager = std::make_unique<CActionEffectManager>();
    SetActionEffects(g_actionEffectManager.get());
}

void DestroyActionEffectManager() {
    if (g_actionEffectManager == nullptr) return;
    SetActionEffects(nullptr);
    g_actionEffectManager.reset();
}

CActionEffectManager* GetActionEffectManager() { return g_actionEffectManager.get(); }

std::uint32_t PlayEffectWithMatrix(std::int32_t id, const Matrix44& placement, float speed, std::uint32_t flag) {
    return g_actionEffectManager != nullptr ? g_actionEffectManager->PlayWithMatrix(id, placement, speed, flag) : 0;
}

SActionEffectRecord* FindEffect(std::uint32_t handle) {
    return g_actionEffectManager != nullptr ? g_actionEffectManager->FindByWord(handle) : nullptr;
}

void SetEffectMatrix(SActionEffectRecord* instance, const Matrix44& placement) {
    if (instance == nullptr || instance->used == 0) return;
    instance->placement = placement;
    ++instance->moves;
}

void StopEffect(std::uint32_t handle, bool immediate) {
    if (SActionEffectRecord* r = FindEffect(handle)) g_actionEffectManager->Stop(&r->handle, immediate);
}

void PlayPooledEffect(std::int32_t id, const Vector4& position, const Vector4& /*direction*/) {
    if (g_actionEffectManager != nullptr) g_actionEffectManager->PlayPooledAt(id, position);
}

} // namespace Effect
