/*
 * Drives the two GPU passes that build a light propagation volume: injection, which reads three
 * maps in the vertex stage, and propagation, a compute pass that reads and writes volume textures.
 * In both, Setup looks up texture slots and binds matrices by address, the setters store borrowed
 * pointers and values, and Apply binds the textures, writes the constants and then hands over to
 * CShader::Apply. Both bind straight to the context instead of going through the pending texture
 * slots. Propagation also unbinds its resources in ResetPass, which must run while the pointers
 * that Apply used are still set. GetComputeDispatch derives the group counts from the first
 * input's width.
 */
#include "engine/shader/LPVShader.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderFile.h"

#include <cstring>

namespace fzgl {

namespace {

// WriteValues and the matrix bind address these rows by index, so the row order must stay in step
// with the k constants used there.
constexpr S_SHADER_CONSTANT_DESC kInjectionNames[10] = {
    {"mP2LPV", 1, kShaderMatrix, 0, 0},      {"nRSMWidth", 1, kShaderInt, 0, 0},
    {"nRSMHeight", 1, kShaderInt, 0, 0},     {"nLPV3DWidth", 0x11, kShaderInt, 0, 0},
    {"nLPV3DHeight", 0x11, kShaderInt, 0, 0}, {"nLPV3DDepth", 0x11, kShaderInt, 0, 0},
    {"fDisplacement", 1, kShaderFloat, 0, 0}, {"fFluxScale", 2, kShaderFloat, 0, 0},
    {"fScatterInjection", 2, kShaderFloat, 0, 0}, {"nCasLevel", 0x10, kShaderInt, 0, 0}};
constexpr CShaderConstantTable kInjectionTable{nullptr, 0, 10, kInjectionNames};
// Every row carries 0x20, which equals 1 << kLpvComputeStage. Row order matters here as it does in
// the injection table.
constexpr S_SHADER_CONSTANT_DESC kPropagationNames[12] = {
    {"fFluxAmplifier", 0x20, kShaderFloat, 0, 0},  {"fOcclusionAmplifier", 0x20, kShaderFloat, 0, 0},
    {"fReflectAmplifier", 0x20, kShaderFloat, 0, 0}, {"nLPV3DDepth", 0x20, kShaderInt, 0, 0},
    {"nCasLevel", 0x20, kShaderInt, 0, 0},         {"fInterpolate", 0x20, kShaderFloat, 0, 0},
    {"mTrsNew2Old", 0x20, kShaderMatrix, 0, 0},    {"nIterateCount", 0x20, kShaderInt, 0, 0},
    {"nIterateMax", 0x20, kShaderInt, 0, 0},       {"nPrevUpdateLevel", 0x20, kShaderInt, 0, 0},
    {"mLPV2VOXEL", 0x20, kShaderMatrix, 0, 0},     {"bUseVoxelInfo", 0x20, kShaderBool, 0, 0}};
constexpr CShaderConstantTable kPropagationTable{nullptr, 0, 12, kPropagationNames};
constexpr std::uint32_t kLpvComputeStage = 5;
constexpr std::uint32_t kLpvVertexStage = 0;

// Point filtering with linear mips: the second sampler word (bits 16-31).
void PointSampled(S_TEXTURE_BINDING* t) {
    if (!t) return;
    // Edits the caller's binding in place, so the changed filter outlives this pass. The mask
    // keeps the top five bits and bit 8 of the field: 0x0211, which the LPV parameter sets on an
    // empty field, becomes 0x0100. Null is accepted because Apply passes inputs that may not be
    // set.
    const std::uint64_t second = (t->m_samplerWord >> 16) & 0xFFFFu;
    const std::uint64_t changed = (second & 0xF900u) | 0x100u;
    t->m_samplerWord = (t->m_samplerWord & ~(std::uint64_t{0xFFFF} << 16)) | (changed << 16);
}

void BindCompute(CDX11SynergisticGraphicsContext* context, std::uint32_t slot, const S_TEXTURE_BINDING* t) {
    if (context && slot < kShaderTextureSlots) context->BindTextureCached(kLpvComputeStage, slot, t);
}

void BindComputeUav(CDX11SynergisticGraphicsContext* context, std::uint32_t slot, const S_TEXTURE_BINDING* t) {
    if (!context) return;
    // One command word and a pointer that fills the next two. When no space can be reserved, the
    // bind is dropped.
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = GfxWord(kGfxSetComputeUav, slot);
    // A null binding writes a null view, which is how ResetPass empties an output slot.
    GfxPutPointer(p + 1, t ? t->m_uav : nullptr);
    context->Commit(p + 3);
}

bool BlockLargerThan(const CShader* shader, std::uint32_t bytes) {
    // Strictly larger: a block of exactly the given size fails, as does a shader with no block or
    // no file.
    return shader->m_parameterBlock && shader->m_shaderFile && shader->m_shaderFile->GetParameterSetSize() > bytes;
}

} // namespace

// --- injection ---

void CLPVInjectionShader::WriteValues(CShaderConstantSet* set) {
        // Runs from both Setup and Apply. The projection matrix is absent because the set reads it
        // by address.
        SetShaderParamInt(set, kRSMWidth, m_rsmWidth);
        SetShaderParamInt(set, kRSMHeight, m_rsmHeight);
        SetShaderParamInt(set, kLPVWidth, m_volumeWidth);
        SetShaderParamInt(set, kLPVHeight, m_volumeHeight);
        SetShaderParamInt(set, kLPVDepth, m_volumeDepth);
        SetShaderParamFloat(set, kDisplacement, m_displacement);
        SetShaderParamFloat(set, kFluxScale, m_fluxScale);
        SetShaderParamFloat(set, kScatterInjection, m_scatterInjection);
        SetShaderParamInt(set, kCasLevel, m_cascadeLevel);
}

const CShaderConstantTable* CLPVInjectionShader::GetConstantTable() { return &kInjectionTable; }

bool CLPVInjectionShader::Begin() {
    if (!CShader::Begin()) return false;
    // Uses the sentinel and not null, because null is a real request for an empty slot, as the LPV
    // accessory makes when it is off.
    for (const S_TEXTURE_BINDING*& t : m_pendingTextures) t = kNoPendingTexture;
    return true;
}

bool CLPVInjectionShader::Setup() {
    // The base goes first, since the constant set and shader file are used below.
    if (!CShader::Setup()) return false;
    Matrix44Identity(&m_projectionToVolume);
    if (CShaderConstantSet* set = m_constantSet) {
        set->BindExternalStatic(kP2LPV, &m_projectionToVolume, sizeof m_projectionToVolume);
        WriteValues(set);
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The maps have resource ids 128 to 130. An id with no slot, a slot outside 0 to 15 or a
        // missing shader file all give 16, which Apply treats as not bound.
        const std::int32_t slot = m_shaderFile ? m_shaderFile->FindBindingSlot(0, static_cast<std::uint16_t>(128 + i)) : 16;
        m_mapSlots[i] = slot >= 0 && slot < 16 ? static_cast<std::uint32_t>(slot) : 16;
    }
    return true;
}

void CLPVInjectionShader::SetRSMTextures(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c) {
    // Only the pointers are stored, with no reference taken, so the bindings must live until the
    // last Apply that uses them.
    m_maps[0] = a, m_maps[1] = b, m_maps[2] = c;
}

// Any nonzero value is stored as 1, so the exact comparison in MatchesParameterSet sees 4 and 1 as
// the same switch.
void CLPVInjectionShader::SetParameterWord0(std::uint8_t on) { SetDesiredParameterWord(this, 0, on != 0); }

void CLPVInjectionShader::Apply() {
    // The parameter set is resolved before the rebuild, so that a rebuild works from the resolved
    // values.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    for (std::uint32_t i = 0; i < 3; ++i) {
        // An unset map is skipped, which leaves whatever its slot already held.
        if (!m_maps[i]) continue;
        PointSampled(m_maps[i]);
        if (m_context && m_mapSlots[i] < 16) m_context->BindTextureCached(kLpvVertexStage, m_mapSlots[i], m_maps[i]);
    }
    if (CShaderConstantSet* set = m_constantSet) {
        WriteValues(set);
        // The set holds only the matrix's address and cannot notice a write to the member, so the
        // matrix is marked on each Apply. Slots without external storage are passed over.
        if (set->Slot(kP2LPV)->storage != kStorageSlot && set->Slot(kP2LPV)->storage != kStorageUnbound) set->MarkDirty(kP2LPV);
    }
    CShader::Apply();
}

