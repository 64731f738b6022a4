#pragma once
// Light propagation volume lookup: one process-wide constant set, shared by every shader
// that carries an "LPV" record, filled from the default LPV parameter on each Apply.
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CDX11VolumeTexture;

enum E_LPV_CONSTANT : std::uint32_t {
    kLpvW2LPV = 0, kLpvW2LPVSR, kLpvWidth, kLpvHeight, kLpvDepth, kLpvDiffuseScale, kLpvInterreflection,
    kLpvCascadeLevels, kLpvSHBlendRegion, kLpvAmbientLerp, kLpvViewGIOnly, kLpvNormalDir, kLpvConstantCount
};
const CShaderConstantTable* LPVConstantTable();

class CLPVParameter final : public CResource {
public:
    // One reference; null when the allocation fails.
    static CLPVParameter* Create(IMemoryAllocator* allocator);
    bool Initialize(IMemoryAllocator* allocator);
    ~CLPVParameter() override;
    void Destroy() override;

    void SetCascadeTransforms(std::uint32_t cascade, const Matrix44& transform, const Matrix44& transformSR);
    void SetVolumeSize(std::int32_t width, std::int32_t height, std::int32_t depth);
    void SetVolumeTextureA(CDX11VolumeTexture* texture) { SetVolumeTexture(&m_textureA, texture); }
    void SetVolumeTextureB(CDX11VolumeTexture* texture) { SetVolumeTexture(&m_textureB, texture); }
    void SetCurrentView(const S_TEXTURE_BINDING* view) { m_currentView = view; }
    void SetDiffuseScale(float scale) { m_diffuseScale = scale; }
    void SetDiffuseInterreflection(std::int8_t on) { m_diffuseInterreflection = on; }
    void SetViewGIOnly(std::int8_t on) { m_viewGIOnly = on; }
    void SetCascadeLevelCount(std::int32_t count) { m_cascadeLevels = count; }
    void SetSHBlendRegion(float v);
    void SetSHBlendRegion4(const float v[4]);
    void SetNormalDirection(float direction) { m_normalDirection = direction; }
    void SetAmbientMergeMode(std::uint32_t mode) { m_ambientMergeMode = mode; }
    void SetAmbientLerp(std::int32_t cascades, float a, float b, float t);
    // Off, the shaders read no volume (no texture, a grid of 0 cells) whatever is held.
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
    bool IsEnabled() const { return m_enabled != 0; }

    Matrix44 m_cascade[4];
    Matrix44 m_cascadeSR[4];
    CDX11VolumeTexture* m_textureA = nullptr;
    CDX11VolumeTexture* m_textureB = nullptr;
    const S_TEXTURE_BINDING* m_currentView = nullptr;
    std::int32_t m_width = 0, m_height = 0, m_depth = 0;
    float m_diffuseScale = 1.0f;
    std::int32_t m_diffuseInterreflection = 0;
    std::int32_t m_viewGIOnly = 0;
    std::int32_t m_cascadeLevels = 0;
    float m_shBlendRegion[4] = {0.3f, 0.3f, 0.3f, 0.3f};
    std::uint32_t m_ambientMergeMode = 0;
    float m_ambientLerp[3] = {};
    float m_normalDirection = -1.0f;
    std::int32_t m_enabled = 1;
    IMemoryAllocator* m_allocator = nullptr;

private:
    void SetVolumeTexture(CDX11VolumeTexture** slot, CDX11VolumeTexture* texture);
};

class CLPVAccessory final : public CShaderAccessory {
public:
    CShaderConstantSet* GetSharedResource(IMemoryAllocator* allocator) override { return GetSharedSet(allocator); }
    void Apply(CShader* shader) override;

    // Made under the resource lock on first demand.
    static CShaderConstantSet* GetSharedSet(IMemoryAllocator* allocator);
    // Uploads the parameter into the shared set; with a shader, binds its current view
    // at resource id 40's slot.
    static void ApplyParameter(CLPVParameter* parameter, CShader* shader);
};

class CLPVAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CLPVAccessoryCreator() : CShaderAccessoryCreator("LPV") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CLPVAccessory); }
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

void RegisterLPVCreator();
// Applies the parameter once, holds it as the default and drops the old default.
void InstallDefaultLPVParameter(CLPVParameter* parameter);
CLPVParameter* GetDefaultLPVParameter();
// Tests only: drops the default and the shared set (the game never calls it).
void ResetLPVStateForTest();

} // namespace fzgl
