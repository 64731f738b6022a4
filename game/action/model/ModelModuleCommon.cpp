/*
 * Takes an actor model through one frame, from deciding whether its model objects exist to the
 * joint matrices and palettes built from its pose. Registration creates or releases the objects,
 * preparation then chooses the skeleton and reserves the frame's arrays, and the pose and
 * hierarchy passes record work into those arrays. Preparation has to come before both passes,
 * because it sets the skip flag and the buffer pointers they test. Models that share a pose record
 * nothing in the pose pass and copy their leader's local joints before the hierarchy is built. The
 * passes hand state to each other through m_modelFlags, m_actorFlags and m_poseGroup.
 */
#include "game/action/model/ModelModuleCommon.h"

#include "engine/math/Math.h"
#include "engine/model/ModelData.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/BoneOperationRing.h"
#include "game/action/model/ModelSystem.h"
#include "game/data/ModelResourceFixData.h"

#include <cstring>

namespace {


// A reservation that does not fit leaves the model without its frame's arrays.
template <class T> T* ReserveArray(CRenderFrameBuffer* frame, std::uint64_t bytes) {
    // Null stands both for zero bytes asked and for a failed reservation, so a caller that must
    // tell them apart compares the size with zero itself.
    return bytes != 0 && frame != nullptr ? static_cast<T*>(frame->Reserve(static_cast<std::size_t>(bytes), 16))
                                          : nullptr;
}

} // namespace

void CVeskModuleModelCommon::Init() { m_countdown[0] = m_countdown[1] = 0.0f; }

// Only the resource-table models keep a head reference; the generated ones (weapons,
// items) answer the origin. The head joint is the one the body-model record's eye trace
// turns from. A model not yet posed, or one whose record or skeleton names no head,
// keeps its head a head's height above where the actor stands, so that the cameras and
// markers that aim at it never look at the world's origin.
void CVeskModuleModelCommon::ApplyPose(CVeskModuleStatusBase* status, CVeskModulePositionBase* position) {
    // Sources 0 to 2 go on; a negative source or one from 3 upward leaves m_referenceA as it was.
    if (m_modelSource < 0 || m_modelSource >= 3) return;
    std::int32_t head = -1;
    if (status != nullptr) {
        std::int32_t id = status->GetModelResourceId();
        // A negative model id means the actor has no whole-model resource, so the record is looked
        // up through part 0 instead.
        if (id < 0) id = status->GetPartResourceId(0);
        if (const CBodyModelResourceData* body = FindModelResource(id).body) head = body->eyeTraceJoint0;
    }
    // Validity is tested first because GetJointMatrix answers the identity for an unposed model,
    // and its row 3 would put the head at the world's origin.
    if (head >= 0 && IsModelValid() && GetJointIndex(static_cast<std::uint32_t>(head)) != 0xFFFFFFFFu) {
        const Vector4& at = GetJointMatrix(head)->Row(3);
        m_referenceA = Vector4{at.x, at.y, at.z, 1.0f};
        return;
    }
    if (position == nullptr) return;
    const Vector4& at = position->GetPosition();
    m_referenceA = Vector4{at.x, at.y + kHeadHeight, at.z, 1.0f};
}

void CVeskModuleModelCommon::Term() {
    m_referenceA = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    // The release must come before m_modelFlags is zeroed: HasModelObjects reads a bit of that
    // word, and clearing it first would skip the release.
    if (HasModelObjects()) ReleaseModelObjects();
    m_status = nullptr;
    m_motion = nullptr;
    m_parent = nullptr;
    m_modelFlags = 0;
}

// Rotation x, y and z are taken as Euler angles and its w is ignored. The translation's w is
// forced to 1 whatever the position carries.
void CVeskModuleModelCommon::SetWorldMatrix(const Vector4& position, const Vector4& rotation) {
    const float angles[3] = {rotation.x, rotation.y, rotation.z};
    const Vector4 translation{position.x, position.y, position.z, 1.0f};
    Matrix44FromEulerTranslation(&m_world, angles, &translation);
}

// Without a position module both matrices keep their last values.
void CVeskModuleModelCommon::UpdateTransform(CVeskModulePositionBase* position) {
    if (position == nullptr) return;
    SetWorldMatrix(position->GetPosition(), position->GetRotation());
    m_draw = m_world;
}

