/*
 * Owns what the deferred passes share: the G-buffer and light surfaces, two figures, the pattern
 * textures, the rim-lighting table and the array of pass shaders. Constant tables drive most of
 * the work: one says what a pass shader is and takes, the other which pass shaders a scene slot
 * uses. Initialize makes the surfaces and CreateResources loads the pattern textures; ApplyView
 * then binds the stage's maps and these objects to the pass shaders, and ReleaseViewBindings takes
 * them off again. BeginGBuffer puts the G-buffer shaders into the scene's slots and pushes the
 * targets, which the caller has to pop. Pass shaders are stored from outside through
 * StorePassShader, and an empty entry is skipped by the loops that bind to them.
 */
#include "game/render/DeferredRenderingBase.h"

#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/System.h"
#include "engine/environment/PhysicallyBasedVegetationShaders.h"
#include "engine/graphics/Figure.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "engine/model/Scene.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/action/core/ActionStage.h"
#include "game/battle/BattleSetting.h"
#include "game/main/DataArchive.h"
#include "game/main/ExhibitionManager.h"
#include "game/render/LightPassShader.h"
#include "game/render/RainShader.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "source/system/GraphicsLock.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"

namespace {

using Row = CDeferredRenderingBase::SPassShaderRow;
using Slot = CDeferredRenderingBase::SSceneSlotRow;

// What each pass shader is: its kind (the class the renderer builds) and whether it takes
// the stage's projected texture with the pattern value (P) or the view's environment map (E).
constexpr Row kPassShaderRows[CDeferredRenderingBase::kPassShaders] = {
    // 0-7: 8 P, 9 P
    {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {9, 1, 0}, {9, 1, 0}, {9, 1, 0}, {9, 1, 0},
    // 8-27: 8 P
    {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0},
    {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0},
    // 28-31: 9 P; 32 the hair; 33 the eye's translucence; 34-38: 8 P
    {9, 1, 0}, {9, 1, 0}, {9, 1, 0}, {9, 1, 0}, {14, 1, 0}, {5, 1, 0},
    {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0}, {8, 1, 0},
    // 39-45: 8; 46-47: 8 P
    {8, 0, 0}, {8, 0, 0}, {8, 0, 0}, {8, 0, 0}, {8, 0, 0}, {8, 0, 0}, {8, 0, 0}, {8, 1, 0}, {8, 1, 0},
    // 48-53: the trees (12), P but 50-51; 54-55 the grass (13) P
    {12, 1, 0}, {12, 1, 0}, {12, 0, 0}, {12, 0, 0}, {12, 1, 0}, {12, 1, 0}, {13, 1, 0}, {13, 1, 0},
    // 56 rain (E), 57 light pass, 58 decals, 59 G-buffer edit, 60 snow, 61 ripple
    {7, 0, 1}, {6, 0, 0}, {19, 0, 0}, {20, 0, 0}, {22, 0, 0}, {23, 0, 0},
    // 62-65 deferred shading, 66 indirect, 67-68 cluster counts, 69 ambient occlusion
    {16, 0, 0}, {16, 0, 0}, {16, 0, 0}, {16, 0, 0}, {17, 0, 0}, {18, 0, 0}, {21, 0, 0}, {24, 0, 0},
    // 70-71 reflection and merge, 72-73 volume injection and propagation
    {25, 0, 0}, {26, 0, 0}, {27, 0, 0}, {28, 0, 0},
    // 74-76 reflective shadow maps, 77 the grass's reflective shadow map
    {29, 0, 0}, {29, 0, 0}, {29, 0, 0}, {13, 0, 0},
};

// One row per scene shader slot: its G-buffer shader and its reflective-shadow-map shader.
struct SSlotRange {
    // Both ends are inclusive, so a single slot is written with first equal to last.
    std::uint16_t first, last;
    std::int32_t gbuffer, reflective;
};
// Slots a, a+1 take the first index and a+2 the second; the ranges that follow list
// single indices.
struct STriple {
    // `reflective` applies to all three slots of the triple; just the G-buffer index differs
    // between the pair and the third.
    std::uint16_t first;
    std::int32_t pair, third, reflective;
};
// Covers slots 0 to 83 in steps of three. {9, 30, 31, 75} gives slots 9 and 10 G-buffer shader 30,
// slot 11 shader 31, and all three reflective shader 75.
constexpr STriple kTriples[] = {
    {0, 4, 5, 74},    {3, 28, 29, 74},  {6, 6, 7, 75},    {9, 30, 31, 75},  {12, 22, 23, 74}, {15, 22, 23, 74},
    {18, 2, 3, 75},   {21, 14, 15, 75}, {24, 14, 15, 75}, {27, 0, 1, 74},   {30, 8, 9, 74},   {33, 10, 11, 74},
    {36, 10, 11, 74}, {39, 16, 17, 74}, {42, 16, 17, 74}, {45, 8, 9, 74},   {48, 8, 9, 74},   {51, 10, 11, 74},
    {54, 10, 11, 74}, {57, 24, 25, 74}, {60, 12, 13, 74}, {63, 18, 19, 74}, {66, 18, 19, 74}, {69, 18, 19, 74},
    {72, 18, 19, 74}, {75, 20, 21, 74}, {78, 20, 21, 74}, {81, 26, 27, 74},
};
// Covers slots 84 to 137 without a gap. Index 78 is one past the last pass shader and means that
// the pass leaves the slot alone: {84, 86, 32, 78} has a G-buffer shader and no reflective one,
// {129, 130, 78, 74} the reverse, and {128, 128, 78, 78} neither.
constexpr SSlotRange kRanges[] = {
    {84, 86, 32, 78},   {87, 89, 33, 78},   {90, 90, 28, 74},   {91, 91, 35, 74},   {92, 93, 34, 74},
    {94, 95, 36, 74},   {96, 97, 43, 74},   {98, 101, 41, 74},  {102, 105, 43, 74}, {106, 107, 37, 75},
    {108, 109, 38, 75}, {110, 111, 49, 76}, {112, 113, 39, 74}, {114, 115, 40, 74}, {116, 117, 44, 74},
    {118, 121, 45, 74}, {122, 123, 51, 76}, {124, 125, 46, 74}, {126, 127, 53, 76}, {128, 128, 78, 78},
    {129, 130, 78, 74}, {131, 132, 78, 75}, {133, 134, 78, 76}, {135, 137, 78, 78},
};

// Expands the two compact tables into one row per slot at compile time, so a lookup while drawing
// is a plain array read. Rows start as {0, 0}, which names pass shader 0 and not "leave alone"; a
// new slot therefore needs an entry in one of the tables.
struct SSlotMap {
    Slot rows[CDeferredRenderingBase::kSceneSlots];
    constexpr SSlotMap() : rows() {
        for (const STriple& t : kTriples) {
            rows[t.first] = {t.pair, t.reflective};
            rows[t.first + 1] = {t.pair, t.reflective};
            rows[t.first + 2] = {t.third, t.reflective};
        }
        // Runs after the triples, so a range that overlapped one would replace its rows.
        for (const SSlotRange& r : kRanges)
            for (std::uint32_t s = r.first; s <= r.last; ++s) rows[s] = {r.gbuffer, r.reflective};
    }
};
// Being constexpr, a table entry that wrote past kSceneSlots would stop the build instead of
// corrupting memory.
constexpr SSlotMap kSlotMap{};

// The low 11 bits of a texture's sampler word hold its sampling state; the renderer's
// surfaces start from none of it.
constexpr std::uint16_t kSamplerStateBits = 0x07FF;
// Format codes for CreateRenderTexture: G-buffer surfaces 0 to 3 use the first, the later ones and
// the light surfaces the second.
constexpr std::uint32_t kPresentationColourCode = 0;
constexpr std::uint32_t kHalfFloatCode = 3;

// Bits 11 and up of the word are kept: 0x12FFF becomes 0x12800. Null is accepted, so the result of
// a failed creation can be passed in directly.
void ClearSamplerBits(fzgl::CDX11Texture* texture) {
    if (texture != nullptr) texture->m_binding.m_samplerWord &= ~static_cast<std::uint64_t>(kSamplerStateBits);
}

// Takes the pointer by reference and nulls it, so releasing twice does nothing the second time.
// Terminate depends on this, since both Initialize and the destructor run it whatever state the
// object is in.
template <class T>
void ReleaseHeld(T*& object) {
    if (object != nullptr) fzgl::ReleaseRefLocked(object);
    object = nullptr;
}

// Null without a view manager; the functions that set scene slots then skip that step.
fzgl::CScene* ViewScene() {
    const CViewManager* views = CViewManager::Get();
    return views != nullptr ? views->GetScene() : nullptr;
}

// The view's environment-map entry as a physically based pass shader's ambient map and
// its first specular map, through the operations of the shader's own class.
template <class T>
void BindPassEnvMapEntry(const fzgl::CDX11TexContext* entry, fzgl::CShader* shader) {
    fzgl::BindStageEnvMapTexture(entry, shader);
    fzgl::BindStageEnvMapSpecular(entry, static_cast<T*>(shader));
}

// Undoes BindPassEnvMapEntry: the ambient map by its resource number and the specular map at index
// 0. T must be the shader's real class, because SetTexture is reached through an unchecked cast.
template <class T>
void UnbindPassEnvMapEntry(fzgl::CShader* shader) {
    shader->SetResource(fzgl::kPbAmbientMapResource, nullptr, nullptr);
    (void)static_cast<T*>(shader)->SetTexture(0, nullptr, nullptr, 0.0f);
}

// The stage's projected-texture set to the light pass: its second texture when the set
// holds other than exactly one, else its only one; nothing without a set.
void BindStageLightPassTexture(const IActionStage& stage, fzgl::CShader* shader) {
    fzgl::CDX11TexContext* set = stage.GetStageProjectedTextures();
    if (set == nullptr) return;
    BindLightPassStageTexture(static_cast<CLightPassShader*>(shader), set, set->m_count != 1 ? 1 : 0);
}

void SetSceneSlot(fzgl::CScene* scene, std::uint32_t slot, fzgl::CShader* shader) { scene->SetOverrideShader(slot, shader); }

// Decides whether a shader may be cast to the standard material class: 9 and 14 pass, 12 and 13 do
// not. A kind admitted here must derive from CPhysicallyBasedStandardShader, or the binding and
// unbinding casts become invalid.
bool IsMaterialKind(std::int32_t kind) { return (kind >= 8 && kind <= 11) || kind == 14; }

} // namespace

// An index past the end is answered with the last row, so the reference is valid for any input;
// callers that must tell a bad index apart have to test it themselves.
const CDeferredRenderingBase::SPassShaderRow& CDeferredRenderingBase::PassShaderRow(std::uint32_t index) {
    return kPassShaderRows[index < kPassShaders ? index : kPassShaders - 1];
}

const CDeferredRenderingBase::SSceneSlotRow& CDeferredRenderingBase::SceneSlotRow(std::uint32_t slot) {
    return kSlotMap.rows[slot < kSceneSlots ? slot : kSceneSlots - 1];
}

// Virtual dispatch no longer reaches a derived class here, so a derived Terminate has to be run
// before destruction begins. This Terminate leaves the pass shaders alone; ReleasePassShaders is a
// separate call.
CDeferredRenderingBase::~CDeferredRenderingBase() { CDeferredRenderingBase::Terminate(); }

// Starting with Terminate makes the call repeatable: a renderer can be initialised again at a new
// screen size without holding two sets of objects. The flag has no effect at this level. Without a
// system allocator the rim table and the figures stay null, but the surfaces are still attempted.
void CDeferredRenderingBase::Initialize(bool) {
    Terminate();
    fzgl::IMemoryAllocator* allocator = fzgl::GetSystem() != nullptr ? fzgl::GetSystem()->m_allocator : nullptr;
    if (m_rimLightingParameter == nullptr && allocator != nullptr) {
        // Also installed as the default of the rim-lighting accessory, so shaders reach this table
        // without being handed it. Entry 0 starts as all zeros.
        m_rimLightingParameter = fzgl::CIndexedRimLightingParameter::Create(allocator);
        fzgl::CIndexedRimLightingAccessory::SetDefaultParameter(m_rimLightingParameter);
        if (m_rimLightingParameter != nullptr) {
            const float none[4] = {0, 0, 0, 0};
            m_rimLightingParameter->SetRimColor(0, none);
        }
    }
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance(); device != nullptr && allocator) {
        // The figures are created on the device, so the graphics lock is held around both.
        LockGraphics();
        m_planeFigure = fzgl::CFigurePlane::Create(device, allocator, 0xFF000000u, 2.0f, 2.0f, allocator);
        m_sphereFigure = fzgl::CFigureSphere::Create(device, allocator, 0xFFFFFFFFu, 1.0f, 8, 8, allocator);
        UnlockGraphics();
    }
    CreateSurfaces();
    fzgl::ResetGBufferOptions(0);
    fzgl::ResetGBufferOptions(kGBufferSurfaces);
}

