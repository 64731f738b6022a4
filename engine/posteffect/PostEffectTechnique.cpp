/*
 * Lays out techniques and texture lists as single memory blocks, runs a technique's functors and
 * keeps the textures they look up. SizeFor tells the caller how much memory to provide, and
 * Construct places the object at its start with the array behind it. Execute saves the context's
 * render state, turns depth off, calls the functors and restores the state. The texture list finds
 * entries by id or by hash and holds a reference on each texture.
 */
#include "engine/posteffect/PostEffectTechnique.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/NameHash.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectFunctor.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/shader/ShaderStateCommands.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {
constexpr std::uint32_t kInputSceneHash = HashName("INPUT_SCENE");
constexpr std::uint64_t TechniqueHeadBytes() { return (sizeof(CPostEffectTechnique) + 15) & ~std::uint64_t{15}; }
} // namespace

// Must agree with the layout in Construct. If the rounded head were 80 bytes, three 8-byte slots
// would make 104, rounded up to 112.
std::uint64_t CPostEffectTechnique::SizeFor(std::uint32_t functorCount) {
    return (TechniqueHeadBytes() + std::uint64_t{functorCount} * sizeof(CPostEffectFunctor*) + 15) &
           ~std::uint64_t{15};
}

CPostEffectTechnique* CPostEffectTechnique::Construct(void* memory, std::uint32_t index, std::uint32_t functorCount) {
    if (!memory) return nullptr;
    // Clearing has to come before the placement new, or it would wipe out the constructed object;
    // it also leaves the slots null.
    std::memset(memory, 0, SizeFor(functorCount));
    CPostEffectTechnique* technique = new (memory) CPostEffectTechnique();
    technique->m_refCount = 1;
    technique->m_index = index;
    technique->m_functorCount = functorCount;
    technique->m_functors =
        reinterpret_cast<CPostEffectFunctor**>(static_cast<std::uint8_t*>(memory) + TechniqueHeadBytes());
    return technique;
}

CPostEffectTechnique::~CPostEffectTechnique() {
    for (std::uint32_t i = 0; i < m_functorCount; ++i) PostEffectDrop(m_functors[i]);
}

void CPostEffectTechnique::Destroy() {
    // Copied out because the member's life ends with the destructor, while the block is still to
    // be freed.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectTechnique();
    if (allocator) allocator->Free(this);
}

bool CPostEffectTechnique::Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                   CPostEffectShader* shader) {
    if (m_functorCount == 0 || !context) return true;
    CRenderStateBackup backup;
    backup.Save(context);
    // Depth is switched off only after Save, so the backup holds the caller's own settings.
    RecordDepthWrite(context, false);
    RecordDepthTest(context, false);
    for (std::uint32_t i = 0; i < m_functorCount; ++i)
        if (m_functors[i]) m_functors[i]->Execute(container, context, shader);
    backup.Restore();
    return true;
}

void CRenderStateBackup::Save(CDX11SynergisticGraphicsContext* c) {
    // This reference keeps the context alive until Restore gives it back, so each Save needs its
    // Restore.
    AddRefLocked(c);
    context = c;
    states = c->m_states;
    const S_RENDER_TARGET_ENTRY* entry = c->CurrentEntry();
    hasScissor = entry && entry->scissor;
    if (hasScissor) std::memcpy(scissor, entry->scissor, sizeof scissor);
}

void CRenderStateBackup::Restore() {
    if (!context) return;
    for (std::uint32_t t = 0; t < 8; ++t) RecordBlendEnable(context, t, states.blendEnable[t] != 0);
    // Compares with the context's present state, after the eight enables were recorded. The saved
    // word goes out with its top bit cleared: 0x80000123 would be passed as 0x123.
    if (context->m_states.blendWord[0] != states.blendWord[0])
        SetBlendStateAllTargetsCached(context, states.blendWord[0] & 0x7FFFFFFFu);
    RecordAlphaTest(context, states.alphaTest != 0);
    RecordAlphaFunc(context, states.alphaFunc, states.alphaRef);
    RecordDepthWrite(context, states.depthWrite != 0);
    RecordDepthTest(context, states.depthTest != 0);
    RecordDepthFunc(context, states.depthFunc);
    RecordScissorEnable(context, states.scissorEnable != 0);
    // The rectangle goes back only if one was saved and the context still has a current entry.
    if (hasScissor && context->CurrentEntry()) context->SetScissorRect(scissor);
    PostEffectDropShared(context);
}

