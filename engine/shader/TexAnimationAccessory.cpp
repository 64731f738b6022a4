/*
 * Turns scroll and flip-book constants plus the engine timer into UV offsets, with two texture
 * stages packed in each global constant. ReserveConstants links a pair of names per role,
 * ResolveSamplerSlots finds the stage that holds the role's texture, and Apply hands the pair and
 * the stage to WriteTexAnimationTransform. The single-role colour accessories need no resolving
 * because their role number is the stage. Creators look up size and constructor by kind number, so
 * the kind table, the name list and the role order must stay in step.
 */
#include "engine/shader/TexAnimationAccessory.h"

namespace fzgl {

namespace {

constexpr float kFlipBookTolerance = 1.1920929e-5f;

// Role order: scroll vector, then flip-book vector.
constexpr S_SHADER_CONSTANT_DESC kRoleNames[2 * kTexAnimationRoles] = {
    {"txC0", 0, kShaderFloat4, 0, 0}, {"txCrC0", 0, kShaderFloat4, 0, 0}, {"txC1", 0, kShaderFloat4, 0, 0},
    {"txCrC1", 0, kShaderFloat4, 0, 0}, {"txC2", 0, kShaderFloat4, 0, 0}, {"txCrC2", 0, kShaderFloat4, 0, 0},
    {"txC3", 0, kShaderFloat4, 0, 0}, {"txCrC3", 0, kShaderFloat4, 0, 0}, {"txNm", 0, kShaderFloat4, 0, 0},
    {"txCrNm", 0, kShaderFloat4, 0, 0}, {"txS0", 0, kShaderFloat4, 0, 0}, {"txCrS0", 0, kShaderFloat4, 0, 0},
    {"txS1", 0, kShaderFloat4, 0, 0}, {"txCrS1", 0, kShaderFloat4, 0, 0}, {"txS2", 0, kShaderFloat4, 0, 0},
    {"txCrS2", 0, kShaderFloat4, 0, 0}, {"txS3", 0, kShaderFloat4, 0, 0}, {"txCrS3", 0, kShaderFloat4, 0, 0},
    {"txEm", 0, kShaderFloat4, 0, 0}, {"txCrEm", 0, kShaderFloat4, 0, 0}, {"txGl", 0, kShaderFloat4, 0, 0},
    {"txCrGl", 0, kShaderFloat4, 0, 0}, {"txOc", 0, kShaderFloat4, 0, 0}, {"txCrOc", 0, kShaderFloat4, 0, 0},
};

// Role of a sampler code (kinds 4 to 11), by its place in the role table.
constexpr std::uint32_t RoleOfCode(std::uint32_t k) {
    switch (k) {
    case 3: return 4;
    case 128: return 5;
    case 129: return 6;
    case 130: return 7;
    case 131: return 8;
    case 19: return 9;
    case 25: return 10;
    default: return 11; // 5: the occlusion map
    }
}

// Flip-book columns, rows and seconds per frame this close to zero count as unset, which keeps
// zeroed constants out of the divisions. NaN fails both comparisons and so counts as unset too.
bool OutsideTolerance(float f) { return f < -kFlipBookTolerance || f > kFlipBookTolerance; }

const float kZero4[4] = {0, 0, 0, 0};

} // namespace

bool WriteTexAnimationTransform(CShader* shader, std::uint32_t first, std::int32_t s) {
    // A stage past 7 would land on other globals ("vDithAlp" for 8).
    if (s < -1 || s > 7) return false;
    CShaderConstantSet* global = GlobalSet(shader);
    if (!global || !shader->m_constantSet) return false;
    // Two stages share a constant: stage 5 gives 5 / 2 = 2, the third one, and its odd remainder
    // selects the z and w lanes. Stage -1 truncates to 0 with remainder -1, so it lands on the
    // same lanes as stage 1.
    const std::uint32_t k = static_cast<std::uint32_t>(s / 2) + kTxTrs01;
    if (!((global->m_usedMask >> k) & 1u)) return false;
    const S_FLOAT4 S = SlotFloat4(shader->m_constantSet, first);
    const S_FLOAT4 F = SlotFloat4(shader->m_constantSet, first + 1);
    const S_FLOAT4 T = SlotFloat4(global, kTimer);
    // Elapsed time is T.z * T.y + T.x. Taking the fraction of T.z * S.x before multiplying by T.y
    // drops only whole wraps while T.y is whole, and keeps the float small. With T = (1, 3, 10),
    // speed 0.25 and phase 0: 2.5 becomes 0.5, times 3 is 1.5, plus 0.25 is 1.75, so u is 0.75,
    // just as 31 * 0.25 = 7.75 would give.
    float u = SignedFrac(T.x * S.x + (SignedFrac(T.z * S.x) * T.y + S.z));
    float v = SignedFrac(T.x * S.y + (SignedFrac(T.z * S.y) * T.y + S.w));
    if (OutsideTolerance(F.x) && OutsideTolerance(F.y) && OutsideTolerance(F.z)) {
        // For 4 columns, 2 rows, 0.5 seconds per frame, start frame 0 and 3 seconds elapsed, the
        // frame is 6 of 8 cells: row 1, column 2, adding 2 / 4 to u and 1 / 2 to v.
        const std::int32_t frame = SaturateToInt(((T.z / F.z) * T.y + F.w) + T.x / F.z);
        const std::int32_t cells = SaturateToInt(F.y * F.x);
        // A fractional count such as 0.1 passes the tolerance test yet can become 0 as an integer,
        // so the integers need a zero test of their own before the remainder and the divisions.
        const std::int32_t columns = SaturateToInt(F.x);
        // A grid needs a column and a cell; the most negative frame over -1 cells is 0.
        if (cells != 0 && columns != 0) {
            const std::int32_t r = cells == -1 ? 0 : frame % cells;
            const std::int32_t row = r / columns;
            const std::int32_t column = r % columns;
            u = u + static_cast<float>(column) / F.x;
            v = v + static_cast<float>(row) / F.y;
        }
    }
    // The constant is written whole, so the neighbouring stage's two lanes are read back and kept.
    const S_FLOAT4 old = SlotFloat4(global, k);
    const float value[4] = {(s % 2 != 0) ? old.x : u, (s % 2 != 0) ? old.y : v, (s % 2 != 0) ? u : old.z,
                            (s % 2 != 0) ? v : old.w};
    SetConstantVectorCached(global, k, value);
    return true;
}

// Colour role N starts at entry 2 * N, so N = 2 links txC2 and txCrC2. First() is then the scroll
// vector and First() + 1 the flip-book vector.
template <std::uint32_t N>
const CShaderConstantTable* CColorTexAnimationAccTemplate<N>::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kRoleNames + 2 * N, 2);
}

