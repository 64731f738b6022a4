// The copy, instance and crowd variants of the model module.
#include "engine/math/Math.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModules.h"
#include "game/action/model/ModelSystem.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/data/ModelResourceFixData.h"

// Runs models that lean on data owned elsewhere. Instances and crowds borrow objects from holders,
// chosen by the current model update index, and on release they note the holder and drop their
// pointers. A copy takes a joint slot from the model system in Init; CopyPose fills it from a
// source model, and PrepareFrame writes it over the object's joints when the frame is not skipped.
// A copy also takes over the source's cloth set, which has to be detached before the pooled object
// is released. Holders must be assigned before CreateModelObject for the borrowing to take place.
void CVeskModuleModelInstance::Init() {
    CVeskModuleModel::Init();
    ChooseSkeleton();
}

void CVeskModuleModelInstance::Term() {
    if (UsesSharedHolder()) ReleaseModelObjects();
    m_sharedHolder = m_releasedHolder = nullptr;
    m_sharedObject = nullptr;
    m_frameMatrix = nullptr;
    CVeskModuleModel::Term();
}

// A null holder does not clear kFlagShared. CreateModelObject tests both the flag and the pointer,
// so it then falls back to a model object of the module's own.
void CVeskModuleModelInstance::AssignSharedHolder(SVeskModelObjectHolder* holder) {
    m_sharedHolder = holder;
    if (holder != nullptr) m_modelFlags |= kFlagShared;
}

void CVeskModuleModelInstance::CreateModelObject() {
    if ((m_modelFlags & kFlagShared) == 0 || m_sharedHolder == nullptr) {
        CVeskModuleModel::CreateModelObject();
        return;
    }
    m_sharedObject = m_sharedHolder->ObjectOfBuffer(GetModelUpdateIndex());
    m_modelFlags |= kSharedBits;
}

void CVeskModuleModelInstance::ReleaseModelObjects() {
    if ((m_modelFlags & kFlagShared) == 0) {
        CVeskModuleModel::ReleaseModelObjects();
        return;
    }
    // The objects are the holder's: only the hold ends.
    m_releasedHolder = m_sharedHolder;
    m_sharedHolder = nullptr;
    m_sharedObject = nullptr;
    m_modelFlags &= ~kSharedBits;
}

// The shared object is posed by its holder: the module only takes its frame matrix.
void CVeskModuleModelInstance::PrepareFrame(CRenderFrameBuffer* frame) {
    if ((m_modelFlags & kFlagShared) == 0) {
        m_frameMatrix = nullptr;
        CVeskModuleModel::PrepareFrame(frame);
        return;
    }
    // The object is fetched again each frame because the holder keeps one per update buffer; last
    // frame's pointer could name the other buffer's object.
    if (m_sharedHolder != nullptr) m_sharedObject = m_sharedHolder->ObjectOfBuffer(GetModelUpdateIndex());
    m_frameMatrix = frame != nullptr ? static_cast<Matrix44*>(frame->Reserve(sizeof(Matrix44), 16)) : nullptr;
}

template <class Base> void CVeskModelCopyOf<Base>::Init() {
    Base::Init();
    CVeskModelSystem* system = GetModelSystem();
    CopySlotTable* slots = system != nullptr ? system->GetCopySlots() : nullptr;
    // A slot index of -1 stands for no slot, whether the system, its table or a free slot is
    // lacking. Every later step keys on m_copyJoints or m_copySlot, so a copy without a slot
    // passes through them harmlessly.
    m_copySlot = slots != nullptr ? slots->AcquireCopySlot() : -1;
    if (m_copySlot < 0) {
        // No slot: the copy actor is removed and its model stays empty.
        if (this->m_status != nullptr) this->m_status->SetState(actorstate::kRemovalMask);
        m_copyJoints = nullptr;
        return;
    }
    m_copyJoints = slots->SlotAddress(static_cast<std::uint32_t>(m_copySlot));
    m_copyJointCount = 0;
}

