#pragma once
// Tests that need the engine system object (lock and thread objects come from it)
// make one without a file system in a small block of their own.
#include "engine/core/System.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>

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
