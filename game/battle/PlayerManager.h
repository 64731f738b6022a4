#pragma once
// The player manager: how many players play and which party slot and unit each one
// controls.
#include <cstdint>

class CPlayerManager {
public:
    static constexpr std::uint32_t kPlayers = 2;
    static constexpr std::uint8_t kNoPartySlot = 0xFF;

    static CPlayerManager* GetInstance() { return s_instance; }
    static void SetInstance(CPlayerManager* manager) { s_instance = manager; }

    std::uint32_t GetPlayerCount() const { return m_count; }
    void SetPlayer(std::uint32_t player, std::uint8_t partySlot, std::uint32_t unitSlot) {
        if (player >= kPlayers) return;
        m_partySlots[player] = partySlot;
        m_unitSlots[player] = unitSlot;
        if (m_count < player + 1) m_count = player + 1;
    }
    // The player 0 or 1 controlling the party slot, or -1.
    std::int32_t GetControllingPlayer(std::uint8_t partySlot) const {
        for (std::uint32_t p = 0; p < m_count; ++p) {
            if (partySlot != kNoPartySlot && m_partySlots[p] == partySlot) return static_cast<std::int32_t>(p);
        }
        return -1;
    }
    std::uint32_t GetPlayerUnitId(std::uint32_t player) const { return player < m_count ? m_unitSlots[player] : 316; }
    // The two army fields of a player's record (536 none).
    void SetPlayerArmies(std::uint32_t player, std::uint32_t first, std::uint32_t second) {
        if (player >= kPlayers) return;
        m_armyFields[player][0] = first;
        m_armyFields[player][1] = second;
    }
    std::uint32_t GetPlayerArmy(std::uint32_t player, std::uint32_t field) const {
        return player < kPlayers && field < 2 ? m_armyFields[player][field] : 536;
    }

private:
    static inline CPlayerManager* s_instance = nullptr;
    std::uint32_t m_count = 0;
    std::uint8_t m_partySlots[kPlayers] = {kNoPartySlot, kNoPartySlot};
    std::uint32_t m_unitSlots[kPlayers] = {316, 316};
    std::uint32_t m_armyFields[kPlayers][2] = {{536, 536}, {536, 536}};
};
