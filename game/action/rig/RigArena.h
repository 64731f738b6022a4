#pragma once
// The rig arena: one process-wide allocator laid over the rig worker's work block at the
// start of every request, so nothing one request takes outlives it. Unlocked: one thread
// at a time.
#include <cstdint>

inline constexpr std::uint64_t kRtRigWorkBlockBytes = 0x20000;
inline constexpr std::uint32_t kRtRigAllocTag = 821;

void RtRigArenaInitialize(void* base, std::uint64_t size);
// Frees the old block (null allowed) and takes a fresh 16-aligned one; contents are not
// kept. Null when the arena cannot give the size.
void* RtRigArenaReallocate(void* old, std::uint64_t size);
void RtRigArenaFree(void* block);
// Bytes in use, for tests and the evaluator's bookkeeping.
std::uint64_t RtRigArenaUsedBytes();

// A growable scratch array whose growth never keeps its contents.
template <std::uint32_t ElementBytes>
struct RtRigScratchArrayOf {
    void* data = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;

    // Null data with a non-zero count means the arena ran out.
    void Resize(std::int32_t newCount) {
        if (newCount <= capacity) {
            count = newCount;
            return;
        }
        data = RtRigArenaReallocate(data, std::uint64_t(newCount) * ElementBytes);
        count = capacity = data != nullptr ? newCount : 0;
    }
};
using RtRigScratchArray = RtRigScratchArrayOf<16>;
using RtRigScratchArray4 = RtRigScratchArrayOf<4>;

// One arena block taken at construction and held by its address.
struct RtRigBlockHolder {
    void* block = nullptr;
    RtRigBlockHolder() = default;
    explicit RtRigBlockHolder(std::uint64_t size) : block(RtRigArenaReallocate(nullptr, size)) {}
};
