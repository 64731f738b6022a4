/*
 * Paces how enemies and companions attack around the player. Each step Update refreshes the pack
 * statistics, the camera watch, the four wave schedules, the area counts and the on and off
 * periods, with the longer scans spread over steps through saved cursors. MayAttack weighs those
 * results without changing them, and ReportEngage then takes a token from the attacker's wave.
 * OnAttack works against the pressure by holding or ending waves once the player is hit. Init
 * resets the whole object, so party members have to be added after it.
 */
#include "game/battle/ai/manager/AlgDirector.h"

#include "game/action/core/UnitQueries.h"
#include "game/battle/AiUnitQueries.h"
#include "game/battle/Battle.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/BattleServices.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "source/system/Easing.h"
#include "source/system/MathUtil.h"
#include "source/system/Random.h"

#include <cmath>

// A token holds the role of its taker, and -1 means free. Role 0 is a real role, so zeroed tokens
// would read as taken; Init therefore has to run before the schedule is used.
void CAlgAttackWave::FreeTokens() {
    for (auto& wave : m_tokens)
        for (std::int32_t& t : wave) t = -1;
}

// Starts in a rest with no time left, so the first Update without a hold goes straight to Restart.
void CAlgAttackWave::Init(const CAlgoCombatData::Group* data) {
    m_data = data;
    FreeTokens();
    for (std::int32_t& s : m_sizes) s = 0;
    m_resting = true;
    m_wave = 0;
    m_timer = m_hold = 0.0f;
}

void CAlgAttackWave::Restart() {
    m_wave = 0;
    m_resting = false;
    // Times in the record are tenths of a second: a stepTime of 50 gives a wave of 5 seconds.
    m_timer = m_data != nullptr ? static_cast<float>(m_data->stepTime) * 0.1f : 0.0f;
    for (std::int32_t& s : m_sizes) s = 0;
    FreeTokens();
    const std::int32_t lo = m_data != nullptr ? m_data->minSteps : 0;
    const std::int32_t hi = m_data != nullptr ? m_data->maxSteps : 0;
    // The total number of tokens in the series, drawn from the record's minimum and maximum.
    // Without a record it comes to 0 and every wave stays empty.
    std::int32_t left = static_cast<std::int32_t>(RandomInt(hi - lo + 1)) + lo;
    for (std::int32_t w = 0; w < 8 && left > 0; ++w) {
        // Splits the total into waves of at most three, never drawing more than is left. A total
        // of 5 may become 3 and 2, or 1, 3 and 1. The first size left at 0 marks the end of the
        // series for Advance.
        m_sizes[w] = static_cast<std::int32_t>(RandomInt(left < 3 ? left : 3)) + 1;
        left -= m_sizes[w];
    }
}

void CAlgAttackWave::Advance() {
    ++m_wave;
    // The bound is tested before the size is read, so wave 8 never indexes the array. Tokens are
    // not freed here; they stay taken through the rest until Restart.
    if (m_wave >= 8 || m_sizes[m_wave] == 0) {
        m_wave = 0;
        m_resting = true;
        m_timer = m_data != nullptr ? static_cast<float>(m_data->restTime) * 0.1f : 0.0f;
    } else {
        m_timer = m_data != nullptr ? static_cast<float>(m_data->stepTime) * 0.1f : 0.0f;
    }
}

// A series waits for its first token: until an army takes it, only the hold runs.
void CAlgAttackWave::Update(float dt) {
    // With the first token free, a hold stops everything else, the rest timer included. Once that
    // token is taken, a running series ignores the hold and goes on.
    if (m_hold > 0.0f && IsFirstTokenFree()) {
        m_hold -= dt;
        return;
    }
    // The tokens of the finished series may still be taken here, so the hold is checked again: it
    // has to run out before the rest goes on.
    if (m_resting) {
        if (m_hold > 0.0f) {
            m_hold -= dt;
            return;
        }
        m_timer -= dt;
        if (m_timer <= 0.0f) Restart();
        return;
    }
    // The first wave's clock stands still until somebody attacks, so a series is not used up while
    // no army is in reach.
    if (m_wave == 0 && IsFirstTokenFree()) {
        if (m_hold > 0.0f) m_hold -= dt;
        return;
    }
    m_timer -= dt;
    if (m_timer <= 0.0f) Advance();
}

