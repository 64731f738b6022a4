/*
 * Supplies a shader with the constants and depth textures for light passing through a surface.
 * Construct reads the depth-map type from the record, ReserveConstants claims ten constants, and
 * Initialize resets the values and binds the per-cascade arrays. The setters then only change
 * members, which Apply writes to the constant set and the pending texture slots. The depth-map
 * type decides how many cascades and how many textures are handled.
 */
#include "engine/shader/SSSTransmitAccessory.h"

#include "engine/math/MathMatrix.h"

#include <algorithm>

namespace fzgl {

namespace {

// The order must match the enum below, whose values are added to the first reserved index. The
// array lengths 4, 8 and 4 match m_worldToTexture, m_depthToLightZ and m_cascadeOffset.
constexpr S_SHADER_CONSTANT_DESC kSssNames[10] = {
    {"mTrsW2S", 3, kShaderMatrix, 4, 0},     {"sssScl", 3, kShaderFloat, 0, 0},
    {"vcLightDir", 2, kShaderFloat4, 0, 0},  {"clLightDiffuse", 2, kShaderFloat4, 0, 0},
    {"vDepth2VZ", 2, kShaderFloat4, 0, 0},   {"vDepth2LZ", 2, kShaderFloat4, 8, 0},
    {"vCDepth", 2, kShaderFloat4, 0, 0},     {"vCOffset", 2, kShaderFloat4, 4, 0},
    {"sssScnScl", 2, kShaderFloat4, 0, 0},   {"threshold", 1, kShaderFloat, 0, 0},
};
enum : std::uint32_t {
    kSssW2S = 0, kSssScale, kSssLightDir, kSssLightDiffuse, kSssDepth2VZ, kSssDepth2LZ, kSssCDepth, kSssCOffset,
    kSssSceneScale, kSssThreshold
};
constexpr std::uint32_t kSssDepthResource = 28;

bool ValidCascade(std::int32_t i) { return i >= 0 && i < 4; }

// b must not be zero. The defaults 0.83 and 0.012 give 0.17 * 8.25 / 0.012, about 116.9.
float SssScale(float a, float b) { return (1.0f - a) * 8.25f / b; }

} // namespace

// Differs from the cascade count where cascades share a texture: type 7 has three cascades but one
// depth map, while type 14 has three of each.
std::int32_t SssDepthMapCount(std::uint32_t type) {
    switch (type) {
    case 13: case 16: return 2;
    case 14: case 17: return 3;
    case 15: case 18: return 4;
    default: return 1;
    }
}

std::int32_t SssCascadeCount(std::uint32_t type) {
    switch (type) {
    case 0: case 1: return 1;
    case 6: case 9: case 13: case 16: return 2;
    case 7: case 10: case 14: case 17: return 3;
    case 8: case 11: case 15: case 18: return 4;
    // Types not listed upload no per-cascade data, though SssDepthMapCount still gives them one
    // texture.
    default: return 0;
    }
}

CSSSTransmitAccessory::~CSSSTransmitAccessory() {
    for (CResource*& o : m_depthOwners) ReplaceOwner(&o, nullptr);
}

const CShaderConstantTable* CSSSTransmitAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kSssNames, 10);
}

// Overwrites whatever the setters stored before, so they have to be called afterwards. It needs
// m_depthMapType, which Construct has already set.
bool CSSSTransmitAccessory::Initialize(CShader* shader) {
    for (Matrix44& m : m_worldToTexture) Matrix44Identity(&m);
    m_falloffA = 0.83f;
    m_falloffB = 0.012f;
    m_lightDirection = m_lightColor = m_cascadeDepth = Vector4{0, 0, 0, 0};
    m_depthToViewZ = Vector4{0, 0, 0, -1};
    for (Vector4& v : m_depthToLightZ) v = Vector4{0, 0, 0, 0};
    for (Vector4& v : m_cascadeOffset) v = Vector4{1, 1, 0, 0};
    m_sceneScale = 1.0f;
    m_threshold = 0.0f;
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return true;
    const std::uint32_t first = m_constants.First();
    const std::uint32_t cascades = static_cast<std::uint32_t>(SssCascadeCount(m_depthMapType));
    set->BindExternalStatic(first + kSssW2S, m_worldToTexture, cascades * sizeof(Matrix44));
    set->BindExternalStatic(first + kSssDepth2LZ, m_depthToLightZ, sizeof m_depthToLightZ);
    set->BindExternalStatic(first + kSssCOffset, m_cascadeOffset, cascades * sizeof(Vector4));
    SetShaderParamFloat(set, first + kSssScale, SssScale(m_falloffA, m_falloffB));
    // The vector Apply computes for a scene scale of 1.
    const float sceneScale[4] = {1, 1, 0.005f, 0};
    SetConstantVectorCached(set, first + kSssSceneScale, sceneScale);
    SetShaderParamFloat(set, first + kSssThreshold, 0.0f);
    SetConstantVectorCached(set, first + kSssLightDir, &m_lightDirection.x);
    SetConstantVectorCached(set, first + kSssLightDiffuse, &m_lightColor.x);
    SetConstantVectorCached(set, first + kSssDepth2VZ, &m_depthToViewZ.x);
    SetConstantVectorCached(set, first + kSssCDepth, &m_cascadeDepth.x);
    return true;
}

