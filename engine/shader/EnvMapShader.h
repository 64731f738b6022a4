#pragma once
// Environment-mapped forms of a material shader: a reflection and refraction cube with
// its world-to-environment matrix, Fresnel terms rebuilt from the refractive index only
// while a bound program reads them, and a brightness the texture itself may carry in
// its user data. The intensity word says a program variant takes that brightness.
#include "engine/math/MathTypes.h"
#include "engine/shader/NormalMapShader.h"
#include "engine/shader/Shader.h"

#include <cstdint>
#include <type_traits>

namespace fzgl {

// The shared part of every environment-mapped class, run by the template below.
struct S_ENV_MAP_STATE {
    enum : std::uint32_t { kRefl, kF0, kW2E, kRefr, kRRefIdx, kRefIdx, kRl, kConstantCount };
    static constexpr std::uint32_t kEnvironmentResource = 6;
    static const CShaderConstantTable& ConstantTable();

    void Setup(CShader* shader);
    void Begin(CShader* shader, std::uint32_t intensityWord);
    void SetResource(CShader* shader, std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                     std::uint32_t intensityWord);
    // Everything of Apply before the base class's.
    void Apply(CShader* shader);
    // The texture's brightness from user chunk 0, with the word that says it is used.
    void RefreshEnvironmentIntensity(CShader* shader, std::uint32_t intensityWord);
    void Release();

    Matrix44 worldToEnvironment{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    CResource* owner = nullptr;
    const S_TEXTURE_BINDING* texture = nullptr;
    float intensity = 1.0f;
    std::uint8_t intensityFromTexture = 0;
};

// Words over the standard shader: 0 exact, 1 exact, 2 and 3 (intensity) as true/false;
// over the normal-map shader: its words, 3 and 4 exact, 5 and 6 (intensity) true/false.
bool EnvMapWordsMatch(const CShader* shader, const std::uint8_t* candidate, const std::uint8_t* desired,
                      bool overNormalMap);

template <class TBase>
class CEnvironmentMapShaderTemplate : public TBase {
    static constexpr bool kOverNormalMap = !std::is_same_v<TBase, CStandardShader>;
    static constexpr std::uint32_t kIntensityWord = kOverNormalMap ? 6 : 3;

public:
    ~CEnvironmentMapShaderTemplate() override { m_env.Release(); }
    static const CShaderConstantTable& ConstantTable() { return S_ENV_MAP_STATE::ConstantTable(); }

    bool Begin() override {
        if (m_env.intensityFromTexture) m_env.RefreshEnvironmentIntensity(this, kIntensityWord);
        return TBase::Begin();
    }
    void Apply() override {
        m_env.Apply(this);
        TBase::Apply();
    }
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override {
        m_env.SetResource(this, id, texture, owner, kIntensityWord);
    }
    bool Setup() override {
        const bool ok = TBase::Setup();
        if (ok) m_env.Setup(this);
        return ok;
    }
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override {
        // Over the normal-map shader its own test is the standard one: the words are all here.
        return CShader::MatchesParameterSet(candidate, desired) &&
               EnvMapWordsMatch(this, candidate, desired, kOverNormalMap);
    }
    // The intensity-from-texture switch: Begin refreshes the brightness from the texture.
    void SetIntensityFromTexture(bool on) { m_env.intensityFromTexture = on ? 1 : 0; }
    // Single words for the game (their meaning is the library entry's): the desired value
    // set, the active one read.
    void SetEnvMapWord(std::uint32_t word, std::uint32_t value) { SetDesiredShaderWord(this, word, value); }
    std::uint32_t GetEnvMapWord(std::uint32_t word) const { return ActiveShaderWord(this, word); }

    S_ENV_MAP_STATE m_env;
};

class CStandardEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {
public:
    ~CStandardEnvMapShader() override = default;
};
// The same as the standard form; its library entries carry per-pixel programs.
class CPerPixelEnvMapShader : public CEnvironmentMapShaderTemplate<CStandardShader> {
public:
    ~CPerPixelEnvMapShader() override = default;
};
class CNormalMapEnvMapShader : public CEnvironmentMapShaderTemplate<CNormalMapShader> {
public:
    ~CNormalMapEnvMapShader() override = default;
};

} // namespace fzgl
