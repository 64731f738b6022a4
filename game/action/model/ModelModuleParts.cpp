// The multi-part model module.
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/ModelModules.h"
#include "game/action/model/ModelSystem.h"
#include "game/action/model/ResourceManagerSet.h"
#include "game/data/ModelResourceFixData.h"

namespace {

// Builds one model out of several model objects, with part 0 as the body and the others hanging
// from its joints. Init turns the status kind into a model source, which decides the id range and
// the lookup used for each part. CreateModelObject makes part 0 first, and RegisterForFrame later
// adds, swaps or drops the others as their resources change. Within a frame, PrepareSecondaryFrame
// reserves joints, RecordSecondaryHierarchy poses the parts after the body, and
// GetViewLayerObjects lists the active ones. A null jointMatrices tells the last two steps to pass
// over a part.
constexpr std::int32_t kPartsLastTableId = 1999, kPartsLastModelId = 399, kPartsWeaponBase = 700;
constexpr std::uint32_t kPartsLayerFlag = 1u << 2;

// The value is the highest skeleton choice at which the part still shows: 0 shows at choice 0
// only, 2 at choices 0 to 2, and -1 at none. The sign is tested before the cast, since -1 as
// unsigned would pass the comparison.
bool PartActiveAt(std::int32_t value, std::uint32_t skeletonChoice) {
    return value >= 0 && value <= 2 && skeletonChoice <= static_cast<std::uint32_t>(value);
}

// Places a part at part 0's joints: its bind pose under the attach joint (or its
// segments under part 0's joints), then its palettes, on the calling thread.
void PlacePartHere(CVeskMainModelObject* part, const Matrix44* world) {
    part->ResetToBindPose();
    // Palettes are worked out from the placed joints, so the hierarchy has to be done before
    // either of them.
    part->CalcHierarchy(world);
    if (part->m_paletteBuffer != nullptr)
        part->CalcDrawMatrixPalette(part->m_paletteBuffer, part->m_scaledJoints, part->m_paletteMode);
    if (part->m_blendBuffer != nullptr) part->CalcDrawBlendingPalette(part->m_blendBuffer);
}

} // namespace

void CVeskModuleModelParts::Init() {
    CVeskModuleModelCommon::Init();
    // Stays -1 without a status or for a kind outside both ranges below. ResolveModelData then
    // returns early and no part is created.
    m_modelSource = -1;
    for (std::uint32_t i = 0; i < kParts; ++i) {
        m_partValues[i] = -1;
        m_partActive[i] = 0;
    }
    if (m_status == nullptr) return;
    const std::int32_t kind = m_status->GetKind();
    if (kind >= 39 && kind <= 46) {
        for (std::uint32_t i = 0; i < kParts; ++i) {
            const std::int32_t id = m_status->GetPartResourceId(static_cast<std::int32_t>(i));
            // The limit differs by source: id 400 is out of range here but accepted for kinds 0 to
            // 35. PartResourceId applies the same limits later.
            if (id >= 0 && id <= kPartsLastModelId) m_partValues[i] = 0;
        }
        m_modelSource = 3;
    } else if (kind >= 0 && kind <= 35) {
        // Every model this far has one skeleton level: a present part's type value is 0.
        for (std::uint32_t i = 0; i < kParts; ++i) {
            const std::int32_t id = m_status->GetPartResourceId(static_cast<std::int32_t>(i));
            if (id >= 0 && id <= kPartsLastTableId) m_partValues[i] = 0;
        }
        m_modelSource = 0;
    } else {
        return;
    }
    m_bodyScalePercent = static_cast<std::uint16_t>(m_status->GetScalePercent());
    // A missing part 0 is stored as 0xFFFFFFFF. ChooseActiveModels casts it back to -1, which
    // PartActiveAt rejects; Term stores the same value.
    m_partZeroCopy = static_cast<std::uint32_t>(m_partValues[0]);
    // Needs m_modelSource and m_partValues filled in, so it comes after the kind branches.
    if ((m_actorFlags & kActorRemovedModel) == 0) ResolveModelData();
    m_skeletonChoice = 0;
    m_motionLayer = 0;
    m_far = 0;
}

void CVeskModuleModelParts::Term() {
    CVeskModuleModelCommon::Term();
    for (std::uint32_t i = 0; i < kParts; ++i) {
        m_partValues[i] = -1;
        m_partActive[i] = 0;
    }
    m_extraActive = 0;
    m_partZeroCopy = 0xFFFFFFFFu;
    m_modelSource = -1;
}