bool CLPVInjectionShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    // Word 0 is the switch set by SetParameterWord0; candidates that differ there are different
    // variants.
    return CShader::MatchesParameterSet(candidate, desired) && ParameterBlockWord(this, candidate, 0) == ParameterBlockWord(this, desired, 0);
}

// --- propagation ---

void CLPVPropagationShader::WriteValues(CShaderConstantSet* set) {
        // Also shared by Setup and Apply. The two matrices are bound by address in Setup and so
        // are not written here.
        SetShaderParamFloat(set, kFluxAmplifier, m_fluxAmplifier);
        SetShaderParamFloat(set, kOcclusionAmplifier, m_occlusionAmplifier);
        SetShaderParamFloat(set, kReflectAmplifier, m_reflectAmplifier);
        SetShaderParamInt(set, kLPVDepth, m_volumeDepth);
        SetShaderParamInt(set, kCasLevel, m_cascadeLevel);
        SetShaderParamFloat(set, kInterpolate, m_interpolate);
        SetShaderParamInt(set, kIterateCount, m_iterateCount);
        SetShaderParamInt(set, kIterateMax, m_iterateMax);
        SetShaderParamInt(set, kPrevUpdateLevel, m_previousUpdateLevel);
        SetShaderParamBool(set, kUseVoxelInfo, m_useVoxelInfo);
}

