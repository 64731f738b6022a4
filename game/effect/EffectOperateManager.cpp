/*
 * Queues requests on effect instances as records and later carries them out. Each Push method
 * takes a free record through Begin, fills in the arguments its kind needs and hangs the record at
 * the tail with Append. Replay then walks the chain from the head, calls the matching method on
 * the target and frees each record. The records live in one fixed array, and the queue is only a
 * chain of next pointers through it, so array order says nothing about queue order. A replaying
 * flag shuts out new records while the chain is being walked.
 */
#include "game/effect/EffectOperateManager.h"

#include "game/effect/NormalEffectObject.h"
#include "game/main/Main.h"

namespace Effect {

// The kind of -1 is what marks the record free: read unsigned it lies far above the valid range.
// The matrices, values and flags keep their old contents.
void CEffectOperateManager::Free(SEffectOperation* record) {
    record->kind = -1;
    record->target = nullptr;
    record->next = nullptr;
}

void CEffectOperateManager::Reset() {
    // Freeing the whole array also clears every next pointer, so the list needs no walk before
    // head and tail are dropped.
    for (SEffectOperation& r : m_records) Free(&r);
    m_head = m_tail = nullptr;
    m_replaying = 0;
    m_refused = m_replayed = 0;
}

SEffectOperation* CEffectOperateManager::FindFreeRecord() {
    // While the chain is walked a new record could land in a slot just freed, so the search gives
    // up before looking at the pool.
    if (m_replaying != 0 || IsAlgoUpdateThread()) return nullptr;
    for (SEffectOperation& r : m_records)
        if (r.IsFree()) return &r;
    return nullptr;
}

void CEffectOperateManager::Append(SEffectOperation* record) {
    // A null next is what ends every walk. The tail is read only when the head is set, so both
    // must always be cleared or set together.
    record->next = nullptr;
    if (m_head == nullptr)
        m_head = m_tail = record;
    else {
        m_tail->next = record;
        m_tail = record;
    }
}

// Setting the kind takes the record out of the free pool at once, so each successful Begin must be
// followed by Append, or the slot stays occupied until Reset. Only byte and owner are cleared
// here. Values, flags, node and matrices may hold leftovers from an earlier use, so a recorder
// must write each of them that Replay reads for its kind.
SEffectOperation* CEffectOperateManager::Begin(EEffectOperation kind, CNormalEffectObject* target) {
    SEffectOperation* record = FindFreeRecord();
    if (record == nullptr) {
        ++m_refused;
        return nullptr;
    }
    record->kind = static_cast<std::int32_t>(kind);
    record->target = target;
    record->byte = 0;
    record->owner = nullptr;
    return record;
}

bool CEffectOperateManager::PushPlay(CNormalEffectObject* target, float scale, std::uint32_t flags,
                                     const Matrix44& placement) {
    SEffectOperation* r = Begin(EEffectOperation::kPlay, target);
    if (r == nullptr) return false;
    r->values[0] = scale;
    r->flags = flags;
    r->matrix = placement;
    Append(r);
    return true;
}

bool CEffectOperateManager::PushStop(CNormalEffectObject* target, std::uint8_t soft) {
    SEffectOperation* r = Begin(EEffectOperation::kStop, target);
    if (r == nullptr) return false;
    r->byte = soft;
    Append(r);
    return true;
}

bool CEffectOperateManager::PushPlayTowards(CNormalEffectObject* target, std::uint32_t value, std::uint32_t flags,
                                            const Matrix44& start, const Matrix44* towards) {
    SEffectOperation* r = Begin(EEffectOperation::kPlayTowards, target);
    if (r == nullptr) return false;
    r->values[0] = static_cast<float>(value);
    // Replay takes the number from here, not from values[0]: a float holds whole numbers exactly
    // only up to 16777216.
    r->node = value;
    r->flags = flags;
    r->matrix = start;
    // The byte records whether a target matrix was given. The matrix itself is copied, so the
    // caller's pointer need not outlive this call, and at replay a zero byte turns back into a
    // null pointer.
    r->byte = towards != nullptr ? 1 : 0;
    if (towards != nullptr) r->second = *towards;
    Append(r);
    return true;
}

bool CEffectOperateManager::PushPlayAttached(CNormalEffectObject* target, const CVeskModuleModelBase* owner,
                                             std::uint32_t node, float scale, std::uint32_t flags, const Matrix44& local) {
    SEffectOperation* r = Begin(EEffectOperation::kPlayAttached, target);
    if (r == nullptr) return false;
    // The owner is kept as a bare pointer until replay, so RemoveAttachedTo has to be called
    // before that model goes away.
    r->owner = owner;
    r->node = node;
    r->values[0] = scale;
    r->flags = flags;
    r->matrix = local;
    Append(r);
    return true;
}

bool CEffectOperateManager::PushStopAttached(CNormalEffectObject* target, std::uint8_t soft) {
    SEffectOperation* r = Begin(EEffectOperation::kStopAttached, target);
    if (r == nullptr) return false;
    r->byte = soft;
    Append(r);
    return true;
}

bool CEffectOperateManager::PushSetMatrix(CNormalEffectObject* target, const Matrix44& matrix) {
    SEffectOperation* r = Begin(EEffectOperation::kSetMatrix, target);
    if (r == nullptr) return false;
    r->matrix = matrix;
    Append(r);
    return true;
}

namespace {

// Takes the result of Begin directly, so a null record here is a refusal that Begin has already
// counted.
bool PushValue(CEffectOperateManager& queue, SEffectOperation* r, float value) {
    if (r == nullptr) return false;
    r->values[0] = value;
    queue.Append(r);
    return true;
}

} // namespace

bool CEffectOperateManager::PushSetScale(CNormalEffectObject* target, float scale) {
    return PushValue(*this, Begin(EEffectOperation::kSetScale, target), scale);
}

bool CEffectOperateManager::PushSetColour(CNormalEffectObject* target, const Vector4& colour) {
    SEffectOperation* r = Begin(EEffectOperation::kSetColour, target);
    if (r == nullptr) return false;
    r->values[0] = colour.x, r->values[1] = colour.y, r->values[2] = colour.z, r->values[3] = colour.w;
    Append(r);
    return true;
}

bool CEffectOperateManager::PushSetAlpha(CNormalEffectObject* target, float alpha) {
    return PushValue(*this, Begin(EEffectOperation::kSetAlpha, target), alpha);
}

bool CEffectOperateManager::PushSetParameter6(CNormalEffectObject* target, float value) {
    return PushValue(*this, Begin(EEffectOperation::kSetParameter6, target), value);
}

bool CEffectOperateManager::PushSetParameter7(CNormalEffectObject* target, float value) {
    return PushValue(*this, Begin(EEffectOperation::kSetParameter7, target), value);
}

bool CEffectOperateManager::PushStartEmitters(CNormalEffectObject* target) {
    // The 0.0f is a filler, since the replay of this kind reads no value.
    return PushValue(*this, Begin(EEffectOperation::kStartEmitters, target), 0.0f);
}

bool CEffectOperateManager::PushAdvanceBy(CNormalEffectObject* target, float value) {
    return PushValue(*this, Begin(EEffectOperation::kAdvanceBy, target), value);
}

bool CEffectOperateManager::PushSetParameter0(CNormalEffectObject* target, float value) {
    return PushValue(*this, Begin(EEffectOperation::kSetParameter0, target), value);
}

void CEffectOperateManager::Replay(float timeRate) {
    m_replaying = 1;
    SEffectOperation* at = m_head;
    for (std::uint32_t n = 0; at != nullptr && n < kRecords; ++n) {
        // The successor is read first because Free clears next.
        SEffectOperation* next = at->next;
        CNormalEffectObject* t = at->target;
        // The target is dereferenced here, so RemoveTarget must have withdrawn the records of any
        // instance destroyed since. Records that fail the test are still freed below, without
        // being counted as replayed.
        if (t != nullptr && t->HasEngineEffect() && !at->IsFree()) {
            ++m_replayed;
            // Only the low eight flag bits reach the instance: 0x1FF arrives as 0xFF.
            const auto flags = static_cast<std::uint8_t>(at->flags);
            switch (static_cast<EEffectOperation>(at->kind)) {
            case EEffectOperation::kPlay: t->Play(at->matrix, at->values[0], flags); break;
            case EEffectOperation::kStop: t->Stop(at->byte != 0); break;
            case EEffectOperation::kPlayTowards:
                t->PlayTowards(at->matrix, at->byte != 0 ? &at->second : nullptr, static_cast<std::int32_t>(at->node), flags);
                break;
            case EEffectOperation::kPlayAttached:
                t->PlayAttachedAt(at->owner, static_cast<std::uint16_t>(at->node), at->matrix, at->values[0], flags);
                break;
            case EEffectOperation::kStopAttached: t->StopAttached(at->byte != 0); break;
            case EEffectOperation::kSetMatrix: t->SetMatrix(at->matrix); break;
            case EEffectOperation::kSetScale: t->SetScale(at->values[0]); break;
            case EEffectOperation::kSetColour:
                t->SetColour(Vector4{at->values[0], at->values[1], at->values[2], at->values[3]});
                break;
            case EEffectOperation::kSetAlpha: t->SetAlpha(at->values[0]); break;
            case EEffectOperation::kSetParameter6: t->SetParameter6(at->values[0]); break;
            case EEffectOperation::kSetParameter7: t->SetParameter7(at->values[0]); break;
            case EEffectOperation::kStartEmitters: t->StartEmitters(); break;
            // The rate is applied at replay, not when recorded: a value of 2 at a rate of 0.5 is
            // handed over as 1.
            case EEffectOperation::kAdvanceBy: t->SetTimeCarry(at->values[0] * timeRate); break;
            case EEffectOperation::kSetParameter0: t->SetParameter0(at->values[0]); break;
            }
        }
        Free(at);
        at = next;
    }
    m_head = m_tail = nullptr;
    m_replaying = 0;
}

template <typename Drop>
void CEffectOperateManager::RemoveIf(Drop drop) {
    // The flag is saved and put back rather than cleared, so a removal made during a replay does
    // not reopen the queue.
    const std::uint8_t was = m_replaying;
    m_replaying = 1;
    SEffectOperation* previous = nullptr;
    SEffectOperation* at = m_head;
    for (std::uint32_t n = 0; at != nullptr && n < kRecords; ++n) {
        SEffectOperation* next = at->next;
        if (drop(*at)) {
            if (previous == nullptr)
                m_head = next;
            else
                previous->next = next;
            // Dropping the last of A, B, C makes B the tail. Dropping a sole record leaves head
            // and tail both null, which Append relies on.
            if (m_tail == at) m_tail = previous;
            Free(at);
        } else {
            previous = at;
        }
        at = next;
    }
    m_replaying = was;
}

void CEffectOperateManager::RemoveAttachedTo(const CVeskModuleModelBase* owner) {
    RemoveIf([owner](const SEffectOperation& r) {
        // Only the attached play itself goes. Other operations queued for the same target, such as
        // a later colour or stop, stay in place.
        return r.target != nullptr && r.kind == static_cast<std::int32_t>(EEffectOperation::kPlayAttached) && r.owner == owner;
    });
}

void CEffectOperateManager::RemoveTarget(const CNormalEffectObject* target) {
    if (m_head == nullptr) return;
    RemoveIf([target](const SEffectOperation& r) { return r.target == target; });
}

std::uint32_t CEffectOperateManager::CountQueued() const {
    std::uint32_t n = 0;
    // The bound ends the walk even on a chain that loops. A sound list gives at most 300, so a
    // result of 301 means the links are damaged.
    for (const SEffectOperation* at = m_head; at != nullptr && n <= kRecords; at = at->next) ++n;
    return n;
}

} // namespace Effect