template <std::uint32_t N>
bool CColorTexAnimationAccTemplate<N>::Initialize(CShader* shader) {
    if (!shader->m_constantSet) return true;
    SetConstantVectorCached(shader->m_constantSet, m_constants.First(), kZero4);
    SetConstantVectorCached(shader->m_constantSet, m_constants.First() + 1, kZero4);
    return true;
}

template <std::uint32_t K>
const CShaderConstantTable* CShaderTexAnimationAccTemplate<K>::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kRoleNames + 2 * RoleOfCode(K), 2);
}

template <std::uint32_t K>
bool CShaderTexAnimationAccTemplate<K>::Initialize(CShader* shader) {
    // The flip-book vector keeps what the constant set began with.
    if (shader->m_constantSet) SetConstantVectorCached(shader->m_constantSet, m_constants.First(), kZero4);
    return true;
}

// Without a shader file, a sampler table or a matching record, m_stage keeps its earlier value,
// which is 0 on a new object.
template <std::uint32_t K>
std::uint32_t CShaderTexAnimationAccTemplate<K>::ResolveSamplerSlots(CShader* shader) {
    if (!shader->m_shaderFile || shader->m_passSamplerTable < 0) return 0;
    const std::uint32_t table = static_cast<std::uint32_t>(shader->m_passSamplerTable);
    const std::uint32_t n = shader->m_shaderFile->GetSamplerCount(table);
    for (std::uint32_t i = 0; i < n; ++i) {
        const S_SHADER_SAMPLER_RECORD r = shader->m_shaderFile->GetSampler(table, i);
        // The occlusion map answers to either of its codes, on code A only.
        const bool match = K == 5 ? (r.code == 5 || r.code == 11) : (r.code == K || r.secondCode == K);
        if (!match) continue;
        m_stage = r.samplerSlot;
        break;
    }
    return 0;
}

const CShaderConstantTable* CGeneralTexAnimationAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kRoleNames, 2 * kTexAnimationRoles);
}

bool CGeneralTexAnimationAccessory::Initialize(CShader* shader) {
    if (!shader->m_constantSet) return true;
    for (std::uint32_t i = 0; i < 2 * kTexAnimationRoles; ++i) {
        SetConstantVectorCached(shader->m_constantSet, m_constants.First() + i, kZero4);
    }
    return true;
}

// Roles are written in ascending order and each write replaces its stage's lanes, so when two
// roles resolve to one stage the later role's offset stands.
void CGeneralTexAnimationAccessory::Apply(CShader* shader) {
    for (std::uint32_t j = 0; j < kTexAnimationRoles; ++j) {
        if (m_stage[j] < 0) continue;
        WriteTexAnimationTransform(shader, m_constants.First() + 2 * j, m_stage[j]);
    }
}

