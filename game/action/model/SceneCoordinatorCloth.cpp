#include "game/action/model/SceneCoordinatorCloth.h"

#include "engine/cloth/ClothSheetDraw.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelRecords.h"
#include "engine/model/Scene.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/PrimSetListDrawer.h"

#include <algorithm>

namespace {

const Vector4 kPrimSetWhite{1.0f, 1.0f, 1.0f, 1.0f};
// The draw flag of an object drawn without the view's fog.
constexpr std::uint16_t kPrimSetNoFog = 0x10;

} // namespace

fzgl::CShader* PrimSetShaderOf(const SPrimSetScene& scene, const SPrimSetEntry& entry) {
    if (scene.shaders == nullptr || entry.state == nullptr || entry.mesh == nullptr) return nullptr;
    const std::uint64_t index =
        scene.offset + (std::uint64_t{entry.state->slotBase} + entry.mesh->shaderIndex) * scene.stride;
    return index < SPrimSetScene::kShaderEntries ? scene.shaders[index] : nullptr;
}

bool SwitchCurrentShader(SPrimSetScene& scene, fzgl::CShader* shader) {
    if (shader == scene.current) return true;
    if (scene.current != nullptr) scene.current->End();
    // The new shader stays current even when its Begin fails, so that the next change
    // ends it.
    scene.current = shader;
    return shader == nullptr || shader->Begin();
}

void DrawPrimitiveSetList(SPrimSetScene& scene, std::uint32_t count, const SPrimSetEntry* entries,
                          SPrimSetDrawWork& work, bool reversed) {
    DrawPrimitiveSetList<SPrimSetEntry, SPrimSetDrawWork>(scene, count, entries, work, reversed);
}

void SetupPrimitiveSetDraw(SPrimSetScene& scene, const SPrimSetEntry& entry, SPrimSetDrawWork& work) {
    PreparePrimSetStates(scene, PrimSetShaderOf(scene, entry), *entry.mesh, entry.state->colour, entry.state->flags,
                         work.passKind, entry.state->sceneContext);
    // A body's submeshes each draw in their own material's colour, tinted by the body's.
    work.materialTint =
        scene.noColourChange ? nullptr : entry.state->colour != nullptr ? entry.state->colour : &kPrimSetWhite;
}

void PreparePrimSetStates(SPrimSetScene& scene, fzgl::CShader* shader, const fzgl::S_MODEL_MESH& mesh,
                          const Vector4* colour, std::uint16_t flags, std::uint32_t passKind,
                          fzgl::CSceneContext* own) {
    // The scene switches light sets only when the next one differs from its active one.
    if (!scene.noContextChange && scene.lightScene != nullptr)
        scene.lightScene->SetSceneContext(own != nullptr ? own : scene.defaultContext);
    if (!scene.noColourChange && shader != nullptr) {
        const Vector4 colours[4] = {colour != nullptr ? *colour : kPrimSetWhite, kPrimSetWhite, kPrimSetWhite,
                                    kPrimSetWhite};
        shader->SetMaterialColors(0x0001, colours);
    }
    if (!scene.noStateChange) {
        // A shader made without a state manager of its own draws with the single one.
        fzgl::CShaderStateManager* state = shader != nullptr && shader->m_stateManager != nullptr
                                               ? shader->m_stateManager
                                               : fzgl::CShaderStateManager::GetInstance();
        const std::uint8_t fog = scene.fog && (flags & kPrimSetNoFog) == 0 ? 1 : 0;
        if (state != nullptr && state->m_fogEnabled != fog) {
            state->m_fogEnabled = fog;
            state->SetViewParameters(state->m_view);
        }
        const std::uint32_t sampling = flags & 15u;
        if (state != nullptr && state->m_shadowSampleMode != sampling) {
            state->m_shadowSampleMode = sampling;
            state->SetSampleModeConstants();
        }
    }
    std::uint32_t cull = mesh.value;
    if ((passKind == 0 && (flags & 0x20u) != 0) || (passKind == 1 && (flags & 0x40u) != 0)) {
        cull = 1;
    } else if (cull == 0) {
        cull = scene.savedCullMode;
    }
    fzgl::RecordCullMode(scene.context, cull);
}

