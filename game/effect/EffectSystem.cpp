/*
 * Owns the effect instances from play to destruction, with the two arenas, the engine's effect
 * system and the display lists they stand on. A play makes an instance that is bound to its data
 * at once or, while the battle frame runs, kept pending; the next update binds it, replays the
 * queued operations, runs the effect managers and steps the instances. Recording then registers
 * what that update stepped, per view and draw group. A release countdown, ticked separately,
 * decides when a later update frees an instance. Update, recording and release ticks take one
 * recursive request lock; making, finding and destroying an instance take none themselves.
 */
#include "game/effect/EffectSystem.h"

#include "engine/effect/draw/EffectChannel.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectMesh.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectChannel.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/graphics/Buffer.h"
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/shader/ShaderFile.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/TextureContext.h"
#include "engine/math/MathMatrix.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/effect/EffectPlayInterface.h"
#include "game/effect/EffectSeams.h"
#include "game/effect/NormalEffectObject.h"
#include "game/effect/ParticleBlocks.h"
#include "game/main/ChunkedZlib.h"
#include "game/main/DataArchive.h"
#include "game/main/PackedContainer.h"
#include "game/render/GlobalTextureTable.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "source/system/FrameStep.h"
#include "game/stage/StageEnvMapSet.h"
#include "source/system/GpuParticleProbe.h"
#include "source/system/GraphicsLock.h"
#include "source/system/LogFile.h"
#include "source/system/SystemHeap.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace Effect {

namespace {

// A minute of game time in sixtieths: the managers' counts are logged at that pace.
constexpr std::uint32_t kFramesPerMinute = 3600;

// In a block of the system heap, as the arenas it makes.
CEffectSystem* g_effectSystem = nullptr;
// Whole KiB for the start-up log line; a remainder would be dropped.
constexpr std::uint32_t kSlotBytesKiB = CEffectSystem::kSlotBytes / 1024;

} // namespace

CEffectSystem::~CEffectSystem() { Destroy(); }

// Both blocks or neither: when one allocation fails, FreeArenas gives back the other, so a false
// answer leaves nothing held.
bool CEffectSystem::MakeArenas() {
    m_generalBlock = SystemHeapAllocAligned(16, kGeneralArenaBytes);
    m_slotBlock = SystemHeapAllocAligned(16, kSlotArenaBytes);
    if (m_generalBlock == nullptr || m_slotBlock == nullptr) {
        FreeArenas();
        return false;
    }
    // Under the address sanitizer what the arena has not handed out (freed instances,
    // freed effect data) is poisoned, as the slots past their used bytes are.
    m_general.SetPoisonFreeBlocks(true);
    m_general.Initialize(m_generalBlock, kGeneralArenaBytes, 4, 4, 16);
    m_slotAllocator.SetSlotSize(kSlotBytes);
    m_slotAllocator.Initialize(m_slotBlock, kSlotArenaBytes);
    return true;
}

// Works from each state that creation can leave behind: only an initialised general arena is
// terminated and only blocks that exist are freed. The allocators let go of their blocks before
// the blocks return to the system heap, and the pointers are nulled so that a second call frees
// nothing twice.
void CEffectSystem::FreeArenas() {
    if (m_general.IsInitialized()) m_general.Terminate();
    m_slotAllocator.Detach();
    m_slotAllocator.ResetToConstructed();
    if (m_generalBlock != nullptr) SystemHeapFree(m_generalBlock);
    if (m_slotBlock != nullptr) SystemHeapFree(m_slotBlock);
    m_generalBlock = m_slotBlock = nullptr;
}

// True at once when the engine already stands. A failure up to the engine's creation frees the
// arenas here; a missing display list or texture context answers false with the engine still
// standing, and the caller has to run Destroy, as CreateEffectSystem does through the destructor.
bool CEffectSystem::Create(fzgl::CDX11GraphicsDevice* device) {
    if (m_engine != nullptr) return true;
    m_weather.AttachSystem(this);
    m_stage.AttachSystem(this);
    if (!MakeArenas()) return false;
    fzgl::InstallParticleElementFamily();
    fzgl::InstallParticleEmitterFamilies();
    fzgl::InstallForceFieldFamily();
    // GPU particles where the machine runs them (the data variant follows the same flag).
    fzgl::S_EFFECT_SYSTEM_SETTINGS settings{};
    settings.gpuParticles = GetGpuParticleFlag() ? 1u : 0u;
    m_engine = fzgl::CEffectSystem::Create(device, &settings, &m_general);
    if (m_engine == nullptr) {
        FreeArenas();
        return false;
    }
    // A list that cannot be made does not end the loop: the failures are gathered and reported
    // with the texture context's at the end, and the missing lists stay null, which later code
    // tests for.
    bool lists = true;
    for (auto& view : m_lists)
        for (fzgl::CDX11EffectDisplayList*& list : view) {
            list = m_engine->CreateDisplayList(kBuckets, kEntries, kFrames, nullptr, 0, nullptr);
            lists = lists && list != nullptr;
        }
    // Group 2 draws into targets cleared to opaque black whose alpha keeps the scene's
    // share: its alpha and additive states (the first rows of states 0 and 1) multiply
    // it by each effect's transparency, or leave it, and the composite lays the colour
    // over the scene by it.
    for (auto& view : m_lists)
        if (std::uint32_t* words = view[2] != nullptr ? view[2]->m_drawState : nullptr) {
            words[0] = 0x550400u;
            words[7] = 0x551100u;
            words[1] = 0x110400u;
            words[8] = 0x111100u;
        }
    m_textures = device->CreateTexContext(kTextureCount);
    fzgl::InitEffectPrimitiveRecorder(&m_recorder);
    // The arena's use before any effect data or instance exists. DestroyEffectSystem logs it
    // beside the use at the end, so effect memory that was not given back shows as a difference.
    m_generalBaseline = m_general.GetUsedBytes();
    return lists && m_textures != nullptr;
}

// Also runs after a Create that stopped part way, so each pointer is tested before its release and
// nulled after it. The order goes from user to used: instances and data, then display lists and
// textures, then the engine, and the arenas last, because the engine was created on the general
// arena.
void CEffectSystem::Destroy() {
    ReleaseChannels();
    ReleaseShaders();
    ReleaseTables();
    ReleaseEffects(true);
    AttachActionManager(nullptr);
    for (auto& view : m_lists)
        for (fzgl::CDX11EffectDisplayList*& list : view) {
            if (list != nullptr) fzgl::ReleaseRefLocked(list);
            list = nullptr;
        }
    if (m_textures != nullptr) fzgl::ReleaseRefLocked(m_textures);
    m_textures = nullptr;
    if (m_lightScatter != nullptr) fzgl::ReleaseRefLocked(m_lightScatter);
    m_lightScatter = nullptr;
    if (m_lightScale != nullptr) fzgl::ReleaseRefLocked(m_lightScale);
    m_lightScale = nullptr;
    if (m_engine != nullptr) fzgl::ReleaseRefLocked(m_engine);
    m_engine = nullptr;
    FreeArenas();
}

// With data false only the instances and the queued operations go, and the loaded data, meshes and
// textures stay for the next plays. With data true they go too, after the instances, which were
// bound to them.
void CEffectSystem::ReleaseEffects(bool data) {
    ReleaseListedGpuObjects();
    {
        // The instances under the request lock; the data and textures after it (their
        // release takes the graphics lock, which comes first).
        const std::lock_guard<std::recursive_mutex> lock(m_requestLock);
        for (std::int32_t id = 0; id < kEffectIdCount; ++id) DestroyInstancesOfId(id);
        for (CEffectOperateManager& queue : m_queues) queue.Reset();
        m_counts.liveObjects = 0;
    }
    if (!data) return;
    for (std::int32_t id = 0; id < kEffectIdCount; ++id) ReleaseEffectData(id);
    ReleaseMeshContainer();
    ReleaseTextures();
    m_counts.loadedIds = 0;
}

