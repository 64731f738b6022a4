/*
 * Draws fur as a base pass followed by shells, each at a greater height with its own blend of root
 * and tip colour. The shells borrow the shared material colours: Apply saves them in pass 0 and
 * overwrites them in later passes, and ResetPass and EndPass put them back. The pass number drives
 * everything, since its share of the layer count gives the height, colour, opacity and specular
 * fade. BuildFurLayerStream computes similar values for all layers at once into a vertex stream.
 */
#include "engine/shader/ShellFurShader.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/GlobalConstants.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

const S_SHADER_CONSTANT_DESC kShellNames[CWiiFurShader::kShellFurConstantCount] = {
    {"furEm", 2, kShaderFloat, 0, 0},      {"furRt", 0, kShaderFloat4, 0, 0},  {"furEnd", 0, kShaderFloat4, 0, 0},
    {"PoreSc", 0, kShaderFloat, 0, 0},     {"PoreIndSR", 0, kShaderFloat3, 0, 0}, {"PoreIndT", 0, kShaderFloat2, 0, 0},
    {"mIndPore", 2, kShaderFloat3, 2, 0},  {"lLen", 0, kShaderFloat, 0, 0},    {"nLayer", 0, kShaderInt, 0, 0},
    {"bEqInt", 0, kShaderInt, 0, 0},       {"RoC", 0, kShaderFloat2, 0, 0},    {"vFur", 1, kShaderFloat2, 0, 0}};
const CShaderConstantTable kShellTable{nullptr, 0, CWiiFurShader::kShellFurConstantCount, kShellNames};

constexpr std::uint32_t kMaterialColours[3] = {kDiff, kAmb, kSpec};

CShaderConstantSet* MaterialSet(const CShader* shader) {
    return shader->m_stateManager ? shader->m_stateManager->Set(kSetMaterial) : nullptr;
}

} // namespace

const CShaderConstantTable& CWiiFurShader::ConstantTable() { return kShellTable; }

CWiiFurShader::CWiiFurShader() { m_flags |= 1u; }

// Bends t within 0 to 1 while keeping both ends. An r of 0 leaves t unchanged, a positive r lowers
// it and a negative one raises it: t 0.5 with r 0.44 gives about 0.13.
float CWiiFurShader::Curve(float t, float r) { return std::pow(t, std::exp(5.5f * r * std::fabs(r))); }

void CWiiFurShader::IdentityPoreTransform(float out[6]) {
    const float identity[6] = {1, 0, 0, 0, 1, 0};
    std::memcpy(out, identity, sizeof identity);
}

void CWiiFurShader::BuildPoreTransform(float out[6], float sx, float sy, float radians, float tx, float ty) {
    const float c = std::cos(radians), s = std::sin(radians);
    // Two rows of three, each ending in its translation. Rotation comes before scale: sx 2, sy 1
    // and a quarter turn give (0, -2, tx) and (1, 0, ty).
    const float rows[6] = {c * sx, -s * sx, tx, s * sy, c * sy, ty};
    std::memcpy(out, rows, sizeof rows);
}

bool CWiiFurShader::Setup() {
    if (!CShader::Setup()) return false;
    CShaderConstantSet* set = m_constantSet;
    if (set) {
        const float root[4] = {0, 0, 0, 48.0f / 255.0f}, tip[4] = {1, 1, 1, 1}, sr[3] = {1, 1, 0}, t[2] = {0, 0},
                    roc[2] = {0.44f, 0};
        SetShaderParamFloat(set, kFurEm, 20.0f / 255.0f);
        SetConstantVectorCached(set, kFurRt, root);
        SetConstantVectorCached(set, kFurEnd, tip);
        SetShaderParamFloat(set, kPoreSc, 1.0f);
        SetShaderParamFloat3(set, kPoreIndSR, sr);
        SetShaderParamFloat2(set, kPoreIndT, t);
        SetShaderParamFloat(set, kLLen, 1.0f);
        SetShaderParamInt(set, kNLayer, 12);
        SetShaderParamInt(set, kBEqInt, 0);
        SetShaderParamFloat2(set, kRoC, roc);
    }
    // Matches the default pore scale of 1, rotation of 0 and offset of 0 set above.
    IdentityPoreTransform(m_poreTransform);
    // The set refers to this member array, so Apply rewrites the array in place and then only has
    // to mark the constant dirty.
    if (set) set->BindExternal(kIndPore, m_poreTransform, sizeof m_poreTransform);
    return true;
}

