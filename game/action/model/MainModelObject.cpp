#include "game/action/model/MainModelObject.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/Hair.h"
#include "engine/model/ModelData.h"
#include "game/action/core/ActionWorld.h"
#include "source/system/LogFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

const Matrix44 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Model objects holding hair, over every model system (the showcase's too).
std::atomic<std::uint32_t> g_hairSets{0};

// A slot of the bounded hair sets, or false when all are held.
bool TakeHairSet() {
    std::uint32_t held = g_hairSets.load(std::memory_order_relaxed);
    while (held < CVeskMainModelObject::kMaxHairSets)
        if (g_hairSets.compare_exchange_weak(held, held + 1, std::memory_order_relaxed)) return true;
    return false;
}

} // namespace

std::uint32_t GetModelUpdateIndex() { return GetActionWorld().GetRenderUpdateIndex() % CVeskMainModelObject::kBuffers; }

CVeskMainModelObject::CVeskMainModelObject() = default;

void CVeskMainModelObject::Setup(fzgl::CModelData* modelData) {
    // The cloth set comes with the model data: no extra collision room, double-buffered
    // for the cloth workers, draw groups without the cloth marked; a root that jumps
    // (a cut, a warp) resets the cloth instead of flinging it.
    SetResources(nullptr, modelData, nullptr, nullptr, nullptr, nullptr, 0, true, true);
    if (m_clothSet != nullptr) m_clothSet->SetHardLimitEnabled(true);
    OnResourcesChanged(0);
    GiveHair();
    m_modelData = modelData;
    // Dual-quaternion palettes take their second variant.
    m_scaledJoints = 1;
}

void CVeskMainModelObject::GiveHair() {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    const fzgl::S_MODEL_TABLE* records = modelData != nullptr ? modelData->m_hair : nullptr;
    if (device == nullptr || records == nullptr || records->count == 0 || m_hair != nullptr) return;
    if (!TakeHairSet()) {
        LogPrintf(GetLog(), "Hair : a model object's %u hair records get no hair: all %u hair sets are held\n",
                  records->count, kMaxHairSets);
        return;
    }
    if (!CreateHair(device, nullptr, 0, false)) {
        g_hairSets.fetch_sub(1, std::memory_order_relaxed);
        LogPrintf(GetLog(), "Hair : a model object's %u hair records could not be made into hair\n", records->count);
        return;
    }
    // Thinner with distance, from 200 to 500 units down to a twentieth; settled in at
    // least 60 iterations a step.
    m_hair->SetLod(1, 200.0f, 500.0f, 0.05f);
    for (std::uint32_t i = 0; i < m_hair->m_hairCount; ++i)
        m_hair->m_hairs[i]->m_iterations = std::max(m_hair->m_hairs[i]->m_iterations, kHairSettleIterations);
}

std::uint32_t CVeskMainModelObject::CountHairSets() { return g_hairSets.load(std::memory_order_relaxed); }

void CVeskMainModelObject::ReleaseResources() {
    m_modelData = nullptr;
    m_hairReset.store(0);
    OnResourcesChanged(0);
    // The hair goes first (the cloth level releases it) and gives its set back.
    if (m_hair != nullptr) g_hairSets.fetch_sub(1, std::memory_order_relaxed);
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

void CVeskMainModelObject::SetStencilBits(std::uint8_t bits) { m_stencilBits[GetModelUpdateIndex()] = bits; }
void CVeskMainModelObject::SetOcBlendIndex(std::uint8_t index) { m_ocBlendIndex[GetModelUpdateIndex()] = index; }
void CVeskMainModelObject::SetOcScalerIndex(std::uint8_t index) { m_ocScalerIndex[GetModelUpdateIndex()] = index; }
void CVeskMainModelObject::SetRimIndex(std::uint8_t index) { m_rimIndex[GetModelUpdateIndex()] = index; }
void CVeskMainModelObject::SetRgIndex(std::uint8_t index) { m_rgIndex[GetModelUpdateIndex()] = index; }
void CVeskMainModelObject::SetScarBlendIndex(std::uint8_t index) { m_scarBlendIndex[GetModelUpdateIndex()] = index; }

void CVeskHairSimulateModelObject::Reset() {
    m_kind = -1;
    m_drawn = true;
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
    if (reset) object->m_hairReset.store(1);
    return true;
}

void CVeskHairSimulateModelObject::Simulate(fzgl::CDX11SynergisticGraphicsContext* context, float seconds,
                                            const Vector4& viewer0, const Vector4& viewer1) {
    if (m_hair == nullptr) return;
    if (m_object != nullptr && m_object->m_hairReset.exchange(0) != 0) m_hair->ResetSimulation();
    if (context == nullptr) return;
    const Vector4& viewer = m_kind == 1 ? viewer1 : viewer0;
    // The colliders on the body are answered from the record too: the update side is
    // posing the live object (and moving its joint arrays to the next buffer) meanwhile.
    fzgl::IModelAttachment* body = m_object;
    for (std::uint32_t i = 0; i < m_hair->m_hairCount; ++i) {
        fzgl::CHairObject& hair = *m_hair->m_hairs[i];
        fzgl::IModelAttachment* source = hair.m_owner;
        hair.m_owner = this;
        for (std::uint32_t c = 0; c < hair.m_colliderCount; ++c)
            if (hair.m_colliders[c].attachment == body) hair.m_colliders[c].attachment = this;
        hair.Simulate(context, seconds, m_hair->m_simulator, m_hair->m_tessellator, viewer);
        for (std::uint32_t c = 0; c < hair.m_colliderCount; ++c)
            if (hair.m_colliders[c].attachment == this) hair.m_colliders[c].attachment = body;
        hair.m_owner = source;
    }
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

bool IsSameModelInstance(const fzgl::CModelObject& a, const fzgl::CModelObject& b) {
    if (a.PosedCount() != b.PosedCount() || a.skeletonIndex != b.skeletonIndex) return false;
    if (a.m_paletteBuffer != nullptr && b.m_paletteBuffer == nullptr) return false;
    return a.modelData == b.modelData;
}

void CopyJointMatrices(fzgl::CModelObject* destination, const fzgl::CModelObject& source) {
    if (destination == nullptr) return;
    std::uint32_t count = destination->PosedCount();
    if (destination->m_paletteBuffer != nullptr && source.m_paletteBuffer != nullptr) {
        // A palette holds at least its group's posed joints; the smaller one bounds the copy.
        const std::uint64_t bytes = std::min(destination->PaletteBytes(destination->m_scaledJoints, destination->m_paletteMode),
                                             source.PaletteBytes(source.m_scaledJoints, source.m_paletteMode));
        const std::uint64_t wanted = std::uint64_t{count} * fzgl::kPaletteEntryBytes;
        std::memcpy(destination->m_paletteBuffer, source.m_paletteBuffer, static_cast<std::size_t>(std::min(bytes, wanted)));
        return;
    }
    if (destination->m_paletteBuffer != nullptr) return;
    if (destination->jointMatrices == nullptr || source.jointMatrices == nullptr) return;
    count = std::min(count, source.PosedCount());
    std::memcpy(destination->jointMatrices, source.jointMatrices, sizeof(Matrix44) * count);
}
