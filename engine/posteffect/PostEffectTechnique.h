#pragma once
// A post effect's techniques (the functors of one technique's passes, in pass order)
// and its texture list (package texture ids to the textures functors read and render
// into). Running a technique brackets its functors with a backup of the context's
// render state, so the scene renderer finds its own state again afterwards.
#include "engine/core/Resource.h"
#include "engine/graphics/RenderStateMirror.h"

#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CDX11Texture;
class CPostEffectFunctor;
class CPostEffectParamContainer;
class CPostEffectShader;
class IMemoryAllocator;

class CPostEffectTechnique final : public CResource {
public:
    // Bytes of a technique with `functorCount` slots behind it.
    static std::uint64_t SizeFor(std::uint32_t functorCount);
    // Placement: the slots start empty; the post effect fills them.
    static CPostEffectTechnique* Construct(void* memory, std::uint32_t index, std::uint32_t functorCount);
    // Frees the memory only when an allocator owns it.
    void Destroy() override;

    // Runs every functor in pass order without depth, whatever each answers, and
    // puts the render state back. Always true.
    bool Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* shader);

    IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_index = 0x7FFFFFFFu;
    std::uint32_t m_functorCount = 0;
    CPostEffectFunctor** m_functors = nullptr;

private:
    CPostEffectTechnique() = default;
    ~CPostEffectTechnique() override;
};

struct S_POSTEFFECT_TEXTURE_ENTRY {
    std::uint32_t id; // 0x7FFFFFFF: empty
    const char* name;
    const char* semantic;
    std::uint32_t nameHash;
    std::uint32_t semanticHash;
    CDX11Texture* texture;
};

class CPostEffectTextureList final : public CResource {
public:
    static std::uint64_t SizeFor(std::uint32_t capacity);
    // Placement; null for null memory.
    static CPostEffectTextureList* Construct(void* memory, std::uint32_t capacity);
    void Destroy() override;

    // Replaces the entry of `id`, or fills the next unused one; false when the list
    // is full (the capacity was fixed from the package's texture count).
    bool Set(std::uint32_t id, CDX11Texture* texture, const char* name, const char* semantic);
    // The texture of the "INPUT_SCENE" entry; false when the package declares none.
    bool SetInputScene(CDX11Texture* texture);
    CDX11Texture* Find(std::uint32_t id) const;
    CDX11Texture* FindBySemantic(const char* semantic) const;
    CDX11Texture* FindByName(const char* name) const;
    // Puts `texture` into the entry of `id` and answers the one it held (no reference
    // handed back); null when no entry has the id.
    CDX11Texture* Swap(std::uint32_t id, CDX11Texture* texture);

    IMemoryAllocator* m_allocator = nullptr;
    std::uint32_t m_capacity = 0;
    S_POSTEFFECT_TEXTURE_ENTRY* m_entries = nullptr;
    std::uint32_t m_used = 0;

private:
    CPostEffectTextureList() = default;
    ~CPostEffectTextureList() override;
    CDX11Texture* FindByHash(std::uint32_t hash, bool semantic) const;
};

// The context's render state before a technique runs, put back afterwards command by
// command where it now differs.
struct CRenderStateBackup {
    CDX11SynergisticGraphicsContext* context = nullptr;
    S_RENDER_STATE_MIRROR states{};
    std::int32_t scissor[4] = {};
    bool hasScissor = false;

    void Save(CDX11SynergisticGraphicsContext* context);
    void Restore();
};

} // namespace fzgl
