/*
 * Evaluates condition trees in place over the words of a paragraph file. EvaluateEventCondition
 * gathers the manager, its state, the environment and the player count once, then EvaluateNode
 * walks the groups and hands leaves to the predicates. Tests on the paragraphs' own state are
 * answered first, and other codes fall through to the battle world. A predicate whose service is
 * missing does not hold. Evaluation and FindConditionCode trust the word counts in the tree, so
 * CheckConditionTree has to accept file data before either walks it.
 */
#include "game/battle/scene/ParagraphConditions.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/scene/GimmickPack.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "game/data/RewardManager.h"
#include "game/data/UnitType.h"

#include <cmath>

namespace {

// Doubles as the exclusive upper bound for slots: code here tests slot < kNone before it looks a
// unit up.
constexpr std::uint32_t kNone = CParagraphManager::kNoUnit;
constexpr std::uint64_t kBlockedMask = 0x6A; // bits 1, 3, 5, 6

// The unit's flag word with the what-if defeat of the objective query laid over it.
std::uint64_t EventFlags(const CArmy& army) {
    std::uint64_t flags = army.GetFlags();
    const CParagraphManager* manager = CParagraphManager::GetInstance();
    // Only the local copy gains bit 6, so predicates see the unit as defeated while its stored
    // flags stay as they are. Predicates have to read flags through here, not from the unit, or
    // the objective query would miss its own assumption.
    if (manager != nullptr && manager->IsWhatIfDefeated(army.GetSlot())) flags |= 1ull << 6;
    return flags;
}

bool IsActiveFree(const CArmy& army) {
    const std::uint64_t f = EventFlags(army);
    return (f & 1u) != 0 && (f & kBlockedMask) == 0;
}

bool IsActiveOnSide(const CArmy& army) { return (EventFlags(army) & 1u) != 0 && army.IsOnSide(); }

std::uint32_t PlayerCount() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    return players != nullptr ? players->GetPlayerCount() : 0;
}

// The side opposite player 0's; -1 without a player manager.
std::int32_t EnemySide() {
    const CPlayerManager* players = CPlayerManager::GetInstance();
    if (players == nullptr) return -1;
    const std::int32_t side = players->GetSideIndex(0);
    // A side index other than 0 or 1 has no opposite and also gives -1, which callers test with >=
    // 0.
    return side == 0 ? 1 : side == 1 ? 0 : -1;
}

// Bit 0 is not looked at here. Bits 1 and 6, or any of the second flags 0x1110, take a unit out of
// the enemy count.
bool IsCountable(const CArmy& army) {
    return (EventFlags(army) & ((1ull << 1) | (1ull << 6))) == 0 && (army.GetSecondFlags() & 0x1110u) == 0;
}

std::uint32_t CountEnemyCountable() {
    const CBattle* battle = CBattle::GetInstance();
    const std::int32_t side = EnemySide();
    // Zero here can mean an unknown side as well as an empty one, which is why the callers test
    // EnemySide() themselves.
    if (battle == nullptr || side < 0) return 0;
    std::uint32_t count = 0;
    const S_BATTLE_SIDE* record = battle->GetSide(static_cast<std::uint32_t>(side));
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(record->units.GetCount()); ++i) {
        const CArmy* army = battle->GetArmyOrNull(record->units.Get(i));
        if (army != nullptr && IsCountable(*army)) ++count;
    }
    return count;
}

bool AnySpawnGroupRunning() {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return false;
    for (std::uint32_t i = 0; i < CBattle::kWaveCount; ++i)
        if (battle->GetWave(i)->IsRunning()) return true;
    return false;
}

// Hit points as the predicates see them; false when there is nothing to measure.
std::int32_t EventHp(const CArmy& army) {
    // The order matters: a unit with both bit 6 and bit 1 measures 0, because the defeat-like bits
    // win over the bit that counts as full hit points.
    const std::uint64_t f = EventFlags(army);
    if ((f & ((1ull << 6) | (1ull << 5) | (1ull << 3))) != 0) return 0;
    if ((f & (1ull << 1)) != 0) return army.GetMaxHp();
    return army.GetHp();
}

// Height is left out: two units at the same x and z are 0 apart whatever their y.
float PlaneDistance(const CArmy& a, const CArmy& b) {
    const float dx = a.GetPosition().x - b.GetPosition().x;
    const float dz = a.GetPosition().z - b.GetPosition().z;
    return std::sqrt(dx * dx + dz * dz);
}

