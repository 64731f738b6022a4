#pragma once
// A pattern projected on the material from a projector matrix ("mW2Pt") with two
// planes; its texture comes from resource id 7.
#include "engine/math/MathTypes.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CPatternMapAccessory final : public CShaderAccessory {
public:
    ~CPatternMapAccessory() override;
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;
    std::uint32_t ResolveSamplerSlots(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;

    S_ACCESSORY_CONSTANTS m_constants;
    CResource* m_patternOwner = nullptr;
    const S_TEXTURE_BINDING* m_patternView = nullptr;
    std::int16_t m_patternSamplerSlot = 0;
    Matrix44 m_patternMatrix{};
    Vector4 m_patternPlanes[2] = {};
};

class CPatternMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CPatternMapAccessoryCreator() : CShaderAccessoryCreator("PatternMap") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 4; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CPatternMapAccessory); }
    // Refused without "MapType".
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterPatternMapCreator();

// M x O x S: the projector from direction d (through M) onto a width x height pattern at
// (x, y). A direction with no depth after M gives no shear and no flip.
void BuildPatternProjection(Matrix44* out, const Vector4& direction, const Matrix44& m, float width, float height,
                            float x, float y);

} // namespace fzgl
