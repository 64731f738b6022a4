#pragma once
// A block a fixture lays a heap or the engine system over, mapped once per test program
// and handed to every case reading as zero, as a fresh mapping reads. A program of many
// cases that mapped, faulted in and unmapped a fresh block of tens of megabytes per case
// spent most of its time in the kernel; here a case pays only for the pages it touched.
// Two blocks take turns: the one the case before used stays poisoned for
// AddressSanitizer through the next case, so a pointer kept from one case into the next
// is still reported, as it was when each case freed its block.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OVT_TEST_BLOCK_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define OVT_TEST_BLOCK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define OVT_TEST_BLOCK_POISON(p, n) ((void)(p), (void)(n))
#define OVT_TEST_BLOCK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

class ReusedTestBlock {
public:
    explicit ReusedTestBlock(std::size_t size) : size_(size) {}
    ReusedTestBlock(const ReusedTestBlock&) = delete;
    ReusedTestBlock& operator=(const ReusedTestBlock&) = delete;

    // The next of the two blocks, zeroed; null when it cannot be mapped. The other one
    // is poisoned until the case after this one takes it.
    void* Take() {
        turn_ ^= 1;
        if (blocks_[turn_] == nullptr) {
            void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) return nullptr;
            blocks_[turn_] = p;
        } else {
            // Dropped pages read as zero again; only those the case before touched cost.
            if (madvise(blocks_[turn_], size_, MADV_DONTNEED) != 0) return nullptr;
        }
        OVT_TEST_BLOCK_UNPOISON(blocks_[turn_], size_);
        if (blocks_[turn_ ^ 1] != nullptr) OVT_TEST_BLOCK_POISON(blocks_[turn_ ^ 1], size_);
        return blocks_[turn_];
    }
    // The case is done with its block: nothing in it may be read until it is taken again.
    void Give(void* block) {
        if (block != nullptr && block == blocks_[turn_]) OVT_TEST_BLOCK_POISON(block, size_);
    }
    std::size_t Size() const { return size_; }

private:
    std::size_t size_;
    void* blocks_[2] = {nullptr, nullptr};
    int turn_ = 1;
};

#undef OVT_TEST_BLOCK_POISON
#undef OVT_TEST_BLOCK_UNPOISON