// Asks without taking. It is stricter than TakeToken, which looks at neither the hold nor the role
// 3 rule, so it has to be asked first.
bool CAlgAttackWave::CanJoin(std::int32_t role) const {
    if (m_resting || (m_hold > 0.0f && IsFirstTokenFree())) return false;
    const std::int32_t size = m_sizes[m_wave] < 3 ? m_sizes[m_wave] : 3;
    bool free = false;
    for (std::int32_t i = 0; i < size; ++i) free = free || m_tokens[m_wave][i] == -1;
    if (!free) return false;
    // Role 3 may open a series freely. In a later wave it needs another role 3 among the tokens of
    // this wave or the one before; m_wave is at least 1 by then, so the index below stays valid.
    if (role != 3 || m_wave == 0) return true;
    for (std::int32_t w = m_wave - 1; w <= m_wave; ++w)
        for (std::int32_t i = 0; i < 3; ++i)
            if (m_tokens[w][i] == 3) return true;
    return false;
}

// Writes the role into the first free token of the current wave. False means a rest or a full
// wave, and nothing is changed then.
bool CAlgAttackWave::TakeToken(std::int32_t role) {
    if (m_resting) return false;
    const std::int32_t size = m_sizes[m_wave] < 3 ? m_sizes[m_wave] : 3;
    for (std::int32_t i = 0; i < size; ++i) {
        if (m_tokens[m_wave][i] != -1) continue;
        m_tokens[m_wave][i] = role;
        return true;
    }
    return false;
}

// An interval of 0 is no wave: no progress rather than a division by zero.
float CAlgAttackWave::GetProgress() const {
    if (m_resting || m_data == nullptr || m_data->stepTime == 0) return 0.0f;
    // Runs from 0 towards 1 as the timer falls: with a stepTime of 50 and 2 seconds left it gives
    // 1 - 2 / 5 = 0.6.
    return 1.0f - m_timer / (static_cast<float>(m_data->stepTime) * 0.1f);
}

