#pragma once
// Physically based materials: a diffuse ambient map and up to eight weighted
// ambient-specular maps, scaled by a small shared parameter object. The template adds
// the ambient constants to a shader class (CShader for the material shaders, the fur
// shaders' util class for fur); its constants follow the class's own from the first
// index it is given.
#include "engine/core/Resource.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fzgl {

class CPhysicallyBasedShaderParameter final : public CResource {
public:
    // One reference; null when the allocation fails.
    static CPhysicallyBasedShaderParameter* Create(IMemoryAllocator* allocator);
    bool Initialize(IMemoryAllocator* allocator);
    void Destroy() override;

    IMemoryAllocator* m_allocator = nullptr;
    float m_factor0 = 1.0f;
    float m_factor1 = 1.0f;
    float m_occlusionRatioA = 1.0f;
    float m_occlusionRatioB = 1.0f;
    float m_ambientDiffuseScale[4] = {1, 1, 1, 1};
    float m_ambientSpecularScale[4] = {1, 1, 1, 1};
};

// Constants of the template, from its first index.
enum E_PB_CONSTANT : std::uint32_t {
    kPbAmbParam = 0, kPbAmbOccRat, kPbAmbSpcWgt, kPbAmbSpcNum, kPbAmbDifScl, kPbAmbSpcScl, kPbConstantCount
};
// The six names; `first` is where a class's table puts them.
const S_SHADER_CONSTANT_DESC* PhysicallyBasedConstantNames();

constexpr std::uint32_t kPbAmbientMapResource = 26;
constexpr std::uint32_t kPbAmbientSpecularResource = 27;
constexpr std::uint32_t kPbMaxSpecularMaps = 8;

// The ambient state every PB class carries, and the steps of the template that need no
// knowledge of the base class.
struct S_PB_AMBIENT_STATE {
    const S_TEXTURE_BINDING* ambientMap = nullptr;
    CResource* ambientHolder = nullptr;
    const S_TEXTURE_BINDING* specularMaps[kPbMaxSpecularMaps] = {};
    CResource* specularHolders[kPbMaxSpecularMaps] = {};
    float weights[kPbMaxSpecularMaps] = {};
    float source[4] = {0, 1, 0, 0};
    std::uint32_t first = 0;
    std::int32_t specularCount = 1;
    std::int32_t registerCount = 1;
    std::uint8_t branch = 0;
    std::uint8_t weightsChanged = 0;
    CPhysicallyBasedShaderParameter* parameter = nullptr;

    // Takes the first constant and binds the weights to it.
    void Setup(CShader* shader, std::uint32_t firstConstant);
    // The library's "MultiAmbientSpecularMap" record: "Count" (kept to 0-8: the maps and
    // weights are eight) and "Branch"; a missing key or record leaves its fields.
    void ParseMultiAmbientSpecularMap(const CShaderFile* file);
    void Update(CShader* shader);
    // 1 when the weight changed.
    std::uint32_t SetTexture(std::uint32_t index, const S_TEXTURE_BINDING* texture, CResource* holder, float weight);
    void SetAmbientMap(const S_TEXTURE_BINDING* texture, CResource* holder);
    // The first map-count weights divided by their sum, so a view's maps blend to one;
    // a zero sum leaves them.
    void NormalizeAmbientSpecularWeights();
    void SetParameter(CPhysicallyBasedShaderParameter* p);
    void Clear();
};

// Words of two parameter blocks equal, as far as the library's block reaches.
bool ParameterWordsEqual(const CShader* shader, const std::uint8_t* a, const std::uint8_t* b, std::uint32_t words);

template <class TBase>
class CPhysicallyBasedShaderBase : public TBase {
public:
    ~CPhysicallyBasedShaderBase() override { m_pb.Clear(); }

    // The last reference: every texture and the material are given back through the
    // shader's own operations first, so a decorated shader's accessories hear of the
    // ambient map going too.
    void Destroy() override {
        this->SetResource(kPbAmbientMapResource, nullptr, nullptr);
        for (std::uint32_t i = 0; i < kPbMaxSpecularMaps; ++i) SetTexture(i, nullptr, nullptr, 0.0f);
        SetParameter(nullptr);
        TBase::Destroy();
    }
    bool Setup() override {
        if (!TBase::Setup()) return false;
        ParseMultiAmbientSpecularMap();
        m_pb.Setup(this, FirstPbConstant());
        return true;
    }
    void ParseMultiAmbientSpecularMap() { m_pb.ParseMultiAmbientSpecularMap(this->m_shaderFile); }
    void Apply() override {
        if (this->m_flags & kShaderFlagResolveParameters) this->ResolveParameterSet();
        this->RebuildShaderIfDirty();
        m_pb.Update(this);
        TBase::Apply();
    }
    void SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) override {
        if (id == kPbAmbientMapResource) {
            m_pb.SetAmbientMap(texture, owner);
        } else if (id == kPbAmbientSpecularResource) {
            m_pb.SetTexture(0, texture, owner, 1.0f);
        } else {
            TBase::SetResource(id, texture, owner);
        }
    }
    void SetResourceEx(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner, std::uint32_t extra) override {
        if (id == 6 || id == kPbAmbientSpecularResource) {
            m_pb.SetTexture(0, texture, owner, 1.0f);
        } else if (id == kPbAmbientMapResource) {
            m_pb.SetAmbientMap(texture, owner);
        } else {
            (void)extra;
            SetResource(id, texture, owner);
        }
    }
    std::uint32_t SetTexture(std::uint32_t index, const S_TEXTURE_BINDING* texture, CResource* holder, float weight) {
        return m_pb.SetTexture(index, texture, holder, weight);
    }
    void NormalizeAmbientSpecularWeights() { m_pb.NormalizeAmbientSpecularWeights(); }
    void SetParameter(CPhysicallyBasedShaderParameter* parameter) { m_pb.SetParameter(parameter); }

    S_PB_AMBIENT_STATE m_pb;

protected:
    // Index of "vAmbParam" in the class's table.
    virtual std::uint32_t FirstPbConstant() const { return 0; }
};

// An environment-map entry (the texture set a view samples) bound into a physically
// based shader: its third texture, when it holds more than two, as the ambient map
// (resource 26, through the shader's own operation so accessories hear it too), and its
// first as ambient specular map 0 with the weights normalised. The entry is the owner
// handed along; nothing without a shader or an entry.
inline void BindStageEnvMapTexture(const CDX11TexContext* entry, CShader* shader) {
    if (!shader || !entry) return;
    shader->SetResource(kPbAmbientMapResource, entry->m_count > 2 ? entry->Slot(2) : nullptr,
                        const_cast<CDX11TexContext*>(entry));
}
template <class TBase>
void BindStageEnvMapSpecular(const CDX11TexContext* entry, CPhysicallyBasedShaderBase<TBase>* shader) {
    if (!shader || !entry) return;
    shader->SetTexture(0, entry->m_count >= 1 ? entry->Slot(0) : nullptr, const_cast<CDX11TexContext*>(entry), 1.0f);
    shader->NormalizeAmbientSpecularWeights();
}

class CPhysicallyBasedStandardShader : public CPhysicallyBasedShaderBase<CShader> {
public:
    static const CShaderConstantTable* ConstantTable();
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;
};

class CPhysicallyBasedAnisotropicShader : public CPhysicallyBasedStandardShader {
public:
    static const CShaderConstantTable* ConstantTable();
    void SetAnisotropicSpecular(float x, float y);
};

} // namespace fzgl