void CEffectSystem::ReleaseListedGpuObjects() {
    // A frame recorded but not drawn before its scene ended would be drawn over the next
    // scene's first frame (a group the next scene never records keeps it until then).
    for (auto& view : m_lists)
        for (fzgl::CDX11EffectDisplayList* list : view)
            if (list != nullptr) {
                (void)list->DiscardDrawableFrame();
                list->ReleaseGpuObjects();
            }
}

// The range test comes first, so callers may pass an id outside the table and get false instead of
// a read past m_data.
bool CEffectSystem::HasData(std::int32_t id) const { return id >= 0 && id < kEffectIdCount && m_data[id] != nullptr; }

namespace {

// While this is null no frame counts as a battle frame, so new instances are bound at once.
CEffectSystem::BattleFrameQuery g_battleFrameQuery = nullptr;

// The screen effects' ids: the renderer's coordinator draws them itself.
bool IsScreenEffectId(std::int32_t id) { return id >= 770 && id <= 778; }

} // namespace

void CEffectSystem::SetBattleFrameQuery(BattleFrameQuery query) { g_battleFrameQuery = query; }

bool CEffectSystem::IsBattleFrame() { return g_battleFrameQuery != nullptr && g_battleFrameQuery(); }

// UpdateEffects sets the mode to 0 while it works and to 2 when it ends. An instance made by the
// update itself is therefore bound at once even in a battle frame, while one made by the battle
// frame after an update has to wait for the next.
bool CEffectSystem::IsDeferring() const {
    return m_operationMode != 0 && g_battleFrameQuery != nullptr && g_battleFrameQuery();
}

// The link runs both ways. A different manager attached earlier is told to let go first, so that
// it keeps no pointer to this system; null only detaches.
void CEffectSystem::AttachActionManager(CActionEffectManager* manager) {
    if (m_actions != nullptr && m_actions != manager) m_actions->AttachSystem(nullptr);
    m_actions = manager;
    if (manager != nullptr) manager->AttachSystem(this);
}

// A refusal by rule (a screen effect's id, or the wrong path for a pooled or ordinary id) is only
// counted. One for missing data or a failed instance also keeps its id for the report, each id
// once and at most 8: a ninth different id is still counted but not named.
void CEffectSystem::CountRefusal(std::int32_t id, bool byRule) {
    ++(byRule ? m_counts.refusedByRule : m_counts.refused);
    if (byRule) return;
    bool named = false;
    for (std::uint32_t i = 0; i < m_refusedIdCount; ++i) named = named || m_refusedIds[i] == id;
    if (!named && m_refusedIdCount < 8) m_refusedIds[m_refusedIdCount++] = id;
}

// Called for instances newly made, not for reused ones. m_playedIds holds one bit per id, for
// example id 770 in byte 96, bit 2, so only the first play of an id raises playedIds.
void CEffectSystem::NotePlayed(std::int32_t id) {
    ++m_counts.plays;
    const std::uint32_t bit = 1u << (id % 8);
    if ((m_playedIds[id / 8] & bit) == 0) {
        m_playedIds[id / 8] |= static_cast<std::uint8_t>(bit);
        ++m_counts.playedIds;
    }
    if (m_listed > m_counts.instancePeak) m_counts.instancePeak = m_listed;
}

// Each id has exactly one path: a pooled id is refused on the ordinary path and an ordinary id on
// the pooled one. Without an action manager no id counts as pooled, so the pooled path then
// refuses everything.
bool CEffectSystem::IsRefusedByRule(std::int32_t id, bool pooledPath) const {
    if (IsScreenEffectId(id)) return true;
    const bool pooled = m_actions != nullptr && m_actions->IsPooledEffect(id);
    return pooled != pooledPath;
}

// FindInstance answers number 0 with the id's first instance, whatever that one's number is. The
// number is therefore compared again: a handle of number 0 whose instance is gone gives null here,
// even while number 1 still lives.
CNormalEffectObject* CEffectSystem::InstanceOf(const EffectHandle* handle) const {
    if (handle == nullptr || handle->id >= kEffectIdCount) return nullptr;
    CNormalEffectObject* instance = FindInstance(handle->id, handle->instance);
    return instance != nullptr && instance->GetNumber() == handle->instance ? instance : nullptr;
}

// Instances: numbered per id and listed by number; bound at once, or, while the battle
// frame runs outside the update, kept pending until the next update binds them.

CNormalEffectObject* CEffectSystem::NewInstance(std::int32_t id) {
    if (id < 0 || id >= kEffectIdCount || m_engine == nullptr) return nullptr;
    // Room is checked before the block is asked for, so a full arena ends as a refused play.
    if (m_general.GetLargestFreeBlock() < sizeof(CNormalEffectObject)) return nullptr;
    void* block = m_general.Alloc(sizeof(CNormalEffectObject), fzgl::S_ALLOC_INFO{kInstanceAllocTag, 0, 0});
    if (block == nullptr) return nullptr;
    auto* instance = new (block) CNormalEffectObject;
    instance->SetSystem(this);
    // A pending instance sits in two lists at once: the pending list through link 0, in the order
    // of the plays, and its id's list through link 1. It therefore has a number and a handle cell
    // before it has an engine effect.
    if (IsDeferring()) {
        instance->SetEffectId(id);
        if (m_pendingTail != nullptr)
            m_pendingTail->SetLink(0, instance);
        else
            m_pendingHead = instance;
        m_pendingTail = instance;
        ++m_counts.deferred;
    } else if (!BindInstance(id, instance)) {
        DeleteInstance(instance);
        return nullptr;
    }
    // Insertion fails when the id already has kInstancesPerId instances in an unbroken run. The
    // new instance leaves the pending list if it was put there; a bound one then needs the full
    // destruction to release its engine effect, an unbound one has only its memory to give back.
    if (InsertInstance(id, instance)) return instance;
    RemovePending(instance);
    if (instance->HasEngineEffect())
        DestroyInstance(instance);
    else
        DeleteInstance(instance);
    return nullptr;
}

// Does nothing for an instance that is not pending, so callers need not ask. When the last one
// leaves, the tail moves back to its predecessor, or to null if it was alone; otherwise the next
// append would link onto a freed instance.
void CEffectSystem::RemovePending(CNormalEffectObject* instance) {
    CNormalEffectObject* previous = nullptr;
    for (CNormalEffectObject* at = m_pendingHead; at != nullptr; previous = at, at = at->GetLink(0)) {
        if (at != instance) continue;
        if (previous != nullptr)
            previous->SetLink(0, at->GetLink(0));
        else
            m_pendingHead = at->GetLink(0);
        if (m_pendingTail == at) m_pendingTail = previous;
        at->SetLink(0, nullptr);
        return;
    }
}

std::uint32_t CEffectSystem::CountPending() const {
    std::uint32_t n = 0;
    for (const CNormalEffectObject* at = m_pendingHead; at != nullptr; at = at->GetLink(0)) ++n;
    return n;
}

// The whole list is taken off before the walk. The next instance is read and the link cleared
// before binding, because a refused instance is deleted inside the loop and cannot be read
// afterwards.
void CEffectSystem::BindPending() {
    CNormalEffectObject* at = m_pendingHead;
    m_pendingHead = m_pendingTail = nullptr;
    while (at != nullptr) {
        CNormalEffectObject* next = at->GetLink(0);
        at->SetLink(0, nullptr);
        const std::int32_t id = at->GetEffectId();
        if (id >= 0 && id < kEffectIdCount && BindInstance(id, at)) {
            at->SetPlaying(true);
        } else {
            // Refused now (no slot, no data): gone, and its queued operations with it
            // (the queues replay right after this and must not read the freed instance).
            if (id >= 0 && id < kEffectIdCount) UnlinkInstance(id, at);
            for (CEffectOperateManager& queue : m_queues) queue.RemoveTarget(at);
            // A request may hold its cell: it must not read the freed instance later.
            ForgetCell(at->GetHandlePointer());
            at->ClearHandle();
            DeleteInstance(at);
        }
        at = next;
    }
}

