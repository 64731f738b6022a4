/*
 * Builds, steps and tears down a model's cloth objects, kept in one pointer array per kind, where
 * kinds 0 and 2 are drawn sheets and kinds 1 and 4 write their results back to the model. Create
 * makes everything from the model's tables. After that, each step goes either through Simulate,
 * which passes no snapshot, or through WriteFrameSnapshots followed by SimulateFromSnapshots,
 * which passes each object the one it takes. StepObject publishes a sheet's positions under the
 * drawn lock, and ReadDrawnSheets copies them out under the same lock. SimulateClothOnWorker wraps
 * the snapshot path and swaps in a worker's memory for the duration.
 */
#include "engine/cloth/ClothObjectSet.h"

#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObject.h"
#include "engine/cloth/ClothSheetDraw.h"
#include "engine/cloth/ClothWorkStack.h"
#include "engine/cloth/PonytailObject.h"
#include "engine/cloth/SkinnedClothObject.h"
#include "engine/cloth/VerletClothObject.h"
#include "engine/cloth/VerletPonytailObject.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/model/ClothChannel.h"
#include "engine/model/ClothStepThreads.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"

#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kClothSetTag = 8;
constexpr std::uint32_t kVerletMeshBase = kClothVerletMeshBase;
// Relaxed order is enough for both counters: they are running totals and no other data is
// published through them.
std::atomic<std::uint64_t> g_clothSetsCreated{0};
std::atomic<std::uint64_t> g_clothWorkerSteps{0};

// A model without a given table has a null pointer here, which counts as an empty table.
std::uint32_t SectionCount(const S_MODEL_TABLE* table) { return table != nullptr ? table->count : 0; }

// Whether a draw group's mesh list shows cloth mesh `reference` (mesh kind 1).
bool GroupShowsSection(const S_MODEL_MESH_GROUP& group, std::uint32_t reference) {
    for (std::uint32_t m = 0; m < group.MeshCount(); ++m) {
        const S_MODEL_MESH* mesh = group.Meshes()[m];
        // The kind test comes with the index test because a mesh of another kind may carry the
        // same record index. Null entries in the list are skipped.
        if (mesh != nullptr && mesh->kind == 1 && mesh->recordIndex == reference) return true;
    }
    return false;
}

} // namespace

