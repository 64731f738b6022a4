/*
 * Sets up the shader state a model object's mesh needs before it is drawn: stencil, material
 * scaler, indexed rim and OC blend. The per-model values are read from the three-entry arrays at
 * the render draw index modulo 3, so a draw must not use the slot the setters fill at the update
 * index. Skinned and joint-bound meshes take the stencil state first and then the shared table
 * steps, while hair takes just the scaler and the rim. The rim is written into the model data
 * itself, the rest goes through the shader, its context or the managers.
 */
#include "engine/graphics/SynergisticContext.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/model/MainModelObject.h"

#include <cstring>

namespace {

std::uint32_t DrawIndexOfModel() { return GetActionWorld().GetRenderDrawIndex() % CVeskMainModelObject::kBuffers; }

// The scaler every mesh starts from, then the draw buffer's entry (255: none): a model
// without an entry draws unscaled even after one that had one.
void ApplyModelScaler(const CVeskMainModelObject& object, fzgl::CShader* shader) {
    // The neutral scale and the model's own entry come from two different systems, so either step
    // is skipped alone when its system is absent.
    if (IActionRenderManager* manager = GetActionRenderManager()) {
        static constexpr float kNeutralScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        manager->ApplyMaterialScaler(shader, kNeutralScale);
    }
    CVeskActionSystem* system = GetActionSystem();
    const std::uint32_t d = DrawIndexOfModel();
    if (system != nullptr && object.m_ocScalerIndex[d] != CVeskMainModelObject::kNoIndex) {
        system->m_drawCoordinator.ApplyMaterialScalerOfIndex(shader, object.m_ocScalerIndex[d]);
    }
}

// Steps the three mesh kinds share before their own: the scalers, the indexed rim and the
// OC blend of the draw buffer's indices (255: none).
void ApplyModelTableEntries(CVeskMainModelObject& object, fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh) {
    ApplyModelScaler(object, shader);
    object.ApplyIndexedRim(shader, mesh);
    CVeskActionSystem* system = GetActionSystem();
    const std::uint32_t d = DrawIndexOfModel();
    if (system != nullptr && object.m_ocBlendIndex[d] != CVeskMainModelObject::kNoIndex) {
        system->m_drawCoordinator.ApplyOcBlend(shader, object.m_ocBlendIndex[d]);
    }
}

} // namespace

void CVeskMainModelObject::ApplyStencilState(fzgl::CShader* shader) {
    if (shader == nullptr || shader->m_context == nullptr) return;
    std::uint32_t reference = m_stencilBits[DrawIndexOfModel()];
    // Bit 2 is added to whatever the model stored: bits 1 become reference 5, and bits 4 stay 4.
    if (shader->FindAccessory("SSSTransmit") != nullptr) reference |= 4u;
    fzgl::CDX11SynergisticGraphicsContext* context = shader->m_context;
    fzgl::RecordStencilTest(context, true);
    fzgl::RecordStencilFunc(context, 7, reference & 0xFFu, 0xFF);
    fzgl::RecordStencilOps(context, 0, 0, 2);
    fzgl::RecordStencilWriteMask(context, 0xFF);
}

void CVeskMainModelObject::ApplyIndexedRim(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh) {
    if (shader == nullptr || mesh == nullptr || modelData == nullptr || shader->FindAccessory("IndexedRim") == nullptr)
        return;
    const std::uint8_t rim = m_rimIndex[DrawIndexOfModel()];
    // The value is found per submesh, through its parameter set. The byte belongs to the model
    // data, so objects sharing that data overwrite each other's rim: this has to run again before
    // each object's mesh is drawn.
    for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
        const std::uint32_t submesh = mesh->Submeshes()[s];
        if (submesh >= modelData->m_submeshCount) continue;
        const std::uint32_t setIndex = modelData->m_submeshes[submesh].paramSet;
        if (setIndex >= modelData->m_paramSetCount) continue;
        const fzgl::S_MODEL_PARAM_SET& set = modelData->m_paramSets[setIndex];
        for (std::uint32_t p = 0; p < set.count; ++p) {
            fzgl::S_MODEL_SHADER_PARAM& param = set.params[p];
            if (param.name == nullptr || std::strcmp(param.name, "rmIndex") != 0) continue;
            if (param.value != nullptr && param.valueSize >= 1) *static_cast<std::uint8_t*>(param.value) = rim;
            // The first "rmIndex" ends the search of a set, even when it has no value to write to.
            break;
        }
    }
}

void CVeskMainModelObject::PrepareSkinnedMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh) {
    if (shader == nullptr) return;
    ApplyStencilState(shader);
    ApplyModelTableEntries(*this, shader, mesh);
}

void CVeskMainModelObject::PrepareJointMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh) {
    if (shader == nullptr) return;
    ApplyStencilState(shader);
    ApplyModelTableEntries(*this, shader, mesh);
}

void CVeskMainModelObject::PrepareHairMeshDraw(fzgl::CShader* shader, const fzgl::S_MODEL_MESH* mesh,
                                               std::uint32_t* countA, std::uint32_t* countB) {
    // The counts are cleared before the shader is tested, so a caller reads 0 and 0 on the early
    // return too.
    if (countA != nullptr) *countA = 0;
    if (countB != nullptr) *countB = 0;
    if (shader == nullptr) return;
    ApplyModelScaler(*this, shader);
    ApplyIndexedRim(shader, mesh);
}
