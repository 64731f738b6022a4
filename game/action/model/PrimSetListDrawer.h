/*
 * Draws a list of entries in runs that share a shader, so the shader is switched once a run.
 * DrawPrimitiveSetList takes the first entry with a draw state, RunEnd finds where its run stops,
 * and the run is then drawn pass by pass or entry by entry, as bit 0 of the shader's flags
 * chooses. The cull mode found at the start is recorded again at the end.
 */
#pragma once
// The body of the list drawer shared by every model kind (declared with the actors'
// list coordinator): included by the files that draw a kind's entries.
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/action/model/SceneCoordinatorCloth.h"

namespace prim_set_list_detail {

// k must be below count: reversed, k = 0 of 5 entries reads entry 4.
template <class Entry>
const Entry& EntryAt(const Entry* entries, std::uint32_t count, bool reversed, std::uint32_t k) {
    return entries[reversed ? count - 1 - k : k];
}

// Entries of one run: the following entries (with a draw state) that map to `shader`.
template <class Entry>
std::uint32_t RunEnd(const SPrimSetScene& scene, const Entry* entries, std::uint32_t count, bool reversed,
                     std::uint32_t from, fzgl::CShader* shader) {
    // Starts behind `from`, which the caller has already matched, so a run is never empty and the
    // caller's loop always advances. Entries without a draw state do not break a run; DrawRun
    // skips them.
    std::uint32_t k = from + 1;
    for (; k < count; ++k) {
        const Entry& e = EntryAt(entries, count, reversed, k);
        if (PrimSetDrawStateOf(e) != nullptr && PrimSetShaderOf(scene, e) != shader) break;
    }
    return k;
}

template <class Entry, class Work>
void DrawRun(SPrimSetScene& scene, const Entry* entries, std::uint32_t count, bool reversed, std::uint32_t from,
             std::uint32_t to, Work& work, fzgl::CShader* shader) {
    for (std::uint32_t k = from; k < to; ++k) {
        const Entry& e = EntryAt(entries, count, reversed, k);
        if (PrimSetDrawStateOf(e) == nullptr) continue;
        SetupPrimitiveSetDraw(scene, e, work);
        DrawPrimitiveSet(e, work, scene.context, shader);
    }
}

} // namespace prim_set_list_detail

template <class Entry, class Work>
void DrawPrimitiveSetList(SPrimSetScene& scene, std::uint32_t count, const Entry* entries, Work& work, bool reversed) {
    using namespace prim_set_list_detail;
    if (scene.context == nullptr || entries == nullptr) return;
    scene.savedCullMode = scene.context->m_states.cullMode;
    std::uint32_t k = 0;
    while (k < count) {
        const Entry& entry = EntryAt(entries, count, reversed, k);
        if (PrimSetDrawStateOf(entry) == nullptr) {
            ++k;
            continue;
        }
        fzgl::CShader* shader = PrimSetShaderOf(scene, entry);
        const std::uint32_t end = RunEnd(scene, entries, count, reversed, k, shader);
        // Without a usable shader the whole run is skipped, not just its first entry.
        if (shader == nullptr || !SwitchCurrentShader(scene, shader)) {
            k = end;
            continue;
        }
        const std::uint32_t passes = shader->GetPassCount();
        // Bit clear: the passes are the outer loop. Three entries and two passes need two
        // BeginPass calls, but each entry is set up again in every pass.
        if ((shader->m_flags & 1u) == 0) {
            if (passes != 0) {
                if (shader->BeginPass(0)) {
                    DrawRun(scene, entries, count, reversed, k, end, work, shader);
                    shader->ResetPass();
                    for (std::uint32_t p = 1; p < passes && shader->BeginPass(p); ++p) {
                        DrawRun(scene, entries, count, reversed, k, end, work, shader);
                        shader->ResetPass();
                    }
                }
                // Also reached when the first BeginPass fails.
                shader->EndPass();
            }
        } else {
            // Bit set: each entry is set up once and goes through all its passes before the next
            // one, so the same three entries need six BeginPass calls.
            for (std::uint32_t i = k; i < end; ++i) {
                const Entry& e = EntryAt(entries, count, reversed, i);
                if (PrimSetDrawStateOf(e) == nullptr) continue;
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
