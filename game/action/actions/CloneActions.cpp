#include "game/action/actions/CloneActions.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "engine/model/MotionData.h"

#include <cmath>

namespace {
constexpr std::uint64_t kCloneLinkBits = (std::uint64_t{1} << 23) | (std::uint64_t{1} << 24);

// The cast is unchecked: the actor's status module must be a CVeskModuleStatusCloneUnit.
const CVeskModuleStatusCloneUnit& CloneStatus(const CVeskModuleStatusBase* status) {
    return *static_cast<const CVeskModuleStatusCloneUnit*>(status);
}

constexpr std::uint64_t CloneBit(std::uint32_t n) { return std::uint64_t{1} << n; }
} // namespace

// --- the acting clone ---

bool CVeskModuleActionMotNodeClone::IsBackAtStart(bool orNodeZero) const {
    const std::uint8_t* link = GetTakenLink();
    // Before a first link is taken the answer is no, so standing in the start node does not by
    // itself count as having returned.
    if (link == nullptr) return false;
    const std::int32_t target = CVeskNodeLink(link).Target();
    return target == CloneStatus(m_status).m_cloneValueB || (orNodeZero && target == 0);
}

void CVeskModuleActionMotNodeClone::OnSpawned() {
    m_justSpawned = 1;
    CVeskModuleActionMotNode::OnSpawned();
    CVeskModuleActionMotNode::StartNode(static_cast<std::int32_t>(CloneStatus(m_status).m_cloneValueB));
}

void CVeskModuleActionMotNodeClone::UpdateEarlyC() {
    if (IsBackAtStart(true)) RemoveOwnActor();
    m_justSpawned = 0;
}

void CVeskModuleActionMotNodeClone::ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) {
    // Only a return to the start node stops the motion here; a link to node 0 still passes to the
    // base class, although it too leads to removal in UpdateEarlyC.
    if (IsBackAtStart(false)) return;
    CVeskModuleActionMotNode::ApplyMotion(motion, frozen);
}

std::int32_t CVeskModuleActionMotNodeClone::QueryIdC(float* out) const {
    const std::int32_t kind = m_status->GetKind();
    if (kind == 32 || kind == 33) return CVeskModuleActionMotNode::QueryIdC(out);
    *out = GetActionTime();
    return 1;
}

std::int32_t CVeskModuleActionMotNodeClone::QueryIdD(std::int32_t /*key*/, float* out) const {
    *out = GetActionTime();
    return 1;
}

void CVeskModuleActionMotNodeClone::UpdateNodeState() {
    if (IsBackAtStart(true)) m_status->SetState(kCloneLinkBits);
}

// --- the trace clone ---

std::int32_t CVeskModuleActionTraceClone::Term() {
    m_motionId = 0;
    m_fadeDelay = m_lifeTotal = m_lifeLeft = 0.0f;
    m_blinkRecord = nullptr;
    return CVeskModuleActionMotNode::Term();
}

// A blink record must be set before this call for the image to start hidden without a delay. The
// life may be 0: with no delay either, the next unpaused UpdateFromMotion removes the actor.
void CVeskModuleActionTraceClone::SetupTrace(std::int32_t motionId, float startTime, float fadeDelay, float life,
                                             bool loop) {
    m_actionClock = startTime;
    m_motionId = static_cast<std::uint32_t>(motionId);
    if (fadeDelay > 0.0f || m_blinkRecord != nullptr) m_status->SetState(kHiddenSet);
    m_fadeDelay = fadeDelay;
    m_lifeTotal = m_lifeLeft = life;
    m_requestFlags &= ~(CloneBit(0) | CloneBit(1));
    if (loop) m_requestFlags |= CloneBit(0);
}

void CVeskModuleActionTraceClone::SetTraceMotion(std::int32_t motionId, float time) {
    m_actionClock = time;
    m_motionId = static_cast<std::uint32_t>(motionId);
}

void CVeskModuleActionTraceClone::UpdateAfterInput(std::int32_t /*frame*/) { UpdateHoldRecord(); }

void CVeskModuleActionTraceClone::ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) {
    // Bit 1 holds the motion back until UpdateFromMotion clears it again.
    if (frozen || motion == nullptr || (m_requestFlags & CloneBit(1)) != 0) return;
    motion->SetMotion(GetNodeMotionHolder(static_cast<std::int32_t>(m_motionId)), GetActionTime(), false);
    motion->SetRootHeightScaling((m_requestFlags & CloneBit(0)) != 0);
    motion->SetFlagBit(motionflag::kRootInPlace, true);
}

std::int32_t CVeskModuleActionTraceClone::QueryIdC(float* out) const {
    *out = GetActionTime();
    return 1;
}

std::int32_t CVeskModuleActionTraceClone::QueryIdD(std::int32_t /*key*/, float* out) const {
    *out = GetActionTime();
    return 1;
}

void CVeskModuleActionTraceClone::GetCloneLink(Vector4* vector, float* a, float* b) const {
    *vector = {0.0f, 0.0f, 0.0f, 0.0f};
    *a = *b = 0.0f;
    GetActionWorld().GetDirectorCyclePulse(6, m_lifeTotal > 0.0f ? m_lifeLeft : 0.0f, vector, a, b);
}

