/*
 * Holds the parameter values of one post effect in a single zeroed block: the object, then a list
 * of entries, then the records of its private textures. Create sizes the block, fills the entries
 * from the shader's constants and textures, and makes the private textures. Every setter and
 * getter finds its entry by name hash, semantic hash or list position and then goes through a
 * shared helper. Entries are only ever appended, so positions and value pointers stay valid for
 * the container's lifetime. Writes through the setters mark an entry dirty and count it once.
 */
#include "engine/posteffect/PostEffectParamContainer.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/NameHash.h"
#include "engine/core/System.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectSystem.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {
constexpr S_ALLOC_INFO kContainerAllocInfo{25, 0, 0};
// What each private texture costs out of the caller's size; the native record allocated for it may
// have a different size.
constexpr std::uint32_t kPrivateRecordBytes = 32;
// Rounded up to a multiple of 8 so that the value area and the next record stay aligned.
constexpr std::uint64_t kParamHeadBytes = (sizeof(S_POSTEFFECT_PARAM) + 7) & ~std::uint64_t{7};

// Entries are counted in the format's bytes (value + 36) but laid out as native
// records: the physical area holds what the counted capacity can ever place.
std::uint64_t ParamPhysicalBytes(std::uint32_t capacity) {
    // The quotient bounds how many entries the budget admits, and each may need a native head plus
    // up to 7 bytes of padding. With an overhead of 36, a capacity of 360 admits at most 10
    // entries, and room for 11 is reserved.
    return capacity + (std::uint64_t{capacity} / kPostEffectParamOverhead + 1) * (kParamHeadBytes + 8);
}
} // namespace

// `size` is a budget in the format's bytes, not the size of the allocation. With two private
// textures a size of 200 leaves 200 - 64 = 136 for entries. A null allocator falls back to the
// system's; the result carries one reference owned by the caller, and any failure gives null.
CPostEffectParamContainer* CPostEffectParamContainer::Create(IMemoryAllocator* allocator, CPostEffect* postEffect,
                                                             std::uint32_t size) {
    if (!allocator && GetSystem()) allocator = GetSystem()->m_allocator;
    if (!allocator || !postEffect) return nullptr;
    const CPostEffectShader* shader = postEffect->Shader();
    const std::uint32_t privateCount = shader->CountTexturesOfKind(4);
    // Multiplied in 64 bits so the product cannot wrap, which also keeps the subtraction below
    // from going under zero.
    if (std::uint64_t{privateCount} * kPrivateRecordBytes > size) return nullptr;
    const std::uint32_t capacity = size - privateCount * kPrivateRecordBytes;
    const std::uint64_t head = (sizeof(CPostEffectParamContainer) + 15) & ~std::uint64_t{15};
    const std::uint64_t storage = (ParamPhysicalBytes(capacity) + 15) & ~std::uint64_t{15};
    const std::uint64_t total = head + storage + std::uint64_t{privateCount} * sizeof(S_POSTEFFECT_PRIVATE_TEXTURE);
    // The zeroing matters: the private records are never constructed, so their texture pointers
    // count on starting as null.
    void* block = allocator->AllocZeroed(total, kContainerAllocInfo);
    if (!block) return nullptr;
    CPostEffectParamContainer* c = new (block) CPostEffectParamContainer();
    c->m_refCount = 1;
    c->m_allocator = allocator;
    // The container's own reference on the post effect, given back in the destructor.
    ++postEffect->m_refCount;
    c->m_postEffect = postEffect;
    c->m_storage = static_cast<std::uint8_t*>(block) + head;
    c->m_capacity = capacity;
    c->m_privateCount = privateCount;
    c->m_private = reinterpret_cast<S_POSTEFFECT_PRIVATE_TEXTURE*>(c->m_storage + storage);
    // All members are set by this point, so a failure halfway can be undone by dropping the only
    // reference. Private records not reached yet still hold null textures.
    if (!c->PopulateEntries() || (privateCount && !c->CreatePrivateTextures())) {
        PostEffectDrop(c);
        return nullptr;
    }
    return c;
}

CPostEffectParamContainer::~CPostEffectParamContainer() {
    PostEffectDrop(m_postEffect);
    for (std::uint32_t i = 0; i < m_privateCount; ++i) PostEffectDropShared(m_private[i].texture);
}

