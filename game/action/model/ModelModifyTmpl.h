/*
 * Wraps a model module M with steps that edit its pose before it is drawn. In a frame PrepareFrame
 * reserves the pose buffer, RecordPoseSave records a save into it, RunFunctionsPre lets the
 * full-body IK and the limb IK change it, and RecordPoseLoad records its way back to the model;
 * AfterHairCapture then adjusts the joints. m_poseRecord and m_poseSaved link these steps: without
 * a buffer or a recorded save, the pose is neither solved nor loaded back. The weapon template
 * adds a last step and rebuilds the palette when that step asks for it.
 */
#pragma once
// The modifying templates' steps: which of the model's steps call which function object.
// Included where the templates are made (the actor compositions, tests).
#include "engine/model/PoseTransfer.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/MocOps.h"
#include "game/action/model/MotionModuleBase.h"
#include "game/action/model/ModelModules.h"
#include "game/action/model/ModelSystem.h"
#include "game/data/UnitType.h"

namespace modify_tmpl {
// Model state bits the motion-node step sets for the function objects.
constexpr std::uint32_t kNoLimbIkBit = 5;
// SetVisibleFlags raises this bit on each call and puts its first argument into bit 7; ClearFlag6
// lowers this one and leaves bit 7 as it was.
constexpr std::uint32_t kIkRebuildBit = 6;
constexpr std::uint32_t kIkModeBit = 7;
constexpr std::uint32_t kChain2OffBit = 12;
constexpr std::uint32_t kChain1OffBit = 13;
// A request set through SetFlag20 and cleared by RunFunctionsPre when it hands it to the solver.
constexpr std::uint32_t kFbIkResetBit = 20;
constexpr std::uint32_t kFbIkAttachBit = 21;
constexpr std::uint32_t kAdjustResetBit = 22;
constexpr std::uint32_t kPoseReloadBit = 24;

// The kinds whose resource id is that of their part 0.
inline bool UsesPartResourceId(std::int32_t kind) {
    // A kind not listed here goes by the resource id of the whole model, see FunctionModelKind.
    switch (kind) {
    case 1: case 4: case 6: case 8: case 14: case 15: case 18: case 19: case 21: case 23: case 27: case 30:
    case 33: case 35: case 37: case 42: case 43: case 44: return true;
    default: return false;
    }
}

// The frame's scratch for reading a pose: its transforms and parents.
inline fzgl::LinearArena FrameScratch(CRenderFrameBuffer* frame, std::uint32_t joints) {
    // For 100 joints this is 5264 bytes. When the frame buffer is missing or full the arena has
    // size 0, so a user of the scratch must cope with getting no memory.
    const std::uint64_t bytes = std::uint64_t{joints} * 52u + 64u;
    void* memory = frame != nullptr ? frame->Reserve(bytes) : nullptr;
    return fzgl::LinearArena{static_cast<std::uint8_t*>(memory), 0, memory != nullptr ? bytes : 0};
}
} // namespace modify_tmpl

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::Init() {
    M::Init();
    m_adjust.Init(this->m_status);
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::Term() {
    // The reverse of Init: the adjustment is reset while the base module is still set up.
    m_adjust.Reset();
    M::Term();
}

template <class M, class R, class F, class I, class A>
std::int32_t CVeskModuleModelModifyTmpl<M, R, F, I, A>::FunctionModelKind() const {
    const CVeskModuleStatusBase* status = this->m_status;
    if (status == nullptr) return -1;
    // The kind starts as a resource id, and the unit's family can then replace it: a unit of
    // family 24 gets kind 4 whatever its resource id says. A unit without a type keeps the
    // resource id, and without a status module the answer is -1.
    std::int32_t kind = modify_tmpl::UsesPartResourceId(status->GetKind()) ? status->GetPartResourceId(0)
                                                                            : status->GetModelResourceId();
    if (const CUnitType* type = GetUnitTypeOfUnit(status->GetId())) {
        const std::uint32_t family = type->GetPersonalFamilyId();
        if (family == 12) kind = 2;
        if (family == 24) kind = 4;
        if (family == 32) kind = 22;
    }
    return kind;
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::CreateModelObject() {
    // The base has to make the object first, because the joint count passed to the function
    // objects is read from it. If it made none, they stay as they are.
    M::CreateModelObject();
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (!this->HasModelObjects() || object == nullptr) return;
    // A model made again without a release in between starts its objects afresh.
    if (m_fbIk.GetMode() != -1) m_fbIk.Term();
    const std::int32_t kind = FunctionModelKind();
    const std::uint32_t joints = object->PosedCount();
    // The mode is set before Init. A mode of -1 stands for a full-body IK that is not set up,
    // which is what the Term checks here and in ReleaseModelObjects go by.
    m_fbIk.SetMode(kind);
    m_rtRig.Init(kind, joints);
    m_ik.Init(kind, joints, this);
    m_fbIk.Init(&m_poseRecord, object, this, kind, joints);
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::ReleaseModelObjects() {
    // The function objects were set up for the main object, so they end before the base gives that
    // object back. The pose record is emptied as well, since it was attached to the same object.
    if (m_fbIk.GetMode() != -1) m_fbIk.Term();
    m_rtRig.Term();
    m_ik.Term();
    m_poseRecord = fzgl::CJointPose{};
    m_poseSaved = false;
    M::ReleaseModelObjects();
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::PrepareFrame(CRenderFrameBuffer* frame) {
    M::PrepareFrame(frame);
    // Cleared ahead of the early return, so that a skipped frame cannot pick up the save mark or
    // the buffer of the frame before; that memory belonged to the earlier frame.
    m_poseSaved = false;
    m_poseRecord = fzgl::CJointPose{};
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (object == nullptr || frame == nullptr || this->IsFrameSkipped()) return;
    // Null when it does not fit: then the frame has no function step.
    void* buffer = frame->Reserve(std::size_t{object->PosedCount()} * sizeof(fzgl::S_JOINT_TRANSFORM));
    fzgl::CJointPose::Attach(&m_poseRecord, object, static_cast<fzgl::S_JOINT_TRANSFORM*>(buffer));
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::RecordPoseSave(CVeskMocOpRecorder* recorder) {
    if (m_poseRecord.joints == nullptr) return;
    recorder->RecordSkeletonSave(m_poseRecord.joints);
    // Tells RunFunctionsPre and RecordPoseLoad that the save went into this frame's list. Without
    // it they would work on a buffer that nothing has filled.
    m_poseSaved = true;
}

template <class M, class R, class F, class I, class A>
bool CVeskModuleModelModifyTmpl<M, R, F, I, A>::IsFbIkGateOpen() const {
    // Both culled bits must be set to close the gate; an actor culled in one view is still solved,
    // as it shows in the other.
    if ((this->m_actorFlags & CVeskModuleModelCommon::kActorCulledBoth) == CVeskModuleModelCommon::kActorCulledBoth)
        return false;
    const CVeskModuleStatusBase* status = this->m_status;
    // The id is tested for a negative value before the cast below would turn it into a large
    // unsigned one.
    if (status == nullptr || status->GetId() < 0) return false;
    IActionWorld& world = GetActionWorld();
    CUnitKey key;
    if (!world.GetUnitKeyOfUnit(static_cast<std::uint32_t>(status->GetId()), &key)) return false;
    if (world.IsPlayerControlledUnitKey(key)) return false;
    // Reached for units no player controls: costume value 24 opens the gate, and so does a flagged
    // body model with another value.
    return world.GetCostumeValue(key) == 24 || this->IsBodyModelFlagged();
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::RunFunctionsPre(CRenderFrameBuffer* frame) {
    M::RunFunctionsPre(frame);
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (!m_poseSaved || m_poseRecord.joints == nullptr || object == nullptr) return;
    fzgl::LinearArena scratch = modify_tmpl::FrameScratch(frame, object->PosedCount());
    if (CVeskModelSystem* system = GetModelSystem()) system->CountFunctionStep();
    if (IsFbIkGateOpen()) {
        // Taken and cleared just before the solve, so one request resets one solve. While the gate
        // is closed the bit is left alone and waits for the next solve.
        const bool reset = this->TestFlagBit(modify_tmpl::kFbIkResetBit);
        this->SetFlagBit(modify_tmpl::kFbIkResetBit, false);
        m_fbIk.SetSolveRan(true);
        m_fbIk.Solve(&scratch, &m_poseRecord, this->GetWorldMatrix(), reset);
    }
    // Skips the limb IK alone; the full-body solve above has already run.
    if (this->TestFlagBit(modify_tmpl::kNoLimbIkBit)) return;
    // Rewinds the scratch so that the limb IK can use its full size again. Whatever the solve put
    // there is overwritten, so nothing may hold on to it past this point. The pose record is not
    // in the scratch: the limb IK starts from the pose the solve left.
    scratch.used = 0;
    // The four flags are bools in a row, in the order of bits 7, 6, 13, 12 and not by bit number,
    // so a swapped pair is easy to miss.
    m_ik.Apply(&scratch, &m_poseRecord, this->GetWorldMatrix(), this->TestFlagBit(modify_tmpl::kIkModeBit),
               this->TestFlagBit(modify_tmpl::kIkRebuildBit), this->TestFlagBit(modify_tmpl::kChain1OffBit),
               this->TestFlagBit(modify_tmpl::kChain2OffBit));
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::RecordPoseLoad(CVeskMocOpRecorder* recorder) {
    std::uint32_t flags = this->m_layerFlags;
    // Runs whether or not a pose was saved: the full-body IK may change the layer flags in each
    // frame this step is called.
    m_fbIk.FilterFlags(&flags);
    this->m_layerFlags = flags;
    if (m_poseSaved && m_poseRecord.joints != nullptr) {
        // The load comes first, then the skeleton is applied from it. With no recorded save
        // neither is recorded, and the model keeps the pose it has.
        recorder->RecordSkeletonLoad(m_poseRecord.joints);
        recorder->RecordApplySkeleton();
    }
    // A reload request takes the link tree out of the solver and builds it again; the
    // request is spent either way (the limb-IK instances have no tree).
    if (this->TestFlagBit(modify_tmpl::kPoseReloadBit)) {
        m_fbIk.Detach();
        m_fbIk.Attach();
        this->SetFlagBit(modify_tmpl::kPoseReloadBit, false);
    }
    // Has the last word on the link tree: with the reload bit set and this one clear, the tree is
    // detached, attached and detached again. One of the two calls is made each time, so both must
    // bear being repeated.
    if (this->TestFlagBit(modify_tmpl::kFbIkAttachBit)) {
        m_fbIk.Attach();
    } else {
        m_fbIk.Detach();
    }
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::ApplyAdjustFunction() {
    // The request goes in before Apply, so the adjustment below already starts from rest. It is
    // spent even when there is no main object.
    if (this->TestFlagBit(modify_tmpl::kAdjustResetBit)) {
        m_adjust.RequestReset();
        this->SetFlagBit(modify_tmpl::kAdjustResetBit, false);
    }
    if (CVeskMainModelObject* object = this->GetMainModelObject()) m_adjust.Apply(object, static_cast<std::int32_t>(this->m_skeletonChoice));
}

template <class M, class R, class F, class I, class A>
void CVeskModuleModelModifyTmpl<M, R, F, I, A>::AfterHairCapture() {
    M::AfterHairCapture();
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (!this->HasModelObjects() || object == nullptr || this->IsFrameSkipped()) return;
    ApplyAdjustFunction();
}

namespace modify_tmpl {
// The joints an adjust step moved reach the skinning palette only when it is built again.
inline void RefreshPalette(CVeskMainModelObject* object) {
    // The rebuild writes into the buffer taken for this frame, so mode and m_scaledJoints must
    // still be those it was sized for: an entry of 6 rows needs twice the space of one with 3. A
    // frame with joints alone has no buffer and nothing to rebuild.
    if (object->m_paletteBuffer != nullptr && object->m_paletteMode <= fzgl::kPaletteDualQuaternions)
        object->CalcDrawMatrixPalette(object->m_paletteBuffer, object->m_scaledJoints, object->m_paletteMode);
}
} // namespace modify_tmpl

template <class M, class W>
void CVeskModuleModelModifyWeaponTmpl<M, W>::Term() {
    m_weapon.Term();
    M::Term();
}

template <class M, class W>
void CVeskModuleModelModifyWeaponTmpl<M, W>::CreateModelObject() {
    M::CreateModelObject();
    // Set up after the base, once the model's objects exist.
    if (this->HasModelObjects()) m_weapon.Init(this->m_status);
}

template <class M, class W>
void CVeskModuleModelModifyWeaponTmpl<M, W>::AfterHairCapture() {
    M::AfterHairCapture();
    CVeskMainModelObject* object = this->GetMainModelObject();
    if (!this->HasModelObjects() || object == nullptr || object->jointMatrices == nullptr || this->IsFrameSkipped())
        return;
    // Without a motion module the weapon keeps the parent track and rate it was last given.
    if (this->m_motion != nullptr) {
        m_weapon.SetParentTrack(UsableMotion(this->m_motion->GetMotion()));
        m_weapon.SetParentTrackRate(this->m_motion->GetFrame(false));
    }
    // Runs after the base's adjustment, so the weapon step works on adjusted joints. A true result
    // is what makes the palette rebuild necessary; otherwise that work is saved.
    if (m_weapon.Apply(object, -1)) modify_tmpl::RefreshPalette(object);
}
