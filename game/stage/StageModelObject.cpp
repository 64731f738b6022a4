/*
 * Poses stage models and cloth models and records the state their meshes are drawn with. A stage
 * model is bound to borrowed resources, posed into matrices taken from the frame's buffer, and
 * drawn mesh by mesh through DrawPrimSetMesh. A cloth model is in one of two exclusive states: set
 * up, when it has a slot and its own joints and is stepped, or borrowed through BindDraw, when it
 * only draws with joints and sheets handed to it. UnbindDraw or ReleaseResources has to end one
 * state before the other can begin.
 */
#include "game/stage/StageModelObject.h"

#include <cstring>

#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothSheetDraw.h"
#include "engine/graphics/TextureContext.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelInstanceContext.h"
#include "engine/model/ModelRecords.h"
#include "game/render/FrameLinearBuffer.h"
#include "engine/shader/EmissiveMapAccessory.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateCommands.h"

namespace {

// Stencil function "always" and the operations keep and replace of the context's codes.
constexpr std::uint32_t kStageStencilAlways = 7;
constexpr std::uint32_t kStageStencilKeep = 0;
constexpr std::uint32_t kStageStencilReplace = 2;
constexpr std::uint32_t kStageAlphaGreater = 4;

} // namespace

// The write mask and the test are recorded in both cases, so an object with write 0 does not
// inherit an enabled test from the object drawn before it. Function and operations are then left
// as they were, since they have no effect while the test is off.
void ApplyStageStencilWrite(fzgl::CDX11SynergisticGraphicsContext* context, std::uint8_t write, std::uint8_t ref) {
    if (context == nullptr) return;
    if (write != 0) {
        fzgl::RecordStencilFunc(context, kStageStencilAlways, ref, 0xFF);
        fzgl::RecordStencilOps(context, kStageStencilKeep, kStageStencilKeep, kStageStencilReplace);
    }
    fzgl::RecordStencilWriteMask(context, 0xFF);
    fzgl::RecordStencilTest(context, write != 0);
}

// Only drops pointers and frees nothing: the matrices come from the frame's buffer and the rest
// was handed in through Bind.
void CStageModelObject::ReleaseResources() {
    modelData = nullptr;
    materialTextures = nullptr;
    instanceContext = nullptr;
    jointMatrices = nullptr;
    instanceMatrix = nullptr;
}

void CStageModelObject::Reset() {
    ReleaseResources();
    skeletonIndex = 0;
    colour = {1.0f, 1.0f, 1.0f, 1.0f};
    emissionIntensity = emissionScale = 0.0f;
    emissionEnabled = 0;
    sharedTextures = nullptr;
    sharedTextureIndex = 0;
    sharedSet.m_count = 0;
    stencilRef = 255;
    stencilWrite = 0;
}

// Reset runs first, so colour, emission, stencil and shared-texture settings must be made after
// Bind or they are lost.
void CStageModelObject::Bind(fzgl::CModelData* model, fzgl::MaterialTextureList* textures,
                             fzgl::CModelInstanceContext* instances) {
    Reset();
    modelData = model;
    materialTextures = textures;
    instanceContext = instances;
}

// With no motion the joints keep the bind pose, and the world matrix alone places the model.
bool CStageModelObject::SetupStatic(std::uint32_t instanceIndex, SFrameLinearBuffer* frame, const Matrix44& world) {
    return SetupAnimated(instanceIndex, frame, world, nullptr, 0.0f);
}

// The matrices live in the frame's buffer, so the pose has to be set up again for each frame that
// draws it. False means there is no pose to draw with.
bool CStageModelObject::SetupAnimated(std::uint32_t instanceIndex, SFrameLinearBuffer* frame, const Matrix44& root,
                                      const fzgl::CMotionData2* motion, float seconds) {
    skeletonIndex = instanceIndex;
    // Cleared before the checks, so a failed set-up cannot leave pointers into an earlier frame's
    // buffer.
    jointMatrices = nullptr;
    instanceMatrix = nullptr;
    if (frame == nullptr || modelData == nullptr || Group() == nullptr) return false;
    const std::uint32_t count = PosedCount();
    Matrix44* joints = frame->TakeArray<Matrix44>(count);
    if (joints == nullptr) return false;
    jointMatrices = joints;
    ResetToBindPose();
    if (motion != nullptr) {
        fzgl::S_JOINT_TRANSFORM* pose = frame->TakeArray<fzgl::S_JOINT_TRANSFORM>(count);
        if (pose == nullptr) {
            // The joints already hold the bind pose here, but they are dropped so that a failure
            // never looks like a finished pose.
            jointMatrices = nullptr;
            return false;
        }
        fzgl::CJointPose jointPose;
        fzgl::CJointPose::Attach(&jointPose, this, pose);
        // The default motion goes in first and the requested one is applied over it; ApplySkeleton
        // takes up the pose only after both.
        ApplyDefaultMotion(&jointPose);
        ApplyMotion(&jointPose, motion, seconds);
        ApplySkeleton(&jointPose);
    }
    // The root must be applied once. An instanced model keeps its joints in model space and
    // carries the root in instanceMatrix, which FillStageInstanceTransform passes on as the world;
    // otherwise the root goes into the joints. With a root 100 units along x, doing both would put
    // the model at 200.
    if (instanceContext != nullptr) {
        instanceMatrix = frame->TakeArray<Matrix44>(1);
        if (instanceMatrix == nullptr) {
            jointMatrices = nullptr;
            return false;
        }
        *instanceMatrix = root;
        static const Matrix44 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        CalcHierarchy(&kIdentity);
    } else {
        CalcHierarchy(&root);
    }
    return true;
}

