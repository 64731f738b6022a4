/*
 * Keeps an array of pointers to timers owned elsewhere and, once a frame, adds the frame's seconds
 * to those whose kind may run at that moment. Registering appends a pointer and sets the timer's
 * flag; unregistering, which a flagged timer also does as it dies, closes the gap. The array and
 * its count change under the updater's lock, while the battle-time flag and the installed setting
 * test are atomics that other threads may set during an update.
 */
#include "source/system/RealTimeUpdater.h"

#include "source/system/EngineLock.h"
#include "source/system/SystemHeap.h"

#include <cstring>
#include <new>

namespace {

std::atomic<BattleSettingFlagTest> g_battleSettingTest{nullptr};

// The pointer is loaded once, so the null test and the call see the same function even if another
// is installed in between.
bool BattleSettingHas(std::uint64_t mask) {
    const BattleSettingFlagTest test = g_battleSettingTest.load(std::memory_order_acquire);
    return test && test(mask);
}

} // namespace

void SetRealTimeBattleSettingTest(BattleSettingFlagTest test) {
    g_battleSettingTest.store(test, std::memory_order_release);
}

// `registered` is left at 0 because the list holds the other timer's address, not this one's.
SRealTimeTimer::SRealTimeTimer(const SRealTimeTimer& other)
    : kind(other.kind), elapsedSeconds(other.elapsedSeconds), interval(other.interval), stamp(other.stamp) {}

SRealTimeTimer& SRealTimeTimer::operator=(const SRealTimeTimer& other) {
    kind = other.kind;
    elapsedSeconds = other.elapsedSeconds;
    interval = other.interval;
    stamp = other.stamp;
    return *this;
}

SRealTimeTimer::~SRealTimeTimer() {
    if (registered == 0) return;
    if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) (void)updater->Unregister(this);
}

CRealTimeUpdater::CRealTimeUpdater() {
    const std::uint64_t bytes = sizeof(SRealTimeTimer*) * kCapacity;
    m_list = static_cast<SRealTimeTimer**>(SystemHeapAllocAligned(16, bytes));
    // If the allocation fails, the capacity stays 0 and Register refuses every timer, but the
    // updater itself still works.
    if (m_list) {
        std::memset(m_list, 0, bytes);
        m_capacity = kCapacity;
        m_ownsList = 1;
    }
    m_lock = CreateEngineLock();
}

CRealTimeUpdater::~CRealTimeUpdater() {
    if (m_ownsList) SystemHeapFree(m_list);
    m_list = nullptr;
    m_capacity = 0;
    m_count = 0;
    m_ownsList = 0;
    ReleaseEngineLock(m_lock);
}

// Kind 3 ignores battle time, and an unknown kind stands still. With battle time off and no
// setting test installed, kinds 0 and 3 advance while 1 and 2 wait.
bool CRealTimeUpdater::Advances(std::uint32_t kind) const {
    const bool battleTime = (GetFlags() & kBattleTimeRuns) != 0;
    switch (kind) {
    case 0: return true;
    case 1: return battleTime;
    case 2: return battleTime && !BattleSettingHas(0x18017800D80000ull);
    case 3: return !BattleSettingHas(0x30000ull);
    default: return false;
    }
}

void CRealTimeUpdater::Update(float deltaSeconds, std::uint64_t stamp) {
    EngineLockGuard guard(m_lock);
    for (std::int32_t i = 0; i < m_count; ++i) {
        SRealTimeTimer* timer = m_list[i];
        // A held timer keeps its old stamp as well as its seconds.
        if (!Advances(timer->kind)) continue;
        if (timer->registered) timer->elapsedSeconds += deltaSeconds;
        timer->stamp = stamp;
    }
}

bool CRealTimeUpdater::Register(SRealTimeTimer* timer) {
    if (!timer || timer->kind == kRealTimeKindNone) return false;
    EngineLockGuard guard(m_lock);
    if (timer->registered) return true;
    if (!m_list) return false;
    for (std::int32_t i = 0; i < m_count; ++i) {
        if (m_list[i] == timer) return false;
    }
    // A full list refuses: a timer flagged as held but never advanced could not be
    // taken out again.
    if (m_count >= m_capacity) return false;
    m_list[m_count++] = timer;
    timer->registered = 1;
    return true;
}

bool CRealTimeUpdater::Unregister(SRealTimeTimer* timer) {
    EngineLockGuard guard(m_lock);
    if (!timer->registered) return true;
    for (std::int32_t i = 0; i < m_count; ++i) {
        if (m_list[i] != timer) continue;
        // Removing index 1 of 5 moves the 3 pointers behind it down one place, then clears slot 4.
        std::memmove(m_list + i, m_list + i + 1, sizeof(SRealTimeTimer*) * static_cast<std::size_t>(m_count - i - 1));
        m_list[--m_count] = nullptr;
        timer->registered = 0;
        return true;
    }
    return false;
}

void CRealTimeUpdater::SetBattleTimeRuns(bool runs) {
    if (runs) m_flags.fetch_or(kBattleTimeRuns, std::memory_order_relaxed);
    else m_flags.fetch_and(~kBattleTimeRuns, std::memory_order_relaxed);
}

bool CreateRealTimeUpdater() {
    void* memory = SystemHeapAllocAligned(16, sizeof(CRealTimeUpdater));
    if (!memory) return false;
    CRealTimeUpdater::SetInstance(new (memory) CRealTimeUpdater);
    return true;
}

void DestroyRealTimeUpdater() {
    CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance();
    if (!updater) return;
    // The object was built by placement new in heap memory, so its destructor must be called by
    // hand before the memory goes back.
    updater->~CRealTimeUpdater();
    SystemHeapFree(updater);
    CRealTimeUpdater::SetInstance(nullptr);
}