void CPostEffectParamContainer::Destroy() {
    // Read before the destructor runs, since the member may not be touched afterwards. Freeing the
    // block also frees the entries and private records, which lie inside it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectParamContainer();
    allocator->Free(this);
}

// Appends a zeroed entry, or returns null once the budget is spent. The check uses counted bytes:
// a 16-byte value costs 16 + 36 = 52, whatever its native record takes.
S_POSTEFFECT_PARAM* CPostEffectParamContainer::AddEntry(std::uint32_t valueSize, const char* name,
                                                        const char* semantic, std::uint32_t index, std::uint32_t type,
                                                        std::uint32_t count) {
    if (std::uint64_t{m_used} + kPostEffectParamOverhead + valueSize > m_capacity) return nullptr;
    // Where the counted bytes so far put the next native record.
    std::uint64_t physical = 0;
    // Must use the same rounding as the space reserved by ParamPhysicalBytes; a 12-byte value
    // occupies 16 here. The walk makes each insertion linear in the number of entries.
    for (S_POSTEFFECT_PARAM* e = m_entries; e; e = e->next) physical += kParamHeadBytes + ((e->valueSize + 7) & ~7u);
    S_POSTEFFECT_PARAM* entry = reinterpret_cast<S_POSTEFFECT_PARAM*>(m_storage + physical);
    std::memset(entry, 0, kParamHeadBytes + valueSize);
    entry->nameHash = HashName(name);
    entry->semanticHash = HashName(semantic);
    entry->index = index;
    entry->type = type;
    entry->count = count;
    entry->valueSize = valueSize;
    if (m_last) {
        m_last->next = entry;
    } else {
        m_entries = entry;
    }
    m_last = entry;
    m_used += valueSize + kPostEffectParamOverhead;
    return entry;
}

// Constants come first, textures of kind 5 after them. Constants without info are skipped, so a
// list position need not equal the shader's index, which is kept in entry->index.
bool CPostEffectParamContainer::PopulateEntries() {
    const CPostEffectShader* shader = m_postEffect->Shader();
    for (std::uint32_t c = 0; c < shader->ConstantCount(); ++c) {
        S_POSTEFFECT_CONSTANT_INFO info;
        if (!shader->GetConstantInfo(c, &info)) continue;
        const S_POSTEFFECT_CONSTANT* record = shader->Constant(c);
        S_POSTEFFECT_PARAM* entry =
            AddEntry(record->size, info.name, info.semantic, c, record->type, record->elementCount);
        if (!entry) return false;
        std::uint32_t size = 0;
        const std::uint8_t* value = shader->GetConstantData(c, &size);
        // Defaults go through the normal setter, so an entry with one starts out dirty; an entry
        // without one stays zero and clean. A default whose size does not match fails the whole
        // container.
        if (value && !SetEntryValue(entry, value, size)) return false;
        ++m_entryCount;
    }
    for (std::uint32_t t = 0; t < shader->TextureCount(); ++t) {
        const S_POSTEFFECT_TEXTURE* record = shader->Texture(t);
        if (record->kind != 5) continue;
        const char* semantic = record->semanticHash ? shader->GetString(record->semanticOffset) : nullptr;
        // The value of a texture entry is a pointer to a binding, null until a setter stores one.
        if (!AddEntry(sizeof(S_TEXTURE_BINDING*), shader->GetString(record->nameOffset), semantic, t,
                      kPostEffectTextureParamType, 1))
            return false;
        ++m_entryCount;
    }
    return true;
}

// Gives each texture of kind 4 its own instance for this container. It fails when the system is
// absent or one texture cannot be made; those already stored are then released by the destructor.
bool CPostEffectParamContainer::CreatePrivateTextures() {
    CPostEffectSystem* system = CPostEffectSystem::Get();
    const CPostEffectShader* shader = m_postEffect->Shader();
    std::uint32_t j = 0;
    for (std::uint32_t t = 0; t < shader->TextureCount() && j < m_privateCount; ++t) {
        const S_POSTEFFECT_TEXTURE* record = shader->Texture(t);
        if (record->kind != 4) continue;
        CDX11Texture* texture = system ? system->CreatePackageTexture(m_postEffect, t) : nullptr;
        if (!texture) return false;
        S_POSTEFFECT_PRIVATE_TEXTURE& p = m_private[j++];
        p.index = t;
        // The record takes its own hold first; the reference that came with the creation is
        // dropped last, so the texture is held throughout.
        PostEffectHoldShared(p.texture, texture);
        p.name = shader->GetString(record->nameOffset);
        p.semantic = shader->GetString(record->semanticOffset);
        PostEffectDropShared(texture);
    }
    return true;
}

