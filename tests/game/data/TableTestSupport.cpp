/*
 * Gives the tests' singletons one system heap of 256 MiB, laid out on the first call and left
 * alone by later ones.
 */
#include "TableTestSupport.h"

#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

namespace tabletest {

void EnsureSystemHeap() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 256u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        return block != nullptr && SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize);
    }();
    (void)ready;
}

} // namespace tabletest