// Can be called on an object that was never initialised or is already terminated, since each
// release tolerates null. The pattern textures go first, then the figures, the surfaces and the
// rim table.
void CDeferredRenderingBase::Terminate() {
    ReleaseResources();
    fzgl::ResetGBufferOptions(0);
    ReleaseHeld(m_sphereFigure);
    ReleaseHeld(m_planeFigure);
    ReleaseSurfaces();
    // The default is withdrawn only if this object still has its table, so a repeated Terminate
    // does not disturb a default installed later by another instance.
    if (m_rimLightingParameter != nullptr) {
        ReleaseHeld(m_rimLightingParameter);
        fzgl::CIndexedRimLightingAccessory::SetDefaultParameter(nullptr);
    }
}

// The resolution is read at the moment of the call; surfaces made earlier do not follow a later
// change and have to be made again.
void CDeferredRenderingBase::CreateSurfaces() { CreateSurfacesSized(GetResolutionWidth(), GetResolutionHeight()); }

// The surface members are overwritten without a release, so earlier surfaces must be gone by now,
// as Initialize ensures through Terminate. Without a device, or with a zero width or height,
// nothing is made and BeginGBuffer will answer false.
void CDeferredRenderingBase::CreateSurfacesSized(std::uint32_t width, std::uint32_t height) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr || width == 0 || height == 0) return;
    LockGraphics();
    for (std::uint32_t i = 0; i < kGBufferSurfaces; ++i) {
        const bool gamma = IsGammaSurface(i);
        m_gbufferSurfaces[i] =
            device->CreateRenderTexture(width, height, 1, i < 4 ? kPresentationColourCode : kHalfFloatCode, 0, gamma);
        // One failed surface does not stop the others; its entry stays null and BeginGBuffer
        // refuses to start because of it.
        if (m_gbufferSurfaces[i] == nullptr) continue;
        m_gbufferSurfaces[i]->SelectColorSpaceView(gamma ? 1 : 0);
        ClearSamplerBits(m_gbufferSurfaces[i]);
    }
    UnlockGraphics();
    LockGraphics();
    for (fzgl::CDX11Texture*& light : m_lightSurfaces) {
        light = device->CreateRenderTexture(width, height, 1, kHalfFloatCode, 0, 0);
        ClearSamplerBits(light);
    }
    UnlockGraphics();
    // The device's own depth texture, borrowed and not created here: ReleaseSurfaces merely
    // forgets it. Clearing the sampler bits therefore changes the device's object itself.
    m_depthSurface = device->DepthTexture();
    ClearSamplerBits(m_depthSurface);
}