const CShaderConstantTable* CLPVPropagationShader::GetConstantTable() { return &kPropagationTable; }

bool CLPVPropagationShader::Begin() {
    if (!CShader::Begin()) return false;
    for (const S_TEXTURE_BINDING*& t : m_pendingTextures) t = kNoPendingTexture;
    return true;
}

bool CLPVPropagationShader::Setup() {
    if (!CShader::Setup()) return false;
    Matrix44Identity(&m_newToOld);
    Matrix44Identity(&m_volumeToVoxel);
    if (CShaderConstantSet* set = m_constantSet) {
        WriteValues(set);
        set->BindExternalStatic(kTrsNew2Old, &m_newToOld, sizeof m_newToOld);
        set->BindExternalStatic(kLPV2Voxel, &m_volumeToVoxel, sizeof m_volumeToVoxel);
    }
    for (std::uint32_t i = 0; i < 7; ++i) {
        // Resource ids 128 to 134 fill m_slots in order: 0-2 for the inputs, 3 for occlusion, 4
        // and 5 for the previous pair, 6 for the auxiliary texture. The lookup passes 4 while
        // BindCompute uses stage 5, so the two numbers are not interchangeable.
        const std::int32_t slot = m_shaderFile ? m_shaderFile->FindBindingSlot(4, static_cast<std::uint16_t>(128 + i)) : 16;
        m_slots[i] = slot >= 0 && slot < 16 ? static_cast<std::uint32_t>(slot) : 16;
    }
    // Starts with no resources, so inputs and outputs must be set after Setup.
    ClearResources();
    return true;
}

// MatchesParameterSet compares words 0, 1, 5 and 6, while GetComputeDispatch reads words 2 to 4 as
// group sizes.
void CLPVPropagationShader::SetSwitchWord(std::uint32_t word, std::uint8_t on) { SetDesiredParameterWord(this, word, on != 0); }

void CLPVPropagationShader::SetInputs(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c,
                                      S_TEXTURE_BINDING* occlusion) {
    // Shares m_inputs with SetInputsB, so the later call replaces the three inputs. The occlusion
    // entries are separate: after both calls both are set, and Apply binds entry 1 last at the
    // same slot.
    m_inputs[0] = a, m_inputs[1] = b, m_inputs[2] = c, m_occlusionInputs[0] = occlusion;
}
void CLPVPropagationShader::SetInputsB(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c,
                                       S_TEXTURE_BINDING* occlusion) {
    m_inputs[0] = a, m_inputs[1] = b, m_inputs[2] = c, m_occlusionInputs[1] = occlusion;
}
void CLPVPropagationShader::SetOutputs(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c,
                                       S_TEXTURE_BINDING* occlusion) {
    // As with the inputs, the A and B forms overwrite the same three outputs but keep their own
    // occlusion output.
    m_outputs[0] = a, m_outputs[1] = b, m_outputs[2] = c, m_occlusionOutputs[0] = occlusion;
}
void CLPVPropagationShader::SetOutputsB(S_TEXTURE_BINDING* a, S_TEXTURE_BINDING* b, S_TEXTURE_BINDING* c,
                                        S_TEXTURE_BINDING* occlusion) {
    m_outputs[0] = a, m_outputs[1] = b, m_outputs[2] = c, m_occlusionOutputs[1] = occlusion;
}

void CLPVPropagationShader::ClearResources() {
    // Forgets the pointers without unbinding anything on the context; that is the work of
    // ResetPass, which has to come first.
    for (int i = 0; i < 3; ++i) m_inputs[i] = m_outputs[i] = nullptr;
    for (int i = 0; i < 2; ++i) m_occlusionInputs[i] = m_occlusionOutputs[i] = m_previous[i] = m_auxiliary[i] = nullptr;
    m_extraOutput = nullptr;
}

