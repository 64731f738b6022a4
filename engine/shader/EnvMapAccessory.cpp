/*
 * Feeds environment reflection constants and an environment texture to a shader, with variants
 * that add water drop colours, a matrix, or both. The creators read a record to pick the class,
 * its size and its constant count, then build it in the caller's memory. Each class links its
 * parent's constants before its own, and Initialize runs in the same parent-first order. On Apply
 * the refraction index becomes Fresnel terms, and the chosen texture supplies the scale stored
 * beside the reflection colour.
 */
#include "engine/shader/EnvMapAccessory.h"

#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kEnvNames[6] = {
    {"cRl", 3, kShaderFloat4, 0, 0},     {"cF0", 3, kShaderFloat4, 0, 0},   {"cRefr", 3, kShaderFloat4, 0, 0},
    {"rRefIdx", 3, kShaderFloat4, 0, 0}, {"cRefIdx", 0, kShaderFloat4, 0, 0}, {"cRefl", 0, kShaderFloat4, 0, 0},
};
// Offsets from First(), matching the order of kEnvNames.
enum : std::uint32_t { kEnvRl = 0, kEnvF0, kEnvRefr, kEnvRRefIdx, kEnvRefIdx, kEnvRefl };
constexpr S_SHADER_CONSTANT_DESC kDropNames[2] = {{"clDropAlpha", 3, kShaderFloat4, 0, 0},
                                                  {"clDropOpaque", 3, kShaderFloat4, 0, 0}};
constexpr S_SHADER_CONSTANT_DESC kW2ENames[1] = {{"mW2E", 3, kShaderFloat4, 3, 0}};
// A resource id, compared in SetResource; the equal number below is a material texture kind, and
// the two are independent.
constexpr std::uint32_t kEnvResource = 6;
constexpr std::uint32_t kEnvKind = 6;

// A missing key counts as not transformed here, but ReadRecord requires the key, so Construct
// still fails for such a record.
bool Transformed(const std::uint8_t* record) {
    std::uint32_t transform = 0;
    return AccessoryKey(record, "Transform", &transform) && transform != 0;
}

// Identity is set even without a constant set, so the matrix member is always initialised. The
// result is true in both cases.
bool BindEnvMatrix(CShader* shader, Matrix44* matrix, std::uint32_t index) {
    Matrix44Identity(matrix);
    if (shader->m_constantSet) shader->m_constantSet->BindExternalStatic(index, matrix, sizeof(Matrix44));
    return true;
}

// R for one refraction index, squared unless asked otherwise.
float Fresnel(float n, bool unsquared) {
    // An index of 1 gives 0, no reflection. An index of 1.5 gives 0.5 / 2.5 = 0.2, or 0.04 when
    // squared.
    const float r = (n - 1.0f) / (n + 1.0f);
    return unsquared ? r : r * r;
}

} // namespace

// A w other than 1 is a single index for all three channels; w equal to 1 selects the separate
// indices in x, y and z. The fourth output is the reciprocal of the index, taken from the channel
// average in the second case: the default 1.4, 1.4, 1.4, 1 gives about 0.028 per channel and 3 /
// 4.2, about 0.714.
void EnvironmentFresnel(const S_FLOAT4& n, bool unsquared, float f0[4]) {
    if (n.w != 1.0f) {
        f0[0] = f0[1] = f0[2] = Fresnel(n.w, unsquared);
        f0[3] = 1.0f / n.w;
    } else {
        f0[0] = Fresnel(n.x, unsquared);
        f0[1] = Fresnel(n.y, unsquared);
        f0[2] = Fresnel(n.z, unsquared);
        f0[3] = 3.0f / (n.x + n.y + n.z);
    }
}

// Clears the owner that SetResource stored for the accessory's own texture.
CEnvMapAccessory::~CEnvMapAccessory() { ReplaceOwner(&m_envOwner, nullptr); }

const CShaderConstantTable* CEnvMapAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kEnvNames, 6);
}

bool CEnvMapAccessory::Initialize(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return true;
    const std::uint32_t first = m_constants.First();
    const float one[4] = {1, 1, 1, 1}, index[4] = {1.4f, 1.4f, 1.4f, 1};
    SetConstantVectorCached(set, first + kEnvRefl, one);
    SetConstantVectorCached(set, first + kEnvRefr, one);
    SetConstantVectorCached(set, first + kEnvRefIdx, index);
    SetConstantVectorCached(set, first + kEnvRl, index);
    return true;
}

