/*
 * Adds a block of input textures, two further resources and three constants to the physically
 * based shader. SetResource only stores a binding and holds its owner; Apply later places the
 * bindings in the pending texture slots, refreshes two inverse camera matrices and then runs the
 * base Apply. Setup must have bound the matrix members to the constant set before those refreshes
 * can reach it. The free functions at the end fill the inputs and set the depth range parameters.
 */
#include "game/render/DeferredIndirectPassShader.h"

#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/SceneInputs.h"

#include <algorithm>
#include <cstring>

using namespace fzgl;

namespace {

constexpr S_SHADER_CONSTANT_DESC kIndirectNames[3] = {{"mP2W", 0x02, kShaderMatrix, 0, 0},
                                                      {"mV2W", 0x02, kShaderMatrix, 0, 0},
                                                      {"vAmdLerpParam", 0x02, kShaderFloat2, 0, 0}};
constexpr std::uint32_t kNoRegister = 16;

} // namespace

// The three names are appended after the base table's kPbConstantCount entries. The table is built
// once, on the first call.
const CShaderConstantTable* CDeferredIndirectPassShader::ConstantTable() {
    static const CShaderConstantTable table{CPhysicallyBasedStandardShader::ConstantTable(), kPbConstantCount, 3,
                                            kIndirectNames};
    return &table;
}

CDeferredIndirectPassShader::~CDeferredIndirectPassShader() { DropInputs(); }

// Handles are cleared together with their owners, because a handle can point inside the texture
// that its owner keeps alive.
void CDeferredIndirectPassShader::DropInputs() {
    for (std::uint32_t i = 0; i < kInputs; ++i) {
        ReplaceHeldResource(&m_inputObjects[i], nullptr);
        m_inputHandles[i] = nullptr;
    }
    ReplaceHeldResource(&m_resource8Object, nullptr);
    ReplaceHeldResource(&m_resource17Object, nullptr);
    m_resource8Handle = m_resource17Handle = nullptr;
}

void CDeferredIndirectPassShader::Destroy() {
    DropInputs();
    CPhysicallyBasedStandardShader::Destroy();
}

bool CDeferredIndirectPassShader::Begin() {
    if (!CShader::Begin()) return false;
    // Clears every slot, so a texture from an earlier use does not linger where Apply binds
    // nothing.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    return true;
}

// Ids outside this class's own inputs go to the base class. Nothing reaches a texture slot until
// Apply.
void CDeferredIndirectPassShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (id >= kFirstInput && id < kFirstInput + kInputs) {
        ReplaceHeldResource(&m_inputObjects[id - kFirstInput], owner);
        m_inputHandles[id - kFirstInput] = texture;
    } else if (id == kResource8) {
        ReplaceHeldResource(&m_resource8Object, owner);
        m_resource8Handle = texture;
    } else if (id == kResource17) {
        ReplaceHeldResource(&m_resource17Object, owner);
        m_resource17Handle = texture;
    } else {
        CPhysicallyBasedStandardShader::SetResource(id, texture, owner);
    }
}

bool CDeferredIndirectPassShader::Setup() {
    if (!CPhysicallyBasedStandardShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet; set && set->GetConstantCount() > kIndirectV2W) {
        // The set is given the address of the member, so Apply can update the matrix in place and
        // need only mark the constant dirty.
        set->BindExternal(kIndirectP2W, &m_inverseViewProjectionStore, sizeof m_inverseViewProjectionStore);
        set->BindExternal(kIndirectV2W, &m_inverseViewStore, sizeof m_inverseViewStore);
    }
    return true;
}

// Compares at most the first 8 bytes: a 4-byte set is compared whole, while in a 16-byte set
// differences after byte 7 are ignored. A size of 0 never matches.
bool CDeferredIndirectPassShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    const std::uint32_t n = m_shaderFile ? m_shaderFile->GetParameterSetSize() : 0;
    if (n == 0 || !candidate || !desired) return false;
    return std::memcmp(candidate, desired, std::min<std::uint32_t>(n, 8)) == 0;
}

void CDeferredIndirectPassShader::Apply() {
    // Parameters are resolved and the shader rebuilt before the slots are looked up, so that the
    // lookups below see the current shader.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    const auto bind = [this](std::uint32_t id, const S_TEXTURE_BINDING* handle) {
        const std::uint32_t slot = PendingSlotOfResource(this, id);
        // A null handle leaves the slot as it was, and a resource for which no register is found
        // is skipped.
        if (slot != kNoRegister && slot < kShaderTextureSlots && handle) m_pendingTextures[slot] = handle;
    };
    for (std::uint32_t i = 0; i < kInputs; ++i) bind(kFirstInput + i, m_inputHandles[i]);
    bind(kResource8, m_resource8Handle);
    bind(kResource17, m_resource17Handle);
    if (CShaderConstantSet* set = m_constantSet; set && m_stateManager && set->GetConstantCount() > kIndirectV2W) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        Matrix44InverseCopy(&m_inverseViewProjectionStore, &camera.viewProjection);
        Matrix44InverseCopy(&m_inverseViewStore, &camera.view);
        set->MarkDirty(kIndirectP2W);
        set->MarkDirty(kIndirectV2W);
    }
    // Runs last, once the pending textures and the dirty matrices are in place.
    CPhysicallyBasedStandardShader::Apply();
}

void SetIndirectPassInputs(CDeferredIndirectPassShader* shader, CDX11Texture* const* textures, std::uint32_t count) {
    if (!shader) return;
    for (std::uint32_t i = 0; i < CDeferredIndirectPassShader::kInputs; ++i) {
        // Inputs past count, or all of them when textures is null, are set to null, which drops
        // whatever an earlier call left there.
        CDX11Texture* texture = textures && i < count ? textures[i] : nullptr;
        shader->SetResource(CDeferredIndirectPassShader::kFirstInput + i, texture ? &texture->m_binding : nullptr, texture);
    }
}

void SetIndirectPassDepthRange(CDeferredIndirectPassShader* shader, std::uint32_t value, float a, float b, float blend) {
    // A set of exactly 8 bytes is two 32-bit words, so word 1 written below exists.
    if (!shader || !shader->m_shaderFile || shader->m_shaderFile->GetParameterSetSize() != 8) return;
    SetDesiredParameterWord(shader, 1, value);
    const float s = std::clamp(blend, 0.0f, 1.0f);
    // The floor keeps the divisions finite when b equals a or lies below it.
    const float d = std::max(b - a, 1.1920929e-5f);
    // With a = 10, b = 110 and blend 0.5, d is 100 and the pair is 0.01 and 0.05 - 0.5 = -0.45. At
    // blend 1 it becomes 0 and -1, whatever the range.
    const float lerp[2] = {(1.0f - s) * 2.0f / d, (1.0f - s) * a / d - s};
    if (shader->m_constantSet && shader->m_constantSet->GetConstantCount() > kIndirectAmdLerp)
        SetShaderParamFloat2(shader->m_constantSet, kIndirectAmdLerp, lerp);
}
