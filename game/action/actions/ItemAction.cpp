/*
 * Moves a reward drop through its life: a thrown arc with bounces, a bobbing rest or a pull toward
 * its player, and at the end its removal. The steps talk to each other through bits in
 * m_requestFlags: Update tests the ground and raises the bounce, settle or remove bit,
 * UpdatePositionMain turns the first two into speeds, UpdatePositionPost moves the actor by them,
 * and UpdateFromMotion advances the clocks, clears a finished throw and removes the actor. Speeds
 * and clocks are scaled by m_actionStep, which AdvanceTime sets to 0 to hold the drop.
 */
#include "game/action/actions/ItemAction.h"

#include "game/action/ActorAngles.h"
#include "game/action/RealTimeUpdate.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/RewardManager.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kItemDegree = 0.017453292f;
constexpr float kItemPi = 3.1415927f;
// Speeds and steps no larger than this count as zero.
constexpr float kItemEps = 1.1920929e-05f;
// The battle environment's bits that hold every unowned drop still.
constexpr std::uint64_t kItemFreezeFlags = (1ull << 19) | (1ull << 20) | (1ull << 22) | (1ull << 23) | (1ull << 35) |
                                           (1ull << 36) | (1ull << 37) | (1ull << 38) | (1ull << 40) | (1ull << 51) |
                                           (1ull << 52);

// The cast is unchecked: the status module passed in has to be an item's.
const CVeskModuleStatusItem& ItemStatus(const CVeskModuleStatusBase* status) {
    return *static_cast<const CVeskModuleStatusItem*>(status);
}
} // namespace

// m_timer is a member registered by its address, so it has to be stopped before the object's
// memory goes, even where Term never ran.
CVeskModuleActionItem::~CVeskModuleActionItem() { StopTimer(); }

// An index of 255 or more names no item. A null result makes both IsEmpty and IsPlain false, so
// such a drop gets the values of an "other" item: drop height 60, life 3600, no stop or spin
// times.
const CRewardItem* CVeskModuleActionItem::RewardItem() const {
    const std::uint16_t index = ItemStatus(m_status).m_itemIndex;
    CRewardManager* rewards = CRewardManager::GetInstance();
    return index < 255 && rewards != nullptr ? rewards->GetItem(index) : nullptr;
}

void CVeskModuleActionItem::NoteRefusedTouch() {
    // UpdateFromMotion advances this timer in seconds. Touches 3 s apart count 1, 2, 3; after a
    // gap of 6 s the next one counts as 1 again.
    if (m_touchTimer > 5.0f) m_touchCount = 0;
    m_touchTimer = 0.0f;
    ++m_touchCount;
}

bool CVeskModuleActionItem::IsEmpty() const {
    const CRewardItem* item = RewardItem();
    return item != nullptr && IsRewardItemEmpty(*item);
}

bool CVeskModuleActionItem::IsPlain() const {
    const CRewardItem* item = RewardItem();
    return item != nullptr && IsRewardItemPlainKind(*item);
}

float CVeskModuleActionItem::GetDropHeight() const { return IsEmpty() ? 20.0f : 60.0f; }

// A result of -1 means no limit, since UpdateFromMotion acts on a life only when it is above 0.
// The empty test comes first because an empty drop can be plain as well.
float CVeskModuleActionItem::GetItemLifeLength() const {
    if (IsEmpty()) return -1.0f;
    return IsPlain() ? FieldCommonWord(256) : 3600.0f;
}

float CVeskModuleActionItem::GetItemStopTime() const { return !IsEmpty() && IsPlain() ? FieldCommonWord(253) : -1.0f; }
float CVeskModuleActionItem::GetItemSpinStartTime() const {
    return !IsEmpty() && IsPlain() ? FieldCommonWord(254) : -1.0f;
}
float CVeskModuleActionItem::GetItemSpinEndTime() const {
    return !IsEmpty() && IsPlain() ? FieldCommonWord(255) : -1.0f;
}

