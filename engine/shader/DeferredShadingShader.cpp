/*
 * Prepares draws that read G-buffer layers and depth: shaders that edit the G-buffer (snow cover,
 * ripples, decals) and the one that shades from it. SetResource keeps the textures a class knows,
 * each with a reference on its holder, and passes other ids to the base class. Begin resets the
 * pending slots; Apply then places the held textures in the slots of their resource ids, derives
 * matrices from the current view camera and ends in the base class's Apply. The edit shaders add
 * their own textures and constants first and leave the rest to the shared edit Apply. Matrix
 * constants are bound to members of the shader object, so Setup must run before Apply can fill
 * them.
 */
#include "engine/shader/DeferredShadingShader.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/math/MathMatrix.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// The five matrices stand first and together because Setup binds them by counting on from kP2W.
constexpr S_SHADER_CONSTANT_DESC kEditNames[7] = {
    {"mP2W", 2, kShaderMatrix, 0, 0}, {"mV2W", 2, kShaderMatrix, 0, 0},       {"mW2V", 2, kShaderMatrix, 0, 0},
    {"mL2V", 1, kShaderMatrix, 0, 0}, {"mV2P", 1, kShaderMatrix, 0, 0},       {"fCameraNear", 1, kShaderFloat, 0, 0},
    {"uvOffset", 2, kShaderFloat2, 0, 0}};
constexpr CShaderConstantTable kEditTable{nullptr, 0, 7, kEditNames};
constexpr S_SHADER_CONSTANT_DESC kSnowNames[11] = {
    {"vSnowDir", 2, kShaderFloat3, 0, 0},      {"clSnowAlb", 2, kShaderFloat3, 0, 0},
    {"clSnowRlfGls", 2, kShaderFloat2, 0, 0},  {"vDirFadeParams", 2, kShaderFloat2, 0, 0},
    {"vHeightFadeParams", 2, kShaderFloat2, 0, 0}, {"fRateScale", 2, kShaderFloat, 0, 0},
    {"fOccRate", 2, kShaderFloat, 0, 0},       {"vW2N", 2, kShaderFloat4, 0, 0},
    {"vW2H", 2, kShaderFloat4, 0, 0},          {"vRecipSize", 2, kShaderFloat3, 0, 0},
    {"mP2V", 2, kShaderMatrix, 0, 0}};
// The chained tables number their own names from 7, the length of the edit table. Here vSnowDir is
// 7 and mP2V is 17; in the ripple table wnCtrlParam is 7, and in the decal table rcpScreenSize is
// 8. Adding an edit constant shifts all the literal indices used below.
constexpr CShaderConstantTable kSnowTable{&kEditTable, 7, 11, kSnowNames};
constexpr S_SHADER_CONSTANT_DESC kRippleNames[4] = {
    {"wnCtrlParam", 2, kShaderFloat3, 0, 0}, {"vRippleMaterialScale", 2, kShaderFloat3, 0, 0},
    {"vFallOutParam", 2, kShaderFloat4, 0, 0}, {"vW2H", 2, kShaderFloat4, 0, 0}};
constexpr CShaderConstantTable kRippleTable{&kEditTable, 7, 4, kRippleNames};
constexpr S_SHADER_CONSTANT_DESC kDecalNames[2] = {{"dcFade", 2, kShaderFloat, 0, 0},
                                                   {"rcpScreenSize", 2, kShaderFloat2, 0, 0}};
constexpr CShaderConstantTable kDecalTable{&kEditTable, 7, 2, kDecalNames};
// One vCubeLit name is needed for each cube shadow slot; if kDeferredCubeShadows grows, a name has
// to be added here or the new entry stays empty.
constexpr S_SHADER_CONSTANT_DESC kDeferredNames[2 + kDeferredCubeShadows] = {
    {"mP2W", 2, kShaderMatrix, 0, 0},     {"mV2W", 2, kShaderMatrix, 0, 0},     {"vCubeLit0", 2, kShaderFloat4, 0, 0},
    {"vCubeLit1", 2, kShaderFloat4, 0, 0}, {"vCubeLit2", 2, kShaderFloat4, 0, 0}, {"vCubeLit3", 2, kShaderFloat4, 0, 0},
    {"vCubeLit4", 2, kShaderFloat4, 0, 0}};

// Built on the first call, when the standard shader's table is fetched for chaining.
const CShaderConstantTable* DeferredTable() {
    static const CShaderConstantTable table{CPhysicallyBasedStandardShader::ConstantTable(), kPbConstantCount,
                                            2 + kDeferredCubeShadows, kDeferredNames};
    return &table;
}