// Asks the status anew on each call, which is how RefreshParts notices a changed part.
// Out-of-range ids and parts come back as -1.
std::int32_t CVeskModuleModelParts::PartResourceId(std::uint32_t part) const {
    if (m_status == nullptr || part >= kParts) return -1;
    const std::int32_t id = m_status->GetPartResourceId(static_cast<std::int32_t>(part));
    const std::int32_t last = m_modelSource == 3 ? kPartsLastModelId : kPartsLastTableId;
    return id >= 0 && id <= last ? id : -1;
}

fzgl::CModelData* CVeskModuleModelParts::PartModelData(std::uint32_t part) const {
    const std::int32_t id = PartResourceId(part);
    CVeskResourceManagerSet* set = GetResourceManagerSet();
    if (id < 0 || set == nullptr) return nullptr;
    if (m_modelSource == 0) return set->FindModel(GetFirstRegistrationId(id));
    // Models of source 3 sit at a fixed offset: part id 5 is looked up as model 705. Source 0 goes
    // through the registration id instead.
    if (m_modelSource == 3) return set->FindModel(id + kPartsWeaponBase);
    return nullptr;
}

void CVeskModuleModelParts::ResolveModelData() {
    if ((m_actorFlags & kActorRemovedModel) != 0) {
        m_modelData = nullptr;
        return;
    }
    // While objects exist the data is left alone, because part 0 was set up with it.
    if (HasModelObjects() || m_modelSource < 0) return;
    m_modelData = m_partValues[0] >= 0 ? PartModelData(0) : nullptr;
}

// Fills a slot from the model system's objects and returns false, with the slot untouched, when
// none can be had. The slot is overwritten without a release, so a caller replacing a part must
// call ReleasePart first.
bool CVeskModuleModelParts::CreatePart(std::uint32_t part, fzgl::CModelData* data) {
    CVeskModelSystem* system = GetModelSystem();
    CVeskMainModelObject* object = system != nullptr ? system->AcquireMainModelObject() : nullptr;
    if (object == nullptr) return false;
    object->Setup(data);
    if (part != 0) {
        // Ties the part to the body whose joints it reads, so part 0 must already be in its slot.
        object->external = m_partObjects[0];
        object->m_attachJoint = m_status != nullptr ? m_status->GetPartAttachJoint(static_cast<std::int32_t>(part)) : -1;
        object->m_rootMatrix = nullptr;
    }
    m_partObjects[part] = object;
    return true;
}

void CVeskModuleModelParts::ReleasePart(std::uint32_t part) {
    if (CVeskModelSystem* system = GetModelSystem()) system->ReleaseMainModelObject(m_partObjects[part]);
    m_partObjects[part] = nullptr;
}

void CVeskModuleModelParts::CreateModelObject() {
    if ((m_actorFlags & kActorRemovedModel) != 0 || HasModelObjects()) return;
    ResolveModelData();
    // Without part 0 there is nothing for the others to hang at.
    if (m_modelData == nullptr || !CreatePart(0, m_modelData)) return;
    // A part that fails here does not undo the model. Its slot stays null and RefreshParts tries
    // again at the next registration.
    for (std::uint32_t i = 1; i < kParts; ++i) {
        if (m_partValues[i] < 0) continue;
        if (fzgl::CModelData* data = PartModelData(i)) (void)CreatePart(i, data);
    }
    m_modelFlags |= kFlagObjectsExist | kFlagFirstHierarchy;
}

void CVeskModuleModelParts::ReleaseModelObjects() {
    // Effects are let go while the objects they may be attached to still exist.
    if (m_partObjects[0] != nullptr) DetachEffects();
    for (std::uint32_t i = 0; i < kParts; ++i) ReleasePart(i);
    if (CVeskModelSystem* system = GetModelSystem()) system->ReleaseMainModelObject(m_extraObject);
    m_extraObject = nullptr;
    m_modelData = nullptr;
    m_modelFlags &= ~(kFlagObjectsExist | kFlagCreatedOnDraw | kFlagBlendingPalette | (1u << 19));
}

// Brings parts 1 and up in line with the status while the model lives. Part 0 is not looked at, so
// a change of body needs the objects released and created again.
void CVeskModuleModelParts::RefreshParts() {
    if (m_partObjects[0] == nullptr) return;
    for (std::uint32_t i = 1; i < kParts; ++i) {
        fzgl::CModelData* data = PartModelData(i);
        CVeskMainModelObject* object = m_partObjects[i];
        if (data == nullptr) {
            if (object != nullptr) ReleasePart(i);
            m_partValues[i] = -1;
            continue;
        }
        // The same data means nothing changed, and keeping the object avoids a release and setup
        // each frame.
        if (object != nullptr && object->GetModelData() == data) continue;
        if (object != nullptr) {
            ReleasePart(i);
        } else {
            // A part that was absent had the value -1 and would never become active. A swapped
            // part keeps the value it had.
            m_partValues[i] = 0;
        }
        (void)CreatePart(i, data);
    }
}

