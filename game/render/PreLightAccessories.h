#pragma once
// The game's two lighting accessories. "PreLight" adds "uvOffset" and "clAmbientScaler"
// to a shader, fed from two program-wide values, and binds the textures its owner hands
// over as resources 134 and 135. "LightMap" binds a model's light map (resource 17) and
// keeps one block of light-map constants shared by every shader that names it, whose
// main values the stage sets once a frame.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

// The values the two accessories read, shared by the whole program and written on the
// drawing thread.
void SetPreLightAmbientScaler(const float value[4]);
const float* GetPreLightAmbientScaler();
const float* GetPreLightUVOffset();
void SetLightMapDiffuseScaler1(const float value[4]);
void SetLightMapDiffuseScaler2(const float value[4]);
void SetLightMapOcclusion(float value);
const float* GetLightMapDiffuseScaler1();
const float* GetLightMapDiffuseScaler2();
const float* GetLightMapOcclusion();
const float* GetLightMapOwnAmbient();
const float* GetLightMapFade();

constexpr std::uint32_t kPreLightResourceA = 134;
constexpr std::uint32_t kPreLightResourceB = 135;
constexpr std::uint32_t kLightMapResource = 17;

class CPreLightAccessory final : public fzgl::CShaderAccessory {
public:
    ~CPreLightAccessory() override;
    const fzgl::CShaderConstantTable* ReserveConstants(const fzgl::CShaderConstantTable* chain) override;
    bool Initialize(fzgl::CShader* shader) override;
    void Apply(fzgl::CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner,
                              fzgl::CShader* shader) override;

    fzgl::S_ACCESSORY_CONSTANTS m_constants;
    // Slot 0 holds resource 135, slot 1 resource 134.
    fzgl::CResource* m_owners[2] = {};
    const fzgl::S_TEXTURE_BINDING* m_textures[2] = {};
    float m_uvOffsetSeen[4] = {};
    float m_ambientScalerSeen[4] = {};
};

class CPreLightAccessoryCreator final : public fzgl::CShaderAccessoryCreator {
public:
    CPreLightAccessoryCreator() : CShaderAccessoryCreator("PreLight") {}
    std::uint32_t GetConstantCount(const std::uint8_t*) override { return 2; }
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CPreLightAccessory); }
    fzgl::CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) CPreLightAccessory() : nullptr;
    }
};

class CLightMapAccessoryEx final : public fzgl::CShaderAccessory {
public:
    ~CLightMapAccessoryEx() override;
    fzgl::CShaderConstantSet* GetSharedResource(fzgl::IMemoryAllocator* allocator) override;
    bool Initialize(fzgl::CShader* shader) override;
    void Apply(fzgl::CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture, fzgl::CResource* owner,
                              fzgl::CShader* shader) override;

    float m_diffuseScaler2Seen[4] = {};
    float m_diffuseScaler1Seen[4] = {};
    float m_ownAmbientSeen[4] = {};
    float m_occlusionSeen = 0.0f;
    float m_fadeSeen = 0.0f;
    const fzgl::S_TEXTURE_BINDING* m_lightMap = nullptr;
    // The block this accessory's shader lists: its writes go there even after a later
    // shader's destruction made the next shader a new one.
    fzgl::CShaderConstantSet* m_block = nullptr;
    // Not held: the model owning the light map outlives its draws.
    fzgl::CResource* m_lightMapObject = nullptr;
};

class CLightMapAccessoryCreatorEx final : public fzgl::CShaderAccessoryCreator {
public:
    CLightMapAccessoryCreatorEx() : CShaderAccessoryCreator("LightMap") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CLightMapAccessoryEx); }
    fzgl::CShaderAccessory* Construct(void* memory, const std::uint8_t*) override {
        return memory ? new (memory) CLightMapAccessoryEx() : nullptr;
    }
};

// The block shared by the "LightMap" shaders (null until the first asks for it) and
// the constants in it.
fzgl::CShaderConstantSet* GetLightMapSharedBlock();
enum ELightMapConstant : std::uint32_t {
    kLmIgnoreAlbedo = 0, kLmDiffuseScaler0, kLmDiffuseScaler1, kLmDiffuseScaler2, kLmDiffuseScaler3,
    kLmDiffuseScaler4, kLmDiffuseScaler5, kLmDiffuseScaler6, kLmSpecularScaler0, kLmSpecularScaler1,
    kLmSpecularScaler2, kLmShadowScaler, kLmStageSize, kLmOwnAmbient, kLmSwapR2A, kLmMaxOcclusion, kLmFade,
    kLightMapConstantCount
};

void RegisterPreLightAccessoryCreator();
void RegisterLightMapAccessoryCreator();
