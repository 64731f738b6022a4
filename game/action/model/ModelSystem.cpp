/*
 * Drives a frame's model work and owns the memory behind it. Modules register after BeginFrame,
 * the pose pass and then the hierarchy pass record their operations for the workers, and hair
 * state is captured into the list of the current render buffer, where the draw side picks it up.
 * The passes share the frame list, the visible list, the recorder and one frame buffer, so they
 * must follow BeginFrame and run in that order. Main model objects come from a fixed pool and,
 * while deferral is on, return to it through groups keyed by frame.
 */
#include "game/action/model/BoneOperationRing.h"
#include "game/action/model/ModelSystem.h"

#include "engine/model/Hair.h"
#include "engine/model/ModelObject.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActionServices.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/model/ModelModuleBases.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// constructed members. It does not tell whether Initialize has run.
std::atomic<CVeskModelSystem*> g_modelSystem{nullptr};
constexpr std::size_t kFrameBufferBytes = std::size_t{4} << 20;
constexpr std::uint32_t kChainDepths = 5;
// 100 is absent because FindOrCreate answers it with null. These nine palettes of 128 joints take
// 9 of the 100 records and 1152 of the 6000 entries.
constexpr std::uint32_t kDefaultPercents[] = {60, 70, 80, 90, 110, 120, 130, 140, 150};

std::uint32_t ParentDepth(const CVeskModuleModelBase* module) {
    std::uint32_t depth = 0;
    // The walk stops at 4, so a module with six ancestors also reports 4 and still falls into one
    // of the five depth rounds of DispatchHierarchy. Modules in that last round keep their list
    // order.
    for (const CVeskModuleModelBase* p = module->m_parent; p != nullptr && depth < kChainDepths - 1; p = p->m_parent)
        ++depth;
    return depth;
}

} // namespace

CVeskModelSystem* GetModelSystem() { return g_modelSystem.load(std::memory_order_acquire); }
void InstallModelSystem(CVeskModelSystem* system) { g_modelSystem.store(system, std::memory_order_release); }

void* CRenderFrameBuffer::Reserve(std::size_t bytes, std::size_t alignment) {
    if (m_memory == nullptr) return nullptr;
    // Rounds the offset up, which works for powers of two only: 20 bytes used with alignment 16
    // gives 32. The offset is aligned, not the address, so the result is aligned only as far as
    // the attached memory is.
    const std::size_t start = (m_used + alignment - 1) & ~(alignment - 1);
    // Comparing against the space left avoids an overflowing sum, and the first test keeps that
    // subtraction from wrapping. A refusal leaves the used count alone, so a smaller request may
    // still fit.
    if (start > m_capacity || bytes > m_capacity - start) return nullptr;
    m_used = start + bytes;
    return m_memory + start;
}

void ScalePaletteCache::CreateDefaults() {
    for (std::uint32_t percent : kDefaultPercents) (void)Make(percent, kDefaultJoints, true);
}

const Vector4* ScalePaletteCache::Make(std::uint32_t percent, std::uint32_t joints, bool kept) {
    if (m_recordsUsed >= kRecords) return nullptr;
    SRecord& record = m_records[m_recordsUsed++];
    // The record is taken before the entries are known to fit. If they do not, it stays with count
    // 0, which FindOrCreate skips and Purge removes without giving back any entries.
    record = SRecord{percent, m_entriesUsed, 0, kept};
    if (m_entriesUsed + joints >= kEntries) return nullptr;
    const float s = static_cast<float>(percent) * 0.01f;
    // The fourth component stays 1 whatever the percentage: 80 gives (0.8, 0.8, 0.8, 1).
    for (std::uint32_t i = 0; i < joints; ++i) m_entries[m_entriesUsed + i] = Vector4{s, s, s, 1.0f};
    record.count = joints;
    m_entriesUsed += joints;
    return &m_entries[record.first];
}

const Vector4* ScalePaletteCache::FindOrCreate(std::uint32_t percent, std::uint32_t joints) {
    if (percent == 100) return nullptr;
    for (std::uint32_t i = 0; i < m_recordsUsed; ++i) {
        const SRecord& record = m_records[i];
        // A longer palette serves a shorter request: 85 joints at 80 percent get the kept
        // 128-joint one, while 200 joints at 80 percent get a second record for the same
        // percentage.
        if (record.percent == percent && record.count >= joints && record.count != 0) return &m_entries[record.first];
    }
    return Make(percent, joints, false);
}