namespace {

// The record group each wave uses, indexed by wave, while the player is not engaged and while they
// are. Wave 2 uses group 6 in both cases.
constexpr std::uint32_t kNotEngaged[4] = {0, 4, 6, 2};
constexpr std::uint32_t kEngaged[4] = {1, 5, 6, 3};

float Param10(std::uint32_t word) { return static_cast<float>(AlgParam(word)) / 10.0f; }

constexpr float kDirectorPi = 3.1415927f;
constexpr float kDegree = 0.017453292f;

// Half of AI parameter n (tenths of a degree), in radians.
float HalfAngle10(std::uint32_t word) { return Param10(word) / 2.0f * kDegree; }

// Left squared to save the root, so it may only be compared with another squared distance such as
// m_cameraDist2.
float HorizontalDistance2(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The character pairs that fight side by side, in the order they are tried.
constexpr std::uint16_t kPartyPairs[9][2] = {{0, 11}, {2, 3}, {5, 6}, {8, 9}, {12, 13}, {2, 4}, {3, 4}, {0, 12}, {11, 12}};

// The character id of a party unit: its key's id for a family member, else none.
std::int32_t CharacterIdOf(std::uint32_t slot) {
    const CArmy* unit = alg::UnitAt(slot);
    if (unit == nullptr || unit->GetKey().kind != CUnitKey::kFamilyMember) return -1;
    return unit->GetKey().id;
}

} // namespace

void CAlgDirector::Init(std::int32_t level, const CAllAlgoCombatData* records, bool statsOn) {
    *this = CAlgDirector{};
    m_level = level;
    m_combat = records != nullptr ? records->SelectForLevel(level) : nullptr;
    m_statsOn = statsOn;
    for (std::uint32_t w = 0; w < 4; ++w) m_waves[w].Init(m_combat != nullptr ? &m_combat->groups[kNotEngaged[w]] : nullptr);
    // The default list holds zeros, and 0 is a valid slot; this fills it with kNoSlot and sets the
    // periods to on.
    ClearPartyList();
}

std::uint32_t CAlgDirector::PlayerUnit() const { return GetPlayer0UnitSlot(); }

// Roles 0 and 3 share one schedule and so compete for the same tokens. An unknown role gives -1,
// which callers must test before indexing m_waves.
std::int32_t CAlgDirector::WaveOfRole(std::int32_t role) {
    switch (role) {
    case 0:
    case 3: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    default: return -1;
    }
}

void CAlgDirector::Update(float dt) {
    UpdateStatistics(dt);
    UpdateCamera(dt);
    UpdateWaves(dt);
    UpdateAreaStatistics(dt);
    // The release of order 10, fifteen armies a step.
    if (m_releaseSwitch && m_releaseOn) {
        // The cursor wraps at 536, so the slots are visited in a ring and one full round takes 36
        // steps.
        for (std::uint32_t k = 0; k < 15; ++k, m_releaseCursor = (m_releaseCursor + 1) % kNoSlot) ReleaseOrder10(m_releaseCursor);
    }
    UpdatePartyGroups();
    UpdateFocusUnit();
    UpdatePartyToggles(dt);
    for (std::uint32_t s = 0; s < 2; ++s) {
        // Stops at exactly 0 instead of going below. While its switch is off a timer is frozen,
        // not cleared.
        if (m_sideTimersOn && m_sideTimers[s] > 0.0f) m_sideTimers[s] = m_sideTimers[s] > dt ? m_sideTimers[s] - dt : 0.0f;
        if (m_sideHoldOn && m_sideHolds[s] > 0.0f) m_sideHolds[s] = m_sideHolds[s] > dt ? m_sideHolds[s] - dt : 0.0f;
    }
    m_threatQueryDone = false;
}

void CAlgDirector::UpdateStatistics(float dt) {
    CAlgManager* ai = GetAlgManager();
    // With the statistics off both limits become the largest float, so no distance counts as far.
    if (!m_statsOn || ai == nullptr) {
        m_measuredCount = 0;
        m_meanDistance = m_sumSquares = m_rmsExcess = 0.0f;
        m_farLimit = m_veryFarLimit = 3.4028235e38f;
        return;
    }
    m_statsTimer -= dt;
    if (m_statsTimer > 0.0f) return;
    m_statsTimer = Param10(144);
    std::int32_t n = 0;
    float sum = 0.0f, squares = 0.0f, largest = 0.0f;
    for (std::uint32_t s = 0; s < kNoSlot; ++s) {
        const CAlgArmy& army = *ai->GetArmy(s);
        if (!army.IsRunning() || army.m_measureValid == 0) continue;
        ++n;
        sum += static_cast<float>(army.m_areaDistance);
        squares += army.m_areaDistanceExcess * army.m_areaDistanceExcess;
        // The largest excess is taken over role 2 alone, while the mean and the squares cover
        // every measured army.
        if (army.GetRole() == 2 && army.m_areaDistanceExcess > largest) largest = army.m_areaDistanceExcess;
    }
    m_measuredCount = n;
    // Leaves before the divisions below. The limits open fully, but the mean and the root mean
    // square keep their last values.
    if (n == 0) {
        m_farLimit = m_veryFarLimit = 3.4028235e38f;
        return;
    }
    m_meanDistance = sum / static_cast<float>(n);
    m_sumSquares = squares;
    // Two armies with excesses 3 and 4 give squares of 25 and a result of about 3.54.
    m_rmsExcess = std::sqrt(squares / static_cast<float>(n));
    const float a = Param10(145) * m_rmsExcess, b = Param10(147) * m_rmsExcess + largest;
    // The wider of two limits wins: a multiple of the spread, or a multiple of the spread on top
    // of the farthest role 2 army. The very far limit is then built on the winner.
    m_farLimit = a > b ? a : b;
    m_veryFarLimit = Param10(146) * m_rmsExcess + m_farLimit;
}

void CAlgDirector::UpdateWaves(float dt) {
    if (!m_wavesOn || m_combat == nullptr) return;
    CAlgManager* ai = GetAlgManager();
    const CAlgArmy* player = ai != nullptr ? ai->GetArmy(PlayerUnit()) : nullptr;
    // Fifteen slots a step, so a full pass over 536 slots takes 36 steps. Hits gather in
    // m_engagedScan and are published when the cursor wraps, so m_playerEngaged never shows a
    // half-finished pass.
    for (std::uint32_t k = 0; ai != nullptr && k < 15; ++k) {
        const CAlgArmy& a = *ai->GetArmy(m_scanCursor);
        if (a.IsRunning() && !a.HasFlag(2) && !a.HasFlag(29) && a.GetRole() == 2 && player != nullptr) {
            const bool near = alg::HorizontalDistance(*a.GetPosition(), *player->GetPosition()) <= static_cast<float>(AlgParam(173));
            // An army near the player counts when its group leader targets the player; one with
            // flag 19 counts at any distance.
            if ((near && a.GetGroupLeaderTarget() == PlayerUnit()) || a.HasFlag(19)) m_engagedScan = true;
        }
        if (++m_scanCursor >= kNoSlot) {
            m_playerEngaged = m_engagedScan;
            m_engagedScan = false;
            m_scanCursor = 0;
        }
    }
    for (std::uint32_t w = 0; w < 4; ++w) {
        m_waves[w].Update(dt);
        // The record group changes only during a rest, so a running series keeps the step time it
        // began with. Restart then draws its sizes from the group chosen here.
        if (m_waves[w].m_resting) m_waves[w].m_data = &m_combat->groups[m_playerEngaged ? kEngaged[w] : kNotEngaged[w]];
    }
    // Levels from 15 up count as 1; level 10 gives about 0.67 of the way between the low and high
    // period lengths.
    const float level = static_cast<float>(m_level < 15 ? m_level : 15) / 15.0f;
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_toggleTimers[i] -= dt;
        if (m_toggleTimers[i] > 0.0f) continue;
        // Flipped before the length is chosen, so the new state gets its own length. As the timers
        // begin at 0 and the toggles at on, the first update starts an off period.
        m_toggles[i] = !m_toggles[i];
        const float m = m_toggles[i] ? LerpF(Param10(177), Param10(179), level) : LerpF(Param10(178), Param10(180), level);
        m_toggleTimers[i] = m + RandomSigned(2.0f * m * static_cast<float>(AlgParam(181)) / 100.0f);
    }
}

