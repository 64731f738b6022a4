// The node-driven base: node lookup, the node start, the link tests and the link scan
// with its look-ahead.
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/actions/ModuleBases.h"

namespace {

// Condition ids above this are absent; this one never passes.
constexpr std::uint16_t kNeverCondition = 142;
// Input codes above this test nothing.
constexpr std::uint8_t kLastInputCode = 41;

} // namespace

const CVeskMotionEntry* CVeskModuleActionMotNodeCommon::FindNode(std::int32_t id) const {
    return m_nodeSet != nullptr ? m_nodeSet->GetMotion(id) : nullptr;
}

const std::uint8_t* CVeskModuleActionMotNodeCommon::GetNodeLink(const CVeskMotionEntry* node, std::uint32_t i) const {
    return node != nullptr && m_nodeSet != nullptr ? m_nodeSet->GetEntryTransition(*node, i) : nullptr;
}

bool CVeskModuleActionMotNodeCommon::TestNodeTag(std::uint32_t mask) const {
    return m_currentNode != nullptr && (m_currentNode->flags & mask) != 0;
}

// The clock of the node being left is kept in m_entryClock, a negative one as 0, so it has to be
// read before the clock restarts. An id the set does not hold falls back to node 0, and the
// current node may still be null when that is absent too.
void CVeskModuleActionMotNodeCommon::StartNode(std::int32_t id) {
    m_previousNode = m_currentNode;
    m_entryClock = m_actionClock >= 0.0f ? m_actionClock : 0.0f;
    const CVeskMotionEntry* node = FindNode(id);
    m_currentNode = node != nullptr ? node : FindNode(0);
    m_actionClock = 0.0f;
}

float CVeskModuleActionMotNodeCommon::GetFacing() const {
    const CVeskModulePositionBase* position = GetActivePositionModule();
    return position != nullptr ? position->m_rotation.y : 0.0f;
}

// Both inputs must pass. A code above 41 is skipped, so a link with two such codes passes without
// asking the input module.
bool CVeskModuleActionMotNodeCommon::TestLinkInput(const std::uint8_t* link) const {
    const CVeskNodeLink view(link);
    const float facing = GetFacing();
    if (view.InputA() <= kLastInputCode &&
        !TestAction(m_input, view.InputA(), static_cast<std::uint32_t>(view.TestA()), facing))
        return false;
    if (view.InputB() <= kLastInputCode &&
        !TestAction(m_input, view.InputB(), static_cast<std::uint32_t>(view.TestB()), facing))
        return false;
    return true;
}

// Id 142 counts as present on purpose: it is then evaluated and fails the link, while 143 and
// above are passed over as empty slots.
bool CVeskModuleActionMotNodeCommon::HasLinkCondition(const std::uint8_t* link, std::uint32_t index) const {
    return index < CVeskNodeLink::kConditionCount && CVeskNodeLink(link).Condition(index) <= kNeverCondition;
}

bool CVeskModuleActionMotNodeCommon::TestLinkConditions(const std::uint8_t* link, bool withInput) const {
    const CVeskNodeLink view(link);
    for (std::uint32_t i = 0; i < CVeskNodeLink::kConditionCount; ++i) {
        if (!HasLinkCondition(link, i)) continue;
        // Narrowed to 16 bits before widening, so a stored -1 arrives as 65535 and not as
        // 4294967295.
        const std::uint32_t parameter = static_cast<std::uint16_t>(view.Parameter(i));
        if (!EvaluateCondition(view.Condition(i), parameter, withInput)) return false;
    }
    return true;
}

// The step covers t up to, not including, t + s. A window of 10 to 20 with a step of 1 is live
// from just after 9 through 20; a window of 10 to 10 is live only in the step that contains 10.
bool CVeskModuleActionMotNodeCommon::IsLinkWindowLive(const std::uint8_t* link) const {
    const CVeskNodeLink view(link);
    const float t = m_actionClock;
    const float s = m_actionStep;
    const float a = view.WindowStart();
    const float b = view.WindowEnd();
    if (view.WindowStart() == view.WindowEnd()) return t <= b && b < t + s;
    return (t > a - s && b >= t) || (t <= a && b < t + s);
}

