#pragma once
// The motion-blur shader: models drawn a second time with their previous frame's bone
// matrices and cameras, so that its programs can write each pixel's motion. Its one
// pass blends target 0 with a fixed word and gives the blend state back exactly as it
// found it; its Apply binds its one texture and commits, without the base's texture work.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;
struct S_CAMERA;

class CMotionBlurShader : public CShader {
public:
    // Constants of its table, in order.
    static constexpr std::uint32_t kPrevL2W = 0; // float4[96]: three rows a matrix
    static constexpr std::uint32_t kPrevW2P = 1;
    static constexpr std::uint32_t kCurW2V = 2;
    static constexpr std::uint32_t kPrevW2V = 3;
    static constexpr std::uint32_t kBoneStorageMatrices = 128;

    CMotionBlurShader() { m_flags &= ~1u; }
    ~CMotionBlurShader() override;

    // The table the creator hands in: "mPrevL2W", "mPrevW2P", "mCurW2V", "mPrevW2V".
    static const CShaderConstantTable& ConstantTable();
    // A shader of the library entry over this class's constant table (the args' table is
    // replaced), or null.
    static CShader* Create(S_SHADER_FACTORY_ARGS args);

    bool Setup() override;
    // Binds "mPrevL2W" to n matrices of three float4 rows at `matrices` and widens its
    // dirty range to the 3n registers.
    void SetPreviousBoneMatrices(const void* matrices, std::uint32_t n);
    // The previous camera's view-projection and view, the current camera's view.
    void SetCameraMatrices(const S_CAMERA& current, const S_CAMERA& previous);
    void SetMotionTexture(CDX11Texture* texture);
    // Parameter word 0, clamped to 1-8.
    void SetSampleCount(std::uint32_t n);
    std::uint32_t GetSampleCount() const;

    std::uint32_t GetPassCount() override;
    void EndPass() override;
    void Apply() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    CDX11Texture* m_texture = nullptr;
    alignas(16) std::uint8_t m_boneStorage[kBoneStorageMatrices * 48] = {};
    Matrix44 m_prevViewProjection{};
    Matrix44 m_curView{};
    Matrix44 m_prevView{};
    std::uint8_t m_savedBlendEnable = 0;
    std::uint32_t m_savedBlendWord = 0;
};

} // namespace fzgl