std::uint64_t CPostEffectTextureList::SizeFor(std::uint32_t capacity) {
    const std::uint64_t head = (sizeof(CPostEffectTextureList) + 15) & ~std::uint64_t{15};
    return (head + std::uint64_t{capacity} * sizeof(S_POSTEFFECT_TEXTURE_ENTRY) + 15) & ~std::uint64_t{15};
}

CPostEffectTextureList* CPostEffectTextureList::Construct(void* memory, std::uint32_t capacity) {
    if (!memory) return nullptr;
    std::memset(memory, 0, SizeFor(capacity));
    CPostEffectTextureList* list = new (memory) CPostEffectTextureList();
    list->m_refCount = 1;
    list->m_capacity = capacity;
    list->m_entries = reinterpret_cast<S_POSTEFFECT_TEXTURE_ENTRY*>(
        static_cast<std::uint8_t*>(memory) + ((sizeof(CPostEffectTextureList) + 15) & ~std::size_t{15}));
    // Zeroed memory would read as id 0, a real texture index. Set for id 0 would then match the
    // first entry without raising m_used, and Set for id 1 would overwrite it.
    for (std::uint32_t i = 0; i < capacity; ++i) list->m_entries[i].id = kPostEffectNone;
    return list;
}

CPostEffectTextureList::~CPostEffectTextureList() {
    for (std::uint32_t i = 0; m_entries && i < m_capacity; ++i) PostEffectDropShared(m_entries[i].texture);
}

void CPostEffectTextureList::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectTextureList();
    if (allocator) allocator->Free(this);
}

bool CPostEffectTextureList::Set(std::uint32_t id, CDX11Texture* texture, const char* name, const char* semantic) {
    S_POSTEFFECT_TEXTURE_ENTRY* entry = nullptr;
    for (std::uint32_t i = 0; i < m_capacity && !entry; ++i)
        if (m_entries[i].id == id) entry = &m_entries[i];
    if (!entry) {
        // m_used only grows, as entries are replaced but not removed.
        if (m_used >= m_capacity) return false;
        entry = &m_entries[m_used++];
        entry->id = id;
    }
    // Only the pointers are kept, so both strings must outlive the entry.
    entry->name = name;
    entry->semantic = semantic;
    entry->nameHash = HashName(name);
    entry->semanticHash = HashName(semantic);
    PostEffectHoldShared(entry->texture, texture);
    return true;
}

bool CPostEffectTextureList::SetInputScene(CDX11Texture* texture) {
    for (std::uint32_t i = 0; i < m_capacity; ++i) {
        // Only the first entry with the semantic is changed, and its id, name and hashes stay.
        if (m_entries[i].id == kPostEffectNone || m_entries[i].semanticHash != kInputSceneHash) continue;
        PostEffectHoldShared(m_entries[i].texture, texture);
        return true;
    }
    return false;
}

CDX11Texture* CPostEffectTextureList::Find(std::uint32_t id) const {
    for (std::uint32_t i = 0; i < m_capacity; ++i)
        if (m_entries[i].id == id) return m_entries[i].texture;
    return nullptr;
}

CDX11Texture* CPostEffectTextureList::FindBySemantic(const char* semantic) const {
    return FindByHash(HashName(semantic), true);
}

CDX11Texture* CPostEffectTextureList::FindByName(const char* name) const { return FindByHash(HashName(name), false); }

// Compares hashes, not strings, and the first match in entry order wins. The texture is returned
// without an added reference.
CDX11Texture* CPostEffectTextureList::FindByHash(std::uint32_t hash, bool semantic) const {
    for (std::uint32_t i = 0; i < m_capacity; ++i) {
        const S_POSTEFFECT_TEXTURE_ENTRY& e = m_entries[i];
        if (e.id != kPostEffectNone && (semantic ? e.semanticHash : e.nameHash) == hash) return e.texture;
    }
    return nullptr;
}

CDX11Texture* CPostEffectTextureList::Swap(std::uint32_t id, CDX11Texture* texture) {
    if (id == kPostEffectNone) return nullptr; // the mark of an unused entry
    for (std::uint32_t i = 0; i < m_capacity; ++i) {
        if (m_entries[i].id != id) continue;
        CDX11Texture* previous = m_entries[i].texture;
        // Taken before the old reference is released, so swapping in the texture already held
        // cannot destroy it. A null texture empties the entry but leaves its id in place.
        if (texture) AddRefLocked(texture);
        m_entries[i].texture = texture;
        // The caller holds its own reference on the previous one.
        if (previous) ReleaseRefLocked(previous);
        return previous;
    }
    return nullptr;
}

} // namespace fzgl