// A pointer to a palette that is not kept holds only until this runs, because later makes write
// over its entries.
void ScalePaletteCache::Purge() {
    // Kept records are made first, so the made-later ones follow them.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_recordsUsed; ++i) {
        if (m_records[i].kept) {
            m_records[kept++] = m_records[i];
        } else {
            // Lowering the end of the used entries is enough only because the dropped palettes lie
            // behind the kept ones. After the defaults and one extra palette of 200 joints, 1352
            // goes back to 1152.
            m_entriesUsed -= m_records[i].count;
            m_records[i] = SRecord{};
        }
    }
    m_recordsUsed = kept;
}

void ScalePaletteCache::Clear() {
    m_recordsUsed = 0;
    m_entriesUsed = 0;
}

std::int32_t CopySlotTable::AcquireCopySlot() {
    // Slots 0 to 15 are not handed out here, whatever their bits say.
    for (std::uint32_t i = kFirstCopySlot; i < kSlots; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        // Slot 70 is bit 6 of the second word.
        if ((m_used[i / 64] & bit) == 0) {
            m_used[i / 64] |= bit;
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Works on a slot that was not taken as well, which Clear relies on to bring the whole table to
// the identity pose.
void CopySlotTable::Release(std::uint32_t slot) {
    if (slot >= kSlots) return;
    m_used[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
    SJointRecord* records = SlotAddress(slot);
    const std::uint32_t count = slot < kFirstCopySlot ? kLongJoints : kCopyJoints;
    // Identity rotation and zero translation, so the next user of the slot does not start from the
    // old pose.
    for (std::uint32_t i = 0; i < count; ++i) records[i] = SJointRecord{{0, 0, 0, 1}, {0, 0, 0, 1}};
}

CopySlotTable::SJointRecord* CopySlotTable::SlotAddress(std::uint32_t slot) {
    if (slot >= kSlots) return nullptr;
    // The two slot lengths need two formulas: slot 18 starts at 16 * 128 + 85 * 2 = 2218.
    return slot < kFirstCopySlot ? &m_entries[kLongJoints * slot]
                                 : &m_entries[kFirstCopySlot * kLongJoints + kCopyJoints * (slot - kFirstCopySlot)];
}

void CopySlotTable::Clear() {
    for (std::uint32_t i = 0; i < kSlots; ++i) Release(i);
}

CVeskModelSystem::CVeskModelSystem() {
    InstallModelSystem(this);
    TraceActionService("CVeskModelSystem");
}

CVeskModelSystem::~CVeskModelSystem() {
    TraceActionService("~CVeskModelSystem");
    Release();
    // Cleared only if this system is still the installed one, so destroying an older system does
    // not unhook a newer one.
    if (GetModelSystem() == this) InstallModelSystem(nullptr);
}

void CVeskModelSystem::Initialize() {
    TraceActionService("CVeskModelSystem::Initialize");
    // The pool pointer marks a finished set-up, so a repeated call changes nothing until Release
    // has run.
    if (m_pool != nullptr) return;
    m_pool = new (std::nothrow) SPoolSlot[kPoolSlots];
    m_palettes = new (std::nothrow) ScalePaletteCache;
    m_copySlots = new (std::nothrow) CopySlotTable;
    m_boneRing = new (std::nothrow) CVeskBoneOperationRing;
    // One block is cut into equal parts, one per render buffer. It comes from the aligned operator
    // new, so it must go back through the aligned operator delete, as Release does.
    m_frameMemory = static_cast<std::uint8_t*>(
        ::operator new(kFrameBufferBytes * CVeskMainModelObject::kBuffers, std::align_val_t{16}, std::nothrow));
    if (m_pool == nullptr || m_palettes == nullptr || m_copySlots == nullptr || m_boneRing == nullptr || m_frameMemory == nullptr) {
        // Some of the blocks may exist and others be null. Release handles both, and the system
        // stays uninitialised so that a later call can try again.
        Reset();
        return;
    }
    // The free list runs through the slots themselves, and the last slot's null is what makes
    // AcquireMainModelObject return null once the pool is used up.
    for (std::uint32_t i = 0; i < kPoolSlots; ++i) m_pool[i].next = i + 1 < kPoolSlots ? &m_pool[i + 1] : nullptr;
    m_poolFree = m_pool;
    m_poolUsed = 0;
    m_initialised = true;
    m_palettes->Clear();
    m_palettes->CreateDefaults();
    m_copySlots->Clear();
    for (std::uint32_t b = 0; b < CVeskMainModelObject::kBuffers; ++b)
        m_frameBuffers[b].Attach(m_frameMemory + b * kFrameBufferBytes, kFrameBufferBytes);
    (void)m_recorder.AllocateArea();
    for (std::uint32_t i = 0; i < kHairRecords; ++i) {
        m_hairRecords[i].Reset();
        m_hairFree[i] = &m_hairRecords[i];
    }
    // The arrays hold one entry more than there are records, because each scan of them stops at a
    // null and not at a count.
    m_hairFree[kHairRecords] = nullptr;
}

void CVeskModelSystem::Reset() {
    TraceActionService("CVeskModelSystem::Reset");
    m_poseGroups.Clear();
    Release();
}

// The waiting groups must go before the pool is deleted, since ReleaseNow destroys their objects
// inside its slots and links those slots back. Pointers are nulled afterwards, so a second run has
// no block left to free.
void CVeskModelSystem::Release() {
    (void)ReleaseGroups(true);
    m_deferring = false;
    m_recorder.FreeArea();
    delete[] m_pool;
    delete m_palettes;
    delete m_copySlots;
    m_copySlots = nullptr;
    delete m_boneRing;
    if (m_frameMemory != nullptr) ::operator delete(m_frameMemory, std::align_val_t{16});
    m_pool = m_poolFree = nullptr;
    m_palettes = nullptr;
    m_boneRing = nullptr;
    m_frameMemory = nullptr;
    for (CRenderFrameBuffer& buffer : m_frameBuffers) buffer.Attach(nullptr, 0);
    m_poolUsed = 0;
    m_initialised = false;
    m_frameCount = m_visibleCount = 0;
    for (auto& list : m_hairLists) std::fill(std::begin(list), std::end(list), nullptr);
    std::fill(std::begin(m_hairFree), std::end(m_hairFree), nullptr);
    std::fill(std::begin(m_captureTimes), std::end(m_captureTimes), 0.0f);
    m_lastSimulated = -1.0f;
    m_frameBufferIndex = 0xFFFFFFFFu;
}

bool CVeskModelSystem::CreateChannels(std::uint32_t workers, std::uint32_t models) {
    TraceActionService("CVeskModelSystem::CreateChannels");
    return m_recorder.CreateChannels(workers, models);
}

void CVeskModelSystem::DestroyChannels() {
    TraceActionService("CVeskModelSystem::DestroyChannels");
    m_recorder.DestroyChannels();
}

// Passes ask for the buffer repeatedly in one frame. Only the first call after BeginFrame, or
// after the index moves, empties it, so what the pose pass reserved is still there for the
// hierarchy pass. Emptying it ends the use of pointers reserved from it earlier.
CRenderFrameBuffer* CVeskModelSystem::GetUpdateFrameBuffer() {
    const std::uint32_t index = GetActionWorld().GetRenderUpdateIndex() % CVeskMainModelObject::kBuffers;
    // A buffer's reservations end when its index comes round again.
    if (index != m_frameBufferIndex) {
        m_frameBuffers[index].Reset();
        m_frameBufferIndex = index;
    }
    return &m_frameBuffers[index];
}

void CVeskModelSystem::BeginFrame() {
    TraceActionService("CVeskModelSystem::BeginFrame");
    // Emptied, not only counted out: a free registration is a null entry.
    std::fill(std::begin(m_frameList), std::end(m_frameList), nullptr);
    std::fill(std::begin(m_visibleList), std::end(m_visibleList), nullptr);
    m_frameCount = 0;
    m_visibleCount = 0;
    m_posedModels = 0;
    m_functionSteps = 0;
    // The count starts at 1 and skips 0 when it wraps, so no registration stamps a module with 0.
    if (++m_frameSerial == 0) m_frameSerial = 1;
    // Every frame reserves afresh; one buffer serves while the render manager's update
    // index stays (0 without a render manager).
    m_frameBufferIndex = 0xFFFFFFFFu;
}

std::uint32_t CVeskModelSystem::FindFreeRegistration(bool second) const {
    CVeskModuleModelBase* const* list = second ? m_visibleList : m_frameList;
    const std::uint32_t size = second ? kVisibleListSize : kFrameListSize;
    for (std::uint32_t i = 0; i < size; ++i)
        if (list[i] == nullptr) return i;
    return size;
}

// A full list leaves the module out of that list only: the stamp is set in any case, and the
// visible list is tried even when the frame list is full. Nothing filters duplicates, so a module
// must be registered once per frame or the passes handle it twice.
void CVeskModelSystem::RegisterModelModule(CVeskModuleModelBase* module) {
    module->m_frameStamp = m_frameSerial;
    if (m_frameCount < kFrameListSize) m_frameList[m_frameCount++] = module;
    if (module->IsVisible() && m_visibleCount < kVisibleListSize) {
        m_visibleList[m_visibleCount++] = module;
        module->SetFlag26();
    }
}

CVeskModuleModelBase* const* CVeskModelSystem::ListOf(std::uint32_t mode, std::uint32_t* count) const {
    *count = mode == 0 ? m_frameCount : m_visibleCount;
    return mode == 0 ? m_frameList : m_visibleList;
}

// Mode 1 re-poses only models whose actor needs a second update this frame: the
// collision body-state answers behind that test come with the collision modules, so
// until then none does.
bool CVeskModelSystem::PassesViewTest(std::uint32_t mode, CVeskModuleModelBase* module) const {
    (void)module;
    return mode == 0;
}

void CVeskModelSystem::DispatchModelObjects(std::uint32_t mode) {
    TraceActionService(mode == 0 ? "CVeskModelSystem::DispatchModelObjects0" : "CVeskModelSystem::DispatchModelObjects1");
    m_poseGroups.Clear();
    if (m_boneRing != nullptr) m_boneRing->Clear();
    m_recorder.ClearLoads();
    m_recorder.BeginPass();
    std::uint32_t n = 0;
    CVeskModuleModelBase* const* list = ListOf(mode, &n);
    // With 40 listed models the workers are signalled once eight models with their own pose are
    // queued. Below five models the threshold is 0 and the first model handled sets them off.
    const std::uint32_t threshold = n / 5;
    (void)m_recorder.SetActiveWorkers(m_recorder.GetWorkerCount());
    CRenderFrameBuffer* frame = GetUpdateFrameBuffer();
    std::uint32_t queued = 0;
    bool signalled = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        CVeskModuleModelBase* module = list[i];
        if (!PassesViewTest(mode, module)) continue;
        module->PrepareFrame(frame);
        module->AssignWorker(m_recorder.LeastLoadedWorker(), false);
        module->RecordPoseOperations(&m_recorder);
        module->AfterPoseList();
        // A module without a pose of its own adds no load and does not count towards the
        // threshold, so the least-loaded choice follows real pose work.
        if (module->HasOwnPose()) {
            m_recorder.AddLoad(module->GetWorkerIndex(), module->GetPoseLoad());
            ++queued;
            ++m_posedModels;
        }
        if (queued >= threshold && !signalled) {
            m_recorder.SignalAll();
            queued = 0;
            signalled = true;
        }
    }
    m_recorder.ResetActiveWorkers();
    // Covers everything recorded after the early signal, and is the first signal if the threshold
    // was not reached.
    m_recorder.SignalAll();
}

void CVeskModelSystem::FinishPoses(std::uint32_t mode) {
    TraceActionService("CVeskModelSystem::FinishPoses");
    m_recorder.SignalAll();
    std::uint32_t n = 0;
    CVeskModuleModelBase* const* list = ListOf(mode, &n);
    for (std::uint32_t i = 0; i < n; ++i) {
        list[i]->CopySharedPose();
        list[i]->AfterPose();
    }
}

// Unlike the two dispatch passes, this and RunFunctionsPost do not ask the view test, so mode 1
// runs over the whole visible list.
void CVeskModelSystem::RunFunctionsPre(std::uint32_t mode) {
    std::uint32_t n = 0;
    CVeskModuleModelBase* const* list = ListOf(mode, &n);
    for (std::uint32_t i = 0; i < n; ++i) list[i]->RunFunctionsPre(GetUpdateFrameBuffer());
}

void CVeskModelSystem::RunFunctionsPost(std::uint32_t mode) {
    std::uint32_t n = 0;
    CVeskModuleModelBase* const* list = ListOf(mode, &n);
    for (std::uint32_t i = 0; i < n; ++i) list[i]->RunFunctionsPost(GetUpdateFrameBuffer());
}

void CVeskModelSystem::DispatchHierarchy(std::uint32_t mode) {
    TraceActionService("CVeskModelSystem::DispatchHierarchy");
    // Must come before the first RecordOperations of the pass, which is handed the palettes:
    // purging later would free entries already given out for this pass.
    if (m_palettes != nullptr) m_palettes->Purge();
    m_recorder.ClearLoads();
    m_recorder.BeginPass();
    std::uint32_t n = 0;
    CVeskModuleModelBase* const* list = ListOf(mode, &n);
    // Parents first: a stable order by depth, so a child is encoded after its parent.
    // The second pass takes only the models it posed again: the hierarchy multiplies
    // into the joints, so a model whose pose was not rewritten would take its root
    // twice (a carried weapon, the hand applied over the hand).
    CVeskModuleModelBase* chain[kFrameListSize];
    std::uint32_t count = 0;
    // One round per depth: a child at list index 2 whose parent stands at index 5 is passed over
    // in round 0 and added in round 1. A module has one depth, so it enters the chain at most once
    // and the array, sized for the longer list, is large enough.
    for (std::uint32_t depth = 0; depth < kChainDepths; ++depth) {
        for (std::uint32_t i = 0; i < n; ++i)
            if (ParentDepth(list[i]) == depth && PassesViewTest(mode, list[i])) chain[count++] = list[i];
    }
    (void)m_recorder.SetActiveWorkers(m_recorder.GetWorkerCount());
    CRenderFrameBuffer* frame = GetUpdateFrameBuffer();
    // As in the pose pass the workers start on the first fifth while the rest is
    // recorded: a child lands in its parent's stream in the same half or a later one,
    // and each worker runs its halves in order, so the parent's matrices come first.
    const std::uint32_t threshold = count / 5;
    bool signalled = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        CVeskModuleModelBase* module = chain[i];
        module->AssignWorker(m_recorder.LeastLoadedWorker(), true);
        // The load goes to the worker the module reports after the assignment, which need not be
        // the one just proposed, as a child follows its parent's stream.
        m_recorder.AddLoad(module->GetWorkerIndex(), module->GetPoseLoad());
        module->RecordOperations(&m_recorder, frame, m_palettes);
        if (!signalled && i + 1 >= threshold) {
            m_recorder.SignalAll();
            signalled = true;
        }
    }
    m_recorder.ResetActiveWorkers();
    m_recorder.SignalAll();
}

void CVeskModelSystem::CaptureHairSimulations(std::uint32_t mode) {
    TraceActionService("CVeskModelSystem::CaptureHairSimulations");
    m_recorder.SignalAll();
    const std::uint32_t buffer = GetActionWorld().GetRenderUpdateIndex() % CVeskMainModelObject::kBuffers;
    CVeskHairSimulateModelObject** list = m_hairLists[buffer];
    // Takes back the records captured when this buffer was last filled, before new ones are
    // captured into it. A record is either in the free list or in one buffer's list, so there is
    // always room to append it.
    for (std::uint32_t i = 0; list[i] != nullptr; ++i) {
        list[i]->Reset();
        std::uint32_t free = 0;
        while (m_hairFree[free] != nullptr) ++free;
        m_hairFree[free] = list[i];
        list[i] = nullptr;
    }
    m_captureTimes[buffer] = m_gameTime;
    std::uint32_t n = 0;
    CVeskModuleModelBase* const* modules = ListOf(mode, &n);
    for (std::uint32_t i = 0; i < n; ++i) {
        modules[i]->MarkMotionApplied();
        CVeskHairSimulateModelObject* record = FirstFreeHairRecord();
        // The record is only looked at until the capture succeeds. If the module has nothing to
        // capture, the same record is offered to the next one.
        if (record != nullptr && modules[i]->CaptureHairSimulation(record)) (void)QueueHairSimulation(record);
    }
    // The adjust step works on the frame list's final matrices once a frame: a second
    // pass would spring or place the joints it already moved again.
    if (mode != 0) return;
    for (std::uint32_t i = 0; i < n; ++i) modules[i]->AfterHairCapture();
}

bool CVeskModelSystem::QueueHairSimulation(CVeskHairSimulateModelObject* record) {
    const std::uint32_t buffer = GetActionWorld().GetRenderUpdateIndex() % CVeskMainModelObject::kBuffers;
    CVeskHairSimulateModelObject** list = m_hairLists[buffer];
    std::uint32_t used = 0;
    while (list[used] != nullptr) ++used;
    std::uint32_t at = 0;
    while (m_hairFree[at] != nullptr && m_hairFree[at] != record) ++at;
    // Both tests come before any change. A null record, or one already queued and so missing from
    // the free list, is refused with the lists untouched.
    if (used >= kHairRecords || m_hairFree[at] == nullptr) return false;
    // Closes the gap and moves the ending null along: A, B, C, null without B becomes A, C, null.
    for (; m_hairFree[at] != nullptr; ++at) m_hairFree[at] = m_hairFree[at + 1];
    list[used] = record;
    return true;
}

CVeskHairSimulateModelObject* const* CVeskModelSystem::HairListOf(std::uint32_t buffer) const {
    return m_hairLists[buffer % CVeskMainModelObject::kBuffers];
}

float CVeskModelSystem::CaptureTimeForDraw() const {
    return m_captureTimes[GetActionWorld().GetRenderDrawIndex() % CVeskMainModelObject::kBuffers];
}

void CVeskModelSystem::SimulateHair(fzgl::CDX11SynergisticGraphicsContext* context, const Vector4& viewer0,
                                    const Vector4& viewer1) {
    const float captured = CaptureTimeForDraw();
    // Release and construction leave the last time at -1, so the first simulation has no earlier
    // capture to measure from and uses the current frame step.
    const float elapsed = (m_lastSimulated > 0.0f ? captured - m_lastSimulated : GetFrameStepAsFloat()) * 0.016666668f;
    const std::uint32_t buffer = GetActionWorld().GetRenderDrawIndex() % CVeskMainModelObject::kBuffers;
    for (CVeskHairSimulateModelObject* const* record = m_hairLists[buffer]; *record != nullptr; ++record) {
        CVeskHairSimulateModelObject& r = **record;
        if (r.m_hair == nullptr) continue;
        r.Simulate(context, elapsed, viewer0, viewer1);
        // The record is reset but stays in the list. CaptureHairSimulations returns it to the free
        // list when this buffer is filled again, so the draw side does not alter the lists.
        r.Reset();
    }
    m_lastSimulated = captured;
}

CVeskMainModelObject* CVeskModelSystem::AcquireMainModelObject() {
    if (m_poolFree == nullptr) return nullptr;
    SPoolSlot* slot = m_poolFree;
    m_poolFree = slot->next;
    ++m_poolUsed;
    // Built in place in the slot's bytes, so ReleaseNow has to call the destructor by hand and no
    // delete may be used on the object.
    return new (slot->bytes) CVeskMainModelObject;
}

void CVeskModelSystem::ReleaseNow(CVeskMainModelObject* object) {
    object->m_attachJoint = -1;
    object->external = nullptr;
    object->m_rootMatrix = nullptr;
    object->ReleaseResources();
    object->~CVeskMainModelObject();
    // Steps back from the object to the slot around it. The slot goes to the head of the free
    // list, so the very next acquire reuses this memory, which is why a release may have to be
    // deferred.
    auto* slot = reinterpret_cast<SPoolSlot*>(reinterpret_cast<std::uint8_t*>(object) - offsetof(SPoolSlot, bytes));
    slot->next = m_poolFree;
    m_poolFree = slot;
    --m_poolUsed;
}

void CVeskModelSystem::ReleaseMainModelObject(CVeskMainModelObject* object) {
    // An object of a pool already given back (the system was reset first) has gone
    // with it.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(object);
    const auto* first = reinterpret_cast<const std::uint8_t*>(m_pool);
    if (object == nullptr || m_pool == nullptr || bytes < first || bytes >= first + sizeof(SPoolSlot) * kPoolSlots)
        return;
    // Deferral starts with the first UpdateReleaseKey after Initialize. Before that, and after
    // DisableDeferredRelease, objects go straight back to the pool.
    if (m_initialised && m_deferring) {
        SReleaseGroup* group = nullptr;
        // Objects released under one key share a group. Otherwise the first unused group is set up
        // for the key.
        for (SReleaseGroup& g : m_groups)
            if (g.used && g.key == m_releaseKey) group = &g;
        for (SReleaseGroup& g : m_groups) {
            if (group == nullptr && !g.used) {
                group = &g;
                group->used = true;
                group->key = m_releaseKey;
                group->head = nullptr;
                group->serial = 0;
                group->heldByDraw = false;
            }
        }
        // Every group holds another frame's objects: the oldest takes this frame's key
        // and these join it, so its objects wait longer, never shorter.
        if (group == nullptr) {
            group = &m_groups[0];
            // Unsigned differences keep the order across a wrap of the key: with the key at 2, a
            // group of key 0xFFFFFFFE counts as 4 old.
            for (SReleaseGroup& g : m_groups)
                if (m_releaseKey - g.key > m_releaseKey - group->key) group = &g;
            group->key = m_releaseKey;
        }
        const IActionRenderManager* render = GetActionRenderManager();
        const std::uint64_t serial = render != nullptr ? render->GetRecordingSerial() : 0;
        // Raised but not lowered, so the group waits for the latest buffer that any of its objects
        // needs.
        if (serial > group->serial) group->serial = serial;
        object->m_releaseLink = group->head;
        group->head = object;
        return;
    }
    ReleaseNow(object);
}

std::uint64_t CVeskModelSystem::ReleaseGroups(bool all) {
    std::uint64_t released = 0;
    const IActionRenderManager* render = GetActionRenderManager();
    // Without a render manager no draw can hold anything back, so the largest serial lets age
    // alone decide.
    const std::uint64_t retired = render != nullptr ? render->GetRetiredSerial() : ~0ull;
    for (SReleaseGroup& g : m_groups) {
        if (!g.used) continue;
        const std::uint32_t age = m_releaseKey - g.key;
        // A group of key 10 stays at key 14 (age 4) and is old at 15. When the key is below the
        // group's, one more step is allowed for the wrap. A frame count that restarted, say from
        // 100 to 3, gives a huge age and makes the group old at once.
        const bool old = m_releaseKey >= g.key ? age > kReleaseAge : age - 1 > kReleaseAge;
        if (!all && !old) continue;
        // A group with serial 52 is held while 51 is the last retired serial and let go at 52.
        if (!all && retired < g.serial) {
            // Old enough, but a buffer the draw may still read lists one of its bodies.
            g.heldByDraw = true;
            continue;
        }
        while (g.head != nullptr) {
            // The link is stored in the object, so it must be read before ReleaseNow destroys it.
            CVeskMainModelObject* next = g.head->m_releaseLink;
            ReleaseNow(g.head);
            g.head = next;
            ++released;
            if (g.heldByDraw) ++m_drawHeldReleases;
        }
        g.used = false;
    }
    return released;
}

void CVeskModelSystem::UpdateReleaseKey() {
    TraceActionService("CVeskModelSystem::UpdateReleaseKey");
    // The key moves on before the groups are checked, so ages are measured against the new frame.
    m_releaseKey = m_frameCountSource != nullptr ? m_frameCountSource() : ++m_releaseSteps;
    m_deferring = m_initialised;
    (void)ReleaseGroups(false);
}

std::uint64_t CVeskModelSystem::StepDeferredReleases() { return ReleaseGroups(false); }

// Frees every group whatever its age or serial, so the caller must be sure that the draw no longer
// reads these objects. The next UpdateReleaseKey turns deferral on again.
void CVeskModelSystem::DisableDeferredRelease() {
    TraceActionService("CVeskModelSystem::DisableDeferredRelease");
    (void)ReleaseGroups(true);
    m_deferring = false;
    if (m_drawHeldReleases != 0) {
        LogPrintf(GetLog(), "Model System : %llu released bodies waited past their four frames for the draw to let go\n",
                  static_cast<unsigned long long>(m_drawHeldReleases));
        // Zeroed once logged, so the next scene's count starts afresh.
        m_drawHeldReleases = 0;
    }
}

