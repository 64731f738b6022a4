// The descent of a think: the exit tests of the current state, then a node, a leaf and
// an action whose conditions hold.
#include "game/battle/ai/behaviour/AlgThinker.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/FieldQueries.h"
#include "game/battle/UnitTypes.h"
#include "game/battle/ai/actions/AlgActionTables.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/behaviour/AlgBehaviourFile.h"
#include "game/battle/ai/behaviour/AlgTreeFields.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/data/ConditionFixData.h"
#include "game/data/SkillFixData.h"

#include <cmath>

using namespace algtree;

namespace {

// A file's tree may nest deeper than any tree a designer writes; the descent follows at
// most this many levels below the node it starts from, so the worker's stack stays small.
constexpr std::int32_t kMaxDescent = 32;

// A mask of 0 or 1 asks for nothing; from 2 up a single shared bit is enough. With required 6,
// matched 4 passes and matched 1 fails.
bool SharesRequiredEvents(const std::uint8_t* entry, std::uint32_t matched) {
    const std::uint32_t required = RequiredEvents(entry);
    return required < 2 || (required & matched) != 0;
}

// A player-side army only plans skills its unit has set on its four rows of three.
bool IsOnSkillPanel(std::uint32_t slot, std::int32_t skill) {
    const IBattleServices& services = GetBattleServices();
    for (std::int32_t row = 0; row < 4; ++row) {
        for (std::int32_t column = 0; column < 3; ++column) {
            if (services.GetSkillPanelValue(slot, row, column) == skill) return true;
        }
    }
    return false;
}

// A condition-giving skill is not planned when it cannot take: record flag 0x10 spares
// the player's own unit a condition it already carries, flag 0x40 spares a target fully
// resistant to it while the army attacks on its own (command mode 1).
bool IsConditionWasted(const CAlgArmy& army, const CSkillFixData& skill, std::uint8_t recordFlags) {
    // Records with neither flag, and skills of another kind than 0, leave here before any
    // condition data is looked up.
    if ((recordFlags & 0x50u) == 0 || skill.kind != 0) return false;
    // Narrowing to signed 16 bits turns a low half of 0xFFFF into -1, which the range test below
    // then rejects.
    const std::int32_t conditionId = static_cast<std::int16_t>(skill.actionOrBonusType);
    const CAllConditionData* conditions = CAllConditionData::GetInstance();
    if (conditions == nullptr || conditionId < 0 || conditionId >= 200) return false;
    const CConditionData* named = conditions->GetById(conditionId);
    const CConditionData* condition = named != nullptr ? named->Resolve(nullptr, nullptr) : nullptr;
    // A condition that cannot be resolved counts as not wasted, so missing data leaves the skill
    // open to planning.
    if (condition == nullptr || condition->typeId >= 100) return false;
    const std::int32_t type = condition->typeId;
    if ((recordFlags & 0x10u) != 0) {
        const CArmyConditionMgr* active = CArmyConditionMgr::GetInstance();
        const CArmy* player = alg::UnitAt(GetPlayer0UnitSlot());
        if (active != nullptr && player != nullptr && active->FindConditionData(player, type) != nullptr) return true;
    }
    if ((recordFlags & 0x40u) != 0 && army.GetGroupLeaderCommand() == 1) {
        const CAllConditionTypeData* types = CAllConditionTypeData::GetInstance();
        const CConditionTypeData* record = types != nullptr ? types->GetById(type) : nullptr;
        const CArmy* target = alg::UnitAt(army.GetGroupLeaderTarget());
        // This is the last test, so a missing record or target ends it with the skill still
        // allowed.
        if (record == nullptr || target == nullptr || record->resistIndex > 11) return false;
        if (record->resistMode != 1 && record->resistMode != 2) return false;
        const std::int32_t resistance = target->GetResistance(record->resistIndex);
        // Only a resistance of exactly 100 drops the skill; at 99 it may still be planned.
        if (resistance == 100) return true;
    }
    return false;
}

// -1 none, 1 and 2 for characters 11 and 7, else the unit type's.
std::int32_t UnitCategory(const CArmy* unit) {
    // The family ids are tested before the unit type and win over it; a family unit with another
    // id falls through to its type. A result of -1 makes SelectLeaf skip the category mask.
    if (unit == nullptr) return -1;
    if (unit->IsFamily()) {
        const auto id = static_cast<std::int16_t>(unit->GetKey().id);
        if (id == 11) return 1;
        if (id == 7) return 2;
    }
    const auto* type = dynamic_cast<const CBattleUnitType*>(unit->GetUnitType());
    return type != nullptr ? type->GetMotionCategory() : -1;
}

} // namespace