// The set and its pointer arrays share one zeroed block, so freeing the set frees the arrays too.
// Returns null without a model, without any cloth section, without an allocator or when the block
// is refused. A single section that cannot be built does not fail the set.
CClothObjectSet* CClothObjectSet::Create(S_MODEL_OBJECT* state, CModelObject* modelObject, IMemoryAllocator* allocator,
                                         std::uint32_t extraCollisionCapacity, bool doubleBuffered, bool markBoneMaps) {
    CModelData* model = state != nullptr ? state->modelData : nullptr;
    if (model == nullptr) return nullptr;
    // The position in this array is the object kind used throughout the class. Kind 3 has no table
    // in the model, hence the fixed 0.
    const std::uint32_t counts[kKinds] = {SectionCount(model->m_nuno1), SectionCount(model->m_nuno2),
                                          SectionCount(model->m_nunv), 0, SectionCount(model->m_nuns)};
    if (counts[0] + counts[1] + counts[2] + counts[4] == 0) return nullptr;
    if (allocator == nullptr) allocator = GetSystem() != nullptr ? GetSystem()->m_allocator : nullptr;
    if (allocator == nullptr) return nullptr;
    // Each array is rounded up to 16 bytes so the next one starts aligned: 3 pointers take 24
    // bytes and occupy 32, while 0 pointers occupy none.
    const auto arrayBytes = [](std::uint32_t n) { return (std::uint64_t{n} * sizeof(void*) + 15) & ~std::uint64_t{15}; };
    const std::uint64_t fixed = (sizeof(CClothObjectSet) + 15) & ~std::uint64_t{15};
    const std::uint64_t total = fixed + arrayBytes(counts[0]) + arrayBytes(counts[2]) + arrayBytes(counts[4]) + arrayBytes(counts[1]);
    void* block = allocator->AllocAlignedZeroed(total, 16, S_ALLOC_INFO{kClothSetTag, 0, 0});
    if (block == nullptr) return nullptr;
    auto* set = new (block) CClothObjectSet;
    set->m_allocator = allocator;
    set->m_workStack = ClothProcessWorkStack();
    // The stack belongs to the process rather than to this set, so the set holds a reference,
    // which Destroy gives back.
    ClothWorkStackAddRef(set->m_workStack);
    // Only a stack that has no allocator yet receives this one; a later set leaves the earlier
    // choice in place.
    if (set->m_workStack->allocator == nullptr) ClothWorkStackSetAllocator(set->m_workStack, allocator, 0);
    auto* at = static_cast<std::uint8_t*>(block) + fixed;
    // Carves the arrays out of the space after the set. The same four sizes were summed for the
    // total, so a kind added here must be added there too.
    for (std::uint32_t kind : {0u, 2u, 4u, 1u}) {
        set->m_lists[kind] = reinterpret_cast<CClothBaseObject**>(at);
        at += arrayBytes(counts[kind]);
    }
    // Kind 3 aliases kind 4's array while its own count stays 0, so loops bounded by the count
    // never visit the shared objects twice.
    set->m_lists[3] = set->m_lists[4];
    set->m_state = state;
    CModelData* base = state->external != nullptr ? state->external->modelData : nullptr;
    const auto* sections = model->m_nuno1 != nullptr ? model->m_nuno1->Records<S_MODEL_NUNO1>() : nullptr;
    for (std::uint32_t i = 0; i < counts[0]; ++i) {
        const auto* section = reinterpret_cast<const S_CLOTH_SECTION*>(&sections[i]);
        CClothObject* object =
            CClothObject::Create(set, section, model, modelObject, base, extraCollisionCapacity, doubleBuffered);
        // A failed object is stored as null and still counted, so an object's index stays equal to
        // its section's index. The mesh references depend on that.
        set->m_lists[0][set->m_counts[0]++] = object;
        if (object == nullptr || !markBoneMaps) continue;
        for (std::uint32_t g = 0; g < model->m_groupCount[0]; ++g) {
            const S_MODEL_MESH_GROUP* group = model->Group(0, g);
            // Marks the groups that do not show the sheet, a null group included. With sheet 2 and
            // three groups of which only group 1 has a kind 1 mesh with record index 2, groups 0
            // and 2 are marked.
            if (group == nullptr || !GroupShowsSection(*group, i)) object->MarkDrawGroup(g);
        }
    }
    // Verlet sheets are drawn through mesh records that name them past the second
    // table's base.
    const auto* sheets = model->m_nunv != nullptr ? model->m_nunv->Records<S_MODEL_NUNV>() : nullptr;
    for (std::uint32_t i = 0; i < counts[2]; ++i) {
        const auto* section = reinterpret_cast<const S_VERLET_CLOTH_SECTION*>(&sheets[i]);
        CVerletClothObject* object =
            CVerletClothObject::Create(set, section, model, modelObject, base, extraCollisionCapacity, doubleBuffered);
        set->m_lists[2][set->m_counts[2]++] = object;
        if (object == nullptr || !markBoneMaps) continue;
        for (std::uint32_t g = 0; g < model->m_groupCount[0]; ++g) {
            const S_MODEL_MESH_GROUP* group = model->Group(0, g);
            // The base keeps the two sheet tables apart in one index space: sheet 0 here is looked
            // up as the base itself, never as 0, which names the first section of the other table.
            if (group == nullptr || !GroupShowsSection(*group, kVerletMeshBase + i)) object->MarkDrawGroup(g);
        }
    }
    const auto* chains = model->m_nuno2 != nullptr ? model->m_nuno2->Records<S_MODEL_NUNO2>() : nullptr;
    for (std::uint32_t i = 0; i < counts[1]; ++i) {
        const auto* param = reinterpret_cast<const S_PONYTAIL_PARAM*>(&chains[i]);
        // Unlike the sheets, these objects get no draw group marks here, whatever markBoneMaps
        // says.
        set->m_lists[1][set->m_counts[1]++] =
            CPonytailObject::Create(set, param, model, modelObject, base, extraCollisionCapacity, doubleBuffered);
    }
    // Skinned cloths drive bones: the meshes skinned to them draw as any other.
    const auto* skinned = model->m_nuns != nullptr ? model->m_nuns->Records<S_MODEL_NUNS>() : nullptr;
    for (std::uint32_t i = 0; i < counts[4]; ++i) {
        const auto* param = reinterpret_cast<const S_SKINNED_CLOTH_PARAM*>(&skinned[i]);
        set->m_lists[4][set->m_counts[4]++] =
            CSkinnedClothObject::Create(set, param, model, modelObject, base, extraCollisionCapacity, doubleBuffered);
    }
    // Without room for the drawn sheets the meshes draw from their own vertices.
    (void)set->MakeDrawnSheets();
    g_clothSetsCreated.fetch_add(1, std::memory_order_relaxed);
    return set;
}

