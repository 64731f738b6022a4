// Leaving and entering tree elements, and running an action's three commands.
#include "game/battle/ai/behaviour/AlgThinker.h"

#include "game/battle/AiUnitQueries.h"
#include "game/battle/ai/actions/AlgActionTables.h"
#include "game/battle/ai/behaviour/AlgBehaviourFile.h"
#include "game/battle/ai/behaviour/AlgTreeFields.h"

using namespace algtree;

namespace {

void Dispatch(const SAlgActionTable& table, const SAlgCommandCall& call) {
    const std::uint16_t code = algfile::U16(call.command);
    // A code past the table, like a null handler, makes the command do nothing.
    if (code >= kAlgActionCodes) return;
    if (AlgActionFn handler = table.entries[code]) handler(call);
}

// Request kinds 0..30 name their input bit; 31..34 name bits 0, 1, 3 and 16.
std::int32_t RequestBit(std::int32_t kind) {
    if (kind >= 0 && kind <= 30) return kind;
    switch (kind) {
    case 31: return 0;
    case 32: return 1;
    case 33: return 3;
    case 34: return 16;
    // Shares bit 4 with kind 4. BeginAction gets here for these two kinds only when record flag
    // bit 1 is clear.
    case 35: return 4;
    default: return -1;
    }
}

} // namespace

void DispatchStartCommand(const SAlgCommandCall& call) { Dispatch(AlgStartActionTable, call); }
void DispatchUpdateCommand(const SAlgCommandCall& call) { Dispatch(AlgUpdateActionTable, call); }
void DispatchEndCommand(const SAlgCommandCall& call) { Dispatch(AlgEndActionTable, call); }

// Transitions work on this copy; the army's own program fields change only at Store, while flags
// and requests are changed at once.
SAlgProgramState CAlgThinker::Load() const {
    return {static_cast<const std::uint8_t*>(m_army->m_programNode), static_cast<const std::uint8_t*>(m_army->m_programLeaf),
            m_army->m_programAction};
}

void CAlgThinker::Store(const SAlgProgramState& state) {
    m_army->m_programNode = state.node;
    m_army->m_programLeaf = state.leaf;
    m_army->m_programAction = state.action;
}

void CAlgThinker::ClearState(SAlgProgramState* state) {
    *state = SAlgProgramState{};
    // Flag 33 is what lets a player-controlled unit through Prepare, so a cleared state also ends
    // that permission.
    m_army->ClearFlag(33);
}

// Needs the action index still in place, as it selects the end commands. The caller then resets or
// replaces it.
void CAlgThinker::EndAction(SAlgProgramState* state) {
    m_army->ClearFlag(28);
    RunActionCommands(state->action, state->leaf, &DispatchEndCommand);
}

void CAlgThinker::EnterNode(const std::uint8_t* nodeEntry, bool /*reentry*/) {
    // Replaces the watched bits, it does not add to them. Stepping back from a leaf therefore has
    // to enter the node again to restore its mask.
    m_army->m_watchFlags = BuildEventMask(Events(nodeEntry));
}

void CAlgThinker::EnterLeaf(const std::uint8_t* leaf, bool reentry) {
    const std::uint8_t* list = ListOf(leaf);
    // Coming back from one of the leaf's own actions is a re-entry and must not start the cooldown
    // again.
    if (!reentry) {
        // The leaf's list (or the list standing for it) starts its cooldown.
        const std::int16_t redirect = ListCooldownList(list);
        m_army->StartCooldown(m_file->GetListCooldown(redirect == -1 ? LeafList(leaf) : redirect));
    }
    m_army->m_watchFlags = BuildEventMask(Events(leaf));
    std::uint8_t* requests = m_army->m_requests;
    if ((ListFlags(list) & 4u) != 0) {
        // Slot 2 tells a first entry from a repeat and is taken from the old slot 0, so it must be
        // set before slot 0 becomes 1. Starting from 0 it gives 1, on the next entry 0.
        requests[2] = requests[0] == 0 ? 1 : 0;
        requests[0] = 1;
        // Slot 1 survives a re-entry because Transition reads it together with slot 0 to see that
        // the sequence has ended.
        if (!reentry) requests[1] = 0;
    } else {
        requests[0] = requests[1] = 0;
    }
}

