#pragma once
// The one engine object that turns post-effect packages into post effects: the functor
// creators, the shared vertex programs and the texture creator every post effect's
// textures come from.
#include "engine/core/Resource.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectVertexShader.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11Surface;
class CDX11Texture;
class CPostEffectFunctor;
class CPostEffectParamContainer;
class IInputStream;
class IMemoryAllocator;
class IPostEffectFunctorCreator;
class IPostEffectTextureCreator;

class CPostEffectSystem final : public CResource {
public:
    // The global system when one exists, else a new one (null allocator: the system's).
    static CPostEffectSystem* Create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device);
    static CPostEffectSystem* Get();
    void Destroy() override;
    virtual bool Initialize();

    // A post effect from a package with its textures, functors and programs, or null.
    CPostEffect* CreatePostEffect(IInputStream* stream, const S_POSTEFFECT_SIZE* sizeOverride);
    bool PreparePostEffect(CPostEffect* postEffect);
    bool Reprepare(CPostEffect* postEffect, CPostEffectParamContainer* container);
    // Texture record `index` at its size; one reference for the caller, or null.
    CDX11Texture* CreatePackageTexture(CPostEffect* postEffect, std::uint32_t index);

    CPostEffectFunctor* CreateFunctor(void* memory, const char* name, std::uint32_t* size);
    std::uint32_t GetFunctorSize(const char* name) const;
    void AddFunctorCreator(IPostEffectFunctorCreator* creator);

    // Stores the application's texture creator (a reference is taken).
    void SetTextureCreator(IPostEffectTextureCreator* creator);
    IPostEffectTextureCreator* TextureCreator() const { return m_textureCreator; }
    CPostEffectVertexShaderCache& VertexShaders() { return m_vertexShaders; }
    IPostEffectFunctorCreator* FirstCreator() const { return m_creators; }
    CDX11GraphicsDevice* Device() const { return m_device; }

private:
    CPostEffectSystem() = default;
    ~CPostEffectSystem() override = default;
    bool ReadShaderSections(CPostEffect* postEffect, IInputStream* stream);

    IMemoryAllocator* m_allocator = nullptr;
    CDX11GraphicsDevice* m_device = nullptr;
    IPostEffectTextureCreator* m_textureCreator = nullptr;
    IPostEffectFunctorCreator* m_creators = nullptr;
    CPostEffectVertexShaderCache m_vertexShaders;
};

} // namespace fzgl