void CLPVPropagationShader::Apply() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    for (S_TEXTURE_BINDING* t : {m_inputs[0], m_inputs[1], m_inputs[2], m_occlusionInputs[0], m_occlusionOutputs[0],
                                 m_previous[0], m_previous[1], m_auxiliary[0]})
        PointSampled(t);
    CDX11SynergisticGraphicsContext* c = m_context;
    // B after A at the shared slots: B wins.
    for (S_TEXTURE_BINDING* t : m_auxiliary)
        if (t) BindCompute(c, m_slots[6], t);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Inputs go to the slots found in Setup, while outputs use fixed unordered access slots:
        // 0-2 here, 3 for occlusion and 4 for the extra output.
        if (m_inputs[i]) BindCompute(c, m_slots[i], m_inputs[i]);
        if (m_outputs[i]) BindComputeUav(c, i, m_outputs[i]);
    }
    for (std::uint32_t k = 0; k < 2; ++k) {
        if (m_occlusionInputs[k]) BindCompute(c, m_slots[3], m_occlusionInputs[k]);
        if (m_occlusionOutputs[k]) BindComputeUav(c, 3, m_occlusionOutputs[k]);
    }
    // The previous textures count only as a pair; with just one set, neither is bound.
    if (m_previous[0] && m_previous[1]) {
        BindCompute(c, m_slots[4], m_previous[0]);
        BindCompute(c, m_slots[5], m_previous[1]);
    }
    if (m_extraOutput) BindComputeUav(c, 4, m_extraOutput);
    if (CShaderConstantSet* set = m_constantSet) {
        // Written before CShader::Apply, so that the base call finds this pass's values in the
        // set.
        WriteValues(set);
        if (set->Slot(kTrsNew2Old)->storage != kStorageSlot && set->Slot(kTrsNew2Old)->storage != kStorageUnbound)
            set->MarkDirty(kTrsNew2Old);
    }
    CShader::Apply();
}

void CLPVPropagationShader::ResetPass() {
    CShader::ResetPass();
    CDX11SynergisticGraphicsContext* c = m_context;
    // Direct3D 11 does not allow a resource to be bound for reading and for writing at once, so
    // textures swapped between iterations must be released here before the next Apply binds them
    // the other way round.
    for (std::uint32_t code : {0u, 1u, 2u, 3u, 6u}) BindCompute(c, m_slots[code], nullptr);
    // Repeats the test from Apply. If the pair is cleared before this call, slots 4 and 5 stay
    // bound; the extra output below depends on its pointer in the same way.
    if (m_previous[0] && m_previous[1]) {
        BindCompute(c, m_slots[4], nullptr);
        BindCompute(c, m_slots[5], nullptr);
    }
    for (std::uint32_t slot = 0; slot < 4; ++slot) BindComputeUav(c, slot, nullptr);
    if (m_extraOutput) BindComputeUav(c, 4, nullptr);
}

bool CLPVPropagationShader::GetComputeDispatch(std::uint32_t* x, std::uint32_t* y, std::uint32_t* z) {
    std::uint32_t size[3] = {8, 8, 4};
    // Words 2 to 4 start at byte 8, so a block of 8 bytes or less has no group sizes and 8, 8, 4
    // is used.
    if (BlockLargerThan(this, 8)) {
        // A word of 0, or one past the library's block, keeps its default.
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t w = ParameterBlockWord(this, m_parameterBlock, 2 + k);
            if (w != 0) size[k] = w;
        }
    }
    // The first input's width serves all three axes, so the volume is taken to be a cube. A
    // missing or small input counts as 32, which with the default sizes gives 4, 4 and 8 groups.
    std::uint32_t n = m_inputs[0] ? m_inputs[0]->m_width : 0;
    if (n < 32) n = 32;
    // Integer division rounds down: a width of 64 with a group size of 16 gives 4. Null output
    // pointers are skipped.
    if (x) *x = n / size[0];
    if (y) *y = n / size[1];
    if (z) *z = n / size[2];
    return true;
}

bool CLPVPropagationShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    if (!CShader::MatchesParameterSet(candidate, desired)) return false;
    // Words 2 to 4 are left out, so a difference in group size alone does not reject a candidate.
    for (std::uint32_t w : {0u, 1u, 5u, 6u})
        if (ParameterBlockWord(this, candidate, w) != ParameterBlockWord(this, desired, w)) return false;
    return true;
}

} // namespace fzgl