// Works in two passes: the first counts live sheets and their particles to size one block, the
// second fills the table and hands out the position slices. Returns true when there is nothing to
// draw and false only when the block is refused, which leaves m_drawn and m_drawnCount as they
// were.
bool CClothObjectSet::MakeDrawnSheets() {
    std::uint32_t count = 0;
    std::uint64_t particles = 0;
    for (std::uint32_t kind : {0u, 2u})
        for (std::uint32_t i = 0; i < m_counts[kind]; ++i)
            if (const CClothBaseObject* object = m_lists[kind][i]) {
                ++count;
                particles += kind == 0 ? static_cast<const CClothObject*>(object)->GetSection()->particleCount
                                       : static_cast<const CVerletClothObject*>(object)->GetParticleCount();
            }
    if (count == 0) return true;
    // The table is padded to 16 bytes so that the positions placed straight after it are aligned.
    const std::uint64_t tableBytes = (std::uint64_t{count} * sizeof(SDrawnSheet) + 15) & ~std::uint64_t{15};
    void* block = m_allocator->AllocAlignedZeroed(tableBytes + particles * sizeof(Vector4), 16,
                                                  S_ALLOC_INFO{kClothSetTag, 0, 0});
    if (block == nullptr) return false;
    m_drawn = static_cast<SDrawnSheet*>(block);
    auto* positions = reinterpret_cast<Vector4*>(static_cast<std::uint8_t*>(block) + tableBytes);
    for (std::uint32_t kind : {0u, 2u})
        for (std::uint32_t i = 0; i < m_counts[kind]; ++i) {
            const CClothBaseObject* object = m_lists[kind][i];
            // Skips the same null objects as the counting pass. If the two passes disagreed, the
            // table or the positions would run past the block.
            if (object == nullptr) continue;
            SDrawnSheet& sheet = m_drawn[m_drawnCount++];
            sheet.object = object;
            if (kind == 0) {
                const S_CLOTH_SECTION* section = static_cast<const CClothObject*>(object)->GetSection();
                // This is the section index, not the index in m_drawn. If section 0 failed to
                // build, section 1 sits in m_drawn[0] but must still be found by meshes that name
                // 1.
                sheet.reference = i;
                sheet.count = section->particleCount;
                sheet.grid = section->neighbours;
            } else {
                const S_VERLET_CLOTH_SECTION* section = static_cast<const CVerletClothObject*>(object)->GetSection();
                sheet.reference = kVerletMeshBase + i;
                sheet.count = section->particleCount;
                sheet.grid = section->neighbours;
            }
            sheet.positions = positions;
            // Slices lie end to end: sheets of 100 and 60 particles start at positions 0 and 100.
            positions += sheet.count;
        }
    // The lock is initialised only on this path, so m_drawn being set is what tells Destroy that
    // there is a lock to delete.
    m_drawnLock.Initialize();
    return true;
}

// Finds the sheet by object address and writes the stepped positions through the object's root
// matrix. An object with no entry, as when MakeDrawnSheets got no memory, is silently passed over.
void CClothObjectSet::PublishDrawnSheet(const CClothBaseObject* object) {
    for (std::uint32_t s = 0; s < m_drawnCount; ++s) {
        SDrawnSheet& sheet = m_drawn[s];
        if (sheet.object != object) continue;
        const Vector4* source = object->m_kind == 0 ? static_cast<const CClothObject*>(object)->GetPositions()
                                                    : static_cast<const CVerletClothObject*>(object)->GetPositions();
        const Matrix44& root = object->GetRootMatrix();
        // Held over the whole copy and the step count, so a reader cannot take a sheet that mixes
        // two steps.
        plat::Lock hold(m_drawnLock);
        for (std::uint32_t i = 0; i < sheet.count; ++i) {
            Vector4 p = source[i];
            // The w of a simulated position is not relied on; 1 makes the transform treat it as a
            // point, so the matrix's translation applies.
            p.w = 1.0f;
            sheet.positions[i] = ClothTransform4(p, root);
        }
        ++sheet.steps;
        return;
    }
}

