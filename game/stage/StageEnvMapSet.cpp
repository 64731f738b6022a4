/*
 * Keeps the stage's environment maps in one global set, with a selected map for each view, and
 * binds them and the stage pattern to shaders. Maps enter through StoreStageEnvMap, which holds a
 * reference on what it stores, and the binding functions look them up through the view's
 * selection. Switching a view to its alternate environment changes both the environment system
 * and, when asked, that selection. The set must be created before maps can be stored; without it,
 * lookups give null.
 */
#include "game/stage/StageEnvMapSet.h"

#include "engine/core/Resource.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/Shader.h"
#include "game/action/core/ActorDrawCoordinator.h"
#include "game/action/model/ModelRscManagers.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StagePatternMap.h"

namespace {

CStageEnvMapSet* g_stageEnvMaps = nullptr;

// The view's map, null past the views, the maps or without one.
const fzgl::CDX11TexContext* SelectedEnvMap(const CStageEnvMapSet* set, std::uint32_t view) {
    if (set == nullptr || view >= CStageEnvMapSet::kViews) return nullptr;
    // The selection is checked as well as the view, since it indexes the map array.
    const std::uint32_t map = set->selected[view];
    return map < CStageEnvMapSet::kMaps ? set->maps[map] : nullptr;
}

} // namespace

bool CreateStageEnvMapSet() {
    // A second call keeps the existing set with its maps and selections.
    if (g_stageEnvMaps == nullptr) g_stageEnvMaps = new CStageEnvMapSet;
    return g_stageEnvMaps != nullptr;
}

void DestroyStageEnvMapSet() {
    delete g_stageEnvMaps;
    // Cleared so that later lookups find no set and a new one can be created.
    g_stageEnvMaps = nullptr;
}

CStageEnvMapSet* GetStageEnvMapSet() { return g_stageEnvMaps; }

// Puts a map in a slot, or empties the slot when given null. The new reference is taken before the
// old one is released, because storing the context a slot already holds could otherwise free it
// midway. The entry count is kept beside the map and is 0 for an empty slot.
void StoreStageEnvMap(CStageEnvMapSet* set, fzgl::CDX11TexContext* textures, std::uint32_t index) {
    if (set == nullptr || index >= CStageEnvMapSet::kMaps) return;
    if (textures != nullptr) fzgl::AddRefLocked(textures);
    fzgl::CDX11TexContext* old = set->maps[index];
    set->maps[index] = textures;
    set->mapValues[index] = textures != nullptr ? textures->m_count : 0;
    if (old != nullptr) fzgl::ReleaseRefLocked(old);
}

void ReleaseStageEnvMaps(CStageEnvMapSet* set) {
    if (set == nullptr) return;
    for (std::uint32_t i = 0; i < CStageEnvMapSet::kMaps; ++i) StoreStageEnvMap(set, nullptr, i);
    // The next stage starts on its own map: a switch the last one flipped is forgotten.
    for (std::uint32_t v = 0; v < CStageEnvMapSet::kViews; ++v) set->selected[v] = set->saved[v] = 0;
}

// False means no bytes were given, and the slot then keeps its map. True does not promise a map:
// if no context comes out of the bytes, the slot is emptied. With an index past the maps nothing
// is stored and the new context is released again.
bool SetStageEnvMap(CStageEnvMapSet* set, const void* image, std::uint32_t size, std::uint32_t index) {
    if (image == nullptr || size == 0) return false;
    fzgl::CDX11TexContext* textures = CreateTexContextFromMemory(image, size);
    StoreStageEnvMap(set, textures, index);
    // The set holds its own reference now.
    if (textures != nullptr) fzgl::ReleaseRefLocked(textures);
    return true;
}

