#pragma once
// A point light's shadow in the six faces of a cube target: one pass per face with its
// own 90-degree view-projection, and a distance normalisation the casting shaders
// ("sbias".z, "vLit") and the receivers ("vCbW2S") share.
#include <cstdint>

#include "engine/shadow/CubeShadow.h"
#include "engine/shadow/ShadowMapper.h"
#include "engine/shadow/ShadowReceiver.h"

namespace fzgl {

class CDX11CubeTexture;

// Format codes 0, 1, 9, 10 colour (0); 2, 3, 4, 11-13 colour (3); depth codes 5; others none.
std::uint32_t GetCubeMapKind(std::uint32_t formatCode);

class CCubeShadowMapper : public CShadowMapper {
public:
    static constexpr std::uint32_t kFaces = 6;

    CCubeShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits, IMemoryAllocator* allocator);
    ~CCubeShadowMapper() override;

    bool SetTarget(CDX11Texture*, CDX11Surface*, std::uint32_t) override { return false; }
    bool SetTargetSlice(CDX11Texture*, std::int32_t, CDX11Surface*, std::uint32_t) override { return false; }
    void SetCompareSampling(bool enable) override;
    bool Focus() override;
    void Fit() override;
    bool BeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t face) override;
    void EndPass(CDX11SynergisticGraphicsContext* context) override;
    bool ResetFit() override;
    void SelectAlternateViews() override;
    void RestoreDefaultViews() override;
    void ApplyToReceiver(CShader* shader) override;

    bool SetCubeTarget(CDX11CubeTexture* texture, CDX11Surface* partner);
    bool SetCubeTargetKeepMasks(CDX11CubeTexture* texture, CDX11Surface* partner);
    bool SetCubeTargetSlice(CDX11CubeTexture* texture, std::int32_t slice, CDX11Surface* partner);
    bool SetCubeTargetSliceKeepMasks(CDX11CubeTexture* texture, std::int32_t slice, CDX11Surface* partner);
    // The face-accepting caster test (null form: false, after fitting at once when the
    // receivers reach no face) and the probe of the faces a caster can shadow.
    bool WantsCasterTest();
    std::uint32_t AcceptCaster(const OrientedBox& box);
    std::uint32_t ProbeCaster(const OrientedBox& box) const;
    void ApplyCubeReceiver(const ShadowReceiverTarget& target);

    Matrix44 m_faceMatrices[kFaces] = {};
    // (-light position, d), then -d x minNear in the second's x.
    Vector4 m_distanceParams[2] = {};
    CubeShadowFit m_cubeFit{};
    CDX11CubeTexture* m_cubeTexture = nullptr;
};

}  // namespace fzgl
