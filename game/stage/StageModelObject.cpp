#include "game/stage/StageModelObject.h"

#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "game/render/FrameLinearBuffer.h"
#include "engine/shader/ShaderStateCommands.h"

namespace {

// Stencil function "always" and the operations keep and replace of the context's codes.
constexpr std::uint32_t kStageStencilAlways = 7;
constexpr std::uint32_t kStageStencilKeep = 0;
constexpr std::uint32_t kStageStencilReplace = 2;
constexpr std::uint32_t kStageAlphaGreater = 4;

} // namespace

void ApplyStageStencilWrite(fzgl::CDX11SynergisticGraphicsContext* context, std::uint8_t write, std::uint8_t ref) {
    if (context == nullptr) return;
    if (write != 0) {
        fzgl::RecordStencilFunc(context, kStageStencilAlways, ref, 0xFF);
        fzgl::RecordStencilOps(context, kStageStencilKeep, kStageStencilKeep, kStageStencilReplace);
    }
    fzgl::RecordStencilWriteMask(context, 0xFF);
    fzgl::RecordStencilTest(context, write != 0);
}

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
    sharedTextureIndex = 0;
    stencilRef = 255;
    stencilWrite = 0;
}

void CStageModelObject::Bind(fzgl::CModelData* model, fzgl::MaterialTextureList* textures,
                             fzgl::CModelInstanceContext* instances) {
    Reset();
    modelData = model;
    materialTextures = textures;
    instanceContext = instances;
}

bool CStageModelObject::SetupStatic(std::uint32_t instanceIndex, SFrameLinearBuffer* frame, const Matrix44& world) {
    return SetupAnimated(instanceIndex, frame, world, nullptr, 0.0f);
}

bool CStageModelObject::SetupAnimated(std::uint32_t instanceIndex, SFrameLinearBuffer* frame, const Matrix44& root,
                                      const fzgl::CMotionData2* motion, float seconds) {
    skeletonIndex = instanceIndex;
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
            jointMatrices = nullptr;
            return false;
        }
        fzgl::CJointPose jointPose;
        fzgl::CJointPose::Attach(&jointPose, this, pose);
        ApplyDefaultMotion(&jointPose);
        ApplyMotion(&jointPose, motion, seconds);
        ApplySkeleton(&jointPose);
    }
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

void CStageModelObject::SetupMaterial(fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* /*shader*/,
                                      const fzgl::S_MODEL_MESH& /*primSet*/) const {
    ApplyStageStencilWrite(context, stencilWrite, stencilRef);
}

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

void DrawPrimSetMesh(CStageModelObject& object, const fzgl::S_MODEL_MESH& mesh, const SCoordinatorDrawState& state,
                     fzgl::CDX11SynergisticGraphicsContext* context, fzgl::CShader* shader) {
    switch (mesh.kind) {
    case 0:
    case 2:
        object.SetupMaterial(context, shader, mesh);
        DrawCoordinatorMesh(object, mesh, state, context, shader, false);
        break;
    case 1: DrawCoordinatorMesh(object, mesh, state, context, shader, true); break;
    default: break;
    }
}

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
        DrawCoordinatorMesh(object, mesh, state, context, shader, true);
        break;
    default: break;
    }
}