// The first rule that decides wins: the companion's period, then a target other than the player,
// then the view, then the wave. It reserves nothing, so several armies may be told yes for the
// same token until ReportEngage takes it.
bool CAlgDirector::MayAttack(std::uint32_t attacker, std::uint32_t target) const {
    const CAlgManager* ai = GetAlgManager();
    const CAlgArmy* a = ai != nullptr ? ai->GetArmy(attacker) : nullptr;
    const CAlgArmy* t = ai != nullptr ? ai->GetArmy(target) : nullptr;
    if (a == nullptr || t == nullptr) return false;
    // A companion keeps to its on and off periods, except against a target in a node
    // that invites attack or a special monster near its end.
    const CArmy* targetUnit = alg::UnitAt(target);
    const bool invites = (targetUnit != nullptr && targetUnit->GetActorId() >= 0 &&
                          TestActorActionAttr(targetUnit->GetActorId(), 52)) ||
                         IsLowHpSpecialUnit(target);
    if (m_partyTimersOn && a->HasFlag(2) && !invites) {
        // A companion missing from the list has no period of its own and goes on to the rules
        // below.
        for (std::uint32_t i = 0; i < m_partyCount; ++i)
            if (m_partyList[i] == attacker) return m_partyToggles[i];
    }
    const std::uint32_t player = PlayerUnit();
    // Targets without flag 2 are free to attack. A flag 2 target far from the player follows one
    // of four shared toggles, so attacker 7 uses toggle 3. One close to the player falls through
    // and is guarded like the player.
    if (target != player) {
        if (!t->HasFlag(2)) return true;
        const CAlgArmy* p = ai->GetArmy(player);
        if (p != nullptr && alg::HorizontalDistance(*t->GetPosition(), *p->GetPosition()) > static_cast<float>(AlgParam(174)))
            return m_toggles[attacker % 4];
    }
    const CAlgArmy* p = ai->GetArmy(player);
    const Vector4& at = *a->GetPosition();
    if (IsWatching() && p != nullptr && a->GetRole() == 1) {
        // Seen by the view and no nearer to it than the player, or the player long
        // turned away and the attacker ahead of them.
        const bool seen = HorizontalDistance2(at, m_cameraEye) >= m_cameraDist2 &&
                          alg::AbsAngleDifference(alg::GetYawTo(m_cameraEye, at), m_cameraYaw) <= m_viewAngle / 2.0f;
        const bool ahead = m_turnedAwayTime >= Param10(157) &&
                           alg::AbsAngleDifference(alg::GetYawTo(*p->GetPosition(), at), m_playerYaw) <= Param10(158) * kDegree;
        if (!seen && !ahead) return false;
    }
    if (IsWatching() && p != nullptr && a->GetRole() == 3) {
        const float t = alg::GetYawTo(m_cameraEye, at);
        const float d = alg::HorizontalDistance(at, *p->GetPosition());
        const bool near = d <= static_cast<float>(AlgParam(163));
        // Straight behind the camera only an attacker already close to the player may strike.
        if (alg::AbsAngleDifference(t, m_cameraYaw + kDirectorPi) <= HalfAngle10(167)) {
            if (!near) return false;
        } else if (alg::AbsAngleDifference(t, m_cameraYaw) > HalfAngle10(162)) {
            // Outside the view but not straight behind, the distances between parameters 163 and
            // 164 are refused; nearer or farther attackers pass.
            if (!near && !(d > static_cast<float>(AlgParam(164)))) return false;
        }
    }
    // Attackers without a record skip the waves altogether. One with a record but a role that has
    // no wave is refused.
    if (a->m_algoRecord != nullptr && m_wavesOn && m_combat != nullptr) {
        const std::int32_t w = WaveOfRole(a->GetRole());
        return w >= 0 && m_waves[w].CanJoin(a->GetRole());
    }
    return true;
}