// Resets what belongs to a single action and asks for its input; the commands run later, in
// StartAction. The order matters, since a reset after the start commands could undo what they set.
void CAlgThinker::BeginAction(std::int32_t index, const std::uint8_t* leaf) {
    const std::uint8_t* list = ListOf(leaf);
    if (index < 0 || index >= ListActionCount(list)) return;
    const std::uint8_t* entry = ActionEntry(list, index);
    const std::uint8_t* record = RecordOf(entry);
    CAlgArmy& army = *m_army;
    ++m_actionsBegun;
    army.ClearFlag(13);
    army.ClearFlag(14);
    army.ClearFlag(15);
    army.m_facing = CAlgArmy::kNoAngle;
    army.m_facingLocked = 0;
    army.m_inputButtons = 0;
    army.m_elapsed = 0.0f;
    army.m_requests[4] = 0;
    const std::int32_t kind = RecordRequestKind(record);
    const std::uint8_t flags = RecordFlags(record);
    if ((kind == 4 || kind == 35) && (flags & 2u) != 0) {
        army.RequestInputBit35();
    } else if (const std::int32_t bit = RequestBit(kind); bit >= 0) {
        army.RequestInput(1ull << bit, false);
    }
    // Marks the last action of the list: index 2 of three.
    army.m_requests[3] = index == ListActionCount(list) - 1 ? 1 : 0;
    army.m_requests[5] = (ActionFlags(entry) & 2u) != 0 ? 1 : 0;
    if ((flags & 1u) != 0) {
        // Only the list's first engaging action tells the director.
        bool earlier = false;
        for (std::int32_t i = 0; i < index && !earlier; ++i) earlier = (RecordFlags(RecordOf(ActionEntry(list, i))) & 1u) != 0;
        army.Engage(!earlier);
    }
    std::int32_t skill = RemapFamilyActionCode(army.GetUnitSlot(), RecordSkill(record));
    // Anything outside 0..249 after the remap is stored as -1.
    army.m_skillId = skill >= 0 && skill <= 249 ? skill : -1;
}

void CAlgThinker::StartAction(std::int32_t index, const std::uint8_t* leaf) {
    const std::uint8_t* list = ListOf(leaf);
    if (index < 0 || index >= ListActionCount(list)) return;
    // Set before the start commands run; EndAction clears it before the end commands.
    if ((RecordFlags(RecordOf(ActionEntry(list, index))) & 8u) != 0) m_army->MarkFlag(28);
    RunActionCommands(index, leaf, &DispatchStartCommand);
}

void CAlgThinker::RunActionCommands(std::int32_t index, const std::uint8_t* leaf, AlgDispatchFn dispatcher) {
    if (leaf == nullptr) return;
    const std::uint8_t* list = ListOf(leaf);
    if (index < 0 || index >= ListActionCount(list)) return;
    const std::uint8_t* record = RecordOf(ActionEntry(list, index));
    for (std::uint32_t c = 0; c < 3; ++c) {
        const std::uint8_t* command = RecordCommand(record, c);
        // An empty command is skipped and does not end the list, so the third can run when the
        // second is empty.
        if (algfile::U16(command) == 0) continue;
        dispatcher(SAlgCommandCall{command, m_army, index});
    }
}