// An entry holds the conditions for going to a node, and the node's own record, found through the
// entry's child index, holds the children and leaves to go on to. Callers must keep the two apart,
// since both are plain byte pointers.
const std::uint8_t* CAlgThinker::NodeRecordOf(const std::uint8_t* nodeEntry) const {
    return m_file->GetNode(CAlgBehaviourFile::ChildIndex(nodeEntry));
}

const std::uint8_t* CAlgThinker::ListOf(const std::uint8_t* leaf) const { return m_file->GetActionList(LeafList(leaf)); }

// The index must lie between 0 and ListActionCount - 1, as nothing is checked here.
// CheckActionExit tests the range first, and the loops over a list are bounded by its count.
const std::uint8_t* CAlgThinker::ActionEntry(const std::uint8_t* list, std::int32_t index) {
    return list + CAlgBehaviourFile::kListHeadBytes + CAlgBehaviourFile::kActionBytes * static_cast<std::uint32_t>(index);
}

const std::uint8_t* CAlgThinker::RecordOf(const std::uint8_t* actionEntry) const {
    return m_file->GetRecord(ActionRecordIndex(actionEntry));
}

// Without an AI manager no side is held, so side-hold marks on nodes and lists then bar nothing.
bool CAlgThinker::IsSideHeld() const {
    const CAlgManager* ai = GetAlgManager();
    return ai != nullptr && ai->m_director.IsSideHeld(m_army->GetUnitSlot());
}

// A child entry's enter or exit list, ANDed with the same list of the first entry of
// the child's node record when the entry asks for extended conditions.
bool CAlgThinker::EnterOk(const std::uint8_t* entry, bool exitList) {
    // The link bytes come from the outer entry and are used for both evaluations below, also when
    // the second list belongs to the child's first entry.
    const std::uint8_t* links = exitList ? ExitLinks(entry) : EnterLinks(entry);
    if (!EvaluateAlgoConditions(this, exitList ? ExitList(entry) : EnterList(entry), links, 4)) return false;
    if ((EntryFlags(entry) & 2u) == 0) return true;
    const std::uint8_t* child = NodeRecordOf(entry);
    // A node without child entries has no first entry to read, so the entry's own conditions
    // decide alone.
    if (CAlgBehaviourFile::ChildCount(child) == 0) return true;
    const std::uint8_t* first = CAlgBehaviourFile::Entry(child, 0);
    return EvaluateAlgoConditions(this, exitList ? ExitList(first) : EnterList(first), links, 4);
}

// Events come before conditions. A match reports its kind and fills m_matchedEvents, which the
// descent later in the same think compares with the events that entries require. Without a match
// the kind is set back to -1 and the exit list decides.
bool CAlgThinker::CheckNodeExit(const std::uint8_t* nodeEntry, std::int32_t* kind) {
    if (MatchNodeEvents(Events(nodeEntry), m_army->m_eventFlags, kind, &m_matchedEvents)) return true;
    *kind = -1;
    return EnterOk(nodeEntry, true);
}

bool CAlgThinker::CheckLeafExit(const std::uint8_t* leaf, std::int32_t* kind) {
    if (MatchEvents(Events(leaf), m_army->m_eventFlags, EntryFlags(leaf), kind, &m_matchedEvents)) return true;
    *kind = -1;
    // Both requests must be set to end the leaf; one alone leaves the decision to the exit list.
    if (m_army->m_requests[0] != 0 && m_army->m_requests[1] != 0) return true;
    return EvaluateAlgoConditions(this, ExitList(leaf), ExitLinks(leaf), 4);
}

// A running action ends on the events of its leaf, on its time limit, on both requests being set
// or on its own stop list, tested in that order. The leaf's exit list is not consulted while an
// action runs.
bool CAlgThinker::CheckActionExit(const std::uint8_t* leaf, std::int32_t action, std::int32_t* kind) {
    if (MatchEvents(Events(leaf), m_army->m_eventFlags, EntryFlags(leaf), kind, &m_matchedEvents)) return true;
    *kind = -1;
    const std::uint8_t* list = ListOf(leaf);
    // An index outside the list counts as a finished action. The test has to stand before
    // ActionEntry, which would otherwise point past the list.
    if (action < 0 || action >= ListActionCount(list)) return true;
    const std::uint8_t* entry = ActionEntry(list, action);
    const std::uint8_t* record = RecordOf(entry);
    const std::uint16_t seconds = RecordTimeLimit(record);
    // A record limit of 0 means that the record sets none, and the general limit from
    // AlgParam(130) applies instead.
    const float limit = seconds != 0 ? static_cast<float>(seconds) : static_cast<float>(AlgParam(130));
    if (m_army->m_elapsed >= limit) {
        // Running out of time also raises the second request, unless record flag 4 lets the action
        // end without it.
        if ((RecordFlags(record) & 4u) == 0) m_army->m_requests[1] = 1;
        return true;
    }
    if (m_army->m_requests[0] != 0 && m_army->m_requests[1] != 0) return true;
    return EvaluateAlgoConditions(this, StopList(entry), StopLinks(entry), 4);
}

