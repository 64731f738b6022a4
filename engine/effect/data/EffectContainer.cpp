/*
 * Drives one effect object as a node that owns an array of child effects: it loads or clones them,
 * steps, commands, culls and draws them, and releases them. Children come from LoadFromMemory or
 * Clone, after which Step advances the time and forwards updates once the start delay has passed.
 * The game side and the drawing side keep apart: each has its own random state, and the drawing
 * side sees the started and draw bits through two hand-overs, TakeGpuSnapshots and then
 * TakeGpuRenderCopies. Commands travel as a packed word plus a 64-bit argument, handled here or
 * passed on to children. A matrix query goes through the parent when there is one.
 */
#include "engine/effect/data/EffectContainer.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/math/MathMatrix.h"
#include "platform/Assert.h"
#include "platform/Thread.h"

#include <cstring>

namespace fzgl {

// Maps a caller's index to an emitter parameter id. The first two are swapped (0 gives 4, 1 gives
// 3); from 2 on the id is the index plus 3, so 11 gives 14.
const std::uint32_t EmitterParamIndexTable[12] = {4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

namespace {
constexpr std::uint32_t kContainerActive = 1;
constexpr std::uint32_t kContainerStarted = 2;
// Item byte and child byte both 0xFF; the child byte 0xFF is what SendCommand also takes to mean
// every child.
constexpr std::uint32_t kAllChildrenWord = 0xFFFF0000u;

// Commands carry a 64-bit number, so a record travels as its address. The callers below pass the
// address of a local, which is good only until the send returns.
std::uint64_t ParamRecordArgument(const S_EFFECT_PARAM_VALUE* record) {
    return reinterpret_cast<std::uintptr_t>(record);
}
} // namespace

// Marks the container as in use by the current thread for the life of the object. The same thread
// may nest scopes, as when a command arrives during a step; a second thread trips the assert.
CEffectUseCheck::CEffectUseCheck(std::atomic<std::uint32_t>& user, std::uint32_t& depth,
                                 std::uint32_t* randomState)
    : m_user(user), m_depth(depth), m_random(randomState) {
    // Zero in the user word means free, so the id is shifted by one to keep a thread id of 0
    // distinct from it.
    const std::uint32_t self = plat::GetCurrentThreadId() + 1;
    std::uint32_t expected = 0;
    // A failed exchange writes the present holder into expected, so a nested entry by the same
    // thread still passes the assert. The acquire pairs with the release store in the destructor,
    // which makes the last holder's writes visible here.
    if (!m_user.compare_exchange_strong(expected, self, std::memory_order_acquire))
        OVT_ASSERT(expected == self && "an effect container is stepped or commanded by two threads at once");
    ++m_depth;
}

CEffectUseCheck::~CEffectUseCheck() {
    // Only the outermost scope gives the container up: leaving a nested one takes the depth from 2
    // to 1 and the word stays held.
    if (--m_depth == 0) m_user.store(0, std::memory_order_release);
}

CEffectContainer::CEffectContainer() {
    Matrix44Identity(&m_localMatrix);
    SetUserSlot(0, this);
}

CEffectContainer::~CEffectContainer() { DestroyChildren(); }

// With a parent, the local matrix is carried through the parent's bone at index plus
// m_jointOffset: index 2 with offset 10 asks for bone 12. Without one the local matrix is already
// the result and the index has no effect.
Matrix44* CEffectContainer::GetBoneMatrix(std::uint32_t index, Matrix44* out) {
    if (m_parent)
        m_parent->TransformByBone(index + m_jointOffset, out, &m_localMatrix);
    else
        *out = m_localMatrix;
    return out;
}

void CEffectContainer::GetBoneMatrixInverse(std::uint32_t index, Matrix44* out) {
    Matrix44 world;
    GetBoneMatrix(index, &world);
    Matrix44InverseCopy(out, &world);
}

void CEffectContainer::TransformByBone(std::uint32_t index, Matrix44* out, const Matrix44* in) {
    Matrix44 world;
    GetBoneMatrix(index, &world);
    // The input is copied before out is written, so a caller may pass the same matrix for both.
    Matrix44 m = *in;
    Matrix44Product(out, &m, &world);
}

void CEffectContainer::GetAttachPointMatrix(std::uint32_t, Matrix44* out) { GetBoneMatrix(0, out); }

// A pointer can be given only without a parent, when the local matrix is the final one. With a
// parent the result is computed per call and stored nowhere, so callers getting null must use
// GetBoneMatrix.
Matrix44* CEffectContainer::GetBoneMatrixPointer(std::uint32_t) { return m_parent ? nullptr : &m_localMatrix; }

// Makes a cleared pointer array but leaves m_childCount at 0; the callers raise it child by child.
// A count of 0 succeeds without allocating.
bool CEffectContainer::AllocateChildren(std::uint32_t count, S_EFFECT_ARENA* arena) {
    m_childCount = 0;
    if (count == 0) return true;
    // Widened before multiplying so that a large 32-bit count cannot wrap the size.
    const std::uint64_t bytes = std::uint64_t{count} * sizeof(CEffect*);
    m_children = static_cast<CEffect**>(arena ? TakeEffectArena(arena, bytes, bytes) : AllocEffectBlock(m_allocator, bytes));
    // Remembered for DestroyChildren, which must not free memory that belongs to the arena's
    // block.
    m_childrenInArena = arena != nullptr;
    return m_children != nullptr;
}

void CEffectContainer::SetTimeRecord(const S_EFFECT_TIME_RECORD& record) {
    m_time = record.time;
    m_startDelay = record.startDelay;
    m_endTime = record.endTime;
    m_flags = record.flags;
}

// Reads a record laid out as a 64-byte matrix, the 16-byte time state, a child count at offset 80
// and the children from offset 84, each starting with its type word. Returns the position after
// the last child, or null on failure; children made before the failure stay owned and are released
// by DestroyChildren.
const std::uint8_t* CEffectContainer::LoadFromMemory(const std::uint8_t* record, IMemoryAllocator* allocator,
                                                     void* particleAllocator, S_EFFECT_ARENA* arena) {
    m_allocator = allocator;
    SetUserSlot(0, this);
    std::memcpy(&m_localMatrix, record, 64);
    S_EFFECT_TIME_RECORD time;
    const std::uint8_t* cursor = CopyEffectState16(&time, record + 64);
    SetTimeRecord(time);
    const std::uint32_t count = EffectU32(cursor);
    cursor += 4;
    if (!AllocateChildren(count, arena)) return nullptr;
    for (std::uint32_t c = 0; c < count; ++c) {
        CEffect* child = CreateEffectFromMemory(&cursor, allocator, this, particleAllocator, arena);
        if (!child) return nullptr;
        // Counted only once it exists, so a load that stops halfway never leaves a null entry
        // inside the counted range.
        m_children[m_childCount++] = child;
    }
    return cursor;
}

// Copies the matrix, time, flags and children, so the clone continues at the source's time and not
// from zero. The parent, joint offset and other user slots are not taken over, and slot 0 names
// the clone itself. On false, the children already cloned remain owned here.
bool CEffectContainer::Clone(const CEffectContainer& source, IMemoryAllocator* allocator, void* particleAllocator,
                             S_EFFECT_ARENA* arena) {
    m_allocator = allocator;
    SetUserSlot(0, this);
    m_localMatrix = source.m_localMatrix;
    m_time = source.m_time;
    m_startDelay = source.m_startDelay;
    m_endTime = source.m_endTime;
    m_flags = source.m_flags;
    if (!AllocateChildren(source.m_childCount, arena)) return false;
    for (std::uint32_t c = 0; c < source.m_childCount; ++c) {
        CEffect* from = source.m_children[c];
        // Only particle effects know how to place themselves in an arena; the type test also
        // guards the downcast. Others go through the virtual Clone.
        CEffect* child = arena && from->m_type == kParticleEffectType
                             ? static_cast<CParticleEffect*>(from)->CloneInto(this, allocator, particleAllocator, arena)
                             : from->Clone(this, allocator, particleAllocator);
        if (!child) return false;
        m_children[m_childCount++] = child;
    }
    return true;
}

// Children are released before the array that lists them is freed. Clearing the pointer and count
// makes a second call harmless.
void CEffectContainer::DestroyChildren() {
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->Release();
    if (m_children && !m_childrenInArena) m_allocator->Free(m_children);
    m_children = nullptr;
    m_childCount = 0;
}

// The command word holds the operation in byte 0, the target kind in byte 1, the child in byte 2
// and the item in byte 3. Kind 0 is for the container itself; anything else goes to children, so
// 0xFFFF9106 reaches all of them.
void CEffectContainer::SendCommand(std::uint32_t command, const void* argument) {
    const CEffectUseCheck use(m_user, m_useDepth, &m_randomState);
    std::uint64_t slot;
    // Eight bytes are read whatever the command, so argument must point to that many even for a
    // reset, which ignores them.
    std::memcpy(&slot, argument, 8);
    if (((command >> 8) & 0xFF) == 0) {
        switch (command & 0xFF) {
        case 0: SetActive(static_cast<std::uint32_t>(slot) != 0); break;
        case 1: Reset(); break;
        case 2: SetTranslation(*reinterpret_cast<const Vector4*>(static_cast<std::uintptr_t>(slot))); break;
        case 3: std::memcpy(&m_localMatrix, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(slot)), 64); break;
        case 4: {
            // The float sits in the first four bytes of the argument, not behind an address as in
            // cases 2, 3 and 6.
            float value;
            std::memcpy(&value, &slot, 4);
            Start(value);
            break;
        }
        case 6: {
            auto* record = reinterpret_cast<S_EFFECT_PARAM_VALUE*>(static_cast<std::uintptr_t>(slot));
            // Id 0 replaces the translation and id 1 the whole matrix. Other ids are ignored, and
            // a record that cannot be read as the wanted format leaves the matrix as it was.
            if (record->id == 0) {
                Vector4 row;
                if (GetParamVector(record, &row)) SetTranslation(row);
            } else if (record->id == 1) {
                Matrix44 m;
                if (GetParamMatrix(record, &m)) m_localMatrix = m;
            }
            break;
        }
        default: break;
        }
        return;
    }
    // Index 0xFF is reserved for all children; any other index at or beyond the child count is
    // dropped silently.
    const std::uint32_t child = (command >> 16) & 0xFF;
    if (child == 0xFF) {
        for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->HandleCommand(command, &slot);
    } else if (child < m_childCount) {
        m_children[child]->HandleCommand(command, &slot);
    }
}

// Switches the container and its children together. The started bit and the time are kept, so an
// effect switched on again resumes without waiting out its start delay a second time.
void CEffectContainer::SetActive(bool on) {
    const auto apply = [on](std::uint32_t& flags) { flags = on ? (flags | 1u) : (flags & ~1u); };
    apply(m_flags);
    for (std::uint32_t c = 0; c < m_childCount; ++c) apply(m_children[c]->m_state.flags);
}

// Rewinds the time and clears the started bit, so the start delay applies again. The active bit is
// left alone: an inactive container stays inactive.
void CEffectContainer::Reset() {
    const CEffectRandomScope random(&m_randomState);
    m_flags &= ~kContainerStarted;
    m_time = 0.0f;
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->Reset();
}

// Activates the container and all children before the first burst is emitted. The started bit is
// not set here, so Step still holds back updates until the start delay has passed.
void CEffectContainer::Start(float value) {
    const CEffectRandomScope random(&m_randomState);
    m_flags |= kContainerActive;
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->m_state.flags |= 1u;
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->EmitBurst(value);
}

void CEffectContainer::Step(float dt) {
    const CEffectUseCheck use(m_user, m_useDepth, &m_randomState);
    if ((m_flags & kContainerActive) == 0) return;
    // Time runs only while active. With a delay of 0.5 and steps of 0.2, the third step reaches
    // about 0.6 and sets the started bit; children then get the full 0.2 in that same step, not
    // just the part past the delay.
    m_time += dt;
    // Written once: the drawing side's copy of the bit is taken under the queue lock.
    if ((m_flags & kContainerStarted) == 0 && m_time >= m_startDelay) m_flags |= kContainerStarted;
    if ((m_flags & kContainerStarted) == 0) return;
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->Update(dt);
}

// An inactive container counts as finished. Otherwise an end time of zero or more decides alone,
// even with particles still alive, and a negative one waits until no active child is alive. An
// open-ended container without children is therefore finished at once.
bool IsEffectInstanceFinished(const CEffectContainer& container) {
    if ((container.m_flags & kContainerActive) == 0) return true;
    if (!(container.m_endTime < 0.0f)) return container.m_time >= container.m_endTime;
    for (std::uint32_t c = 0; c < container.m_childCount; ++c) {
        CEffect* child = container.m_children[c];
        if ((child->m_state.flags & 1u) != 0 && child->IsAlive()) return false;
    }
    return true;
}

// Tests the started bit and the draw bit but not the active one, so an effect switched off after
// starting is still collected for drawing.
void CEffectContainer::Cull(IEffectEngine* engine, CEffectCamera* camera) {
    const CEffectUseCheck use(m_user, m_useDepth, &m_randomState);
    if ((m_flags & kContainerStarted) != 0 && (m_drawMask & 1u) != 0) CullChildren(engine, camera);
}

void CEffectContainer::CullChildren(IEffectEngine* engine, CEffectCamera* camera) {
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->CollectVisible(engine, camera);
}

bool CEffectContainer::RunGpuStage(float dt, std::uint32_t step, std::uint32_t stage) {
    if (!IsStartedForGpu()) return false;
    const CEffectRandomScope random(&m_gpuRandomState);
    bool any = false;
    // The child is called before the or, so no child is skipped once an earlier one has returned
    // true. GpuPrepare relies on the same order.
    for (std::uint32_t c = 0; c < m_childCount; ++c) any = m_children[c]->RunGpuStage(dt, step, stage) || any;
    return any;
}

// Row 3 of the matrix is the translation. All four components are written, w included, so the
// caller supplies the 1 that keeps the matrix affine.
void CEffectContainer::SetTranslation(const Vector4& t) {
    m_localMatrix.m[3][0] = t.x;
    m_localMatrix.m[3][1] = t.y;
    m_localMatrix.m[3][2] = t.z;
    m_localMatrix.m[3][3] = t.w;
}

void* CEffectContainer::GetUserSlot(std::uint32_t i) const {
    OVT_ASSERT(i < kUserSlotCount);
    return m_userSlots[i];
}

// Slots are untyped pointers, so the kind is stored alongside and must change with them. The
// parameter type matters too: the pointer is stored as an IModelAttachment, exactly the type the
// getter casts back to.
void CEffectContainer::SetUserSlot(std::uint32_t i, IModelAttachment* object) {
    OVT_ASSERT(i < kUserSlotCount);
    m_userSlots[i] = object;
    m_userSlotKinds[i] = object ? EffectUserSlotKind::kAttachment : EffectUserSlotKind::kNone;
}

// Keeps the address and not a copy, so the matrix must outlive its use through the slot. The const
// removed for storage is put back by GetUserSlotMatrix.
void CEffectContainer::SetUserSlotMatrix(std::uint32_t i, const Matrix44* matrix) {
    OVT_ASSERT(i < kUserSlotCount);
    m_userSlots[i] = const_cast<Matrix44*>(matrix);
    m_userSlotKinds[i] = matrix ? EffectUserSlotKind::kMatrix : EffectUserSlotKind::kNone;
}

// Gives null for an index out of range or a slot of another kind, where GetUserSlot asserts on the
// index and returns the raw pointer.
IModelAttachment* CEffectContainer::GetUserSlotAttachment(std::uint32_t i) const {
    if (i >= kUserSlotCount || m_userSlotKinds[i] != EffectUserSlotKind::kAttachment) return nullptr;
    return static_cast<IModelAttachment*>(m_userSlots[i]);
}

const Matrix44* CEffectContainer::GetUserSlotMatrix(std::uint32_t i) const {
    if (i >= kUserSlotCount || m_userSlotKinds[i] != EffectUserSlotKind::kMatrix) return nullptr;
    return static_cast<const Matrix44*>(m_userSlots[i]);
}

bool CEffectContainer::HasParticleManagerElement() const {
    for (std::uint32_t c = 0; c < m_childCount; ++c) {
        auto* effect = static_cast<CParticleEffect*>(m_children[c]);
        if (BlockHasParticleManagers(effect->m_block)) return true;
    }
    return false;
}

bool CEffectContainer::HasGpuElement() const {
    for (std::uint32_t c = 0; c < m_childCount; ++c) {
        auto* effect = static_cast<CParticleEffect*>(m_children[c]);
        if (BlockHasGpuElement(effect->m_block)) return true;
    }
    return false;
}

std::uint32_t CEffectContainer::GetGpuParticleCount() const {
    std::uint32_t total = 0;
    for (std::uint32_t c = 0; c < m_childCount; ++c) total += m_children[c]->GetGpuParticleCount();
    return total;
}

std::uint32_t CEffectContainer::GetGpuParticleCountWith(std::uint32_t traits) const {
    std::uint32_t total = 0;
    for (std::uint32_t c = 0; c < m_childCount; ++c) total += m_children[c]->GetGpuParticleCountWith(traits);
    return total;
}

std::uint32_t CEffectContainer::GetGpuParticleCapacityA() const {
    std::uint32_t total = 0;
    for (std::uint32_t c = 0; c < m_childCount; ++c) total += m_children[c]->GetGpuParticleCapacityA();
    return total;
}

std::uint32_t CEffectContainer::GetGpuParticleCapacityB() const {
    std::uint32_t total = 0;
    for (std::uint32_t c = 0; c < m_childCount; ++c) total += m_children[c]->GetGpuParticleCapacityB();
    return total;
}

// Packs the children's lights one after another: with base 10 and a first child that wrote 3, the
// next begins at 13. The end is an absolute limit, the same for each child.
std::uint32_t CEffectContainer::RecordGpuLightOutputA(void* outputs, std::uint32_t base, std::uint32_t end) {
    const CEffectRandomScope random(&m_gpuRandomState);
    std::uint32_t total = 0;
    for (std::uint32_t c = 0; c < m_childCount; ++c)
        total += m_children[c]->RecordGpuLightOutputA(outputs, base + total, end);
    return total;
}

std::uint32_t CEffectContainer::RecordGpuLightOutputB(void* outputs, std::uint32_t base, std::uint32_t end) {
    const CEffectRandomScope random(&m_gpuRandomState);
    std::uint32_t total = 0;
    for (std::uint32_t c = 0; c < m_childCount; ++c)
        total += m_children[c]->RecordGpuLightOutputB(outputs, base + total, end);
    return total;
}

void CEffectContainer::WarmUp() {
    const CEffectRandomScope random(&m_randomState);
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->WarmUp();
}
void CEffectContainer::SetMeshContainer(CEffectMeshContainer* meshes) {
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->SetMeshContainer(meshes);
}
void CEffectContainer::GetParticleCounts(std::uint32_t* live, std::uint32_t* capacity) {
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->GetParticleCounts(live, capacity);
}
void CEffectContainer::BeginFadeOut() {
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->BeginFadeOut();
}
void CEffectContainer::SetFadeFactor(float factor) {
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->SetFadeFactor(factor);
}
bool CEffectContainer::GpuPrepare(CEffectCamera* camera, std::uint32_t value) {
    const CEffectRandomScope random(&m_gpuRandomState);
    bool any = false;
    for (std::uint32_t c = 0; c < m_childCount; ++c) any = m_children[c]->GpuPrepare(camera, value) || any;
    return any;
}
void CEffectContainer::GpuDraw(CEffectCamera* camera) {
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->GpuDraw(camera);
}
void CEffectContainer::SetGpuParticleShaderManager(CDX11GPUParticleShaderManager* manager) {
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->SetGpuParticleShaderManager(manager);
}

// First half of the hand-over to the drawing side. Bit 1 is the started flag and bit 0 the draw
// mask, not the active flag, so 3 means started and drawn. The state and the children's snapshots
// must be taken under one hold of the queue lock to match each other.
void CEffectContainer::TakeGpuSnapshots() {
    m_gpuCommittedState = (m_flags & kContainerStarted) | (m_drawMask & 1u);
    for (std::uint32_t c = 0; c < m_childCount; ++c)
        if (m_children[c]->m_type == kParticleEffectType) static_cast<CParticleEffect*>(m_children[c])->TakeGpuSnapshot();
}
// Second half, run by the drawing side under the same lock. Afterwards it can record from its own
// state and blocks while the update side commits newer ones.
void CEffectContainer::TakeGpuRenderCopies() {
    m_gpuDrawnState = m_gpuCommittedState;
    for (std::uint32_t c = 0; c < m_childCount; ++c)
        if (m_children[c]->m_type == kParticleEffectType) static_cast<CParticleEffect*>(m_children[c])->TakeGpuRenderCopy();
}

void CEffectContainer::SendToAllChildren(std::uint32_t command, std::uint64_t argument) {
    const CEffectUseCheck use(m_user, m_useDepth, &m_randomState);
    // Any child or item bits in the caller's command are overwritten: 0x9106 becomes 0xFFFF9106.
    const std::uint32_t word = kAllChildrenWord | (command & 0xFFFF);
    for (std::uint32_t c = 0; c < m_childCount; ++c) m_children[c]->HandleCommand(word, &argument);
}

void CEffectContainer::SendToChild(std::uint32_t command, std::uint32_t child, std::uint8_t item,
                                   std::uint64_t argument) {
    const CEffectUseCheck use(m_user, m_useDepth, &m_randomState);
    OVT_ASSERT(child < m_childCount);
    // Item 2 of child 1 with command 0x9306 packs to 0x02019306.
    const std::uint32_t word = std::uint32_t{item} << 24 | (child & 0xFF) << 16 | (command & 0xFFFF);
    m_children[child]->HandleCommand(word, &argument);
}

void CEffectContainer::ClearEmitterParams2And21() {
    S_EFFECT_PARAM_VALUE live = MakeEffectParamF32(2, 0.0f);
    S_EFFECT_PARAM_VALUE authored = MakeEffectParamF32(21, 0.0f);
    SendToAllChildren(0x9106, ParamRecordArgument(&live));
    SendToAllChildren(0x9106, ParamRecordArgument(&authored));
}

void CEffectContainer::SetEmitterParamByIndex(std::uint32_t i, float v) {
    OVT_ASSERT(i < 12);
    S_EFFECT_PARAM_VALUE record = MakeEffectParamF32(EmitterParamIndexTable[i], v);
    SendToAllChildren(0x9106, ParamRecordArgument(&record));
}

void CEffectContainer::SetElementParamF32(std::uint32_t id, float v) {
    S_EFFECT_PARAM_VALUE record = MakeEffectParamF32(id, v);
    SendToAllChildren(0x9306, ParamRecordArgument(&record));
}

// Same command as the float version; the format stored in the record tells the two apart.
void CEffectContainer::SetElementParamU32(std::uint32_t id, std::uint32_t v) {
    S_EFFECT_PARAM_VALUE record = MakeEffectParamWord(id, kParamFormatInteger, v);
    SendToAllChildren(0x9306, ParamRecordArgument(&record));
}

void CEffectContainer::SetElementParticleManager(void* manager) {
    // {selector 0, manager}: the element proxy command's record.
    struct {
        std::uint64_t selector;
        void* value;
    } record{0, manager};
    // The record is a local, so its address is valid only while the children handle the command.
    SendToAllChildren(0x950A, reinterpret_cast<std::uintptr_t>(&record));
}

} // namespace fzgl