// The stage effect manager's farthest attached effect gives its slot up. Not while the
// manager's own update is making an instance: that pass holds the list.
void CEffectSystem::EvictStageEffect() {
    if (m_stage.IsUpdating()) return;
    const SStageEffectRecord* head = m_stage.GetEvictionHead();
    // The eviction order is built again only when the list is empty or the instance of its head is
    // gone; otherwise the earlier order is used further. With no candidate left nothing is
    // destroyed.
    if (head == nullptr || !IsHandleAlive(head->instance)) m_stage.BuildEvictionList();
    if (EffectHandle* handle = m_stage.PopEvictionCandidate()) DestroyInstanceByHandle(*handle);
}

bool CEffectSystem::BindInstance(std::int32_t id, CNormalEffectObject* instance) {
    // Short of slots, one stage effect gives way first (at most one a bind; the build
    // goes on whether or not one was found).
    if (m_slotAllocator.HasFewFreeSlots()) EvictStageEffect();
    // The data is looked up now and not at the play: a pending instance may have lost it since,
    // and Create then gets null. The shift and cast hand over byte 1 of the id's attribute word,
    // so a word of 0x1234 passes 0x12.
    if (!instance->Create(static_cast<std::uint32_t>(id), HasData(id) ? m_data[id] : nullptr, m_textures, m_engine,
                          &m_slotAllocator, static_cast<std::uint8_t>(m_tables.GetAttributes(id) >> 8)))
        return false;
    instance->SetSystem(this);
    // The mesh container belongs to the whole system, so it is handed to each engine effect as it
    // is bound, if one is loaded.
    if (m_meshes != nullptr) instance->GetEngineEffect()->SetMeshContainer(m_meshes);
    return true;
}

// The path for ordinary ids. Data is required here already, so a play without it is refused at
// once and not first when the next update binds. An id outside the table gives null without being
// counted, which keeps it away from the per-id tables.
CNormalEffectObject* CEffectSystem::CreateInstance(std::int32_t id) {
    if (id < 0 || id >= kEffectIdCount) return nullptr;
    if (IsRefusedByRule(id, false)) {
        CountRefusal(id, true);
        return nullptr;
    }
    if (!HasData(id)) {
        CountRefusal(id, false);
        return nullptr;
    }
    CNormalEffectObject* instance = NewInstance(id);
    if (instance == nullptr) {
        CountRefusal(id, false);
        return nullptr;
    }
    instance->SetPlaying(true);
    NotePlayed(id);
    return instance;
}

// Tries the numbers from 0 upwards and takes the first instance that is not releasing, or makes
// one at the first gap. With 0 releasing and 1 live it answers 1; with 0 and 1 releasing and no 2
// it makes a new one.
CNormalEffectObject* CEffectSystem::TakePooledInstance(std::int32_t id) {
    if (id < 0 || id >= kEffectIdCount) return nullptr;
    if (IsRefusedByRule(id, true)) {
        CountRefusal(id, true);
        return nullptr;
    }
    CNormalEffectObject* last = nullptr;
    for (std::uint32_t n = 0; n < kInstancesPerId; ++n) {
        // The first turn takes the head of the list whatever its number: if only number 1 is left
        // and live, it is reused and no new number 0 is made.
        CNormalEffectObject* at = n == 0 ? m_instanceHeads[id] : FindInstance(id, n);
        if (at != nullptr && at->GetNumber() != n && n != 0) at = nullptr;
        if (at == nullptr) {
            // Data is needed only to make an instance; one that already lives is reused without
            // asking for it.
            if (!HasData(id)) {
                CountRefusal(id, false);
                return nullptr;
            }
            CNormalEffectObject* made = NewInstance(id);
            if (made == nullptr) {
                CountRefusal(id, false);
                return nullptr;
            }
            made->SetPlaying(true);
            NotePlayed(id);
            ++m_counts.pooledPlays;
            return made;
        }
        last = at;
        if (!at->IsReleasing()) {
            // A reused instance counts as a pooled play but not as one made, so NotePlayed is not
            // called.
            at->SetPlaying(true);
            ++m_counts.pooledPlays;
            return at;
        }
    }
    // Reached only when no number is free and each instance tried is releasing. The last one tried
    // is handed out all the same, so the caller still gets an instance; last cannot be null here,
    // because a gap would have returned above.
    last->SetPlaying(true);
    return last;
}

EffectHandle* CEffectSystem::PlayAttached(std::int32_t id, const CVeskModuleModelBase* owner, std::uint16_t node,
                                          const Matrix44& local, float scale, std::uint8_t flags) {
    // Tested before an instance is made, so a play without an owner leaves nothing behind and is
    // not counted as a refusal.
    if (owner == nullptr) return nullptr;
    CNormalEffectObject* instance = CreateInstance(id);
    if (instance == nullptr) return nullptr;
    instance->PlayAttachedAt(owner, node, local, scale, flags);
    return instance->GetHandlePointer();
}

// Handle number 0 reaches the id's first instance, whatever its number, as FindInstance does. An
// instance that is already gone is ignored.
void CEffectSystem::StopInstance(EffectHandle handle, bool soft) {
    CNormalEffectObject* instance = handle.id < kEffectIdCount ? FindInstance(handle.id, handle.instance) : nullptr;
    if (instance == nullptr) return;
    // In rate mode 1 the soft request is overridden and the instance stops at once.
    if (instance->GetRateMode() == 1) soft = false;
    if (instance->IsAttached())
        instance->StopAttached(soft);
    else
        instance->Stop(soft);
}

// Differs from StopInstance in passing soft on as given, whatever the rate mode, and in not asking
// whether the instance is attached.
void CEffectSystem::StopAttachedInstance(EffectHandle handle, bool soft) {
    CNormalEffectObject* instance = handle.id < kEffectIdCount ? FindInstance(handle.id, handle.instance) : nullptr;
    if (instance != nullptr) instance->StopAttached(soft);
}

// For an owner that is going away. Its queued operations are dropped first, so that no later
// replay attaches to it, and then the instances that name it as their owner are stopped at once,
// not softly, because they may not follow it any longer.
void CEffectSystem::ReleaseOwner(const CVeskModuleModelBase* owner) {
    if (owner == nullptr) return;
    for (CEffectOperateManager& queue : m_queues) queue.RemoveAttachedTo(owner);
    // A stop at once takes the instance off the list: the next one is read first.
    for (CNormalEffectObject* at = m_attachedHead, *next = nullptr; at != nullptr; at = next) {
        next = at->GetNextAttached();
        if (at->HasEngineEffect() && at->TestFlag(0) && at->GetAttachOwner() == owner) at->StopAttached(false);
    }
}

// The links themselves tell whether an instance is listed. The only member of the list has no
// neighbours, so it is recognised by being the head; without that test a second add would link it
// to itself.
void CEffectSystem::AddToAttachedList(CNormalEffectObject* instance) {
    if (instance->GetPreviousAttached() != nullptr || instance->GetNextAttached() != nullptr || instance == m_attachedHead)
        return;
    instance->SetPreviousAttached(m_attachedTail);
    if (m_attachedTail != nullptr)
        m_attachedTail->SetNextAttached(instance);
    else
        m_attachedHead = instance;
    m_attachedTail = instance;
}