// The leaf is cleared before the search, so a caller that gets an entry back with a null leaf
// knows that the leaf is still to be chosen.
const std::uint8_t* CAlgThinker::SelectChild(const std::uint8_t* node, const std::uint8_t** leaf) {
    *leaf = nullptr;
    return SelectChildEntry(node, leaf, 0);
}

// Searches depth first in file order, so earlier siblings take precedence. An entry that passes is
// first searched for a deeper one; if none fits below it, the entry itself is the result. The
// returned entry is thus the deepest on the first branch that works, not the first one that
// passed.
const std::uint8_t* CAlgThinker::SelectChildEntry(const std::uint8_t* node, const std::uint8_t** leaf, std::int32_t depth) {
    const std::uint32_t children = CAlgBehaviourFile::ChildCount(node);
    for (std::uint32_t e = 0; e < children; ++e) {
        const std::uint8_t* entry = CAlgBehaviourFile::Entry(node, e);
        if (!SharesRequiredEvents(entry, m_matchedEvents)) continue;
        const std::uint8_t* child = NodeRecordOf(entry);
        bool cooling = false;
        // A cooldown blocks the entry whose address it holds, and a used value of -1 takes it out
        // of the comparison. Two entries that lead to the same node therefore cool down
        // separately.
        for (const CAlgArmy::SCooldown& c : m_army->m_cooldowns) cooling = cooling || (c.used != -1 && c.record == entry);
        if (cooling || (NodeSideHold(child) != 0 && IsSideHeld())) continue;
        if (!EnterOk(entry, false)) continue;
        // At the limit the search goes no deeper, but the entry reached is still judged on its own
        // and can be returned.
        if (depth < kMaxDescent) {
            const std::uint8_t* deeper = SelectChildEntry(child, leaf, depth + 1);
            if (deeper != nullptr) return deeper;
        }
        // Entry flag 1 makes a leaf mandatory: if the node offers none now, the search moves on to
        // the next sibling. Without the flag the entry is returned with a null leaf, and Decide
        // looks for one after entering the node.
        if ((EntryFlags(entry) & 1u) != 0) {
            const std::uint8_t* chosen = SelectLeaf(child);
            if (chosen == nullptr) continue;
            *leaf = chosen;
        }
        return entry;
    }
    return nullptr;
}

// The first leaf in file order that passes all tests wins, so the order in the file is the
// priority. The enter conditions are evaluated last, for leaves that passed the tests of level,
// cost and approach.
const std::uint8_t* CAlgThinker::SelectLeaf(const std::uint8_t* node) {
    const std::uint32_t children = CAlgBehaviourFile::ChildCount(node), leaves = CAlgBehaviourFile::LeafCount(node);
    const std::int32_t category = UnitCategory(alg::UnitAt(m_army->GetUnitSlot()));
    // Leaves lie behind the children in the same entry table. With 3 children and 2 leaves they
    // are entries 3 and 4.
    for (std::uint32_t e = children; e < children + leaves; ++e) {
        const std::uint8_t* leaf = CAlgBehaviourFile::Entry(node, e);
        if (!SharesRequiredEvents(leaf, m_matchedEvents)) continue;
        const std::uint8_t* list = ListOf(leaf);
        const std::int16_t redirect = ListCooldownList(list);
        // A list may name another list whose cooldown it shares; -1 keeps it on its own. Lists
        // that name the same one are blocked together.
        const std::int32_t keyList = redirect == -1 ? LeafList(leaf) : redirect;
        if (m_army->IsOnCooldown(m_file->GetListCooldown(keyList))) continue;
        if (ListSideHold(list) != 0 && IsSideHeld()) continue;
        // Bit n of the mask bars category n, so a mask of 0x000A bars categories 1 and 3. The
        // range test keeps the shift inside the 16 bits and lets units without a category pass.
        if (category >= 0 && category < 16 && (ListExcludedCategories(list) >> category & 1u) != 0) continue;
        if (ListMinimumLevel(list) > m_army->m_aiLevel) continue;
        if (!CostTest(list) || !ApproachTest(list)) continue;
        if (!EvaluateAlgoConditions(this, EnterList(leaf), EnterLinks(leaf), 4)) continue;
        return leaf;
    }
    return nullptr;
}

