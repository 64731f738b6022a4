#pragma once
// A frame buffer's linear buffer: bytes handed out front to back during one update
// frame, each block at a 16-byte boundary, and all taken back at once when the frame
// begins again. A take that does not fit fails and leaves the mark as it was, beyond
// the alignment step.
#include <cstdint>

struct SFrameLinearBuffer {
    std::uint8_t* base = nullptr;
    std::uint64_t used = 0;
    std::uint64_t capacity = 0;

    // Null when the block does not fit.
    void* Take(std::uint64_t bytes) {
        if (base == nullptr) return nullptr;
        const std::uint64_t misalignment = (reinterpret_cast<std::uintptr_t>(base) + used) & 15u;
        const std::uint64_t aligned = misalignment == 0 ? used : used + (16u - misalignment);
        if (aligned > capacity) return nullptr;
        used = aligned;
        if (bytes > capacity - used) return nullptr;
        void* block = base + used;
        used += bytes;
        return block;
    }
    template <class T>
    T* TakeArray(std::uint64_t count) {
        // A count that cannot be a size in bytes never fits.
        if (count > capacity / sizeof(T) + 1) return nullptr;
        return static_cast<T*>(Take(count * sizeof(T)));
    }
    void Reset() { used = 0; }
};