// Uses the same membership test as the add, so an instance that was never attached passes through
// unchanged. DeleteInstance relies on this, as it calls here for each instance.
void CEffectSystem::RemoveFromAttachedList(CNormalEffectObject* instance) {
    CNormalEffectObject* previous = instance->GetPreviousAttached();
    CNormalEffectObject* next = instance->GetNextAttached();
    if (previous == nullptr && next == nullptr && instance != m_attachedHead) return;
    if (previous != nullptr)
        previous->SetNextAttached(next);
    else
        m_attachedHead = next;
    if (next != nullptr)
        next->SetPreviousAttached(previous);
    else
        m_attachedTail = previous;
    // Both links must end null, since the membership tests read a set link as "still listed".
    instance->SetPreviousAttached(nullptr);
    instance->SetNextAttached(nullptr);
}

std::uint32_t CEffectSystem::CountAttached() const {
    std::uint32_t n = 0;
    for (const CNormalEffectObject* at = m_attachedHead; at != nullptr; at = at->GetNextAttached()) ++n;
    return n;
}

// False for an instance that is gone as well, so this alone does not tell a running effect from a
// finished one.
bool CEffectSystem::IsInstanceStopping(EffectHandle handle) const {
    const CNormalEffectObject* instance = handle.id < kEffectIdCount ? FindInstance(handle.id, handle.instance) : nullptr;
    return instance != nullptr && instance->IsStopping();
}

// Only starts the countdowns. TickEffectReleases lowers them, and StepInstances destroys an
// instance once CanRelease agrees; until then it stays in the list and keeps its number and its
// cell.
void CEffectSystem::RequestReleaseOfId(std::int32_t id) {
    if (id < 0 || id >= kEffectIdCount) return;
    for (CNormalEffectObject* at = m_instanceHeads[id]; at != nullptr; at = at->GetLink(1)) at->StartReleaseCountdown();
}

// Here only the handle's own instance may go, so the number is compared after the search; number 0
// would otherwise release whichever instance heads the list. Null tells the caller that nothing
// was started.
CNormalEffectObject* CEffectSystem::RequestRelease(EffectHandle handle) {
    CNormalEffectObject* instance = handle.id < kEffectIdCount ? FindInstance(handle.id, handle.instance) : nullptr;
    if (instance != nullptr && instance->GetNumber() == handle.instance) {
        instance->StartReleaseCountdown();
        return instance;
    }
    return nullptr;
}

// Keeps the id's list sorted by number, without duplicates, and gives the lowest free number. With
// 0, 1 and 3 listed the new instance becomes 2 and goes between 1 and 3; with 1 and 2 listed it
// becomes 0 at the head. When all kInstancesPerId numbers are taken it answers false and changes
// nothing.
bool CEffectSystem::InsertInstance(std::int32_t id, CNormalEffectObject* instance) {
    CNormalEffectObject*& head = m_instanceHeads[id];
    std::uint32_t number = 0;
    if (head == nullptr || head->GetNumber() != 0) {
        instance->SetLink(1, head);
        head = instance;
    } else {
        // After the unbroken run 0, 1, 2, ... from the head, with the first missing number.
        CNormalEffectObject* at = head;
        number = 1;
        while (at->GetLink(1) != nullptr && at->GetLink(1)->GetNumber() == number) {
            at = at->GetLink(1);
            ++number;
        }
        if (number >= kInstancesPerId) return false;
        instance->SetLink(1, at->GetLink(1));
        at->SetLink(1, instance);
    }
    // The cell belongs to the id and number, not to the instance: its address in the table stays
    // the same while instances come and go. A holder that kept the address would see the next
    // instance of that number, so ForgetCell has to tell the holders when one ends.
    EffectHandle* cell = &m_handleCells[id][number];
    *cell = EffectHandle{static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(number)};
    instance->SetHandleCell(cell);
    instance->SetEffectId(id);
    ++m_listed;
    return true;
}

// Walks from link to link by their addresses, with the head pointer as the first, so taking out
// the first instance needs no case of its own. False when the instance is not in this id's list;
// the count is then left alone.
bool CEffectSystem::UnlinkInstance(std::int32_t id, CNormalEffectObject* instance) {
    if (id < 0 || id >= kEffectIdCount) return false;
    CNormalEffectObject** at = &m_instanceHeads[id];
    while (*at != nullptr && *at != instance) at = (*at)->NextOfIdSlot();
    if (*at == nullptr) return false;
    *at = instance->GetLink(1);
    instance->SetLink(1, nullptr);
    --m_listed;
    return true;
}

CNormalEffectObject* CEffectSystem::FindInstance(std::int32_t id, std::uint32_t number) const {
    if (id < 0 || id >= kEffectIdCount) return nullptr;
    CNormalEffectObject* at = m_instanceHeads[id];
    // Number 0 means "the first one", even if that one's number is higher. Callers that need the
    // exact instance compare GetNumber afterwards.
    if (number == 0) return at;
    // The list is sorted, so the walk can end at the first higher number.
    for (; at != nullptr && at->GetNumber() <= number; at = at->GetLink(1))
        if (at->GetNumber() == number) return at;
    return nullptr;
}

// The last step of each instance's life. It was placed in an arena block by NewInstance, so its
// destructor is called by hand and the block goes back to that arena. The id's list and the
// pending list are not touched: the caller must have taken it out of both, or they would keep a
// pointer to freed memory.
void CEffectSystem::DeleteInstance(CNormalEffectObject* instance) {
    // Also a channel-busy one, which its stop before destruction leaves attached.
    RemoveFromAttachedList(instance);
    instance->~CNormalEffectObject();
    m_general.Free(instance);
}

// The cell goes back to the table and the next instance of the id may take it: every
// record that kept it lets go now, or it would read that instance as its own.
void CEffectSystem::ForgetCell(const EffectHandle* cell) {
    if (cell == nullptr) return;
    if (m_actions != nullptr) m_actions->ForgetInstance(cell);
    m_stage.ForgetInstance(cell);
    m_weather.ForgetInstance(cell);
}

void CEffectSystem::DestroyInstance(CNormalEffectObject* instance) {
    // Out of its id's list already. No queued operation and no request names it any
    // more, and the cell reads "none" from here on. An unbound one leaves the pending
    // list: nothing else would ever free it.
    for (CEffectOperateManager& queue : m_queues) queue.RemoveTarget(instance);
    ForgetCell(instance->GetHandlePointer());
    RemovePending(instance);
    instance->ClearHandle();
    instance->SetEffectId(-1);
    if (instance->HasEngineEffect()) {
        // The stop comes first because it works on the engine effect that the next line releases.
        instance->StopAndReset();
        instance->ReleaseEngineEffect();
    }
    DeleteInstance(instance);
}

// Searches for the exact number itself. FindInstance would answer number 0 with the list's head,
// and a stale handle would then destroy a different instance.
void CEffectSystem::DestroyInstanceByHandle(EffectHandle handle) {
    if (handle.id >= kEffectIdCount) return;
    CNormalEffectObject* at = m_instanceHeads[handle.id];
    while (at != nullptr && at->GetNumber() != handle.instance) at = at->GetLink(1);
    if (at == nullptr) return;
    UnlinkInstance(handle.id, at);
    DestroyInstance(at);
}

void CEffectSystem::DestroyInstancesOfId(std::int32_t id) {
    if (id < 0 || id >= kEffectIdCount) return;
    // The head is read afresh on each turn and unlinked before it is destroyed, since
    // DestroyInstance expects an instance that is already out of its id's list.
    while (CNormalEffectObject* head = m_instanceHeads[id]) {
        m_instanceHeads[id] = head->GetLink(1);
        head->SetLink(1, nullptr);
        --m_listed;
        DestroyInstance(head);
    }
}

// Both ends are included and pulled into the table: -5 to 3 destroys ids 0 to 3. A first above the
// last does nothing.
void CEffectSystem::DestroyInstancesInRange(std::int32_t first, std::int32_t last) {
    if (first < 0) first = 0;
    if (last >= kEffectIdCount) last = kEffectIdCount - 1;
    for (std::int32_t id = first; id <= last; ++id) DestroyInstancesOfId(id);
}

