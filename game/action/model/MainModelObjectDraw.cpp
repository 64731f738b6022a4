#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/model/MainModelObject.h"

namespace {

std::uint32_t DrawIndexOfModel() { return GetActionWorld().GetRenderDrawIndex() % CVeskMainModelObject::kBuffers; }

// Steps the three mesh kinds share before their own: the material scaler and the OC
// blend of the draw buffer's indices (255: none).
void ApplyModelTableEntries(const CVeskMainModelObject& object, fzgl::CShader* shader) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    const std::uint32_t d = DrawIndexOfModel();
    if (object.m_ocScalerIndex[d] != CVeskMainModelObject::kNoIndex) {
        system->m_drawCoordinator.ApplyMaterialScalerOfIndex(shader, object.m_ocScalerIndex[d]);
    }
    if (object.m_ocBlendIndex[d] != CVeskMainModelObject::kNoIndex) {
        system->m_drawCoordinator.ApplyOcBlend(shader, object.m_ocBlendIndex[d]);
    }
}

} // namespace

void CVeskMainModelObject::ApplyStencilState(fzgl::CShader* shader) {
    if (shader == nullptr || shader->m_context == nullptr) return;
    std::uint32_t reference = m_stencilBits[DrawIndexOfModel()];
    if (shader->FindAccessory("SSSTransmit") != nullptr) reference |= 4u;
    fzgl::CDX11SynergisticGraphicsContext* context = shader->m_context;
    fzgl::RecordStencilTest(context, true);
    fzgl::RecordStencilFunc(context, 7, reference & 0xFFu, 0xFF);
    fzgl::RecordStencilOps(context, 0, 0, 2);
    fzgl::RecordStencilWriteMask(context, 0xFF);
}

void CVeskMainModelObject::PrepareSkinnedMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* /*mesh*/) {
    if (shader == nullptr) return;
    ApplyStencilState(shader);
    ApplyModelTableEntries(*this, shader);
}

void CVeskMainModelObject::PrepareJointMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* /*mesh*/) {
    if (shader == nullptr) return;
    ApplyStencilState(shader);
    ApplyModelTableEntries(*this, shader);
}

void CVeskMainModelObject::PrepareHairMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* /*mesh*/,
                                               std::uint32_t* countA, std::uint32_t* countB) {
    if (countA != nullptr) *countA = 0;
    if (countB != nullptr) *countB = 0;
    if (shader == nullptr) return;
    CVeskActionSystem* system = GetActionSystem();
    const std::uint32_t d = DrawIndexOfModel();
    if (system != nullptr && m_ocScalerIndex[d] != kNoIndex) {
        system->m_drawCoordinator.ApplyMaterialScalerOfIndex(shader, m_ocScalerIndex[d]);
    }
}
