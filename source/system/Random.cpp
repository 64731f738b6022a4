#include "source/system/Random.h"

#include "platform/Assert.h"

#include <atomic>

namespace {

// Loads and stores are each atomic, the step as a whole is not (see the header).
std::atomic<std::uint32_t> g_state{0};
// The calling thread's own sequence while a scope binds one; null for the shared one.
thread_local std::uint32_t* t_bound = nullptr;

constexpr std::uint32_t Next(std::uint32_t state) { return state * 1103515245u + 12345u; }

std::uint32_t Step() {
    if (std::uint32_t* own = t_bound) {
        *own = Next(*own);
        return *own >> 16;
    }
    const std::uint32_t next = Next(g_state.load(std::memory_order_relaxed));
    g_state.store(next, std::memory_order_relaxed);
    return next >> 16;
}

// Value times range first, then the exact 1/65536 scaling: results must match bit
// for bit across builds, so the order of the operations is part of the contract.
float Scaled(std::uint32_t value, float range) {
    return static_cast<float>(value) * range * (1.0f / 65536.0f);
}

} // namespace

std::uint32_t GameRandom() { return Step(); }

std::uint32_t RandomInt(std::int32_t n) {
    if (n < 2) return 0;
    return Step() % static_cast<std::uint32_t>(n);
}

std::uint32_t RandomRange(std::uint32_t low, std::uint32_t high) {
    const std::uint32_t count = high - low + 1u;
    if (static_cast<std::int32_t>(count) < 2) return low;
    return low + Step() % count;
}

float RandomFloat(float range) { return Scaled(Step(), range); }

float RandomSigned(float range) { return Scaled(Step(), range) - range * 0.5f; }

float RandomFloatRange(float low, float high) { return Scaled(Step(), high - low) + low; }

bool RandomChance(std::int32_t percent) {
    return static_cast<std::int32_t>(Step() % 100u) < percent;
}

std::uint32_t GetRandomState() { return g_state.load(std::memory_order_relaxed); }
void SetRandomState(std::uint32_t state) { g_state.store(state, std::memory_order_relaxed); }

CRandomSequenceScope::CRandomSequenceScope(std::uint32_t* state) : m_previous(t_bound) {
    OVT_ASSERT(state != nullptr);
    t_bound = state;
}

CRandomSequenceScope::~CRandomSequenceScope() { t_bound = m_previous; }
