#pragma once
// One loaded post-effect package with the run-time tables that say, for every pass,
// which constants and samplers its programs use and where. Every post effect owns one;
// functors drive it pass by pass, the parameter container reads its descriptions.
#include "engine/core/Resource.h"
#include "engine/posteffect/PostEffectPackage.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11HLPixelShader;
class CDX11SynergisticGraphicsContext;
class CPostEffectFunctor;
class CPostEffectParamContainer;
class CPostEffectTextureList;
class CPostEffectVertexShader;
class CDX11Texture;
class IInputStream;
class IMemoryAllocator;
struct S_TEXTURE_BINDING;

// {x0, y0, x1, y1} in texels; borders may push it past the texture on any side.
struct S_POSTEFFECT_RECT {
    std::int32_t x0, y0, x1, y1;
};

struct S_POSTEFFECT_CONSTANT_BINDING {
    std::uint16_t constantIndex;
    std::uint16_t elementCount;
    std::uint32_t type;
    std::uint32_t pixelLocation;  // 0: the pixel program has no such constant
    std::uint32_t vertexLocation; // 0: the vertex program has none
};

struct S_POSTEFFECT_SAMPLER_BINDING {
    std::uint16_t samplerIndex;
    std::uint8_t found;
    std::uint32_t slot;
};

struct S_POSTEFFECT_RUNTIME_PASS {
    CDX11HLPixelShader* pixelShader;
    std::uint32_t constantBindingCount;
    std::uint32_t samplerBindingCount;
    S_POSTEFFECT_CONSTANT_BINDING* constantBindings;
    S_POSTEFFECT_SAMPLER_BINDING* samplerBindings;
    CPostEffectVertexShader* vertexShader;
};

struct S_POSTEFFECT_CONSTANT_INFO {
    const char* name;
    const char* semantic;
    std::uint32_t value16;
    std::uint32_t type;
    std::uint8_t bytes[4]; // the record's bytes 24-27
    bool hasAnnotation;
    std::uint32_t size;
};

struct S_POSTEFFECT_ANNOTATION_INFO {
    const char* strings[3];
    std::uint32_t values[13];
};

struct S_POSTEFFECT_TEXTURE_INFO {
    const char* name;
    const char* semantic;
    bool hasSize;
};

