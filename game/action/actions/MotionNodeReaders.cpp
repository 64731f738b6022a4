/*
 * Turns the running node of a motion-node controller into plain snapshot structs, for callers that
 * reach the two readers through installed function pointers. Both readers first pass the action
 * through RunningController, which gives null unless the node set and the current node are there,
 * and then use both without further tests. The output is reset only after that check, so a false
 * return leaves the caller's struct as it was. One reader walks the node's links and events
 * through the node set; the other hands over the set's event table with the node's range in it.
 */
#include "game/action/actions/MotionNodeReaders.h"

#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/effect/EffectModules.h"
#include "game/action/input/PlayerCommandState.h"

namespace {

// Matched against byte 2 of an item3 record to pick out the cancel windows.
constexpr std::uint32_t kCancelEventKind = 46;
constexpr std::uint8_t kNoSpecialSlot = 0xFF;
// Serves both as the no-skill answer and as the upper limit: 249 passes, while -1, 250 and 300 all
// become 250.
constexpr std::int32_t kNoSkill = 250;

const CVeskModuleActionMotNodeCommon* RunningController(const CVeskModuleActionBase* action) {
    // A null action casts to null, so it needs no test of its own.
    const auto* controller = dynamic_cast<const CVeskModuleActionMotNodeCommon*>(action);
    if (controller == nullptr || controller->GetNodeSet() == nullptr || controller->GetCurrentNode() == nullptr)
        return nullptr;
    return controller;
}

// A node's command is its special slot; a slot byte of 0xFF names none.
std::int32_t NodeCommand(const CVeskMotionEntry* node) {
    if (node == nullptr || node->nodeRecord == nullptr) return -1;
    const std::uint8_t slot = node->nodeRecord[49];
    return slot == kNoSpecialSlot ? -1 : slot;
}

std::int32_t NodeSkill(const CVeskMotionEntry* node) {
    if (node == nullptr || node->nodeRecord == nullptr) return kNoSkill;
    const std::int16_t skill = CVeskNodeHeader(node->nodeRecord).SkillId();
    return skill < 0 || skill >= kNoSkill ? kNoSkill : skill;
}

void FillBranch(const CVeskMotionCartridgeData& set, const std::uint8_t* link, std::uint16_t index,
                SAssistBranch* branch) {
    const CVeskNodeLink view(link);
    branch->branchId = index;
    branch->timingKind = view.Kind();
    branch->kind = view.BlendKind();
    branch->buttons[0] = view.InputA();
    branch->buttonKinds[0] = static_cast<std::uint8_t>(view.TestA());
    branch->buttons[1] = view.InputB();
    branch->buttonKinds[1] = static_cast<std::uint8_t>(view.TestB());
    branch->windowStart = static_cast<std::uint16_t>(view.WindowStart());
    branch->windowLength = static_cast<std::uint16_t>(view.WindowEnd());
    // The target may be missing from the set. NodeCommand and NodeSkill accept null and then give
    // -1 and 250, so the branch is still listed.
    const CVeskMotionEntry* target = set.GetMotion(view.Target());
    branch->targetCommand = NodeCommand(target);
    branch->targetSkill = NodeSkill(target);
    for (std::uint32_t i = 0; i < CVeskNodeLink::kConditionCount; ++i) branch->events[i] = view.Condition(i);
}

} // namespace

bool ReadMotionNodeAssist(const SAssistUnit& unit, SAssistNode* node) {
    const CVeskModuleActionMotNodeCommon* controller = RunningController(unit.action);
    if (controller == nullptr) return false;
    const CVeskMotionCartridgeData& set = *controller->GetNodeSet();
    const CVeskMotionEntry& entry = *controller->GetCurrentNode();
    *node = SAssistNode{};
    node->nodeId = entry.motionNumber;
    node->command = NodeCommand(&entry);
    node->clock = controller->GetActionTime();
    node->step = controller->m_actionStep;
    // Links beyond kMaxBranches are dropped, so the earliest links of the node have precedence.
    for (std::uint32_t i = 0; i < entry.transitions.count && node->branchCount < SAssistNode::kMaxBranches; ++i) {
        const std::uint8_t* link = set.GetEntryTransition(entry, i);
        // A missing link ends the list, whereas a missing event in the loop below is only skipped.
        if (link == nullptr || entry.transitionIndices == nullptr) break;
        // The branch id is the link's number in the set, not its place in this node. Indices take
        // two bytes each, so the third link, i = 2, is read at offset 4.
        const std::uint16_t index = motnode::ReadU16(entry.transitionIndices + 2 * i);
        FillBranch(set, link, index, &node->branches[node->branchCount++]);
    }
    for (std::uint32_t i = 0; i < entry.item3.count && node->cancelCount < SAssistNode::kMaxCancelWindows; ++i) {
        const std::uint8_t* event = set.GetItem3Record(entry.item3.start + i);
        if (event == nullptr || event[2] != kCancelEventKind) continue;
        // The two window values are 16-bit words at bytes 0 and 4 of the record, on either side of
        // the kind byte.
        node->cancelWindows[node->cancelCount][0] = motnode::ReadU16(event);
        node->cancelWindows[node->cancelCount][1] = motnode::ReadU16(event + 4);
        ++node->cancelCount;
    }
    return true;
}

bool ReadMotionNodeEffectEvents(const CVeskModuleActionBase* action, SEffectEventList* list) {
    const CVeskModuleActionMotNodeCommon* controller = RunningController(action);
    if (controller == nullptr) return false;
    *list = SEffectEventList{};
    const CVeskMotionCartridgeData& set = *controller->GetNodeSet();
    const CVeskMotionEntry& entry = *controller->GetCurrentNode();
    // The whole table is handed over and base with count mark the node's part: base 120 and count
    // 3 mean entries 120 to 122.
    list->events = set.GetEffectEventTable();
    list->tableSize = set.GetEffectEventCount();
    list->base = entry.effectEvents.start;
    list->count = entry.effectEvents.count;
    list->nodeId = entry.motionNumber;
    list->clock = controller->GetActionTime();
    list->step = controller->m_actionStep;
    const std::uint64_t flags = controller->m_requestFlags;
    list->flag3 = ((flags >> 3) & 1u) != 0;
    list->flag17 = ((flags >> 17) & 1u) != 0;
    list->flag18 = ((flags >> 18) & 1u) != 0;
    list->flag28 = ((flags >> 28) & 1u) != 0;
    return true;
}

void InstallMotionNodeReaders() {
    SetAssistNodeReader(&ReadMotionNodeAssist);
    SetEffectEventReader(&ReadMotionNodeEffectEvents);
}

void RemoveMotionNodeReaders() {
    // The two slots are compared separately, so one replaced by another reader stays while the
    // other is cleared.
    if (GetAssistNodeReader() == &ReadMotionNodeAssist) SetAssistNodeReader(nullptr);
    if (GetEffectEventReader() == &ReadMotionNodeEffectEvents) SetEffectEventReader(nullptr);
}
