/*
 * Projects a pattern texture onto a material through a matrix and two planes held in the
 * accessory. Initialize binds that storage to the constants reserved earlier, so outside code
 * changes the members and marks the constants dirty. SetResource keeps the texture and its owner
 * until Apply puts the view into the shader's pending slot. BuildPatternProjection stands apart
 * and computes a projection matrix from a direction.
 */
#include "engine/shader/PatternMapAccessory.h"

#include "engine/math/MathMatrix.h"

#include <cmath>

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kPatternNames[4] = {
    {"mW2Pt", 3, kShaderMatrix, 0, 0}, {"fPtn", 2, kShaderFloat, 0, 0},
    {"fPtnPlSub", 2, kShaderFloat4, 2, 0}, {"fPtn1", 2, kShaderFloat2, 0, 0}};
enum : std::uint32_t { kPtnMatrix = 0, kPtnScale, kPtnPlanes, kPtnFirstPlane };
constexpr std::uint32_t kPatternResource = 7;
constexpr float kDepthTolerance = 1.1920929e-5f;

} // namespace

CPatternMapAccessory::~CPatternMapAccessory() { ReplaceOwner(&m_patternOwner, nullptr); }

const CShaderConstantTable* CPatternMapAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kPatternNames, 4);
}

bool CPatternMapAccessory::Initialize(CShader* shader) {
    Matrix44Identity(&m_patternMatrix);
    m_patternPlanes[0] = m_patternPlanes[1] = Vector4{0, 0, 0, 0};
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return true;
    const std::uint32_t first = m_constants.First();
    // The constants point at the members themselves, so the accessory must outlive the use of
    // these bindings.
    set->BindExternalStatic(first + kPtnMatrix, &m_patternMatrix, sizeof m_patternMatrix);
    SetShaderParamFloat(set, first + kPtnScale, 1.0f);
    set->BindExternalStatic(first + kPtnPlanes, m_patternPlanes, sizeof m_patternPlanes);
    return true;
}

void CPatternMapAccessory::Apply(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return;
    const std::uint32_t first = m_constants.First();
    // The separate copy of the first plane's x and y is refreshed only if the program uses it and
    // the planes are marked dirty, so a plane change without a mark leaves the old copy.
    if (ConstantUsed(set, first + kPtnFirstPlane) && set->IsDirty(first + kPtnPlanes)) {
        const float plane[2] = {m_patternPlanes[0].x, m_patternPlanes[0].y};
        SetShaderParamFloat2(set, first + kPtnFirstPlane, plane);
    }
    const std::uint32_t slot = PendingSlotOfResource(shader, kPatternResource);
    // A null view is stored too, which empties the slot once the pattern has been removed.
    if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = m_patternView;
}

// Takes the first sampler with resource code 7 in the pass's table; a negative table index means
// there is none. Without a match the earlier slot number stays.
std::uint32_t CPatternMapAccessory::ResolveSamplerSlots(CShader* shader) {
    if (!shader->m_shaderFile || shader->m_passSamplerTable < 0) return 0;
    const std::uint32_t table = static_cast<std::uint32_t>(shader->m_passSamplerTable);
    for (std::uint32_t i = 0; i < shader->m_shaderFile->GetSamplerCount(table); ++i) {
        const S_SHADER_SAMPLER_RECORD r = shader->m_shaderFile->GetSampler(table, i);
        if (r.code != kPatternResource) continue;
        m_patternSamplerSlot = r.textureSlot;
        break;
    }
    return 0;
}

std::uint32_t CPatternMapAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                                                CShader*) {
    if (id != kPatternResource) return 0;
    ReplaceOwner(&m_patternOwner, owner);
    m_patternView = texture;
    return 0;
}

CShaderAccessory* CPatternMapAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::uint32_t mapType = 0;
    // The key is checked before anything is built in the memory, so a refusal leaves no object to
    // destroy.
    if (!memory || !AccessoryKey(record, "MapType", &mapType)) return nullptr;
    return new (memory) CPatternMapAccessory();
}

void RegisterPatternMapCreator() { RegisterCreatorOnce<CPatternMapAccessoryCreator>(); }

void BuildPatternProjection(Matrix44* out, const Vector4& d, const Matrix44& m, float width, float height, float x,
                            float y) {
    // The direction is multiplied as a row vector and its w ignored, so the translation in m has
    // no effect on it.
    const float dx = d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0];
    const float dy = d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1];
    const float dz = d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2];
    // No depth: no shear, and no flip.
    const bool flat = std::fabs(dz) <= kDepthTolerance;
    const float sigma = !flat && dz < 0.0f ? -1.0f : 1.0f;
    // The shear cancels x and y along the direction: a point t * (dx, dy, dz) gets x = -t * dx + t
    // * dz * (dx / dz) = 0. Points on one projection ray therefore share a pattern position.
    const Matrix44 o{{{-1, 0, 0, 0}, {0, -1, 0, 0}, {flat ? 0.0f : dx / dz, flat ? 0.0f : dy / dz, sigma, 0}, {0, 0, 0, 1}}};
    // Width and height must not be zero. With width 4 and x = 0, sheared x from -2 to 2 maps to 0
    // to 1, and the origin lands at 0.5.
    const Matrix44 s{{{1.0f / width, 0, 0, 0}, {0, 1.0f / height, 0, 0}, {0, 0, 1, 0}, {x + 0.5f, y + 0.5f, 0, 1}}};
    Matrix44 mo;
    Matrix44Product(&mo, &m, &o);
    Matrix44Product(out, &mo, &s);
}

} // namespace fzgl
