/*
 * Drives the online manager through its static functions, with COnlineManager::Destroy() serving
 * as one frame's update: it carries pending connects, disconnects and shutdowns a step further,
 * and the manager goes only once a shutdown has run its course. The fixture supplies the block but
 * no manager, so a test that needs one calls CreateManager() first. Progress is read back through
 * GetState(), which gives 0 at rest, 4 while a connect or disconnect is under way and 1 once
 * connected. The fixture's teardown shuts down a manager that is left and checks that the registry
 * went with it.
 */
#include "game/online/OnlineDevice.h"
#include "tests/game/online/OnlineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

namespace {

using OnlineManagerTest = OnlineTest;

TEST_F(OnlineManagerTest, QueriesWithoutAManagerAnswerTheirFixedValues) {
    EXPECT_FALSE(COnlineManager::IsCreated());
    EXPECT_EQ(COnlineManager::GetState(), 0u);
    EXPECT_EQ(COnlineManager::GetNetworkStatus(), 0u);
    EXPECT_EQ(COnlineManager::GetExchangeStatus(), 0u);
    EXPECT_EQ(COnlineManager::TakeRegistryError(), -1);
    EXPECT_FALSE(COnlineManager::SetDevice(0));
    EXPECT_FALSE(COnlineManager::RequestDisconnect());
    EXPECT_FALSE(COnlineManager::SetIdleStep());
    EXPECT_EQ(COnlineManager::Allocate(16, 64), nullptr);
    COnlineManager::Destroy(); // nothing to update
}

TEST_F(OnlineManagerTest, ABlockTooSmallForRecordAndHeapIsRefusedUntouched) {
    std::uint8_t small[COnlineManager::kRecordBytes + 63];
    // The fill shows whether a refused Create() wrote anything: the size has to be checked before
    // the record or the heap is placed in the block.
    std::memset(small, 0xAB, sizeof small);
    EXPECT_FALSE(COnlineManager::Create(small, sizeof small));
    EXPECT_FALSE(COnlineManager::Create(nullptr, 4096));
    EXPECT_FALSE(COnlineManager::IsCreated());
    for (std::uint8_t byte : small) ASSERT_EQ(byte, 0xAB);
}

TEST_F(OnlineManagerTest, InternetConnectsAtTheNextUpdateAndDisconnectsInTwo) {
    ASSERT_TRUE(CreateManager());
    EXPECT_EQ(COnlineManager::GetState(), 0u);
    EXPECT_EQ(COnlineManager::GetNetworkStatus(), 2u);
    EXPECT_EQ(COnlineManager::GetExchangeStatus(), 3u);
    // A registry created by itself reports mode 6, so 7 is the manager's doing.
    EXPECT_EQ(OnlineModuleRegistry::GetMode(), 7u);

    ASSERT_TRUE(COnlineManager::SetDevice(0));
    EXPECT_EQ(COnlineManager::GetState(), 4u);
    EXPECT_FALSE(COnlineManager::SetDevice(0)); // only in state 0
    COnlineManager::Destroy();
    EXPECT_EQ(COnlineManager::GetState(), 1u);
    EXPECT_EQ(COnlineManager::GetNetworkStatus(), 2u); // never 1 here

    // A disconnect needs two updates: the first takes the state from 1 to 4 with the device still
    // in place, the second reaches 0 and drops the device.
    ASSERT_TRUE(COnlineManager::RequestDisconnect());
    COnlineManager::Destroy();
    EXPECT_EQ(COnlineManager::GetState(), 4u);
    EXPECT_NE(COnlineManager::GetDevice(), nullptr);
    COnlineManager::Destroy();
    EXPECT_EQ(COnlineManager::GetState(), 0u);
    EXPECT_EQ(COnlineManager::GetDevice(), nullptr);
    EXPECT_TRUE(COnlineManager::IsCreated());
    // The step is finished: the next update changes nothing.
    COnlineManager::Destroy();
    EXPECT_TRUE(COnlineManager::IsCreated());
    EXPECT_EQ(COnlineManager::GetState(), 0u);
}

TEST_F(OnlineManagerTest, AdHocIsRefusedAndItsDeviceGoesAtTheNextUpdate) {
    ASSERT_TRUE(CreateManager());
    // Read before SetDevice(), because the refused call still leaves a device behind until the
    // next update.
    const std::uint64_t usedBefore = HeapUsed();
    EXPECT_FALSE(COnlineManager::SetDevice(1));
    EXPECT_EQ(COnlineManager::GetState(), 0u);
    ASSERT_NE(COnlineManager::GetDevice(), nullptr);
    EXPECT_EQ(typeid(*COnlineManager::GetDevice()), typeid(OnlineDeviceAdhoc));
    COnlineManager::Destroy();
    EXPECT_EQ(COnlineManager::GetDevice(), nullptr);
    EXPECT_EQ(HeapUsed(), usedBefore);
}

TEST_F(OnlineManagerTest, TerminateTakesOneUpdateOfflineAndTwoOnline) {
    ASSERT_TRUE(CreateManager());
    COnlineManager::RequestTerminate();
    COnlineManager::Destroy();
    EXPECT_FALSE(COnlineManager::IsCreated());
    EXPECT_FALSE(OnlineModuleRegistry::Exists());

    // The same block serves a new manager, which connects as the first did.
    ASSERT_TRUE(CreateManager());
    ASSERT_TRUE(COnlineManager::SetDevice(0));
    COnlineManager::Destroy();
    ASSERT_EQ(COnlineManager::GetState(), 1u);
    // A live connection has to end first: one update only takes the state from 1 to 4, the next
    // removes the manager, and GetState() then gives its fixed 0. A single Destroy() in the
    // fixture's ShutDown() would therefore not be enough.
    COnlineManager::RequestTerminate();
    COnlineManager::Destroy();
    EXPECT_TRUE(COnlineManager::IsCreated());
    EXPECT_EQ(COnlineManager::GetState(), 4u);
    COnlineManager::Destroy();
    EXPECT_FALSE(COnlineManager::IsCreated());
    EXPECT_EQ(COnlineManager::GetState(), 0u);
}

// These use the system heap, because the foreign registry is made before there is a manager heap
// to take from.
void* ForeignAlloc(std::uint32_t, std::uint64_t size) { return SystemHeap::Alloc(16, size, true); }
void ForeignFree(void* block) { SystemHeap::Free(block, true); }

TEST_F(OnlineManagerTest, AFailedCreateLeavesAManagerThatTheNextUpdateShutsDown) {
    // A registry made by someone else: the manager's own cannot be made.
    OnlineModuleRegistry::Configuration foreign = {};
    foreign.allocate = ForeignAlloc;
    foreign.free = ForeignFree;
    ASSERT_EQ(OnlineModuleRegistry::Create(&foreign), 0u);
    EXPECT_FALSE(CreateManager());
    // Unlike a refused block, this failure leaves a manager behind, so a false result does not
    // mean that none exists. One update, without RequestTerminate(), clears it away together with
    // the foreign registry, and the block can be used again.
    EXPECT_TRUE(COnlineManager::IsCreated());
    COnlineManager::Destroy();
    EXPECT_FALSE(COnlineManager::IsCreated());
    EXPECT_FALSE(OnlineModuleRegistry::Exists());
    ASSERT_TRUE(CreateManager());
}

TEST_F(OnlineManagerTest, ASecondCreateChangesNothing) {
    ASSERT_TRUE(CreateManager());
    ASSERT_TRUE(COnlineManager::SetDevice(0));
    void* other = SystemHeap::Alloc(16, 4096, true);
    EXPECT_FALSE(COnlineManager::Create(other, 4096));
    EXPECT_EQ(COnlineManager::GetState(), 4u);
    // The heap object stands at the very start of the block, so its address tells which block the
    // manager runs on.
    EXPECT_EQ(static_cast<const void*>(COnlineManager::GetHeap()), m_managerBlock);
    SystemHeap::Free(other, true);
}

TEST_F(OnlineManagerTest, RegistryAllocationsComeFromTheLockedManagerHeap) {
    ASSERT_TRUE(CreateManager());
    const CBlockHeap* heap = COnlineManager::GetHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_NE(heap->GetLock(), nullptr);
    EXPECT_GT(HeapUsed(), 0u); // registry context, base record, connection module
    EXPECT_TRUE(heap->CheckHeap());
}

TEST_F(OnlineManagerTest, ConnectionEventsSetStateAndError) {
    ASSERT_TRUE(CreateManager());
    struct Case {
        std::uint32_t event, value, state, error;
    };
    // The rows run in order on one manager, each starting from what the row above left. Event 1
    // gives state 1 with value 0, but state 3 with value 9, which becomes the error. Event 3 gives
    // state 2 and keeps its 5, and event 2 brings both back to 0. The 4 sent with event 7 is not
    // taken as an error.
    const Case cases[] = {
        {1, 0, 1, 0}, {2, 0, 0, 0}, {1, 9, 3, 9}, {3, 5, 2, 5}, {2, 0, 0, 0}, {7, 4, 0, 0},
    };
    for (const Case& c : cases) {
        COnlineManager::OnConnectionEvent(c.event, c.value);
        EXPECT_EQ(COnlineManager::GetState(), c.state) << "event " << c.event;
        EXPECT_EQ(COnlineManager::GetLastError(), c.error) << "event " << c.event;
    }
}

TEST_F(OnlineManagerTest, LanguageFollowsTheSettings) {
    // The language counts from 0 and its number from 1, so language 6 has number 7.
    EXPECT_EQ(COnlineManager::GetLanguageNumber(), COnlineManager::GetLanguage() + 1);
    EXPECT_LE(COnlineManager::GetLanguage(), 6u);
    EXPECT_EQ(COnlineManager::GetEventFlag(), 0);
}

} // namespace
