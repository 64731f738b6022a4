/*
 * Tests the reference-counted requests and storage objects that live in the manager's heap, and
 * the shared sync event. OnlineHandle::Adopt() takes over the reference a new object starts with,
 * copies add one, Reset() drops one, and the last drop destroys the object. OnlineStorage holds
 * one current OnlineTss and one current OnlineTus, and its Update() finishes a pending request and
 * lets go of an object that nobody else holds. The fixture creates the manager and notes the
 * heap's use, so a test can check that its objects gave everything back.
 */
#include "game/online/OnlineStorage.h"
#include "game/online/SyncEvent.h"
#include "tests/game/online/OnlineFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

int g_destroyed = 0;

class CountedRequest final : public OnlineTusRequest {
public:
    CountedRequest() : OnlineTusRequest(4) {}
    ~CountedRequest() override { ++g_destroyed; }
    // False means that the request is finished; true asks for another update.
    bool Update() override { return false; }
};

class OnlineStorageTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        g_destroyed = 0;
        ASSERT_TRUE(CreateManager());
        // Read after CreateManager(), because the registry's own blocks already count as used.
        m_usedAtStart = HeapUsed();
    }
    std::uint64_t m_usedAtStart = 0;
};

TEST_F(OnlineStorageTest, TheLastReleaseDestroysOnce) {
    auto* request = new CountedRequest();
    ASSERT_NE(request, nullptr);
    // The request comes from the manager's heap, so an object of this kind needs a living manager.
    EXPECT_GT(HeapUsed(), m_usedAtStart);
    OnlineHandle<OnlineTusRequest> first = OnlineHandle<OnlineTusRequest>::Adopt(request);
    OnlineHandle<OnlineTusRequest> second = first;
    EXPECT_EQ(request->GetRefCount(), 2);
    OnlineHandle<OnlineTusRequest> third;
    third = second; // assigning over null
    // Both handles already point at the request, so the count has to stay at 3: one each for
    // first, second and third.
    second = third; // assigning the same object
    EXPECT_EQ(request->GetRefCount(), 3);
    first.Reset();
    second.Reset();
    EXPECT_EQ(g_destroyed, 0);
    third.Reset();
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(HeapUsed(), m_usedAtStart);
}

TEST_F(OnlineStorageTest, TitleSmallRequestFinishesOnItsFirstUpdate) {
    OnlineHandle<OnlineTss> storage = OnlineTss::RequestGetData(11, 22);
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage.Get(), OnlineStorage::CurrentTss());
    // One reference is the caller's, the other is held by OnlineStorage.
    EXPECT_EQ(storage->GetRefCount(), 2);
    ASSERT_TRUE(storage->m_request);
    EXPECT_EQ(storage->m_request->m_id, OnlineTss::GetSlot());
    EXPECT_FALSE(OnlineTss::RequestGetData(1, 2)); // one storage object at a time

    OnlineStorage::Update();
    EXPECT_FALSE(storage->m_request);
    EXPECT_EQ(storage->m_result, 0u);
    EXPECT_EQ(storage->m_resultValue, 0u);
    EXPECT_EQ(OnlineStorage::CurrentTss(), storage.Get()); // the caller still holds it

    storage.Reset();
    // OnlineStorage gives up its reference only in Update(), so the object outlives the caller's
    // Reset() until this call.
    OnlineStorage::Update();
    EXPECT_EQ(OnlineStorage::CurrentTss(), nullptr);
    EXPECT_EQ(HeapUsed(), m_usedAtStart);
}

TEST_F(OnlineStorageTest, TitleUserEntryPointsHoldOneObjectAndGiveNoRequest) {
    OnlineHandle<OnlineTusRequest> out = OnlineTus::CreateGetVariable(3);
    ASSERT_TRUE(out);
    // The handle goes in filled to show that the call empties it. What remains is the current
    // OnlineTus with its first buffer, and the next entry point uses that same object.
    OnlineTus::RequestGetData(&out);
    EXPECT_FALSE(out);
    OnlineTus* held = OnlineStorage::CurrentTus();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held->m_buffers[0], nullptr);
    OnlineTus::RequestSetVariable(&out);
    EXPECT_EQ(OnlineStorage::CurrentTus(), held);
    OnlineStorage::Update(); // only the holder keeps it
    EXPECT_EQ(OnlineStorage::CurrentTus(), nullptr);
    EXPECT_EQ(HeapUsed(), m_usedAtStart);
}