// An arc that climbs h and is back at its starting height after a number of frames needs a gravity
// of 8h / (frames * frames); here it is negative and given as a multiple of the base gravity. With
// h 100, time 40, s 1 and word 2 at 5: 100 * -8 / 40 / 40 = -0.5, and divided by 0.5 that is -1.
float CVeskModuleActionItem::GetThrowGravity() const {
    const bool empty = IsEmpty();
    const bool plain = IsPlain();
    const float h = FieldCommonWord(empty ? 241u : (plain ? 251u : 236u));
    const float time = FieldCommonWord(empty ? 242u : (plain ? 252u : 237u));
    const float s = static_cast<float>(GetBaseFrameStep());
    const float gravity = FieldCommonWord(2) / 10.0f;
    // A zero divisor in the tables means no throw gravity, not an infinite one.
    if (s == 0.0f || time == 0.0f || gravity == 0.0f) return 0.0f;
    const float frames = time / s;
    return (((h / s) * -8.0f) / frames) / frames / gravity;
}

// The two kinds add up: a drop both empty and plain gets 0xC81, one that is neither gets 0.
std::uint64_t CVeskModuleActionItem::GetCollisionGroup() const {
    std::uint64_t group = IsEmpty() ? 0x80u : 0u;
    if (IsPlain()) group |= 0xC01u;
    return group;
}

float CVeskModuleActionItem::GroundUnder(const CVeskModulePositionBase* position) const {
    const float g = position->GetGroundHeight();
    return g > 0.0f ? g : 0.0f;
}

void CVeskModuleActionItem::StopTimer() {
    if (m_timer.registered != 0) StopRealTimeUpdateRaw(&m_timer);
}

void CVeskModuleActionItem::Init() {
    m_actionClock = 0.0f;
    m_secondClock = 0.0f;
    const float angle = GetActivePositionModule()->m_angle;
    // An angle within about 0.00001 of a full turn marks a drop without a throw; any other angle
    // starts it as thrown.
    if (angle < 6.2831736f || angle > 6.2831974f) {
        m_requestFlags |= kThrown;
        // The creation step left the throw's speeds with the angle.
        CVeskModulePositionBase* thrown = GetActivePositionModule();
        thrown->m_horizontalSpeed = thrown->m_angleValueA;
        thrown->m_verticalSpeed = thrown->m_angleValueB;
    }
    if (TestStateFlags(actionflags::kStageWorldInactive)) m_requestFlags |= kNeverExpires;
    // The unsigned cast turns a negative owner into a huge number, so the single test owner <= 1
    // below lets through just 0 and 1.
    const std::uint32_t owner = static_cast<std::uint32_t>(ItemStatus(m_status).m_itemValue);
    const std::int32_t kind = m_status->GetKind();
    if (owner <= 1 && (kind == 77 || kind == 79 || kind == 80)) m_requestFlags |= kOwnedByPlayer;
    m_timer.kind = 1;
    (void)RestartRealTimeUpdate(&m_timer);
    m_elapsed = 0.0f;
    m_touchTimer = 0.0f;
    m_touchCount = 0;
}

std::int32_t CVeskModuleActionItem::Term() {
    StopTimer();
    return CVeskModuleActionBase::Term();
}

void CVeskModuleActionItem::AdvanceTime(float step) {
    m_previousStep = m_actionStep;
    std::uint64_t flags = 0;
    // If the flags can't be read, the drop counts as not frozen. While frozen, its age stands
    // still too, because the clocks advance by the same step.
    const bool frozen = GetActionWorld().GetBattleEnvFlags(&flags) && (flags & kItemFreezeFlags) != 0;
    m_actionStep = frozen ? 0.0f : step;
}