// Compares hashes only, never the strings, and the first match in list order wins. On a miss
// `position` is left untouched, so callers preset it.
S_POSTEFFECT_PARAM* CPostEffectParamContainer::FindByHash(std::uint32_t hash, bool semantic,
                                                          std::uint32_t* position) const {
    std::uint32_t i = 0;
    for (S_POSTEFFECT_PARAM* e = m_entries; e; e = e->next, ++i) {
        if ((semantic ? e->semanticHash : e->nameHash) != hash) continue;
        if (position) *position = i;
        return e;
    }
    return nullptr;
}

S_POSTEFFECT_PARAM* CPostEffectParamContainer::AtPosition(std::uint32_t position) const {
    // Tested before the modulo, which would otherwise turn the "no position" value into an
    // ordinary one. Positions wrap at 256, so 260 picks entry 4; past the end of the list the
    // result is null.
    if (position == kPostEffectNoPosition) return nullptr;
    position %= 256;
    S_POSTEFFECT_PARAM* e = m_entries;
    for (std::uint32_t i = 0; e && i < position; ++i) e = e->next;
    return e;
}

// The byte count must equal the constant's size exactly, so partial writes are refused. A null
// entry is accepted as input and gives false, which lets the public setters pass on a failed
// lookup directly.
bool CPostEffectParamContainer::SetEntryValue(S_POSTEFFECT_PARAM* entry, const void* data, std::uint32_t bytes) {
    S_POSTEFFECT_CONSTANT_INFO info;
    if (!entry || !data || !m_postEffect->Shader()->GetConstantInfo(entry->index, &info) || bytes != info.size ||
        bytes > entry->valueSize)
        return false;
    std::memcpy(entry->Value(), data, bytes);
    // Counts entries rather than writes: setting the same one twice before it is cleaned adds 1.
    if (!entry->dirty) ++m_dirtyEntries;
    entry->dirty = 1;
    return true;
}

// Stores the pointer itself and takes no reference, so the binding has to outlive its use through
// this container. Null is allowed and empties the entry.
bool CPostEffectParamContainer::SetEntryTexture(S_POSTEFFECT_PARAM* entry, S_TEXTURE_BINDING* texture) {
    if (!entry || entry->type != kPostEffectTextureParamType || entry->index >= m_postEffect->Shader()->TextureCount())
        return false;
    std::memcpy(entry->Value(), &texture, sizeof texture);
    if (!entry->dirty) ++m_dirtyEntries;
    entry->dirty = 1;
    return true;
}

bool CPostEffectParamContainer::SetValue(const char* name, const void* data, std::uint32_t bytes) {
    return SetEntryValue(FindByHash(HashName(name), false, nullptr), data, bytes);
}
bool CPostEffectParamContainer::SetValueBySemantic(const char* semantic, const void* data, std::uint32_t bytes) {
    return SetEntryValue(FindByHash(HashName(semantic), true, nullptr), data, bytes);
}
bool CPostEffectParamContainer::SetValueByIndex(std::uint32_t position, const void* data, std::uint32_t bytes) {
    return SetEntryValue(AtPosition(position), data, bytes);
}
bool CPostEffectParamContainer::SetTexture(const char* name, S_TEXTURE_BINDING* texture) {
    return SetEntryTexture(FindByHash(HashName(name), false, nullptr), texture);
}
bool CPostEffectParamContainer::SetTextureBySemantic(const char* semantic, S_TEXTURE_BINDING* texture) {
    return SetEntryTexture(FindByHash(HashName(semantic), true, nullptr), texture);
}
bool CPostEffectParamContainer::SetTextureByIndex(std::uint32_t position, S_TEXTURE_BINDING* texture) {
    return SetEntryTexture(AtPosition(position), texture);
}

