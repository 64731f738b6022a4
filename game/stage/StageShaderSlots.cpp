/*
 * Makes a stage shader from bytes in memory by its kind, holds it in a slot, and binds or unbinds
 * the stage's environment map on it. Create looks the kind up in a table of creator functions and,
 * for some kinds, enters the shader with the action render manager; Release undoes both and
 * empties the slot for another Create. The kind stored by Create later decides how BindEnvMap and
 * UnbindMaps treat the shader, so it must match the class the creator made.
 */
#include "game/stage/StageShaderSlots.h"

#include "engine/core/Resource.h"
#include "engine/environment/GrassShader.h"
#include "engine/environment/PhysicallyBasedVegetationShaders.h"
#include "engine/environment/TerrainShader.h"
#include "engine/environment/TerrainShadowMapShader.h"
#include "engine/environment/TreeShader.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ConstantColorShader.h"
#include "engine/shader/GeneralShader.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/WaterShader.h"
#include "engine/shader/WriteDepthShader.h"
#include "game/action/core/ActionRenderManager.h"
#include "game/render/RenderManager.h"
#include "game/stage/StageEnvMapSet.h"
#include "game/stage/StagePatternMap.h"

#include <concepts>

namespace {

// The class's own parameter table, whether its getter answers a reference or a pointer.
template <class T>
const fzgl::CShaderConstantTable* TableOf() {
    // The test asks for exactly a const reference; a class whose getter has another return type,
    // or that has no such getter, takes the other branch.
    if constexpr (requires {
                      { T::ConstantTable() } -> std::same_as<const fzgl::CShaderConstantTable&>;
                  }) {
        return &T::ConstantTable();
    } else {
        return fzgl::ShaderConstantTableOf<T>();
    }
}

template <class T>
fzgl::CShader* MakeStageShader(const void* bytes, std::uint64_t size) {
    return MakeStageShaderFromLibrary<T>(bytes, size, TableOf<T>());
}

// The terrain's shadow-map form is made for the render manager's shadow mapper of the
// buffer being filled (the one the reflective maps are drawn with); without a render
// manager it has none and never begins.
fzgl::CShader* MakeTerrainShadowMapShader(const void* bytes, std::uint64_t size) {
    // The factory context must exist before this is called, otherwise the slot ends up with no
    // shader.
    if (bytes == nullptr || size == 0 || fzgl::GetShaderFactoryContext() == nullptr) return nullptr;
    const CRenderManager* render = CRenderManager::Get();
    fzgl::CShadowMapper* mapper = render != nullptr ? render->GetPlainShadowMapper(render->GetUpdateIndex()) : nullptr;
    return fzgl::CreateShadowMapShaderFromMemory<fzgl::CReflectiveTerrainShadowMapShader>(bytes, size, mapper, true, 0,
                                                                                         nullptr);
}

// 8 and 11 start without a creator: their classes sit above the stage's engine classes,
// and the environment's drawing registers them as it sets up.
StageShaderCreator g_creators[kStageShaderKinds] = {
    MakeStageShader<fzgl::CStandardShader>,
    MakeStageShader<fzgl::CGeneralShader>,
    nullptr,
    MakeStageShader<fzgl::CWriteDepthShader>,
    MakeStageShader<fzgl::CBlendMapTerrainShader>,
    nullptr,
    MakeStageShader<fzgl::CStreamWaterShader>,
    MakeStageShader<fzgl::CConstantColorShader>,
    nullptr,
    MakeStageShader<fzgl::CTreeShader>,
    MakeStageShader<fzgl::CGrassShader>,
    nullptr,
    MakeStageShader<fzgl::CPhysicallyBasedBlendMapTerrainShader>,
    MakeTerrainShadowMapShader,
    MakeStageShader<fzgl::CPhysicallyBasedStandardShader>,
    MakeStageShader<fzgl::CPhysicallyBasedTreeShader>,
    MakeStageShader<fzgl::CPhysicallyBasedGrassShader>,
};

bool InKinds(std::int32_t kind) { return kind >= 0 && kind < kStageShaderKinds; }

// The kinds that always take the stage's map, whatever their accessories.
bool AlwaysTakesEnvMap(std::int32_t kind) {
    // For these kinds the accessory lookup is skipped, both when binding and when unbinding.
    return kind == kStageShaderStreamWater || kind == kStageShaderOcean || kind == kStageShaderPbTerrain ||
           kind == kStageShaderPbStandard || kind == kStageShaderPbTree || kind == kStageShaderPbGrass;
}

// Null when there is no set, when the view is out of range, or when the view's selection is not a
// valid map index.
const fzgl::CDX11TexContext* SelectedMap(std::uint32_t view) {
    const CStageEnvMapSet* set = GetStageEnvMapSet();
    if (set == nullptr || view >= CStageEnvMapSet::kViews) return nullptr;
    const std::uint32_t map = set->selected[view];
    return map < CStageEnvMapSet::kMaps ? set->maps[map] : nullptr;
}

// The physically based class's own binding: the ambient map and specular map 0.
template <class T>
void BindPhysicallyBased(const fzgl::CDX11TexContext* map, fzgl::CShader* shader) {
    // The cast to T is unchecked: the caller picks T from the slot's kind.
    fzgl::BindStageEnvMapTexture(map, shader);
    fzgl::BindStageEnvMapSpecular(map, static_cast<T*>(shader));
}
template <class T>
void UnbindPhysicallyBased(fzgl::CShader* shader) {
    // Clears the ambient resource and specular texture 0, so the shader no longer refers to a map
    // that may be released.
    shader->SetResource(fzgl::kPbAmbientMapResource, nullptr, nullptr);
    (void)static_cast<T*>(shader)->SetTexture(0, nullptr, nullptr, 0.0f);
}

} // namespace