// The test `i-- > 0` compares before it decrements, so the unsigned index visits the last surface
// down to 0 and the loop ends without using a wrapped value.
void CDeferredRenderingBase::ReleaseSurfaces() {
    m_depthSurface = nullptr;
    for (std::uint32_t i = kLightSurfaces; i-- > 0;) ReleaseHeld(m_lightSurfaces[i]);
    for (std::uint32_t i = kGBufferSurfaces; i-- > 0;) ReleaseHeld(m_gbufferSurfaces[i]);
}

// False means that the pattern file is empty, absent or unreadable, and in that case the textures
// already held are kept. True says that the file was read; m_patternTextures can still be null if
// there was no device or the texture could not be built.
bool CDeferredRenderingBase::CreateResources() {
    const std::uint32_t size = GetArchiveFileSize(kPatternFileId);
    void* data = size != 0 ? ReadArchiveFile(kPatternFileId, nullptr, 0, 0, nullptr) : nullptr;
    if (data == nullptr) return false;
    ReleaseHeld(m_patternTextures);
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) {
        fzgl::CByteArrayInputStream stream;
        if (stream.Attach(data, 0, size)) {
            LockGraphics();
            m_patternTextures = device->CreateTextureFromStream(&stream);
            UnlockGraphics();
        }
    }
    // The stream reads from this block, so it is freed after the texture has been created and the
    // stream has gone out of scope.
    SystemHeapFree(data);
    return true;
}