void CAlgDirector::ReportEngage(std::uint32_t attacker, std::uint32_t target) {
    CAlgManager* ai = GetAlgManager();
    if (!m_wavesOn || m_combat == nullptr || ai == nullptr) return;
    const CAlgArmy* a = ai->GetArmy(attacker);
    const CAlgArmy* t = ai->GetArmy(target);
    const CAlgArmy* p = ai->GetArmy(PlayerUnit());
    if (a == nullptr || t == nullptr || a->m_algoRecord == nullptr) return;
    // Mirrors the target test in MayAttack: attacks on the player or on a flag 2 target near them
    // use up a token, others leave the waves alone.
    if (target != PlayerUnit() &&
        (!t->HasFlag(2) || p == nullptr ||
         alg::HorizontalDistance(*t->GetPosition(), *p->GetPosition()) > static_cast<float>(AlgParam(174))))
        return;
    const std::int32_t w = WaveOfRole(a->GetRole());
    // The result is dropped, since a full wave or a rest simply leaves nothing to take.
    if (w >= 0) (void)m_waves[w].TakeToken(a->GetRole());
}

void CAlgDirector::OnAttack(std::uint32_t /*attacker*/, std::uint32_t victim, bool strong) {
    if (victim != PlayerUnit() || !m_wavesOn || m_combat == nullptr) return;
    const float hold = Param10(strong ? 176 : 175);
    for (std::uint32_t w = 0; w < 4; ++w) {
        CAlgAttackWave& wave = m_waves[w];
        // Holds are raised, not added up: a hold of 3 survives a new one of 1, and a hold of 1
        // becomes 3.
        if (wave.m_hold < hold) wave.m_hold = hold;
        if (strong && w != 2 && !wave.m_resting) {
            // From wave 7 Advance steps to 8, which it treats as the end of the series, so the
            // rest begins at once with its proper timer. Wave 2 is spared.
            wave.m_wave = 7;
            wave.Advance();
        }
    }
}

float CAlgDirector::GetWavePressure(std::int32_t role) const {
    const std::int32_t w = WaveOfRole(role);
    if (w < 0 || role == 2 || m_combat == nullptr || !m_wavesOn) return 0.0f;
    // All or nothing: full pressure once the current wave has run past the threshold, otherwise 0.
    // A resting wave reports progress 0.
    return m_waves[w].GetProgress() >= Param10(172) ? static_cast<float>(AlgParam(171)) : 0.0f;
}

float CAlgDirector::GetApproachAngle(std::uint32_t attacker, std::uint32_t target) const {
    const CAlgArmy* a = alg::ArmyAt(attacker);
    const CAlgArmy* t = alg::ArmyAt(target);
    if (a == nullptr || t == nullptr) return 0.0f;
    const float base = alg::GetYawTo(a->m_position, t->m_position);
    // The detour applies to attackers of the player while a view is known; everyone else takes the
    // straight bearing.
    if (target != PlayerUnit() || !IsWatching()) return base;
    const float view = alg::GetYawTo(m_cameraEye, a->m_position);
    const float front = alg::AbsAngleDifference(view, m_cameraYaw);
    const float back = alg::AbsAngleDifference(view, m_cameraYaw + kDirectorPi);
    const float h = HalfAngle10(162);
    // The side of the view the attacker is nearer to.
    const float side = alg::AbsAngleDifference(view, m_cameraYaw + h) < alg::AbsAngleDifference(view, m_cameraYaw - h) ? 1.0f : -1.0f;
    // The tests go from behind the camera to the front, and their order matters: the next one
    // covers just the ring between the two rear angles. Directly behind, the attacker comes
    // straight on.
    if (back < HalfAngle10(168)) return base;
    // In that ring it moves a quarter turn off the straight line, towards its nearer side of the
    // view, and the sum is wrapped back into a single turn.
    if (back < HalfAngle10(170)) return WrapAngleDifference(0.0f, base + side * 1.5707964f);
    if (front < h) return base;
    const float d = alg::HorizontalDistance(a->m_position, t->m_position);
    if (d <= static_cast<float>(AlgParam(163))) return base;
    // A share of the half view angle: a parameter of 50 would aim halfway between the middle of
    // the view and its edge.
    const float yaw = m_cameraYaw + side * static_cast<float>(AlgParam(165)) / 100.0f * h;
    // The circle around the target shrinks as the attacker closes in, but not below parameter 169.
    // The aim point is then clamped to the field before the bearing is taken.
    const float radius = std::fmax(static_cast<float>(AlgParam(169)), static_cast<float>(AlgParam(166)) / 100.0f * d);
    Vector4 aim;
    PointOnCircleXZ(&aim, &t->m_position, yaw, radius);
    ClampToBattleField(&aim);
    return alg::GetYawTo(a->m_position, aim);
}