// Stops at once but destroys nothing: the instances stay listed with their numbers and handles.
void CEffectSystem::StopAllInstances() {
    for (CNormalEffectObject* head : m_instanceHeads)
        for (CNormalEffectObject* at = head; at != nullptr; at = at->GetLink(1)) {
            // A channel may be working on it: left as it is.
            if (at->IsChannelBusy()) continue;
            if (at->IsAttached())
                at->StopAttached(false);
            else
                at->Stop(false);
            at->ClearAfterStop();
        }
}

// One instance with a live element is enough; an id without instances answers false.
bool CEffectSystem::HasLiveElementsOfId(std::int32_t id) const {
    if (id < 0 || id >= kEffectIdCount) return false;
    for (const CNormalEffectObject* at = m_instanceHeads[id]; at != nullptr; at = at->GetLink(1))
        if (at->IsAnyElementAlive()) return true;
    return false;
}

void CEffectSystem::MoveInstanceToNode(EffectHandle handle, const CVeskModuleModelBase* owner, std::uint16_t node,
                                       const Vector4* local) {
    CNormalEffectObject* instance = handle.id < kEffectIdCount ? FindInstance(handle.id, handle.instance) : nullptr;
    const Matrix44* joint = owner != nullptr ? owner->GetJointMatrix(node) : nullptr;
    if (instance == nullptr || joint == nullptr) return;
    // The instance takes over the joint's rotation and scale, and only the translation row is
    // replaced. Points are row vectors, so the local point is multiplied from the left; without
    // one, (0, 0, 0, 1) picks out row 3, the joint's own position.
    Matrix44 world = *joint;
    const Vector4 p = local != nullptr ? *local : Vector4{0, 0, 0, 1};
    for (std::uint32_t c = 0; c < 4; ++c)
        world.m[3][c] = p.x * joint->m[0][c] + p.y * joint->m[1][c] + p.z * joint->m[2][c] + p.w * joint->m[3][c];
    instance->SetMatrix(world);
}

// A handle whose instance exists but has no live element left answers false, so this is not a test
// of whether the handle can be found.
bool CEffectSystem::IsInstanceAlive(EffectHandle handle) const {
    const CNormalEffectObject* instance = handle.id < kEffectIdCount ? FindInstance(handle.id, handle.instance) : nullptr;
    return instance != nullptr && instance->IsAnyElementAlive();
}

// A running count kept up by insertion and unlinking, not a walk. Pending instances are included,
// as they are listed from the start.
std::uint32_t CEffectSystem::CountInstances() const { return m_listed; }

namespace {
// Play heap watches open on this thread.
thread_local std::uint32_t t_playHeapWatches = 0;
} // namespace

// Only the outermost watch on a thread measures: a play inside UpdateEffects finds one open
// already and keeps no system, so its heap calls are not counted twice. The counter is raised
// before the null test, because the destructor lowers it in each case.
CEffectSystem::CPlayHeapWatch::CPlayHeapWatch(CEffectSystem* system) {
    if (t_playHeapWatches++ != 0 || system == nullptr) return;
    m_system = system;
    m_start = SystemHeap::GetThreadAllocationCount();
}

CEffectSystem::CPlayHeapWatch::~CPlayHeapWatch() {
    --t_playHeapWatches;
    if (m_system == nullptr) return;
    const std::uint64_t calls = SystemHeap::GetThreadAllocationCount() - m_start;
    if (calls == 0) return;
    // The same calls go into two totals: one for the scene's report and one for the interval that
    // LogManagerCounts reads and clears. They are atomic because watches may close on several
    // threads.
    m_system->m_playHeapCalls.fetch_add(calls, std::memory_order_relaxed);
    m_system->m_intervalPlayHeapCalls.fetch_add(calls, std::memory_order_relaxed);
}

void CEffectSystem::UpdateEffects() {
    if (m_engine == nullptr) return;
    const std::lock_guard<std::recursive_mutex> lock(m_requestLock);
    const CPlayHeapWatch watch(this);
    // From here until the mode is set back at the end, new instances are bound at once, including
    // those the queues and the managers make.
    m_operationMode = 0;
    // Before the replay, because queued operations may name instances that were still unbound when
    // they were queued.
    BindPending();
    // The queues' counters run on from update to update, so this mark is subtracted after both
    // replays to get the operations of this update alone.
    const std::uint32_t replayed = m_queues[0].GetReplayedCount() + m_queues[1].GetReplayedCount();
    m_queues[1].Replay(m_timeRate);
    if (m_actions != nullptr) {
        // Pooled plays from any thread, each another emission of its id's instance.
        SPooledEffectPlay plays[CActionEffectManager::kPooledRing];
        const std::uint32_t n = m_actions->TakePooledPlays(plays, CActionEffectManager::kPooledRing);
        for (std::uint32_t i = 0; i < n; ++i)
            (void)PlayPooledEffectAt(plays[i].id, plays[i].position, nullptr, 1, plays[i].flags);
    }
    // After the pooled plays, while queue 1 went before them: operations in this queue find the
    // instances those plays have just used.
    m_queues[0].Replay(m_timeRate);
    if (m_actions != nullptr) m_actions->Update();
    const std::uint32_t free = m_slotAllocator.GetFreeSlots();
    // The two flags leave a gap between them: with 0 to 4 free slots the first is set, from 11 on
    // the second, and with 5 to 10 neither, so a count that wavers around one value does not flip
    // between the two.
    m_stage.Update(free < 5, free >= 11);
    (void)m_weather.Update();
    m_managerFrames += GetFrameStep();
    if (m_managerFrames >= kFramesPerMinute) {
        // Subtracting keeps the remainder for the next minute: 3599 frames and a step of 2 leave
        // 1, where a reset to 0 would make the log drift.
        m_managerFrames -= kFramesPerMinute;
        char when[24];
        std::snprintf(when, sizeof(when), "minute %u", ++m_managerMinutes);
        LogManagerCounts(when);
    }
    m_counts.queued += m_queues[0].GetReplayedCount() + m_queues[1].GetReplayedCount() - replayed;
    // Last, so that whatever the queues and managers started above already gets its first step in
    // this update and can be recorded for this frame.
    StepInstances();
    m_operationMode = 2;
}

// Positions and the near and far distances are brought to the effects' scale. The up vector, roll,
// field of view and aspect do not depend on the unit of length and pass unchanged.
void CEffectSystem::BuildViewCamera(const CView& v, fzgl::CCamera& camera) {
    const Vector4 eye{v.eye.x * kEffectWorldScale, v.eye.y * kEffectWorldScale, v.eye.z * kEffectWorldScale, 1.0f};
    const Vector4 target{v.target.x * kEffectWorldScale, v.target.y * kEffectWorldScale,
                         v.target.z * kEffectWorldScale, 1.0f};
    camera.Set(eye, target, v.up, v.roll, v.fieldOfView, v.nearDistance * kEffectWorldScale,
               v.farDistance * kEffectWorldScale, v.aspect, v.extra);
    camera.flags = v.flags;
    camera.Update(true, true);
}

// Without a view manager or the view itself the engine keeps the camera it had.
void CEffectSystem::SelectEffectCamera(std::uint32_t view, bool stepsQueued) {
    CViewManager* views = CViewManager::Get();
    const CView* v = views != nullptr ? views->GetView(view) : nullptr;
    if (v == nullptr || m_engine == nullptr) return;
    // The channels' queued steps read the camera: they finish under the old one first.
    if (stepsQueued) {
        EndChannelGroups();
        WaitChannelsIdle();
        BeginChannelGroups(nullptr);
    }
    fzgl::CCamera camera;
    BuildViewCamera(*v, camera);
    m_engine->SetEffectCamera(camera);
}