std::uint32_t CWiiFurShader::GetPassCount() {
    CShader::GetPassCount();
    // The layer count is read back here through GetLayerCount to drive the passes; a change to it
    // alone leaves no dirty bit behind.
    if (m_constantSet) m_constantSet->m_dirtyMask &= ~(std::uint64_t{1} << kNLayer);
    // An upper bound, not the real number: the caller must stop when BeginPass returns false.
    return 65535;
}

bool CWiiFurShader::BeginPass(std::uint32_t pass) {
    // A new draw: nothing saved yet, so a pass 0 that fails leaves nothing to give back.
    if (pass == 0) m_coloursSaved = false;
    // Layer count 12 allows passes 0 to 12 and refuses 13. The 64-bit sum cannot overflow, and a
    // negative count compares correctly.
    if (std::int64_t{pass} >= std::int64_t{GetLayerCount()} + 1) return false;
    // All shells share the base class's pass 1. The real number is stored afterwards, because
    // Apply needs it to place the shell.
    if (!CShader::BeginPass(pass == 0 ? 0 : 1)) return false;
    m_currentPass = static_cast<std::int32_t>(pass);
    return true;
}

void CWiiFurShader::RestoreColours() {
    CShaderConstantSet* material = MaterialSet(this);
    // m_coloursSaved stays set after restoring, so the same saved colours serve every shell of the
    // draw.
    if (!material || !m_coloursSaved || GetLayerCount() <= 0) return;
    for (std::uint32_t i = 0; i < 3; ++i) SetConstantVectorCached(material, kMaterialColours[i], m_savedColours[i]);
}

// Every caller ends each pass with ResetPass and the draw with one EndPass: both give the
// colours back, so a shell never starts from the last shell's fade.
void CWiiFurShader::ResetPass() {
    RestoreColours();
    CShader::ResetPass();
}

void CWiiFurShader::EndPass() {
    RestoreColours();
    CShader::EndPass();
}

void CWiiFurShader::Apply() {
    CShaderConstantSet* set = m_constantSet;
    CShaderConstantSet* material = MaterialSet(this);
    const std::int32_t pass = m_currentPass;
    // Pass 0 must go through Apply before any shell does, since this is the only place the
    // untouched material colours are saved.
    if (set && material && pass == 0) {
        for (std::uint32_t i = 0; i < 3; ++i) {
            const S_FLOAT4 v = SlotFloat4(material, kMaterialColours[i]);
            std::memcpy(m_savedColours[i], &v, sizeof v);
        }
        m_coloursSaved = true;
    } else if (set && material && pass >= 1) {
        const S_FLOAT4 roc = SlotFloat4(set, kRoC), root = SlotFloat4(set, kFurRt), tip = SlotFloat4(set, kFurEnd);
        // Runs from 1/layers to 1, so the last shell lies at the tip. BeginPass admits a pass of 1
        // or more only when there is at least one layer, which keeps the divisor above zero.
        float t = static_cast<float>(pass) / static_cast<float>(GetLayerCount());
        // Uneven spacing crowds the shells towards the tip: halfway, 0.5, moves out to about 0.66.
        if (!IsEvenlySpaced()) t = std::pow(t, 0.6f);
        const float s = 1 - t, a = Curve(t, roc.x);
        // Colour blends in a straight line from root to tip, while opacity follows the curve.
        const float colour[4] = {s * root.x + t * tip.x, s * root.y + t * tip.y, s * root.z + t * tip.z,
                                 (1 - a) * root.w + a * tip.w};
        SetConstantVectorCached(material, kDiff, colour);
        SetConstantVectorCached(material, kAmb, colour);
        // With a curve value of 0, t 0.25 keeps three quarters of the specular colour, and the tip
        // keeps none.
        const float k = 1 - Curve(t, roc.y);
        // Reads the material's present value, so it relies on ResetPass having restored it;
        // otherwise each shell would fade the previous shell's result further.
        const S_FLOAT4 specular = SlotFloat4(material, kSpec);
        const float faded[4] = {k * specular.x, k * specular.y, k * specular.z, specular.w};
        SetConstantVectorCached(material, kSpec, faded);
        const float fur[2] = {t * SlotFloat4(set, kLLen).x, SlotFloat4(set, kPoreSc).x};
        SetShaderParamFloat2(set, kVFur, fur);
    }
    if (set && ArePoresOn()) {
        // The bound parameter set can have pores although none are wanted, because
        // MatchesParameterSet allows that. Zero scale and offset then collapse the pore
        // coordinates to a single point.
        if (ParameterBlockWord(this, m_desiredParameters, 0) == 0) {
            const float zero[3] = {0, 0, 0};
            SetShaderParamFloat3(set, kPoreIndSR, zero);
            SetShaderParamFloat2(set, kPoreIndT, zero);
        }
        // Tested before the base Apply below, so the rebuilt transform goes out with the same draw
        // as the values it came from.
        if (set->IsDirty(kPoreIndSR) || set->IsDirty(kPoreIndT)) {
            const S_FLOAT4 sr = SlotFloat4(set, kPoreIndSR), tr = SlotFloat4(set, kPoreIndT);
            // The third component holds the rotation in degrees, converted here to radians.
            BuildPoreTransform(m_poreTransform, sr.x, sr.y, sr.z * 0.017453292f, tr.x, tr.y);
            if (set->Slot(kIndPore)->storage == kStorageExternal) {
                set->MarkDirty(kIndPore);
                set->WidenDirty(kIndPore, 0, 2);
            }
        }
    }
    CShader::Apply();
}