void CVeskModuleActionItem::Update(std::int32_t /*frame*/) {
    if ((m_requestFlags & kThrown) == 0) return;
    const CVeskModulePositionBase* p = GetActivePositionModule();
    // The drop height is taken off first, so the landing happens when the item reaches its resting
    // height above the ground, not when its origin touches it.
    const bool landed = p->IsBelowGroundAfter(1, p->m_verticalSpeed, p->GetPosition().y - GetDropHeight());
    if (!landed) {
        m_requestFlags &= ~kBounce;
        return;
    }
    // The test is on the distance covered in this step: a word of 2000 lets the drop bounce while
    // it still moves at least 2 units sideways per step.
    if (p->m_horizontalSpeed * m_actionStep >= FieldCommonWord(244) / 1000.0f) {
        m_requestFlags |= kBounce;
    } else if (!IsPlain()) {
        m_requestFlags |= kSettled;
    } else if ((m_requestFlags & kRemove) == 0) {
        // An empty or plain drop does not rest: it leaves as it lands, and its piece is
        // taken as its player's pickup would take it. Left untaken, the reward's count of
        // pieces never reached its end and none of it was granted (a coin that landed
        // lost the gold of every coin of its drop).
        const std::int32_t owner = ItemStatus(m_status).m_itemValue;
        const std::uint32_t unit = owner == 0 || owner == 1 ? GetPlayerUnitId(static_cast<std::uint32_t>(owner)) : 316u;
        (void)GetActionWorld().TryPickUpItem(static_cast<std::uint32_t>(m_status->GetId()), unit);
        // Also keeps the pickup from being tried again before UpdateFromMotion removes the actor.
        m_requestFlags |= kRemove;
    }
}

void CVeskModuleActionItem::UpdatePositionPre(CVeskModulePositionBase* position) {
    float& yaw = position->m_rotation.y;
    if (IsEmpty()) {
        // The turn runs from a at no sideways travel to b at 10 units a step. With words 247 at 2
        // and 246 at 12, step 1 and speed 5, it is 2 + 10 * 0.5 = 7 degrees.
        const float a = FieldCommonWord(247) * kItemDegree * m_actionStep;
        const float b = FieldCommonWord(246) * kItemDegree * m_actionStep;
        yaw = WrapAngle(yaw + a + (b - a) * (m_actionStep * position->m_horizontalSpeed / 10.0f));
    } else if ((m_requestFlags & kFastSpin) != 0) {
        yaw = WrapAngle(yaw + FieldCommonWord(257) * kItemDegree * m_actionStep);
    } else if ((m_requestFlags & kThrown) == 0) {
        yaw = WrapAngle(yaw + kItemDegree * m_actionStep);
    }
}

void CVeskModuleActionItem::UpdatePositionMain(CVeskModulePositionBase* position) {
    const float top = FieldCommonWord(12) / 10.0f;
    if ((m_requestFlags & (kThrown | kBounce)) == (kThrown | kBounce)) {
        // The fall is turned upward and damped by a percentage: a speed of -20 with word 239 at 50
        // becomes 10, unless top is lower.
        position->m_verticalSpeed = std::min(-(FieldCommonWord(239) / 100.0f) * position->m_verticalSpeed, top);
        position->m_horizontalSpeed *= FieldCommonWord(240) / 100.0f;
    }
    if ((m_requestFlags & (kThrown | kSettled)) == (kThrown | kSettled)) {
        position->m_horizontalSpeed = 0.0f;
        // A settling drop gets a small upward speed between 0 and top, and loses its direction.
        // This happens once, as UpdateFromMotion then clears the thrown and settled bits together.
        position->m_verticalSpeed = std::min(std::max(FieldCommonWord(13) / 10.0f, 0.0f), top);
        position->m_angle = CVeskModulePositionBase::kNoAngle;
    }
}