// Does nothing for a model without objects. The redo flag stays readable through TestFlag4 until
// the next RecordOperations clears it.
void CVeskModuleModelCommon::RecreateModel() {
    if (!HasModelObjects()) return;
    ReleaseModelObjects();
    CreateModelObject();
    m_modelFlags |= kFlagHierarchyRedo;
}

void CVeskModuleModelCommon::RegisterForFrame() {
    const std::uint32_t f = m_actorFlags;
    // Culling hides the model only when both view bits are set: 0x10 alone still leaves it shown,
    // 0x30 does not. Either of the other two bits hides it alone.
    const bool shown = (f & kActorRemovedModel) == 0 && (f & kActorCulledBoth) != kActorCulledBoth && (f & kActorBit7) == 0;
    if (shown) {
        if (HasModelObjects()) {
            if ((f & kActorRecreate) != 0) {
                m_actorFlags &= ~kActorRecreate;
                RecreateModel();
            }
        } else {
            CreateModelObject();
        }
        // Asked again because creation may have produced nothing; the base CreateModelObject is
        // empty.
        if (HasModelObjects()) {
            if (CVeskModelSystem* system = GetModelSystem()) system->RegisterModelModule(this);
            // Stops at 255, since a wrap to 0 would look like a model that has just been released.
            if (m_registrations < 255) ++m_registrations;
        }
    } else if (HasModelObjects() || m_modelData != nullptr) {
        // Also reached when only model data is held, so a hidden model lets go of that too.
        ReleaseModelObjects();
        m_registrations = 0;
    }
    ResolveModelData();
    m_modelFlags &= ~kFlagPoseRecorded;
    // The view decision is taken again for the next frame.
    m_actorFlags &= ~kActorViewDecided;
    // The first value only switches the countdown on; the second is the time left. With a frame
    // step of 1, {5, 2} becomes {5, 1} and then {0, 0}.
    if (m_countdown[0] > 0.0f) {
        m_countdown[1] -= GetFrameStepAsFloat();
        if (m_countdown[1] <= 0.0f) m_countdown[0] = m_countdown[1] = 0.0f;
    }
}

void CVeskModuleModelCommon::SetCameraDistances(float view0, float view1) {
    m_cameraDistances[0] = view0;
    m_cameraDistances[1] = view1;
    m_distanceLevels[0] = DistanceLevel(view0);
    m_distanceLevels[1] = DistanceLevel(view1);
}

std::uint8_t CVeskModuleModelCommon::DistanceLevel(float distance) {
    // Written as a negated comparison so that NaN also gives 0. The next test keeps the cast in
    // range; between them the result is cut, not rounded: 4000 gives 50.8, stored as 50.
    if (!(distance > 0.0f)) return 0;
    if (distance >= 10000.0f) return 127;
    return static_cast<std::uint8_t>(127.0f * distance / 10000.0f);
}

void CVeskModuleModelCommon::ChooseSkeleton() {
    m_skeletonChoice = 0;
    // Both views must be beyond the limit, so a model near either camera is not far, and exactly
    // 4000 is still near. The initial distances of 15000 make a model far until distances are set.
    m_far = m_cameraDistances[0] > kFarDistance && m_cameraDistances[1] > kFarDistance ? 1 : 0;
    // Comes last so that an override can read this frame's skeleton choice and far flag.
    ChooseActiveModels();
}

bool CVeskModuleModelCommon::ReserveFrameArrays(CVeskMainModelObject* object, CRenderFrameBuffer* frame) const {
    // Written before the counts are read, so that the arrays are sized for this frame's choice.
    object->skeletonIndex = m_skeletonChoice;
    const std::uint32_t posed = object->PosedCount();
    // The count is widened to 64 bits before the multiplication, so the byte size cannot wrap.
    object->jointMatrices = ReserveArray<Matrix44>(frame, std::uint64_t{posed} * sizeof(Matrix44));
    object->m_paletteBuffer = ReserveArray<void>(frame, object->PaletteBytes(object->m_scaledJoints, object->m_paletteMode));
    const fzgl::S_MODEL_EXTR_SET* extra = object->modelData != nullptr ? object->modelData->m_extra : nullptr;
    object->m_blendBuffer = (m_modelFlags & kFlagBlendingPalette) != 0 && extra != nullptr && extra->count != 0
                                ? ReserveArray<Vector4>(frame, std::uint64_t{extra->count} * sizeof(Vector4))
                                : nullptr;
    // A palette of zero bytes is no failure, but a skeleton with no posed joints is. A blend
    // buffer that did not fit is left out of the result: it stays null and the recording passes
    // over it.
    return posed != 0 && object->jointMatrices != nullptr &&
           (object->PaletteBytes(object->m_scaledJoints, object->m_paletteMode) == 0 ||
            object->m_paletteBuffer != nullptr);
}

