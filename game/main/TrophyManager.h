#pragma once
// Trophy checkers are requested by id wherever something happened that may complete a
// trophy; the manager runs the requested checkers once per frame step. Only the
// request set lives here so far: the checkers read the save data and the battle.
#include "game/main/Singleton.h"

#include <cstdint>

class CTrophyManager final : public ISingleton<CTrophyManager> {
public:
    static constexpr std::uint32_t kCheckerCount = 41;

    CTrophyManager() { Reset(); }

    // Sets the checker's request bit when the manager exists, is enabled and the id is
    // below 41; nothing otherwise.
    static void RequestUnlock(std::uint32_t checkerId);

    // The three sets cleared and requests enabled again.
    void Reset();
    bool IsRequested(std::uint32_t checkerId) const;
    void ClearRequests();
    bool IsEnabled() const { return m_enabled != 0; }
    void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }

private:
    std::uint32_t m_pending[2] = {};
    std::uint32_t m_queued[2] = {};
    std::uint32_t m_requests[2] = {};
    std::uint8_t m_enabled = 1;
};