float CVeskModuleActionMotNodeCommon::GetNodeEndTime(const CVeskMotionEntry* node) const {
    if (node == nullptr || node->nodeRecord == nullptr) return 0.0f;
    const std::int16_t length = CVeskNodeHeader(node->nodeRecord).LengthOverride();
    // A node without a length of its own lasts as long as its motion; until motions
    // load into the node sets its end time is 0.
    return length != 0 ? static_cast<float>(length) : 0.0f;
}

const std::uint8_t* CVeskModuleActionMotNodeCommon::ChooseLink(const CVeskMotionEntry* node, bool withInput,
                                                               SVeskLinkList* list) {
    SScannedNodes scanned;
    if (node != nullptr) scanned.Take(node);
    return ChooseLinkOnPath(node, withInput, list, scanned);
}

// Tests links in stored order. Without a list the first that passes is returned; with one, passing
// links are gathered up to kUsed and the return value is null.
const std::uint8_t* CVeskModuleActionMotNodeCommon::ChooseLinkOnPath(const CVeskMotionEntry* node, bool withInput,
                                                                     SVeskLinkList* list,
                                                                     SScannedNodes& scanned) {
    if (list != nullptr) *list = SVeskLinkList{};
    if (node == nullptr) return nullptr;
    const float t = m_actionClock;
    const float s = m_actionStep;
    for (std::uint32_t i = 0; i < node->transitions.count; ++i) {
        const std::uint8_t* link = GetNodeLink(node, i);
        if (link == nullptr) continue;
        const CVeskNodeLink view(link);
        if (view.Flag(2) || view.Flag(3)) continue;
        if (!IsLinkWindowLive(link)) continue;

        // In the node's last lead frames the target's own links are tried as well, so
        // the actor may go straight on to the target's successor.
        if (view.LeadFrames() != 0) {
            const float end = GetNodeEndTime(node);
            const float lead = view.LeadFrames();
            // With an end of 60, a lead of 5 and a step of 1, this holds from just after 54
            // through 60.
            const bool inLead = (t > end - lead - s && end >= t) || (end - lead >= t && t + s > end);
            const CVeskMotionEntry* target = inLead ? FindNode(view.Target()) : nullptr;
            // Take stands last, so a target refused by the earlier tests is not entered in the set
            // that the whole recursion shares.
            if (target != nullptr && CVeskNodeHeader(target->nodeRecord).Category() == 0 && scanned.Take(target)) {
                // The look-ahead asks for input whatever withInput says, and it tests the target's
                // windows against the clock of the node still playing.
                const std::uint8_t* ahead = ChooseLinkOnPath(target, true, nullptr, scanned);
                if (ahead != nullptr) {
                    if (list == nullptr) return ahead;
                    if (list->count < SVeskLinkList::kUsed) list->links[list->count++] = ahead;
                }
            }
        }

        const std::uint8_t kind = view.Kind();
        // Kind 1 is narrower than its window: it may fire only in the step that contains the
        // window's end.
        if (kind == 1) {
            const float b = view.WindowEnd();
            if (!(t <= b && b < t + s)) continue;
        }
        if (kind == 1 || kind == 2) {
            // An answer of 0 ends the whole scan, 2 passes over this link alone, and any other
            // goes on to the input and condition tests.
            const std::int32_t answer = CheckPendingLink(link);
            if (answer == 0) return nullptr;
            if (answer == 2) continue;
        }
        if (withInput && !TestLinkInput(link)) continue;
        if (!TestLinkConditions(link, withInput)) continue;
        // Stands before the kind 2 case, so a link being listed is not also made pending.
        if (list != nullptr) {
            if (list->count < SVeskLinkList::kUsed) list->links[list->count++] = link;
            continue;
        }
        if (kind != 2) return link;
        // A reserved link waits for its window end (or the node end) as the pending one.
        SetPendingLink(link);
        // Ends the scan, so links after the reserved one are not tried in this call.
        return nullptr;
    }
    return nullptr;
}
