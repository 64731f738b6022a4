/*
 * Draws the meshes of cloth-hair objects by their kind: skinned, rigid or tessellated.
 * DrawPrimSetMesh picks the path; the first two meet in DrawCoordinatorMesh, which packs the
 * coordinator's joints and instance range into a primitive-set record for the engine's draw. The
 * tessellated path asks the shader for its group counts first and takes no joints from the state.
 */
#include "game/render/ModelSceneCoordinators.h"

#include "engine/model/MeshDraw.h"
#include "engine/shader/Shader.h"
#include "game/render/TessellatedHairShader.h"

void DrawCoordinatorMesh(fzgl::S_MODEL_OBJECT& object, const fzgl::S_MODEL_MESH& mesh,
                         const SCoordinatorDrawState& state, fzgl::CDX11SynergisticGraphicsContext* context,
                         fzgl::CShader* shader, bool rigid) {
    // A state without joints draws nothing, for rigid meshes as well as skinned ones.
    if (state.joints == nullptr) return;
    // The record and the draw state live on this stack frame, so the engine's draw must not keep
    // their addresses after it returns.
    fzgl::S_SG_PRIMSET_RECORD primset{};
    primset.joints = state.joints;
    primset.jointCount = state.jointCount;
    primset.externalCaptured = 1;
    primset.externalModel = state.externalModel;
    primset.instanceCount0 = primset.instanceCount1 = state.instanceCount;
    primset.firstInstance0 = primset.firstInstance1 = state.firstInstance;
    fzgl::S_SG_PRIMSET_DRAW_STATE draw;
    draw.mesh = &mesh;
    draw.object = &object;
    draw.primset = &primset;
    if (rigid) {
        draw.DrawRigidMesh(context, shader);
    } else {
        draw.DrawSkinnedMesh(context, shader);
    }
}

const fzgl::S_JOINT_PALETTE_TABLES* JointPaletteTablesOf(const fzgl::CClothHairModelObject& /*object*/,
                                                         bool /*external*/) {
    return nullptr;
}

bool BindClothHairJointMatrix(const fzgl::CClothHairModelObject& object, bool hasExternal, fzgl::CShader* shader,
                              const fzgl::S_MODEL_MESH& mesh) {
    // Tested here because the constant set is read from the shader below.
    if (shader == nullptr) return false;
    const fzgl::S_JOINT_PALETTE_TABLES* own = JointPaletteTablesOf(object, false);
    // The external tables are asked for only when the list was built with an external skeleton;
    // otherwise the binding gets null for them.
    const fzgl::S_JOINT_PALETTE_TABLES* external = hasExternal ? JointPaletteTablesOf(object, true) : nullptr;
    return fzgl::BindPrimitiveJointPalette(own, external, shader->m_constantSet, mesh);
}

void DrawPrimSetMesh(fzgl::CClothHairModelObject& object, const fzgl::S_MODEL_MESH& mesh,
                     const SCoordinatorDrawState& state, fzgl::CDX11SynergisticGraphicsContext* context,
                     fzgl::CShader* shader) {
    // A kind outside 0 to 3 is skipped without a draw.
    switch (mesh.kind) {
    case 0:
    case 2: DrawCoordinatorMesh(object, mesh, state, context, shader, false); break;
    case 1:
        (void)BindClothHairJointMatrix(object, state.externalModel != nullptr, shader, mesh);
        // The mesh is drawn whether or not a palette was bound, since the result above is dropped.
        DrawCoordinatorMesh(object, mesh, state, context, shader, true);
        break;
    case 3: DrawClothHairTessellatedMesh(object, mesh, state, context, shader); break;
    default: break;
    }
}

void DrawClothHairTessellatedMesh(fzgl::CClothHairModelObject& object, const fzgl::S_MODEL_MESH& mesh,
                                  const SCoordinatorDrawState& state, fzgl::CDX11SynergisticGraphicsContext* context,
                                  fzgl::CShader* shader) {
    // The mesh's record number names its entry of the object's tessellation table.
    if (shader == nullptr || state.tessellation == nullptr || mesh.recordIndex >= state.tessellationCount) return;
    // Both counts start at 0, so a query that writes nothing reads as no groups and ends the draw
    // below.
    std::uint32_t groups = 0, strandGroups = 0;
    (void)shader->TessellationQuery(&state.tessellation[mesh.recordIndex], &groups, &strandGroups);
    // A shader without tessellation answers no groups: nothing is drawn.
    if (groups == 0) return;
    fzgl::S_SG_PRIMSET_DRAW_STATE draw;
    draw.mesh = &mesh;
    draw.object = &object;
    draw.DrawTessellatedMesh(context, shader, groups, strandGroups);
}
