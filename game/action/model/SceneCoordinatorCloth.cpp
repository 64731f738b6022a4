#include "game/action/model/SceneCoordinatorCloth.h"

#include "engine/graphics/SynergisticContext.h"
#include "engine/model/MeshDraw.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/action/model/MainModelObject.h"

#include <algorithm>

namespace {

const Vector4 kPrimSetWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Entries of one run: the following entries (with a draw state) that map to `shader`.
std::uint32_t PrimSetRunEnd(const SPrimSetScene& scene, const SPrimSetEntry* entries, std::uint32_t count,
                            bool reversed, std::uint32_t from, fzgl::CShader* shader) {
    std::uint32_t k = from + 1;
    for (; k < count; ++k) {
        const SPrimSetEntry& e = entries[reversed ? count - 1 - k : k];
        if (e.state != nullptr && PrimSetShaderOf(scene, e) != shader) break;
    }
    return k;
}

void DrawPrimSetRun(SPrimSetScene& scene, const SPrimSetEntry* entries, std::uint32_t count, bool reversed,
                    std::uint32_t from, std::uint32_t to, SPrimSetDrawWork& work, fzgl::CShader* shader, bool setup) {
    for (std::uint32_t k = from; k < to; ++k) {
        const SPrimSetEntry& e = entries[reversed ? count - 1 - k : k];
        if (e.state == nullptr) continue;
        if (setup) SetupPrimitiveSetDraw(scene, e, work);
        DrawPrimitiveSet(e, work, scene.context, shader);
    }
}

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
    if (scene.context == nullptr || entries == nullptr) return;
    scene.savedCullMode = scene.context->m_states.cullMode;
    std::uint32_t k = 0;
    while (k < count) {
        const SPrimSetEntry& entry = entries[reversed ? count - 1 - k : k];
        if (entry.state == nullptr) {
            ++k;
            continue;
        }
        fzgl::CShader* shader = PrimSetShaderOf(scene, entry);
        const std::uint32_t end = PrimSetRunEnd(scene, entries, count, reversed, k, shader);
        if (shader == nullptr) {
            k = end;
            continue;
        }
        if (!SwitchCurrentShader(scene, shader)) {
            k = end;
            continue;
        }
        const std::uint32_t passes = shader->GetPassCount();
        if ((shader->m_flags & 1u) == 0) {
            if (passes != 0) {
                if (shader->BeginPass(0)) {
                    DrawPrimSetRun(scene, entries, count, reversed, k, end, work, shader, true);
                    shader->ResetPass();
                    for (std::uint32_t p = 1; p < passes && shader->BeginPass(p); ++p) {
                        DrawPrimSetRun(scene, entries, count, reversed, k, end, work, shader, true);
                        shader->ResetPass();
                    }
                }
                shader->EndPass();
            }
        } else {
            for (std::uint32_t i = k; i < end; ++i) {
                const SPrimSetEntry& e = entries[reversed ? count - 1 - i : i];
                if (e.state == nullptr) continue;
                SetupPrimitiveSetDraw(scene, e, work);
                for (std::uint32_t p = 0; p < passes && shader->BeginPass(p); ++p) {
                    DrawPrimitiveSet(e, work, scene.context, shader);
                    shader->ResetPass();
                }
                shader->EndPass();
            }
        }
        k = end;
    }
    fzgl::RecordCullMode(scene.context, scene.savedCullMode);
}

void SetupPrimitiveSetDraw(SPrimSetScene& scene, const SPrimSetEntry& entry, SPrimSetDrawWork& work) {
    fzgl::CShader* shader = PrimSetShaderOf(scene, entry);
    const SPrimSetDrawState& state = *entry.state;
    if (!scene.noColourChange && shader != nullptr) {
        const Vector4 colours[4] = {state.colour != nullptr ? *state.colour : kPrimSetWhite, kPrimSetWhite,
                                    kPrimSetWhite, kPrimSetWhite};
        shader->SetMaterialColors(0x0001, colours);
    }
    std::uint32_t cull = entry.mesh->value;
    if ((work.passKind == 0 && (state.flags & 0x20u) != 0) || (work.passKind == 1 && (state.flags & 0x40u) != 0)) {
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
    if (object == nullptr || object->jointMatrices == nullptr) return;
    fzgl::S_SG_PRIMSET_RECORD primset{};
    primset.joints = object->jointMatrices;
    primset.jointCount = object->PosedCount();
    // Both pass modes draw the list's run of instances.
    primset.instanceCount0 = primset.instanceCount1 = entry.state->instanceCount;
    primset.firstInstance0 = primset.firstInstance1 = entry.state->firstInstance;
    fzgl::S_SG_PRIMSET_DRAW_STATE draw;
    draw.mesh = entry.mesh;
    draw.object = object;
    draw.primset = &primset;
    switch (entry.mesh->kind) {
    case 0:
    case 2:
        object->PrepareSkinnedMeshDraw(shader, entry.mesh);
        draw.DrawSkinnedMesh(context, shader);
        break;
    case 1:
        object->PrepareJointMeshDraw(shader, entry.mesh);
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

void CSceneCoordinatorCloth::Draw(SPrimSetScene& scene) {
    fzgl::CDX11SynergisticGraphicsContext* context = scene.context;
    if (context == nullptr || m_list.IsOpen()) return;
    const SPrimSetEntry* entries = m_list.GetEntries();
    const std::uint32_t opaqueTotal = m_list.GetOpaqueTotal();
    const std::uint32_t translucentTotal = m_list.GetTranslucentTotal();
    SPrimSetDrawWork work;
    if (opaqueTotal > m_opaqueWindow[0]) {
        const std::uint32_t n = std::min(m_opaqueWindow[1], opaqueTotal - m_opaqueWindow[0]);
        if (n > 0) {
            fzgl::RecordAlphaTest(context, false);
            fzgl::RecordBlendEnable(context, 0, false);
            fzgl::RecordCullMode(context, m_opaqueCullsBack ? 2u : 1u);
            work.passKind = 0;
            DrawPrimitiveSetList(scene, n, entries + m_opaqueWindow[0], work, false);
        }
    }
    if (translucentTotal > m_translucentWindow[0]) {
        const std::uint32_t n = std::min(m_translucentWindow[1], translucentTotal - m_translucentWindow[0]);
        if (n > 0) {
            fzgl::RecordAlphaTest(context, true);
            fzgl::RecordBlendEnable(context, 0, true);
            fzgl::RecordAlphaFunc(context, 4, m_alphaReference ? 128u : 0u);
            if (!m_translucentKeepsCulling) fzgl::RecordCullMode(context, 2);
            work.passKind = 1;
            DrawPrimitiveSetList(scene, n, entries + opaqueTotal + m_translucentWindow[0], work, false);
        }
    }
}