std::int32_t Hundreds(float distance) {
    // Written as a negated comparison so that NaN takes this branch too, and the float-to-int cast
    // below only sees values that fit. Example: 1234.5 gives 12, and 3.0e9 gives 21474836.
    if (!(distance < 2.0e9f)) return 2147483647 / 100;
    return static_cast<std::int32_t>(distance) / 100;
}

// (a1 x 60 + a2) x scale in 64 bits, clamped to 32.
std::int32_t MinutesSeconds(std::int32_t minutes, std::int32_t seconds, std::int32_t scale) {
    // The callers pass a scale of 1 or 60, for which the product fits 64 bits whatever the
    // operands. Example: 2 minutes 30 seconds at scale 60 is 150 x 60 = 9000 frames.
    const std::int64_t v = (static_cast<std::int64_t>(minutes) * 60 + seconds) * scale;
    return v > 2147483647 ? 2147483647 : v < -2147483647 - 1 ? -2147483647 - 1 : static_cast<std::int32_t>(v);
}

// Any nonzero operand means true, so 1 and 5 ask for the same thing.
bool FlagEquals(bool state, std::int32_t operand) { return state == (operand != 0); }

const CArmy* OperandArmy(std::int32_t operand) { return GetUnitOperandArmy(static_cast<std::uint32_t>(operand)); }

// What every node of one tree reads, fetched once for the tree.
struct SConditionContext {
    CParagraphManager* manager;
    const CParagraphState* state;
    const CBattleEnv* env;
    std::uint32_t players;
};

// The predicates over the battle world and its units, apart from the paragraphs' own
// state words below: most trees test counters, switches and ran paragraphs, which so
// stay a short call.
[[gnu::noinline]] bool EvaluateWorldPredicate(std::int32_t code, const std::int32_t* a, const SConditionContext& context) {
    const CBattleEnv* env = context.env;
    const CParagraphState* state = context.state;
    switch (code) {
    // Compared in frames, so an equality test holds on one exact countdown value; code 110 below
    // compares whole seconds. With a = {1, 30} this compares with 5400.
    case 90: return env != nullptr && CompareEventValue(env->GetCountdown(), MinutesSeconds(a[0], a[1], 60), a[2]);
    case 110:
        // The frame count is cut to whole seconds first: with a = {1, 30, 3} the test holds from
        // frame 5400 on, as 5400 / 60 = 90.
        return env != nullptr && CompareEventValue(static_cast<std::int32_t>(env->GetFrameCount() / 60), MinutesSeconds(a[0], a[1], 1), a[2]);
    case 170: return IsUnitInEventState(ResolveUnitOperand(static_cast<std::uint32_t>(a[0])), static_cast<std::uint32_t>(a[1]));
    case 180:
    case 185: {
        const CArmy* army = OperandArmy(a[0]);
        // Both hit point tests need an active unit on a side; an inactive one fails whatever the
        // operator, even "less than".
        if (army == nullptr || !IsActiveOnSide(*army)) return false;
        if (code == 185) return CompareEventValue(EventHp(*army), a[1], a[2]);
        const std::uint64_t f = EventFlags(*army);
        std::int32_t percent = 0;
        if ((f & ((1ull << 6) | (1ull << 5) | (1ull << 3))) != 0) {
            percent = 0;
        } else if ((f & (1ull << 1)) != 0) {
            percent = 100;
        } else {
            if (army->GetMaxHp() <= 0) return false;
            // Multiplied in 64 bits before dividing, so large hit points do not overflow. The
            // result is cut down: 999 of 1000 is 99 percent, and 100 means full.
            percent = static_cast<std::int32_t>(static_cast<std::int64_t>(army->GetHp()) * 100 / army->GetMaxHp());
        }
        return CompareEventValue(percent, a[1], a[2]);
    }
    case 230: {
        const CArmy* first = OperandArmy(a[0]);
        const CArmy* second = OperandArmy(a[1]);
        if (first == nullptr || second == nullptr || !IsActiveFree(*first) || !IsActiveFree(*second)) return false;
        // The operand counts hundreds of distance units, cut down. With operand 5 and operator 1
        // (<=), a distance of 599.9 still holds, as it gives 5.
        return CompareEventValue(Hundreds(PlaneDistance(*first, *second)), a[2], a[3]);
    }
    case 260: {
        const std::uint32_t killer = ResolveUnitOperand(static_cast<std::uint32_t>(a[0]));
        const CArmy* victim = OperandArmy(a[1]);
        // The killer is tested against kNone first, so an operand that names no unit cannot match
        // a victim whose recorded killer is that same value.
        return killer != kNone && victim != nullptr && victim->GetKillerSlot() == killer;
    }
    case 370: {
        const CGimmickPack* packs = CGimmickPack::GetInstance();
        // The cast to unsigned turns a negative index into a huge one, so a single comparison
        // rejects both ends of the range.
        return packs != nullptr && static_cast<std::uint32_t>(a[0]) < CGimmickPack::kPacks &&
               FlagEquals(packs->IsPackTriggered(static_cast<std::uint32_t>(a[0])), a[1]);
    }
    case 400: {
        const CRewardManager* rewards = CRewardManager::GetInstance();
        return rewards != nullptr && static_cast<std::uint32_t>(a[0]) < CRewardManager::kFlagCount &&
               FlagEquals(rewards->GetFlag(static_cast<std::uint32_t>(a[0])) != 0, a[1]);
    }
    // The enemy side is tested first because the count is also 0 when that side is unknown. A
    // spawn group still running keeps the condition from holding although no enemy stands at the
    // moment.
    case 500: return EnemySide() >= 0 && CountEnemyCountable() == 0 && !AnySpawnGroupRunning();
    case 570: return EnemySide() >= 0 && CompareEventValue(static_cast<std::int32_t>(CountEnemyCountable()), a[0], a[1]);
    case 580: {
        const CPlayerManager* players = CPlayerManager::GetInstance();
        if (players == nullptr) return false;
        const std::uint32_t defeats = players->GetDefeatCount(0);
        // Capped at 9999 before the comparison: with 12000 defeats, "== 9999" holds and "> 9999"
        // does not.
        return CompareEventValue(static_cast<std::int32_t>(defeats < 9999 ? defeats : 9999), a[0], a[1]);
    }
    case 800:
        return state != nullptr && static_cast<std::uint32_t>(a[0]) < CParagraphState::kValues && state->valueTable[a[0]] == a[1];
    case 900: return state != nullptr && state->infoViewedFlag != 0;
    case 10003: {
        const CPlayerManager* players = CPlayerManager::GetInstance();
        if (players == nullptr || static_cast<std::uint32_t>(a[0]) >= players->GetPlayerCount()) return false;
        const std::int32_t defeats = static_cast<std::int32_t>(players->GetDefeatCount(static_cast<std::uint32_t>(a[0])));
        // Both sides are cut to whole hundreds: 257 defeats against an operand of 250 compares 200
        // with 200, so equality holds.
        return CompareEventValue(defeats / 100 * 100, a[1] / 100 * 100, a[2]);
    }
    default:
        // The services these predicates read (spawn points, gimmicks, areas, items,
        // troops) are not part of this battle yet: they do not hold.
        return false;
    }
}