class CPostEffectShader final : public CResource {
public:
    // The package read from `stream` with one reference, or null with nothing kept.
    static CPostEffectShader* Create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device, IInputStream* stream);
    void Destroy() override;

    // Header and body; the shader sections are read by the system afterwards.
    bool Load(IInputStream* stream);
    // Locations of every binding in the passes' programs; once the sections are read.
    bool ResolveBindings();

    void SetOverrideSize(std::uint32_t width, std::uint32_t height);
    bool GetOverrideSize(std::uint32_t* width, std::uint32_t* height) const;

    // By index: false when out of range. By name: the first record of that hash.
    bool GetConstantInfo(std::uint32_t index, S_POSTEFFECT_CONSTANT_INFO* out) const;
    bool GetConstantInfoByName(const char* name, S_POSTEFFECT_CONSTANT_INFO* out) const;
    bool GetConstantAnnotation(std::uint32_t index, S_POSTEFFECT_ANNOTATION_INFO* out) const;
    bool GetConstantAnnotationByName(const char* name, S_POSTEFFECT_ANNOTATION_INFO* out) const;
    std::uint8_t* GetConstantData(std::uint32_t index, std::uint32_t* size) const;
    std::uint8_t* GetConstantDataByName(const char* name, std::uint32_t* size) const;
    // Into every constant of that hash whose value holds at least `bytes`.
    bool SetConstantByName(const char* name, const void* data, std::uint32_t bytes);
    bool SetConstantBySemantic(const char* semantic, const void* data, std::uint32_t bytes);
    bool GetTechniqueInfo(std::uint32_t index, const char** name, std::uint32_t* passCount) const;
    bool GetTechniqueInfoByName(const char* name, const char** outName, std::uint32_t* passCount) const;
    bool GetPassInfo(std::uint32_t index, const char** name, std::uint32_t* tag) const;
    bool GetPassInfoByName(const char* name, const char** outName, std::uint32_t* tag) const;
    bool GetSamplerInfo(std::uint32_t index, const char** name, const char** semantic,
                        std::uint32_t* textureIndex) const;
    bool GetSamplerInfoByName(const char* name, const char** outName, const char** semantic,
                              std::uint32_t* textureIndex) const;
    bool GetTextureInfo(std::uint32_t index, S_POSTEFFECT_TEXTURE_INFO* out) const;
    bool GetTextureInfoByName(const char* name, S_POSTEFFECT_TEXTURE_INFO* out) const;
    const S_POSTEFFECT_TEXTURE_SIZE* GetTextureSizeInfo(std::uint32_t textureIndex) const;
    const S_POSTEFFECT_TEXTURE_SIZE* FindTextureInfo(const char* name) const;
    S_TEXTURE_BINDING* GetTextureSlot(std::uint32_t index) const;
    bool SetTextureSlot(std::uint32_t index, S_TEXTURE_BINDING* texture);
    std::uint32_t CountTexturesOfKind(std::uint32_t kind) const;
    // A string of the pool, null for an offset not below its size.
    const char* GetString(std::uint32_t offset) const;

    // --- pass steps: a functor's render calls them in this order ---
    // The output of the pass's description from the functor's list (none when it names
    // none or the list lacks it), clearing as the description asks.
    bool BeginPassToOutput(CPostEffectFunctor* functor, std::uint32_t technique, std::uint32_t pass);
    bool BeginPassOnTarget(CPostEffectFunctor* functor, std::uint32_t technique, std::uint32_t pass,
                           CDX11Texture* target, bool clearAllowed);
    // Up to four targets (count 0: the set already bound); false changes nothing but
    // the held targets when the push itself fails.
    bool BeginPass(CPostEffectFunctor* functor, std::uint32_t technique, std::uint32_t pass,
                   CDX11Texture* const* targets, std::uint32_t count, bool clearAllowed);
    // The pass's sampling constant divided by the size, handed to its vertex program.
    void SetSamplingOffsets(std::uint32_t width, std::uint32_t height);
    void CopyParameters(CPostEffectParamContainer* container);
    bool BindTextureList(CPostEffectTextureList* list);
    // Null rectangles: the reference's and the first target's, grown by their borders.
    void SetPassRects(const S_POSTEFFECT_RECT* source, const S_POSTEFFECT_RECT* target);
    // Offset (x0, y0) and scale (x1 - x0, y1 - y0) of the texture coordinate.
    void SetTexRect(const float rect[4]);
    void ApplyPassResources();
    // The full-screen strip of the current pass's vertex program.
    void DrawPassQuad();
    bool EndPass() { return FinishPass(true); }
    // The pass ends with its targets left bound, for a later pass to draw into and end.
    bool EndPassKeepingTargets() { return FinishPass(false); }
    // The target id of the pass's output description (0xFFFF: it names none), all bits
    // set when the pass has no description.
    std::uint32_t GetPassOutputId(std::uint32_t technique, std::uint32_t pass) const;
    // The package texture that the pass's sampler `i` (in the pass's binding order) reads,
    // all bits set when it has no such sampler.
    std::uint32_t GetPassTextureId(std::uint32_t i, std::uint32_t technique, std::uint32_t pass) const;
    // The output description and run-time pass of the current pass, null without one.
    S_POSTEFFECT_PASS_DESC* CurrentPassDesc() const;
    S_POSTEFFECT_RUNTIME_PASS* CurrentRuntimePass() const;
    CDX11SynergisticGraphicsContext* Context() const;
    CDX11Texture* HeldTarget(std::uint32_t i) const { return i < m_heldTargetCount ? m_heldTargets[i] : nullptr; }

    // Records, null when out of range.
    const S_POSTEFFECT_HEADER& Header() const { return m_header; }
    const S_POSTEFFECT_CONSTANT* Constant(std::uint32_t i) const;
    const S_POSTEFFECT_TEXTURE* Texture(std::uint32_t i) const;
    const S_POSTEFFECT_TEXTURE_SIZE* TextureSize(std::uint32_t i) const;
    const S_POSTEFFECT_SAMPLER* Sampler(std::uint32_t i) const;
    const S_POSTEFFECT_SAMPLER_STATE* SamplerState(std::uint32_t i) const;
    const S_POSTEFFECT_TECHNIQUE* Technique(std::uint32_t i) const;
    const S_POSTEFFECT_PASS* Pass(std::uint32_t i) const;
    S_POSTEFFECT_PASS_DESC* PassDesc(std::uint32_t i) const;
    const S_POSTEFFECT_RENDER_STATE* RenderState(std::uint32_t i) const;
    S_POSTEFFECT_RUNTIME_PASS* RuntimePass(std::uint32_t i) const;
    const S_POSTEFFECT_USAGE_MASK* ConstantMask(std::uint32_t technique, std::uint32_t constant) const;
    const S_POSTEFFECT_USAGE_MASK* SamplerMask(std::uint32_t technique, std::uint32_t sampler) const;
    std::uint32_t ConstantCount() const { return m_header.constantCount; }
    std::uint32_t TextureCount() const { return m_header.textureCount; }
    std::uint32_t TechniqueCount() const { return m_header.techniqueCount; }
    std::uint32_t PassCount() const { return m_header.passCount; }
    IMemoryAllocator* Allocator() const { return m_allocator; }
    CDX11GraphicsDevice* Device() const { return m_device; }

