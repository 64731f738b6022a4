/*
 * Rewrites the player's button word when assistance applies: ProcessButtons detects presses and
 * holds, filters the running node's branches through Available, draws one by weight and lets
 * IssueCommand encode it as button bits. In that word bit n stands for a button and bit 31 + n for
 * the same button being held. Update does the upkeep: it retires timers, drops a lost target and
 * forgets the issued node once the actor has left it. Turning takes two steps: button processing
 * stores a target or a forced heading, then IsAssistFacingActive and GetAssistFacing hand it out.
 * Node data comes through an installed reader; without one an input can only arm the repeat.
 */
#include "game/action/input/PlayerCommandState.h"

#include "engine/math/Math.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/core/ActionEntryPoints.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/data/AutoAttackFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "source/system/Random.h"

#include <atomic>
#include <cmath>

namespace {

// Target slot value for "none". The initializer of m_target repeats the number, so both must
// change together.
constexpr std::uint32_t kNoTarget = 536;
constexpr float kAssistPi = 3.1415927f;
// A full turn marks "no stick direction". SelectTarget compares it exactly, and BearingBetween
// cannot return it because atan2 stays within half a turn.
constexpr float kAssistNoAngle = 6.2831855f;
constexpr float kAssistDegrees = 0.017453292f;
// Must be 64 bits wide: held states sit at bit 31 + n, so shifts go up to 61, which would be
// undefined on a 32-bit integer.
constexpr std::uint64_t kAssistBit = 1;

std::atomic<AssistNodeReader> g_assistNodeReader{nullptr};
// Not owned: the constructor stores the first live instance here and that instance's destructor
// clears it.
CVeskPlayerCommandState* g_commandState = nullptr;

std::uint64_t AssistBit(std::uint32_t n) { return kAssistBit << n; }

bool ReadAssistNode(const SAssistUnit& unit, SAssistNode* node) {
    // Loaded once, so the null test and the call use the same pointer even if SetAssistNodeReader
    // swaps it in between.
    const AssistNodeReader reader = g_assistNodeReader.load();
    return reader != nullptr && reader(unit, node);
}

// The player's actor: the first player's unit, 316 without one.
std::uint32_t AssistPlayerActor() {
    std::uint32_t slot = kNoTarget;
    // The player's unit slot is its actor's index already; read as an army slot it
    // named another army, so the issued node was never let go and a second press of
    // the same command in the same node was refused for the rest of the battle.
    if (!GetActionWorld().GetPlayerUnitSlot(0, &slot)) return 316;
    // Slots from 316 up are not player actors, so they collapse to 316, which Update rejects.
    return slot <= 315 ? slot : 316;
}

// The pair manager's bind pairs answer once it keeps them.
bool IsInBindPair(std::uint32_t /*actorIndex*/) { return false; }

float AbsAngleDifference(float a, float b) {
    float d = a - b;
    while (d > kAssistPi) d -= 2.0f * kAssistPi;
    while (d <= -kAssistPi) d += 2.0f * kAssistPi;
    return std::fabs(d);
}

float BearingBetween(const Vector4& from, const Vector4& to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    return (dx == 0.0f && dz == 0.0f) ? 0.0f : std::atan2(dx, dz);
}

float DistanceXZ(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// A window from s to e is open at clock t with step d.
bool IsAssistWindowOpen(float t, float d, float s, float e) {
    // The start is widened by one step so that a window beginning before the next tick already
    // counts: with s = 10, e = 13 and d = 1 it is open for clocks above 9 up to and including 13.
    if (t > s - d && t <= e) return true;
    return t <= s && t + d > e;
}

} // namespace

void SetAssistNodeReader(AssistNodeReader reader) { g_assistNodeReader.store(reader); }
AssistNodeReader GetAssistNodeReader() { return g_assistNodeReader.load(); }
CVeskPlayerCommandState* GetPlayerCommandState() { return g_commandState; }

void SAssistTimer::Restart(float seconds) {
    // A running entry is taken out first, so the same entry is not registered twice.
    Stop();
    entry.elapsedSeconds = 0.0f;
    entry.kind = 0;
    if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance())
        updater->Register(&entry);
    else
        entry.registered = 1; // no updater: the timer stands still but counts as running
    // A duration of -1 makes the timer run without ever expiring; m_comboGauge uses it that way,
    // as a value that grows with time.
    duration = seconds;
}

void SAssistTimer::Stop() {
    if (entry.registered != 0) {
        if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance()) updater->Unregister(&entry);
    }
    entry.registered = 0;
}

CVeskPlayerCommandState::CVeskPlayerCommandState() {
    Reset();
    // Only the first instance becomes the global one; a later one works but is not returned by
    // GetPlayerCommandState.
    if (g_commandState == nullptr) g_commandState = this;
}