bool EvaluatePredicate(std::int32_t code, const std::int32_t* a, const SConditionContext& context) {
    const CParagraphState* state = context.state;
    switch (code) {
    case 0: return state != nullptr && FlagEquals(state->IsRan(a[0]), a[1]);
    // Timers count 60 to the second and are cut to whole seconds here, the unit MinutesSeconds
    // gives at scale 1.
    case 10:
        if (state == nullptr || static_cast<std::uint32_t>(a[0]) > 15) return false;
        return CompareEventValue(static_cast<std::int32_t>(state->timers[a[0]].value / 60), MinutesSeconds(a[1], a[2], 1), a[3]);
    case 20:
        if (state == nullptr || static_cast<std::uint32_t>(a[0]) > 15) return false;
        return CompareEventValue(static_cast<std::int32_t>(state->counters[a[0]].value), a[1], a[2]);
    case 30:
        if (state == nullptr || static_cast<std::uint32_t>(a[0]) > 31) return false;
        return FlagEquals(((state->switchBits >> a[0]) & 1u) != 0, a[1]);
    case 33:
        if (state == nullptr || static_cast<std::uint32_t>(a[0]) > 12) return false;
        return FlagEquals(((state->doneBits >> a[0]) & 1u) != 0, a[1]);
    // These codes hold by themselves. For 70 and 80 the effect lies in EvaluateLeaf, which raises
    // a manager flag when it meets them.
    case 40:
    case 60:
    case 70:
    case 80: return true;
    default: return EvaluateWorldPredicate(code, a, context);
    }
}

} // namespace

