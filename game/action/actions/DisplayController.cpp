#include "game/action/actions/DisplayController.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/RscLoader.h"

#include <cstring>

namespace {
constexpr std::uint64_t DisplayBit(std::uint32_t n) { return std::uint64_t{1} << n; }
constexpr std::uint32_t kDisplayPackLimit = 3072;
} // namespace

void CVeskModuleActionMotNodeDisplay::Init() {
    CVeskModuleActionMotNode::Init();
    m_actionStep = 1.0f;
    m_requestFlags |= motreq::kImmediate;
    m_displayScale = 1.0f;
}

std::int32_t CVeskModuleActionMotNodeDisplay::Term() {
    const std::int32_t result = CVeskModuleActionMotNode::Term();
    m_requestFlags &= ~DisplayBit(19);
    return result;
}

void CVeskModuleActionMotNodeDisplay::OnSpawned() {
    StartNode(0);
    m_previousNode = nullptr;
    SetTakenLink(nullptr);
    m_actionClock = 0.0f;
    SetRepeatCount(0);
    m_entryClock = -1.0f;
    ResetHoldRecord();
}

void CVeskModuleActionMotNodeDisplay::AdvanceTime(float step) {
    m_previousStep = m_actionStep;
    m_actionStep = step;
}

void CVeskModuleActionMotNodeDisplay::Update(std::int32_t frame) {
    if ((m_requestFlags & motreq::kChoiceSkip) != 0) return;
    if ((m_requestFlags & motreq::kImmediate) != 0) {
        ServeImmediateLink();
        m_requestFlags &= ~motreq::kServed;
    }
    if ((m_requestFlags & motreq::kNodeEnd) != 0) {
        FinishNode();
        m_requestFlags &= ~motreq::kServed;
    }
    ChooseNextLink(frame);
}

void CVeskModuleActionMotNodeDisplay::UpdateAfterInput(std::int32_t /*frame*/) {
    UpdateHoldRecord();
    RunNodeEvents();
}

// Nothing else binds a display unit's node set (it has no readiness poll): one made with
// its resources there binds on its first frame, as the full controller's unit does, and
// plays node 0 from then on instead of standing in its bind pose. BindNodeSet itself
// waits while the unit's resources are not ready.
void CVeskModuleActionMotNodeDisplay::BeginFrame() {
    ServeShowHideMarks(m_status);
    if (m_nodeSet == nullptr && m_status != nullptr) BindNodeSet();
}

// The motion is stepped here, as the full controller's frame end steps it: nothing else
// moves a display unit's motion on, which otherwise showed its first frame for ever.
void CVeskModuleActionMotNodeDisplay::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    if (motion != nullptr) {
        if (motion->Advance(m_actionStep)) m_requestFlags |= motreq::kNodeEnd;
        m_actionClock = motion->GetFrame(true);
    }
    const float next = m_secondClock + m_actionStep;
    m_secondClock = next >= kAccumulatedTimeCap ? kAccumulatedTimeCap : next;
    if (motion == nullptr || (!motion->IsInterpolating() && !motion->IsCrossMotion()))
        m_requestFlags &= ~(DisplayBit(18) | DisplayBit(28));
    m_requestFlags &= ~(DisplayBit(7) | DisplayBit(11) | DisplayBit(12) | DisplayBit(13) | DisplayBit(14) |
                        DisplayBit(17) | DisplayBit(19) | DisplayBit(47));
}

void CVeskModuleActionMotNodeDisplay::ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) {
    if (frozen || motion == nullptr) return;
    const CVeskMotionEntry* node = GetCurrentNode();
    if ((m_requestFlags & motreq::kNewNodeMotion) != 0) {
        // The module's reset gives units their play mode and other actors theirs.
        motion->Reset();
        if (node != nullptr) motion->PlayMotion(SelectParameterBlock(node), node->nodeRecord, m_actionClock, -1.0f, true);
    }
    const bool loops = node != nullptr && node->nodeRecord != nullptr && CVeskNodeHeader(node->nodeRecord).Bit(35);
    motion->SetRootHeightScaling(loops);
}

void CVeskModuleActionMotNodeDisplay::UpdateModel(CVeskModuleModelBase* model) {
    const std::int32_t kind = m_status->GetKind();
    const bool unit = kind <= 23;
    float b = 1.0f;
    std::int32_t baseFlag = -1;
    if (unit) {
        const CUnitKey& key = static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey;
        b = BodyModelScaleOf(GetActionWorld().GetCostumeValue(key));
        baseFlag = GetActionWorld().GetUnitTypeBaseFlag(key);
    }
    model->SetScale(b * m_displayScale);
    // Monster types (base flag 1 or 2) keep their model value.
    if (!unit || baseFlag == 1 || baseFlag == 2) return;
    if ((m_requestFlags & DisplayBit(47)) != 0)
        model->SetModelValueA(FieldCommonWord(303) / 10000.0f);
}

void CVeskModuleActionMotNodeDisplay::StartNode(std::int32_t id) {
    CVeskModuleActionMotNode::StartNode(id);
    m_requestFlags |= motreq::kNewNodeMotion;
}

std::int32_t CVeskModuleActionMotNodeDisplay::ChooseMotionSet() const {
    const CUnitKey& key = static_cast<const CVeskModuleStatusUnitCommon*>(m_status)->m_unitKey;
    if (key.kind == 0 && (GetActionTimeState().currentFlags & 1u) == 0) return kDisplayMotionSet;
    const std::uint32_t pack = GetMotionPackIndex(key);
    return pack < kDisplayPackLimit ? static_cast<std::int32_t>(pack) : -1;
}

void CVeskModuleActionMotNodeDisplay::BindNodeSet() {
    if (m_status == nullptr || m_status->TestState(0x40000)) return;
    const std::int32_t set = ChooseMotionSet();
    if (set < 0) return;
    SetNodeSet(GetMotionCartridgeList().Find(set));
    OnSpawned();
}

void CVeskModuleActionMotNodeDisplay::TakeLink(const std::uint8_t* link, bool /*withInput*/) {
    SetTakenLink(link);
    if (link != nullptr) StartNode(static_cast<std::int32_t>(CVeskNodeLink(link).Target()));
}

void CVeskModuleActionMotNodeDisplay::Reserved56(std::uint8_t* out) { std::memset(out, 0, 16); }