void CDeferredRenderingBase::ReleaseResources() { ReleaseHeld(m_patternTextures); }

// Walks the pass shaders once and lets the table row decide what each receives. The surfaces and
// pattern textures are handed over as they are now, so a later Initialize or CreateResources has
// no effect on the shaders until this runs again.
void CDeferredRenderingBase::ApplyView(std::uint32_t view) {
    const IActionStage& stage = GetActionStage();
    const fzgl::CDX11TexContext* entry = stage.GetStageEnvMapEntry(view);
    for (std::uint32_t i = 0; i < kPassShaders; ++i) {
        fzgl::CShader* shader = m_passShaders[i];
        if (shader == nullptr) continue;
        const SPassShaderRow& row = kPassShaderRows[i];
        // Kinds 8-11 and 14 are built on the standard material (the anisotropic one and
        // the hair derive from it); the trees and the grass have their own forms.
        if (IsMaterialKind(row.kind)) BindPassEnvMapEntry<fzgl::CPhysicallyBasedStandardShader>(entry, shader);
        else if (row.kind == 12) BindPassEnvMapEntry<fzgl::CPhysicallyBasedTreeShader>(entry, shader);
        else if (row.kind == 13) BindPassEnvMapEntry<fzgl::CPhysicallyBasedGrassShader>(entry, shader);
        if (row.takesEnvironmentMap) stage.BindStageEnvMap(view, shader);
        if (row.takesStageProjection) stage.BindStageProjectedTexture(shader);
        // The casts to the light-pass and rain classes are justified by position alone: whoever
        // fills the array must put those classes at kLightPass and kRainPass.
        if (i == kLightPass) BindStageLightPassTexture(stage, shader);
        if (i == kRainPass) {
            fzgl::S_TEXTURE_BINDING* depth = m_depthSurface != nullptr ? &m_depthSurface->m_binding : nullptr;
            // The rain pass reads the scene's depth at 128 and G-buffer surface 1 at 129. A
            // surface that is missing binds null for both texture and owner.
            shader->SetResource(128, depth, m_depthSurface);
            auto* rain = static_cast<CRainShader*>(shader);
            rain->m_alternativeFormat = 111;
            fzgl::CDX11Texture* normals = m_gbufferSurfaces[1];
            shader->SetResource(129, normals != nullptr ? &normals->m_binding : nullptr, normals);
            rain->m_patternFrames = m_patternTextures;
        }
    }
}