CVeskPlayerCommandState::~CVeskPlayerCommandState() {
    // The updater is given pointers to entries inside this object, so each timer has to be
    // unregistered before the memory goes. A timer added to the class belongs in this list and in
    // Reset.
    SAssistTimer* timers[] = {&m_assistWindow, &m_skillLock, &m_commandCooldown, &m_comboGauge,
                              &m_pressWindow,  &m_retargetWindow, &m_lookWindow, &m_repeatTimer,
                              &m_repeatReset,  &m_holdTimers[0], &m_holdTimers[1], &m_holdTimers[2],
                              &m_recast[0].timer, &m_recast[1].timer, &m_recast[2].timer};
    for (SAssistTimer* t : timers) t->Stop();
    if (g_commandState == this) g_commandState = nullptr;
}

// Reads entry n of block 62 unscaled; callers divide by 10 or 100, so a stored 25 becomes 2.5 or
// 0.25. Without parameter blocks each value is 0, and a timer started with 0 counts as expired at
// its first check.
float CVeskPlayerCommandState::AssistParameter(std::uint32_t n) const {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(62, n)) : 0.0f;
}

void CVeskPlayerCommandState::Reset() {
    m_issuedNode = m_issuedBranch = m_cachedNode = m_cachedCommand = -1;
    m_nodeClosed = false;
    m_lastCommand = -1;
    m_stickAngle = kAssistNoAngle;
    m_target = kNoTarget;
    SAssistTimer* timers[] = {&m_assistWindow, &m_skillLock, &m_commandCooldown, &m_pressWindow,
                              &m_retargetWindow, &m_lookWindow, &m_repeatTimer, &m_repeatReset,
                              &m_holdTimers[0], &m_holdTimers[1], &m_holdTimers[2]};
    for (SAssistTimer* t : timers) t->Stop();
    for (SRecast& r : m_recast) {
        r.command = -1;
        r.timer.Stop();
    }
    m_forcedFacing = 0.0f;
    m_forcedFacingPending = false;
    m_lookPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_lookValue = 0.0f;
    m_lookPriority = 0;
    m_inNoAssistArea = false;
    m_repeatArmed = m_repeatAlt = m_repeatPending = false;
    // The gauge starts full. Restart zeroes the elapsed time, so the full value has to be written
    // after it.
    m_comboGauge.Restart(-1.0f);
    m_comboGauge.entry.elapsedSeconds = AssistParameter(6) / 10.0f;
}

bool CVeskPlayerCommandState::IsAssistOn() const {
    const CGameSaveData* game = GetCurrentGameData();
    if (game == nullptr || game->options.GetFlagOption(24) != 1) return false;
    return GetActionWorld().IsCombatScenario();
}

void CVeskPlayerCommandState::Update() {
    if (GetActionWorld().HasBattleEnv() && !GetActionWorld().IsCombatScenario()) return;
    const std::uint32_t player = AssistPlayerActor();
    if (player > 315) return;
    const CVeskDataBase* playerActor = GetActorById(static_cast<std::int32_t>(player));
    const CVeskModuleActionBase* action = playerActor != nullptr ? playerActor->GetActionModule() : nullptr;
    const std::int32_t node = action != nullptr ? action->GetCurrentNodeId() : -1;
    // Leaving the issued node releases the memory of it, which lets the same branch be issued
    // again when the node is next entered. A missing actor reads as node -1 and releases it too.
    if (m_issuedNode != -1 && node != m_issuedNode) {
        m_issuedNode = m_issuedBranch = m_cachedNode = m_cachedCommand = -1;
        m_nodeClosed = false;
    }
    const std::int32_t id = static_cast<std::int32_t>(player);
    // With neither attribute set, the pending repeat and the last command are dropped, so a hold
    // can no longer continue from that command.
    if (!TestActorActionAttr(id, 19) && !TestActorActionAttr(id, 63)) {
        m_repeatArmed = m_repeatAlt = m_repeatPending = false;
        m_lastCommand = -1;
    }
    if (m_target != kNoTarget) {
        IActionWorld::SAssistTarget t;
        const bool ok = GetActionWorld().GetAssistTarget(m_target, &t) && t.active && t.state <= 1 &&
                        (t.flags & 0x40u) == 0 && t.hp >= 1.0f;
        // The target lives only as long as the assist window. An expired window is stopped further
        // down, so its target goes on the following Update.
        if (!ok || !m_assistWindow.IsActive()) m_target = kNoTarget;
    }
    for (SRecast& r : m_recast) {
        if (r.timer.HasExpired()) {
            r.timer.Stop();
            // Clearing the entry lets Available offer the command again.
            r.command = -1;
        }
    }
    // An expired timer still reports IsActive until it is stopped. Stopping these here is what
    // lets the rest of the class read IsActive as "still running".
    SAssistTimer* expiring[] = {&m_skillLock, &m_assistWindow, &m_commandCooldown,
                                &m_pressWindow, &m_retargetWindow, &m_lookWindow};
    for (SAssistTimer* t : expiring)
        if (t->HasExpired()) t->Stop();
    if (m_repeatArmed) {
        // After the delay ProcessButtons gets a pending repeat, which it treats as an accepted
        // input without a button press.
        if (m_repeatTimer.HasExpired()) {
            m_repeatReset.Restart(AssistParameter(15) / 100.0f);
            m_repeatPending = true;
        }
    } else {
        m_repeatTimer.Stop();
    }
    // Elapsed time refills the gauge, so it has to be cut back to its maximum, parameter 6 in
    // tenths.
    const float cap = AssistParameter(6) / 10.0f;
    if (m_comboGauge.entry.elapsedSeconds > cap) m_comboGauge.entry.elapsedSeconds = cap;
    if (m_repeatReset.HasExpired()) {
        m_repeatReset.Stop();
        m_repeatArmed = m_repeatAlt = m_repeatPending = false;
    }
    // Only the shared pause timer is stopped. The two button timers must stay expired, because
    // CheckHold reads that state as "held long enough".
    if (m_holdTimers[2].HasExpired()) m_holdTimers[2].Stop();
}

