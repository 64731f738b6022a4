#pragma once
// Water surfaces: colour, light extinction with depth and Fresnel terms recomputed before
// a draw only from the inputs that changed (the material's colour, the scene's
// directional, hemisphere and ambient lights, the water depth, the index of
// refraction), a reflection texture the stage hands in with its brightness scale in the
// texture's user data, and one depth-range set all water shaders share. Stream water
// adds two flow textures and a scrolling texture transform.
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;
class CTextureArray;

// The float of user chunk 0 when its flag bit 0 is set, else 1.0.
float GetTextureWaterScale(const S_TEXTURE_BINDING* texture);
// The integer of user chunk 3 when its flag bit 0 is set, else 0.
std::int32_t GetTextureWaterKind(const S_TEXTURE_BINDING* texture);
// The shared "wtDRange" set's table.
const CShaderConstantTable& WaterDepthRangeTable();

// One entry of a stage's water record: 16 bytes, the scale and kind first.
struct S_WATER_RECORD_ENTRY {
    float scale;
    std::uint32_t kind;
    std::uint32_t reserved[2];
};

class CWaterShaderBase;

// The stage's water binding: hands entry `i`'s texture of a water record (none for a null
// record) to the shader. The stage installs it; until then a record's texture goes nowhere.
using WaterTextureBinding = void (*)(CWaterShaderBase* shader, const S_WATER_RECORD_ENTRY* record, std::uint32_t i);
// Null uninstalls.
void InstallWaterTextureBinding(WaterTextureBinding binding);

class CWaterShaderBase : public CShader {
public:
    enum : std::uint32_t {
        kCol0, kCol1, kCol2, kFad, kFDif, kFAmb, kF0, kF1, kW2T, kW2E, kAmp, kRGBS, kRfIdx, kDep, kRfCol, kWaterConstantCount
    };
    static constexpr std::uint32_t kReflectionResource = 6;

    ~CWaterShaderBase() override;
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    void Apply() override;
    void End() override;
    void SetResourceEx(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner, std::uint32_t extra) override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    void SetWaterKind(std::uint32_t kind);
    // Entry i of the record's scale and kind, then its texture through the stage's water
    // binding; a null record only reaches the binding.
    void SetWaterFromRecord(const S_WATER_RECORD_ENTRY* record, std::uint32_t i);

    Matrix44 m_eyeMatrixStorage{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Vector4 m_textureMatrixStorage[3] = {};
    CResource* m_reflectionOwner = nullptr;
    const S_TEXTURE_BINDING* m_reflectionTexture = nullptr;
    CDX11Texture* m_secondOwner = nullptr;
    CShaderConstantSet* m_depthRangeSet = nullptr;
    float m_reflectionScale = 0;

protected:
    // The first pending slot after the shader's own samplers.
    std::uint32_t FirstWaterSlot() const;

private:
    void FresnelStep();
    void ColourStep();
};

class CStreamWaterShader : public CWaterShaderBase {
public:
    enum : std::uint32_t { kTrs = kWaterConstantCount, kSpd };

    ~CStreamWaterShader() override;
    // The water table with "swTrs" and "swSpd" chained after it.
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    void Apply() override;
    void SetFlowTextures(CDX11Texture* texture0, CDX11Texture* texture1);
    // Both given, and parameter word 2 is 4 (any) or both carry its kind.
    bool AreFlowTexturesCompatible(const CDX11Texture* a, const CDX11Texture* b) const;
    // Textures a and b of the array (none outside it).
    bool AreFlowTexturesCompatible(const CTextureArray* textures, std::int32_t a, std::int32_t b) const;

    CDX11Texture* m_flowTextures[2] = {};
};

} // namespace fzgl