void CEffectSystem::StepInstances() {
    std::uint32_t live = 0, gpuLive = 0, gpuNoise = 0, gpuRotation = 0;
    // The frame's step in sixtieths at the action layer's speed, whole ticks only: each
    // tick one advance (a 30-per-second frame advances twice; a slowed one may not).
    const float scaled = GetScaledFrameStep();
    // A scaled step of 2.7 gives 2 ticks and one of 0.5 gives none. The cap of 60 limits the work
    // after a long stall and keeps the conversion in range; a step that is not a number fails the
    // first comparison and gives 0.
    const std::uint32_t ticks = scaled >= 1.0f ? static_cast<std::uint32_t>(scaled < 60.0f ? scaled : 60.0f) : 0;
    for (std::uint32_t g = 0; g < kDrawGroups; ++g) m_drawCounts[g] = 0;
    // With channels the engine effects advance on the four workers, an id's instances
    // all on one; the update group is closed and waited for before anything here or on
    // another thread touches an engine effect again.
    const bool channels = HasChannels();
    if (channels) BeginChannelGroups(nullptr);
    // The view whose camera the engine's effects step under: none yet this frame.
    std::uint32_t selection = kViews;
    bool stepsQueued = false;
    for (std::int32_t id = 0; id < kEffectIdCount; ++id) {
        // The same id-to-channel rule as in RecordPass, for example id 770 on channel 2 of the
        // four. Keeping an id on one worker means its instances are not worked on by two at once.
        fzgl::CEffectChannel* channel = channels ? m_channels[static_cast<std::uint32_t>(id) % kEffectChannels] : nullptr;
        bool listed = false;
        for (CNormalEffectObject* at = m_instanceHeads[id], *next = nullptr; at != nullptr; at = next) {
            // Read before anything else, since a released instance is freed further down and its
            // link with it.
            next = at->GetLink(1);
            // Cleared for releasing instances as well. Recording asks WasStepped, so an instance
            // that is skipped below is not drawn with what an earlier update left.
            at->SetStepped(false);
            if (at->IsReleasing()) {
                // Counted down by the record steps since; gone at 0 once nothing else
                // holds it.
                if (at->CanRelease()) {
                    UnlinkInstance(id, at);
                    DestroyInstance(at);
                    ++m_counts.retired;
                }
                continue;
            }
            fzgl::CEffectObject* engine = at->GetEngineEffect();
            // Finished when no element lives and nobody else holds the engine effect, that is, its
            // reference count is at most 1. The instance is still stepped this time; the next
            // update finds it releasing and passes it by. One without an engine effect is left
            // alone.
            if (engine != nullptr && !at->IsAnyElementAlive() && engine->m_refCount <= 1) at->StartReleaseCountdown();
            if (!at->TestFlag(6)) at->RefreshAttachment(); // held placement keeps its matrix
            const std::uint32_t view = at->GetPassMode() == 1 ? 1u : 0u;
            // The camera is changed only when the view differs from the last one used, because
            // with steps queued each change makes the update wait for all the channels. The
            // starting value kViews matches no view, so the first instance always selects one.
            if (view != selection) {
                SelectEffectCamera(view, channels && stepsQueued);
                selection = view;
            }
            at->Step(kStep, ticks, channel);
            stepsQueued = true;
            if (engine != nullptr) {
                gpuLive += engine->GetGpuParticleCount();
                gpuNoise += engine->GetGpuParticleCountWith(fzgl::kGpuMovesByNoise);
                gpuRotation += engine->GetGpuParticleCountWith(fzgl::kGpuTurnsByRotation);
            }
            ++live;
            // An id enters the draw list once, under the group of its first stepped instance, and
            // RecordPass then walks all of the id's instances for that group. A group number out
            // of range falls back to 0, and ids beyond kDrawListIds in a group are not drawn this
            // frame.
            if (!listed) {
                listed = true;
                const std::uint32_t g = at->GetDrawGroup() < kDrawGroups ? at->GetDrawGroup() : 0;
                if (m_drawCounts[g] < kDrawListIds) m_drawIds[g][m_drawCounts[g]++] = id;
            }
        }
    }
    if (channels) {
        EndChannelGroups();
        WaitChannelsIdle();
    }
    m_counts.liveObjects = live;
    m_counts.gpuLive = gpuLive;
    if (gpuLive > m_counts.gpuPeak) m_counts.gpuPeak = gpuLive;
    // Counts frames with any GPU particles, not particles.
    if (gpuLive != 0) ++m_counts.gpuFramesCounted;
    if (gpuNoise > m_counts.gpuNoisePeak) m_counts.gpuNoisePeak = gpuNoise;
    if (gpuRotation > m_counts.gpuRotationPeak) m_counts.gpuRotationPeak = gpuRotation;
    for (std::uint32_t g = 0; g < kDrawGroups; ++g)
        if (m_drawCounts[g] > m_counts.groupIdPeak[g]) m_counts.groupIdPeak[g] = m_drawCounts[g];
    if (m_slotAllocator.GetOpenSlots() > m_counts.slotPeak) m_counts.slotPeak = m_slotAllocator.GetOpenSlots();
    // A second peak beside the scene's: LogManagerCounts sets this one back to 0 after each line,
    // while the other lasts until the scene's report.
    if (m_slotAllocator.GetOpenSlots() > m_intervalSlotPeak) m_intervalSlotPeak = m_slotAllocator.GetOpenSlots();
}

// Only counts down and frees nothing. Since destruction is left to StepInstances, walking the
// lists here needs no care for instances that vanish.
void CEffectSystem::TickEffectReleases() {
    const std::lock_guard<std::recursive_mutex> lock(m_requestLock);
    for (std::int32_t id = 0; id < kEffectIdCount; ++id)
        for (CNormalEffectObject* at = m_instanceHeads[id]; at != nullptr; at = at->GetLink(1))
            if (at->IsReleasing()) (void)at->TickReleaseCountdown();
}

void CEffectSystem::RecordEffectPasses(std::uint32_t view) {
    // List 0 stands for the view's whole set here; RecordPass tests the list of each group again.
    if (view >= kViews || m_lists[view][0] == nullptr) return;
    const std::lock_guard<std::recursive_mutex> lock(m_requestLock);
    CViewManager* views = CViewManager::Get();
    const CView* v = views != nullptr ? views->GetView(view) : nullptr;
    if (v == nullptr) return;
    BuildViewCamera(*v, m_cameras[view]);
    // Each group into its own list, drawn at its own point of the frame. Groups 1 and 2
    // without ids are not recorded: their draws then find no frame and draw nothing.
    for (std::uint32_t g = 0; g < kDrawGroups; ++g)
        if (g == 0 || m_drawCounts[g] != 0) RecordPass(g, view);
}

void CEffectSystem::RecordPass(std::uint32_t group, std::uint32_t view) {
    fzgl::CDX11EffectDisplayList* list = m_lists[view][group];
    // Registered and recorded in one go, so that the draw on the main thread waits for
    // the record as briefly as can be.
    const bool channels = HasChannels();
    // The frame is opened for as many parties as will end it: one for each channel, or this thread
    // alone. When no frame can be begun, the group is left out this time.
    if (list == nullptr ||
        m_engine->BeginDisplayListFrame(channels ? kEffectChannels : 1, list, &m_cameras[view], nullptr, nullptr) == nullptr)
        return;
    const std::int32_t pass = static_cast<std::int32_t>(view);
    if (!channels) {
        // WasStepped leaves out releasing instances and those made since the last update, which
        // have not been advanced yet.
        for (std::uint32_t i = 0; i < m_drawCounts[group]; ++i)
            for (CNormalEffectObject* at = m_instanceHeads[m_drawIds[group][i]]; at != nullptr; at = at->GetLink(1))
                if (at->WasStepped() && at->RegisterDraw(list, pass)) ++m_viewRegistrations[view];
        list->EndFrame(&m_recorder);
        return;
    }
    // Each channel registers its ids' instances; the last to end the frame records it.
    // Waited for under the request lock, so no play touches an effect being culled.
    BeginChannelGroups(list);
    for (std::uint32_t i = 0; i < m_drawCounts[group]; ++i) {
        const std::int32_t id = m_drawIds[group][i];
        fzgl::CEffectChannel* channel = m_channels[static_cast<std::uint32_t>(id) % kEffectChannels];
        // Whether an instance draws in this pass is decided here on the calling thread; the worker
        // only gets the engine effect to register.
        for (CNormalEffectObject* at = m_instanceHeads[id]; at != nullptr; at = at->GetLink(1))
            if (at->WasStepped() && at->TakeDrawTurn(pass)) {
                channel->PostRegister(at->GetEngineEffect());
                ++m_viewRegistrations[view];
            }
    }
    EndChannelGroups();
    WaitChannelsIdle();
}