// Times one button, index 0 using bits 0 and 31, index 1 bits 1 and 32. The held bit alone counts
// as holding; on the press frame both bits are set, which stops the timer. The next frame starts
// it with parameter 16 in hundredths of a second. Once it expires, the hold is marked on each call
// but fires only at intervals.
CVeskPlayerCommandState::SHoldResult CVeskPlayerCommandState::CheckHold(std::uint64_t buttons, std::uint32_t index) {
    const std::uint64_t low = AssistBit(index);
    const std::uint64_t high = AssistBit(31 + index);
    const bool held = (buttons & (low | high)) == high;
    SAssistTimer& timer = m_holdTimers[index];
    SHoldResult result;
    if (!held) {
        // Letting go after the hold time fires once more. This must be read before Stop, since a
        // stopped timer no longer counts as expired.
        result.fired = timer.HasExpired();
        timer.Stop();
        return result;
    }
    if (timer.HasExpired()) {
        result.marked = true;
        // Both buttons share this pause, so a hold of one also delays the next firing of the
        // other.
        if (!m_holdTimers[2].IsActive()) {
            result.fired = true;
            m_holdTimers[2].Restart(AssistParameter(17) / 100.0f);
        }
        return result;
    }
    if (!timer.IsActive()) timer.Restart(AssistParameter(16) / 100.0f);
    return result;
}

