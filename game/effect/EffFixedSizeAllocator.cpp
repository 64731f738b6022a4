/*
 * Carves one caller-supplied block into equal strides of a 16-byte header and a payload, and hands
 * out memory by raising the header's used count. SetSlotSize and Initialize come first; then
 * OpenSlot picks the slot that Alloc fills through m_currentSlot. Free and CloseCurrentSlot both
 * end in Empty, which zeroes what was handed out, so a new build starts on zeroed memory.
 */
#include "game/effect/EffFixedSizeAllocator.h"

#include "platform/Assert.h"

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OVT_EFF_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define OVT_EFF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// The casts use both arguments, so builds without the sanitizer raise no unused warnings.
#define OVT_EFF_POISON(p, n) ((void)(p), (void)(n))
#define OVT_EFF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Effect {

void CEffFixedSizeAllocator::ResetToConstructed() {
    // Poison has to be lifted while base and size are still known, or the next user of the block
    // would trip over it.
    if (m_base != nullptr) OVT_EFF_UNPOISON(m_base, m_arenaSize);
    m_arenaSize = 0;
    m_base = nullptr;
    m_slotSize = 1;
    m_slotCount = 0;
    m_currentSlot = 0;
    m_openSlots = 0;
    m_headerWords = 0;
    m_slots = nullptr;
}

void CEffFixedSizeAllocator::SetSlotSize(std::uint32_t size) {
    // Multiples of 16 keep headers and payloads 16-byte aligned in every slot.
    OVT_ASSERT(size != 0 && size % 16 == 0);
    m_slotSize = size;
}

void CEffFixedSizeAllocator::Initialize(void* base, std::uint64_t size) {
    OVT_ASSERT((reinterpret_cast<std::uintptr_t>(base) & 15u) == 0);
    m_base = m_slots = static_cast<std::uint8_t*>(base);
    m_arenaSize = size;
    // The stride includes the header: 65536 bytes with 4096-byte slots give 65536 / 4112 = 15
    // slots, and the remainder stays unused.
    const std::uint64_t count = size / (std::uint64_t{m_slotSize} + kHeaderBytes);
    m_slotCount = count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(count);
    m_headerWords = 16;
    // Closed slots are zero (headers and payloads) whatever the block held before.
    ResetSlots();
}

// Clearing the base is enough to make OpenSlot, Alloc and Free refuse; the slot counts keep their
// last values.
void CEffFixedSizeAllocator::Detach() {
    if (m_base != nullptr) OVT_EFF_UNPOISON(m_base, m_arenaSize);
    m_base = nullptr;
}

CEffFixedSizeAllocator::SSlotHeader* CEffFixedSizeAllocator::Header(std::uint32_t slot) const {
    return reinterpret_cast<SSlotHeader*>(m_slots + std::uint64_t{slot} * (std::uint64_t{m_slotSize} + kHeaderBytes));
}

std::uint8_t* CEffFixedSizeAllocator::Payload(std::uint32_t slot) const {
    return reinterpret_cast<std::uint8_t*>(Header(slot)) + kHeaderBytes;
}

std::uint32_t CEffFixedSizeAllocator::GetSlotUsedBytes(std::uint32_t slot) const {
    return slot < m_slotCount && m_base != nullptr ? Header(slot)->used : 0;
}

void* CEffFixedSizeAllocator::GetSlotPayload(std::uint32_t slot) const {
    return slot < m_slotCount && m_base != nullptr ? Payload(slot) : nullptr;
}

// On false the current slot is unchanged and may hold an earlier effect, so the caller must not
// start building.
bool CEffFixedSizeAllocator::OpenSlot() {
    if (m_base == nullptr) return false;
    for (std::uint32_t s = 0; s < m_slotCount; ++s) {
        SSlotHeader* h = Header(s);
        if (h->open != 0) continue;
        h->open = 1;
        ++m_openSlots;
        m_currentSlot = s;
        return true;
    }
    return false;
}

// The slot must be open, because the open count drops unconditionally. Clearing comes before
// poisoning, as the used bytes are still accessible then.
void CEffFixedSizeAllocator::Empty(std::uint32_t slot) {
    SSlotHeader* h = Header(slot);
    // Nothing is written past `used`, so clearing the used prefix keeps the whole
    // payload zero.
    std::memset(Payload(slot), 0, h->used);
    OVT_EFF_POISON(Payload(slot), m_slotSize);
    h->used = 0;
    h->open = 0;
    --m_openSlots;
}

void CEffFixedSizeAllocator::CloseCurrentSlot() {
    if (m_base == nullptr || m_currentSlot >= m_slotCount || Header(m_currentSlot)->open == 0) return;
    // What the failed build took is cleared too: the slot opens empty next time.
    Empty(m_currentSlot);
}

void CEffFixedSizeAllocator::ResetSlots() {
    if (m_base == nullptr) return;
    // Lifting the poison first lets memset cross the payloads; afterwards they are poisoned again
    // while the headers stay readable.
    OVT_EFF_UNPOISON(m_base, m_arenaSize);
    std::memset(m_base, 0, m_arenaSize);
    for (std::uint32_t s = 0; s < m_slotCount; ++s) OVT_EFF_POISON(Payload(s), m_slotSize);
    m_currentSlot = 0;
    m_openSlots = 0;
}

void* CEffFixedSizeAllocator::Alloc(std::uint64_t size, const fzgl::S_ALLOC_INFO&) {
    if (m_base == nullptr || m_currentSlot >= m_slotCount) return nullptr;
    SSlotHeader* h = Header(m_currentSlot);
    if (h->open == 0) return nullptr;
    const std::uint64_t old = h->used;
    const std::uint64_t grown = old + ((size + 15) & ~std::uint64_t{15});
    // Testing size by itself catches huge requests whose rounding wraps around. With 64-byte slots
    // and 48 used, a request for 20 rounds to 32 and fails at 80, leaving the used count as it
    // was.
    if (size > m_slotSize || grown > m_slotSize) return nullptr;
    h->used = static_cast<std::uint32_t>(grown);
    std::uint8_t* block = Payload(m_currentSlot) + old;
    OVT_EFF_UNPOISON(block, grown - old);
    return block;
}

void CEffFixedSizeAllocator::Free(void* block) {
    if (m_base == nullptr || block == nullptr) return;
    const auto* at = static_cast<const std::uint8_t*>(block);
    for (std::uint32_t s = 0; s < m_slotCount; ++s) {
        const std::uint8_t* payload = Payload(s);
        // Payload starts rise with the slot number, so once one lies past the pointer no later
        // slot can match.
        if (payload > at) return;
        if (payload != at) continue;
        // Freeing a closed slot again does nothing, which keeps the open count right.
        if (Header(s)->open != 0) Empty(s);
        return;
    }
}

} // namespace Effect
