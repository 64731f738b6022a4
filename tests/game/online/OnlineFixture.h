#pragma once
// The engine system (lock objects), the system heap over a small buffer, and the
// online manager's block taken from that heap as the battle world takes it. Every
// test leaves no manager, no registry and no census buffer behind.
#include "game/online/OnlineManager.h"
#include "game/online/OnlineModuleRegistry.h"
#include "source/system/BlockHeap.h"
#include "tests/source/system/EngineSystemFixture.h"

class OnlineTest : public SmallSystemHeapTest {
protected:
    void SetUp() override {
        SmallSystemHeapTest::SetUp();
        m_managerBlock = SystemHeap::Alloc(16, COnlineManager::kGameBlockBytes, true);
        ASSERT_NE(m_managerBlock, nullptr);
    }
    void TearDown() override {
        ShutDown();
        EXPECT_FALSE(COnlineManager::IsCreated());
        EXPECT_FALSE(OnlineModuleRegistry::Exists());
        EXPECT_TRUE(SystemHeap::Instance().CheckHeap());
        SystemHeap::Free(m_managerBlock, true);
        SmallSystemHeapTest::TearDown();
    }
    // Requests the shutdown and updates until the manager is gone (a few frames at most).
    static void ShutDown() {
        COnlineManager::RequestTerminate();
        for (int i = 0; i < 8 && COnlineManager::IsCreated(); ++i) COnlineManager::Destroy();
    }
    bool CreateManager() { return COnlineManager::Create(m_managerBlock, COnlineManager::kGameBlockBytes); }
    static std::uint64_t HeapUsed() {
        SBlockHeapStats stats{};
        COnlineManager::GetHeap()->GetStats(&stats);
        return stats.used;
    }

    void* m_managerBlock = nullptr;
};
