#pragma once
// A thread-safe heap the collision context accepts, one that can be told to refuse
// requests (an empty shape pool, a failed load), and a context made over it per test.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/core/System.h"
#include "engine/physics/CollisionContext.h"

namespace physicstest {

using namespace fzgl;

// Forwards to a locked heap until told to refuse; counts what it hands out.
class RefusingAllocator final : public IMemoryAllocator {
public:
    explicit RefusingAllocator(uint64_t bytes = 64u << 20) : m_memory(bytes) {
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 24);
    }
    ~RefusingAllocator() override { m_heap.Terminate(); }
    // Requests after the next n are refused (-1: none refused).
    void RefuseAfter(int64_t n) { m_left = n; }
    uint32_t CountUsedBlocks() override { return m_heap.CountUsedBlocks(); }

    std::uint64_t GetLargestFreeBlock() override { return m_heap.GetLargestFreeBlock(); }
    std::uint64_t GetUsedBytesByTag(std::uint16_t tag) override { return m_heap.GetUsedBytesByTag(tag); }
    std::uint64_t GetUsedBytes() override { return m_heap.GetUsedBytes(); }
    std::uint64_t GetHeapSize() override { return m_heap.GetHeapSize(); }
    void* Alloc(std::uint64_t size, const S_ALLOC_INFO& info) override {
        return Take() ? m_heap.Alloc(size, info) : nullptr;
    }
    void* AllocAligned(std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) override {
        return Take() ? m_heap.AllocAligned(size, alignment, info) : nullptr;
    }
    void* Realloc(void* block, std::uint64_t size, const S_ALLOC_INFO& info) override {
        return Take() ? m_heap.Realloc(block, size, info) : nullptr;
    }
    void* ReallocAligned(void* block, std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) override {
        return Take() ? m_heap.ReallocAligned(block, size, alignment, info) : nullptr;
    }
    void Free(void* block) override { m_heap.Free(block); }
    std::uint64_t GetPeakUsedBytes() override { return m_heap.GetPeakUsedBytes(); }
    std::uint64_t ResetPeak() override { return m_heap.ResetPeak(); }
    std::uint64_t GetBlockSize(const void* block) override { return m_heap.GetBlockSize(block); }
    bool IsThreadSafe() override { return true; }
    S_ALLOC_INFO* GetAllocInfo(void* block) override { return m_heap.GetAllocInfo(block); }

private:
    bool Take() {
        if (m_left < 0) return true;
        if (m_left == 0) return false;
        --m_left;
        return true;
    }
    std::vector<uint8_t> m_memory;
    CSafeMemoryAllocator m_heap;
    int64_t m_left = -1;
};

// A context (512 slots a block, parallel) over its own heap for the test's lifetime.
class ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = CCollisionContext::Create(&heap, 1, nullptr, 512, true);
        ASSERT_NE(context, nullptr);
        baseline = heap.CountUsedBlocks();
    }
    void TearDown() override {
        if (context != nullptr) ReleaseRefLocked(context);
        EXPECT_EQ(CCollisionContext::Get(), nullptr);
    }
    // Blocks the test's own objects still hold beyond the context's.
    int64_t Leaked() { return int64_t(heap.CountUsedBlocks()) - int64_t(baseline); }

    RefusingAllocator heap;
    CCollisionContext* context = nullptr;
    uint32_t baseline = 0;
};

}  // namespace physicstest

namespace physicstest {

// An axis-aligned oriented box.
inline fzgl::S_ORIENTED_BOX AxisBox(float x, float y, float z, float hx, float hy, float hz) {
    fzgl::S_ORIENTED_BOX b{};
    b.centre = Vector4{x, y, z, 0};
    b.axis[0] = Vector4{1, 0, 0, 0};
    b.axis[1] = Vector4{0, 1, 0, 0};
    b.axis[2] = Vector4{0, 0, 1, 0};
    b.halfExtents = Vector4{hx, hy, hz, 0};
    return b;
}

// A task manager of a few threads: Wait starts them, each takes the next pushed task
// until none is left, and joins them.
class PoolTaskQueue final : public fzgl::IStandardTaskQueue {
public:
    explicit PoolTaskQueue(int threads = 4) : m_threads(threads) {}
    void Begin(uint64_t count, uint64_t, uint64_t) override { announced += count; }
    void Push(fzgl::IStandardTask* task) override { m_pushed.push_back(task); }
    void Wait() override {
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < m_threads; ++t) {
            workers.emplace_back([&] {
                for (size_t i = next++; i < m_pushed.size(); i = next++) m_pushed[i]->Execute();
            });
        }
        for (auto& w : workers) w.join();
        m_pushed.clear();
    }
    uint64_t announced = 0;

private:
    int m_threads;
    std::vector<fzgl::IStandardTask*> m_pushed;
};

}  // namespace physicstest