// Writes the intensity and the scale into the parameter storage of the bound model itself, not
// into a copy. The values therefore stay there after the draw, and each mesh set up with emission
// on writes them again.
void CStageModelObject::ApplyEmission(fzgl::CShader* shader, const fzgl::S_MODEL_MESH& primSet) const {
    if (emissionEnabled == 0 || shader == nullptr || modelData == nullptr || shader->m_constantSet == nullptr) return;
    // The accessory of that name is always the emission map's.
    auto* accessory = static_cast<fzgl::CEmissiveMapAccessory*>(shader->FindAccessory("EmiMap"));
    if (accessory == nullptr) return;
    // The targets are found by their distance from the accessory's first constant: with a first
    // index of 10, index 13 takes the intensity and index 12 the pair made from the scale.
    const std::int32_t base = static_cast<std::int32_t>(accessory->m_constants.First());
    const fzgl::CModelData& model = *modelData;
    for (std::uint32_t m = 0; m < primSet.submeshCount; ++m) {
        const std::uint32_t submesh = primSet.Submeshes()[m];
        // A submesh or parameter set index outside the model is skipped rather than read.
        if (submesh >= model.m_submeshCount || model.m_submeshes[submesh].paramSet >= model.m_paramSetCount) continue;
        const fzgl::S_MODEL_PARAM_SET& set = model.m_paramSets[model.m_submeshes[submesh].paramSet];
        bool intensity = false, scale = false;
        for (std::uint32_t i = 0; i < set.count && !(intensity && scale); ++i) {
            const fzgl::S_MODEL_SHADER_PARAM& param = set.params[i];
            // 0xFFFF has to be caught before the mask below, which would turn it into the
            // ordinary-looking index 0x3FFF.
            if (param.bindingSlot == 0xFFFF || param.value == nullptr) continue;
            const std::int32_t index = fzgl::FindShaderParameterByName(
                shader->m_constantSet, static_cast<std::int32_t>(param.bindingSlot & 0x3FFFu), param.name);
            // The parameter's own room bounds what is written into it.
            if (index == base + 3 && param.valueSize >= sizeof(float)) {
                std::memcpy(param.value, &emissionIntensity, sizeof(float));
                intensity = true;
            } else if (index == base + 2 && param.valueSize >= 2 * sizeof(float)) {
                // The lower value is a quarter of the upper one: a scale of 2 writes 0.5 and 2.
                const float range[2] = {emissionScale * 0.25f, emissionScale};
                std::memcpy(param.value, range, sizeof range);
                scale = true;
            }
        }
    }
}

// Has to run before the mesh is drawn, as DrawPrimSetMesh does, because the emission values and
// the stencil state are meant for that draw.
void CStageModelObject::SetupMaterial(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader,
                                      const fzgl::S_MODEL_MESH& primSet) const {
    ApplyEmission(shader, primSet);
    ApplyInstancedColour(shader);
    ApplyStageStencilWrite(context, stencilWrite, stencilRef);
}

// Replaces texture 0 in a private copy, so the list given to Bind stays unchanged.
// sharedTextureIndex must be set beforehand; a negative index or an empty slot leaves the current
// textures in use. Afterwards materialTextures points into this very object, so a plain copy of
// the object would still refer to the original's set.
void CStageModelObject::UseSharedTextures(const fzgl::CDX11TexContext* list) {
    sharedTextures = list;
    if (list == nullptr || materialTextures == nullptr || sharedTextureIndex < 0) return;
    const fzgl::S_TEXTURE_BINDING* shared = list->Slot(static_cast<std::uint32_t>(sharedTextureIndex));
    if (shared == nullptr) return;
    const fzgl::MaterialTextureList& bound = *materialTextures;
    // At least 1, because entry 0 is filled below even when the bound list is empty.
    sharedSet.m_count = bound.m_count > 0 ? bound.m_count : 1;
    for (std::uint32_t i = 0; i < fzgl::MaterialTextureList::kCapacity; ++i) sharedSet.m_textures[i] = bound.m_textures[i];
    sharedSet.m_textures[0] = shared;
    materialTextures = &sharedSet;
}

