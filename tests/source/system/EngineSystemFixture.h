#pragma once
// Tests that need the engine system object (lock and thread objects come from it)
// make one without a file system in a small block of their own.
#include "engine/core/System.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

class EngineSystemTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t kBlockSize = 8 << 20;

    void SetUp() override {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        m_block = plat::AllocateProcessBlock(kBlockSize);
        ASSERT_NE(m_block, nullptr);
        m_system = fzgl::CreateSystemInBlock(m_block, kBlockSize, &kNoFileSystem);
        ASSERT_NE(m_system, nullptr);
    }
    void TearDown() override {
        if (m_system) {
            EXPECT_EQ(fzgl::ReleaseRefLocked(m_system), 0u);
        }
        plat::FreeProcessBlock(m_block, kBlockSize);
    }

    void* m_block = nullptr;
    fzgl::CDX11System* m_system = nullptr;
};

// The engine system plus SystemHeap over a small buffer of the test's own; every
// block must be back when the test ends.
class SmallSystemHeapTest : public EngineSystemTest {
protected:
    static constexpr std::size_t kHeapSize = 4 << 20;

    void SetUp() override {
        EngineSystemTest::SetUp();
        m_heapMemory = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heapMemory, kHeapSize));
    }
    void TearDown() override {
        EXPECT_EQ(SystemHeap::Instance().GetFreeBytes(), kHeapSize - 32);
        SystemHeap::Reset();
        std::free(m_heapMemory);
        EngineSystemTest::TearDown();
    }

    void* m_heapMemory = nullptr;
};