// Outputs are reset first, so a miss still leaves them defined. The size is worked out from the
// type, with a count of 0 taken as 1: type 25 with count 3 gives 16 * 3 = 48. Texture entries
// report size 0 although their pointer is not null. Writing through the returned pointer does not
// mark the entry dirty.
void* CPostEffectParamContainer::GetEntryInfo(S_POSTEFFECT_PARAM* entry, std::uint32_t* size, std::uint32_t* type,
                                              std::uint32_t* count, std::uint8_t* dirty) {
    if (size) *size = 0;
    if (type) *type = kPostEffectNone;
    if (count) *count = 0;
    if (dirty) *dirty = 0;
    if (!entry) return nullptr;
    if (size) *size = ElementSize(entry->type) * (entry->count ? entry->count : 1u);
    if (type) *type = entry->type;
    if (count) *count = entry->count;
    if (dirty) *dirty = entry->dirty;
    return entry->Value();
}

void* CPostEffectParamContainer::GetValueByName(const char* name, std::uint32_t* size, std::uint32_t* type,
                                                std::uint32_t* count) {
    return GetEntryInfo(FindByHash(HashName(name), false, nullptr), size, type, count, nullptr);
}
void* CPostEffectParamContainer::GetValueBySemantic(const char* semantic, std::uint32_t* size, std::uint32_t* type,
                                                    std::uint32_t* count) {
    return GetEntryInfo(FindByHash(HashName(semantic), true, nullptr), size, type, count, nullptr);
}
void* CPostEffectParamContainer::GetValueByIndex(std::uint32_t position, std::uint32_t* size, std::uint32_t* type,
                                                 std::uint32_t* count) {
    return GetEntryInfo(AtPosition(position), size, type, count, nullptr);
}

// Null can mean a bad position, an entry that is not a texture, or a texture entry with nothing
// set.
S_TEXTURE_BINDING* CPostEffectParamContainer::GetTextureByIndex(std::uint32_t position) {
    S_POSTEFFECT_PARAM* e = AtPosition(position);
    if (!e || e->type != kPostEffectTextureParamType || e->index >= m_postEffect->Shader()->TextureCount())
        return nullptr;
    S_TEXTURE_BINDING* texture;
    std::memcpy(&texture, e->Value(), sizeof texture);
    return texture;
}

// The result is a position in this list, fit for the ByIndex methods, not the shader's constant or
// texture index.
std::uint32_t CPostEffectParamContainer::FindIndex(const char* name) const {
    std::uint32_t position = kPostEffectNoPosition;
    FindByHash(HashName(name), false, &position);
    return position;
}
std::uint32_t CPostEffectParamContainer::FindIndexBySemantic(const char* semantic) const {
    std::uint32_t position = kPostEffectNoPosition;
    FindByHash(HashName(semantic), true, &position);
    return position;
}

// Adds an entry tied to no shader constant and without a semantic. Types of 84 and above have
// element size 0 and are refused. The old entry count is the new position, which holds because
// every successful append is counted once.
std::uint32_t CPostEffectParamContainer::AddParameter(const char* name, std::uint32_t type, std::uint32_t count) {
    const std::uint32_t size = ElementSize(type) * (count ? count : 1u);
    if (size == 0 || !AddEntry(size, name, nullptr, kPostEffectNone, type, count)) return kPostEffectNoPosition;
    return m_entryCount++;
}

// Exchanges the ids, not the textures: with ids 3 and 7, the record that answered to 3 answers to
// 7 afterwards, keeping its texture, name and semantic. Both are looked up before anything is
// written, so an unknown id changes nothing; equal ids give false.
bool CPostEffectParamContainer::SwapPrivateTextures(std::uint32_t idA, std::uint32_t idB) {
    if (idA == idB) return false;
    S_POSTEFFECT_PRIVATE_TEXTURE* a = nullptr;
    S_POSTEFFECT_PRIVATE_TEXTURE* b = nullptr;
    for (std::uint32_t i = 0; i < m_privateCount; ++i) {
        if (m_private[i].index == idA) a = &m_private[i];
        if (m_private[i].index == idB) b = &m_private[i];
    }
    if (!a || !b) return false;
    a->index = idB;
    b->index = idA;
    return true;
}

} // namespace fzgl
