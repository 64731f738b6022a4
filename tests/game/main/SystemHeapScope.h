#pragma once
// Lays the system heap over its process block for one test and takes it down after;
// UsedBytes tells whether a test left a block behind.
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <gtest/gtest.h>

class SystemHeapTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
    }
    void TearDown() override {
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
    }
    static std::uint64_t UsedBytes() {
        std::uint64_t total = 0, used = 0, free = 0;
        SystemHeap::GetStats(&total, &used, &free);
        return used;
    }
};

// The same heap for a fixture member: declared before the objects that allocate from it,
// it is laid first and taken down last.
struct SystemHeapScope {
    SystemHeapScope() {
        SetLargeMemoryFlag(false);
        laid = SystemMemoryBlocks() && SystemHeap::Initialize();
    }
    ~SystemHeapScope() {
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
    }
    SystemHeapScope(const SystemHeapScope&) = delete;
    SystemHeapScope& operator=(const SystemHeapScope&) = delete;
    bool laid = false;
};