void CVeskModuleModelCommon::PrepareFrame(CRenderFrameBuffer* frame) {
    CVeskMainModelObject* object = GetMainModelObject();
    if (object == nullptr) return;
    // Must precede the reservation, which reads m_skeletonChoice.
    ChooseSkeleton();
    // A parent may have changed or dropped its model object since the attachment, or
    // sit this frame out: then no worker writes its joints, and the child is placed by
    // its own world matrix.
    if (m_parent != nullptr)
        object->external = m_parent->m_frameStamp == m_frameStamp ? m_parent->GetMainModelObject() : nullptr;
    m_frameSkipped = !ReserveFrameArrays(object, frame);
    PrepareSecondaryFrame(frame);
    // The joint array was just replaced and nothing has posed it yet. Clearing the flag makes
    // IsModelValid false, so joint queries answer the identity until MarkMotionApplied is called.
    m_modelFlags &= ~kFlagMotionApplied;
}

void CVeskModuleModelCommon::AttachToParent(CVeskModuleModelBase* parent, std::int32_t joint) {
    CVeskMainModelObject* object = GetMainModelObject();
    // Without a main object nothing is stored, not even the parent link, so the object has to
    // exist before the attachment.
    if (object == nullptr || parent == nullptr || parent == this) return;
    // The parent link orders the hierarchy pass: the child is encoded after its parent
    // into the parent's stream, never beside it on another worker.
    m_parent = parent;
    // May be null when the parent has no object yet; PrepareFrame sets it again each frame while
    // the link stands.
    object->external = parent->GetMainModelObject();
    object->m_attachJoint = joint;
    object->m_rootMatrix = nullptr;
}

void CVeskModuleModelCommon::ClearParent() {
    m_parent = nullptr;
    if (CVeskMainModelObject* object = GetMainModelObject()) object->UnlinkClothModelObject();
}

void CVeskModuleModelCommon::ImmediatePose(CVeskMainModelObject* object) {
    // The bind pose: the motion is sampled into the joints where the motion module
    // answers one (the motion modules' sampling joins here).
    object->ResetToBindPose();
}

void CVeskModuleModelCommon::RecordPoseOperations(CVeskMocOpRecorder* recorder) {
    CVeskMainModelObject* object = GetMainModelObject();
    if (object == nullptr || m_frameSkipped) return;
    if (object->PosedCount() > CVeskModelSystem::kPosedJointsOnWorkers) {
        ImmediatePose(object);
        return;
    }
    // This call also sets m_poseGroup. A follower leaves here with nothing recorded and gets its
    // joints later from CopySharedPose.
    if (!NeedsOwnPose()) return;
    (void)recorder->SetCurrentWorker(m_workerIndex);
    recorder->SetModelObject(object, 0);
    // Recorded whether or not there is a motion module, so a model without one still gets a pose.
    recorder->RecordApplyDefaultMotion();
    if (m_motion != nullptr) {
        m_motion->RecordPose(recorder, m_motionLayer);
        m_motion->RecordSubMotion(recorder, m_motionLayer);
        if (CVeskModelSystem* system = GetModelSystem())
            RecordMotionBoneOperations(m_motion, recorder, system->GetBoneOperationRing());
    }
    RecordPoseSave(recorder);
    recorder->RecordApplySkeleton();
    // Encoded while the worker is still selected; clearing the worker comes after.
    recorder->EncodeOperationList();
    recorder->ClearCurrentWorker();
    m_modelFlags |= kFlagPoseRecorded;
}