std::uint64_t CVeskPlayerCommandState::ProcessButtons(std::uint64_t buttons, const SAssistUnit& unit) {
    const std::int32_t actor = static_cast<std::int32_t>(unit.actorIndex);
    // Here the word goes back untouched, held bits included, and no assist state changes.
    if (!IsAssistOn() || TestActorActionAttr(actor, 94) || (buttons & (AssistBit(35) | AssistBit(46))) != 0 ||
        IsInBindPair(unit.actorIndex))
        return buttons;
    SAssistNode node;
    const bool hasNode = ReadAssistNode(unit, &node);
    bool press = (buttons & (AssistBit(0) | AssistBit(1))) != 0;
    bool alt = (buttons & AssistBit(1)) != 0;
    std::int32_t hold = -1;
    bool marked[2] = {false, false};
    for (std::uint32_t i = 0; i < 2; ++i) {
        const SHoldResult r = CheckHold(buttons, i);
        marked[i] = r.marked;
        if (r.fired) {
            hold = static_cast<std::int32_t>(i);
            press = false;
            // The first fired hold wins: it cancels the plain press, and when it is button 0,
            // button 1 is not checked this frame.
            break;
        }
    }
    bool accepted = hold >= 0 || press;
    // A repeat is used up once and brings back the alternate button of the press that armed it.
    if (m_repeatPending) {
        m_repeatPending = false;
        if (m_repeatAlt) alt = true;
        accepted = true;
    }
    std::uint64_t output = buttons & ~(AssistBit(31) | AssistBit(32));
    // Has to come before target selection, because SelectTarget finds nothing while this window is
    // stopped. A repeat alone does not extend it.
    if (press || hold >= 0) m_assistWindow.Restart(AssistParameter(20) / 10.0f);
    if (unit.gaugeFull == 0 && (press || m_pressWindow.IsActive())) {
        // Turning takes the whole frame: button 9 goes out as pressed and held (bits 9 and 40),
        // and neither gauge cost nor branch choice happens.
        if (TurnTowardsNearest(unit.actorIndex, accepted, unit.motionSet == 9)) return AssistBit(9) | AssistBit(40);
    }
    // Continues a hold on frames where it need not fire: if the last command is in the row's
    // listB, the matching listC entry picks which held bit goes out alone, 31 for zero and 32
    // otherwise.
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (!marked[i]) continue;
        const CHoldAttackData* row = FindHoldAttack(static_cast<std::int32_t>(unit.motionSet), static_cast<std::int32_t>(i));
        if (row == nullptr) continue;
        for (std::int32_t k = 0; k < row->countB && k < 8; ++k) {
            if (m_lastCommand < 0 || row->listB[k] != m_lastCommand) continue;
            // Moves the chain on, so the next frame is matched against the node's own command.
            if (row->listD[k] != 0 && hasNode) m_lastCommand = node.command;
            return row->listC[k] == 0 ? AssistBit(31) : AssistBit(32);
        }
    }
    if (!accepted) return output;
    // From here the raw buttons are swallowed: unless a command is issued, an accepted input
    // yields an empty word.
    output = 0;
    m_pressWindow.Restart(AssistParameter(11) / 100.0f);
    // Inputs without the alternate button drain the gauge, and it stops at zero: 1.0 left with a
    // cost of 1.5 gives 0, not -0.5.
    if (!alt) {
        float gauge = m_comboGauge.entry.elapsedSeconds - AssistParameter(7) / 10.0f;
        m_comboGauge.entry.elapsedSeconds = gauge < 0.0f ? 0.0f : gauge;
    }
    // Units with these keys keep their raw buttons, though the press window and the gauge cost
    // have already been applied.
    if (unit.unitTypeKey > 3071) return buttons;
    // A held target is only re-checked, not replaced. If it fails, this input goes on without a
    // target and the next accepted one selects anew.
    if (m_target == kNoTarget)
        m_target = SelectTarget(unit.actorIndex, false, kAssistNoAngle);
    else if (SelectTarget(unit.actorIndex, true, kAssistNoAngle) == kNoTarget)
        m_target = kNoTarget;
    if (!hasNode) {
        if (press) {
            m_repeatArmed = true;
            m_repeatAlt = alt;
            m_repeatTimer.Restart(AssistParameter(14) / 100.0f);
            m_repeatReset.Restart(AssistParameter(15) / 100.0f);
        }
        return output;
    }
    // An open cancel window waives the MP check in Available and scales the weight in SkillWeight.
    bool cancel = false;
    for (std::uint32_t i = 0; i < node.cancelCount && i < SAssistNode::kMaxCancelWindows; ++i) {
        const float s = node.cancelWindows[i][0];
        if (IsAssistWindowOpen(node.clock, node.step, s, s + node.cancelWindows[i][1])) cancel = true;
    }
    // Candidates: branch indices with a later duplicate of the same id dropped.
    std::int32_t candidates[SAssistNode::kMaxBranches];
    // Running sums, not single weights: the last entry is the total PickCandidate draws from.
    std::int32_t weights[SAssistNode::kMaxBranches];
    std::uint32_t count = 0;
    std::int32_t sum = 0;
    const std::uint32_t branches = node.branchCount < SAssistNode::kMaxBranches ? node.branchCount : SAssistNode::kMaxBranches;
    for (std::uint32_t b = 0; b < branches; ++b) {
        const SAssistBranch& branch = node.branches[b];
        // This kind also throws away the candidates gathered before it.
        if (branch.kind == 2) {
            count = 0;
            break;
        }
        bool duplicate = false;
        // Compared with accepted candidates only, so a rejected branch does not hide a later one
        // with the same id.
        for (std::uint32_t c = 0; c < count; ++c)
            if (node.branches[candidates[c]].branchId == branch.branchId) duplicate = true;
        if (duplicate) continue;
        bool inputs = true;
        for (std::uint32_t s = 0; s < 2; ++s) {
            const std::uint8_t kind = branch.buttonKinds[s];
            // A slot passes when its kind takes no button or its button is at most 9: kind 0xFF
            // with button 0xFF passes, kind 0 with button 12 rules the branch out.
            if (!((kind > 2 && kind != 13) || branch.buttons[s] <= 9)) inputs = false;
        }
        if (!inputs || branch.targetCommand < 0) continue;
        if (unit.gaugeFull == 0 && branch.timingKind == 2 &&
            IsAssistWindowOpen(node.clock, node.step, branch.windowStart,
                               AssistParameter(27) / 10.0f * static_cast<float>(branch.windowLength)))
            continue;
        std::int32_t weight = 0;
        bool special = false;
        if (!Available(branch.targetCommand, branch.targetSkill, unit, alt, hold, cancel, &weight, &special)) continue;
        candidates[count] = static_cast<std::int32_t>(b);
        sum += weight;
        weights[count] = sum;
        ++count;
    }
    // Must run before PickCandidate, which follows the command cached here.
    ChooseFollowUp(unit, node, alt, hold);
    if (count > 0) {
        const std::int32_t chosen = PickCandidate(node, candidates, weights, count, hold, unit.motionSet);
        if (chosen >= 0) return IssueCommand(node.branches[chosen], unit, node.nodeId);
    }
    if (accepted) {
        // Nothing was issued, so the same input is tried again after parameter 14 in hundredths of
        // a second.
        m_repeatArmed = true;
        m_repeatAlt = alt;
        m_repeatTimer.Restart(AssistParameter(14) / 100.0f);
        m_repeatReset.Restart(AssistParameter(15) / 100.0f);
    }
    return output;
}

