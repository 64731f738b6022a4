// The copy, instance and crowd variants of the model module.
#include "engine/math/Math.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModules.h"
#include "game/action/model/ModelSystem.h"

void CVeskModuleModelInstance::Init() {
    CVeskModuleModel::Init();
    ChooseSkeleton();
}

template <class Base> void CVeskModelCopyOf<Base>::Init() {
    Base::Init();
    CVeskModelSystem* system = GetModelSystem();
    CopySlotTable* slots = system != nullptr ? system->GetCopySlots() : nullptr;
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
    if (m_copySlot >= 0 && system != nullptr && system->GetCopySlots() != nullptr)
        system->GetCopySlots()->Release(static_cast<std::uint32_t>(m_copySlot));
    m_copySlot = -1;
    m_copyJoints = nullptr;
    m_copyJointCount = 0;
    Base::Term();
}

template <class Base> void CVeskModelCopyOf<Base>::CopyPose(const CVeskModuleModelBase* source) {
    if (m_copyJoints == nullptr) return;
    const CVeskMainModelObject* from = source != nullptr ? source->GetMainModelObject() : nullptr;
    if (from == nullptr || from->jointMatrices == nullptr || !source->IsModelValid()) {
        m_copyJoints = nullptr;
        return;
    }
    const std::uint32_t count = from->PosedCount();
    m_copyJointCount = count < CopySlotTable::kCopyJoints ? count : CopySlotTable::kCopyJoints;
    this->ChooseActiveModels();
    auto* records = static_cast<CopySlotTable::SJointRecord*>(m_copyJoints);
    for (std::uint32_t j = 0; j < m_copyJointCount; ++j) {
        QuaternionFromMatrix(&records[j].rotation, &from->jointMatrices[j]);
        records[j].translation = from->jointMatrices[j].Row(3);
    }
}

template <class Base> void CVeskModelCopyOf<Base>::PrepareFrame(CRenderFrameBuffer* frame) {
    Base::PrepareFrame(frame);
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (object == nullptr || object->jointMatrices == nullptr || m_copyJoints == nullptr || this->IsFrameSkipped()) return;
    const auto* records = static_cast<const CopySlotTable::SJointRecord*>(m_copyJoints);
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
    recorder->SetModelObject(object, 1);
    this->RecordClothAndPalettes(object, recorder);
    recorder->EncodeOperationList();
    this->RecordSecondaryHierarchy(recorder);
    recorder->ClearCurrentWorker();
}

template class CVeskModelCopyOf<CVeskModuleModel>;
template class CVeskModelCopyOf<CVeskModuleModelParts>;

void CVeskModuleModelMobInstance::Init() {
    CVeskModuleModelCommon::Init();
    for (Matrix44& m : m_memberMatrices) m = kIdentityMatrix44;
    ChooseSkeleton();
    m_level = 0;
    m_modelResourceIndex = m_status != nullptr ? m_status->GetModelResourceId() : -1;
}

void CVeskModuleModelMobInstance::Term() {
    CVeskModuleModelCommon::Term();
    m_frameMatrix = nullptr;
    m_modelFlags = 0;
    m_modelResourceIndex = -1;
    for (CVeskMainModelObject*& object : m_currentObjects) object = nullptr;
}

// While the members hold objects the frame matrix comes from the frame's memory; a
// reservation that does not fit leaves none, and the shared draw is skipped.
void CVeskModuleModelMobInstance::PrepareFrame(CRenderFrameBuffer* frame) {
    m_frameMatrix = (m_modelFlags & kFlagMembersHold) != 0 && frame != nullptr
                        ? static_cast<Matrix44*>(frame->Reserve(sizeof(Matrix44), 16))
                        : nullptr;
}
