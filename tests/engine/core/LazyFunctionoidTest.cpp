// Deferred calls: argument slots filled through GetArgumentBlock, then Invoke, for a
// free function and for a member function; the functor never owns what it is bound to.
#include "engine/core/LazyFunctionoid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace {

struct CallRecord {
    int* a;
    int* b;
    int* c;
};
CallRecord g_lastCall;

std::uint64_t FreeThree(int* a, int* b, int* c) {
    g_lastCall = {a, b, c};
    return std::uint64_t(*a) * 100 + std::uint64_t(*b) * 10 + std::uint64_t(*c);
}
std::uint64_t FreeOne(int* a) { return std::uint64_t(*a) + 1; }

class Counter {
public:
    std::uint64_t Add(int* a, int* b) {
        total += *a + *b;
        return std::uint64_t(total);
    }
    int total = 0;
};

// The caller's protocol: one block per parameter, the pointer stored at its address.
void Fill(gp::LazyFunctionoid& f, std::uint32_t index, void* argument) {
    const gp::S_FUNCTIONOID_ARGUMENT block = f.GetArgumentBlock(index);
    ASSERT_NE(block.storage, nullptr);
    ASSERT_EQ(block.size, 8u);
    std::memcpy(block.storage, &argument, sizeof(argument));
}

TEST(LazyFunctionoid, AFreeFunctionIsCalledWithItsSlotsInOrder) {
    gp::LazyConcreteFunctionoid<int*, int*, int*> f(&FreeThree);
    int x = 1, y = 2, z = 3;
    Fill(f, 0, &x);
    Fill(f, 1, &y);
    Fill(f, 2, &z);
    EXPECT_EQ(f.Invoke(), 123u);
    EXPECT_EQ(g_lastCall.a, &x);
    EXPECT_EQ(g_lastCall.c, &z);
    // Slots keep their values between calls.
    z = 7;
    EXPECT_EQ(f.Invoke(), 127u);
    // Past the count, and at it, there is no block.
    for (const std::uint32_t index : {3u, 4u, 0xFFFFFFFFu}) {
        const gp::S_FUNCTIONOID_ARGUMENT block = f.GetArgumentBlock(index);
        EXPECT_EQ(block.storage, nullptr) << index;
        EXPECT_EQ(block.size, 0u) << index;
    }
    gp::LazyConcreteFunctionoid<int*> one(&FreeOne);
    EXPECT_EQ(one.GetArgumentBlock(1).storage, nullptr);
    Fill(one, 0, &y);
    EXPECT_EQ(one.Invoke(), 3u);
}

TEST(LazyFunctionoid, AMemberFunctionIsCalledOnItsObject) {
    Counter counter;
    gp::LazyConcreteFunctionoid<std::uint64_t (Counter::*)(int*, int*)> f(&counter, &Counter::Add);
    int a = 4, b = 5;
    Fill(f, 0, &a);
    Fill(f, 1, &b);
    EXPECT_EQ(f.Invoke(), 9u);
    EXPECT_EQ(f.Invoke(), 18u);
    EXPECT_EQ(counter.total, 18);
    EXPECT_EQ(f.GetArgumentBlock(2).storage, nullptr);
    // Bound to nothing, a call answers 0.
    gp::LazyConcreteFunctionoid<std::uint64_t (Counter::*)(int*, int*)> unbound;
    Fill(unbound, 0, &a);
    Fill(unbound, 1, &b);
    EXPECT_EQ(unbound.Invoke(), 0u);
}

TEST(LazyFunctionoid, DestructionLeavesTheBoundObjectAndTheMemoryToTheirOwners) {
    // On the heap: the object outlives its functors (ASan would see a free).
    auto* counter = new Counter;
    // Flag clear: destroyed in place, the storage stays the caller's and is reused.
    alignas(gp::LazyConcreteFunctionoid<std::uint64_t (Counter::*)(int*, int*)>) unsigned char
        storage[sizeof(gp::LazyConcreteFunctionoid<std::uint64_t (Counter::*)(int*, int*)>)];
    for (int round = 0; round < 2; ++round) {
        gp::LazyFunctionoid* inPlace =
            new (storage) gp::LazyConcreteFunctionoid<std::uint64_t (Counter::*)(int*, int*)>(counter, &Counter::Add);
        inPlace->Destroy(0);
    }
    // Flag set: freed through delete (ASan would report a leak otherwise).
    gp::LazyFunctionoid* owned =
        new gp::LazyConcreteFunctionoid<std::uint64_t (Counter::*)(int*, int*)>(counter, &Counter::Add);
    owned->Destroy(1);
    counter->total = 3;
    EXPECT_EQ(counter->total, 3);
    delete counter;
}

}  // namespace