// Copies every published sheet that fits into the caller's frame and returns whether at least one
// was copied. The frame is cleared first, so a false result leaves no sheets from an earlier read.
bool CClothObjectSet::ReadDrawnSheets(S_CLOTH_SHEET_FRAME* out) const {
    out->Clear();
    // This test must stay ahead of the lock, which is not initialised when the set has no drawn
    // sheets.
    if (m_drawnCount == 0) return false;
    plat::Lock hold(m_drawnLock);
    for (std::uint32_t s = 0; s < m_drawnCount; ++s) {
        const SDrawnSheet& sheet = m_drawn[s];
        // A sheet that was never published still holds zeroed positions and is left out. One that
        // is too large is skipped without ending the loop: with 50 positions left, a sheet of 60
        // is dropped and a later one of 40 still fits. Subtracting from the capacity avoids the
        // overflow that adding to the count could cause.
        if (sheet.steps == 0 || out->sheetCount >= S_CLOTH_SHEET_FRAME::kSheets ||
            sheet.count > S_CLOTH_SHEET_FRAME::kPositions - out->used)
            continue;
        S_CLOTH_SHEET_FRAME::SSheet& copy = out->sheets[out->sheetCount++];
        copy.reference = sheet.reference;
        copy.first = out->used;
        copy.count = sheet.count;
        // Only the pointer is copied. The grid remains the section's own neighbour table, so the
        // frame must not be used after the model data is gone.
        copy.grid = sheet.grid;
        for (std::uint32_t i = 0; i < sheet.count; ++i) out->positions[out->used + i] = sheet.positions[i];
        out->used += sheet.count;
    }
    return out->sheetCount != 0;
}

// Objects go first, then the drawn sheets that point at them, then the work stack reference. A
// null set is accepted.
void CClothObjectSet::Destroy(CClothObjectSet* set) {
    if (set == nullptr) return;
    set->ReleaseObjects();
    if (set->m_drawn != nullptr) {
        set->m_drawnLock.Delete();
        set->m_allocator->Free(set->m_drawn);
        set->m_drawn = nullptr;
        set->m_drawnCount = 0;
    }
    if (set->m_workStack != nullptr) ClothWorkStackRelease(set->m_workStack);
    // The allocator pointer lives inside the set, so it is copied out before the destructor runs
    // and the block is freed.
    IMemoryAllocator* allocator = set->m_allocator;
    set->~CClothObjectSet();
    allocator->Free(set);
}

void CClothObjectSet::ReleaseObjects() {
    for (std::uint32_t kind = 0; kind < kKinds; ++kind) {
        if (kind == 3) continue; // shares kind 4's array and never holds objects
        // Takes objects from the end, lowering the count and clearing the slot before the
        // reference is dropped, so the set no longer lists an object while it is being released.
        while (m_counts[kind] != 0) {
            const std::uint32_t i = --m_counts[kind];
            if (CClothBaseObject* object = m_lists[kind][i]) {
                m_lists[kind][i] = nullptr;
                ReleaseRefLocked(object);
            }
        }
    }
    m_counts[3] = 0;
}

// Replaces one slot and takes a reference of its own on the new object; null empties the slot
// without shifting the others. Fails for kind 3, whose array belongs to kind 4, and for an index
// past those made by Create.
bool CClothObjectSet::SetObject(std::uint32_t kind, std::uint32_t index, CClothBaseObject* object) {
    if (kind >= kKinds || kind == 3 || index >= m_counts[kind]) return false;
    // The new reference is taken before the old one is dropped. Setting an object into the slot it
    // already occupies would otherwise release its last reference.
    if (object != nullptr) AddRefLocked(object);
    CClothBaseObject* old = m_lists[kind][index];
    m_lists[kind][index] = object;
    if (old != nullptr) ReleaseRefLocked(old);
    return true;
}

// Visits live objects in rising kind order and steps over the null slots of sections that failed
// to build, so visitors never need a null check.
template <class Visit> void CClothObjectSet::ForEachObject(Visit visit) {
    for (std::uint32_t kind = 0; kind < kKinds; ++kind)
        for (std::uint32_t i = 0; i < m_counts[kind]; ++i)
            if (CClothBaseObject* object = m_lists[kind][i]) visit(object);
}

