#pragma once
// The deferred pipeline's indirect light (pass shader 66): the physically based standard
// shader drawn over the G-buffer with six input textures, two further resources, the
// camera's inverse matrices (to rebuild positions from depth) and a depth blend term.
#include "engine/math/MathTypes.h"
#include "engine/shader/PhysicallyBasedShader.h"

#include <cstdint>

namespace fzgl {
class CDX11Texture;
} // namespace fzgl

enum E_INDIRECT_CONSTANT : std::uint32_t { kIndirectP2W = fzgl::kPbConstantCount, kIndirectV2W, kIndirectAmdLerp };

class CDeferredIndirectPassShader : public fzgl::CPhysicallyBasedStandardShader {
public:
    static constexpr std::uint32_t kFirstInput = 128;
    static constexpr std::uint32_t kInputs = 6;
    static constexpr std::uint32_t kResource8 = 8;
    static constexpr std::uint32_t kResource17 = 17;

    // The physically based six, then "mP2W", "mV2W" and "vAmdLerpParam".
    static const fzgl::CShaderConstantTable* ConstantTable();

    ~CDeferredIndirectPassShader() override;
    void Destroy() override;
    bool Begin() override;
    void Apply() override;
    void SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner) override;
    bool Setup() override;
    // The first min(record size, 8) bytes of the two records equal; false without a
    // library or with an empty record.
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    fzgl::CResource* m_inputObjects[kInputs] = {};
    const fzgl::S_TEXTURE_BINDING* m_inputHandles[kInputs] = {};
    fzgl::CResource* m_resource8Object = nullptr;
    const fzgl::S_TEXTURE_BINDING* m_resource8Handle = nullptr;
    fzgl::CResource* m_resource17Object = nullptr;
    const fzgl::S_TEXTURE_BINDING* m_resource17Handle = nullptr;
    Matrix44 m_inverseViewProjectionStore{};
    Matrix44 m_inverseViewStore{};

private:
    void DropInputs();
};

// Inputs 128 + i from the first `count` textures, the rest cleared.
void SetIndirectPassInputs(CDeferredIndirectPassShader* shader, fzgl::CDX11Texture* const* textures, std::uint32_t count);
// Only for a library whose record is exactly 8 bytes: word 1 = value, and the blend
// between depth a and b into "vAmdLerpParam".
void SetIndirectPassDepthRange(CDeferredIndirectPassShader* shader, std::uint32_t value, float a, float b, float blend);
