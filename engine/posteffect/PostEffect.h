#pragma once
// One post effect: the loaded package, its texture list, its techniques and the
// functors of their passes, all in one block built when the package is read.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class CPostEffectFunctor;
class CPostEffectParamContainer;
class CPostEffectShader;
class CPostEffectTechnique;
class CPostEffectTextureList;
class IInputStream;
class IMemoryAllocator;

struct S_POSTEFFECT_SIZE {
    std::uint32_t width, height;
};

class CPostEffect final : public CResource {
public:
    // The package's object graph without its textures and programs (the system adds
    // those), or null with nothing kept. Functors come from the global system's creators.
    static CPostEffect* Create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device, IInputStream* stream,
                               const S_POSTEFFECT_SIZE* sizeOverride);
    void Destroy() override;

    // Runs technique `technique` on `input` (null: the input scene already stored).
    bool Render(CDX11Texture* input, std::uint32_t technique, CPostEffectParamContainer* container);
    CPostEffectFunctor* GetFunctor(std::uint32_t technique, std::uint32_t pass) const;
    // A container with storage for every parameter, texture entry and private target.
    CPostEffectParamContainer* CreateParamContainer(std::uint32_t extra);
    std::uint32_t GetPassCount(std::uint32_t technique) const;
    const char* GetFunctorName(std::uint32_t technique, std::uint32_t pass) const;
    const float* GetPassArguments(std::uint32_t technique, std::uint32_t pass) const;

    CPostEffectShader* Shader() const { return m_shader; }
    CPostEffectTextureList* TextureList() const { return m_textureList; }
    CPostEffectTechnique* Technique(std::uint32_t i) const { return i < m_techniqueCount ? m_techniques[i] : nullptr; }
    std::uint32_t TechniqueCount() const { return m_techniqueCount; }
    std::uint32_t CurrentTechnique() const { return m_currentTechnique; }
    IMemoryAllocator* Allocator() const { return m_allocator; }
    CDX11GraphicsDevice* Device() const { return m_device; }

private:
    CPostEffect() = default;
    ~CPostEffect() override;
    bool BuildTechniques(std::uint8_t* at, std::uint8_t* end);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    CPostEffectShader* m_shader = nullptr;
    std::uint32_t m_techniqueCount = 0;
    std::uint32_t m_currentTechnique = 0x7FFFFFFFu;
    CPostEffectTechnique** m_techniques = nullptr;
    CPostEffectTextureList* m_textureList = nullptr;
};

} // namespace fzgl
