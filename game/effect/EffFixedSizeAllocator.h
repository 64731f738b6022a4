#pragma once
// Effect memory in equal slots: each engine effect is built by bump allocation inside
// one slot of its own and the whole slot is given back when the effect's first block
// (the effect object itself) is freed. Nothing is kept per allocation; opening and
// freeing a slot scan at most the slot count's headers. The number of free slots is
// the effect load the registry and the stage effects shed by.
//
// Aligned allocation and reallocation always fail: a build that needs them does not
// fit a slot. Not thread safe: slots are opened and filled on the binding thread only.
//
// Under AddressSanitizer every byte a slot has not handed out is poisoned, so an
// overrun past a build's blocks or a read of a freed effect is reported.
#include "engine/core/MemoryAllocator.h"

#include <cstdint>

namespace Effect {

class CEffFixedSizeAllocator final : public fzgl::IMemoryAllocator {
public:
    static constexpr std::uint32_t kHeaderBytes = 16;

    CEffFixedSizeAllocator() = default;
    CEffFixedSizeAllocator(const CEffFixedSizeAllocator&) = delete;
    CEffFixedSizeAllocator& operator=(const CEffFixedSizeAllocator&) = delete;

    void ResetToConstructed();
    // Set before Initialize: payload bytes per slot.
    void SetSlotSize(std::uint32_t size);
    // The base must be 16-byte aligned; the slots cover size / (slot size + 16) of it.
    void Initialize(void* base, std::uint64_t size);
    void Detach();
    // Opens the lowest closed slot and makes it current; false when all are open.
    bool OpenSlot();
    // Gives the current slot back after a build in it failed.
    void CloseCurrentSlot();
    // Battle start and end: every slot closed and the whole arena zero.
    void ResetSlots();

    std::uint32_t GetSlotCount() const { return m_slotCount; }
    std::uint32_t GetOpenSlots() const { return m_openSlots; }
    std::uint32_t GetFreeSlots() const { return m_slotCount - m_openSlots; }
    // The effect load the registry and the stage effects shed by: fewer than 5 free
    // slots, or more than 10.
    bool HasFewFreeSlots() const { return GetFreeSlots() < 5; }
    bool HasManyFreeSlots() const { return GetFreeSlots() > 10; }
    std::uint32_t GetCurrentSlot() const { return m_currentSlot; }
    std::uint32_t GetSlotSize() const { return m_slotSize; }
    std::uint32_t GetSlotUsedBytes(std::uint32_t slot) const;
    void* GetSlotPayload(std::uint32_t slot) const;

    std::uint64_t GetLargestFreeBlock() override { return m_slotSize; }
    std::uint64_t GetUsedBytesByTag(std::uint16_t) override { return 0; }
    std::uint64_t GetUsedBytes() override { return std::uint64_t{m_openSlots} * m_slotSize; }
    std::uint64_t GetHeapSize() override { return m_base != nullptr ? m_arenaSize : 0; }
    void* Alloc(std::uint64_t size, const fzgl::S_ALLOC_INFO& info) override;
    void* AllocAligned(std::uint64_t, std::uint64_t, const fzgl::S_ALLOC_INFO&) override { return nullptr; }
    void* Realloc(void*, std::uint64_t, const fzgl::S_ALLOC_INFO&) override { return nullptr; }
    void* ReallocAligned(void*, std::uint64_t, std::uint64_t, const fzgl::S_ALLOC_INFO&) override { return nullptr; }
    // Only a payload start frees (its whole slot); any other pointer is ignored.
    void Free(void* block) override;
    std::uint32_t CountUsedBlocks() override { return m_openSlots; }
    std::uint64_t GetPeakUsedBytes() override { return 0; }
    std::uint64_t ResetPeak() override { return 0; }
    std::uint64_t GetBlockSize(const void*) override { return 0; }
    bool IsThreadSafe() override { return false; }
    fzgl::S_ALLOC_INFO* GetAllocInfo(void*) override { return nullptr; }

private:
    struct SSlotHeader {
        std::uint32_t used;
        std::uint8_t open;
        std::uint8_t reserved[11];
    };
    static_assert(sizeof(SSlotHeader) == kHeaderBytes);

    SSlotHeader* Header(std::uint32_t slot) const;
    std::uint8_t* Payload(std::uint32_t slot) const;
    // Clears what the slot handed out and closes it.
    void Empty(std::uint32_t slot);

    std::uint64_t m_arenaSize = 0;
    std::uint8_t* m_base = nullptr;
    std::uint32_t m_slotSize = 1;
    std::uint32_t m_slotCount = 0;
    std::uint32_t m_currentSlot = 0;
    std::uint32_t m_openSlots = 0;
    std::uint32_t m_headerWords = 0;
    std::uint8_t* m_slots = nullptr;
};

} // namespace Effect