// Looks the external model up again on each call, so it must be called after the state's external
// object changes. Without a state or an external object the base model becomes null, the same as
// UnbindPose.
void CClothObjectSet::BindPose() {
    CModelData* base = m_state != nullptr && m_state->external != nullptr ? m_state->external->modelData : nullptr;
    ForEachObject([base](CClothBaseObject* o) { o->SetBaseModel(base); });
}
void CClothObjectSet::UnbindPose() {
    ForEachObject([](CClothBaseObject* o) { o->SetBaseModel(nullptr); });
}

// A set bit means the object is skipped for that draw group. The mask has 32 usable bits and the
// index is wrapped to keep the shift defined: group 5 tests 0x20, and group 37 tests the same bit.
bool CClothObjectSet::IsStepped(const CClothBaseObject& object, std::uint32_t drawGroup) const {
    return (object.GetBoneMapMask() & (1u << (drawGroup & 31u))) == 0;
}

void CClothObjectSet::StepObject(CClothBaseObject* object, float dt, bool fromSnapshot) {
    // Taken once and passed to both the update and the write-back, so the two work from the same
    // frame.
    const S_CLOTH_FRAME_SNAPSHOT* snapshot = fromSnapshot ? object->TakeFrameSnapshot() : nullptr;
    switch (object->m_kind) {
    case 0:
        static_cast<CClothObject*>(object)->Step(dt, snapshot);
        // Publishing copies the object's current positions, so it has to follow the step; before
        // it, readers would get the previous result.
        PublishDrawnSheet(object);
        break;
    case 1: {
        auto* chain = static_cast<CPonytailObject*>(object);
        chain->Update(dt, snapshot);
        // Joints are written only after the update, since they carry its result to the model.
        chain->WriteJointsToModel(snapshot);
        break;
    }
    case 2:
        static_cast<CVerletClothObject*>(object)->Update(dt, snapshot);
        PublishDrawnSheet(object);
        break;
    case 3: {
        auto* chain = static_cast<CVerletPonytailObject*>(object);
        chain->Update(dt, snapshot);
        chain->WriteJointsToModel(snapshot);
        break;
    }
    case 4: {
        auto* skirt = static_cast<CSkinnedClothObject*>(object);
        skirt->Update(dt, snapshot);
        skirt->WriteFramesToModel(snapshot);
        break;
    }
    default: break;
    }
}

void CClothObjectSet::Simulate(float dt) {
    RecordClothSetStep(m_stageSet);
    // The state's skeleton index serves as the draw group; a set without a state uses group 0.
    const std::uint32_t g = m_state != nullptr ? m_state->skeletonIndex : 0;
    ForEachObject([this, g, dt](CClothBaseObject* o) {
        if (IsStepped(*o, g)) StepObject(o, dt, false);
    });
}

// Steps from what WriteFrameSnapshots stored earlier. The group given here should be the skeleton
// index that call used: both apply the same IsStepped test, so a different group could select
// objects for which no snapshot was written.
void CClothObjectSet::SimulateFromSnapshots(std::uint32_t drawGroup, float dt) {
    RecordClothSetStep(m_stageSet);
    ForEachObject([this, drawGroup, dt](CClothBaseObject* o) {
        if (IsStepped(*o, drawGroup)) StepObject(o, dt, true);
    });
}

void CClothObjectSet::WriteFrameSnapshots(const S_MODEL_OBJECT& state) {
    const std::uint32_t g = state.skeletonIndex;
    ForEachObject([this, &state, g](CClothBaseObject* o) {
        if (IsStepped(*o, g)) o->WriteFrameSnapshot(state);
    });
}

// Applies to the kinds with output buffers, 0, 2 and 4. The word and the swap change under one
// hold of the object's lock, so code that takes the same lock sees them change together. Each
// object is locked separately, so the set as a whole does not switch at once.
void CClothObjectSet::SwapOutputBuffers(std::uint32_t value) {
    for (std::uint32_t i = 0; i < m_counts[0]; ++i)
        if (auto* object = static_cast<CClothObject*>(m_lists[0][i])) {
            CClothObjectLock hold(*object);
            object->m_outputWord = value;
            std::swap(object->m_outputBuffers[0], object->m_outputBuffers[1]);
        }
    for (std::uint32_t i = 0; i < m_counts[2]; ++i)
        if (auto* object = static_cast<CVerletClothObject*>(m_lists[2][i])) {
            CClothObjectLock hold(*object);
            object->m_outputWord = value;
            std::swap(object->m_outputBuffers[0], object->m_outputBuffers[1]);
        }
    for (std::uint32_t i = 0; i < m_counts[4]; ++i)
        if (auto* object = static_cast<CSkinnedClothObject*>(m_lists[4][i])) {
            CClothObjectLock hold(*object);
            object->m_outputWord = value;
            std::swap(object->m_outputBuffers[0], object->m_outputBuffers[1]);
        }
}