template <class Base> void CVeskModelCopyOf<Base>::Term() {
    CVeskModelSystem* system = GetModelSystem();
    // The slot is returned by m_copySlot and not by m_copyJoints, because CopyPose can null the
    // pointer while the slot is still held.
    if (m_copySlot >= 0 && system != nullptr && system->GetCopySlots() != nullptr)
        system->GetCopySlots()->Release(static_cast<std::uint32_t>(m_copySlot));
    m_copySlot = -1;
    m_copyJoints = nullptr;
    m_copyJointCount = 0;
    Base::Term();
    // Destroyed only after Base::Term: a release of the objects on that path compares their set
    // with m_copyObjectSet to detach it, so the pointer must still be valid there.
    fzgl::CClothObjectSet::Destroy(m_copyObjectSet);
    m_copyObjectSet = nullptr;
}

template <class Base> void CVeskModelCopyOf<Base>::AdoptCopyObjectSet() {
    CVeskMainModelObject* object = this->GetMainModelObject();
    // The last test matters on repeated calls: once the object holds the copy's set, going on
    // would destroy that very set and then put it back.
    if (object == nullptr || m_copyObjectSet == nullptr || object->m_clothSet == m_copyObjectSet) return;
    fzgl::CClothObjectSet::Destroy(object->m_clothSet);
    object->m_clothSet = m_copyObjectSet;
    m_copyObjectSet->SetObjectSetSource(object);
}

template <class Base> void CVeskModelCopyOf<Base>::CreateModelObject() {
    Base::CreateModelObject();
    // Covers a set taken by CopyPose before this module had an object. CopyPose covers the
    // opposite order.
    if (this->HasModelObjects()) AdoptCopyObjectSet();
}

// The taken set stays the copy's: the pooled object must not destroy it with itself.
template <class Base> void CVeskModelCopyOf<Base>::ReleaseModelObjects() {
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (object != nullptr && m_copyObjectSet != nullptr && object->m_clothSet == m_copyObjectSet)
        object->m_clothSet = nullptr;
    Base::ReleaseModelObjects();
}

// Freezes the source's present pose in the slot, so the source can move on or end afterwards.
// Without a usable source the joint pointer is dropped, and PrepareFrame then leaves the base's
// joints alone.
template <class Base> void CVeskModelCopyOf<Base>::CopyPose(const CVeskModuleModelBase* source) {
    if (m_copyJoints == nullptr) return;
    const CVeskMainModelObject* from = source != nullptr ? source->GetMainModelObject() : nullptr;
    if (from == nullptr || from->jointMatrices == nullptr || !source->IsModelValid()) {
        m_copyJoints = nullptr;
        return;
    }
    const std::uint32_t count = from->PosedCount();
    // Joints past the slot's room are cut off, which keeps the writes below inside this copy's own
    // slot.
    m_copyJointCount = count < CopySlotTable::kCopyJoints ? count : CopySlotTable::kCopyJoints;
    this->ChooseActiveModels();
    auto* records = static_cast<CopySlotTable::SJointRecord*>(m_copyJoints);
    for (std::uint32_t j = 0; j < m_copyJointCount; ++j) {
        // Each joint is stored as a rotation and the matrix's row 3 as its translation.
        // PrepareFrame rebuilds the matrix from these two alone.
        QuaternionFromMatrix(&records[j].rotation, &from->jointMatrices[j]);
        records[j].translation = from->jointMatrices[j].Row(3);
    }
    CVeskMainModelObject* owner = source->GetMainModelObject();
    // The set is moved, not shared: nulling the source's pointer leaves one owner to destroy it. A
    // copy that already has a set keeps it when CopyPose runs again.
    if (m_copyObjectSet == nullptr && owner->m_clothSet != nullptr) {
        m_copyObjectSet = owner->m_clothSet;
        owner->m_clothSet = nullptr;
    }
    AdoptCopyObjectSet();
}