// A player-side army takes a leaf only when every skill of the list is on its unit's
// panel and can take, and its unit can pay the dearest chain the list may run in a row.
bool CAlgThinker::CostTest(const std::uint8_t* list) {
    // Armies without flag 2 pass at once; neither panel nor cost limits them.
    if (!m_army->HasFlag(2)) return true;
    const std::uint32_t slot = m_army->GetUnitSlot();
    const CArmy* unit = alg::UnitAt(slot);
    if (unit == nullptr) return false;
    const CAllSkillFixData* skills = CAllSkillFixData::GetInstance();
    std::int64_t chain = 0, requirement = 0;
    bool againstCurrent = false;
    const std::uint16_t count = ListActionCount(list);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = ActionEntry(list, i);
        const std::uint8_t* record = RecordOf(entry);
        // The skill code is remapped for the unit in this slot first, so panel, data and cost all
        // refer to the skill that results.
        const std::int32_t skill = RemapFamilyActionCode(slot, RecordSkill(record));
        std::int64_t cost = 0;
        // A code outside 0 to 249, or one without data, skips the panel and condition tests and
        // adds no cost.
        const CSkillFixData* data = skills != nullptr && skill >= 0 && skill < 250 ? skills->GetById(skill) : nullptr;
        if (data != nullptr) {
            // One unusable skill rejects the whole list, even if it stands in a late action.
            if (!IsOnSkillPanel(slot, skill) || IsConditionWasted(*m_army, *data, RecordFlags(record))) return false;
            if (RecordRequestKind(record) != -1) cost = data->GetMpCost();
        }
        if ((RecordFlags(record) & 0x20u) != 0) againstCurrent = true;
        // Action flag 1 ties an action to the one before, so its cost is added; an action without
        // it starts a new chain. Costs of 10, 5 tied and 12 untied give chains of 10, 15 and 12,
        // and the requirement is 15.
        chain = (ActionFlags(entry) & 1u) != 0 ? chain + cost : cost;
        if (chain > requirement) requirement = chain;
    }
    // A list that costs nothing passes before condition 5 is looked at; that condition bars just
    // the lists that need MP.
    if (requirement == 0) return true;
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    if (conditions != nullptr && conditions->HasCondition(unit, 5)) return false;
    // One record with flag 0x20 anywhere in the list is enough to measure the whole list against
    // the unit's current MP instead of its budget.
    const std::int64_t available = againstCurrent ? unit->GetMp() : GetUnitMpBudget(slot, true);
    return available >= requirement;
}

// A player-side army does not close in on its target across the player's view: not
// from just in front of the player, nor toward points the player is heading for.
bool CAlgThinker::ApproachTest(const std::uint8_t* list) {
    const std::uint8_t flags = ListFlags(list);
    // The tests for flags 0x20 and 0x40 stand before the player-side test, so they hold for armies
    // of either side.
    if ((flags & 0x20u) != 0 && m_army->IsGroupFollower()) return false;
    if ((flags & 0x40u) != 0 && !m_army->HasFlag(19)) return false;
    if (!m_army->HasFlag(2) || (flags & 0x10u) == 0 || m_army->IsUnitPlayerControlled()) return true;
    const std::uint32_t target = m_army->GetGroupLeaderTarget();
    if (target == CAlgArmy::kNoSlot) return true;
    const CAlgArmy* player = alg::ArmyAt(GetPlayer0UnitSlot());
    const CAlgArmy* targetArmy = alg::ArmyAt(target);
    // Without a running player or target army the view cannot be judged, and the list is refused.
    // Having no target at all passes, one line earlier.
    if (player == nullptr || targetArmy == nullptr || !player->IsRunning() || !targetArmy->IsRunning()) return false;
    const Vector4& p = *player->GetPosition();
    const Vector4& own = *m_army->GetPosition();
    const float d = player->GetDirection();
    const float dx = own.x - p.x, dz = own.z - p.z;
    // The squared distance is compared with 1000 squared, which saves a root. The list is refused
    // if the army stands within 1000 of the player and within 45 degrees of the direction the
    // player faces.
    if (dx * dx + dz * dz <= 1000000.0f && alg::AbsAngleDifference(d, alg::GetYawTo(p, own)) <= 0.7853982f) return false;
    const float bearing = alg::GetYawTo(own, *targetArmy->GetPosition());
    // The three points lie 0, 500 and 1000 ahead of the player, so the first is the player's own
    // position. The target must lie more than 90 degrees away from the way to each of them, or the
    // list is refused.
    for (std::int32_t k = 0; k < 3; ++k) {
        Vector4 point = {p.x + std::sin(d) * 500.0f * static_cast<float>(k), p.y, p.z + std::cos(d) * 500.0f * static_cast<float>(k), 1.0f};
        ClampToBattleField(&point);
        if (alg::AbsAngleDifference(alg::GetYawTo(own, point), bearing) <= 1.5707964f) return false;
    }
    return true;
}