// Leaves the deepest element of the state. Kinds 0, 3 and 4 step up one level and re-check what
// was entered, 1 moves to the next action, and 2 clears the state. The element's own kind applies
// unless forced is not -1.
void CAlgThinker::Transition(SAlgProgramState* state, std::int32_t type, std::int32_t forced) {
    if (state->node == nullptr && state->leaf == nullptr) return;
    std::int32_t b = 0;
    if (state->leaf != nullptr && state->action >= 0) {
        const std::uint8_t* list = ListOf(state->leaf);
        b = state->action < ListActionCount(list) ? ActionKind(ActionEntry(list, state->action)) : 0;
    } else if (state->leaf != nullptr) {
        b = LeafKind(state->leaf);
    } else {
        b = ChildKind(state->node);
    }
    const bool sequenceEnded = m_army->m_requests[0] != 0 && m_army->m_requests[1] != 0;
    // A finished sequence must not move to another action or stop at its leaf, so kinds 1 and 3
    // turn into a plain step up.
    if (sequenceEnded && (b == 1 || b == 3)) {
        b = 0;
    } else if (b > 4 || b < 0) {
        *state = SAlgProgramState{};
        return;
    }
    const std::int32_t c = forced != -1 ? forced : b;
    // The type limits how far a chain of exits climbs: 3 stops at the leaf, 4 at the node. A limit
    // can tighten but not loosen: 4 meeting kind 0 stays 4, 4 meeting 3 becomes 3, and 3 stays 3.
    if (!(type == 3 || (type == 4 && c != 3))) type = c;
    switch (c) {
    case 0:
    case 3:
    case 4:
        if (state->leaf != nullptr && state->action >= 0) {
            EndAction(state);
            state->action = -1;
            EnterLeaf(state->leaf, true);
        } else if (state->leaf != nullptr) {
            if (type == 3) return;
            state->leaf = nullptr;
            m_army->ClearFlag(33);
            EnterNode(state->node, true);
        } else {
            if (type == 3 || type == 4) return;
            const std::uint8_t* parent = m_file->GetParentNode(CAlgBehaviourFile::ChildIndex(state->node));
            const std::int32_t parentIndex = parent != nullptr ? m_file->NodeIndexOf(parent) : 0;
            // Node 0 has no entry leading to it here, so stepping up from one of its children
            // clears the state.
            const std::uint8_t* parentEntry = parentIndex > 0 ? m_file->GetParentEntry(parentIndex) : nullptr;
            if (parentEntry == nullptr) {
                ClearState(state);
                return;
            }
            *state = {parentEntry, nullptr, -1};
            m_army->ClearFlag(33);
            EnterNode(parentEntry, true);
        }
        Recheck(state, type);
        return;
    case 1:
        if (state->leaf == nullptr) return;
        {
            // Chosen before the old action's end commands run, so they cannot influence the
            // choice.
            const std::int32_t next = NextAction(ListOf(state->leaf), state->action);
            if (state->action >= 0) EndAction(state);
            else m_army->ClearFlag(28);
            state->action = next;
            // With no action left the army falls back to its leaf, which is then tested for an
            // exit of its own. A newly begun action is not re-checked here.
            if (next == -1) {
                EnterLeaf(state->leaf, true);
                Recheck(state, type);
            } else {
                BeginAction(next, state->leaf);
                StartAction(next, state->leaf);
            }
        }
        return;
    case 2:
        if (state->leaf != nullptr && state->action >= 0) EndAction(state);
        ClearState(state);
        return;
    default:
        // A forced kind beyond the five clears the state, as an element's own would.
        ClearState(state);
        return;
    }
}

// Calls Transition again when the element just entered must be left too, so one exit can climb
// several levels. Type 3 skips the node and leaf tests, type 4 only the node test.
void CAlgThinker::Recheck(SAlgProgramState* state, std::int32_t type) {
    std::int32_t kind = -1;
    bool exit = false;
    if (state->node != nullptr && state->leaf == nullptr) {
        exit = type != 3 && type != 4 && CheckNodeExit(state->node, &kind);
    } else if (state->leaf != nullptr && state->action < 0) {
        exit = type != 3 && CheckLeafExit(state->leaf, &kind);
    } else if (state->leaf != nullptr) {
        exit = CheckActionExit(state->leaf, state->action, &kind);
    }
    if (!exit) return;
    // The count spans the whole think: sixteen exits go on to Transition, the seventeenth clears
    // the state.
    if (++m_rechecks > kMaxRechecks) {
        // The same exit keeps firing on what it re-entered: the state is cleared, as a
        // kind beyond the five clears it.
        *state = SAlgProgramState{};
        return;
    }
    // A kind of -1 passes through as no forced kind, so the element's own applies.
    Transition(state, type, kind);
}