std::uint32_t ResolveUnitOperand(std::uint32_t operand) {
    std::uint32_t slot = operand;
    if (operand == 9999) {
        const CUnitTypeManager* types = CUnitTypeManager::GetInstance();
        // The type manager may be missing or answer a slot outside 0..3; both end as kNone.
        const std::int32_t party = types != nullptr ? types->GetControlledPartySlot(0) : -1;
        slot = party >= 0 && party <= 3 ? static_cast<std::uint32_t>(party) : kNone;
    } else if (operand == 9990 || operand == 9991) {
        // The scenario's named characters are not recorded by the battle yet.
        slot = kNone;
    }
    // The range test comes last, so it covers plain operands and the substituted ones alike. Slots
    // 4..9 are refused: operand 5 gives kNone, operand 10 gives 10.
    return slot <= 3 || (slot >= 10 && slot <= 63) ? slot : kNone;
}

// Null covers three cases at once: no battle, an operand that names no unit, and whatever slot the
// battle answers null for.
CArmy* GetUnitOperandArmy(std::uint32_t operand) {
    CBattle* battle = CBattle::GetInstance();
    const std::uint32_t slot = ResolveUnitOperand(operand);
    return battle != nullptr && slot < kNone ? battle->GetArmyOrNull(slot) : nullptr;
}

bool CompareEventValue(std::int32_t value, std::int32_t operand, std::int32_t op) {
    switch (op) {
    case 0: return value < operand;
    case 1: return value <= operand;
    case 2: return value == operand;
    case 3: return value >= operand;
    case 4: return value > operand;
    default: return false;
    }
}

bool IsUnitInEventState(std::uint32_t slot, std::uint32_t state) {
    CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || slot >= kNone || state > 5) return false;
    const std::uint64_t f = EventFlags(*battle->GetArmyOrNull(slot));
    // An inactive unit satisfies states 2, 4 and 5 together, so the states do not exclude one
    // another. The objective query's assumed defeat shows up in state 4, through bit 6 of
    // EventFlags.
    const bool active = (f & 1u) != 0;
    switch (state) {
    case 0: return active && (f & kBlockedMask) == 0;
    case 1: return (f & (1ull << 1)) != 0;
    case 2: return (f & (1ull << 3)) != 0 || !active;
    case 3: return (f & (1ull << 4)) != 0;
    case 4: return (f & (1ull << 6)) != 0 || !active;
    default: return !active;
    }
}

namespace {

// The negate flag and the player rule, applied to a node's mask.
inline std::uint32_t FinishMask(std::uint32_t mask, std::int32_t negate, std::uint32_t players) {
    // With two players a negated node holds only if it held for neither: 0 becomes 3 and stays,
    // while 1 becomes 2 and is dropped to 0. With one player bit 1 is cleared at the end, so 0
    // becomes 3 and then 1.
    if (negate != 0) {
        mask ^= 3u;
        if (players >= 2 && mask != 3u) mask = 0;
    }
    return players < 2 ? mask & ~2u : mask;
}

inline std::uint32_t EvaluateLeaf(const std::int32_t* node, const SConditionContext& context) {
    const std::int32_t code = node[0];
    // Predicates answer for both players at once; node + 2 skips the code and the negate flag, so
    // a[0] is the third word of the node.
    const std::uint32_t mask = EvaluatePredicate(code, node + 2, context) ? 3u : 0u;
    // The flag is raised whenever the leaf is reached, even if its negate word turns the mask to
    // 0. A leaf skipped by a group's early exit raises nothing.
    if ((code == 70 || code == 80) && context.manager != nullptr)
        context.manager->SetFlag(code == 70 ? CParagraphManager::kMarker70 : CParagraphManager::kMarker80, true);
    return FinishMask(mask, node[1], context.players);
}

// One node; a code that names no node answers the node itself and no mask.
const std::int32_t* EvaluateNode(const std::int32_t* node, const SConditionContext& context, std::uint32_t* result) {
    const std::int32_t code = node[0];
    const std::uint32_t words = GetConditionNodeWords(code);
    // *result is left alone here, so callers start it at 0 and an unknown code reads as not
    // holding.
    if (words == 0) return node;
    if (code != kConditionAllOf && code != kConditionAnyOf) {
        *result = EvaluateLeaf(node, context);
        return node + words;
    }
    const bool all = code == kConditionAllOf;
    // Each group starts from its neutral mask: an all-of without children gives 3 and an any-of
    // without children gives 0, before negation.
    std::uint32_t mask = all ? 3u : 0u;
    const std::int32_t* child = node + 4;
    const auto children = static_cast<std::uint32_t>(node[2]);
    for (std::uint32_t i = 0; i < children; ++i) {
        // A child that names no node keeps 0, which fails an all-of group and adds nothing to an
        // any-of group.
        std::uint32_t r = 0;
        const std::int32_t* after = child;
        const std::int32_t childCode = child[0];
        const std::uint32_t childWords = GetConditionNodeWords(childCode);
        if (childWords != 0 && childCode != kConditionAllOf && childCode != kConditionAnyOf) {
            r = EvaluateLeaf(child, context);
            after = child + childWords;
        } else if (childWords != 0) {
            after = EvaluateNode(child, context, &r);
        }
        if (all) {
            mask &= r;
            // Stopping early does not upset the walk, because the word after the group comes from
            // its stored length and not from the last child read.
            if (mask == 0) break;
        } else {
            mask |= r;
            if (mask != 0) break;
        }
        // A child that names no node would be read again by every child left: none
        // of them can answer, so the group ends here.
        if (after == child) break;
        child = after;
    }
    *result = FinishMask(mask, node[1], context.players);
    // Group layout: code, negate flag, child count, total words of the children, then the
    // children. A group whose children take 9 words is followed by the node at node + 13.
    return node + 4 + static_cast<std::uint32_t>(node[3]);
}

} // namespace