void CVeskModuleModelParts::RegisterForFrame() {
    CVeskModuleModelCommon::RegisterForFrame();
    if (HasModelObjects()) RefreshParts();
}

void CVeskModuleModelParts::ChooseActiveModels() {
    bool anyPart = false;
    for (std::uint32_t i = 0; i < kParts; ++i) {
        m_partActive[i] = PartActiveAt(m_partValues[i], m_skeletonChoice) ? 1 : 0;
        anyPart = anyPart || (i > 0 && m_partActive[i] != 0);
    }
    // The flag records whether a part other than 0 is active, which GetViewLayerObjects uses to
    // choose its list. With part 1 at value 0, choice 0 sets it; choice 1 clears it unless another
    // part has a higher value.
    m_layerFlags = anyPart ? (m_layerFlags | kPartsLayerFlag) : (m_layerFlags & ~kPartsLayerFlag);
    m_extraActive = PartActiveAt(static_cast<std::int32_t>(m_partZeroCopy), m_skeletonChoice) ? 1 : 0;
}

void CVeskModuleModelParts::PrepareSecondaryFrame(CRenderFrameBuffer* frame) {
    for (std::uint32_t i = 1; i < kParts; ++i) {
        CVeskMainModelObject* part = m_partObjects[i];
        if (part == nullptr) continue;
        // The null also removes last frame's array, whose memory belonged to that frame.
        part->external = m_partObjects[0];
        // A part whose arrays do not fit is not placed this frame.
        if (IsFrameSkipped() || m_partActive[i] == 0 || !ReserveFrameArrays(part, frame)) part->jointMatrices = nullptr;
    }
}

void CVeskModuleModelParts::RecordSecondaryHierarchy(CVeskMocOpRecorder* recorder) {
    CVeskMainModelObject* body = m_partObjects[0];
    if (body == nullptr || IsFrameSkipped()) return;
    // A body with more posed joints than the workers take is posed on the calling thread. Its
    // parts must then be placed here too, whatever their size, because they read its finished
    // joints.
    const bool bodyHere = body->PosedCount() > CVeskModelSystem::kPosedJointsOnWorkers;
    for (std::uint32_t i = 1; i < kParts; ++i) {
        CVeskMainModelObject* part = m_partObjects[i];
        if (part == nullptr || part->jointMatrices == nullptr) continue;
        // A part reads part 0's joints: placed where part 0 was, right after it.
        if (bodyHere || part->PosedCount() > CVeskModelSystem::kPosedJointsOnWorkers) {
            if (bodyHere) PlacePartHere(part, &m_world);
            continue;
        }
        (void)recorder->SetCurrentWorker(m_workerIndex);
        recorder->SetModelObject(part, 1);
        // The recorded steps mirror PlacePartHere: pose, then hierarchy under m_world, then
        // palettes. Encoding closes the list, so it comes last for each part.
        recorder->RecordApplyDefaultMotion();
        recorder->RecordApplySkeleton();
        recorder->RecordCalcHierarchy(&m_world, nullptr);
        RecordClothAndPalettes(part, recorder);
        recorder->EncodeOperationList();
    }
}

// Packs the existing objects without gaps, so a position in out is not a part number. Inactive
// parts are included and receive the draw indices as well; out needs room for every part.
std::uint32_t CVeskModuleModelParts::GetDrawObjects(CVeskMainModelObject** out) const {
    std::uint32_t n = 0;
    for (CVeskMainModelObject* object : m_partObjects)
        if (object != nullptr) out[n++] = object;
    return n;
}

std::uint32_t CVeskModuleModelParts::GetViewLayerObjects(const SDrawEntry& entry, CVeskMainModelObject** out) const {
    // With no active part beyond the body the common list applies. Otherwise the list holds parts
    // 1 and up without the body, and can be empty if none got joints.
    if ((m_layerFlags & kPartsLayerFlag) == 0) return CVeskModuleModelCommon::GetViewLayerObjects(entry, out);
    std::uint32_t n = 0;
    for (std::uint32_t i = 1; i < kParts; ++i) {
        // A part whose frame arrays did not fit has no joints this frame.
        CVeskMainModelObject* part = m_partObjects[i];
        if (part != nullptr && m_partActive[i] != 0 && part->jointMatrices != nullptr) out[n++] = part;
    }
    return n;
}
