/*
 * Turns wind, cycle length and engine time into the vertex constants that make trunks and leaves
 * sway. Time and phase live in a wave set shared between shaders, while each shader keeps its own
 * trunk, leaf and texture inputs and the values derived from them. CWavingAnimationShader finds or
 * creates that set in Setup and advances it in Apply before deriving its constants. The shadow-map
 * form only joins an existing set and reuses the time stored there, so it needs the set attached
 * before its Setup. SolveCyclicRecurrence is a separate numeric helper.
 */
#include "engine/shader/WavingAnimationShader.h"

#include "engine/shader/ShaderFile.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

constexpr float kWavingTiny = 1.1920929e-5f;
constexpr std::uint8_t kWaveVertex = 1;

// The last three rows are inputs; UpdateWavingConstants derives waTatt, waLatt and waUV from them.
// The order must match the kWa indices used for access.
const S_SHADER_CONSTANT_DESC kWavingNames[kWavingConstantCount] = {
    {"waTatt", kWaveVertex, kShaderFloat4, 0, 0}, {"waLatt", kWaveVertex, kShaderFloat3, 0, 0},
    {"waUV", kWaveVertex, kShaderFloat4, 0, 0},   {"waMrg", kWaveVertex, kShaderFloat2, 0, 0},
    {"waWNum", kWaveVertex, kShaderFloat4, 0, 0}, {"waTrnk", 0, kShaderFloat4, 0, 0},
    {"waLeaf", 0, kShaderFloat3, 0, 0},       {"waTex", 0, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kWavingTable{nullptr, 0, kWavingConstantCount, kWavingNames};
// Repeats the eight waving constants at the same indices and adds atest at index 8, so the kWa
// indices hold for either table.
const S_SHADER_CONSTANT_DESC kWavingDepthNames[kWavingConstantCount + 1] = {
    kWavingNames[0], kWavingNames[1], kWavingNames[2], kWavingNames[3], kWavingNames[4],
    kWavingNames[5], kWavingNames[6], kWavingNames[7], {"atest", 2, kShaderFloat, 0, 0},
};
const CShaderConstantTable kWavingDepthTable{nullptr, 0, kWavingConstantCount + 1, kWavingDepthNames};

const S_SHADER_CONSTANT_DESC kWaveNames[6] = {
    {"waWind", kWaveVertex, kShaderFloat4, 0, 0}, {"waPhs", kWaveVertex, kShaderFloat, 0, 0},
    {"animF", kWaveVertex, kShaderFloat4, 16, 0}, {"osciF", kWaveVertex, kShaderFloat4, 16, 0},
    {"waMask", kWaveVertex, kShaderFloat4, 4, 0}, {"waCycle", 0, kShaderFloat, 0, 0},
};
const CShaderConstantTable kWaveTable{nullptr, 0, 6, kWaveNames};

alignas(16) const float kIdentityMask[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Rounding down, not toward zero, keeps the result in 0 to 1 for negative input too: -0.25 gives
// 0.75.
float Frac(float v) { return v - std::floor(v); }

void WriteOwnDefaults(CShaderConstantSet* own) {
    const float zero[4] = {0, 0, 0, 0}, merge[2] = {1, 1}, trunk[4] = {1, 0.3f, 0.01f, 1}, leaf[3] = {1, 0.3f, 0.01f},
                tex[4] = {0, 0, 1, 1};
    SetConstantVectorCached(own, kWaTatt, zero);
    SetShaderParamFloat3(own, kWaLatt, zero);
    SetConstantVectorCached(own, kWaUV, zero);
    SetShaderParamFloat2(own, kWaMrg, merge);
    SetConstantVectorCached(own, kWaWNum, zero);
    SetConstantVectorCached(own, kWaTrnk, trunk);
    SetShaderParamFloat3(own, kWaLeaf, leaf);
    SetConstantVectorCached(own, kWaTex, tex);
}

// The wave set among the shader's extra sets, with this holder's reference taken.
CShaderConstantSet* HoldWaveSet(CShader* shader) {
    CShaderConstantSet* wave = shader->FindParameterPage(&kWaveTable);
    if (wave) wave->AddRef();
    return wave;
}

} // namespace

const CShaderConstantTable& WavingConstantTable() { return kWavingTable; }
const CShaderConstantTable& WaveSetTable() { return kWaveTable; }
const CShaderConstantTable& WavingDepthConstantTable() { return kWavingDepthTable; }

std::uint8_t* WaveSetStorage(CShaderConstantSet* wave) {
    // The extra bytes start right behind the set's own storage. Only a set made by CreateWaveSet
    // has them, so another kind of set must not be passed here.
    return reinterpret_cast<std::uint8_t*>(wave) + CShaderConstantSet::StorageSize(&kWaveTable);
}

S_FLOAT4 WaveSetTimer(const CShaderConstantSet* wave) {
    S_FLOAT4 t;
    std::memcpy(&t, WaveSetStorage(const_cast<CShaderConstantSet*>(wave)) + kWaveSetTimerOffset, sizeof t);
    return t;
}

CShaderConstantSet* CreateWaveSet(IMemoryAllocator* allocator) {
    CShaderConstantSet* wave = CShaderConstantSet::Create(allocator, &kWaveTable, kWaveSetStorageBytes);
    if (!wave) return nullptr;
    std::uint8_t* storage = WaveSetStorage(wave);
    // Clears both frame arrays and the timer copy, so WaveSetTimer reads zeros until
    // UpdateWavePhase has run.
    std::memset(storage, 0, kWaveSetStorageBytes);
    const float zero[4] = {0, 0, 0, 0};
    SetConstantVectorCached(wave, kWaWind, zero);
    SetShaderParamFloat(wave, kWaPhs, 0);
    SetShaderParamFloat(wave, kWaCycle, 1.0f);
    // animF and osciF each hold 16 float4 values, or 256 bytes, and lie back to back in the set's
    // trailing storage. The mask points to a constant with static lifetime that the wave sets
    // share.
    wave->BindExternal(kAnimF, storage, 256);
    wave->BindExternal(kOsciF, storage + 256, 256);
    wave->BindExternal(kWaMask, kIdentityMask, sizeof kIdentityMask);
    return wave;
}

void UpdateWavePhase(CShaderConstantSet* wave, const S_FLOAT4& timer) {
    if (!wave) return;
    // The timer is stored even when the cycle is too small to divide by, because WavePeriodPhase
    // reads it for other periods; in that case the phase keeps its last value.
    std::memcpy(WaveSetStorage(wave) + kWaveSetTimerOffset, &timer, sizeof timer);
    const float c = SlotFloat4(wave, kWaCycle).x;
    // Dropping whole cycles of timer.z / c before the multiplication keeps the number small. With
    // timer (2, 10, 5) and c 4 this gives 0.25 * 10 + 0.5 = 3, where (5 * 10 + 2) / 4 is 13: ten
    // whole turns apart, so the same phase. That holds while timer.y is a whole number.
    if (std::fabs(c) > kWavingTiny) SetShaderParamFloat(wave, kWaPhs, Frac(timer.z / c) * timer.y + timer.x / c);
}

float WavePeriodPhase(const CShaderConstantSet* wave, float period) {
    // A period too small to divide by is returned unchanged, and so is NaN, because the comparison
    // is negated.
    if (!(std::fabs(period) > kWavingTiny)) return period;
    const S_FLOAT4 s = WaveSetTimer(wave);
    return Frac(s.z / period) * s.y + s.x / period;
}

void UpdateWavingConstants(CShaderConstantSet* own, CShaderConstantSet* wave, std::uint32_t f, std::uint32_t mode) {
    if (!own || !wave) return;
    // The mask is copied before the first write, so the later tests reflect what was dirty on
    // entry and not what this function sets itself. Masking the index with 63 fits it to the
    // 64-bit mask.
    const std::uint64_t dirty = own->m_dirtyMask;
    const auto wasDirty = [dirty](std::uint32_t index) { return ((dirty >> (index & 63)) & 1u) != 0; };
    if (wave->IsDirty(kWaWind) || wave->IsDirty(kWaCycle)) {
        float r[4] = {0, 0, 0, 0};
        const float c = SlotFloat4(wave, kWaCycle).x;
        const S_FLOAT4 w = SlotFloat4(wave, kWaWind);
        // This is the squared length. Dividing the wind by it and by the cycle gives waves per
        // unit of distance: wind (2, 0, 0) with cycle 4 yields 2 / 16 = 0.125, one wave every 8
        // units. Still air or a zero cycle writes zeros.
        const float length = w.x * w.x + w.y * w.y + w.z * w.z;
        if (std::fabs(c) > kWavingTiny && std::fabs(length) > kWavingTiny) {
            const float k = 1.0f / (length * c);
            r[0] = w.x * k, r[1] = w.y * k, r[2] = w.z * k, r[3] = w.w * k;
        }
        SetConstantVectorCached(own, f + kWaWNum, r);
    }
    // Mode 0 updates the trunk only, mode 1 the leaf and texture values only, and other modes do
    // both.
    if (mode != 0) {
        if (wasDirty(f + kWaTex)) {
            const S_FLOAT4 t = SlotFloat4(own, f + kWaTex);
            const float dx = t.z - t.x, dy = t.w - t.y;
            float uv[4] = {t.x, t.y, 0, 0};
            if (std::fabs(dx) > kWavingTiny || std::fabs(dy) > kWavingTiny) {
                // Normalises the direction between the two texture points; the default (0, 0, 1,
                // 1) gives (0.7071, 0.7071). Coinciding points leave it at zero.
                const float n = 1.0f / std::sqrt(dx * dx + dy * dy);
                uv[2] = dx * n, uv[3] = dy * n;
            }
            SetConstantVectorCached(own, f + kWaUV, uv);
        }
        if (wasDirty(f + kWaLeaf)) {
            const S_FLOAT4 l = SlotFloat4(own, f + kWaLeaf);
            const float leaf[3] = {WavePeriodPhase(wave, l.x), l.y, l.z * 0.25f};
            SetShaderParamFloat3(own, f + kWaLatt, leaf);
        }
    }
    if (mode != 1 && wasDirty(f + kWaTrnk)) {
        const S_FLOAT4 k = SlotFloat4(own, f + kWaTrnk);
        float trunk[4] = {WavePeriodPhase(wave, k.x), k.y, 0, k.w};
        if (std::fabs(k.w) > kWavingTiny) {
            // Coefficients for a squared and a cubed term. The default z 0.01 and w 1 give 0.005
            // and 0.00167. When w is close to zero, the third value stays 0 and the fourth keeps
            // w.
            trunk[2] = k.z / (2 * k.w * k.w);
            trunk[3] = k.z / (6 * k.w * k.w * k.w);
        }
        SetConstantVectorCached(own, f + kWaTatt, trunk);
    }
}

// Solves x[i] + d * x[i + 1] = s * input[i] in place for 60 values, where index 60 wraps round to
// 0. Since d + 1 equals s, a constant input comes back unchanged apart from rounding. On a false
// return x has not been touched.
bool SolveCyclicRecurrence(float x[60], float a, float b) {
    const float s = a * b / 60.0f;
    const float d = s - 1.0f;
    float power = 1.0f;
    for (int i = 0; i < 60; ++i) power *= d;
    const float denominator = 1.0f - power;
    // d^60 = 1 (a b = 0 or 120): the cycle has no unique solution.
    if (denominator == 0.0f) return false;
    for (int i = 0; i < 60; ++i) x[i] *= s;
    float sum = x[59];
    float term = 1.0f;
    for (int k = 0; k < 59; ++k) {
        // Substituting the equations into one another around the ring leaves x[59] as the only
        // unknown, with powers of -d as the weights of the other inputs.
        term *= -d;
        sum += term * x[k];
    }
    x[59] = sum / denominator;
    // Runs downwards because each value needs its already solved successor.
    for (int i = 58; i >= 0; --i) x[i] = x[i] - d * x[i + 1];
    return true;
}

// --- the waving shader ---

CWavingAnimationShader::~CWavingAnimationShader() {
    if (m_waveSet) m_waveSet->Release();
    m_waveSet = nullptr;
}

bool CWavingAnimationShader::Setup() {
    if (!CShader::Setup() || !m_constantSet) return false;
    WriteOwnDefaults(m_constantSet);
    m_waveSet = HoldWaveSet(this);
    if (m_waveSet) return true;
    CShaderConstantSet* wave = CreateWaveSet(m_allocator);
    if (!wave) return false;
    // The set is made holding one reference: this shader's field's.
    if (!AttachParameterPage(wave)) {
        wave->Release();
        return false;
    }
    m_waveSet = wave;
    return true;
}

std::uint32_t CWavingAnimationShader::GetWavingMode() {
    // The mode is read from the parameter block, so a pending resolve has to finish first.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    return ParameterBlockWord(this, m_parameterBlock, 0);
}

float CWavingAnimationShader::GetWaveCycle() const { return SlotFloat4(m_waveSet, kWaCycle).x; }

void CWavingAnimationShader::Apply() {
    // The phase update must come first: it stores the timer that WavePeriodPhase reads while the
    // constants are derived.
    UpdateWavePhase(m_waveSet, EngineTimer(this));
    UpdateWavingConstants(m_constantSet, m_waveSet, 0, GetWavingMode());
    CShader::Apply();
}

bool CWavingAnimationShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return CShader::MatchesParameterSet(candidate, desired) &&
           ParameterBlockWord(this, candidate, 0) == ParameterBlockWord(this, desired, 0) &&
           (ParameterBlockWord(this, candidate, 1) != 0) == (ParameterBlockWord(this, desired, 1) != 0);
}

// --- the shadow-map form ---

CWavingAnimationShadowMapShader::~CWavingAnimationShadowMapShader() {
    if (m_waveSet) m_waveSet->Release();
    m_waveSet = nullptr;
}

bool CWavingAnimationShadowMapShader::Setup() {
    if (!CShadowMapShader::Setup() || !m_constantSet) return false;
    WriteOwnDefaults(m_constantSet);
    m_waveSet = HoldWaveSet(this);
    // No set is created here; Setup fails unless a wave set is already among the shader's extra
    // sets.
    return m_waveSet != nullptr;
}

std::uint32_t CWavingAnimationShadowMapShader::GetWavingMode() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    return ParameterBlockWord(this, m_parameterBlock, 2);
}

void CWavingAnimationShadowMapShader::Apply() {
    // The phase and the timer copy belong to the waving shaders' own draws.
    UpdateWavingConstants(m_constantSet, m_waveSet, 0, GetWavingMode());
    CShader::Apply();
}

// The waving mode sits in word 2 here, not word 0. Words 1 and 2 must be equal, while words 0 and
// 3 are compared only as zero or nonzero.
bool CWavingAnimationShadowMapShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    const auto word = [this](const std::uint8_t* block, std::uint32_t i) { return ParameterBlockWord(this, block, i); };
    return CShadowMapShader::MatchesParameterSet(candidate, desired) && word(candidate, 2) == word(desired, 2) &&
           (word(candidate, 3) != 0) == (word(desired, 3) != 0) && (word(candidate, 0) != 0) == (word(desired, 0) != 0) &&
           word(candidate, 1) == word(desired, 1);
}

} // namespace fzgl