bool CAlgDirector::AreInSameGroup(std::uint32_t a, std::uint32_t b) const {
    const std::int32_t g = GetGroupOf(a);
    // The test on g keeps two ungrouped units, both at -1, from counting as partners.
    return g >= 0 && g == GetGroupOf(b);
}

std::uint32_t CAlgDirector::GetGroupMember(std::uint32_t slot, std::uint32_t index) const {
    const std::int32_t g = GetGroupOf(slot);
    // May also give kNoSlot for a valid group whose entry at that index is empty.
    return g >= 0 && index < 4 ? m_partyGroups[g][index] : kNoSlot;
}

std::int32_t CAlgDirector::GetGroupOf(std::uint32_t slot) const {
    // Empty entries hold kNoSlot, so without this bound an invalid slot would match one of them.
    if (!m_pairingOn || slot >= kNoSlot) return -1;
    for (std::int32_t g = 0; g < 4; ++g)
        for (std::uint32_t m : m_partyGroups[g])
            if (m == slot) return g;
    return -1;
}

// The armies not on the player's side counted into the areas that hold some, fifteen a
// step; a finished count is published and the next begins.
void CAlgDirector::UpdateAreaStatistics(float dt) {
    if (!m_areaStatsOn) return;
    // An empty work table means there is nothing to count into; a rebuild is then tried about
    // every 3 seconds instead of each step.
    if (m_areaWork.count == 0) {
        m_areaTimer -= dt;
        if (m_areaTimer < 0.0f) {
            m_areaTimer = 3.0f;
            RebuildAreaWork();
        }
        return;
    }
    const CAlgManager* ai = GetAlgManager();
    if (ai == nullptr) return;
    // Skipped slots do not use up the fifteen, so a pass over a thinly filled army list can finish
    // in one step.
    for (std::uint32_t counted = 0; counted < 15 && m_areaCursor < kNoSlot; ++m_areaCursor) {
        const CAlgArmy& army = *ai->GetArmy(m_areaCursor);
        if (!army.IsRunning() || army.HasFlag(2)) continue;
        ++counted;
        for (std::uint32_t i = 0; i < m_areaWork.count; ++i) {
            if (m_areaWork.areas[i] != army.m_areaIndex) continue;
            ++m_areaWork.armies[i];
            break;
        }
    }
    if (m_areaCursor < kNoSlot) return;
    // Readers use m_areaTable alone, so they see the last complete count while the work table
    // fills. The copy replaces the whole table, entries written by SetAreaCapacity included.
    m_areaTable = m_areaWork;
    m_areaCursor = 0;
    RebuildAreaWork();
}

// Every area in use with room for units, its count at 0. An area's room is the number
// of field cells it covers.
void CAlgDirector::RebuildAreaWork() {
    m_areaWork.count = 0;
    const CBattle* battle = CBattle::GetInstance();
    for (std::uint32_t a = 0; battle != nullptr && a < kAreas; ++a) {
        const S_BATTLE_AREA* area = battle->GetArea(a);
        if (area == nullptr || !area->IsValid() || area->entryCount == 0) continue;
        m_areaWork.areas[m_areaWork.count] = a;
        m_areaWork.capacities[m_areaWork.count] = area->entryCount;
        m_areaWork.armies[m_areaWork.count++] = 0;
    }
    // One roll for each rebuild, so the chance test in IsAreaCrowded does not flicker from call to
    // call.
    m_areaRandom = RandomInt(100);
}

void CAlgDirector::UpdateCamera(float dt) {
    if (!m_cameraOn) return;
    Matrix44 view;
    float fov = 0.0f;
    const IBattleServices& services = GetBattleServices();
    m_cameraSeen = services.GetCameraMatrix(0, &view) && services.GetCameraFieldOfView(0, &fov);
    // Without a view IsWatching is false, so the old eye, yaw and angle stay in place but are not
    // used for judging attackers.
    if (!m_cameraSeen) return;
    m_cameraEye = view.Row(3);
    const float fx = view.m[2][0], fz = view.m[2][2];
    // Yaw 0 looks along +z and a quarter turn along +x. A view straight up or down has no
    // horizontal direction and is given 0.
    m_cameraYaw = fx == 0.0f && fz == 0.0f ? 0.0f : std::atan2(fx, fz);
    m_viewAngle = fov * kDegree * Param10(154);
    const CAlgManager* ai = GetAlgManager();
    const CAlgArmy* p = ai != nullptr ? ai->GetArmy(PlayerUnit()) : nullptr;
    if (p == nullptr) return;
    m_cameraDist2 = HorizontalDistance2(m_cameraEye, *p->GetPosition());
    m_playerYaw = p->GetDirection();
    // Works as a leaky counter: it grows while the player faces away from the view and drains at
    // the same rate otherwise. The clamp below limits how long an old turn keeps its effect.
    m_turnedAwayTime += alg::AbsAngleDifference(m_playerYaw, m_cameraYaw) > HalfAngle10(155) ? dt : -dt;
    const float most = Param10(156);
    m_turnedAwayTime = m_turnedAwayTime < 0.0f ? 0.0f : (m_turnedAwayTime > most ? most : m_turnedAwayTime);
}