void CVeskModuleModelCommon::RecordClothAndPalettes(CVeskMainModelObject* object, CVeskMocOpRecorder* recorder) {
    m_modelFlags &= ~kFlagFirstHierarchy;
    // A warm-up time asked for settles the cloth from the pose once; the time is used up
    // whether or not the object has cloth.
    if (m_clothWarmUp > 0.0f && object->m_clothSet != nullptr) object->m_clothSet->RequestRootReset(m_clothWarmUp);
    m_clothWarmUp = 0.0f;
    if (object->m_clothSet != nullptr) {
        object->m_clothSet->SetWind(m_clothExternal);
        // Turns the frame step, counted in sixtieths of a second, into seconds: a step of 2 gives
        // about 0.033.
        const float step = 0.016666668f * GetFrameStepAsFloat();
        if (object->m_paletteBuffer != nullptr) {
            // One operation covers both cloth and palette here, so the separate palette operation
            // is recorded only for objects without cloth.
            recorder->RecordSimulateClothAndCalcDrawMatrixPalette(object->m_clothSet, step);
        } else {
            recorder->RecordSimulateCloth(object->m_clothSet, step);
        }
    } else if (object->m_paletteBuffer != nullptr) {
        recorder->RecordCalcDrawMatrixPalette();
    }
    if (object->m_blendBuffer != nullptr) recorder->RecordCalcDrawBlendingPalette();
}

const Vector4* CVeskModuleModelCommon::GetScalePalette(ScalePaletteCache* palettes,
                                                       const CVeskMainModelObject& object) const {
    // The percentage joins both scales: a model at 150 with a body scale of 50 asks for the
    // palette of 75.
    return palettes != nullptr ? palettes->FindOrCreate(GetScalePalettePercent(), object.PosedCount()) : nullptr;
}

// Does at once what the workers' hierarchy list would do, palettes last. Cloth is not stepped on
// this path, and a pending warm-up time stays pending.
void CVeskModuleModelCommon::HierarchyOnCallingThread(CVeskMainModelObject* object, ScalePaletteCache* palettes) {
    const Vector4* palette = GetScalePalette(palettes, *object);
    if (palette != nullptr) {
        object->CalcHierarchyScaled(&m_world, palette);
    } else {
        object->CalcHierarchy(&m_world);
    }
    if (object->m_paletteBuffer != nullptr)
        object->CalcDrawMatrixPalette(object->m_paletteBuffer, object->m_scaledJoints, object->m_paletteMode);
    if (object->m_blendBuffer != nullptr) object->CalcDrawBlendingPalette(object->m_blendBuffer);
}

void CVeskModuleModelCommon::RecordOperations(CVeskMocOpRecorder* recorder, CRenderFrameBuffer* /*frame*/,
                                              ScalePaletteCache* palettes) {
    // Cleared ahead of the early returns, so a skipped frame uses up the redo mark as well.
    m_modelFlags &= ~kFlagHierarchyRedo;
    CVeskMainModelObject* object = GetMainModelObject();
    if (object == nullptr || m_frameSkipped) return;
    if (object->PosedCount() > CVeskModelSystem::kPosedJointsOnWorkers) {
        HierarchyOnCallingThread(object, palettes);
        RecordSecondaryHierarchy(recorder);
        return;
    }
    (void)recorder->SetCurrentWorker(m_workerIndex);
    recorder->SetModelObject(object, 1);
    RecordPoseLoad(recorder);
    const Vector4* palette = GetScalePalette(palettes, *object);
    recorder->RecordCalcHierarchy(&m_world, palette);
    RecordClothAndPalettes(object, recorder);
    recorder->EncodeOperationList();
    RecordSecondaryHierarchy(recorder);
    recorder->ClearCurrentWorker();
    // Reached only once the lists are recorded, so the cloth requests outlast a skipped frame.
    m_modelFlags &= ~kClothRequestFlags;
}

