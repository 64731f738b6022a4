#pragma once
// The shader accessories that carry the sea's foam and caustics into a shader: "OcWave"
// writes twenty constants of foam colours, mappings, shoaling and scattering with the
// sixteen foam patches, and binds the foam textures; "Caustics" binds one texture.
// Neither creator is registered at start-up: a program that wants them calls the
// register functions, and until then no shader finds either accessory.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CStatisticalOcean;

// The resource kinds the accessories take.
inline constexpr std::uint32_t kOceanWaveUnusedResource = 48;
inline constexpr std::uint32_t kOceanBubbleResource = 132;
inline constexpr std::uint32_t kOceanBubbleReflectanceResource = 2;
inline constexpr std::uint32_t kOceanCausticsResource = 21;

class CTextureWaveAccessory final : public CShaderAccessory {
public:
    enum : std::uint32_t {
        kBubbleScale, kBubbleOffset, kBubbleColorScale, kReflectanceScale, kReflectanceOffset, kReflectanceColorScale,
        kSurfaceColor, kSurfaceReflectance, kSurfaceParam, kInnerColor, kInnerReflectance, kInnerParam, kShoreColor,
        kShoreReflectance, kShoreParam, kShoalingScale, kBubbleShoalingScale, kBubbleDepth, kScatteringColor,
        kSpawnPoints, kWaveConstantCount
    };

    CTextureWaveAccessory();
    ~CTextureWaveAccessory() override;
    const CShaderConstantTable* ReserveConstants(const CShaderConstantTable* chain) override;
    bool Initialize(CShader* shader) override;
    void Apply(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;
    static bool IsLive() { return s_live; }

    CStatisticalOcean* m_ocean = nullptr;
    S_ACCESSORY_CONSTANTS m_constants;
    const S_TEXTURE_BINDING* m_views[3] = {};
    CResource* m_owners[3] = {};
    alignas(16) std::uint8_t m_spawnStorage[256] = {};

private:
    void WriteConstants(CShader* shader);
    static bool s_live;
};

class CCausticsAccessory final : public CShaderAccessory {
public:
    CCausticsAccessory();
    ~CCausticsAccessory() override;
    void Apply(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;
    static bool IsLive() { return s_live; }

    const S_TEXTURE_BINDING* m_view = nullptr;
    CResource* m_owner = nullptr;

private:
    static bool s_live;
};

class CTextureWaveAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CTextureWaveAccessoryCreator() : CShaderAccessoryCreator("OcWave") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return CTextureWaveAccessory::kWaveConstantCount; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CTextureWaveAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) CTextureWaveAccessory() : nullptr;
    }
};

class CCausticsAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CCausticsAccessoryCreator() : CShaderAccessoryCreator("Caustics") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CCausticsAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) CCausticsAccessory() : nullptr;
    }
};

void RegisterTextureWaveCreator();
void RegisterCausticsCreator();

} // namespace fzgl