void BindStageEnvMapEntry(const CStageEnvMapSet* set, std::uint32_t view, fzgl::CShader* shader, std::uint32_t entry) {
    const fzgl::CDX11TexContext* map = SelectedEnvMap(set, view);
    if (shader == nullptr || map == nullptr) return;
    // With 4 entries a request for 9 binds entry 3. The zero test must stand first, as count - 1
    // would wrap to the largest unsigned value for an empty map.
    const std::uint32_t count = map->m_count;
    // Past the end the last entry; an empty map binds no texture but still the set.
    if (count != 0 && entry >= count - 1) entry = count - 1;
    const fzgl::S_TEXTURE_BINDING* texture = entry < count ? map->Slot(entry) : nullptr;
    shader->SetResource(CStageEnvMapSet::kStageMapResource, texture, const_cast<fzgl::CDX11TexContext*>(map));
}

void BindStageEnvMap(std::uint32_t view, fzgl::CShader* shader) {
    BindStageEnvMapEntry(g_stageEnvMaps, view, shader, 0);
}

void BindEnvironmentMap(std::uint32_t view, fzgl::CShader* shader) {
    fzgl::BindStageEnvMapTexture(SelectedEnvMap(g_stageEnvMaps, view), shader);
}

// The pointer is borrowed: no reference is added, so a caller that keeps it past a change of the
// maps needs its own.
const fzgl::CDX11TexContext* GetStageEnvMapEntry(std::uint32_t view) { return SelectedEnvMap(g_stageEnvMaps, view); }

void SetStageViewAlternateEnvironment(std::uint32_t view, bool alternate, bool swapEnvMap) {
    // 1. The view's other environment at once, its record recombined, and its
    // post-effect block handed on.
    if (CStageEnvSystem* env = GetStageEnvSystem(); env != nullptr && view < CStageEnvSystem::kViews) {
        // The immediate form comes first because the next line reads the view's combined record.
        // kPostEffect is a byte offset, divided by 4 to index words.
        env->SetOther(view, alternate ? 1 : 0, true);
        ApplyEnvironmentPostEffects(view, &env->GetViewRecord(view).env.words[SStageEnvParam::kPostEffect / 4]);
    }
    // 2. The map. The deferred renderer's re-apply of the view comes with its passes.
    CStageEnvMapSet* set = g_stageEnvMaps;
    if (!swapEnvMap || set == nullptr || view >= CStageEnvMapSet::kViews) return;
    if (alternate) {
        // The way back depends on this saved value, so switching on and off has to alternate:
        // switching on twice in a row would save the alternate map as the one to return to.
        set->saved[view] = set->selected[view];
        set->selected[view] = CStageEnvMapSet::kAlternateMap;
    } else {
        // Exchanges the two: with map 0 saved, the view returns to 0 and the alternate map becomes
        // the saved one.
        const std::uint32_t back = set->saved[view];
        set->saved[view] = set->selected[view];
        set->selected[view] = back;
    }
}

void BindStagePattern(fzgl::CShader* shader) {
    if (const StagePatternMap* pattern = GetStagePatternMap()) {
        pattern->Bind(shader, 1.0f, nullptr, 0);
        return;
    }
    // Without the stage's pattern the action system's own (white) one is bound.
    if (const CVeskActorDrawCoordinator* holder = GetActionPatternHolder()) holder->BindWhitePattern(shader);
}
// Has no white fallback, unlike BindStagePattern: without a stage pattern the shader is left as it
// was.
void BindStagePatternEx(fzgl::CShader* shader) {
    if (const StagePatternMap* pattern = GetStagePatternMap()) pattern->Bind(shader, 1.0f, nullptr, 0);
}
void BindStagePatternExValue(fzgl::CShader* shader, float value) {
    if (const StagePatternMap* pattern = GetStagePatternMap()) pattern->Bind(shader, value, nullptr, 0);
}
void BindStagePatternTextures(void* /*target*/) {}

// Fills all 16 values row by row in either case, and the result tells whether they come from a
// pattern. Without one the matrix is the identity, i % 5 == 0 picking the diagonal at 0, 5, 10 and
// 15.
bool GetStagePatternMatrix(float out[16]) {
    const StagePatternMap* pattern = GetStagePatternMap();
    for (std::uint32_t i = 0; i < 16; ++i)
        out[i] = pattern != nullptr ? pattern->worldToPattern.m[i / 4][i % 4] : (i % 5 == 0 ? 1.0f : 0.0f);
    return pattern != nullptr;
}