void CStageModelObject::ApplyInstancedColour(fzgl::CShader* shader) const {
    // The coordinator hands an instanced draw no colour of one copy; every copy of a
    // stage model has its model's colour.
    if (instanceContext == nullptr || shader == nullptr) return;
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    const Vector4 colours[4] = {colour, white, white, white};
    shader->SetMaterialColors(0x0001, colours);
}

// The casts are not checked at run time, so this may only be used for objects that really are
// CStageModelObject. Without an instance matrix, as for a model bound without instances, it
// returns false.
bool FillStageInstanceTransform(fzgl::S_MODEL_OBJECT* object, fzgl::S_INSTANCE_FILL_ARGS* args) {
    const auto* stage = static_cast<const CStageModelObject*>(static_cast<fzgl::CModelObject*>(object));
    if (stage == nullptr || args == nullptr || stage->instanceMatrix == nullptr) return false;
    // A copy, so the caller's arguments keep their own world matrix.
    fzgl::S_INSTANCE_FILL_ARGS own = *args;
    own.world = stage->instanceMatrix;
    return fzgl::FillInstanceTransform(object, &own);
}

// slotId -1 marks a free object, so a second Setup without ReleaseResources in between is refused.
bool CStageClothModelObject::Setup(std::int32_t slot, fzgl::IMemoryAllocator* allocator, fzgl::CModelData* model) {
    if (slotId != -1 || model == nullptr) return false;
    SetResources(model, nullptr, nullptr, nullptr);
    skeletonIndex = 0;
    // m_joints has a fixed size, so a model with more posed joints is turned away before the slot
    // is taken or a cloth set is made.
    if (PosedCount() > kMaxJoints) {
        CModelObject::ReleaseResources();
        return false;
    }
    slotId = slot;
    jointMatrices = m_joints;
    (void)CreateClothSet(allocator, 0, true, false);
    // The first step starts every object from the pose it is stepped in.
    if (m_clothSet != nullptr) {
        m_clothSet->RequestRootReset(1.0f);
        m_clothSet->MarkStageSet();
    }
    return true;
}

// A borrowed object only lets go of what BindDraw lent it. One that was set up destroys its cloth
// set while the model is still attached, then returns to the free state with slotId -1.
void CStageClothModelObject::ReleaseResources() {
    if (m_borrowed) {
        UnbindDraw();
        return;
    }
    materialTextures = nullptr;
    DestroyClothSet();
    CModelObject::ReleaseResources();
    jointMatrices = nullptr;
    slotId = -1;
    colour = sheetColour = {1.0f, 1.0f, 1.0f, 1.0f};
    useFrameSnapshot = 1;
    stencilRef = 255;
    stencilWrite = 0;
    updateSuspended = 0;
}

// The joints are rebuilt from the bind pose at the given world matrix before the simulation, so
// the cloth follows the model's current place. Suspended objects, borrowed ones and those without
// a cloth set are left untouched.
void CStageClothModelObject::StepCloth(const Matrix44& world, const Vector4& wind, float dt) {
    if (m_clothSet == nullptr || updateSuspended != 0 || m_borrowed) return;
    jointMatrices = m_joints;
    ResetToBindPose();
    CalcHierarchy(&world);
    m_clothSet->SetWind(wind);
    m_clothSet->Simulate(dt);
}

// Refused while the object is set up, since it would overwrite the pointers of its own model and
// joints. The joint array and the frame's sheets stay the caller's and must last until UnbindDraw.
bool CStageClothModelObject::BindDraw(fzgl::CModelData* model, const Matrix44& world, Matrix44* joints,
                                      std::uint32_t jointCapacity, const fzgl::S_CLOTH_SHEET_FRAME* frame,
                                      fzgl::CClothSheetStreams* streams, const Matrix44* stepped,
                                      std::uint32_t steppedCount) {
    if (slotId != -1 || m_clothSet != nullptr || model == nullptr || joints == nullptr) return false;
    // Set before the capacity check, because UnbindDraw does nothing for an object that is not
    // marked as borrowed.
    m_borrowed = true;
    modelData = model;
    skeletonIndex = 0;
    if (PosedCount() > jointCapacity) {
        UnbindDraw();
        return false;
    }
    jointMatrices = joints;
    // The stepped joints keep the model in the pose its cloth was simulated in. They are taken
    // only when the counts agree, which also keeps the copy within jointCapacity: 12 matrices for
    // a model with 14 posed joints are ignored and the bind pose is used.
    if (stepped != nullptr && steppedCount == PosedCount()) {
        for (std::uint32_t j = 0; j < steppedCount; ++j) joints[j] = stepped[j];
    } else {
        ResetToBindPose();
        CalcHierarchy(&world);
    }
    m_sheets = frame;
    m_streams = streams;
    return true;
}