bool CVeskModuleModelCommon::NeedsOwnPose() {
    // Reset first, so that each early return below leaves the model outside any group and
    // CopySharedPose does nothing for it.
    m_poseGroup = -1;
    if (m_modelSource >= 3) return true;
    // A model without a status module gets -1, which matches none of the kinds posed apart, so it
    // may still share a pose.
    const std::int32_t kind = m_status != nullptr ? m_status->GetKind() : -1;
    if ((kind >= 5 && kind <= 8) || kind == 22 || kind == 23) return true;
    CVeskModelSystem* system = GetModelSystem();
    if (system == nullptr) return true;
    // True makes this model record the pose; false makes it a follower of the group written to
    // m_poseGroup.
    return system->GetPoseGroups().FindOrAdd(this, m_motion, &m_poseGroup);
}

void CVeskModuleModelCommon::CopySharedPose() {
    if (m_poseGroup < 0) return;
    CVeskModelSystem* system = GetModelSystem();
    const CVeskModuleModelBase* leader = system != nullptr ? system->GetPoseGroups().Leader(m_poseGroup) : nullptr;
    // Dropped after the leader lookup but before the checks that may return, so a group index
    // never carries over into a later pass.
    m_poseGroup = -1;
    CVeskMainModelObject* object = GetMainModelObject();
    const CVeskMainModelObject* from = leader != nullptr ? leader->GetMainModelObject() : nullptr;
    if (object == nullptr || from == nullptr || object->jointMatrices == nullptr || from->jointMatrices == nullptr)
        return;
    // The pass grouped them by the same skeleton: the leader's P local matrices.
    std::memcpy(object->jointMatrices, from->jointMatrices, std::size_t{object->PosedCount()} * sizeof(Matrix44));
}

bool CVeskModuleModelCommon::CaptureHairSimulation(CVeskHairSimulateModelObject* record) {
    const bool reset = (m_modelFlags & kFlagHairReset) != 0;
    // The request is used up even when the capture below fails.
    m_modelFlags &= ~kFlagHairReset;
    // View 1 must be strictly nearer to give 1: distances {500, 300} give 1, while {300, 300} give
    // 0.
    const std::int32_t kind = m_cameraDistances[1] < m_cameraDistances[0] ? 1 : 0;
    if (!record->Capture(GetMainModelObject(), kind, reset)) return false;
    record->m_drawn = ShowsInView(0);
    return true;
}

void CVeskModuleModelCommon::SetScale(float value) {
    const float percent = value * 100.0f;
    // Fractions of a percent are cut, so 0.755 is kept as 75 and GetScale answers 0.75. Anything
    // below one percent, negative values and NaN become 1, so the scale never reaches zero.
    m_scalePercent = percent >= 1.0f ? static_cast<std::int32_t>(percent) : 1;
}

void CVeskModuleModelCommon::AssignWorker(std::uint32_t worker, bool parentAffinity) {
    // With affinity the parent's index is read at this moment, so the parent has to be assigned
    // first. The index is kept in a byte.
    m_workerIndex = static_cast<std::uint8_t>(parentAffinity && m_parent != nullptr ? m_parent->GetWorkerIndex()
                                                                                    : worker);
}

std::uint32_t CVeskModuleModelCommon::GetPoseLoad() const {
    const CVeskMainModelObject* object = GetMainModelObject();
    return object != nullptr ? object->PosedCount() : 0;
}

std::uint32_t CVeskModuleModelCommon::GetJointIndex(std::uint32_t jointId) const {
    const CVeskMainModelObject* object = GetMainModelObject();
    // The all-ones value means "no joint" both as input and as answer, so it passes straight
    // through, and an id the skeleton lacks gives the same value.
    if (jointId == 0xFFFFFFFFu) return jointId;
    const fzgl::S_MODEL_MESH_GROUP* group = object != nullptr ? object->Group() : nullptr;
    if (group == nullptr) return 0xFFFFFFFFu;
    const std::int32_t index = group->skeleton->JointOfId(jointId);
    return index >= 0 ? static_cast<std::uint32_t>(index) : 0xFFFFFFFFu;
}

const Matrix44* CVeskModuleModelCommon::GetJointMatrix(std::int32_t joint) const {
    CVeskMainModelObject* object = GetMainModelObject();
    // Takes a joint id, not an index. Negative ids are caught before the cast below would turn
    // them into large unsigned ones.
    if (!IsModelValid() || object == nullptr || joint < 0) return &kIdentityMatrix44;
    return object->JointMatrixById(static_cast<std::uint32_t>(joint));
}