void CSSSTransmitAccessory::Apply(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return;
    const std::uint32_t first = m_constants.First();
    // Data for cascades beyond this count may be stored by the setters but is not copied here.
    const std::uint32_t c = static_cast<std::uint32_t>(SssCascadeCount(m_depthMapType));
    CopyIntoBound(set, first + kSssW2S, m_worldToTexture, c, sizeof(Matrix44));
    SetShaderParamFloat(set, first + kSssScale, SssScale(m_falloffA, m_falloffB));
    SetConstantVectorCached(set, first + kSssLightDir, &m_lightDirection.x);
    SetConstantVectorCached(set, first + kSssLightDiffuse, &m_lightColor.x);
    SetConstantVectorCached(set, first + kSssDepth2VZ, &m_depthToViewZ.x);
    // Two vectors per cascade, so type 7 copies six of the eight.
    CopyIntoBound(set, first + kSssDepth2LZ, m_depthToLightZ, 2 * c, sizeof(Vector4));
    SetConstantVectorCached(set, first + kSssCDepth, &m_cascadeDepth.x);
    CopyIntoBound(set, first + kSssCOffset, m_cascadeOffset, c, sizeof(Vector4));
    const float s = m_sceneScale;
    // The scene scale must not be zero because of the reciprocal. A scale of 2 gives {2, 0.5,
    // 0.01, 0}.
    const float sceneScale[4] = {s, 1.0f / s, 0.005f * s, 0};
    SetConstantVectorCached(set, first + kSssSceneScale, sceneScale);
    SetShaderParamFloat(set, first + kSssThreshold, m_threshold);
    const std::uint32_t t = PendingSlotOfResource(shader, kSssDepthResource);
    // The maps take consecutive slots from the first one. The bound is tested before each write,
    // so a resource without a slot writes nothing and a run reaching the end of the slots is cut
    // short.
    for (std::int32_t k = 0; k < m_depthMapCount && t + k < kShaderTextureSlots; ++k) {
        shader->m_pendingTextures[t + k] = m_depthViews[k];
    }
}

std::uint32_t CSSSTransmitAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                                                 CShader*) {
    // This route reaches only the first depth map; the other three are set through
    // SetSssDepthTexture.
    if (id == kSssDepthResource) SetSssDepthTexture(0, texture, owner);
    return 0;
}

void CSSSTransmitAccessory::SetSssWorldToTexture(const Matrix44& m, std::int32_t cascade) {
    if (!ValidCascade(cascade)) return;
    Matrix44& out = m_worldToTexture[cascade];
    // Clip space to texture space: x and y halved (y flipped), then moved by half.
    for (int r = 0; r < 4; ++r) {
        // The half is multiplied by the w column, so the shift still holds after the division by
        // w. With w = 1, clip corner (-1, 1) maps to (0, 0) and (1, -1) maps to (1, 1).
        out.m[r][0] = m.m[r][0] * 0.5f + m.m[r][3] * 0.5f;
        out.m[r][1] = m.m[r][1] * -0.5f + m.m[r][3] * 0.5f;
        out.m[r][2] = m.m[r][2];
        out.m[r][3] = m.m[r][3];
    }
}

void CSSSTransmitAccessory::SetSssCascadeOffset(const Vector4& offset, std::int32_t cascade) {
    if (ValidCascade(cascade)) m_cascadeOffset[cascade] = offset;
}

void CSSSTransmitAccessory::SetSssDepthToLightZ(const Vector4& a, const Vector4& b, std::int32_t cascade) {
    if (!ValidCascade(cascade)) return;
    m_depthToLightZ[2 * cascade] = a;
    m_depthToLightZ[2 * cascade + 1] = b;
}

void CSSSTransmitAccessory::SetSssDepthTexture(std::int32_t index, const S_TEXTURE_BINDING* view, CResource* owner) {
    if (!ValidCascade(index)) return;
    ReplaceOwner(&m_depthOwners[index], owner);
    m_depthViews[index] = view;
}

CShaderAccessory* CSSSTransmitAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::uint32_t separate = 0, transmit = 0, mrt = 0, type = 0;
    if (!AccessoryKey(record, "SeparateSpec", &separate) || !AccessoryKey(record, "Transmit", &transmit) ||
        !AccessoryKey(record, "DepthInMRT", &mrt) || !AccessoryKey(record, "DepthMapType", &type)) {
        // Returns before anything is built in the memory, so a refused record leaves no object to
        // destroy.
        return nullptr;
    }
    auto* a = new (memory) CSSSTransmitAccessory();
    a->m_separateSpec = separate != 0;
    a->m_transmit = transmit != 0;
    a->m_depthInMrt = mrt != 0;
    a->m_depthMapType = type;
    // Fixed here from the type; Apply uses it as its texture count.
    a->m_depthMapCount = SssDepthMapCount(type);
    return a;
}

void RegisterSSSTransmitCreator() { RegisterCreatorOnce<CSSSTransmitAccessoryCreator>(); }

} // namespace fzgl