// Mirrors ApplyView row by row with the same conditions, so a binding added there needs its
// release here. Resource 6 is the environment map, 7 the projected texture and 135 the light
// pass's stage texture.
void CDeferredRenderingBase::ReleaseViewBindings() {
    for (std::uint32_t i = 0; i < kPassShaders; ++i) {
        fzgl::CShader* shader = m_passShaders[i];
        if (shader == nullptr) continue;
        const SPassShaderRow& row = kPassShaderRows[i];
        // The environment-map entry goes from both places it was bound to, so the stage's
        // maps are not held past the view.
        if (IsMaterialKind(row.kind)) UnbindPassEnvMapEntry<fzgl::CPhysicallyBasedStandardShader>(shader);
        else if (row.kind == 12) UnbindPassEnvMapEntry<fzgl::CPhysicallyBasedTreeShader>(shader);
        else if (row.kind == 13) UnbindPassEnvMapEntry<fzgl::CPhysicallyBasedGrassShader>(shader);
        if (row.takesEnvironmentMap) shader->SetResource(6, nullptr, nullptr);
        if (row.takesStageProjection) shader->SetResource(7, nullptr, nullptr);
        if (i == kLightPass) shader->SetResource(135, nullptr, nullptr);
        if (i == kRainPass) {
            // Clears the four resources 128 to 131, a wider range than the two that ApplyView
            // binds.
            for (std::uint32_t id = 128; id <= 131; ++id) shader->SetResource(id, nullptr, nullptr);
            shader->SetResource(6, nullptr, nullptr);
        }
    }
    // The pass shaders also leave the scene's slots, so drawing outside the deferred passes does
    // not go on using them.
    ClearSceneSlots();
}