TEST_F(OnlineStorageTest, AConflictRequestWithoutHandlerNeverFinishes) {
    OnlineHandle<OnlineTusRequest> request = OnlineTus::CreateAddVariableConflict(1, {{1, 2, 3}}, 5, 6, 7);
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->Update());
    EXPECT_FALSE(OnlineTus::CreateAddVariable(1)->Update());
}

TEST_F(OnlineStorageTest, ShutdownEmptiesTheHoldersAndANewManagerWorks) {
    // A null pointer is accepted by a caller that does not want the handle.
    OnlineTus::RequestAddVariable(nullptr);
    OnlineHandle<OnlineTss> storage = OnlineTss::RequestGetData(0, 0);
    ASSERT_TRUE(storage);
    // The handle has to go before the shutdown: its object lives in the manager's heap, which ends
    // with the manager.
    storage.Reset();
    OnlineTss::SetSlot(5);
    ShutDown();
    ASSERT_FALSE(COnlineManager::IsCreated());
    EXPECT_EQ(OnlineStorage::CurrentTus(), nullptr);
    EXPECT_EQ(OnlineStorage::CurrentTss(), nullptr);
    // The slot is static and does not go with the heap, so the shutdown has to put it back to -1.
    EXPECT_EQ(OnlineTss::GetSlot(), -1);
    // Without a manager nothing can be made.
    EXPECT_FALSE(OnlineTss::RequestGetData(0, 0));
    EXPECT_FALSE(OnlineTus::CreateSetData(1));

    ASSERT_TRUE(CreateManager());
    // The returned handle is gone at the end of this statement, so OnlineStorage alone keeps the
    // object and the teardown's shutdown has to release it.
    EXPECT_TRUE(OnlineTss::RequestGetData(0, 0));
    EXPECT_TRUE(COnlineManager::GetHeap()->CheckHeap());
}

TEST_F(OnlineStorageTest, HandlesCopiedFromSeveralThreads) {
    OnlineHandle<OnlineTusRequest> shared = OnlineHandle<OnlineTusRequest>::Adopt(new CountedRequest());
    ASSERT_TRUE(shared);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 2000; ++i) {
                // Each round adds two references and drops both, 16000 of each over the four
                // threads. A count that was not atomic could lose some and end at another value
                // than 1. The reference in shared outlasts the threads, so the request must not be
                // destroyed before the final Reset().
                OnlineHandle<OnlineTusRequest> copy = shared;
                OnlineHandle<OnlineTusRequest> other;
                other = copy;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared.Reset();
    EXPECT_EQ(g_destroyed, 1);
}

} // namespace

namespace {

TEST_F(OnlineStorageTest, SyncEventsShareOneEventByName) {
    OnlineHandle<SyncEvent> first = OnlineHandle<SyncEvent>::Adopt(new SyncEvent(false));
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->IsValid());
    // A wait of 0 only polls, so an unset event answers kTimedOut at once.
    EXPECT_EQ(first->Wait(0), SyncEvent::kTimedOut);
    // A second one made set finds the event as it is: its own initial state is ignored.
    OnlineHandle<SyncEvent> second = OnlineHandle<SyncEvent>::Adopt(new SyncEvent(true));
    EXPECT_EQ(first->Wait(0), SyncEvent::kTimedOut);
    // Set through one object and read through the other, which shows that both reach the same
    // event.
    EXPECT_TRUE(second->Set(true));
    EXPECT_EQ(first->Wait(0), SyncEvent::kSignalled);
    EXPECT_EQ(first->Wait(0), SyncEvent::kSignalled); // manual reset
    EXPECT_TRUE(first->Set(false));
    EXPECT_EQ(second->Wait(0), SyncEvent::kTimedOut);
    first.Reset();
    second.Reset();
    // With the last one gone the next starts afresh.
    OnlineHandle<SyncEvent> fresh = OnlineHandle<SyncEvent>::Adopt(new SyncEvent(true));
    EXPECT_EQ(fresh->Wait(0), SyncEvent::kSignalled);
    fresh.Reset();
    EXPECT_EQ(HeapUsed(), m_usedAtStart);
}

} // namespace