// The lists' counters run for as long as the lists live. Subtracting the marks that LogReport took
// gives the entries drawn since the last report.
std::uint64_t CEffectSystem::GetDrawnEntries() const {
    std::uint64_t drawn = 0;
    for (std::uint32_t v = 0; v < kViews; ++v)
        for (std::uint32_t g = 0; g < kDrawGroups; ++g)
            if (m_lists[v][g] != nullptr)
                drawn += m_lists[v][g]->m_drawnEntries.load(std::memory_order_relaxed) - m_reportedEntries[v][g];
    return drawn;
}

// Null for a slot out of range, a slot whose instance is gone, and an instance that is still
// unbound.
fzgl::CEffectObject* CEffectSystem::GetSlotObject(std::uint32_t slot) const {
    if (m_actions == nullptr || slot >= kSlots) return nullptr;
    const CNormalEffectObject* instance = InstanceOf(m_actions->GetRecord(slot).instance);
    return instance != nullptr ? instance->GetEngineEffect() : nullptr;
}

// Copies no more than the caller has room for and answers how many were written.
std::uint32_t CEffectSystem::GetRefusedIds(std::int32_t* out, std::uint32_t capacity) const {
    const std::uint32_t n = m_refusedIdCount < capacity ? m_refusedIdCount : capacity;
    for (std::uint32_t i = 0; i < n; ++i) out[i] = m_refusedIds[i];
    return n;
}

// Used for both the minute lines and the scene's end, with the label as the only difference. The
// heap calls and the slot peak at the bottom are cleared as they are logged, so each line covers
// only the time since the one before.
void CEffectSystem::LogManagerCounts(const char* when) {
    if (m_actions != nullptr) {
        const SActionEffectAdmissionCounts a = m_actions->TakeAdmissionCounts();
        LogPrintf(GetLog(),
                  "Action Effects : %s: %u requests admitted, refused %u thinned, %u by rate, %u by live count, %u with "
                  "every slot taken; peak %u of %u requests open, %u freed by the sweep with no instance left\n",
                  when, a.admitted, a.thinned, a.rateRefused, a.liveRefused, a.slotsFull, a.openPeak, CActionEffectManager::kSlots,
                  a.swept);
        // Room for a slash and five digits per category, plus the terminator.
        char live[kActionEffectLimitCategories * 6 + 1] = {};
        std::size_t n = 0;
        for (std::uint32_t c = 0; c < kActionEffectLimitCategories; ++c)
            n += static_cast<std::size_t>(std::snprintf(live + n, sizeof(live) - n, "%s%u", c ? "/" : "",
                                                        m_actions->GetLiveLimit(c).liveCount));
        LogPrintf(GetLog(), "Action Effects : %s: live counts %s (categories 0-9)\n", when, live);
    }
    const SStageEffectCounts st = m_stage.TakeCounts();
    LogPrintf(GetLog(),
              "Stage Effects : %s: %u records requested, %u started, %u evicted, %u restarted, %u stopped, %u pooled "
              "firings; peak %u of %u records in use\n",
              when, st.requested, st.started, st.evicted, st.restarted, st.stopped, st.fired, st.inUsePeak,
              CStageEffectManager::kRecords);
    const SWeatherEffectCounts w = m_weather.TakeCounts();
    LogPrintf(GetLog(), "Weather Effects : %s: %u kinds switched on, %u off, %u instances made around the players\n",
              when, w.started, w.stopped, w.made);
    // Read and cleared in one exchange, so calls that another thread adds at this moment fall into
    // the next interval and are not lost.
    LogPrintf(GetLog(), "Effects : %s: peak %u of %u slots open, %llu heap calls from effect play\n", when,
              m_intervalSlotPeak, m_slotAllocator.GetSlotCount(),
              static_cast<unsigned long long>(m_intervalPlayHeapCalls.exchange(0, std::memory_order_relaxed)));
    m_intervalSlotPeak = 0;
}

// Turns the bit table into a list of ids: a first byte of 0x05 gives " 0 2". After kNamed ids the
// rest are only counted and end the text as " and N more"; an empty table gives " none".
SPlayedIdText DescribePlayedIds(const std::uint8_t* bits, std::size_t bytes) {
    SPlayedIdText out;
    std::size_t at = 0;
    std::uint32_t named = 0, more = 0;
    for (std::size_t id = 0; id < bytes * 8; ++id) {
        if ((bits[id / 8] & (1u << (id % 8))) == 0) continue;
        if (named == SPlayedIdText::kNamed) {
            ++more;
            continue;
        }
        at += static_cast<std::size_t>(std::snprintf(out.text + at, sizeof(out.text) - at, " %zu", id));
        ++named;
    }
    if (named == 0) std::snprintf(out.text, sizeof(out.text), " none");
    else if (more != 0) std::snprintf(out.text + at, sizeof(out.text) - at, " and %u more", more);
    return out;
}

