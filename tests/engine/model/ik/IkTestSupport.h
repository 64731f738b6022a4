#pragma once
// A heap installed as the IK work allocator for the length of a test, and a few
// comparison helpers.
#include <gtest/gtest.h>

#include "engine/core/MemoryHeap.h"
#include "engine/model/ik/FbIkModule.h"

namespace iktest {

class IkHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap.Initialize(memory, sizeof(memory), 4, 4, 24);
        fzgl::FbIkSetWorkAllocator(&heap);
    }
    void TearDown() override {
        fzgl::FbIkSetWorkAllocator(nullptr);
        EXPECT_EQ(heap.CountUsedBlocks(), 0u);
        heap.Terminate();
    }
    alignas(16) static inline unsigned char memory[4 << 20];
    fzgl::CMemoryAllocator heap;
};

}  // namespace iktest