bool CVeskPlayerCommandState::Available(std::int32_t command, std::int32_t skill, const SAssistUnit& unit, bool alt,
                                        std::int32_t hold, bool cancel, std::int32_t* weight, bool* special) const {
    const std::int32_t motionSet = static_cast<std::int32_t>(unit.motionSet);
    // Without a hold, commands 40 to 54 need the alternate button and those above 14 are barred in
    // a no-assist area. During a hold the row's slot list decides instead.
    if (hold < 0) {
        if (command >= 40 && command <= 54 && !alt) return false;
        if (command > 14 && m_inNoAssistArea) return false;
    } else {
        const CHoldAttackData* row = FindHoldAttack(motionSet, hold);
        if (row == nullptr || command < 0 || !row->AllowsSlot(static_cast<std::uint32_t>(command))) return false;
    }
    // Ids from 250 up mean "no skill" and skip the lock, learning and MP checks.
    if (skill < 250) {
        if (m_skillLock.IsActive()) return false;
        if (!GetActionWorld().IsSkillLearnedByActor(skill, unit.actorIndex)) return false;
        if (!cancel && GetActionWorld().GetMpByActorIndex(unit.actorIndex) < GetActionWorld().GetSkillMpCost(skill))
            return false;
    }
    // A hold may use a command again while its recast timer still runs.
    if (hold < 0) {
        for (const SRecast& r : m_recast)
            if (r.command == command && r.timer.IsActive()) return false;
    }
    const CAutoAttackData* row = FindAutoAttack(motionSet, command);
    if (row == nullptr || row->conditionKinds[0] == 0) return false;
    *weight = row->weightAllHold;
    // A failed condition does not reject the command; it swaps the weight for weightSomeFail and
    // ends the test. Zero codes are skipped, and a code without a predicate counts as failed.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint8_t code = row->conditionKinds[i];
        if (code == 0) continue;
        const DamagePredicate predicate = GetDamagePredicate(code);
        SDamagePredicateArgs args;
        args.skillId = &row->skillId;
        // May be kNoTarget, so a predicate has to cope with a slot that names no unit.
        args.unitSlot = m_target;
        args.actorIndex = unit.actorIndex;
        const bool pass = predicate != nullptr && predicate(args, row->conditionParams[i]);
        if (!pass) {
            *weight = row->weightSomeFail;
            break;
        }
    }
    if (alt && skill < 250) *weight = SkillWeight(*weight, unit.actorIndex, skill, cancel);
    *special = row->raisesFlag != 0;
    return true;
}

std::int32_t CVeskPlayerCommandState::SkillWeight(std::int32_t weight, std::uint32_t actorIndex, std::int32_t /*skill*/,
                                                  bool cancel) const {
    // Returning early keeps a zero weight at zero; the flat bonus added below would otherwise make
    // the skill eligible.
    if (weight == 0) return 0;
    float w = static_cast<float>(weight);
    float facingDifference = 0.0f;
    bool busy = false;
    IActionWorld::SAssistTarget target;
    const bool hasTarget = m_target != kNoTarget && GetActionWorld().GetAssistTarget(m_target, &target);
    if (hasTarget) {
        const Vector4& from = GetActorPosition(static_cast<std::int32_t>(actorIndex));
        // The target's own position stands in when the search supplies no part point, as its
        // result is ignored.
        Vector4 point = target.position;
        (void)GetActionWorld().PickNearestUnitPartPoint(m_target, from, AssistParameter(0),
                                                        AssistParameter(21) / 10.0f, &point);
        facingDifference = AbsAngleDifference(GetActorYaw(static_cast<std::int32_t>(actorIndex)),
                                              BearingBetween(from, point));
        if (static_cast<float>(GetActionWorld().GetThreatLevel(target.position)) >= AssistParameter(37))
            w += AssistParameter(38);
        // The two factors exclude each other: role 2 takes its own, and only other roles get the
        // one for a low HP ratio. A target without HP zeroes the weight.
        if (target.hp > 0.0f) {
            if (target.role == 2)
                w *= AssistParameter(24) / 10.0f;
            else if (target.hpRatio < AssistParameter(25) / 10.0f)
                w *= AssistParameter(26) / 10.0f;
        } else {
            w = 0.0f;
        }
        busy = target.busy;
    }
    float result = 0.0f;
    // With the gauge drained below parameter 8 the weight is only scaled, and neither a busy
    // target nor one far off the actor's facing cancels it. Above that level both do.
    if (m_comboGauge.entry.elapsedSeconds < AssistParameter(8) / 10.0f) {
        result = AssistParameter(23) / 10.0f * w;
    } else {
        if (hasTarget && facingDifference > AssistParameter(30) * kAssistDegrees) w = 0.0f;
        result = busy ? 0.0f : w;
    }
    const float mp = static_cast<float>(GetActionWorld().GetMpByActorIndex(actorIndex));
    const float maxMp = static_cast<float>(GetActionWorld().GetMaxMpByActorIndex(actorIndex));
    // Plentiful MP must pass as a percentage and as an amount: 450 of 500 counts as 90 percent and
    // as 450. The test on maxMp also prevents a division by zero.
    if (maxMp > 0.0f && mp * 100.0f / maxMp >= AssistParameter(35) && mp >= AssistParameter(36))
        result *= AssistParameter(22) / 10.0f;
    std::int32_t whole = static_cast<std::int32_t>(result);
    // The fraction is cut before and after this factor: with parameter 22 at 15, 7.9 becomes 7,
    // then 10.5, then 10.
    if (cancel) whole = static_cast<std::int32_t>(static_cast<float>(whole) * (AssistParameter(22) / 10.0f));
    return whole;
}