// Logs the scene's totals and then starts them afresh. Counters that belong to the display lists
// and channels are not reset; their present values are kept as marks to subtract next time.
void CEffectSystem::LogReport() {
    // The ids played without data, named after the count.
    char ids[8 * 12 + 8] = {};
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < m_refusedIdCount; ++i)
        at += static_cast<std::size_t>(std::snprintf(ids + at, sizeof(ids) - at, "%s%d", i ? " " : " (ids ", m_refusedIds[i]));
    if (m_refusedIdCount) std::snprintf(ids + at, sizeof(ids) - at, ")");
    LogPrintf(GetLog(), "Effects : played %u ids, drew %llu entries, %u refused%s\n", m_counts.playedIds,
              static_cast<unsigned long long>(GetDrawnEntries()), m_counts.refused, ids);
    LogPrintf(GetLog(), "Effects : ids played:%s\n", DescribePlayedIds(m_playedIds, sizeof(m_playedIds)).text);
    LogPrintf(GetLog(), "Effects : %u made (%u pooled plays), %u refused by rule, %u retired, peak %u instances, %llu frames drawn\n",
              m_counts.plays, m_counts.pooledPlays, m_counts.refusedByRule, m_counts.retired, m_counts.instancePeak,
              static_cast<unsigned long long>(m_drawnFrames.load(std::memory_order_relaxed)));
    if (m_channelsMade) {
        unsigned long long ran[kEffectChannels] = {};
        for (std::uint32_t i = 0; i < kEffectChannels; ++i) {
            // The channel's total runs on, so the entries of this scene are the difference from
            // the mark, which moves up to the new total.
            const std::uint64_t total = GetChannelEntries(i);
            ran[i] = static_cast<unsigned long long>(total - m_reportedChannelEntries[i]);
            m_reportedChannelEntries[i] = total;
        }
        LogPrintf(GetLog(), "Effect Channels : %llu %llu %llu %llu entries on the 4 workers, none on the battle thread, stack high-water %llu bytes\n",
                  ran[0], ran[1], ran[2], ran[3], static_cast<unsigned long long>(GetChannelStackHighWater()));
    }
    LogPrintf(GetLog(), "Effects : %u plays laid on the ground (%u of them on its slope), moved at most %d units down\n",
              m_groundPlays.load(std::memory_order_relaxed), m_alignedPlays.load(std::memory_order_relaxed),
              m_mostGroundDrop.load(std::memory_order_relaxed));
    LogPrintf(GetLog(), "Effects : %u made unbound while the battle ran, %u operations replayed from the queues, %u lost\n",
              m_counts.deferred, m_counts.queued,
              m_queues[0].GetRefusedCount() + m_queues[1].GetRefusedCount());
    LogPrintf(GetLog(),
              "Effects : GPU particles read back two frames late: %u live at the end, peak %u, %u frames with any, "
              "peak %u moved by noise, peak %u turned by rotation\n",
              m_counts.gpuLive, m_counts.gpuPeak, m_counts.gpuFramesCounted, m_counts.gpuNoisePeak, m_counts.gpuRotationPeak);
    LogPrintf(GetLog(), "Effects : GPU light particles handed to the scene's lights in %u frames, at most %u light slots\n",
              GetGpuLightFrames(), GetGpuLightPeak());
    LogPrintf(GetLog(),
              "Effects : peak %u of %u slots open, most ids drawn a frame %u/%u/%u, frames drawn %llu/%llu/%llu "
              "(groups 0/1/2)\n",
              m_counts.slotPeak, m_slotAllocator.GetSlotCount(), m_counts.groupIdPeak[0], m_counts.groupIdPeak[1],
              m_counts.groupIdPeak[2], static_cast<unsigned long long>(GetGroupDraws(0)),
              static_cast<unsigned long long>(GetGroupDraws(1)), static_cast<unsigned long long>(GetGroupDraws(2)));
    LogPrintf(GetLog(), "Effects : %llu heap calls from effect play in the scene\n",
              static_cast<unsigned long long>(GetPlayHeapCalls()));
    LogManagerCounts("scene end");
    // Cleared together, so the next scene counts its minutes from 1 again and does not inherit
    // part of a minute.
    m_managerFrames = m_managerMinutes = 0;
    m_playHeapCalls.store(0, std::memory_order_relaxed);
    std::memset(m_playedIds, 0, sizeof(m_playedIds));
    m_refusedIdCount = 0;
    // Tells how much data is loaded now, not what happened in the scene, so it is carried over the
    // reset; the data may stay loaded.
    const std::uint32_t loaded = m_counts.loadedIds;
    m_counts = SEffectSystemCounts{};
    m_counts.loadedIds = loaded;
    for (std::uint32_t v = 0; v < kViews; ++v) {
        for (std::uint32_t g = 0; g < kDrawGroups; ++g)
            m_reportedEntries[v][g] =
                m_lists[v][g] != nullptr ? m_lists[v][g]->m_drawnEntries.load(std::memory_order_relaxed) : 0;
        m_viewRegistrations[v] = 0;
    }
    m_drawnFrames.store(0, std::memory_order_relaxed);
    for (std::atomic<std::uint64_t>& draws : m_groupDraws) draws.store(0, std::memory_order_relaxed);
    m_groundPlays.store(0, std::memory_order_relaxed);
    m_alignedPlays.store(0, std::memory_order_relaxed);
    m_mostGroundDrop.store(0, std::memory_order_relaxed);
}

void CEffectSystem::CountGroundPlay(bool aligned, float moved) {
    m_groundPlays.fetch_add(1, std::memory_order_relaxed);
    // An aligned play is counted in both totals, which is why the report words it as "of them".
    if (aligned) m_alignedPlays.fetch_add(1, std::memory_order_relaxed);
    // Whole units, saturated: a far-off ground answer must not overflow the count.
    const float clamped = moved < -1e9f ? -1e9f : (moved > 1e9f ? 1e9f : moved);
    // Not-a-number passes the clamp, as both comparisons are false for it, and is caught here:
    // converting it to an integer would be undefined. It counts as 0 units.
    const std::int32_t units = std::isfinite(clamped) ? static_cast<std::int32_t>(clamped) : 0;
    std::int32_t most = m_mostGroundDrop.load(std::memory_order_relaxed);
    // Worked out in 64 bits, where the negative of the lowest 32-bit value still fits.
    const auto magnitude = [](std::int32_t v) { return v < 0 ? -static_cast<std::int64_t>(v) : v; };
    // Keeps the largest move by size, with its sign: -30 replaces 20, and 25 then leaves it in
    // place. A failed exchange loads the value another thread has stored, and the comparison is
    // made again with that.
    while (magnitude(units) > magnitude(most) &&
           !m_mostGroundDrop.compare_exchange_weak(most, units, std::memory_order_relaxed)) {
    }
}

// Does nothing when a system exists or there is no graphics device yet. The object is built in a
// block of the system heap, so the failure path calls the destructor by hand, which clears up a
// partial Create, and then frees the block.
void CreateEffectSystem() {
    if (g_effectSystem != nullptr) return;
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    void* block = SystemHeapAllocAligned(16, sizeof(CEffectSystem));
    if (block == nullptr) {
        LogPrintf(GetLog(), "Effect Memory : refused (the system heap has no room for the effect system)\n");
        return;
    }
    auto* system = new (block) CEffectSystem;
    if (!system->Create(device)) {
        LogPrintf(GetLog(), "Effect Memory : refused (the system heap has no room for the arenas)\n");
        system->~CEffectSystem();
        SystemHeapFree(block);
        return;
    }
    LogPrintf(GetLog(), "Effect Memory : %u slots of %u KiB, general arena %llu bytes, %llu in use\n",
              system->GetSlotAllocator().GetSlotCount(), kSlotBytesKiB,
              static_cast<unsigned long long>(CEffectSystem::kGeneralArenaBytes),
              static_cast<unsigned long long>(system->GetGeneralAllocator().GetUsedBytes()));
    system->AttachActionManager(GetActionEffectManager());
    // Published only after creation has succeeded, and before the seams go in, because the seams
    // find the system through this pointer.
    g_effectSystem = system;
    InstallEffectSeams();
}

void DestroyEffectSystem() {
    if (g_effectSystem == nullptr) return;
    // First, so that the stage and the renderer can no longer call in while the effects are being
    // taken down.
    RemoveEffectSeams();
    // Every effect and the loaded data go first: what the arenas still hold then is
    // what the system itself stood on.
    g_effectSystem->ReleaseEffects(true);
    g_effectSystem->AttachActionManager(nullptr);
    LogPrintf(GetLog(), "Effect Memory : %u of %u slots open, general arena %llu bytes in use (%llu at start-up)\n",
              g_effectSystem->GetSlotAllocator().GetOpenSlots(), g_effectSystem->GetSlotAllocator().GetSlotCount(),
              static_cast<unsigned long long>(g_effectSystem->GetGeneralAllocator().GetUsedBytes()),
              static_cast<unsigned long long>(g_effectSystem->GetGeneralBaseline()));
    CEffectSystem* system = g_effectSystem;
    // Cleared before the destructor runs, so GetEffectSystem answers null and no caller finds a
    // half-destroyed system.
    g_effectSystem = nullptr;
    system->~CEffectSystem();
    SystemHeapFree(system);
}

// Null before creation, after a failed one and from the destruction on, so callers have to test
// it.
CEffectSystem* GetEffectSystem() { return g_effectSystem; }

bool IsEffectSystemCreated() { return g_effectSystem != nullptr; }

// This and the next two forwards do nothing without a system, so the frame's code may call them
// without asking.
void UpdateEffects() {
    if (g_effectSystem != nullptr) g_effectSystem->UpdateEffects();
}

void RecordEffectPasses(std::uint32_t view) {
    if (g_effectSystem != nullptr) g_effectSystem->RecordEffectPasses(view);
}

void TickEffectReleases() {
    if (g_effectSystem != nullptr) g_effectSystem->TickEffectReleases();
}


} // namespace Effect