template <class Base> void CVeskModelCopyOf<Base>::PrepareFrame(CRenderFrameBuffer* frame) {
    // The base goes first, since the copied joints are written into the object's joint array and
    // must be the last word on it.
    Base::PrepareFrame(frame);
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (object == nullptr || object->jointMatrices == nullptr || m_copyJoints == nullptr || this->IsFrameSkipped()) return;
    const auto* records = static_cast<const CopySlotTable::SJointRecord*>(m_copyJoints);
    // The smaller count bounds both arrays. With 40 copied joints and 60 posed ones, joints 0 to
    // 39 are overwritten and 40 to 59 stay as the base left them.
    const std::uint32_t count = m_copyJointCount < object->PosedCount() ? m_copyJointCount : object->PosedCount();
    for (std::uint32_t j = 0; j < count; ++j)
        Matrix44FromQuaternionTranslation(&object->jointMatrices[j], &records[j].rotation, &records[j].translation);
}

// No motion and no hierarchy: the laid joints are the source's as they were copied;
// only the palettes are recorded.
template <class Base>
void CVeskModelCopyOf<Base>::RecordOperations(CVeskMocOpRecorder* recorder, CRenderFrameBuffer* /*frame*/,
                                              ScalePaletteCache* /*palettes*/) {
    this->m_modelFlags &= ~Base::kFlagHierarchyRedo;
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (object == nullptr || this->IsFrameSkipped()) return;
    (void)recorder->SetCurrentWorker(this->m_workerIndex);
    // The object has to be set before its palettes are recorded, and the list encoded before
    // RecordSecondaryHierarchy, which may set other objects and encode lists of its own.
    recorder->SetModelObject(object, 1);
    this->RecordClothAndPalettes(object, recorder);
    recorder->EncodeOperationList();
    this->RecordSecondaryHierarchy(recorder);
    recorder->ClearCurrentWorker();
}

// The template's members are defined in this source file, so each base in use needs an
// instantiation here; a further base without one would fail to link.
template class CVeskModelCopyOf<CVeskModuleModel>;
template class CVeskModelCopyOf<CVeskModuleModelParts>;

void CVeskModuleModelMobInstance::Init() {
    CVeskModuleModelCommon::Init();
    for (Matrix44& m : m_memberMatrices) m = kIdentityMatrix44;
    ChooseSkeleton();
    // Level and resource index are set before FindSceneModel, which reads both.
    m_level = 0;
    m_modelResourceIndex = m_status != nullptr ? m_status->GetModelResourceId() : -1;
    FindSceneModel();
}

void CVeskModuleModelMobInstance::Term() {
    // Must come before m_modelFlags is zeroed: the release does nothing unless kFlagMembersHold is
    // still set.
    ReleaseModelObjects();
    CVeskModuleModelCommon::Term();
    m_frameMatrix = nullptr;
    m_modelFlags = 0;
    m_modelResourceIndex = -1;
    m_sceneModel = nullptr;
    m_memberCount = 0;
    for (CVeskMainModelObject*& object : m_currentObjects) object = nullptr;
    for (SVeskModelObjectHolder*& holder : m_memberHolders) holder = nullptr;
    for (SVeskModelObjectHolder*& holder : m_releasedHolders) holder = nullptr;
}

void CVeskModuleModelMobInstance::FindSceneModel() {
    m_sceneModel = nullptr;
    const std::int32_t resource = m_modelResourceIndex;
    CVeskResourceManagerSet* set = GetResourceManagerSet();
    // Indices 0 to 1499 are looked up through their first registration id; anything else,
    // including the -1 of a missing status, leaves no scene model.
    if (set != nullptr && resource >= 0 && resource < 1500) m_sceneModel = set->FindModel(GetFirstRegistrationId(resource));
    if (m_level > 2) return;
    m_modelFlags |= kFlagBodyScale;
    // The record's scale is a percentage: 120 gives a draw distance scale of 1.2. Without a record
    // the former scale stays.
    if (const CBodyModelResourceData* body = FindModelResource(resource).body)
        m_drawDistanceScale = static_cast<float>(body->defaultModelScale) / 100.0f;
}