bool CVeskModuleActionItem::PullTowardPlayer(CVeskModulePositionBase* position) {
    const std::int32_t owner = ItemStatus(m_status).m_itemValue;
    if (owner != 0 && owner != 1) return false;
    const std::uint32_t slot = GetPlayerUnitId(static_cast<std::uint32_t>(owner));
    if (slot >= 316) return false;
    CVeskDataBase* target = GetActorById(static_cast<std::int32_t>(slot));
    if (target == nullptr) return false;
    Vector4 point = target->GetPositionModule()->GetPosition();
    const CVeskModuleModelBase* model = target->GetModelModule();
    const Matrix44* joint = model != nullptr && model->IsModelValid() ? model->GetJointMatrix(10) : nullptr;
    if (joint != nullptr) {
        point = {joint->m[3][0], joint->m[3][1], joint->m[3][2], 1.0f};
    } else {
        // Without a valid model joint the drop aims 30 units above the target's position.
        point.y += 30.0f;
    }
    const Vector4 at = position->GetPosition();
    const float dx = point.x - at.x, dz = point.z - at.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float r = m_status->GetShapeHeight();
    // Within reach, or on the target's axis where there is no direction to fly in.
    if (r > d || !(d > 0.0f)) return false;
    // During the wait the answer is true without any move, so UpdatePositionPost skips its own
    // movement as well.
    const float t = GetActionTime() - kPullWait;
    if (t < 0.0f) return true;
    // The pull starts at 0.3 and grows to full strength about 47 frames later; at t = 20 it is (1
    // + 1) * 0.3 = 0.6.
    const float k = std::min((t * 0.05f + 1.0f) * 0.3f, 1.0f);
    // Multiplied by dx and dz this gives a sideways move of r * step * k whatever the distance: 3
    // units for r 10, step 1 and k 0.3.
    const float v = r * (1.0f / d) * m_actionStep * k;
    position->AddPosition({dx * v, (point.y - at.y) * v, dz * v, 0.0f});
    const Vector4 moved = position->GetPosition();
    // Far away the drop is lifted, near by it is drawn to the target's height. At d = 750, f is 5
    // and w is 0; at d = 250, f is 0 and w is 0.5, which closes half of the height still left.
    const float f = d < 500.0f ? 0.0f : std::min(std::max((d - 500.0f) / 500.0f, 0.0f), 1.0f) * 10.0f;
    const float w = std::min(std::max(1.0f - d * 0.002f, 0.0f), 1.0f);
    position->SetPosition({moved.x, ClampFieldHeight(f + (point.y - moved.y) * w + moved.y), moved.z, moved.w});
    return true;
}

void CVeskModuleActionItem::UpdatePositionPost(CVeskModulePositionBase* position) {
    if ((m_requestFlags & kOwnedByPlayer) != 0 && PullTowardPlayer(position)) return;
    if ((m_requestFlags & kStopped) != 0) return;
    if ((m_requestFlags & kThrown) == 0) {
        // A single hop in the first 30 frames since Init, 50 units high at frame 15. A throw that
        // lands later than that gets none.
        const float lift = 50.0f * std::sin(std::min(m_elapsed, 30.0f) * kItemPi / 30.0f);
        Vector4 at = position->GetPosition();
        // The height is built anew from the ground each time, so nothing accumulates. The bob
        // follows the yaw: 0 at yaw 0 and 20 at half a turn, with the same value on both sides of
        // the wrap.
        at.y = ClampFieldHeight(GetDropHeight() + GroundUnder(position) +
                                20.0f * std::sin(std::fabs(position->m_rotation.y / 2.0f)) + lift);
        position->SetPosition(at);
        return;
    }
    if (std::fabs(position->m_horizontalSpeed) > kItemEps) {
        const float d = position->m_horizontalSpeed * m_actionStep;
        position->AddPosition({std::sin(position->m_angle) * d, 0.0f, std::cos(position->m_angle) * d, 0.0f});
    }
    if (std::fabs(position->m_verticalSpeed) > kItemEps)
        position->AddPosition({0.0f, position->m_verticalSpeed * m_actionStep, 0.0f, 0.0f});
}

void CVeskModuleActionItem::ApplyPosition(CVeskModulePositionBase* position, bool /*frozen*/) {
    Vector4 push = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 other = {1.0f, 1.0f, 1.0f, 1.0f};
    if (TestStateFlags(actionflags::kStageStarted) &&
        GetActionStage().ResolveStageObjectsAt(&push, &other, position->GetPosition(), {0.0f, 0.0f, 0.0f, 0.0f})) {
        position->m_resolvedMove = push;
        position->AddPosition(push);
        return;
    }
    // Cleared when nothing pushes, or the last push would stay recorded.
    position->m_resolvedMove = {0.0f, 0.0f, 0.0f, 0.0f};
}

void CVeskModuleActionItem::PrepareDraw(CVeskModulePositionBase* position) {
    PlaceOnGroundUnderCeiling(position, 100.0f);
    if ((m_requestFlags & kThrown) == 0) return;
    const float floor = GetDropHeight() + GroundUnder(position);
    Vector4 at = position->GetPosition();
    // Only a thrown drop needs this: a fast fall can carry it past its resting height within one
    // step.
    if (at.y <= floor) {
        at.y = ClampFieldHeight(floor);
        position->SetPosition(at);
    }
}