// Sets the occlusion scale to the neutral 1. A shader without the "AmbientOcc" accessory is passed
// over.
void CDeferredRenderingBase::BindAmbientOcclusion(fzgl::CShader* shader) {
    if (shader == nullptr || shader->FindAccessory("AmbientOcc") == nullptr) return;
    const float one = 1.0f;
    shader->SetConstantByName("fOccScaler", fzgl::kShaderFloat, 1, &one);
}

void CDeferredRenderingBase::ApplyTreeParameters(const void* source) {
    // The stage's tree parameter record reaches the tree shaders when the stage's tree set
    // hands one over (a named slot until then): nothing to write without it.
    (void)source;
}

// Goes by the same table flag as the projected texture, so a shader gets "fPtn" exactly when it is
// one that takes that texture: tree shader 48 is written, tree shader 50 is not.
void CDeferredRenderingBase::SetPattern(float value) {
    for (std::uint32_t i = 0; i < kPassShaders; ++i) {
        fzgl::CShader* shader = m_passShaders[i];
        if (shader == nullptr || !kPassShaderRows[i].takesStageProjection) continue;
        shader->SetConstantByName("fPtn", fzgl::kShaderFloat, 1, &value);
    }
}

void CDeferredRenderingBase::BindPatternMaps(std::uint32_t view) {
    (void)view;
    for (std::uint32_t i = 0; i < kPassShaders; ++i) {
        fzgl::CShader* shader = m_passShaders[i];
        if (shader == nullptr || shader->FindAccessory("PatternMap") == nullptr) continue;
        // The render manager's pattern values (the first for most, the second for the
        // occlusion shaders and the hair) are its frame content's: a named slot until it
        // carries them. The occlusion scale is there already.
        if (shader->FindAccessory("AmbientOcc") != nullptr || i == kHairPass) {
            // Affects shaders that have "PatternMap" together with "AmbientOcc", and the hair if
            // it has "PatternMap". With the battle flag set, their "fPtn" becomes 0, which
            // replaces a value written earlier by SetPattern.
            if (m_frameSource != nullptr) (void)m_frameSource->BindOcclusionScale(shader);
            if (TestBattleSettingFlags(0x40000000ull)) {
                const float zero = 0.0f;
                shader->SetConstantByName("fPtn", fzgl::kShaderFloat, 1, &zero);
            }
        }
    }
}

