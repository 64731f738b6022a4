#pragma once
// The base of the functors that render a post effect's passes, and the creators that
// build them in place from the class name a package gives. Functors live inside their
// post effect's block: releasing one destroys it and frees nothing.
#include "engine/core/NameHash.h"
#include "engine/core/Resource.h"
#include "engine/posteffect/PostEffectPackage.h"

#include <cstdint>
#include <new>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11SynergisticGraphicsContext;
class CPostEffect;
class CPostEffectParamContainer;
class CPostEffectShader;
class CPostEffectTextureList;
class IPostEffectTextureCreator;

class CPostEffectFunctor : public CResource {
public:
    CPostEffectFunctor() = default;
    // Drops the texture-list reference.
    ~CPostEffectFunctor() override;
    // Destroys in place; the block belongs to the post effect.
    void Destroy() override { this->~CPostEffectFunctor(); }

    virtual bool Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                         CPostEffectShader* shader) = 0;
    virtual bool Prepare(CPostEffect* postEffect, CPostEffectShader* shader, IPostEffectTextureCreator* creator,
                         CDX11GraphicsDevice* device);
    virtual void Reset() {}
    // The pass description's four arguments, once when the post effect is built.
    virtual void Configure(const float* arguments);

    // Takes a reference on the list, dropping the one held before.
    void SetTextureList(CPostEffectTextureList* list);

    CPostEffectTextureList* m_textureList = nullptr;
    std::uint32_t m_technique = kPostEffectNone;
    std::uint32_t m_pass = kPostEffectNone;
    std::uint8_t m_options[4] = {0xFF, 0xFF, 0xFF, 0xFF};
};

class IPostEffectFunctorCreator {
public:
    // The hash is the name's, worked out at build time for static creators.
    constexpr explicit IPostEffectFunctorCreator(const char* name) : m_name(name), m_hash(HashName(name)) {}
    virtual ~IPostEffectFunctorCreator() = default;
    IPostEffectFunctorCreator(const IPostEffectFunctorCreator&) = delete;
    IPostEffectFunctorCreator& operator=(const IPostEffectFunctorCreator&) = delete;

    // A functor built in `memory` when the hash is this creator's, else null.
    virtual CPostEffectFunctor* Construct(void* memory, std::uint32_t hash) = 0;
    // Bytes a functor of this class needs when the hash is this creator's, else 0.
    virtual std::uint32_t GetSize(std::uint32_t hash) const = 0;

    IPostEffectFunctorCreator* GetNext() const { return m_next; }
    void SetNext(IPostEffectFunctorCreator* next) { m_next = next; }
    const char* Name() const { return m_name; }
    std::uint32_t Hash() const { return m_hash; }

private:
    const char* m_name;
    std::uint32_t m_hash;
    IPostEffectFunctorCreator* m_next = nullptr;
};

template <class T>
class CPostEffectFunctorCreator final : public IPostEffectFunctorCreator {
public:
    constexpr explicit CPostEffectFunctorCreator(const char* name) : IPostEffectFunctorCreator(name) {}
    CPostEffectFunctor* Construct(void* memory, std::uint32_t hash) override {
        if (hash != Hash() || !memory) return nullptr;
        return new (memory) T();
    }
    std::uint32_t GetSize(std::uint32_t hash) const override {
        return hash == Hash() ? static_cast<std::uint32_t>(sizeof(T)) : 0u;
    }
};

// The engine's own creators in the order the system links them; the functor classes
// register theirs in this table as they are built.
IPostEffectFunctorCreator* const* EngineFunctorCreators(std::uint32_t* count);

} // namespace fzgl
