/*
 * Allocation picks its heap by whether the system heap is laid, release by the block's own
 * address.
 */
#include "game/ui/UIHeapObject.h"

#include "source/system/SystemHeap.h"

#include <new>

namespace {
constexpr std::size_t kAlignment = 16;
}

void* CUIHeapObject::operator new(std::size_t size) noexcept {
    if (SystemHeap::IsLaid()) return SystemHeap::Alloc(kAlignment, size, true);
    return ::operator new(size, std::align_val_t{kAlignment}, std::nothrow);
}

void CUIHeapObject::operator delete(void* block) noexcept {
    if (block == nullptr) return;
    // IsLaid would misjudge a block allocated before the heap was laid.
    if (SystemHeap::Contains(block)) SystemHeap::Free(block, true);
    else ::operator delete(block, std::align_val_t{kAlignment});
}
