#include "game/stage/StageModelObject.h"

#include "engine/model/ModelRecords.h"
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
