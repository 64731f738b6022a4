/*
 * Helpers for shader accessories: a scoped hold on the system's resource lock, a fallback
 * allocator, a search of the material's textures, and updates of bound constants and held owners.
 */
#include "engine/shader/AccessoryConstants.h"

#include "engine/core/System.h"
#include "engine/shader/SceneInputs.h"
#include "platform/Sync.h"

#include <algorithm>

namespace fzgl {

CResourceLockHold::CResourceLockHold() {
    CDX11System* system = GetSystem();
    if (!system) return;
    system->m_resourceLock.Enter();
    // Remembered so that the destructor leaves exactly the lock entered here, and does nothing
    // when there was no system.
    m_lock = &system->m_resourceLock;
}

CResourceLockHold::~CResourceLockHold() {
    if (m_lock) static_cast<plat::CriticalSection*>(m_lock)->Leave();
}

IMemoryAllocator* AccessoryAllocator(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    CDX11System* system = GetSystem();
    return system ? system->m_allocator : nullptr;
}

std::uint32_t MaterialTexturesOfKind(const CShader* shader, std::uint32_t kind, const S_TEXTURE_BINDING** out,
                                     std::uint32_t capacity) {
    const std::uint8_t* record = shader->m_materialRecord;
    auto u16 = [record](std::uint32_t at) { return static_cast<std::uint32_t>(record[at] | record[at + 1] << 8); };
    // At most 16 entries of 12 bytes from byte 8: texture index, set, code A, code B, blends.
    const std::uint32_t entries = std::min<std::uint32_t>(u16(0), 16);
    const MaterialTextureList* list = shader->m_materialTextures;
    std::uint32_t found = 0;
    for (std::uint32_t e = 0; e < entries && found < capacity; ++e) {
        // Entry 2, for example, starts at byte 32 and has its kind at byte 36. An entry of the
        // right kind with an unusable index still counts, as a null, so the results keep their
        // positions.
        if (u16(8 + 12 * e + 4) != kind) continue;
        const std::uint32_t index = u16(8 + 12 * e);
        out[found++] = list && index < list->m_count && index < MaterialTextureList::kCapacity ? list->m_textures[index]
                                                                                                 : nullptr;
    }
    return found;
}

void CopyIntoBound(CShaderConstantSet* set, std::uint32_t index, const void* from, std::uint32_t count,
                   std::uint32_t elementBytes) {
    S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
    if (count == 0 || slot->storage == kStorageSlot || slot->storage == kStorageUnbound || !slot->value.bound.pointer) {
        return;
    }
    // Cut to the whole elements that fit: 64 bound bytes at 16 per element take 4 of 10.
    // elementBytes must not be 0, as it divides here.
    count = std::min<std::uint32_t>(count, slot->value.bound.size / elementBytes);
    if (count == 0) return;
    std::memmove(slot->value.bound.pointer, from, std::size_t{count} * elementBytes);
    set->WidenDirty(index, 0, count);
    set->MarkDirty(index);
}

// If the holder already has this owner with a count of 1, the count goes to 2 and back to 1; the
// other order would reach 0 and destroy it.
void ReplaceOwner(CResource** holder, CResource* owner) {
    if (owner) AddRefLocked(owner);
    if (*holder) ReleaseRefLocked(*holder);
    *holder = owner;
}

} // namespace fzgl
