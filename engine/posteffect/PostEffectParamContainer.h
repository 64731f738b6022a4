#pragma once
// The values an application sets on one post effect by name, semantic or position,
// marked dirty until a pass copies them in, and the post effect's private targets
// (texture records of kind 4), one set per container.
#include "engine/core/Resource.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;
class CPostEffect;
class IMemoryAllocator;
struct S_TEXTURE_BINDING;

constexpr std::uint32_t kPostEffectNoPosition = 0xFFFFFFFFu;
// Bytes of storage an entry takes beyond its value.
constexpr std::uint32_t kPostEffectParamOverhead = 36;

struct S_POSTEFFECT_PARAM {
    std::uint32_t nameHash;
    std::uint32_t semanticHash;
    std::uint32_t index; // constant index, texture index for type 85, 0x7FFFFFFF when added
    std::uint32_t type;
    std::uint32_t count;
    std::uint8_t dirty;
    S_POSTEFFECT_PARAM* next;
    std::uint32_t valueSize;
    std::uint8_t* Value() { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

struct S_POSTEFFECT_PRIVATE_TEXTURE {
    std::uint32_t index;
    CDX11Texture* texture;
    const char* name;
    const char* semantic;
};

class CPostEffectParamContainer final : public CResource {
public:
    // Storage of `size` bytes (private records included); null allocator: the system's.
    static CPostEffectParamContainer* Create(IMemoryAllocator* allocator, CPostEffect* postEffect, std::uint32_t size);
    void Destroy() override;

    bool SetValue(const char* name, const void* data, std::uint32_t bytes);
    bool SetValueBySemantic(const char* semantic, const void* data, std::uint32_t bytes);
    // Position modulo 256.
    bool SetValueByIndex(std::uint32_t position, const void* data, std::uint32_t bytes);
    bool SetTexture(const char* name, S_TEXTURE_BINDING* texture);
    bool SetTextureBySemantic(const char* semantic, S_TEXTURE_BINDING* texture);
    bool SetTextureByIndex(std::uint32_t position, S_TEXTURE_BINDING* texture);

    void* GetValueByName(const char* name, std::uint32_t* size, std::uint32_t* type, std::uint32_t* count);
    void* GetValueBySemantic(const char* semantic, std::uint32_t* size, std::uint32_t* type, std::uint32_t* count);
    void* GetValueByIndex(std::uint32_t position, std::uint32_t* size, std::uint32_t* type, std::uint32_t* count);
    void* GetEntryInfo(S_POSTEFFECT_PARAM* entry, std::uint32_t* size, std::uint32_t* type, std::uint32_t* count,
                       std::uint8_t* dirty);
    S_TEXTURE_BINDING* GetTextureByIndex(std::uint32_t position);
    std::uint32_t FindIndex(const char* name) const;
    std::uint32_t FindIndexBySemantic(const char* semantic) const;

    // An entry of the application's own (no package constant behind it): its position.
    std::uint32_t AddParameter(const char* name, std::uint32_t type, std::uint32_t count);
    S_POSTEFFECT_PARAM* AddEntry(std::uint32_t valueSize, const char* name, const char* semantic, std::uint32_t index,
                                 std::uint32_t type, std::uint32_t count);
    // The last private records of ids A and B exchange their indices.
    bool SwapPrivateTextures(std::uint32_t idA, std::uint32_t idB);
    bool CreatePrivateTextures();

    S_POSTEFFECT_PARAM* Entries() const { return m_entries; }
    // Entries marked dirty and not yet copied into a shader: a pass walks the list only
    // when there are some.
    std::uint32_t DirtyEntries() const { return m_dirtyEntries; }
    void ClearDirty(S_POSTEFFECT_PARAM* entry) {
        if (entry->dirty && m_dirtyEntries) --m_dirtyEntries;
        entry->dirty = 0;
    }
    std::uint32_t EntryCount() const { return m_entryCount; }
    std::uint32_t Capacity() const { return m_capacity; }
    std::uint32_t Used() const { return m_used; }
    std::uint32_t PrivateCount() const { return m_privateCount; }
    const S_POSTEFFECT_PRIVATE_TEXTURE* PrivateRecord(std::uint32_t i) const {
        return i < m_privateCount ? &m_private[i] : nullptr;
    }
    CPostEffect* PostEffect() const { return m_postEffect; }

private:
    CPostEffectParamContainer() = default;
    ~CPostEffectParamContainer() override;
    bool PopulateEntries();
    bool SetEntryValue(S_POSTEFFECT_PARAM* entry, const void* data, std::uint32_t bytes);
    bool SetEntryTexture(S_POSTEFFECT_PARAM* entry, S_TEXTURE_BINDING* texture);
    S_POSTEFFECT_PARAM* FindByHash(std::uint32_t hash, bool semantic, std::uint32_t* position) const;
    S_POSTEFFECT_PARAM* AtPosition(std::uint32_t position) const;

    IMemoryAllocator* m_allocator = nullptr;
    std::uint8_t* m_storage = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_used = 0;
    std::uint32_t m_entryCount = 0;
    std::uint32_t m_dirtyEntries = 0;
    S_POSTEFFECT_PARAM* m_entries = nullptr;
    S_POSTEFFECT_PARAM* m_last = nullptr;
    S_POSTEFFECT_PRIVATE_TEXTURE* m_private = nullptr;
    std::uint32_t m_privateCount = 0;
    CPostEffect* m_postEffect = nullptr;
};

} // namespace fzgl