// Extra holders beyond kMembers are ignored and unused places are nulled, so no holder of an
// earlier, larger crowd survives.
void CVeskModuleModelMobInstance::SetMemberHolders(SVeskModelObjectHolder* const* holders, std::uint32_t count) {
    m_memberCount = count < kMembers ? count : kMembers;
    for (std::uint32_t i = 0; i < kMembers; ++i) m_memberHolders[i] = i < m_memberCount ? holders[i] : nullptr;
}

// Takes an object for each member or for none. ReleaseModelObjects nulls the holders but leaves
// m_memberCount, so holders must be set again before another attempt can succeed.
void CVeskModuleModelMobInstance::CreateModelObject() {
    if (m_memberCount == 0) return;
    FindSceneModel();
    const std::uint32_t buffer = GetModelUpdateIndex();
    for (std::uint32_t i = 0; i < m_memberCount; ++i) {
        if (m_memberHolders[i] != nullptr) {
            m_currentObjects[i] = m_memberHolders[i]->ObjectOfBuffer(buffer);
            continue;
        }
        // A member without its holder: the crowd lets go of all and tries again next update.
        m_modelFlags |= kFlagMembersHold;
        // The flag just set is what lets this release run. If holder 2 of 4 is missing, objects 0
        // and 1 are dropped and holders 0, 1 and 3 move to m_releasedHolders.
        ReleaseModelObjects();
        return;
    }
    m_modelFlags |= kHoldBits;
}

void CVeskModuleModelMobInstance::ReleaseModelObjects() {
    if ((m_modelFlags & kFlagMembersHold) == 0) return;
    for (std::uint32_t i = 0; i < kMembers; ++i) {
        // Only a present holder is noted, so an empty place does not wipe one noted by an earlier
        // release.
        if (m_memberHolders[i] != nullptr) m_releasedHolders[i] = m_memberHolders[i];
        m_memberHolders[i] = nullptr;
        m_currentObjects[i] = nullptr;
    }
    m_modelFlags &= ~kHoldBits;
}

// While the members hold objects the frame matrix comes from the frame's memory; a
// reservation that does not fit leaves none, and the shared draw is skipped.
void CVeskModuleModelMobInstance::PrepareFrame(CRenderFrameBuffer* frame) {
    m_frameMatrix = (m_modelFlags & kFlagMembersHold) != 0 && frame != nullptr
                        ? static_cast<Matrix44*>(frame->Reserve(sizeof(Matrix44), 16))
                        : nullptr;
}

const Matrix44* CVeskModuleModelMobInstance::GetJointMatrix(std::int32_t joint) const {
    if ((m_modelFlags & kFlagMembersHold) == 0) return CVeskModuleModelCommon::GetJointMatrix(joint);
    if (m_frameMatrix == nullptr) return &kIdentityMatrix44;
    const Matrix44* local = m_parent != nullptr ? m_parent->GetJointMatrix(joint) : &m_memberMatrices[0];
    if (local == nullptr) local = &kIdentityMatrix44;
    // Every call writes into the same frame matrix, so a result holds only until the next call; a
    // caller that needs two joints must copy the first. Without a parent the joint number has no
    // effect, as member 0's matrix is used.
    Matrix44Product(m_frameMatrix, &m_world, local);
    return m_frameMatrix;
}

void CVeskModuleModelMobInstance::SetStencilBits(std::uint8_t bits) {
    for (std::uint32_t i = 0; i < kMembers; ++i)
        if (CVeskMainModelObject* object = GetPartModelObject(i)) object->SetStencilBits(bits);
}