// Returns the candidate with the lowest score, or kNoTarget. With keep set, the held target is the
// only candidate, so the call just tells whether it still qualifies.
std::uint32_t CVeskPlayerCommandState::SelectTarget(std::uint32_t actorIndex, bool keep, float stickAngle) const {
    if ((keep && m_target == kNoTarget) || !m_assistWindow.IsActive() || actorIndex > 315) return kNoTarget;
    std::uint32_t slots[64];
    std::uint32_t count = 0;
    if (keep) {
        slots[0] = m_target;
        count = 1;
    } else {
        count = GetActionWorld().GetTargetCandidates(slots, 64);
        if (count > 64) count = 64;
    }
    const std::int32_t actor = static_cast<std::int32_t>(actorIndex);
    const Vector4& from = GetActorPosition(actor);
    const float facing = GetActorYaw(actor);
    float viewBearing = 0.0f;
    const bool hasView = GetActionWorld().GetViewBearing(0, &viewBearing);
    // Scales most angle limits for a held target, so keeping one can follow other bounds than
    // picking one.
    const float f = keep ? AssistParameter(29) / 10.0f : 1.0f;
    std::uint32_t best = kNoTarget;
    float bestScore = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i) {
        IActionWorld::SAssistTarget t;
        if (!GetActionWorld().GetAssistTarget(slots[i], &t)) continue;
        if (!t.active || t.state > 1 || (t.flags & 0x6Au) != 0 || t.area >= 160) continue;
        const float distance = DistanceXZ(from, t.position);
        if (distance > AssistParameter(3)) continue;
        const float b = BearingBetween(from, t.position);
        float d = 0.0f;
        if (stickAngle == kAssistNoAngle) {
            d = AbsAngleDifference(facing, b);
            // Without a stick direction a candidate must lie near the view bearing or near the
            // actor's facing. With no view bearing, only the facing counts.
            const bool offView = !hasView || AbsAngleDifference(viewBearing, b) > AssistParameter(31) * f * kAssistDegrees;
            if (offView && d > AssistParameter(33) * f * kAssistDegrees) continue;
            // This limit from the facing applies even to candidates in view, and f does not scale
            // it.
            if (d > AssistParameter(34) * kAssistDegrees) continue;
        } else {
            d = AbsAngleDifference(stickAngle, b);
            if (d > AssistParameter(32) * f * kAssistDegrees) continue;
        }
        // Distance grows with the angle: at distance 10, a quarter turn off and parameter 28 at
        // 10, it counts as 10 * 1.5 = 15. One priority level outweighs 100000 units of distance,
        // and ten levels make up for an area state other than 1.
        const float score = (t.areaState == 1 ? 0.0f : 1000000.0f) +
                            distance * (AssistParameter(28) / 10.0f * d / kAssistPi + 1.0f) -
                            static_cast<float>(t.priority) * 100000.0f;
        if (best == kNoTarget || score < bestScore) {
            best = slots[i];
            bestScore = score;
        }
    }
    return best;
}

void CVeskPlayerCommandState::UpdateNoAssistArea(std::uint32_t actorIndex, float /*facing*/) {
    if (!IsAssistOn() || actorIndex > 315) return;
    m_inNoAssistArea = GetActionWorld().IsNoAssistArea(GetActorPosition(static_cast<std::int32_t>(actorIndex)));
}

bool CVeskPlayerCommandState::IsAssistFacingActive(std::uint32_t actorIndex) const {
    if (!IsAssistOn() || IsInBindPair(actorIndex) || TestActorActionAttr(static_cast<std::int32_t>(actorIndex), 94))
        return false;
    // A forced heading applies even in a no-assist area. Turning to the target also needs the
    // cooldown IssueCommand started.
    return m_forcedFacingPending || (!m_inNoAssistArea && m_commandCooldown.IsActive() && m_target != kNoTarget);
}

