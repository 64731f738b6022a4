#include "game/action/model/MainModelObject.h"

#include "engine/model/ModelData.h"
#include "game/action/core/ActionWorld.h"

namespace {

const Matrix44 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

std::uint32_t UpdateIndex() { return GetActionWorld().GetRenderUpdateIndex() % CVeskMainModelObject::kBuffers; }

} // namespace

CVeskMainModelObject::CVeskMainModelObject() = default;

void CVeskMainModelObject::Setup(fzgl::CModelData* modelData) {
    // The cloth set comes with the model data: no extra collision room, double-buffered
    // for the cloth workers, draw groups without the cloth marked; a root that jumps
    // (a cut, a warp) resets the cloth instead of flinging it.
    SetResources(nullptr, modelData, nullptr, nullptr, nullptr, nullptr, 0, true, true);
    if (m_clothSet != nullptr) m_clothSet->SetHardLimitEnabled(true);
    OnResourcesChanged(0);
    m_modelData = modelData;
    // Dual-quaternion palettes take their second variant.
    m_scaledJoints = 1;
}

void CVeskMainModelObject::ReleaseResources() {
    m_modelData = nullptr;
    m_hairReset = 0;
    OnResourcesChanged(0);
    // The cloth set goes with the resources (the cloth level destroys it).
    fzgl::CClothHairModelObject::ReleaseResources();
    skeletonIndex = 0;
    modelData = nullptr;
    jointMatrices = nullptr;
    external = nullptr;
    m_rootMatrix = nullptr;
    m_attachJoint = -1;
    m_paletteBuffer = nullptr;
    m_blendBuffer = nullptr;
}

void CVeskMainModelObject::SetStencilBits(std::uint8_t bits) { m_stencilBits[UpdateIndex()] = bits; }
void CVeskMainModelObject::SetOcBlendIndex(std::uint8_t index) { m_ocBlendIndex[UpdateIndex()] = index; }
void CVeskMainModelObject::SetOcScalerIndex(std::uint8_t index) { m_ocScalerIndex[UpdateIndex()] = index; }
void CVeskMainModelObject::SetRimIndex(std::uint8_t index) { m_rimIndex[UpdateIndex()] = index; }
void CVeskMainModelObject::SetRgIndex(std::uint8_t index) { m_rgIndex[UpdateIndex()] = index; }
void CVeskMainModelObject::SetScarBlendIndex(std::uint8_t index) { m_scarBlendIndex[UpdateIndex()] = index; }

void CVeskHairSimulateModelObject::Reset() {
    m_kind = -1;
    m_object = nullptr;
    m_hair = nullptr;
    for (Matrix44& m : m_joints) m = kIdentity;
}

bool CVeskHairSimulateModelObject::Capture(CVeskMainModelObject* object, std::int32_t kind, bool reset) {
    if (object == nullptr || object->m_hair == nullptr) return false;
    const std::uint32_t count = object->PosedCount();
    if (count > kMaxJoints || object->jointMatrices == nullptr) return false;
    m_object = object;
    m_hair = object->m_hair;
    m_kind = kind;
    m_skeletonIndex = object->skeletonIndex;
    for (std::uint32_t i = 0; i < count; ++i) m_joints[i] = object->jointMatrices[i];
    if (reset) object->m_hairReset = 1;
    return true;
}

Matrix44* CVeskHairSimulateModelObject::GetBoneMatrix(std::uint32_t jointId, Matrix44* out) {
    const fzgl::S_MODEL_MESH_GROUP* group =
        m_object != nullptr && m_object->modelData != nullptr ? m_object->modelData->SkeletonGroup(m_skeletonIndex)
                                                              : nullptr;
    const std::int32_t index = group != nullptr ? group->skeleton->JointOfId(jointId) : -1;
    // A joint the map does not hold answers the identity.
    *out = index >= 0 && static_cast<std::uint32_t>(index) < kMaxJoints ? m_joints[index] : kIdentity;
    return out;
}