std::uint32_t CGeneralTexAnimationAccessory::ResolveSamplerSlots(CShader* shader) {
    // Clearing first stops a role from keeping a stage found on an earlier call; -1 makes Apply
    // skip it.
    for (std::int32_t& s : m_stage) s = -1;
    const std::int32_t colours = shader->m_samplerCounts[0];
    for (std::int32_t j = 0; j < colours && j < static_cast<std::int32_t>(kTexAnimationRoles); ++j) m_stage[j] = j;
    if (!shader->m_shaderFile || shader->m_passSamplerTable < 0) return 0;
    const std::uint32_t table = static_cast<std::uint32_t>(shader->m_passSamplerTable);
    const std::uint32_t n = shader->m_shaderFile->GetSamplerCount(table);
    for (std::uint32_t i = 0; i < n; ++i) {
        const S_SHADER_SAMPLER_RECORD r = shader->m_shaderFile->GetSampler(table, i);
        std::int32_t role = -1;
        switch (r.code) {
        case 3: role = 4; break;
        case 5:
        case 11: role = 11; break;
        case 19: role = 9; break;
        case 128:
        case 129:
        case 130:
        case 131: role = 5 + (r.code - 128); break;
        // The second code is looked at only when the first matched no case, so a record with codes
        // 19 and 25 sets role 9 alone.
        default: role = r.secondCode == 25 ? 10 : -1; break;
        }
        // A later record for the same role overwrites an earlier one, whereas the single-role
        // search stops at its first match.
        if (role >= 0) m_stage[role] = r.samplerSlot;
    }
    return 0;
}

namespace {

struct S_KIND {
    std::uint32_t size;
    CShaderAccessory* (*make)(void* memory);
};
template <class T>
constexpr S_KIND Kind() {
    return {sizeof(T), [](void* memory) -> CShaderAccessory* { return new (memory) T(); }};
}
// Entry order is the role order: RoleOfCode(128) is 5, and entry 5 is the class for code 128.
constexpr S_KIND kKinds[kTexAnimationRoles] = {
    Kind<CColorTexAnimationAccTemplate<0>>(),    Kind<CColorTexAnimationAccTemplate<1>>(),
    Kind<CColorTexAnimationAccTemplate<2>>(),    Kind<CColorTexAnimationAccTemplate<3>>(),
    Kind<CShaderTexAnimationAccTemplate<3>>(),   Kind<CShaderTexAnimationAccTemplate<128>>(),
    Kind<CShaderTexAnimationAccTemplate<129>>(), Kind<CShaderTexAnimationAccTemplate<130>>(),
    Kind<CShaderTexAnimationAccTemplate<131>>(), Kind<CShaderTexAnimationAccTemplate<19>>(),
    Kind<CShaderTexAnimationAccTemplate<25>>(),  Kind<CShaderTexAnimationAccTemplate<5>>(),
};

} // namespace

std::uint32_t CTextureAnimationAccessoryCreator::GetAccessorySize(const std::uint8_t*) {
    return m_kind < kTexAnimationRoles ? kKinds[m_kind].size : 0;
}

CShaderAccessory* CTextureAnimationAccessoryCreator::Construct(void* memory, const std::uint8_t*) {
    return m_kind < kTexAnimationRoles ? kKinds[m_kind].make(memory) : nullptr;
}

void RegisterTexAnimationCreators() {
    static const char* const kNames[kTexAnimationRoles] = {
        "TexAnimationColor0",  "TexAnimationColor1",        "TexAnimationColor2",       "TexAnimationColor3",
        "TexAnimationNormalMap", "TexAnimationShader0",     "TexAnimationShader1",      "TexAnimationShader2",
        "TexAnimationShader3", "TexAnimationEmissiveMap",   "TexAnimationGlossinessMap", "TexAnimationOcclusionMap"};
    // Function-local statics are constructed on the first call only and live until exit, so
    // calling again makes no second set.
    static CTextureAnimationAccessoryCreator c0(kNames[0], 0), c1(kNames[1], 1), c2(kNames[2], 2), c3(kNames[3], 3),
        c4(kNames[4], 4), c5(kNames[5], 5), c6(kNames[6], 6), c7(kNames[7], 7), c8(kNames[8], 8), c9(kNames[9], 9),
        c10(kNames[10], 10), c11(kNames[11], 11);
}

void RegisterGeneralTexAnimationCreator() { RegisterCreatorOnce<CGeneralTextureAnimationAccessoryCreator>(); }

} // namespace fzgl