void RegisterStageShaderCreator(std::int32_t kind, StageShaderCreator creator) {
    // A new creator replaces the old one for later Create calls; slots already filled keep their
    // shader. Kinds outside the table are ignored.
    if (InKinds(kind)) g_creators[kind] = creator;
}

StageShaderCreator GetStageShaderCreator(std::int32_t kind) { return InKinds(kind) ? g_creators[kind] : nullptr; }

// Tells which kinds are entered in the render manager's table. It says nothing about whether the
// kind has a creator.
bool IsStageShaderKindRegistered(std::int32_t kind) {
    switch (kind) {
    case kStageShaderStandard:
    case kStageShaderGeneral:
    case kStageShaderNull:
    case kStageShaderStreamWater:
    case kStageShaderConstantColor:
    case kStageShaderTree:
    case kStageShaderPbStandard:
    case kStageShaderPbTree: return true;
    default: return false;
    }
}

bool StageShaderSlot::Create(const void* bytes, std::uint64_t size, std::int32_t newKind, std::uint32_t newId) {
    // A slot holding a shader refuses a new one, so the old reference is not lost; Release must
    // come first.
    if (shader != nullptr) return false;
    kind = newKind;
    shaderId = newId;
    if (const StageShaderCreator creator = GetStageShaderCreator(newKind)) shader = creator(bytes, size);
    if (IsStageShaderKindRegistered(newKind)) {
        IActionRenderManager* render = GetActionRenderManager();
        tableHandle = render != nullptr ? render->RegisterShader(newId, shader) : kNoHandle;
    }
    // True means the slot accepted the kind and id, not that a shader exists: without a creator,
    // or when the creator fails, shader stays null and the bind and unbind calls return at once.
    return true;
}

void StageShaderSlot::BindEnvMap(std::uint32_t view, std::uint32_t frame) {
    const CStageEnvMapSet* set = GetStageEnvMapSet();
    if (set == nullptr || shader == nullptr) return;
    if (!AlwaysTakesEnvMap(kind) && shader->FindAccessory("EnvMap") == nullptr) return;
    const fzgl::CDX11TexContext* map = SelectedMap(view);
    // The physically based kinds are passed the map even when it is null, while the default case
    // returns early and leaves slot 6 as it was.
    switch (kind) {
    case kStageShaderPbTerrain: BindPhysicallyBased<fzgl::CPhysicallyBasedBlendMapTerrainShader>(map, shader); break;
    case kStageShaderPbStandard: BindPhysicallyBased<fzgl::CPhysicallyBasedStandardShader>(map, shader); break;
    case kStageShaderPbTree: BindPhysicallyBased<fzgl::CPhysicallyBasedTreeShader>(map, shader); break;
    case kStageShaderPbGrass: BindPhysicallyBased<fzgl::CPhysicallyBasedGrassShader>(map, shader); break;
    default: {
        // The stream water and every other kind read the map's frame from slot 6; a
        // frame past the map binds nothing there.
        if (map == nullptr) return;
        const std::uint32_t count = map->m_count;
        // The frame is clamped to the last image: with 4 images, frame 2 gives entry 2 and frame 9
        // gives entry 3. Zero is handled apart because count - 1 would wrap to a huge unsigned
        // value.
        const std::uint32_t entry = count == 0 ? 0 : (frame < count - 1 ? frame : count - 1);
        shader->SetResource(CStageEnvMapSet::kStageMapResource, map->Slot(entry),
                            const_cast<fzgl::CDX11TexContext*>(map));
        break;
    }
    }
}

void StageShaderSlot::UnbindMaps() {
    if (shader == nullptr) return;
    // The same condition as in BindEnvMap, but without asking for the map set, so unbinding still
    // works after the set is gone.
    if (AlwaysTakesEnvMap(kind) || shader->FindAccessory("EnvMap") != nullptr) {
        switch (kind) {
        case kStageShaderPbTerrain: UnbindPhysicallyBased<fzgl::CPhysicallyBasedBlendMapTerrainShader>(shader); break;
        case kStageShaderPbStandard: UnbindPhysicallyBased<fzgl::CPhysicallyBasedStandardShader>(shader); break;
        case kStageShaderPbTree: UnbindPhysicallyBased<fzgl::CPhysicallyBasedTreeShader>(shader); break;
        case kStageShaderPbGrass: UnbindPhysicallyBased<fzgl::CPhysicallyBasedGrassShader>(shader); break;
        default: shader->SetResource(CStageEnvMapSet::kStageMapResource, nullptr, nullptr); break;
        }
    }
    // Tested apart from the environment map, since a shader of any kind may have this accessory.
    if (shader->FindAccessory("PatternMap") != nullptr)
        shader->SetResource(StagePatternMap::kTextureResource, nullptr, nullptr);
}

void StageShaderSlot::Release() {
    // The table entry is dropped while the slot still holds its reference to the shader. Resetting
    // the handle, and the pointer below, makes a second Release harmless.
    if (tableHandle != kNoHandle) {
        if (IActionRenderManager* render = GetActionRenderManager()) render->UnregisterShader(tableHandle);
        tableHandle = kNoHandle;
    }
    if (shader != nullptr) fzgl::ReleaseRefLocked(shader);
    shader = nullptr;
    kind = kNoKind;
    shaderId = kNoShaderId;
}
