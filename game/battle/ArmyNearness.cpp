// A unit's nearness flags in its battle step: whether it stands far from the player in
// the scenarios that hold such units back, whether a commander of side 0 is near a unit
// of side 1, and the level-up voice that waits for a free voice line.
#include "game/battle/AlgArmy.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameParameterBlocks.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SituVoiceManager.h"
#include "source/system/Random.h"

namespace {

// The 64-bit one is needed because the flag numbers used here go past 31, up to 40.
constexpr std::uint64_t NearBit(std::uint32_t n) { return 1ull << n; }

// Without the parameter blocks each word reads 0, which as a reach lets only points at the same x
// and z count as near.
std::int32_t NearWord(std::uint32_t block, std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? blocks->Get(block, word) : 0;
}

// Height is left out, so a unit directly above or below another is at distance 0.
float NearDistanceSquared(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Comparing squares spares the square root, and the border counts as inside: offsets of 30 and 40
// give 2500, which is within a reach of 50.
bool IsWithin(const Vector4& a, const Vector4& b, std::int32_t reach) {
    const auto r = static_cast<float>(reach);
    return NearDistanceSquared(a, b) <= r * r;
}

// One of the first six key units of the side stands within reach of the point.
bool IsKeyUnitNear(const CBattle& world, std::uint32_t side, const Vector4& at, std::int32_t reach, bool needAi) {
    // A missing side record ends the loop before its first turn, so the answer is false.
    const S_BATTLE_SIDE* record = world.GetSide(side);
    const CAlgManager* ai = CAlgManager::GetInstance();
    for (std::int32_t i = 0; record != nullptr && i < record->keyUnits.GetCount() && i < 6; ++i) {
        const CArmy* key = world.GetArmyOrNull(record->keyUnits.Get(i));
        if (key == nullptr || !key->IsActive() || !key->IsOnSide() || (key->GetFlags() & CArmy::kBlockingMask) != 0) continue;
        // With needAi set, a key unit also needs flag 22 clear and a running AI record. Without an
        // AI manager no unit passes this test.
        if (needAi) {
            const CAlgArmy* keyAi = ai != nullptr ? ai->GetArmy(key->GetSlot()) : nullptr;
            if ((key->GetFlags() & NearBit(22)) != 0 || keyAi == nullptr || !keyAi->IsRunning()) continue;
        }
        if (IsWithin(key->GetPosition(), at, reach)) return true;
    }
    return false;
}

// The scenarios whose units hold back while far from the player.
bool HoldsFarUnitsBack(std::int32_t scenario) {
    for (const std::int32_t s : {5, 34, 457, 491, 493, 497}) {
        if (s == scenario) return true;
    }
    return false;
}

} // namespace

// Runs in a fixed order: the timer advances on last step's flags, the distance is judged, then the
// flags are cleared and rebuilt. The flags are read once at the top because the later clear wipes
// the bits still needed.
void CArmy::UpdateProximityFlags(std::uint32_t step) {
    const std::uint64_t flags = GetFlags();
    // The timer counts while the unit was not marked far (bit 35) and stops growing once it
    // reaches the limit word.
    if ((flags & NearBit(35)) == 0 && m_proximityTimer < NearWord(2, 110)) {
        const std::uint32_t next = m_proximityTimer + step;
        // The field holds 16 bits, so the sum is capped: 65530 plus a step of 10 stores 65535 and
        // does not wrap to 4.
        m_proximityTimer = static_cast<std::uint16_t>(next > 0xFFFF ? 0xFFFF : next);
    }
    bool far = false;
    const CBattleEnv* env = CBattleEnv::GetInstance();
    const CBattle* world = CBattle::GetInstance();
    const CAlgManager* ai = CAlgManager::GetInstance();
    const CAlgArmy* record = ai != nullptr ? ai->GetArmy(m_slot) : nullptr;
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CArmy* player = world != nullptr && players != nullptr ? world->GetArmyOrNull(players->GetPlayerArmy(0, 0)) : nullptr;
    // If any of these is missing, or the AI record carries one of the three flags, the unit is
    // never judged far and bit 35 ends up clear.
    if (env != nullptr && world != nullptr && player != nullptr && HoldsFarUnitsBack(env->GetScenarioId()) && record != nullptr &&
        (record->GetFlags() & (0x4u | 0x40000u | 0x80000u)) == 0) {
        // Far means beyond both player reaches and with no key unit of the opposing side near.
        // With reaches of 100 and 150, a unit 120 away is inside the second and so not far.
        far = !IsWithin(m_position, player->GetPosition(), NearWord(61, 10)) &&
              !IsWithin(m_position, player->GetPosition(), NearWord(61, 11)) &&
              !IsKeyUnitNear(*world, m_side == 0 ? 1u : 0u, m_position, NearWord(61, 12), true);
    }
    ClearFlags(NearBit(38) | NearBit(34) | NearBit(33) | NearBit(35));
    // Bit 34 remembers that bit 33 was set when this step began; it is taken from the saved flags,
    // as bit 33 is already cleared.
    if ((flags & NearBit(33)) != 0) SetFlags(NearBit(34));
    if (far) {
        SetFlags(NearBit(35));
        m_proximityTimer = 0;
    }
}

void CArmy::UpdateSide1Proximity() {
    if (m_side == 0) {
        m_flags2 &= ~(1u << 10);
        return;
    }
    SUnitTimer& timer = m_timers[5];
    // A random first wait spreads the tests of units that start together over different steps;
    // later waits use a fixed length of 1.0.
    if (!timer.running) timer.Start(RandomFloat(1.0f));
    // Between tests bit 10 keeps its last answer, so it can lag behind the real positions by about
    // one wait.
    if (!timer.HasElapsed()) return;
    timer.Start(1.0f);
    m_flags2 &= ~(1u << 10);
    const CBattle* world = CBattle::GetInstance();
    if (world != nullptr && IsKeyUnitNear(*world, 0, m_position, NearWord(61, 37), false)) m_flags2 |= 1u << 10;
}

void CArmy::UpdateLevelUpVoice() {
    if ((GetFlags() & NearBit(40)) == 0) return;
    // The request waits for both voice lines to be free.
    const CBattleSoundManager* sounds = GetBattleSoundManager();
    // Returning here leaves bit 40 set, so the request is tried again on the next call.
    if (sounds != nullptr && (sounds->IsVoiceLine0Busy() || sounds->IsVoiceLine1Busy())) return;
    const auto family = static_cast<std::int16_t>(m_key.id);
    CSituVoiceManager* voices = CSituVoiceManager::GetInstance();
    if (IsPlayerControlled() && IsAlive() && IsFamily() && family >= 0 && family <= 99 && voices != nullptr)
        voices->RequestRandomSituationVoice(2, 3, static_cast<std::uint32_t>(family), m_slot, false);
    // The request is dropped once the lines are free, even if the unit did not qualify and no
    // voice was asked for.
    ClearFlags(NearBit(40));
}
