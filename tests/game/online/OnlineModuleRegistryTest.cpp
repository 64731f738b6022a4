/*
 * Tests the module registry and the connection module on top of it without a manager: the result
 * codes, the kept last error, and the path of a connection event from a start or stop through
 * TickModules() to the handlers. The registry gets its memory through TrackedAlloc and
 * TrackedFree, so TearDown can tell whether a block was left behind. The handlers are plain
 * functions and record into globals, which SetUp clears for the next test. The registry and the
 * connection are static too, so TearDown has to clear both.
 */
#include "game/online/OnlineConnection.h"
#include "game/online/OnlineModuleRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

// Malloc-backed callbacks that remember what is live, and can be told to fail.
std::set<void*> g_live;
// Counts down with each allocation, and at 0 TrackedAlloc returns null: a 1 lets one block through
// and fails the second.
int g_allocationsLeft = -1; // -1: no limit

void* TrackedAlloc(std::uint32_t alignment, std::uint64_t size) {
    if (g_allocationsLeft == 0) return nullptr;
    if (g_allocationsLeft > 0) --g_allocationsLeft;
    // std::aligned_alloc expects a size that is a multiple of the alignment, so the size is
    // rounded up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
    void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    g_live.insert(block);
    return block;
}
void TrackedFree(void* block) {
    // erase() returns 0 for a block already freed as well as for one never handed out, so a double
    // free fails here too.
    EXPECT_EQ(g_live.erase(block), 1u) << "freed a block the registry never had";
    std::free(block);
}

struct HandlerCall {
    std::uint32_t event, value, extra;
};
std::vector<HandlerCall> g_calls;
std::int32_t RecordingHandler(std::uint32_t event, std::uint32_t value, std::uint32_t extra) {
    g_calls.push_back({event, value, extra});
    return 0;
}
std::vector<std::uint32_t> g_secondCalls;
// The second slot's handlers take one argument more than the first slot's, so the two functions
// cannot stand in for each other.
std::int32_t SecondHandler(std::uint32_t event, std::uint32_t, std::uint32_t, std::uint32_t) {
    g_secondCalls.push_back(event);
    return 0;
}

class OnlineModuleRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_allocationsLeft = -1;
        g_calls.clear();
        g_secondCalls.clear();
        m_config.allocate = TrackedAlloc;
        m_config.free = TrackedFree;
    }
    void TearDown() override {
        OnlineConnection::ClearState();
        // The result is ignored, because a test may have terminated the registry itself and this
        // call then returns kErrorNoRegistry.
        OnlineModuleRegistry::Terminate();
        EXPECT_TRUE(g_live.empty()) << "the registry left blocks behind";
    }
    OnlineModuleRegistry::Configuration m_config = {};
};

TEST_F(OnlineModuleRegistryTest, CreationAndTerminationCodes) {
    EXPECT_EQ(OnlineModuleRegistry::Terminate(), OnlineModuleRegistry::kErrorNoRegistry);
    EXPECT_EQ(OnlineModuleRegistry::Create(nullptr), OnlineModuleRegistry::kErrorBadConfiguration);
    OnlineModuleRegistry::Configuration noFree = m_config;
    // A configuration needs both callbacks: one that can allocate but not free is refused just
    // like a null one.
    noFree.free = nullptr;
    EXPECT_EQ(OnlineModuleRegistry::Create(&noFree), OnlineModuleRegistry::kErrorBadConfiguration);

    // The context is made but the base record is not: both go back, nothing remains.
    g_allocationsLeft = 1;
    EXPECT_EQ(OnlineModuleRegistry::Create(&m_config), OnlineModuleRegistry::kErrorAllocation);
    EXPECT_FALSE(OnlineModuleRegistry::Exists());
    EXPECT_TRUE(g_live.empty());
    g_allocationsLeft = -1;

    ASSERT_EQ(OnlineModuleRegistry::Create(&m_config), 0u);
    EXPECT_EQ(OnlineModuleRegistry::GetMode(), 6u);
    // Create() registers the base module itself, so the list of a new registry is not empty.
    ASSERT_NE(OnlineModuleRegistry::GetModuleList(), nullptr);
    EXPECT_EQ(OnlineModuleRegistry::GetModuleList()->number, OnlineModuleRegistry::kBaseModule);
    // The refused second Create() leaves the first registry in place, as the successful
    // Terminate() after it shows.
    EXPECT_EQ(OnlineModuleRegistry::Create(&m_config), OnlineModuleRegistry::kErrorExists);
    EXPECT_EQ(OnlineModuleRegistry::Terminate(), 0u);
    EXPECT_FALSE(OnlineModuleRegistry::Exists());
}

