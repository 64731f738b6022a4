#pragma once
// The motion-blur shader: models drawn a second time with their previous frame's bone
// matrices and cameras, so that its programs can write each pixel's motion. So far its
// constants and the previous-frame palette the mesh draws hand it.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderAccessory.h"

#include <cstdint>

namespace fzgl {

class CMotionBlurShader : public CShader {
public:
    // Constants of its table, in order.
    static constexpr std::uint32_t kPrevL2W = 0; // float4[96]: three rows a matrix
    static constexpr std::uint32_t kPrevW2P = 1;
    static constexpr std::uint32_t kCurW2V = 2;
    static constexpr std::uint32_t kPrevW2V = 3;
    static constexpr std::uint32_t kBoneStorageMatrices = 128;

    CMotionBlurShader() { m_flags &= ~1u; }
    ~CMotionBlurShader() override = default;

    // The table the creator hands in: "mPrevL2W", "mPrevW2P", "mCurW2V", "mPrevW2V".
    static const CShaderConstantTable& ConstantTable();
    // A shader of the library entry over this class's constant table (the args' table is
    // replaced), or null.
    static CShader* Create(S_SHADER_FACTORY_ARGS args);

    bool Setup() override;
    // Binds "mPrevL2W" to n matrices of three float4 rows at `matrices` and widens its
    // dirty range to the 3n registers.
    void SetPreviousBoneMatrices(const void* matrices, std::uint32_t n);

    const void* m_texture = nullptr;
    alignas(16) std::uint8_t m_boneStorage[kBoneStorageMatrices * 48] = {};
    Matrix44 m_prevViewProjection{};
    Matrix44 m_curView{};
    Matrix44 m_prevView{};
    std::uint8_t m_savedBlendEnable = 0;
    std::uint32_t m_savedBlendWord = 0;
};

} // namespace fzgl
