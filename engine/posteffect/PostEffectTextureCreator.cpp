/*
 * Hands out textures from one slot array: three fixed slots in front, filled through SetTexture,
 * then a pool in which textures are kept and found again. BeginCreate clears the in-use bits, so
 * the requests that follow can take over textures left by an earlier creation; a pool texture that
 * was handed out is passed over until the next BeginCreate. The array holds its own reference on a
 * stored texture, apart from the one CreateTexture gives its caller.
 */
#include "engine/posteffect/PostEffectTextureCreator.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffectRef.h"

#include <new>

namespace fzgl {

namespace {
constexpr S_ALLOC_INFO kCreatorAllocInfo{25, 0, 0};
}

CPostEffectTextureCreator* CPostEffectTextureCreator::Create(IMemoryAllocator* allocator, CDX11GraphicsDevice* device,
                                                             std::uint32_t poolSize) {
    if (!allocator && GetSystem()) allocator = GetSystem()->m_allocator;
    if (!allocator || !device || poolSize == 0 || poolSize > 4096) return nullptr;
    // The object and its slots share one block, so a single Free returns both; a poolSize of 5
    // makes room for 8 slots behind the object. The zeroed memory is what makes the slots start
    // out empty and not in use, since no constructor runs for them.
    const std::uint64_t bytes = sizeof(CPostEffectTextureCreator) + (poolSize + kFixedSlots) * sizeof(S_SLOT);
    void* block = allocator->AllocZeroed(bytes, kCreatorAllocInfo);
    if (!block) return nullptr;
    CPostEffectTextureCreator* creator = new (block) CPostEffectTextureCreator();
    creator->m_allocator = allocator;
    AddRefLocked(device);
    creator->m_device = device;
    creator->m_poolSize = poolSize;
    creator->m_slots = reinterpret_cast<S_SLOT*>(creator + 1);
    creator->m_refCount = 1;
    return creator;
}

void CPostEffectTextureCreator::Destroy() {
    PostEffectDropShared(m_device);
    ReleaseAll();
    // Copied out first, because m_allocator may not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectTextureCreator();
    allocator->Free(this);
}

void CPostEffectTextureCreator::ReleaseAll() {
    for (std::uint32_t i = 0; i < SlotCount(); ++i) {
        PostEffectDropShared(m_slots[i].texture);
        m_slots[i].flags = 0;
    }
}

// poolIndex counts only for kind 3, where index 2 gives slot 5. The failure value lies beyond
// SlotCount, so SlotTexture answers it with null.
std::uint32_t CPostEffectTextureCreator::SlotOfKind(std::uint32_t kind, std::uint32_t poolIndex) const {
    if (kind < kFixedSlots) return kind;
    if (kind == 3 && poolIndex < m_poolSize) return poolIndex + kFixedSlots;
    return 0xFFFFFFFFu;
}

// Empty means no texture and bit 0 clear. With no such slot, slot 3 is taken even if it was handed
// out in this creation; a caller that got the replaced texture keeps it through its own reference.
void CPostEffectTextureCreator::PutInPool(CDX11Texture* texture, std::uint32_t flag) {
    S_SLOT* target = &m_slots[kFixedSlots];
    for (std::uint32_t i = kFixedSlots; i < SlotCount(); ++i) {
        if (!m_slots[i].texture && !(m_slots[i].flags & 1u)) {
            target = &m_slots[i];
            break;
        }
    }
    PostEffectHoldShared(target->texture, texture);
    target->flags |= 1u;
    target->creationFlag = flag;
}

void CPostEffectTextureCreator::SetTexture(CDX11Texture* texture, std::uint32_t kind) {
    if (kind < kFixedSlots) {
        PostEffectHoldShared(m_slots[kind].texture, texture);
    } else if (kind == 3) {
        // The 0 becomes the slot's creation flag, so later requests match this texture only if
        // their flag is 0 too.
        PutInPool(texture, 0);
    }
}

void CPostEffectTextureCreator::BeginCreate() {
    for (std::uint32_t i = 0; i < SlotCount(); ++i) m_slots[i].flags &= ~1u;
}

// Only the low 7 bits of the format count: 0x85 and 0x05 both ask for a FormatKind of 5.
bool CPostEffectTextureCreator::Matches(const S_SLOT& slot, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t format, std::uint32_t flag) const {
    const CDX11Texture* t = slot.texture;
    return t && t->m_binding.m_width == width && t->m_binding.m_height == height &&
           t->m_binding.FormatKind() == (format & 0x7Fu) && slot.creationFlag == flag;
}

// Unlike CreateTexture, this neither marks the slot nor takes a reference, so repeating the call
// can give the same texture again.
CDX11Texture* CPostEffectTextureCreator::FindTexture(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                                     std::uint32_t flag) {
    for (std::uint32_t i = kFixedSlots; i < SlotCount(); ++i)
        if (!(m_slots[i].flags & 1u) && Matches(m_slots[i], width, height, format, flag)) return m_slots[i].texture;
    return nullptr;
}

CDX11Texture* CPostEffectTextureCreator::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t format,
                                                       std::uint32_t flag, std::uint8_t renderTexture,
                                                       std::uint8_t cpuWritable, std::uint32_t kind) {
    if (kind < kFixedSlots) {
        CDX11Texture* fixed = m_slots[kind].texture;
        if (fixed) AddRefLocked(fixed);
        return fixed;
    }
    if (kind == 3) {
        for (std::uint32_t i = kFixedSlots; i < SlotCount(); ++i) {
            S_SLOT& slot = m_slots[i];
            if ((slot.flags & 1u) || !Matches(slot, width, height, format, flag)) continue;
            // Without the mark, a second request of the same size and format in this creation
            // would get the same target.
            slot.flags |= 1u;
            AddRefLocked(slot.texture);
            return slot.texture;
        }
        CDX11Texture* made = m_device->CreateRenderTexture(width, height, 1, format, 0, 0);
        // A failed creation still takes a slot for this creation, as a made one would.
        PutInPool(made, flag);
        return made;
    }
    if (kind == 4) {
        if (!renderTexture) return m_device->CreateShaderTexture(width, height, 1, format, cpuWritable ? 1u : 0u);
        return m_device->CreateRenderTexture(width, height, 1, format, 0, 0);
    }
    return nullptr;
}

} // namespace fzgl
