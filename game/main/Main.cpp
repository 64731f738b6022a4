/*
 * Keeps the main object's shared state moving: quit and pause flags set from system messages, a
 * guarded platform step, the step's delta time, and a record of which thread plays which role. The
 * flags, the guard and the roles are atomics; the clock fields are plain. DrawBlankFrames drives
 * the platform step and the graphics lock itself. UpdateDeltaTime measures from the count stored
 * by the previous call or by ResetDeltaClock, so one of them has to come first for a meaningful
 * step.
 */
#include "game/main/Main.h"

#include "game/main/FrameRender.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "source/system/GraphicsLock.h"
#include "source/system/PlatformHooks.h"

namespace {

// The id is stored before the known flag, so a reader that sees the flag after a first Record also
// sees the id.
struct ThreadRole {
    std::atomic<std::uint32_t> id{0};
    std::atomic<bool> known{false};

    void Record() {
        id.store(plat::GetCurrentThreadId());
        known.store(true);
    }
    bool IsCurrent() const { return known.load() && id.load() == plat::GetCurrentThreadId(); }
    void Forget() {
        known.store(false);
        id.store(0);
    }
};

ThreadRole g_mainThreadRole;
ThreadRole g_frameStepThreadRole;
ThreadRole g_algoUpdateThreadRole;

constexpr std::uint32_t kClearAll = 63;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

} // namespace

CMain* CMain::Instance() {
    static CMain instance;
    return &instance;
}

void CMain::OnSystemMessage(unsigned long long code) {
    CMain* main = Instance();
    switch (code) {
    case 257: main->SetQuitFlag(1); break;
    case 305: main->m_pauseFlag.store(1); break;
    case 306: main->m_pauseFlag.store(0); break;
    default: break; // 321 and 322 reach the sound hooks, which do nothing
    }
}

// The exchange lets one caller in; a nested call, or one from another thread, returns false
// without running the hook. The quit flag is read after the hook, so a quit raised inside it is
// reported by the same call.
bool CMain::UpdatePlatform() {
    std::uint8_t expected = 0;
    if (!m_platformGuard.compare_exchange_strong(expected, 1)) return false;
    PlatformSystemUpdate();
    m_platformGuard.store(0);
    return GetQuitFlag() != 0;
}

bool CMain::DrawBlankFrames(std::int32_t count, bool clear, bool black) {
    OnBeginDrawPasses();
    if (count < 1) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        // Leaving here is before the lock is taken, so nothing has to be unlocked.
        if (!IsPlatformGuardSet() && UpdatePlatform()) return true;
        LockGraphics();
        if (BeginFrameScene(clear ? kClearAll : 0, black ? kOpaqueBlack : kOpaqueWhite, 1.0f, 0)) EndFrameScene();
        // Without a graphics device the tick still runs: it pumps the window and
        // paces the headless run.
        RunFrameSystemTick();
        UnlockGraphics();
    }
    return false;
}

void CMain::ResetTimerBase() { m_timerBase = plat::QueryCounter(); }

std::int64_t CMain::GetTimeSinceTimerBase() const { return plat::QueryCounter() - m_timerBase; }

void CMain::ResetDeltaClock() { m_lastStepCount = plat::QueryCounter(); }

void CMain::UpdateDeltaTime() {
    const std::int64_t now = plat::QueryCounter();
    // Read as unsigned: a counter that ran backwards gives a huge step, clamped below.
    const std::uint64_t elapsed = static_cast<std::uint64_t>(now - m_lastStepCount);
    const std::int64_t frequency = plat::QueryCounterFrequency();
    // Starting at the limit means a zero frequency or an overflowing product yields the longest
    // step, ten frames. At 10 MHz, 166667 ticks give 16666 microseconds, about one frame.
    float microseconds = kMaxDeltaMicroseconds;
    // Multiplied before dividing, so a timer slower than 1 MHz still divides by its
    // own rate; a step too large for the product is clamped anyway.
    if (frequency > 0 && elapsed <= UINT64_MAX / 1000000u) {
        const std::uint64_t whole = elapsed * 1000000u / static_cast<std::uint64_t>(frequency);
        if (whole < 166667u) microseconds = static_cast<float>(whole);
    }
    if (microseconds > kMaxDeltaMicroseconds) microseconds = kMaxDeltaMicroseconds;
    // Stored ahead of the fixed-step return, so switching back to the clock measures one step, not
    // the whole fixed stretch.
    m_lastStepCount = now;
    if (m_fixedFrameStep.load()) {
        m_deltaSeconds = 1.0f / 60.0f;
        m_deltaFrames = 1.0f;
        return;
    }
    m_deltaSeconds = microseconds / 1000000.0f;
    m_deltaFrames = m_deltaSeconds / (1.0f / 60.0f);
}

bool IsMainThread() { return g_mainThreadRole.IsCurrent(); }
bool IsFrameStepThread() { return g_frameStepThreadRole.IsCurrent(); }
bool IsAlgoUpdateThread() { return g_algoUpdateThreadRole.IsCurrent(); }
void RegisterMainThread() { g_mainThreadRole.Record(); }
void RegisterFrameStepThread() { g_frameStepThreadRole.Record(); }
void RegisterAlgoUpdateThread() { g_algoUpdateThreadRole.Record(); }

void ResetThreadRoles() {
    g_mainThreadRole.Forget();
    g_frameStepThreadRole.Forget();
    g_algoUpdateThreadRole.Forget();
}