// The check protects an object that was set up: its model and joints are not dropped by a stray
// call.
void CStageClothModelObject::UnbindDraw() {
    if (!m_borrowed) return;
    modelData = nullptr;
    jointMatrices = nullptr;
    m_sheets = nullptr;
    m_streams = nullptr;
    m_borrowed = false;
}

// Cloth is alpha tested: a pixel passes only when its alpha is greater than alphaRef. Unlike a
// stage model it gets no emission and no instanced colour.
void CStageClothModelObject::SetupMaterial(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* /*shader*/,
                                           const fzgl::S_MODEL_MESH& /*primSet*/) const {
    if (context == nullptr) return;
    fzgl::RecordAlphaFunc(context, kStageAlphaGreater, alphaRef);
    ApplyStageStencilWrite(context, stencilWrite, stencilRef);
}

void CStageClothModelObject::SetupClothPrimitive(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader,
                                                 const fzgl::S_MODEL_MESH& primSet) const {
    SetupMaterial(context, shader, primSet);
}

// False tells DrawPrimSetMesh to draw the model's own mesh instead. The check for a missing sheet
// comes before anything is recorded, so that fallback starts from unchanged colours and culling.
bool CStageClothModelObject::DrawSheet(const fzgl::S_MODEL_MESH& mesh, const SCoordinatorDrawState& state,
                                       fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader) const {
    if (m_sheets == nullptr || m_streams == nullptr || m_sheets->Find(mesh.recordIndex) == nullptr) return false;
    fzgl::S_SG_PRIMSET_RECORD primset{};
    primset.joints = state.joints;
    primset.jointCount = state.jointCount;
    primset.externalCaptured = 1;
    primset.externalModel = state.externalModel;
    primset.instanceCount0 = primset.instanceCount1 = state.instanceCount;
    primset.firstInstance0 = primset.firstInstance1 = state.firstInstance;
    fzgl::S_SG_PRIMSET_DRAW_STATE draw;
    draw.mesh = &mesh;
    // The draw state holds a non-const object pointer, hence the cast in this const method.
    draw.object = const_cast<CStageClothModelObject*>(this);
    draw.primset = &primset;
    if (shader != nullptr) {
        const Vector4 colours[4] = {sheetColour, sheetColour, sheetColour, sheetColour};
        shader->SetMaterialColors(0x0001, colours);
    }
    // A sheet is seen from both sides.
    fzgl::RecordCullMode(context, 1);
    return m_streams->DrawSheet(draw, context, shader, *m_sheets);
}

// Kinds 0 and 2 get the full material set-up. Kind 1 gets only the instanced colour, so the
// stencil state recorded before it stays in force. Other kinds draw nothing.
void DrawPrimSetMesh(CStageModelObject& object, const fzgl::S_MODEL_MESH& mesh, const SCoordinatorDrawState& state,
                     fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader) {
    switch (mesh.kind) {
    case 0:
    case 2:
        object.SetupMaterial(context, shader, mesh);
        DrawCoordinatorMesh(object, mesh, state, context, shader, false);
        break;
    case 1:
        object.ApplyInstancedColour(shader);
        DrawCoordinatorMesh(object, mesh, state, context, shader, true);
        break;
    default: break;
    }
}

// Differs from the stage model's version in kind 1: the simulated sheet is tried first, and the
// coordinator draws the mesh only when DrawSheet returns false.
void DrawPrimSetMesh(CStageClothModelObject& object, const fzgl::S_MODEL_MESH& mesh,
                     const SCoordinatorDrawState& state, fzgl::CDX11SynergisticGraphicsContext* context,
                     fzgl::CShader* shader) {
    switch (mesh.kind) {
    case 0:
    case 2:
        object.SetupMaterial(context, shader, mesh);
        DrawCoordinatorMesh(object, mesh, state, context, shader, false);
        break;
    case 1:
        object.SetupClothPrimitive(context, shader, mesh);
        if (!object.DrawSheet(mesh, state, context, shader)) DrawCoordinatorMesh(object, mesh, state, context, shader, true);
        break;
    default: break;
    }
}