// Swaps the reference kept in *held. The new holder is referenced before the old one is released,
// the same holder again is a no-op, and null just releases.
void HoldTexture(CResource** held, CResource* holder) {
    if (holder == *held) return;
    if (holder) AddRefLocked(holder);
    CResource* old = *held;
    *held = holder;
    if (old) ReleaseRefLocked(old);
}

// An own texture set by id `first + i` for i below count.
bool SetOwnTexture(S_EDIT_TEXTURES& own, std::uint32_t first, std::uint32_t count, std::uint32_t id,
                   const S_TEXTURE_BINDING* texture, CResource* holder) {
    // False tells the caller to pass the id to its base class. With first 134 and count 2, ids 134
    // and 135 become entries 0 and 1.
    if (id < first || id >= first + count) return false;
    own.textures[id - first] = texture;
    HoldTexture(&own.holders[id - first], holder);
    return true;
}

void ClearOwn(S_EDIT_TEXTURES& own) {
    for (std::uint32_t i = 0; i < 4; ++i) {
        own.textures[i] = nullptr;
        HoldTexture(&own.holders[i], nullptr);
    }
}

void PlaceAt(CShader* shader, std::uint32_t id, const S_TEXTURE_BINDING* texture) {
    // An id whose slot lies outside the pending table is skipped, so callers can offer textures
    // without first checking for a slot.
    const std::uint32_t slot = PendingSlotOfResource(shader, id);
    if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = texture;
}

// The matrix into the memory its constant is bound to, dirty only when it changed.
void StoreMatrix(CShaderConstantSet* set, std::uint32_t index, const Matrix44& m) {
    // A constant that is unbound or stored in its own slot has no bound memory to compare with and
    // write to, so it is left alone.
    if (set && set->Slot(index)->storage != kStorageSlot && set->Slot(index)->storage != kStorageUnbound)
        SetConstantMatrixIfChanged(set, index, m);
}

} // namespace

// --- inputs ---

bool S_DEFERRED_INPUTS::Set(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* holder) {
    // kDeferredInputs serves as the "no match" index. Depth goes to entry 0 and the eight layers
    // to 1 to 8, so kDeferredLayerResource + 3 lands in entry 4.
    std::uint32_t i = kDeferredInputs;
    if (id == kDeferredDepthResource) i = 0;
    else if (id >= kDeferredLayerResource && id < kDeferredLayerResource + 8) i = 1 + id - kDeferredLayerResource;
    if (i == kDeferredInputs) return false;
    textures[i] = texture;
    HoldTexture(&holders[i], holder);
    return true;
}

void S_DEFERRED_INPUTS::Place(CShader* shader, std::uint32_t excludedLayers) const {
    PlaceAt(shader, kDeferredDepthResource, textures[0]);
    // The exclusion drops the highest layers: with 2, i runs from 0 to 5, and layers 6 and 7 stay
    // held but are not placed. Testing the sum avoids the unsigned wrap that 8 - excludedLayers
    // would have for counts above 8.
    for (std::uint32_t i = 0; i + excludedLayers < 8; ++i) PlaceAt(shader, kDeferredLayerResource + i, textures[i + 1]);
}

void S_DEFERRED_INPUTS::Clear() {
    for (std::uint32_t i = 0; i < kDeferredInputs; ++i) {
        textures[i] = nullptr;
        HoldTexture(&holders[i], nullptr);
    }
}

// --- the edit base ---

const CShaderConstantTable* CPhysicallyBasedGBufferEditShader::ConstantTable() { return &kEditTable; }

CPhysicallyBasedGBufferEditShader::~CPhysicallyBasedGBufferEditShader() { m_inputs.Clear(); }

bool CPhysicallyBasedGBufferEditShader::Begin() {
    if (!CShader::Begin()) return false;
    // Texture choices from before Begin are dropped; Apply has to place its textures again.
    for (const S_TEXTURE_BINDING*& t : m_pendingTextures) t = kNoPendingTexture;
    return true;
}

bool CPhysicallyBasedGBufferEditShader::Setup() {
    if (!CShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        for (std::uint32_t i = 0; i < 5; ++i) {
            // The matrix is set before it is bound, so the constant has a defined value ahead of
            // the first Apply. The set then refers to m_matrices, which must stay in place for as
            // long as the binding is used.
            Matrix44Identity(&m_matrices[i]);
            set->BindExternalStatic(kP2W + i, &m_matrices[i], sizeof(Matrix44));
        }
    }
    return true;
}

void CPhysicallyBasedGBufferEditShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (!m_inputs.Set(id, texture, owner)) CShader::SetResource(id, texture, owner);
}

void CPhysicallyBasedGBufferEditShader::PlaceOwn(const std::uint32_t* ids, const S_TEXTURE_BINDING* const* textures,
                                                  std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) PlaceAt(this, ids[i], textures[i]);
}

void CPhysicallyBasedGBufferEditShader::Apply() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    m_inputs.Place(this, m_excludedLayers);
    CShaderConstantSet* set = m_constantSet;
    if (set && m_stateManager) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        Matrix44 m;
        // A view-projection is not a rigid transform and needs the general inverse. The
        // orthonormal inverse below holds only while rolledView is made of rotation and
        // translation alone.
        Matrix44InverseCopy(&m, &camera.viewProjection);
        StoreMatrix(set, kP2W, m);
        Matrix44InverseOrthonormal(&m, &camera.rolledView);
        StoreMatrix(set, kV2W, m);
        StoreMatrix(set, kW2V, camera.rolledView);
        // For other values of word 0, mL2V, mV2P and fCameraNear are not written here and keep
        // what they had.
        if (ParameterBlockWord(this, m_parameterBlock, 0) == 3) {
            // Palette entry 0 is three rows of a 3 x 4 matrix: its columns are the rows here.
            const Vector4* r = m_stateManager->PaletteRows();
            // The translation sits in the w of each palette row and ends up as the last row:
            // (r[0].w, r[1].w, r[2].w, 1).
            const Matrix44 local{{{r[0].x, r[1].x, r[2].x, 0}, {r[0].y, r[1].y, r[2].y, 0},
                                  {r[0].z, r[1].z, r[2].z, 0}, {r[0].w, r[1].w, r[2].w, 1}}};
            Matrix44Multiply(&m, &camera.rolledView, &local);
            StoreMatrix(set, kL2V, m);
            StoreMatrix(set, kV2P, camera.projection);
            SetShaderParamFloat(set, kCameraNear, camera.nearDistance);
        }
    }
    CShader::Apply();
}

bool CPhysicallyBasedGBufferEditShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    // The base class compares without the plain shader's test.
    return ParameterWordsEqual(this, candidate, desired, m_comparedWords);
}

// --- snow cover ---

const CShaderConstantTable* CPhysicallyBasedSnowCoverShader::ConstantTable() { return &kSnowTable; }

// Layers 0 to 5 are placed and 6 and 7 are left out; parameter sets are matched on six words.
CPhysicallyBasedSnowCoverShader::CPhysicallyBasedSnowCoverShader() {
    m_excludedLayers = 2;
    m_comparedWords = 6;
}

CPhysicallyBasedSnowCoverShader::~CPhysicallyBasedSnowCoverShader() { ClearOwn(m_own); }

bool CPhysicallyBasedSnowCoverShader::Setup() {
    if (!CPhysicallyBasedGBufferEditShader::Setup()) return false;
    Matrix44Identity(&m_projectionToView);
    // 17 is mP2V, the eleventh name of the snow table after the seven edit constants.
    if (m_constantSet) m_constantSet->BindExternalStatic(17, &m_projectionToView, sizeof m_projectionToView);
    return true;
}

void CPhysicallyBasedSnowCoverShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (!SetOwnTexture(m_own, 134, 2, id, texture, owner)) CPhysicallyBasedGBufferEditShader::SetResource(id, texture, owner);
}

void CPhysicallyBasedSnowCoverShader::Apply() {
    // The ids for setting and for placing differ: textures set as 134 and 135 go to the slots of
    // resources 62 and 63.
    static constexpr std::uint32_t kIds[2] = {62, 63};
    PlaceOwn(kIds, m_own.textures, 2);
    CPhysicallyBasedGBufferEditShader::Apply();
}

// --- ripples ---

const CShaderConstantTable* CPhysicallyBasedRippleShader::ConstantTable() { return &kRippleTable; }

// Leaves out the same two layers as snow cover, but matches parameter sets on four words.
CPhysicallyBasedRippleShader::CPhysicallyBasedRippleShader() {
    m_excludedLayers = 2;
    m_comparedWords = 4;
}

CPhysicallyBasedRippleShader::~CPhysicallyBasedRippleShader() { ClearOwn(m_own); }

void CPhysicallyBasedRippleShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (!SetOwnTexture(m_own, 134, 2, id, texture, owner)) CPhysicallyBasedGBufferEditShader::SetResource(id, texture, owner);
}

std::uint32_t CPhysicallyBasedRippleShader::SequenceFrame(float cycleSeconds, float cycles, float cycleLength,
                                                         float speed, std::uint32_t count) {
    if (count == 0) return 0;
    // Elapsed time is summed in double so that many cycles do not swallow the fraction of a
    // second. With a cycle length of 100, 2 cycles, 1.5 seconds and speed 10, the frame is
    // floor(201.5 x 10) = 2015; with 16 textures that reduces to 15.
    const double frame = std::floor((static_cast<double>(cycleLength) * cycles + cycleSeconds) * speed);
    if (!std::isfinite(frame)) return 0;
    const double reduced = std::fmod(frame, static_cast<double>(count));
    // fmod keeps the sign of the frame, so a negative speed can give a negative remainder, which
    // becomes 0. Otherwise the result is below count and can index the sequence directly.
    return reduced < 0 ? 0 : static_cast<std::uint32_t>(reduced);
}

void CPhysicallyBasedRippleShader::Apply() {
    const S_FLOAT4 t = EngineTimer(this);
    const S_TEXTURE_BINDING* frame = nullptr;
    if (m_sequence.count > 0 && m_sequence.textures)
        frame = m_sequence.textures[SequenceFrame(t.x, t.y, t.z, m_frameSpeed, m_sequence.count)];
    // Mode 0 scales the rates by the time step: a rate of 0.5 with t.w 0.02 adds 0.01. The other
    // modes add the whole rate per Apply, whatever the step, and stand still while t.w is not
    // above 0.
    if (m_advanceMode == 0) {
        m_offsetX += t.w * m_rateA;
        m_offsetY += t.w * m_rateB;
    } else if (t.w > 0.0f) {
        m_offsetX += m_rateA;
        m_offsetY += m_rateB;
    }
    if (m_constantSet) {
        // The scale sits between the two offsets in wnCtrlParam, constant 7.
        const float control[3] = {m_offsetX, m_controlScale, m_offsetY};
        SetShaderParamFloat3(m_constantSet, 7, control);
    }
    // Resource 62 takes the sequence frame, or null when there is no sequence; 63 takes the
    // texture that was set as 135.
    PlaceAt(this, 62, frame);
    PlaceAt(this, 63, m_own.textures[1]);
    CPhysicallyBasedGBufferEditShader::Apply();
}

// --- decals ---

const CShaderConstantTable* CPhysicallyBasedDeferredDecalShader::ConstantTable() { return &kDecalTable; }

// Four layers are left out, so only 0 to 3 are placed next to the depth input.
CPhysicallyBasedDeferredDecalShader::CPhysicallyBasedDeferredDecalShader() {
    m_excludedLayers = 4;
    m_comparedWords = 4;
}

CPhysicallyBasedDeferredDecalShader::~CPhysicallyBasedDeferredDecalShader() { ClearOwn(m_own); }

void CPhysicallyBasedDeferredDecalShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (!SetOwnTexture(m_own, 132, 4, id, texture, owner)) CPhysicallyBasedGBufferEditShader::SetResource(id, texture, owner);
}

void CPhysicallyBasedDeferredDecalShader::SetParameterWord0(std::uint32_t value) { SetDesiredParameterWord(this, 0, value); }

void CPhysicallyBasedDeferredDecalShader::Apply() {
    // Entries 0 to 3, set as ids 132 to 135, in the same order.
    static constexpr std::uint32_t kIds[4] = {60, 61, 62, 63};
    PlaceOwn(kIds, m_own.textures, 4);
    // The depth input's size; without one, render target 0's, else the back buffer's.
    float w = 0, h = 0;
    if (const S_TEXTURE_BINDING* depth = m_inputs.textures[0]) w = depth->m_width, h = depth->m_height;
    // A depth input without a usable size is treated like a missing one.
    if (w < 1 || h < 1) {
        const CDX11Surface* target = m_context ? m_context->GetRenderTarget(0) : nullptr;
        if (!target) {
            const CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
            target = device ? device->GetBackBufferSurface(0) : nullptr;
        }
        w = target ? static_cast<float>(target->m_width) : 0;
        h = target ? static_cast<float>(target->m_height) : 0;
    }
    // Without a size of at least 1 x 1 the constant keeps its last value, which also rules out a
    // division by zero. A 1920 x 1080 target gives about (0.00052, 0.00093).
    if (m_constantSet && w >= 1 && h >= 1) {
        const float size[2] = {1.0f / w, 1.0f / h};
        SetShaderParamFloat2(m_constantSet, 8, size);
    }
    CPhysicallyBasedGBufferEditShader::Apply();
}

