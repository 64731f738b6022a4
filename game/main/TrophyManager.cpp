#include "game/main/TrophyManager.h"

void CTrophyManager::RequestUnlock(std::uint32_t checkerId) {
    CTrophyManager* manager = GetInstance();
    if (manager == nullptr || manager->m_enabled == 0 || checkerId >= kCheckerCount) return;
    manager->m_requests[checkerId / 32] |= 1u << (checkerId % 32);
}

void CTrophyManager::Reset() {
    for (std::uint32_t i = 0; i < 2; ++i) m_pending[i] = m_queued[i] = m_requests[i] = 0;
    m_enabled = 1;
}

bool CTrophyManager::IsRequested(std::uint32_t checkerId) const {
    return checkerId < kCheckerCount && (m_requests[checkerId / 32] >> (checkerId % 32) & 1u) != 0;
}

void CTrophyManager::ClearRequests() { m_requests[0] = m_requests[1] = 0; }
