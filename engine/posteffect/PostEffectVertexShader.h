#pragma once
// The vertex programs that draw every post-effect pass's full-screen quad. Kinds 0-8
// are the engine's sampling programs (N texture-coordinate taps), shared through the
// system's cache in two sets; kind 256 is a package's own program, made per record.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11HLVertexShader;
class CDX11SynergisticGraphicsContext;
class CDX11VertexDeclaration;
class CDX11VertexStream;
class IMemoryAllocator;

constexpr std::int32_t kPostEffectUserVertexKind = 256;
constexpr std::uint32_t kPostEffectSamplingKinds = 9;

class CPostEffectVertexShader : public CResource {
public:
    // Drops the program, stream and declaration and frees the object to its allocator.
    void Destroy() override;
    // Makes the program, declaration and quad stream current.
    virtual void Bind(CDX11SynergisticGraphicsContext* context);
    // `count` float4 registers of packed tap offsets; the base has none.
    virtual void SetSampleOffsets(const float* registers, std::uint32_t count);
    virtual void UploadConstants(CDX11SynergisticGraphicsContext* context);
    virtual bool LookUpConstants() { return true; }

    // Creates the program and looks its constants up; run by every creator.
    bool Initialize(CDX11GraphicsDevice* device, const void* code, std::uint32_t size);
    // Takes a reference on each, dropping the ones held before.
    void AttachQuad(CDX11VertexStream* stream, CDX11VertexDeclaration* declaration);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11HLVertexShader* m_program = nullptr;
    CDX11VertexStream* m_quadStream = nullptr;
    CDX11VertexDeclaration* m_quadDeclaration = nullptr;
    float m_texParam[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float m_positionOffset[2] = {0.0f, 0.0f};
    std::uint32_t m_kind = 0;
    std::uint32_t m_vertexCount = 4;
    std::uint32_t m_positionOffsetHandle = 0;
    std::uint32_t m_texParamHandle = 0;

protected:
    explicit CPostEffectVertexShader(std::uint32_t kind) : m_kind(kind) {}
};

// N taps packed two per float4 register, M = ceil(N / 2) registers.
template <std::uint32_t N, std::uint32_t M>
class CPostEffectVertexShaderSampling : public CPostEffectVertexShader {
public:
    static_assert(M == (N + 1) / 2, "two taps per register");
    void SetSampleOffsets(const float* registers, std::uint32_t count) override;
    void UploadConstants(CDX11SynergisticGraphicsContext* context) override;
    bool LookUpConstants() override;

    std::uint32_t m_offsetsHandle = 0;
    float m_offsets[M][4] = {};

protected:
    explicit CPostEffectVertexShaderSampling(std::uint32_t kind) : CPostEffectVertexShader(kind) {}
};

class CPostEffectVertexShaderSampling_1 final : public CPostEffectVertexShader {
public:
    CPostEffectVertexShaderSampling_1() : CPostEffectVertexShader(0) {}
};
class CPostEffectVertexShaderSampling_4 final : public CPostEffectVertexShaderSampling<4, 2> {
public:
    CPostEffectVertexShaderSampling_4() : CPostEffectVertexShaderSampling(1) {}
};
class CPostEffectVertexShaderSampling_8 final : public CPostEffectVertexShaderSampling<8, 4> {
public:
    CPostEffectVertexShaderSampling_8() : CPostEffectVertexShaderSampling(2) {}
};
class CPostEffectVertexShaderSampling_16 final : public CPostEffectVertexShaderSampling<16, 8> {
public:
    CPostEffectVertexShaderSampling_16() : CPostEffectVertexShaderSampling(3) {}
};
class CPostEffectVertexShaderSampling_5 final : public CPostEffectVertexShaderSampling<5, 3> {
public:
    CPostEffectVertexShaderSampling_5() : CPostEffectVertexShaderSampling(4) {}
};
class CPostEffectVertexShaderSampling_7 final : public CPostEffectVertexShaderSampling<7, 4> {
public:
    CPostEffectVertexShaderSampling_7() : CPostEffectVertexShaderSampling(5) {}
};
class CPostEffectVertexShaderSampling_9 final : public CPostEffectVertexShaderSampling<9, 5> {
public:
    CPostEffectVertexShaderSampling_9() : CPostEffectVertexShaderSampling(6) {}
};
class CPostEffectVertexShaderSampling_11 final : public CPostEffectVertexShaderSampling<11, 6> {
public:
    CPostEffectVertexShaderSampling_11() : CPostEffectVertexShaderSampling(7) {}
};
class CPostEffectVertexShaderSampling_13 final : public CPostEffectVertexShaderSampling<13, 7> {
public:
    CPostEffectVertexShaderSampling_13() : CPostEffectVertexShaderSampling(8) {}
};
class CPostEffectVertexShaderUser final : public CPostEffectVertexShader {
public:
    CPostEffectVertexShaderUser() : CPostEffectVertexShader(kPostEffectUserVertexKind) {}
};

// Taps of a sampling kind (0 for kind 0 and anything else): 1 = 4, 2 = 8, 3 = 16, then
// 4 = 5 up to 8 = 13; the kinds are not in tap order.
std::uint32_t PostEffectSamplingTaps(std::uint32_t kind);

// The two sets of shared sampling programs and the full-screen quad they draw.
class CPostEffectVertexShaderCache {
public:
    // The quad's declaration and stream; false when either cannot be made.
    bool Initialize(CDX11GraphicsDevice* device);
    // A program of (variant, kind) with one reference for the caller, or null: kinds
    // 0-8 shared per set (variant 4 one set, 0-3 the other), 256 made afresh.
    CPostEffectVertexShader* Get(std::uint32_t variant, std::int32_t kind, const void* code, std::uint32_t size,
                                 CDX11GraphicsDevice* device, IMemoryAllocator* allocator);
    // Whether the set of `variant` already holds `kind` (its bytes need not be read).
    bool Holds(std::uint32_t variant, std::int32_t kind) const;
    void Destroy();

    CPostEffectVertexShader* m_shadersA[kPostEffectSamplingKinds] = {};
    CPostEffectVertexShader* m_shadersB[kPostEffectSamplingKinds] = {};
    CDX11VertexStream* m_quadStream = nullptr;
    CDX11VertexDeclaration* m_quadDeclaration = nullptr;
};

} // namespace fzgl