const std::int32_t* EvaluateEventCondition(const std::int32_t* node, std::uint32_t* result) {
    if (node == nullptr) {
        *result = 3;
        return nullptr;
    }
    CParagraphManager* manager = CParagraphManager::GetInstance();
    // The state pointer comes from the manager, so without a manager the counter, switch and timer
    // predicates fail instead of reading through null.
    const SConditionContext context{manager, manager != nullptr ? &manager->GetState() : nullptr, CBattleEnv::GetInstance(),
                                    PlayerCount()};
    return EvaluateNode(node, context, result);
}

// Unlike evaluation this has no early exit on a mask, so it also finds codes in branches that
// would be skipped at run time. *found is only ever set to true; the caller clears it.
const std::int32_t* FindConditionCode(const std::int32_t* node, std::int32_t code, bool* found) {
    if (node == nullptr) return nullptr;
    const std::uint32_t words = GetConditionNodeWords(node[0]);
    if (words == 0) return node;
    if (node[0] == code) *found = true;
    if (node[0] != kConditionAllOf && node[0] != kConditionAnyOf) return node + words;
    const std::int32_t* child = node + 4;
    const auto children = static_cast<std::uint32_t>(node[2]);
    for (std::uint32_t i = 0; i < children; ++i) {
        const std::int32_t* after = FindConditionCode(child, code, found);
        if (after == child) break;
        child = after;
    }
    return node + 4 + static_cast<std::uint32_t>(node[3]);
}

namespace {

// The node at word index at lies inside [at, end); answers the index after it.
bool CheckNode(const std::int32_t* words, std::uint32_t at, std::uint32_t end, std::uint32_t depth, std::uint32_t* after) {
    if (at >= end) return false;
    const std::uint32_t size = GetConditionNodeWords(words[at]);
    if (size == 0) {
        *after = at;
        return true;
    }
    // at is below end here, so end - at cannot wrap, and a node cut off by the end is refused.
    if (size > end - at) return false;
    if (words[at] != kConditionAllOf && words[at] != kConditionAnyOf) {
        *after = at + size;
        return true;
    }
    // The root has depth 0, so 32 groups inside one another pass and the 33rd is refused. This
    // bounds the recursion here and in the two walks that run later.
    if (depth >= kMaxConditionDepth) return false;
    const auto total = static_cast<std::uint32_t>(words[at + 3]);
    // A negative word total turns into a huge unsigned value and is refused here, before groupEnd
    // is computed from it.
    if (total > end - at - 4) return false;
    const std::uint32_t groupEnd = at + 4 + total;
    const auto children = static_cast<std::uint32_t>(words[at + 2]);
    std::uint32_t child = at + 4;
    for (std::uint32_t i = 0; i < children; ++i) {
        std::uint32_t next = 0;
        // A child past the group's end would be read outside the group.
        if (child >= groupEnd || !CheckNode(words, child, groupEnd, depth + 1, &next)) return false;
        // The child gave back its own position, the sign of an unknown code. The rest of the group
        // stays unchecked, which is enough because evaluation stops at the same child.
        if (next == child) break;
        child = next;
    }
    *after = groupEnd;
    return true;
}

} // namespace

bool CheckConditionTree(const std::int32_t* words, std::uint32_t wordCount, std::uint32_t start) {
    std::uint32_t after = 0;
    return CheckNode(words, start, wordCount, 0, &after);
}