float CVeskPlayerCommandState::GetAssistFacing(std::uint32_t actorIndex, float stickAngle) {
    // The forced heading is handed out once; the next call goes back to the target or the stick.
    if (m_forcedFacingPending) {
        m_forcedFacingPending = false;
        return m_forcedFacing;
    }
    // The held target is measured against the stick here, so pushing far enough away from it lets
    // it go.
    if (m_target != kNoTarget && SelectTarget(actorIndex, true, stickAngle) == kNoTarget) m_target = kNoTarget;
    IActionWorld::SAssistTarget t;
    if (m_target == kNoTarget || !GetActionWorld().GetAssistTarget(m_target, &t)) return stickAngle;
    const Vector4& from = GetActorPosition(static_cast<std::int32_t>(actorIndex));
    Vector4 point = t.position;
    (void)GetActionWorld().PickNearestUnitPartPoint(m_target, from, AssistParameter(0), AssistParameter(21) / 10.0f,
                                                    &point);
    return BearingBetween(from, point);
}

bool CVeskPlayerCommandState::TurnTowardsNearest(std::uint32_t actorIndex, bool accepted, bool mode) {
    bool hasPoint = false;
    Vector4 point = {0.0f, 0.0f, 0.0f, 1.0f};
    float value = 0.0f;
    // A look request still in its window beats the navigation pick below.
    if (m_lookWindow.IsActive()) {
        point = m_lookPosition;
        value = m_lookValue;
        hasPoint = true;
    }
    if (accepted || !m_retargetWindow.IsActive()) {
        // The pick answers the point's own heading beside it: the probe turns the
        // unit by it as it does by a look request's value.
        std::uint8_t flag = 0;
        if (!hasPoint)
            hasPoint = GetActionWorld().PickNavPointFacingUnit(GetActionWorld().GetArmySlotOfUnit(actorIndex),
                                                               AssistParameter(2), &point, &value, &flag);
        // Restarted even when the pick found nothing, so without an accepted input the search is
        // not repeated every frame.
        m_retargetWindow.Restart(AssistParameter(13) / 100.0f);
    }
    if (!hasPoint) return false;
    // Uses up the look request, so one request turns the unit once.
    m_lookWindow.Stop();
    m_forcedFacing = GetActionWorld().ProbeHeading(GetActorPosition(static_cast<std::int32_t>(actorIndex)), point,
                                                   value, mode);
    m_forcedFacingPending = true;
    return true;
}

void CVeskPlayerCommandState::RequestLook(std::uint32_t unitSlot, const Vector4& position, float value) {
    CUnitKey key;
    const std::int32_t priority =
        GetActionWorld().GetArmyUnitKey(unitSlot, &key) ? GetActionWorld().GetAlgoFixPriority(key) : 0;
    // While a request waits, only a strictly higher priority replaces it: with 2 stored, another 2
    // is ignored and a 3 takes over. A unit without a key counts as 0.
    if (m_lookWindow.IsActive() && priority <= m_lookPriority) return;
    m_lookWindow.Restart(AssistParameter(12) / 100.0f);
    m_lookPosition = position;
    m_lookValue = value;
    m_lookPriority = priority;
}

void CVeskPlayerCommandState::ChooseFollowUp(const SAssistUnit& unit, const SAssistNode& node, bool alt,
                                             std::int32_t hold) {
    // One draw per node: later calls keep the chosen command, and only a node without one draws
    // again.
    if (node.nodeId == m_cachedNode && m_cachedCommand != -1) return;
    m_cachedNode = node.nodeId;
    m_cachedCommand = -1;
    const CAutoAttackData* row = FindAutoAttack(static_cast<std::int32_t>(unit.motionSet), node.command);
    if (row == nullptr) return;
    std::int32_t sums[8];
    std::int32_t total = 0;
    for (std::uint32_t i = 0; i < 8; ++i) {
        // Marks an unavailable entry; the draw is never negative, so -1 cannot be picked. Weights
        // 20, unavailable, 30 give sums 20, -1, 50, and a draw of 20 lands on the third.
        sums[i] = -1;
        const std::int32_t next = row->followUps[i];
        if (next < 0) continue;
        const CAutoAttackData* nextRow = FindAutoAttack(static_cast<std::int32_t>(unit.motionSet), next);
        const std::int32_t skill = nextRow != nullptr ? nextRow->skillId : 250;
        std::int32_t weight = 0;
        bool special = false;
        // Passing false for cancel means a follow-up skill needs its full MP cost even in a cancel
        // window.
        if (!Available(next, skill, unit, alt, hold, false, &weight, &special)) continue;
        total += weight;
        sums[i] = total;
    }
    if (total <= 0) return;
    const std::int32_t draw = static_cast<std::int32_t>(RandomInt(total));
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (sums[i] > draw) {
            m_cachedCommand = row->followUps[i];
            return;
        }
    }
}