// --- deferred shading ---

const CShaderConstantTable* CPhysicallyBasedDeferredShadingShader::ConstantTable() { return DeferredTable(); }

CPhysicallyBasedDeferredShadingShader::~CPhysicallyBasedDeferredShadingShader() {
    m_inputs.Clear();
    // Passing null switches the slot off, and that releases its holder.
    for (std::uint32_t k = 0; k < kDeferredCubeShadows; ++k) SetCubeShadow(k, nullptr, nullptr, Vector4{});
}

void CPhysicallyBasedDeferredShadingShader::SetCubeShadow(std::uint32_t slot, const S_TEXTURE_BINDING* cube,
                                                          CResource* holder, const Vector4& lit) {
    if (slot >= kDeferredCubeShadows) return;
    // A slot is either complete or empty. If the cube or holder is missing, or lit.w is not above
    // 0, all three parts are cleared together, so a lit value never remains without its cube.
    const bool on = cube != nullptr && holder != nullptr && lit.w > 0.0f;
    m_cubes[slot] = on ? cube : nullptr;
    HoldTexture(&m_cubeHolders[slot], on ? holder : nullptr);
    m_cubeLit[slot] = on ? lit : Vector4{};
}

bool CPhysicallyBasedDeferredShadingShader::Begin() {
    if (!CShader::Begin()) return false;
    for (const S_TEXTURE_BINDING*& t : m_pendingTextures) t = kNoPendingTexture;
    return true;
}

bool CPhysicallyBasedDeferredShadingShader::Setup() {
    if (!CPhysicallyBasedStandardShader::Setup()) return false;
    Matrix44Identity(&m_projectionToWorld);
    Matrix44Identity(&m_viewToWorld);
    if (m_constantSet) {
        // Apply writes straight into these two members, so the constants follow them without being
        // bound again.
        m_constantSet->BindExternal(kP2W, &m_projectionToWorld, sizeof(Matrix44));
        m_constantSet->BindExternal(kV2W, &m_viewToWorld, sizeof(Matrix44));
    }
    return true;
}

void CPhysicallyBasedDeferredShadingShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture,
                                                        CResource* owner) {
    // Depth and layer ids are taken by the inputs; material textures and the rest go on to the
    // standard shader.
    if (!m_inputs.Set(id, texture, owner)) CPhysicallyBasedStandardShader::SetResource(id, texture, owner);
}

void CPhysicallyBasedDeferredShadingShader::Apply() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    // Nothing is excluded: shading places the depth and all eight layers.
    m_inputs.Place(this, 0);
    for (std::uint32_t k = 0; k < kDeferredCubeShadows; ++k) {
        // An empty slot binds nothing: its .w of 0 keeps the program from reading it.
        if (m_cubes[k] != nullptr) PlaceAt(this, kDeferredCubeShadowResource + k, m_cubes[k]);
        // Written for empty slots too: a leftover .w above 0 would let the program read a cube
        // that is no longer placed. The address of x stands for all four floats of the vector.
        if (m_constantSet) SetConstantVectorCached(m_constantSet, kCubeLit0 + k, &m_cubeLit[k].x);
    }
    if (m_constantSet && m_stateManager) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        Matrix44InverseCopy(&m_projectionToWorld, &camera.viewProjection);
        Matrix44InverseCopy(&m_viewToWorld, &camera.rolledView);
        // The inverses above were written directly into the bound memory, which the set cannot
        // notice, so each constant is marked by hand, provided it is still bound externally.
        for (std::uint32_t c : {static_cast<std::uint32_t>(kP2W), static_cast<std::uint32_t>(kV2W)})
            if (m_constantSet->Slot(c)->storage == kStorageExternal) m_constantSet->MarkDirty(c);
    }
    CPhysicallyBasedStandardShader::Apply();
}

bool CPhysicallyBasedDeferredShadingShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    // Besides passing the plain shader's test, the candidate must agree in parameter word 0.
    return CShader::MatchesParameterSet(candidate, desired) && ParameterWordsEqual(this, candidate, desired, 1);
}

} // namespace fzgl
