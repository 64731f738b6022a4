/*
 * Keeps the state shared by the environment-mapped shaders and turns it into constants and a
 * texture binding. The class template drives it: Setup seeds the constants once the base class is
 * set up, SetResource takes the environment texture with a reference to its owner, and Apply runs
 * before the base class's Apply so that derived values are in place by then. The brightness found
 * in the texture's user data is kept in `intensity` and reaches the program as the w of cRl.
 */
#include "engine/shader/EnvMapShader.h"

#include "engine/graphics/Texture.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/EnvMapAccessory.h"

#include <cstring>

namespace fzgl {

namespace {

// The order must follow the enum in S_ENV_MAP_STATE, whose values index these entries.
const S_SHADER_CONSTANT_DESC kEnvNames[S_ENV_MAP_STATE::kConstantCount] = {
    {"cRefl", 0, kShaderFloat4, 0, 0}, {"cF0", 3, kShaderFloat4, 0, 0},     {"mW2E", 3, kShaderFloat4, 3, 0},
    {"cRefr", 3, kShaderFloat4, 0, 0}, {"rRefIdx", 3, kShaderFloat4, 0, 0}, {"cRefIdx", 0, kShaderFloat4, 0, 0},
    {"cRl", 3, kShaderFloat4, 0, 0}};
const CShaderConstantTable kEnvTable{nullptr, 0, S_ENV_MAP_STATE::kConstantCount, kEnvNames};

} // namespace

const CShaderConstantTable& S_ENV_MAP_STATE::ConstantTable() { return kEnvTable; }

void S_ENV_MAP_STATE::Setup(CShader* shader) {
    intensity = 1.0f;
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return;
    set->BindExternal(kW2E, &worldToEnvironment, sizeof worldToEnvironment);
    // With w at 1 the Fresnel terms come from x, y and z. Setup stores neither cF0 nor rRefIdx,
    // because Apply derives both from this index.
    const float one[4] = {1, 1, 1, 1}, index[4] = {1.4f, 1.4f, 1.4f, 1.0f};
    SetConstantVectorCached(set, kRefl, one);
    SetConstantVectorCached(set, kRefr, one);
    SetConstantVectorCached(set, kRefIdx, index);
    SetConstantVectorCached(set, kRl, one);
}

void S_ENV_MAP_STATE::SetResource(CShader* shader, std::uint32_t id, const S_TEXTURE_BINDING* view, CResource* newOwner,
                                  std::uint32_t intensityWord) {
    if (id != kEnvironmentResource) return;
    // The new reference first: the same owner given again stays alive.
    ReplaceOwner(&owner, newOwner);
    texture = view;
    // A null view returns early in there, leaving the brightness and the intensity word as they
    // were.
    RefreshEnvironmentIntensity(shader, intensityWord);
}

void S_ENV_MAP_STATE::RefreshEnvironmentIntensity(CShader* shader, std::uint32_t intensityWord) {
    if (!texture) return;
    const std::uint32_t* payload = nullptr;
    std::uint32_t bytes = 0;
    // Two words are read, hence the 8 bytes: bit 0 of the first enables the brightness, the second
    // holds its float bits. A payload of {1, 0x40000000} gives 2.0 and sets the word to 1; {0,
    // 0x40000000} gives 1.0 and clears it.
    if (FindUserChunk(*texture, 0, &payload, &bytes) && bytes >= 8 && (payload[0] & 1u)) {
        std::memcpy(&intensity, payload + 1, sizeof intensity);
        SetDesiredParameterWord(shader, intensityWord, 1);
    } else {
        intensity = 1.0f;
        SetDesiredParameterWord(shader, intensityWord, 0);
    }
}

void S_ENV_MAP_STATE::Apply(CShader* shader) {
    // Parameters and programs are settled first, since the ConstantUsed tests below depend on the
    // bound programs.
    if (shader->m_flags & kShaderFlagResolveParameters) shader->ResolveParameterSet();
    if (shader->m_flags & kShaderFlagRebindPrograms) {
        shader->ApplyPass(static_cast<std::uint32_t>(shader->m_currentPass < 0 ? 0 : shader->m_currentPass));
    }
    CShaderConstantSet* set = shader->m_constantSet;
    if (set) {
        if (ConstantUsed(set, kF0) && set->IsDirty(kRefIdx)) {
            const S_FLOAT4 n = SlotFloat4(set, kRefIdx);
            // The terms unsquared: the programs of these classes square them themselves.
            float f0[4];
            EnvironmentFresnel(n, true, f0);
            SetConstantVectorCached(set, kF0, f0);
            if (ConstantUsed(set, kRRefIdx)) {
                const float r[4] = {1.0f / n.x, 1.0f / n.y, 1.0f / n.z, f0[3]};
                SetConstantVectorCached(set, kRRefIdx, r);
            }
        }
        const S_FLOAT4 refl = SlotFloat4(set, kRefl);
        // The w of cRefl is dropped in favour of the brightness. This is redone at each Apply, so
        // a refreshed brightness needs no dirty flag.
        const float rl[4] = {refl.x, refl.y, refl.z, intensity};
        SetConstantVectorCached(set, kRl, rl);
    }
    const std::uint32_t slot = PendingSlotOfResource(shader, kEnvironmentResource);
    if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = texture;
}

void S_ENV_MAP_STATE::Release() {
    ReplaceOwner(&owner, nullptr);
    texture = nullptr;
}

bool EnvMapWordsMatch(const CShader* shader, const std::uint8_t* a, const std::uint8_t* b, bool overNormalMap) {
    const auto word = [shader](const std::uint8_t* block, std::uint32_t i) { return ParameterBlockWord(shader, block, i); };
    const auto same = [&](std::uint32_t i) { return word(a, i) == word(b, i); };
    // Compares as flags: 1 and 2 match, 0 and 1 do not.
    const auto sameTruth = [&](std::uint32_t i) { return (word(a, i) != 0) == (word(b, i) != 0); };
    if (!overNormalMap) return same(0) && same(1) && sameTruth(2) && sameTruth(3);
    return NormalMapWordsMatch(shader, a, b, 0, 1, 2) && same(3) && same(4) && sameTruth(5) && sameTruth(6);
}

} // namespace fzgl