TEST_F(OnlineModuleRegistryTest, RegistrationErrorsAreRecordedUnlessHeld) {
    ASSERT_EQ(OnlineModuleRegistry::Create(&m_config), 0u);
    ASSERT_EQ(OnlineModuleRegistry::RegisterModule(90, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(OnlineModuleRegistry::RegisterModule(90, nullptr, nullptr, nullptr),
              OnlineModuleRegistry::kErrorModuleRegistered);
    EXPECT_EQ(OnlineModuleRegistry::TakeLastError(), OnlineModuleRegistry::kErrorModuleRegistered);
    // Taking the error also clears it, so a second call finds 0.
    EXPECT_EQ(OnlineModuleRegistry::TakeLastError(), 0u);

    EXPECT_EQ(OnlineModuleRegistry::UnregisterModule(77), OnlineModuleRegistry::kErrorModuleMissing);
    // While the hold is set a failure is still returned to the caller but no longer recorded. The
    // allocation error below therefore leaves the earlier kErrorModuleMissing in place for
    // TakeLastError().
    OnlineModuleRegistry::SetErrorHold(1);
    g_allocationsLeft = 0;
    EXPECT_EQ(OnlineModuleRegistry::RegisterModule(91, nullptr, nullptr, nullptr), OnlineModuleRegistry::kErrorAllocation);
    EXPECT_EQ(OnlineModuleRegistry::TakeLastError(), OnlineModuleRegistry::kErrorModuleMissing);
    g_allocationsLeft = -1;

    EXPECT_EQ(OnlineModuleRegistry::UnregisterModule(90), 0u);
    EXPECT_EQ(OnlineModuleRegistry::FindModule(90), nullptr);
    // Nothing here registered module 1: it has been there since Create().
    EXPECT_NE(OnlineModuleRegistry::FindModule(1), nullptr);
}

TEST_F(OnlineModuleRegistryTest, AStartIsDeliveredOnceAtTheNextTick) {
    ASSERT_EQ(OnlineModuleRegistry::Create(&m_config), 0u);
    ASSERT_EQ(OnlineConnection::RegisterHandler({RecordingHandler, nullptr, 0}, 0), 0u);
    EXPECT_NE(OnlineModuleRegistry::FindModule(OnlineConnection::kModuleNumber), nullptr);

    // The start only leaves an event pending, and the handler runs from TickModules(), not from
    // inside the call. The second tick finds nothing new, so the count stays at 1.
    ASSERT_EQ(OnlineConnection::StartInternet(), 0u);
    EXPECT_TRUE(g_calls.empty());
    OnlineModuleRegistry::TickModules();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].event, 1u);
    EXPECT_EQ(g_calls[0].value, 0u);
    EXPECT_EQ(g_calls[0].extra, 0u);
    OnlineModuleRegistry::TickModules();
    EXPECT_EQ(g_calls.size(), 1u);

    // This stop is delivered because a start went out before it. Without one it would stay
    // pending, as the next test shows.
    OnlineConnection::StopInternet();
    OnlineModuleRegistry::TickModules();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].event, 2u);
}

TEST_F(OnlineModuleRegistryTest, AStopBeforeAnyStartIsNeverDelivered) {
    ASSERT_EQ(OnlineModuleRegistry::Create(&m_config), 0u);
    ASSERT_EQ(OnlineConnection::RegisterHandler({RecordingHandler, nullptr, 0}, 0), 0u);
    OnlineConnection::StopInternet();
    for (int i = 0; i < 3; ++i) OnlineModuleRegistry::TickModules();
    EXPECT_TRUE(g_calls.empty());
    // The stop is held back rather than dropped: event 2 is still pending after three ticks.
    EXPECT_EQ(OnlineConnection::GetPendingEvent(), 2u);
}

TEST_F(OnlineModuleRegistryTest, HandlerSlotsAndRefusedStarts) {
    ASSERT_EQ(OnlineModuleRegistry::Create(&m_config), 0u);
    EXPECT_EQ(OnlineConnection::RegisterHandler({nullptr, nullptr, 0}, 0), OnlineConnection::kErrorBadHandler);
    // The last argument picks the slot, 0 for the three-argument handler and 1 for the
    // four-argument one. In slot 0 a parameter of 3 is refused while 2 is accepted.
    EXPECT_EQ(OnlineConnection::RegisterHandler({RecordingHandler, nullptr, 3}, 0), OnlineConnection::kErrorBadHandler);
    ASSERT_EQ(OnlineConnection::RegisterHandler({RecordingHandler, nullptr, 2}, 0), 0u);
    EXPECT_EQ(OnlineConnection::RegisterHandler({RecordingHandler, nullptr, 0}, 0), OnlineConnection::kErrorSlotTaken);
    // The second slot joins the module already there, whatever its parameter.
    ASSERT_EQ(OnlineConnection::RegisterHandler({nullptr, SecondHandler, 7}, 1), 0u);
    // Still the 2 given with the first slot; the second slot's 7 did not replace it.
    EXPECT_EQ(OnlineConnection::GetHandlerParameter(), 2u);

    // A direct delivery needs no tick and reaches both slots, so each recorder gains one entry.
    EXPECT_EQ(OnlineConnection::DeliverEvent(3, 0, 0), 0);
    EXPECT_EQ(g_secondCalls.size(), 1u);
    EXPECT_EQ(g_calls.size(), 1u);

    // The flag is added to those already set, so the others keep their values.
    OnlineConnection::SetFlags(OnlineConnection::GetFlags() | OnlineConnection::kFlagRefuseStarts);
    EXPECT_EQ(OnlineConnection::StartAdhoc(), OnlineConnection::kErrorStartRefused);
    EXPECT_FALSE(OnlineConnection::HasOperations());

    // With the second handler still set, the module stays.
    OnlineConnection::UnregisterHandler();
    EXPECT_NE(OnlineModuleRegistry::FindModule(OnlineConnection::kModuleNumber), nullptr);
}

TEST_F(OnlineModuleRegistryTest, AnEventWithoutHandlersIsAnError) {
    ASSERT_EQ(OnlineModuleRegistry::Create(&m_config), 0u);
    EXPECT_EQ(OnlineConnection::DeliverEvent(1, 0, 0), -1);
    EXPECT_EQ(OnlineModuleRegistry::TakeLastError(), OnlineConnection::kErrorNoHandler);
    // A non-zero value is kept as the error first.
    ASSERT_EQ(OnlineConnection::RegisterHandler({RecordingHandler, nullptr, 0}, 0), 0u);
    // The return value says whether a handler took the event, not whether the event carried an
    // error: it is 0 here although 0x1234 is recorded.
    EXPECT_EQ(OnlineConnection::DeliverEvent(1, 0x1234, 0), 0);
    EXPECT_EQ(OnlineModuleRegistry::TakeLastError(), 0x1234u);
}

} // namespace