// Does nothing without a constant set, so in that case the accessory's own texture is not placed
// either.
void CEnvMapAccessory::Apply(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return;
    const std::uint32_t first = m_constants.First();
    // The Fresnel terms depend only on cRefIdx and the mode read from the record, so they are
    // recomputed only when that slot is dirty and the shader uses cF0.
    if (ConstantUsed(set, first + kEnvF0) && set->IsDirty(first + kEnvRefIdx)) {
        const S_FLOAT4 n = SlotFloat4(set, first + kEnvRefIdx);
        float f0[4];
        EnvironmentFresnel(n, m_oldFresnel != 0, f0);
        SetConstantVectorCached(set, first + kEnvF0, f0);
        if (ConstantUsed(set, first + kEnvRRefIdx)) {
            // The reciprocals stay per channel even when w supplied a single index; only the
            // fourth value is shared with cF0.
            const float r[4] = {1.0f / n.x, 1.0f / n.y, 1.0f / n.z, f0[3]};
            SetConstantVectorCached(set, first + kEnvRRefIdx, r);
        }
    }
    // The material's last environment texture, else the accessory's own.
    const S_TEXTURE_BINDING* found[16] = {};
    const std::uint32_t n = MaterialTexturesOfKind(shader, kEnvKind, found, 16);
    // With several matches the last one wins. The accessory's own view is the fallback, and only
    // then is the pending slot written here.
    const S_TEXTURE_BINDING* texture = n ? found[n - 1] : m_envView;
    if (!n) {
        const std::uint32_t slot = PendingSlotOfResource(shader, kEnvResource);
        // The slot is checked against the array size because the shader may have no slot for this
        // resource.
        if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = m_envView;
    }
    // From here on a texture is needed; without one cRl keeps its previous value.
    if (!texture) return;
    float scale = 1.0f;
    const std::uint32_t* chunk = GetUserChunk(*texture, 0);
    // Bit 0 of the chunk's first word says that a float scale follows in the second word. Without
    // the chunk or the bit the scale stays 1.
    if (chunk && (chunk[0] & 1u)) std::memcpy(&scale, chunk + 1, 4);
    const S_FLOAT4 refl = SlotFloat4(set, first + kEnvRefl);
    // The w of cRefl is replaced by the texture's scale: 0.5, 0.5, 0.5, 1 with a scale of 2 gives
    // 0.5, 0.5, 0.5, 2.
    const float rl[4] = {refl.x, refl.y, refl.z, scale};
    SetConstantVectorCached(set, first + kEnvRl, rl);
}

// Only stores the view and its owner; Apply does the placing. The result is 0 whether or not the
// id matched.
std::uint32_t CEnvMapAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                                            CShader*) {
    if (id != kEnvResource) return 0;
    ReplaceOwner(&m_envOwner, owner);
    m_envView = texture;
    return 0;
}

// Four keys are required and a missing one fails the read. OldFresnel is optional: absent or zero
// selects the squared form.
bool CEnvMapAccessory::ReadRecord(const std::uint8_t* record) {
    std::uint32_t transform = 0, rgbs = 0, old = 0;
    if (!AccessoryKey(record, "MapType", &m_mapType) || !AccessoryKey(record, "Reflection", &m_reflection) ||
        !AccessoryKey(record, "Transform", &transform) || !AccessoryKey(record, "RGBS", &rgbs)) {
        return false;
    }
    m_transformFlag = transform != 0;
    m_rgbsFlag = rgbs != 0;
    m_oldFresnel = AccessoryKey(record, "OldFresnel", &old) && old != 0;
    return true;
}

const CShaderConstantTable* CTransformEnvMapAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    // The parent's six constants are linked first, and the matrix gets its own block with its own
    // First().
    return m_transformConstants.Link(CEnvMapAccessory::ReserveConstants(chain), kW2ENames, 1);
}

bool CTransformEnvMapAccessory::Initialize(CShader* shader) {
    CEnvMapAccessory::Initialize(shader);
    return BindEnvMatrix(shader, &m_envMatrix, m_transformConstants.First());
}

