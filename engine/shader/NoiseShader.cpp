/*
 * Draws layered noise over whatever render target the caller has bound, as one quad whose shader
 * reads a 256-texel table shuffled from a seed. Setup makes the quad and the table; after that,
 * draws belong between BeginNoise and EndNoise. A changed seed is noticed at the next draw, which
 * rebuilds the table before it touches any state. GenerateNoise is a short form that spreads one
 * set of values over the four layers of GenerateNoiseLayers.
 */
#include "engine/shader/NoiseShader.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateCommands.h"

namespace fzgl {

namespace {

constexpr std::uint8_t kNoiseVertex = 1, kNoisePixel = 2;
const S_SHADER_CONSTANT_DESC kNoiseNames[6] = {
    {"vSamplingRangeU", kNoiseVertex, kShaderFloat4, 0, 0}, {"vSamplingRangeV", kNoiseVertex, kShaderFloat4, 0, 0},
    {"vSamplingOffset", kNoisePixel, kShaderFloat4, 0, 0},  {"nOctave", kNoisePixel, kShaderInt, 4, 0},
    {"vPersistence", kNoisePixel, kShaderFloat4, 0, 0},     {"vNoiseScale", kNoisePixel, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kNoiseTable{nullptr, 0, 6, kNoiseNames};

// Corners of the unit square in strip order: (0,0), (1,0), (0,1), (1,1) make two triangles that
// cover it.
constexpr float kQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
constexpr std::uint32_t kPermutationSampler = 128;

std::uint32_t NoiseWord(const CShader* s, std::uint32_t i) { return ParameterBlockWord(s, s->m_parameterBlock, i); }
std::uint32_t NoiseBlockSize(const CShader* s) { return s->m_shaderFile ? s->m_shaderFile->GetParameterSetSize() : 0; }

} // namespace

// Starts from 0 to 255 in order and only swaps, so each value stays in the table exactly once, and
// equal seeds give equal tables. With seed 0, s is 1, then 69070, then 475628535, so j is 0, 1 and
// 89: the first entry to move is entry 2, which trades places with 89.
void BuildNoisePermutation(std::uint32_t seed, std::uint8_t out[256]) {
    for (std::uint32_t i = 0; i < 256; ++i) out[i] = static_cast<std::uint8_t>(i);
    std::uint32_t s = seed;
    for (std::uint32_t i = 0; i < 256; ++i) {
        s = s * 69069u + 1u;
        // Taken from bits 16 to 23 because the low bits of such a generator repeat after very few
        // steps.
        const std::uint32_t j = (s >> 16) & 0xFFu;
        const std::uint8_t t = out[j];
        out[j] = out[i];
        out[i] = t;
    }
}

// Halves with each further octave: 1 octave gives 1, 4 give 1/8. The mask keeps the shift below
// 32, past which it would be undefined, so 33 gives the same as 1.
float NoiseOctaveStep(std::int32_t octaves) {
    const auto d = static_cast<std::int32_t>(1u << ((static_cast<std::uint32_t>(octaves) - 1u) & 31u));
    return 1.0f / static_cast<float>(d);
}

const CShaderConstantTable& CNoiseShader::ConstantTable() { return kNoiseTable; }

CNoiseShader::~CNoiseShader() {
    // Each pointer is tested because a Setup that stopped halfway leaves the later ones null.
    if (m_quadDeclaration) ReleaseRefLocked(m_quadDeclaration);
    if (m_quadVertices) ReleaseRefLocked(m_quadVertices);
    if (m_permutationTexture) ReleaseRefLocked(m_permutationTexture);
    m_quadDeclaration = nullptr;
    m_quadVertices = nullptr;
    m_permutationTexture = nullptr;
}

bool CNoiseShader::Setup() {
    if (!CShader::Setup()) return false;
    CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
    if (!device) return false;
    const S_VERTEX_ELEMENT position[1] = {{0, 0, 1, 0, 0, 0}};
    m_quadDeclaration = device->CreateVertexDeclaration(position, 1);
    if (!m_quadDeclaration) return false;
    m_quadVertices = device->CreateVertexStream(kQuad, sizeof kQuad, 0);
    if (!m_quadVertices) return false;
    // Without a permutation texture the shader still draws, reading no table.
    BuildPermutationTexture();
    return true;
}

bool CNoiseShader::BuildPermutationTexture() {
    if (!m_permutationTexture) {
        CDX11GraphicsDevice* device = CDX11GraphicsDevice::GetInstance();
        if (!device) return false;
        // The codes are tried in turn, and the first the device accepts is kept.
        for (std::uint32_t code : {0u, 1u, 0x21u}) {
            m_permutationTexture = device->CreateShaderTexture(256, 1, 1, code, 0);
            if (m_permutationTexture) break;
        }
        if (!m_permutationTexture) return false;
        std::uint64_t& w = m_permutationTexture->m_binding.m_samplerWord;
        // Only the low 32 bits of the sampler word change. The lowest 16 lose the bits outside
        // 0xFF11 and gain 0x11, so 0x1234 becomes 0x1211; the next 16 keep just their top five
        // bits.
        const std::uint64_t first = ((w & 0xFFFFu) & 0xFF11u) | 0x11u;
        const std::uint64_t second = ((w >> 16) & 0xFFFFu) & 0xF800u;
        w = (w & ~std::uint64_t{0xFFFFFFFFu}) | first | (second << 16);
        m_permutationTexture->SelectColorSpaceView(0);
    }
    std::uint8_t p[256];
    BuildNoisePermutation(m_builtSeed, p);
    void* bits = nullptr;
    m_permutationTexture->LockRect(&bits, 0, 1);
    // Still null when the lock gave no memory; there is then nothing to fill or unlock.
    if (!bits) return false;
    auto* texel = static_cast<std::uint8_t*>(bits);
    // The same byte goes into all four channels, so their order in the format makes no difference.
    for (std::uint32_t i = 0; i < 256; ++i) texel[4 * i] = texel[4 * i + 1] = texel[4 * i + 2] = texel[4 * i + 3] = p[i];
    m_permutationTexture->UnlockRect(0);
    return true;
}

// The pass is begun even when Begin failed; the result is true only if both succeeded.
bool CNoiseShader::BeginNoise() {
    const bool begun = Begin();
    GetPassCount();
    const bool passed = BeginPass(0);
    return begun && passed;
}

// All four layers get the same values except the offset, which supplies one component to each.
void CNoiseShader::GenerateNoise(const NoiseParametersCompact& c) {
    NoiseParameters p;
    for (int i = 0; i < 4; ++i) {
        p.octaves[i] = c.octaves;
        p.persistence[i] = c.persistence;
        p.rangeU[i] = c.rangeU;
        p.rangeV[i] = c.rangeV;
        p.noiseScale[i] = c.noiseScale;
        p.offset[i] = c.offset[i];
    }
    GenerateNoiseLayers(p);
}

void CNoiseShader::GenerateNoiseLayers(const NoiseParameters& params) {
    if (m_requestedSeed != m_builtSeed) {
        // Set before the build, which reads the seed from this member; if the build fails, this
        // draw is left out.
        m_builtSeed = m_requestedSeed;
        if (!BuildPermutationTexture()) return;
    }
    CDX11SynergisticGraphicsContext* context = m_context;
    // The caller binds the target: without one nothing is drawn and no state is touched.
    const CDX11Surface* target = context ? context->GetRenderTarget(0) : nullptr;
    if (!target || !m_constantSet) return;
    // Marks every slot as having nothing pending, which is not the same as null; only the
    // permutation's slot is then filled.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    // A copy from before Apply, handed to the quad's recording at the end.
    const S_RENDER_STATE_MIRROR saved = context->m_states;
    const std::uint32_t place = SamplerPlace(kPermutationSampler);
    const std::uint32_t slot = m_samplerBlock.banks[0][place].textureSlot;
    // A slot out of range is skipped, so nothing is written past the array.
    if (slot < kShaderTextureSlots)
        m_pendingTextures[slot] = m_permutationTexture ? &m_permutationTexture->m_binding : nullptr;

    const auto w = static_cast<float>(target->m_width), h = static_cast<float>(target->m_height);
    float rangeU[4], rangeV[4];
    for (int i = 0; i < 4; ++i) {
        // Ranges grow with the target and shrink with the octaves: a width of 256, 3 octaves and a
        // range of 1 give 256 / 4 = 64.
        const float k = NoiseOctaveStep(params.octaves[i]);
        rangeU[i] = w * k * params.rangeU[i];
        rangeV[i] = h * k * params.rangeV[i];
    }
    SetConstantVectorCached(m_constantSet, kRangeU, rangeU);
    SetConstantVectorCached(m_constantSet, kRangeV, rangeV);
    SetConstantVectorCached(m_constantSet, kOffset, params.offset);
    SetShaderParamIntArray(m_constantSet, kOctave, 0, 4, params.octaves);
    SetConstantVectorCached(m_constantSet, kPersistence, params.persistence);
    SetConstantVectorCached(m_constantSet, kScale, params.noiseScale);
    // Has to follow the constants and the pending texture, which it commits, and come before the
    // quad is recorded.
    Apply();

    RecordPlainQuadStrip(context, m_quadDeclaration, m_quadVertices, saved);
}

// Closes what BeginNoise opened, in reverse: the pass first, then the shader. The pass is reset
// only while pass 0 is the current one.
void CNoiseShader::EndNoise() {
    if (m_currentPass == 0) ResetPass();
    EndPass();
    End();
}

bool CNoiseShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    const auto word = [this](const std::uint8_t* block, std::uint32_t i) { return ParameterBlockWord(this, block, i); };
    bool same = CShader::MatchesParameterSet(candidate, desired);
    for (std::uint32_t i = 0; i < 3; ++i) same = same && word(candidate, i) == word(desired, i);
    // Words 3 and 4 read 0 past a shorter block.
    return same && word(candidate, 3) == word(desired, 3) && word(candidate, 4) == word(desired, 4);
}

// These setters write the desired words while the getters below read m_parameterBlock, so a value
// just set need not read back at once.
void CNoiseShader::SetNoiseWord1(bool on) { SetDesiredParameterWord(this, 1, on ? 1u : 0u); }
void CNoiseShader::SetNoiseWord2(std::uint32_t v) { SetDesiredParameterWord(this, 2, v); }
void CNoiseShader::SetNoiseWord3(bool on) { SetDesiredParameterWord(this, 3, on ? 1u : 0u); }
void CNoiseShader::SetNoiseWord4(std::uint32_t v) { SetDesiredParameterWord(this, 4, v); }
std::uint32_t CNoiseShader::GetNoiseWord0() const { return NoiseWord(this, 0); }
std::uint32_t CNoiseShader::GetNoiseWord2() const { return NoiseWord(this, 2); }
bool CNoiseShader::IsNoiseWord1Set() const { return NoiseWord(this, 1) != 0; }
// Word 3 occupies bytes 12 to 15, so a block shorter than 16 bytes does not have it and counts as
// unset.
bool CNoiseShader::IsNoiseWord3Set() const { return NoiseBlockSize(this) >= 16 && NoiseWord(this, 3) != 0; }
std::uint32_t CNoiseShader::GetNoiseWord4() const { return NoiseWord(this, 4); }

} // namespace fzgl