// A tied action cannot open a leaf, since it continues one before it; such entries are skipped
// whatever their conditions say. A result of -1 means that nothing can start now.
std::int32_t CAlgThinker::FirstAction(const std::uint8_t* list) {
    const std::uint16_t count = ListActionCount(list);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = ActionEntry(list, i);
        if ((ActionFlags(entry) & 1u) != 0) continue;
        if (EvaluateAlgoConditions(this, StartList(entry), StartLinks(entry), 4)) return i;
    }
    return -1;
}

// Goes on behind the current action without wrapping round: after action 2 the search begins at 3,
// and -1 means the rest of the list offers nothing. Tied actions are allowed here, except when the
// search starts from the top with no current action, where the rule of FirstAction holds.
std::int32_t CAlgThinker::NextAction(const std::uint8_t* list, std::int32_t current) {
    const std::int32_t start = current < 0 ? 0 : current + 1;
    const std::uint16_t count = ListActionCount(list);
    for (std::int32_t i = start; i < count; ++i) {
        const std::uint8_t* entry = ActionEntry(list, i);
        if (start == 0 && (ActionFlags(entry) & 1u) != 0) continue;
        if (EvaluateAlgoConditions(this, StartList(entry), StartLinks(entry), 4)) return i;
    }
    return -1;
}

// One think works on a local copy of the state in three steps: test the exit of whatever is
// current, fill in a missing node or leaf, then start or update an action. Each step reads the
// state the one before left, so their order matters.
void CAlgThinker::Decide() {
    SAlgProgramState state = Load();
    std::int32_t kind = -1;
    // Just one exit test runs, chosen by how far the state has got: node only, leaf without
    // action, or running action. With no node at all there is nothing to leave.
    if (state.node != nullptr && state.leaf == nullptr) {
        if (CheckNodeExit(state.node, &kind)) Transition(&state, 0, kind);
    } else if (state.leaf != nullptr && state.action < 0) {
        if (CheckLeafExit(state.leaf, &kind)) Transition(&state, 0, kind);
    } else if (state.leaf != nullptr) {
        if (CheckActionExit(state.leaf, state.action, &kind)) Transition(&state, 0, kind);
    }
    if (state.node == nullptr || state.leaf == nullptr) {
        // The descent resumes below the current node, and starts at node 0 if there is none. A
        // state that has a node but no leaf can therefore sink deeper from one think to the next.
        const std::uint8_t* from = state.node != nullptr ? NodeRecordOf(state.node) : m_file->GetNode(0);
        const std::uint8_t* leaf = nullptr;
        const std::uint8_t* child = SelectChild(from, &leaf);
        if (child != nullptr) {
            // The new child replaces the whole state, so no leaf or action of the former node
            // survives into it.
            state = {child, nullptr, -1};
            EnterNode(child, false);
            if (leaf != nullptr) {
                EnterLeaf(leaf, false);
                state.leaf = leaf;
            }
        }
        // The conditions evaluated in the leaf search below are handed this thinker and not the
        // local copy, so the new node is stored first.
        Store(state);
        // Reached when the chosen entry did not demand a leaf, or when no child passed and the
        // current node still lacks one.
        if (state.node != nullptr && state.leaf == nullptr) {
            state.leaf = SelectLeaf(NodeRecordOf(state.node));
            if (state.leaf != nullptr) EnterLeaf(state.leaf, false);
            Store(state);
        }
    }
    if (state.leaf == nullptr) {
        state.action = -1;
    } else if (state.action < 0) {
        // If no action can start, the state keeps its leaf with action -1, and the next think
        // tests the leaf's exit before trying again.
        state.action = FirstAction(ListOf(state.leaf));
        if (state.action >= 0) {
            BeginAction(state.action, state.leaf);
            StartAction(state.action, state.leaf);
        }
    } else {
        // An action already in the state gets its update commands; one begun in the branch above
        // waits for a later think.
        RunActionCommands(state.action, state.leaf, &DispatchUpdateCommand);
    }
    Store(state);
}
