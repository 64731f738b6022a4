#pragma once
// Tone curve and exposure: one process-wide constant set shared by every shader with a
// "ToneMap" record, computed from the default tone map parameter while it is marked
// changed. The curve type T and exposure mode X are fixed by the first records.
#include "engine/core/Resource.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;

enum E_TONE_MAP_CONSTANT : std::uint32_t { kToneMapParams = 0, kExposureParams, kExposureRange, kToneMapConstantCount };
const CShaderConstantTable* ToneMapConstantTable();

class CToneMapParameter final : public CResource {
public:
    // One reference, counted live; null when the allocation fails.
    static CToneMapParameter* Create(IMemoryAllocator* allocator);
    // Counts an object in other storage as live.
    void Initialize(IMemoryAllocator* allocator);
    ~CToneMapParameter() override;
    void Destroy() override;

    // Each marks the parameter changed; textures are referenced, the old ones dropped.
    void SetWhite(float white) { m_white = white, m_changed = 1; }
    void SetExposure(float exposure) { m_exposure = exposure, m_changed = 1; }
    void SetKey(float key) { m_key = key, m_changed = 1; }
    void SetAverageLuminance(float average) { m_averageLuminance = average, m_changed = 1; }
    void SetExposureLimits(float minimum, float maximum) { m_minExposure = minimum, m_maxExposure = maximum, m_changed = 1; }
    void SetCurveTexture1(CDX11Texture* texture) { Hold(&m_curve1, texture); }
    void SetCurveTexture2(CDX11Texture* texture) { Hold(&m_curve2, texture); }
    void SetExposureTexture3(CDX11Texture* texture) { Hold(&m_exposure3, texture); }
    void SetExposureTexture4(CDX11Texture* texture) { Hold(&m_exposure4, texture); }
    CDX11Texture* GetCurveTexture1() const { return m_curve1; }
    CDX11Texture* GetCurveTexture2() const { return m_curve2; }
    CDX11Texture* GetExposureTexture3() const { return m_exposure3; }
    CDX11Texture* GetExposureTexture4() const { return m_exposure4; }

    float m_white = 1.0f;
    CDX11Texture* m_curve1 = nullptr;
    CDX11Texture* m_curve2 = nullptr;
    float m_exposure = 1.0f;
    float m_key = 0.18f;
    float m_averageLuminance = 0.18f;
    float m_minExposure = 0.0f;
    float m_maxExposure = 3.4028235e38f;
    CDX11Texture* m_exposure3 = nullptr;
    CDX11Texture* m_exposure4 = nullptr;
    std::uint8_t m_changed = 1;
    IMemoryAllocator* m_allocator = nullptr;

private:
    void Hold(CDX11Texture** slot, CDX11Texture* texture);
};

class CToneMapAccessory final : public CShaderAccessory {
public:
    ~CToneMapAccessory() override;
    CShaderConstantSet* GetSharedResource(IMemoryAllocator* allocator) override { return GetSharedSet(allocator); }
    void Apply(CShader* shader) override;
    std::uint32_t SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                              CShader* shader) override;

    static CShaderConstantSet* GetSharedSet(IMemoryAllocator* allocator);
    // Only for T >= 0, a changed parameter and an existing shared set; clears the mark.
    static void ComputeConstants(CToneMapParameter* parameter, std::int32_t type, std::int32_t mode);

    CResource* m_holder13 = nullptr;
    const S_TEXTURE_BINDING* m_view13 = nullptr;
    CResource* m_holder15 = nullptr;
    const S_TEXTURE_BINDING* m_view15 = nullptr;
};

class CToneMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CToneMapAccessoryCreator() : CShaderAccessoryCreator("ToneMap") {}
    std::uint32_t GetAccessorySize(const std::uint8_t*) override { return sizeof(CToneMapAccessory); }
    // Refused without "Type" or "Exposure", or when they disagree with T or X.
    CShaderAccessory* Construct(void* memory, const std::uint8_t* record) override;
};

// Registered by the post effects' set-up, not by device start-up.
void RegisterToneMapCreator();
// Computes the parameter once, holds it as the default, marks and drops the old one.
void InstallDefaultToneMapParameter(CToneMapParameter* parameter);
CToneMapParameter* GetDefaultToneMapParameter();
std::int32_t GetToneMapType();
std::int32_t GetExposureMode();
std::uint32_t GetLiveToneMapParameterCount();
// Tests only: T and X unfixed, the default dropped (the game never calls it).
void ResetToneMapStateForTest();

} // namespace fzgl
