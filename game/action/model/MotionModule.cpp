/*
 * Plays one motion between a start and an end frame and layers a looping sub-motion and four bone
 * animations over it. PlayMotion fixes the range, and Advance moves the frame and, short of the
 * end, the layers as well. AddBoneOperations then decides from the unit's action attributes, its
 * army condition and the motion flags which blink and trace results go into the ring. Init hands
 * the animations the model and costume value they work with.
 */
#include "game/action/model/MotionModule.h"

#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/UnitType.h"

#include <algorithm>

namespace {

constexpr float kBlinkViewDistance = 2000.0f;
constexpr float kLongestSubMotion = 65535.0f;
// Blinking and traces stop under this condition.
constexpr std::int32_t kFrozenFaceCondition = 16;

const CUnitKey* UnitKeyOf(const CVeskModuleStatusBase* status) {
    // The cast below is unchecked, so this kind test must come first: only statuses of unit kinds
    // carry a unit key.
    if (status == nullptr || status->GetKind() > kLastUnitActorKind) return nullptr;
    return &static_cast<const CVeskModuleStatusUnitCommon*>(status)->m_unitKey;
}

bool IsMonsterKey(const CUnitKey* key) {
    // A key of a monster kind whose unit type is not found counts as no monster, so it blinks by
    // the ordinary rules.
    if (key == nullptr || GetUnitTypeOfKey(*key) == nullptr) return false;
    return key->kind == CUnitKey::kAllyMonster || key->kind == CUnitKey::kEnemyMonster;
}

bool HasFrozenFace(std::int32_t unit) {
    IActionWorld& world = GetActionWorld();
    const std::uint32_t slot = world.GetArmySlotOfUnit(static_cast<std::uint32_t>(unit));
    return world.HasArmyCondition(slot, kFrozenFaceCondition);
}

float NodeLength(const std::uint8_t* node) {
    return node != nullptr ? static_cast<float>(static_cast<std::int16_t>(node[16] | node[17] << 8)) : 0.0f;
}

} // namespace

void CVeskModuleMotion::Init() {
    const CUnitKey* key = UnitKeyOf(m_status);
    std::int32_t body = -1;
    // The id is read as a signed 16-bit value: 0xFFFF is -1 and leaves body at -1, as a missing
    // key does.
    if (key != nullptr && key->kind != CUnitKey::kNone && static_cast<std::int16_t>(key->id) >= 0 &&
        GetUnitTypeOfKey(*key) != nullptr)
        body = GetActionWorld().GetCostumeValue(*key);
    CVeskModuleModelBase* model = GetModelModule();
    m_blink.Start(model, body);
    m_damageBlink.Start(model, body);
    m_eyeTrace.Start(model, body);
    m_boneDirTrace.Start(model, body);
}

void CVeskModuleMotion::Term() {
    m_startFrame = -1.0f;
    m_endFrame = -1.0f;
    m_blink.Reset();
    m_damageBlink.Reset();
    m_eyeTrace.Reset();
    m_boneDirTrace.Reset();
    CVeskModuleMotionSimple::Term();
}

// Unlike Term, this leaves the four bone animations as they are.
void CVeskModuleMotion::Reset() {
    m_startFrame = -1.0f;
    m_endFrame = -1.0f;
    CVeskModuleMotionSimple::Reset();
}

float CVeskModuleMotion::EndFrameToStart(MotionHolder holder, const std::uint8_t* node, float end) {
    const float length = GetHolderLength(holder);
    // With a length of 120, an end of -1 or 200 gives 120 and an end of 90 stays 90. A node length
    // of 300 then replaces either, even past the motion's own frames.
    float e = end >= 0.0f && end <= length ? end : length;
    if (NodeLength(node) != 0.0f) e = NodeLength(node);
    return e;
}

void CVeskModuleMotion::PlayMotion(MotionHolder holder, const std::uint8_t* node, float start, float end,
                                   bool callHook) {
    // The hook runs before the members change, so the outgoing motion and its frame can still be
    // read.
    if (callHook) OnMotionChanged(holder, start, false);
    m_motion = holder;
    m_endFrame = EndFrameToStart(holder, node, end);
    m_frame = m_startFrame = start;
}

void CVeskModuleMotion::AdvanceLayers(float step) {
    CVeskBoneAnimationBase* animations[] = {&m_blink, &m_damageBlink, &m_eyeTrace, &m_boneDirTrace};
    for (CVeskBoneAnimationBase* animation : animations)
        if (animation->IsRunning()) animation->Advance(step);
    if (!IsMotionUsable(m_subMotion)) return;
    const float d = std::min(GetHolderLength(m_subMotion), kLongestSubMotion);
    // Overshoot is dropped: with d = 30 and a step of 1 the frame goes 29, 30, 1.
    if (m_subFrame >= d) m_subFrame = 0.0f;
    m_subFrame += step;
    if (m_subFrame >= d) m_subFrame = d;
}

bool CVeskModuleMotion::Advance(float step) {
    m_frame += step;
    // The step that reaches the end skips the layers, and so does each later step while the motion
    // rests there.
    if (m_frame >= m_endFrame) {
        m_frame = m_endFrame;
        return true;
    }
    AdvanceLayers(step);
    return false;
}

void CVeskModuleMotion::AddBoneOperations(CVeskBoneOperationRing* ring) {
    CVeskModuleMotionSimple::AddBoneOperations(ring);
    if (m_status == nullptr || m_status->GetKind() > kLastUnitActorKind) return;
    const std::int32_t unit = m_status->GetId();
    const bool closedEyes = TestActorActionAttr39or7or85(unit);
    const bool faceNode = TestActorActionAttr(unit, 4) || closedEyes;
    const bool frozen = HasFrozenFace(unit);
    // A playing sub-motion takes over the eyelids, unless the current action asks for face control
    // by attribute 4 or closed eyes.
    const bool skipEyelids = (IsMotionUsable(m_subMotion) && !faceNode) || TestActorActionAttr18or56(unit) ||
                             frozen || TestFlagBit(motionflag::kNoBlink);
    if (!skipEyelids) {
        const bool monster = IsMonsterKey(UnitKeyOf(m_status));
        const CVeskModuleModelBase* model = GetModelModule();
        const bool nearby = model != nullptr && model->GetViewDistance(0) <= kBlinkViewDistance;
        bool damageBlink = monster && !m_damageBlink.IsIdle();
        if (m_blink.IsRunning() && nearby) {
            if (!monster) {
                // The lids snap shut before Apply so that this very call already writes them
                // closed.
                if (closedEyes) m_blink.SnapClosed();
                // For a monster a damage blink in progress displaces the ordinary one, which
                // otherwise needs attribute 4. The damage blink has no distance limit.
                m_blink.Apply(ring);
            } else if (m_damageBlink.IsIdle()) {
                if (TestActorActionAttr(unit, 4)) m_blink.Apply(ring);
                damageBlink = false;
            }
        }
        if (damageBlink) m_damageBlink.Apply(ring);
    }
    if (m_eyeTrace.IsRunning() && !TestFlagBit(motionflag::kNoEyeTrace) && !frozen) m_eyeTrace.Apply(ring);
    if (m_boneDirTrace.IsRunning() && !frozen) m_boneDirTrace.Apply(ring);
}