bool CWiiFurShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    // Kept as it stands: a file of two or more sets never matches, so the first is used.
    const bool fewSets = !m_shaderFile || m_shaderFile->GetParameterSetCount() < 2;
    // One-sided on purpose of use: a candidate with pores may serve a draw without them, but one
    // without pores is refused when they are wanted.
    return CShader::MatchesParameterSet(candidate, desired) &&
           !(ParameterBlockWord(this, candidate, 0) == 0 && ParameterBlockWord(this, desired, 0) != 0) && fewSets;
}

void CWiiFurShader::SetPores(bool on) { SetDesiredParameterWord(this, 0, on ? 1u : 0u); }
bool CWiiFurShader::ArePoresOn() const { return ParameterBlockWord(this, m_parameterBlock, 0) != 0; }
float CWiiFurShader::GetAlphaCurve() const { return SlotFloat4(m_constantSet, kRoC).x; }
float CWiiFurShader::GetSpecularCurve() const { return SlotFloat4(m_constantSet, kRoC).y; }
std::int32_t CWiiFurShader::GetLayerCount() const { return SlotInt(m_constantSet, kNLayer); }
bool CWiiFurShader::IsEvenlySpaced() const { return SlotInt(m_constantSet, kBEqInt) != 0; }

CDX11VertexStream* BuildFurLayerStream(CDX11GraphicsDevice* device, const S_FUR_LAYER_RECORD& r) {
    // Each layer takes 12 floats, or 48 bytes. The 64-bit product lets zero layers and sizes
    // beyond 32 bits be refused before anything is created.
    const std::uint64_t bytes = std::uint64_t{r.layers} * 48;
    if (!device || bytes == 0 || bytes > 0xFFFFFFFFu) return nullptr;
    CDX11VertexStream* stream = device->CreateVertexStream(nullptr, bytes, 0);
    if (!stream) return nullptr;
    void* memory = nullptr;
    stream->LockAll(&memory, 1);
    if (!memory) {
        // The new stream is released if locking yields no memory; on success the caller receives
        // it and its reference.
        ReleaseRefLocked(stream);
        return nullptr;
    }
    float* out = static_cast<float*>(memory);
    for (std::uint32_t i = 0; i < r.layers; ++i, out += 12) {
        // Starts at 1/layers, so the root itself has no entry: four layers give 0.25, 0.5, 0.75
        // and 1.
        const float t = static_cast<float>(i + 1) / static_cast<float>(r.layers), s = 1 - t;
        const float a = CWiiFurShader::Curve(t, r.curve[0]);
        // Sideways shift grows with a quadratic and a linear term: length 1, terms 1 and 0, and t
        // 0.5 give -0.25, which offset[0] and offset[1] then scale.
        const float d = -r.length * (r.offset[2] * t * t + r.offset[3] * t);
        // Three groups of four: diffuse with curved opacity, ambient with the second curve, then
        // the shift, height and t. The second curve is stored as it is, whereas Apply uses 1 minus
        // it. The floor on t takes effect only above 100000 layers.
        const float layer[12] = {t * r.tipDiffuse[0] + s * r.rootDiffuse[0],
                                 t * r.tipDiffuse[1] + s * r.rootDiffuse[1],
                                 t * r.tipDiffuse[2] + s * r.rootDiffuse[2],
                                 (1 - a) * r.rootDiffuse[3] + a * r.tipDiffuse[3],
                                 s * r.rootAmbient[0] + t * r.tipAmbient[0],
                                 s * r.rootAmbient[1] + t * r.tipAmbient[1],
                                 s * r.rootAmbient[2] + t * r.tipAmbient[2],
                                 CWiiFurShader::Curve(t, r.curve[1]),
                                 d * r.offset[0],
                                 d * r.offset[1],
                                 r.length * t,
                                 std::fmax(t, 0.00001f)};
        std::memcpy(out, layer, sizeof layer);
    }
    stream->Unlock();
    return stream;
}

} // namespace fzgl