private:
    bool FinishPass(bool popTargets);
    CPostEffectShader() = default;
    ~CPostEffectShader() override;
    bool DecodeTables();
    bool CheckTables() const;
    bool BuildRuntimeTables();
    std::uint32_t FindConstantIndex(const char* name) const;

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    std::uint8_t* m_body = nullptr;     // string pool and constant data live here
    std::uint8_t* m_tables = nullptr;   // the decoded records
    std::uint8_t* m_runtime = nullptr;  // texture slots, run-time passes, bindings
    S_POSTEFFECT_HEADER m_header{};
    const char* m_strings = nullptr;
    std::uint8_t* m_constantData = nullptr;
    S_POSTEFFECT_CONSTANT* m_constants = nullptr;
    S_POSTEFFECT_ANNOTATION* m_annotations = nullptr;
    S_POSTEFFECT_TEXTURE* m_textures = nullptr;
    S_POSTEFFECT_TEXTURE_SIZE* m_textureSizes = nullptr;
    S_POSTEFFECT_SAMPLER* m_samplers = nullptr;
    S_POSTEFFECT_SAMPLER_STATE* m_samplerStates = nullptr;
    S_POSTEFFECT_TECHNIQUE* m_techniques = nullptr;
    S_POSTEFFECT_USAGE_MASK* m_constantMasks = nullptr;
    S_POSTEFFECT_USAGE_MASK* m_samplerMasks = nullptr;
    S_POSTEFFECT_PASS* m_passes = nullptr;
    S_POSTEFFECT_PASS_DESC* m_passDescs = nullptr;
    S_POSTEFFECT_RENDER_STATE* m_renderStates = nullptr;
    S_TEXTURE_BINDING** m_textureSlots = nullptr;
    S_POSTEFFECT_RUNTIME_PASS* m_runtimePasses = nullptr;

public:
    // The pass begun and what it holds (the pass steps use these).
    std::uint32_t m_currentPass = 0xFFFFFFFFu;
    CDX11Texture* m_heldTargets[4] = {};
    std::uint32_t m_heldTargetCount = 0;
    CPostEffectFunctor* m_currentFunctor = nullptr;
    std::uint8_t m_scissorOn = 0;
    std::uint8_t m_sizeOverride = 0;
    std::uint32_t m_overrideWidth = 0, m_overrideHeight = 0;
    std::uint8_t m_blendOverride = 0, m_blendOverrideEnable = 0;
    std::uint32_t m_blendOverrideWord = 0x554400u;
    std::uint8_t m_alphaOverride = 0, m_alphaOverrideEnable = 0, m_alphaOverrideReference = 0;
    std::uint32_t m_alphaOverrideFunction = 0;
};

// Unbinds the pass's pixel and vertex programs where the context's cache names them;
// true when a command was recorded.
bool ForgetBoundPrograms(CDX11SynergisticGraphicsContext* context, const S_POSTEFFECT_RUNTIME_PASS& pass);

// One constant write of a type's shape (0x3F pixel, 0x3E vertex); false, with nothing
// recorded, for a type without a shape or no data.
bool WritePixelConstants(CDX11SynergisticGraphicsContext* context, std::uint32_t location, const void* data,
                         std::uint32_t type, std::uint32_t count);
bool WriteVertexConstants(CDX11SynergisticGraphicsContext* context, std::uint32_t location, const void* data,
                          std::uint32_t type, std::uint32_t count);

} // namespace fzgl