void DrawPrimitiveSet(const SPrimSetEntry& entry, SPrimSetDrawWork& work, fzgl::CDX11SynergisticGraphicsContext* context,
                      fzgl::CShader* shader) {
    work.previousState = work.state;
    work.mesh = entry.mesh;
    work.state = entry.state;
    CVeskMainModelObject* object = entry.state->object;
    // The pose and the external skeleton come from the list's capture, never the live
    // object, which the update side poses for the next buffer while this one is drawn.
    if (object == nullptr || entry.state->joints == nullptr) return;
    fzgl::S_SG_PRIMSET_RECORD primset{};
    primset.joints = entry.state->joints;
    primset.jointCount = entry.state->jointCount;
    primset.externalCaptured = 1;
    primset.externalModel = entry.state->externalModel;
    // Both pass modes draw the list's run of instances.
    primset.instanceCount0 = primset.instanceCount1 = entry.state->instanceCount;
    primset.firstInstance0 = primset.firstInstance1 = entry.state->firstInstance;
    fzgl::S_SG_PRIMSET_DRAW_STATE draw;
    draw.mesh = entry.mesh;
    draw.object = object;
    draw.primset = &primset;
    draw.materialTint = work.materialTint;
    switch (entry.mesh->kind) {
    case 0:
    case 2:
        object->PrepareSkinnedMeshDraw(shader, entry.mesh);
        draw.DrawSkinnedMesh(context, shader);
        break;
    case 1:
        object->PrepareJointMeshDraw(shader, entry.mesh);
        // A simulated sheet draws from its particles, two-sided; any other cloth mesh
        // as its joint places it.
        if (object->m_clothSheets != nullptr && object->m_clothSheetStreams != nullptr &&
            object->m_clothSheets->Find(entry.mesh->recordIndex) != nullptr) {
            fzgl::RecordCullMode(context, 1);
            if (object->m_clothSheetStreams->DrawSheet(draw, context, shader, *object->m_clothSheets)) break;
        }
        draw.DrawRigidMesh(context, shader);
        break;
    case 3: {
        // The hair strands' tessellated draw waits for the tessellated hair shader; the
        // set-up still runs so that the shader's values follow the model.
        std::uint32_t a = 0, b = 0;
        object->PrepareHairMeshDraw(shader, entry.mesh, &a, &b);
        break;
    }
    default:
        break;
    }
}

void CSceneCoordinatorCloth::Draw(SPrimSetScene& scene, const SPrimSetRangeSelection& selection) {
    if (m_list.IsOpen()) return;
    const SPrimSetEntry* entries = m_list.GetEntries();
    const std::uint32_t opaqueTotal = m_list.GetOpaqueTotal();
    const std::uint32_t translucentTotal = m_list.GetTranslucentTotal();
    std::uint32_t opaqueCount = 0, translucentCount = 0;
    if (opaqueTotal > m_opaqueWindow[0]) opaqueCount = std::min(m_opaqueWindow[1], opaqueTotal - m_opaqueWindow[0]);
    if (translucentTotal > m_translucentWindow[0])
        translucentCount = std::min(m_translucentWindow[1], translucentTotal - m_translucentWindow[0]);
    DrawRanges(scene, entries + m_opaqueWindow[0], opaqueCount, entries + opaqueTotal + m_translucentWindow[0],
               translucentCount, selection);
}

void CSceneCoordinatorCloth::DrawRanges(SPrimSetScene& scene, const SPrimSetEntry* opaque, std::uint32_t opaqueCount,
                                        const SPrimSetEntry* translucent, std::uint32_t translucentCount,
                                        const SPrimSetRangeSelection& selection) const {
    fzgl::CDX11SynergisticGraphicsContext* context = scene.context;
    if (context == nullptr) return;
    SPrimSetDrawWork work;
    if (selection.opaque && opaqueCount > 0 && opaque != nullptr) {
        fzgl::RecordAlphaTest(context, false);
        fzgl::RecordBlendEnable(context, 0, false);
        fzgl::RecordCullMode(context, m_opaqueCullsBack ? 2u : 1u);
        work.passKind = 0;
        DrawPrimitiveSetList(scene, opaqueCount, opaque, work, false);
    }
    if (selection.translucent && translucentCount > 0 && translucent != nullptr) {
        fzgl::RecordAlphaTest(context, true);
        fzgl::RecordBlendEnable(context, 0, selection.blend);
        if (!selection.keepAlphaFunc) fzgl::RecordAlphaFunc(context, 4, m_alphaReference ? 128u : 0u);
        if (!m_translucentKeepsCulling) fzgl::RecordCullMode(context, 2);
        work.passKind = 1;
        DrawPrimitiveSetList(scene, translucentCount, translucent, work, false);
    }
}