// Once a battle: members of the first pair the party holds in group 0, the rest in 1.
void CAlgDirector::UpdatePartyGroups() {
    // The first filled entry marks the work as done, so members added later do not join a group.
    if (!m_pairingOn || m_partyGroups[0][0] != kNoSlot || m_partyCount == 0) return;
    const std::uint32_t members = m_partyCount < 4 ? m_partyCount : 4;
    std::int32_t ids[4] = {-1, -1, -1, -1};
    for (std::uint32_t i = 0; i < members; ++i) ids[i] = CharacterIdOf(m_partyList[i]);
    auto holds = [&](std::int32_t id) {
        for (std::int32_t m : ids)
            if (m == id && id >= 0) return true;
        return false;
    };
    std::uint32_t filled[2] = {0, 0};
    // The first pair in table order that is fully present wins. With ids 2, 3 and 4 that is {2,
    // 3}, and 4 goes to group 1, although {2, 4} and {3, 4} would fit too.
    for (const auto& pair : kPartyPairs) {
        if (!holds(pair[0]) || !holds(pair[1])) continue;
        for (std::uint32_t i = 0; i < members; ++i) {
            const std::uint32_t g = ids[i] == pair[0] || ids[i] == pair[1] ? 0 : 1;
            m_partyGroups[g][filled[g]++] = m_partyList[i];
        }
        return;
    }
    // No known pair: the first two in the list form group 0 and the others group 1.
    for (std::uint32_t i = 0; i < members; ++i) {
        const std::uint32_t g = i < 2 ? 0 : 1;
        m_partyGroups[g][filled[g]++] = m_partyList[i];
    }
}

// The unit player 0 has in their sights, kept while it stands within the player's
// keep range.
void CAlgDirector::UpdateFocusUnit() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    const CBattlePlayer* player = players != nullptr ? players->GetPlayer(0) : nullptr;
    // Without a new target the old one is kept, so the focus outlasts the player's aim until the
    // checks below drop it.
    if (player != nullptr && player->HasTarget()) {
        m_focusUnit = player->GetTargetSlot();
        const CAlgArmy* focus = alg::ArmyAt(m_focusUnit);
        m_focusPriority = focus != nullptr && focus->m_algoRecord != nullptr ? focus->m_algoRecord->GetAttackPriority() : 0;
    }
    if (m_focusUnit >= kNoSlot) return;
    const CArmy* unit = alg::UnitAt(m_focusUnit);
    const CAlgArmy* focus = alg::ArmyAt(m_focusUnit);
    const CAlgArmy* own = alg::ArmyAt(PlayerUnit());
    // The record stores hundreds, so a value of 8 means 800; without a record the range is 500.
    const float range = own != nullptr && own->m_algoRecord != nullptr
                            ? static_cast<float>(own->m_algoRecord->GetKeepRangeHundreds()) * 100.0f
                            : 500.0f;
    if (unit == nullptr || !unit->IsAlive() || focus == nullptr || own == nullptr ||
        alg::HorizontalDistance(*focus->GetPosition(), *own->GetPosition()) > range) {
        m_focusUnit = kNoSlot;
        m_focusPriority = 0;
    }
}

// Companions attack in on and off periods whose lengths grow with their level.
void CAlgDirector::UpdatePartyToggles(float dt) {
    if (!m_partyTimersOn) {
        // Turning the periods off also forgets the members, so they have to be added again
        // afterwards.
        ClearPartyList();
        return;
    }
    for (std::uint32_t i = 0; i < m_partyCount; ++i) {
        m_partyTimers[i] -= dt;
        if (m_partyTimers[i] > 0.0f) continue;
        m_partyToggles[i] = !m_partyToggles[i];
        const CArmy* unit = alg::UnitAt(m_partyList[i]);
        // Maps level 1 to 0 and level 99 to 1, so level 50 lies halfway. A missing unit counts as
        // level 1.
        const float level = static_cast<float>((unit != nullptr ? unit->GetLevel() : 1) - 1) / 98.0f;
        const float m = m_partyToggles[i] ? LerpF(Param10(182), Param10(184), level) : LerpF(Param10(183), Param10(185), level);
        m_partyTimers[i] = m + RandomSigned(2.0f * m * static_cast<float>(AlgParam(186)) / 100.0f);
    }
}