void CClothObjectSet::SetActive(bool active) { ForEachObject([active](CClothBaseObject* o) { o->SetActive(active); }); }
void CClothObjectSet::SetWind(const Vector4& wind) { ForEachObject([&wind](CClothBaseObject* o) { o->SetWind(wind); }); }
void CClothObjectSet::RequestRootReset(float settleFactor) {
    ForEachObject([settleFactor](CClothBaseObject* o) { o->RequestRootReset(settleFactor); });
}
void CClothObjectSet::SetObjectSetSource(CModelObject* source) {
    ForEachObject([source](CClothBaseObject* o) {
        // The old model is remembered before it is overwritten, because the collision entries
        // below are matched against it.
        CModelObject* old = o->m_modelObject;
        o->m_modelObject = source;
        o->InvalidatePose();
        for (std::uint32_t i = 0; i < o->GetCollisionCount(); ++i) {
            S_CLOTH_COLLISION* entry = o->GetCollision(i);
            // Only shapes that came from the object's former model move to the new one; shapes
            // added from other models keep their owner.
            if (entry->modelObject == old) entry->modelObject = source;
        }
    });
    // Simulate and BindPose read the state, so from here on they use the new source's skeleton
    // index and external model.
    m_state = source;
}
void CClothObjectSet::InvalidatePose() { ForEachObject([](CClothBaseObject* o) { o->InvalidatePose(); }); }
void CClothObjectSet::ResetToModelPose() {
    ForEachObject([](CClothBaseObject* o) {
        // Each kind has its own reset, and kinds 1 and 2 use StopMotion for it. All are passed a
        // null snapshot, as in Simulate.
        if (o->m_kind == 0) static_cast<CClothObject*>(o)->ResetToModelPose(nullptr);
        if (o->m_kind == 1) static_cast<CPonytailObject*>(o)->StopMotion(nullptr);
        if (o->m_kind == 2) static_cast<CVerletClothObject*>(o)->StopMotion(nullptr);
        if (o->m_kind == 3) static_cast<CVerletPonytailObject*>(o)->ResetToModelPose(nullptr);
        if (o->m_kind == 4) static_cast<CSkinnedClothObject*>(o)->ResetToModelPose(nullptr);
    });
}
void CClothObjectSet::SetHardLimitEnabled(bool on) { ForEachObject([on](CClothBaseObject* o) { o->SetHardLimitEnabled(on); }); }
void CClothObjectSet::SetSoftLimitEnabled(bool on) { ForEachObject([on](CClothBaseObject* o) { o->SetSoftLimitEnabled(on); }); }
void CClothObjectSet::SetHardLimits(float linear, float angular) {
    // Squared once here for all objects: limits of 3 and 0.5 are handed on as 9 and 0.25. The sign
    // is lost, so -3 acts as 3.
    const float l2 = linear * linear, a2 = angular * angular;
    ForEachObject([l2, a2](CClothBaseObject* o) { o->SetHardLimitSquares(l2, a2); });
}
void CClothObjectSet::SetSoftLimits(float linear, float angular) {
    const float l2 = linear * linear, a2 = angular * angular;
    ForEachObject([l2, a2](CClothBaseObject* o) { o->SetSoftLimitSquares(l2, a2); });
}
void CClothObjectSet::SetCollisionGroupEnabled(std::uint32_t groupKind, std::int8_t enabled) {
    ForEachObject([=](CClothBaseObject* o) { o->SetCollisionGroupEnabled(groupKind, enabled); });
}
void CClothObjectSet::AddCollisionShape(const S_MODEL_COLL_SHAPE* shape, CModelObject* modelObject) {
    // The result is dropped on purpose, so an object that does not take the shape does not keep
    // the others from getting it.
    ForEachObject([=](CClothBaseObject* o) { (void)o->AddCollisionShape(shape, modelObject); });
}
void CClothObjectSet::AddCollisionGroup(CModelObject* modelObject, std::uint32_t groupKind) {
    ForEachObject([=](CClothBaseObject* o) { o->AddCollisionGroup(modelObject, groupKind); });
}
void CClothObjectSet::AddCollisionShapes(CModelObject* modelObject, const S_MODEL_COLL_SHAPE* const* shapes,
                                         std::uint32_t count) {
    ForEachObject([=](CClothBaseObject* o) { o->AddCollisionShapes(modelObject, shapes, count); });
}
void CClothObjectSet::RefreshShapeEntries(const S_MODEL_COLL_SHAPE* shape) {
    ForEachObject([=](CClothBaseObject* o) { o->RefreshShapeEntries(shape); });
}
void CClothObjectSet::RemoveCollisionShape(const S_MODEL_COLL_SHAPE* shape) {
    ForEachObject([=](CClothBaseObject* o) { o->RemoveCollisionShape(shape); });
}
void CClothObjectSet::RemoveCollisionsOfModel(const CModelObject* modelObject) {
    ForEachObject([=](CClothBaseObject* o) { o->RemoveCollisionsOfModel(modelObject); });
}
void CClothObjectSet::RemoveCollisionGroup(std::uint32_t groupKind) {
    ForEachObject([=](CClothBaseObject* o) { o->RemoveCollisionGroup(groupKind); });
}
void CClothObjectSet::ClearCollisions() { ForEachObject([](CClothBaseObject* o) { o->ClearCollisions(); }); }