// Checks and collects the targets, sets the draw states, fills the scene's slots and pushes the
// targets last. False means nothing was pushed, so the caller must neither draw G-buffer content
// nor pop.
bool CDeferredRenderingBase::BeginGBuffer(std::uint32_t view) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return false;
    // A surface the device could not make would be read as a target: the pass does not
    // start and the callers leave the view's G-buffer content out.
    fzgl::CDX11Surface* targets[kGBufferSurfaces] = {};
    for (std::uint32_t i = 0; i < kGBufferSurfaces; ++i) {
        if (m_gbufferSurfaces[i] == nullptr || m_gbufferSurfaces[i]->m_surfaces == nullptr) return false;
        targets[i] = m_gbufferSurfaces[i]->m_surfaces;
        fzgl::RecordColorWrite(device, i, 7, true);
        // Blending is off for each target because the surfaces hold material data: a new pixel has
        // to replace the old one, not mix with it.
        fzgl::RecordBlendEnable(device, i, false);
    }
    fzgl::RecordAlphaTest(device, false);
    fzgl::RecordDepthWrite(device, true);
    fzgl::RecordDepthTest(device, true);
    if (fzgl::CScene* scene = ViewScene()) {
        for (std::uint32_t s = 0; s < kSceneSlots; ++s) {
            const std::int32_t index = kSlotMap.rows[s].gbuffer;
            // The comparison also guards the array read, since index 78 lies past the last pass
            // shader. A slot left alone keeps whatever override it already has.
            if (index < kLeaveSlot) SetSceneSlot(scene, s, m_passShaders[index]);
        }
    }
    BindPatternMaps(view);
    // The depth surface of the target set in use is carried over, so the G-buffer is tested
    // against and written into the depth already there. With no current entry the push gets a null
    // depth.
    const fzgl::S_RENDER_TARGET_ENTRY* current = device->CurrentEntry();
    fzgl::CDX11Surface* depth = current != nullptr ? current->depth : nullptr;
    // The condition groups as (view 0 or exhibition) ? 63 : 48. View 0 and the exhibition pass all
    // six low bits of the clear mask; another view passes bits 4 and 5 alone, 63 - 15 = 48.
    const std::uint8_t clear = view == 0 || CExhibitionManager::IsDrawing() ? 63 : 48;
    const bool pushed = device->PushRenderTargetsWithDepth(targets, depth, kGBufferSurfaces, 1, clear, 0, 1.0f, 0);
    // Follows the push so that the view's own viewport is the last one set before drawing.
    if (m_frameSource != nullptr) m_frameSource->ApplyFrameViewport(view);
    if (pushed) ++m_gbufferPassesBegun;
    return pushed;
}

void CDeferredRenderingBase::RenderLighting(std::uint32_t) {}

bool CDeferredRenderingBase::IsGammaSurface(std::uint32_t) const { return false; }

// Writes into the same override slots as BeginGBuffer, so whichever ran last decides a slot. A
// slot with index 78 here keeps its earlier shader: slot 84 still holds G-buffer shader 32 if
// BeginGBuffer ran before.
void CDeferredRenderingBase::BindReflectiveShadowMapShaders() {
    fzgl::CScene* scene = ViewScene();
    if (scene == nullptr) return;
    for (std::uint32_t s = 0; s < kSceneSlots; ++s) {
        const std::int32_t index = kSlotMap.rows[s].reflectiveShadowMap;
        if (index < kLeaveSlot) SetSceneSlot(scene, s, m_passShaders[index]);
    }
}

// Takes over the caller's reference without adding one, and releases the shader that was there.
// Passing the pointer already stored therefore needs a second reference of its own. Null empties
// the entry; an index past the end is ignored and the reference stays with the caller.
void CDeferredRenderingBase::StorePassShader(std::uint32_t i, fzgl::CShader* shader) {
    if (i >= kPassShaders) return;
    if (m_passShaders[i] != nullptr) m_passShaders[i]->Release();
    m_passShaders[i] = shader;
}

// Entries are nulled as they are released, so the binding loops skip them until new shaders are
// stored.
void CDeferredRenderingBase::ReleasePassShaders() {
    for (fzgl::CShader*& shader : m_passShaders) {
        if (shader != nullptr) shader->Release();
        shader = nullptr;
    }
}

// Resets every slot, including those the passes leave alone, so an override put there by other
// code is lost as well.
void CDeferredRenderingBase::ClearSceneSlots() {
    fzgl::CScene* scene = ViewScene();
    if (scene == nullptr) return;
    for (std::uint32_t s = 0; s < kSceneSlots; ++s) SetSceneSlot(scene, s, nullptr);
}

// When switching off, the other three arguments are ignored and the write mask returns to 255, so
// later passes can write stencil again.
void SetStencilTest(bool enable, std::uint32_t function, std::uint32_t reference, std::uint32_t readMask) {
    fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    if (device == nullptr) return;
    if (!enable) {
        fzgl::RecordStencilTest(device, false);
        fzgl::RecordStencilWriteMask(device, 255);
        return;
    }
    fzgl::RecordStencilTest(device, true);
    // With a write mask of 0 the test can read the stencil but not change it, so the marks it
    // compares against survive for the passes that follow.
    fzgl::RecordStencilWriteMask(device, 0);
    fzgl::RecordStencilFunc(device, function, reference, readMask);
    fzgl::RecordStencilOps(device, 0, 0, 0);
}