// An area with room is never crowded, and one at three times its capacity always is. In between
// the refusal chance rises in a line, and the same seed gets the same answer until the next roll.
// An area not in the table counts as crowded.
bool CAlgDirector::IsAreaCrowded(std::uint32_t seed, std::uint32_t area) const {
    for (std::uint32_t i = 0; i < m_areaTable.count; ++i) {
        if (m_areaTable.areas[i] != area) continue;
        const std::uint32_t count = m_areaTable.armies[i], capacity = m_areaTable.capacities[i];
        if (count < capacity) return false;
        // With capacity 4 and 6 armies the share is 2 * 100 / 8 = 25, so 25 of every 100 seeds are
        // refused. A capacity of 0 fails the first test, so the division is never reached with it.
        if (count < 3 * capacity && (seed + m_areaRandom) % 100 >= (count - capacity) * 100 / (2 * capacity)) return false;
        return true;
    }
    return true;
}

void CAlgDirector::SetAreaCapacity(std::uint32_t area, std::uint32_t capacity, std::uint32_t count) {
    for (std::uint32_t i = 0; i < m_areaTable.count; ++i) {
        if (m_areaTable.areas[i] != area) continue;
        m_areaTable.capacities[i] = capacity;
        m_areaTable.armies[i] = count;
        return;
    }
    // A new entry needs a capacity and a free place, but an existing entry may be set to 0 above.
    if (m_areaTable.count >= kAreas || capacity == 0) return;
    m_areaTable.areas[m_areaTable.count] = area;
    m_areaTable.capacities[m_areaTable.count] = capacity;
    m_areaTable.armies[m_areaTable.count++] = count;
}

void CAlgDirector::SetSideTimer(std::uint32_t slot) {
    const CAlgManager* ai = GetAlgManager();
    const CAlgArmy* army = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    if (army == nullptr) return;
    const std::int32_t side = army->GetSide() & 1;
    // Overwrites whatever is left, so a repeated call starts the full time again.
    m_sideTimers[side] = Param10(side == 1 ? 188 : 187);
}

void CAlgDirector::SetSideHold(std::uint32_t slot, float seconds, bool both) {
    const CAlgManager* ai = GetAlgManager();
    const CAlgArmy* army = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    if (army == nullptr) return;
    if (both) {
        // For both sides a longer hold is kept, while the single-side branch below overwrites and
        // can shorten one.
        for (float& h : m_sideHolds) h = h > seconds ? h : seconds;
    } else {
        m_sideHolds[army->GetSide() & 1] = seconds;
    }
}

bool CAlgDirector::IsSideTimerDone(std::uint32_t slot) const {
    const CAlgManager* ai = GetAlgManager();
    const CAlgArmy* army = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    // An unknown slot answers false here and false in IsSideHeld too, so neither result is simply
    // the opposite of a running timer.
    return army != nullptr && m_sideTimers[army->GetSide() & 1] <= 0.0f;
}

bool CAlgDirector::IsSideHeld(std::uint32_t slot) const {
    const CAlgManager* ai = GetAlgManager();
    const CAlgArmy* army = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    return army != nullptr && m_sideHolds[army->GetSide() & 1] > 0.0f;
}

void CAlgDirector::AddPartyMember(std::uint32_t slot) {
    // Beyond eight members the call does nothing. Duplicates are not filtered, and MayAttack uses
    // the first match.
    if (m_partyCount < 8) m_partyList[m_partyCount++] = slot;
}

// Leaves the party groups alone, so a pairing already made stays.
void CAlgDirector::ClearPartyList() {
    m_partyCount = 0;
    for (std::uint32_t i = 0; i < 8; ++i) {
        m_partyList[i] = kNoSlot;
        m_partyTimers[i] = 0.0f;
        m_partyToggles[i] = true;
    }
}

void CAlgDirector::ReleaseOrder10(std::uint32_t slot) {
    CAlgManager* ai = GetAlgManager();
    CAlgArmy* army = ai != nullptr ? ai->GetArmy(slot) : nullptr;
    // Order 10 is lifted just for running armies without flag 2 whose group leader gives no
    // command; a commanded group keeps its order.
    if (army == nullptr || !army->IsRunning() || army->HasFlag(2) || army->m_orderKind != 10 || army->GetGroupLeaderCommand() != 0)
        return;
    army->IssueOrder(0, true);
}