// Needs a blink record and a life above 0, which UpdateFromMotion checks. With a period byte of 4,
// a step of 1 and a life of 10, the image shows at elapsed 4 and 8 and is hidden at the other
// steps.
void CVeskModuleActionTraceClone::StepBlink() {
    const float step = m_actionStep;
    const float p = static_cast<float>(m_blinkRecord[6]) * step;
    const float elapsed = m_lifeTotal - m_lifeLeft;
    if (!(p > 0.0f)) {
        // A period of 0 has no multiples to walk: the after-image does not blink.
        m_status->ClearState(kHiddenSet);
    } else {
        // The first multiple of the period at or after elapsed decides: within this
        // step and within the life it shows the after-image, otherwise it stays hidden.
        float m = std::floor(elapsed / p);
        // Multiple 0 is skipped, so the image does not flash at elapsed 0.
        if (m < 1.0f) m = 1.0f;
        float k = m * p;
        while (k < elapsed) k = ++m * p;
        if (!(k > m_lifeTotal) && k < elapsed + step) {
            m_status->ClearState(kHiddenSet);
        } else {
            m_status->SetState(kHiddenSet);
        }
    }
    m_lifeLeft -= step;
    // Zeroing the total makes the next UpdateFromMotion fall through to the removal.
    if (m_lifeLeft <= 0.0f) m_lifeTotal = m_lifeLeft = 0.0f;
}

void CVeskModuleActionTraceClone::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    m_requestFlags &= ~(CloneBit(7) | CloneBit(11) | CloneBit(12) | CloneBit(13) | CloneBit(14) | CloneBit(17) |
                        CloneBit(19) | CloneBit(1));
    // While bit 2 is set, delay, life and blinking all stand still and the actor stays.
    if ((m_requestFlags & CloneBit(2)) != 0) return;
    // A blink record takes precedence and the delay is then ignored. Otherwise the delay runs out
    // before the life starts: with delay 2, life 3 and step 1, the second update shows the image
    // and the fifth removes it.
    if (m_blinkRecord != nullptr) {
        if (m_lifeTotal > 0.0f) {
            StepBlink();
            return;
        }
    } else if (m_fadeDelay > 0.0f) {
        m_fadeDelay -= m_actionStep;
        // The small threshold keeps a rounding remainder from costing another hidden update.
        if (m_fadeDelay > 0.00001f) return;
        m_fadeDelay = 0.0f;
        m_status->ClearState(kHiddenSet);
        return;
    } else if (m_lifeTotal > 0.0f) {
        m_lifeLeft -= m_actionStep;
        if (m_lifeLeft > 0.0f) return;
        m_lifeTotal = m_lifeLeft = 0.0f;
    }
    RemoveOwnActor();
}

// --- the reflection ---

void CVeskModuleActionReflectionClone::Init() {
    CVeskModuleActionMotNode::Init();
    const CVeskModuleStatusCloneUnit& status = CloneStatus(m_status);
    CVeskModuleActionMotNode::StartNode(static_cast<std::int32_t>(status.m_cloneValueB));
    // Set after StartNode so that the given start time is the one that stands.
    m_actionClock = status.m_cloneValueC;
}

// The passed step is ignored: the reflection runs one frame per update at any speed. The clock
// itself moves in UpdateFromMotion.
void CVeskModuleActionReflectionClone::AdvanceTime(float /*step*/) {
    m_previousStep = m_actionStep;
    m_actionStep = 1.0f;
}

bool CVeskModuleActionReflectionClone::GetMotionLength(float* frames) const {
    const CVeskMotionEntry* node = GetCurrentNode();
    if (node == nullptr || GetNodeMotion(node) == nullptr) return false;
    const std::int16_t override = node->nodeRecord != nullptr ? CVeskNodeHeader(node->nodeRecord).LengthOverride() : 0;
    if (override != 0) {
        *frames = static_cast<float>(override);
        return true;
    }
    float count = 0.0f, rate = 0.0f;
    GetNodeMotionTiming(&count, &rate);
    // A motion without a frame rate has no length: (count / 0) would never be reached.
    if (count == 0.0f || !(rate > 0.0f)) {
        *frames = 0.0f;
        return true;
    }
    // Converts motion frames to 60ths of a second: 30 frames at rate 30 give 60 - 1.000715 =
    // 58.999285, so a clock counting whole frames ends at 59.
    const float length = count / rate * 60.0f - 1.000715f;
    *frames = length > 65535.0f ? 65535.0f : length;
    return true;
}

void CVeskModuleActionReflectionClone::UpdateEarlyC() {
    float length = 0.0f;
    // A length of 0 removes the reflection at once from time 0 on, while a node without motion
    // data never ends it here.
    if (GetMotionLength(&length) && GetActionTime() >= length) RemoveOwnActor();
}

void CVeskModuleActionReflectionClone::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    m_actionClock = GetActionTime() + m_actionStep;
    const float next = m_secondClock + m_actionStep;
    m_secondClock = next >= kAccumulatedTimeCap ? kAccumulatedTimeCap : next;
}