// A bare pointer swap that touches no reference count. The caller must put the returned stack back
// before Destroy, which releases whichever stack is current.
S_CLOTH_WORK_STACK* CClothObjectSet::LendWorkStack(S_CLOTH_WORK_STACK* stack) {
    S_CLOTH_WORK_STACK* previous = m_workStack;
    m_workStack = stack;
    return previous;
}

bool CClothObjectSet::ReserveWork(std::uint32_t bytes) {
    // The user count rises only after a successful reservation, so a refused one leaves it
    // unchanged.
    if (m_workStack == nullptr || !ClothWorkStackReserve(m_workStack, bytes)) return false;
    ++m_workUsers;
    return true;
}

// Runs one snapshot step with the worker's arena in place of the set's own stack, so that stack is
// not used as step memory here. Does nothing without a set or an arena.
void SimulateClothOnWorker(CClothObjectSet* set, std::uint32_t drawGroup, float dt, S_CLOTH_WORKER_ARENA* arena) {
    if (set == nullptr || arena == nullptr) return;
    // The worker's arena grows to the set's own stack when the set needs work memory.
    const S_CLOTH_WORK_STACK* own = set->GetWorkStack();
    // Takes the larger of the current and the pending size: 4096 in use with 8192 pending asks for
    // 8192.
    const std::uint32_t need = own != nullptr ? (own->size > own->pending ? own->size : own->pending) : 0;
    // A failed growth is not an error here; the step goes on with the memory the arena has.
    if (set->GetWorkUsers() > 0 && arena->size < need) (void)GrowClothWorkerArena(arena, need);
    S_CLOTH_WORK_STACK lent;
    lent.base = lent.top = static_cast<std::uint8_t*>(arena->memory);
    // An arena without memory is lent as size 0, whatever its size field says.
    lent.size = arena->memory != nullptr ? arena->size : 0;
    lent.initialised = true;
    S_CLOTH_WORK_STACK* previous = set->LendWorkStack(&lent);
    set->SimulateFromSnapshots(drawGroup, dt);
    // The lent stack is a local variable, so the previous one must be back before this function
    // returns or the set would keep a dangling pointer.
    set->LendWorkStack(previous);
    // The lent stack disappears with this call, so its misses are added to the arena, where they
    // build up over steps.
    arena->misses += lent.misses;
    g_clothWorkerSteps.fetch_add(1, std::memory_order_relaxed);
}

// Registers the two callbacks through which the model side reaches cloth sets: one worker step,
// and a pose suspend that invalidates the pose of every object in the set.
void InstallClothWorkerStep() {
    InstallClothStep(&SimulateClothOnWorker);
    InstallClothPoseSuspend([](CClothObjectSet* set) { set->InvalidatePose(); });
}

std::uint64_t ClothSetsCreated() { return g_clothSetsCreated.load(std::memory_order_relaxed); }
std::uint64_t ClothWorkerSteps() { return g_clothWorkerSteps.load(std::memory_order_relaxed); }

} // namespace fzgl