std::int32_t CVeskPlayerCommandState::PickCandidate(const SAssistNode& node, const std::int32_t* candidates,
                                                    const std::int32_t* weights, std::uint32_t count,
                                                    std::int32_t hold, std::uint32_t motionSet) const {
    // Refuses a second command in the same node while the issued branch is still a candidate.
    // Exempt is a command whose row lists itself as first follow-up and 60 or above as second.
    if (node.nodeId == m_issuedNode) {
        const CAutoAttackData* row =
            node.command >= 0 && node.command < 60 ? FindAutoAttack(static_cast<std::int32_t>(motionSet), node.command)
                                                   : nullptr;
        const bool chained = row != nullptr && row->followUps[0] == node.command && row->followUps[1] >= 60;
        if (!chained) {
            for (std::uint32_t c = 0; c < count; ++c)
                if (node.branches[candidates[c]].branchId == m_issuedBranch) return -1;
        }
    }
    // The cached follow-up is binding: if no candidate leads to it, nothing is issued and no draw
    // replaces it.
    if (m_cachedCommand != -1) {
        for (std::uint32_t c = 0; c < count; ++c)
            if (node.branches[candidates[c]].targetCommand == m_cachedCommand) return candidates[c];
        return -1;
    }
    // Needs at least one candidate, which the caller checks.
    const std::int32_t total = weights[count - 1];
    if (total <= 0) {
        // When all weights are zero a press issues nothing, while a hold picks evenly among the
        // candidates.
        if (hold < 0) return -1;
        return candidates[RandomInt(static_cast<std::int32_t>(count))];
    }
    const std::int32_t draw = static_cast<std::int32_t>(RandomInt(total));
    for (std::uint32_t c = 0; c < count; ++c)
        if (weights[c] > draw) return candidates[c];
    return -1;
}

std::uint64_t CVeskPlayerCommandState::IssueCommand(const SAssistBranch& branch, const SAssistUnit& unit,
                                                    std::int32_t nodeId) {
    const std::int32_t command = branch.targetCommand;
    const CAutoAttackData* row =
        command < 60 ? FindAutoAttack(static_cast<std::int32_t>(unit.motionSet), command) : nullptr;
    // Also runs when no button goes out: Update reopens a closed node only if m_issuedNode was
    // recorded.
    auto remember = [&]() {
        m_issuedNode = nodeId;
        m_issuedBranch = branch.branchId;
        m_lastCommand = command;
    };
    if (m_nodeClosed) {
        remember();
        return 0;
    }
    // Chance that the command goes through: at 30, draws 0 to 29 pass and 30 to 99 close the node
    // until the actor leaves it. Without a row it is 100 and cannot fail.
    const std::int32_t chance = row != nullptr ? row->latchPercent : 100;
    if (static_cast<std::int32_t>(RandomInt(100)) >= chance) {
        m_nodeClosed = true;
        remember();
        return 0;
    }
    std::uint64_t output = 0;
    for (std::uint32_t s = 0; s < 2; ++s) {
        const std::uint8_t button = branch.buttons[s];
        // Skips unused slots (0xFF) and keeps the held bit, 31 + button, within the 64-bit word.
        if (button > 30) continue;
        const std::uint8_t kind = branch.buttonKinds[s];
        // Sends the button as pressed and held at once: button 3 sets bits 3 and 34.
        if (kind == 0 || kind == 1 || kind == 13) output |= AssistBit(button) | AssistBit(31 + button);
    }
    for (const std::uint16_t code : branch.events) {
        if ((code == 66 || code == 69) && branch.targetSkill < 250) {
            GetActionWorld().RequestSkill(unit.actorIndex, branch.targetSkill, code == 69);
            // Requesting a skill fills the gauge again; the value is written after Restart because
            // that zeroes it.
            m_comboGauge.Restart(-1.0f);
            m_comboGauge.entry.elapsedSeconds = AssistParameter(6) / 10.0f;
        } else if (code == 116) {
            output |= AssistBit(0) | AssistBit(31);
        } else if (code == 115) {
            output |= AssistBit(1) | AssistBit(32);
        }
    }
    remember();
    if (row != nullptr && row->byte26 != 0) {
        SRecast* slot = nullptr;
        for (SRecast& r : m_recast)
            if (!r.timer.IsActive()) {
                slot = &r;
                break;
            }
        if (slot == nullptr) {
            // With no free slot, the entry that has run longest is replaced: of 2, 7 and 4 seconds
            // elapsed, the 7. Its command loses its recast block early.
            slot = &m_recast[0];
            for (SRecast& r : m_recast)
                if (r.timer.Elapsed() > slot->timer.Elapsed()) slot = &r;
        }
        slot->command = command;
        slot->timer.Restart(static_cast<float>(row->byte26));
    }
    // Commands 40 to 54 block every skill in Available for this time, not just their own.
    if (command >= 40 && command <= 54) m_skillLock.Restart(AssistParameter(9) / 10.0f);
    // Keeps the unit turning to its target while it runs; 45 hundredths give 0.45 seconds.
    if (command >= 0 && command < 60 && row != nullptr)
        m_commandCooldown.Restart(static_cast<float>(row->timeHundredths) * 0.01f);
    return output;
}