const CShaderConstantTable* CWaterDropAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_dropConstants.Link(CEnvMapAccessory::ReserveConstants(chain), kDropNames, 2);
}

bool CWaterDropAccessory::Initialize(CShader* shader) {
    CEnvMapAccessory::Initialize(shader);
    // Without a constant set the two drop colours are left untouched as well.
    if (!shader->m_constantSet) return true;
    m_dropAlpha = m_dropOpaque = Vector4{1, 1, 1, 1};
    SetConstantVectorCached(shader->m_constantSet, m_dropConstants.First(), &m_dropAlpha.x);
    // The second slot of the block is clDropOpaque, as ordered in kDropNames.
    SetConstantVectorCached(shader->m_constantSet, m_dropConstants.First() + 1, &m_dropOpaque.x);
    return true;
}

// Needs its own five keys and then the four that ReadRecord requires, so a record valid for a
// plain environment map can still fail here.
bool CWaterDropAccessory::ReadWaterDropRecord(const std::uint8_t* record) {
    std::uint32_t normal = 0, texCoord = 0, mask = 0;
    if (!AccessoryKey(record, "Normal", &normal) || !AccessoryKey(record, "UseNormalTexCoord", &texCoord) ||
        !AccessoryKey(record, "NormalMapEnvMask", &mask) || !AccessoryKey(record, "Mirror", &m_mirror) ||
        !AccessoryKey(record, "Compress", &m_compress)) {
        return false;
    }
    m_normal = normal != 0;
    m_useNormalTexCoord = texCoord != 0;
    m_normalMapEnvMask = mask != 0;
    return ReadRecord(record);
}

const CShaderConstantTable* CTransformWaterDropAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_transformConstants.Link(CWaterDropAccessory::ReserveConstants(chain), kW2ENames, 1);
}

bool CTransformWaterDropAccessory::Initialize(CShader* shader) {
    CWaterDropAccessory::Initialize(shader);
    return BindEnvMatrix(shader, &m_envMatrix, m_transformConstants.First());
}

std::uint32_t CEnvMapAccessoryCreator::GetConstantCount(const std::uint8_t* record) {
    // Six environment constants, plus one for the matrix; this must agree with what
    // ReserveConstants links.
    return Transformed(record) ? 7 : 6;
}

std::uint32_t CEnvMapAccessoryCreator::GetAccessorySize(const std::uint8_t* record) {
    // Uses the same test as Construct, so the size fits the class that will be built.
    return Transformed(record) ? sizeof(CTransformEnvMapAccessory) : sizeof(CEnvMapAccessory);
}

CShaderAccessory* CEnvMapAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    if (!memory) return nullptr;
    CEnvMapAccessory* a = Transformed(record) ? new (memory) CTransformEnvMapAccessory() : new (memory) CEnvMapAccessory();
    if (a->ReadRecord(record)) return a;
    // The object was placed in the caller's memory, so it is destroyed by hand and the memory
    // itself is not freed here.
    a->~CEnvMapAccessory();
    return nullptr;
}

std::uint32_t CWaterDropAccessoryCreator::GetConstantCount(const std::uint8_t* record) {
    // Six environment constants and two drop colours, plus the matrix when transformed.
    return Transformed(record) ? 9 : 8;
}

std::uint32_t CWaterDropAccessoryCreator::GetAccessorySize(const std::uint8_t* record) {
    return Transformed(record) ? sizeof(CTransformWaterDropAccessory) : sizeof(CWaterDropAccessory);
}

// Returns null for null memory or a record lacking a required key; in the second case the object
// has already been destroyed.
CShaderAccessory* CWaterDropAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    if (!memory) return nullptr;
    CWaterDropAccessory* a =
        Transformed(record) ? new (memory) CTransformWaterDropAccessory() : new (memory) CWaterDropAccessory();
    if (a->ReadWaterDropRecord(record)) return a;
    a->~CWaterDropAccessory();
    return nullptr;
}

void RegisterEnvMapCreator() { RegisterCreatorOnce<CEnvMapAccessoryCreator>(); }
void RegisterWaterDropCreator() { RegisterCreatorOnce<CWaterDropAccessoryCreator>(); }

} // namespace fzgl