void CVeskModuleActionItem::UpdateModel(CVeskModuleModelBase* model) {
    float scale = 1.0f;
    const CRewardItem* item = RewardItem();
    const CAllItemModelResourceData* table = CAllItemModelResourceData::GetInstance();
    // A missing item, table or record leaves the scale at 1; a record value of 15 gives 1.5.
    const CModelResourceData* record = item != nullptr && table != nullptr && item->dropLook >= 0
                                           ? table->GetById(static_cast<std::int32_t>(item->dropLook))
                                           : nullptr;
    if (record != nullptr) scale = static_cast<float>(record->valueTenths) / 10.0f;
    model->SetScale(scale);
}

void CVeskModuleActionItem::UpdateCollision(CVeskModuleCollisionBase* collision) {
    const std::uint64_t group = GetCollisionGroup();
    // The flag is raised on a change of mask only, so the comparison has to come before the new
    // mask is stored.
    if (collision->m_groupMask != group) collision->m_flags |= 0x80u;
    collision->m_groupMask = group;
}

void CVeskModuleActionItem::SetupPosition(CVeskModulePositionBase* position) {
    const float y0 = position->GetPosition().y;
    // Once the stage runs, a drop on unusable ground moves to a reachable field cell.
    Vector4 p = position->GetPosition();
    if (TestStateFlags(actionflags::kStageStarted)) p = GetActionWorld().PlaceOnFieldGrid(p, 0);
    // Only x and z come from the grid; the height stays the one the drop was created with, clamped
    // to the field.
    const Vector4 placed = {p.x, ClampFieldHeight(y0), p.z, 1.0f};
    position->SetPosition(placed);
    position->SetLinearVelocity(placed);
    position->m_previousPosition = placed;
    position->SetPreviousPosition(placed);
    position->m_auxVectorA = placed;
    position->SetMotionPosition(placed);
    PlaceOnGroundUnderCeiling(position, 100.0f);
    const float floor = GetDropHeight() + GroundUnder(position);
    Vector4 at = position->GetPosition();
    // A drop created higher than its resting height keeps that height; only a lower one is raised.
    if (at.y < floor) at.y = floor;
    at.y = ClampFieldHeight(at.y);
    position->SetPosition(at);
}

void CVeskModuleActionItem::UpdatePositionFinal(CVeskModulePositionBase* position) {
    // A held drop must not gain falling speed, so a step of about 0 skips gravity altogether.
    if ((m_requestFlags & kThrown) == 0 || std::fabs(m_actionStep) <= kItemEps) return;
    position->AccelerateFall(GetThrowGravity(), false);
}

void CVeskModuleActionItem::UpdateFromMotion(CVeskModuleMotionBase* /*motion*/) {
    m_actionClock = GetActionTime() + m_actionStep;
    m_elapsed += m_actionStep;
    // Sixty units of step make one second here, while m_elapsed stays in frames.
    m_touchTimer += m_actionStep / 60.0f;
    const float age = GetActionTime();
    const float life = GetItemLifeLength();
    if ((m_requestFlags & kRemove) != 0 || ((m_requestFlags & kNeverExpires) == 0 && life > 0.0f && age >= life))
        RemoveOwnActor();
    const float stop = GetItemStopTime();
    if (stop > 0.0f && age >= stop) m_requestFlags |= kStopped;
    const float spinStart = GetItemSpinStartTime();
    if (spinStart > 0.0f && age >= spinStart) m_requestFlags |= kFastSpin;
    const float spinEnd = GetItemSpinEndTime();
    // Tested after the start, so once the end time is reached the bit set just above is cleared
    // again in the same step.
    if (spinEnd > 0.0f && age >= spinEnd) m_requestFlags &= ~kFastSpin;
    // From the next step on the drop takes the resting branch in UpdatePositionPost.
    if ((m_requestFlags & (kThrown | kSettled)) == (kThrown | kSettled)) m_requestFlags &= ~(kThrown | kSettled);
}
