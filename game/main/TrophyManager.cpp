/*
 * Turns requested checker bits into awarded trophies and passes them to the platform. Flush drives
 * a step: RunCheckers takes the request word and calls the installed checkers, these call Award,
 * which sets bits in m_queued and m_pending, and SendOne clears one m_pending bit per unlock. A
 * trophy awarded in a step can therefore be sent in that same step.
 */
#include "game/main/TrophyManager.h"

#include "game/main/SaveDataJob.h"
#include "source/system/PlatformServiceMgr.h"

namespace {

std::atomic<const TrophyWorld*> g_trophyWorld{nullptr};

} // namespace

void SetTrophyWorld(const TrophyWorld* world) { g_trophyWorld.store(world); }

void CTrophyManager::RequestUnlock(std::uint32_t checkerId) {
    CTrophyManager* manager = GetInstance();
    if (manager == nullptr || manager->m_enabled.load() == 0 || checkerId >= kCheckerCount) return;
    manager->m_requests.fetch_or(std::uint64_t{1} << checkerId);
}

void CTrophyManager::Flush() {
    CTrophyManager* manager = GetInstance();
    if (manager == nullptr || CSaveDataJob::IsDataMismatch()) return;
    manager->RunCheckers();
    manager->SendOne();
}

void CTrophyManager::RunCheckers() {
    // Taken whole before any checker runs: requests the checkers make, and requests
    // from other threads meanwhile, wait for the next step.
    const std::uint64_t requests = m_requests.exchange(0);
    const TrophyWorld* world = g_trophyWorld.load();
    // Requests already taken are dropped here, not put back, when no world is installed or no slot
    // is active.
    if (!world || !world->checkers || !world->isGameSlotActive || !world->isGameSlotActive()) return;
    for (std::uint32_t id = 0; id < kCheckerCount; ++id) {
        if ((requests >> id & 1u) != 0 && world->checkers[id]) world->checkers[id](*this);
    }
}

void CTrophyManager::Award(std::uint32_t trophyId) {
    if (trophyId >= kTrophyCount) return;
    const TrophyWorld* world = g_trophyWorld.load();
    // Recording comes before the duplicate test, so a repeated award still reaches recordEarned.
    if (world && world->recordEarned && world->isGameSlotActive && world->isGameSlotActive()) world->recordEarned(trophyId);
    if (CSaveDataJob::IsDataMismatch()) return;
    const std::uint64_t bit = std::uint64_t{1} << trophyId;
    // m_queued keeps its bit after the send, so a trophy awarded again is not sent twice until
    // Reset.
    if ((m_queued & bit) != 0) return;
    m_queued |= bit;
    m_pending |= bit;
}

void CTrophyManager::SendOne() {
    if (m_pending == 0 || !IsStatsRequestSettled() || !IsAchievementStoreIdle()) return;
    for (std::uint32_t id = 0; id < kTrophyCount; ++id) {
        const std::uint64_t bit = std::uint64_t{1} << id;
        if ((m_pending & bit) == 0) continue;
        m_pending &= ~bit;
        UnlockAchievement(id);
        return;
    }
}

void CTrophyManager::Reset() {
    m_pending = 0;
    m_queued = 0;
    m_requests.store(0);
    m_enabled.store(1);
}

bool CTrophyManager::IsRequested(std::uint32_t checkerId) const {
    return checkerId < kCheckerCount && (m_requests.load() >> checkerId & 1u) != 0;
}
