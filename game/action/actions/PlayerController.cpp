/*
 * Moves a party character through ruler travel as a chain of node categories, and leaves movement
 * to the base controller while no travel node is active. Update starts the nodes and builds the
 * curve for the next leg, UpdateFromMotion advances the curve's clock, and the position steps then
 * turn the character and place it on the curve. These steps share one path, the node ids found by
 * the scan and the position saved when a rise begins. A landing flagged at Init runs ahead of this
 * and keeps the travel steps off.
 */
#include "game/action/actions/PlayerController.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/FieldActionSteps.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeHeaderFields.h"
#include "game/action/actions/MotionNodeRecords.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/MotionCartridge.h"
#include "game/sound/BattleSoundManager.h"

#include <algorithm>
#include <cmath>

namespace {
// The one that is shifted is 64 bits wide, so that high bits such as 39 stay in range; n must be
// below 64.
constexpr std::uint64_t PlayerBit(std::uint32_t n) { return std::uint64_t{1} << n; }
constexpr std::uint64_t kLandFromFlight = PlayerBit(6);
constexpr float kRulerPi = 3.1415927f;
// Pi / 1800: turns a parameter in tenths of a degree into radians, so 900 becomes about 1.5708.
constexpr float kRulerTenthDegree = 0.0017453292f;
constexpr std::int32_t kRulerMissSound = 1158;
constexpr std::int32_t kRulerReturnText = 3622;

// The category whose node id a travel slot keeps; -1 for none.
std::int32_t RulerSlotOfCategory(std::uint8_t category) {
    // Categories 53 and 54 don't follow on from 12, so a slot can't be had by subtraction. The
    // caller has to test for -1 before it uses the result as an index.
    switch (category) {
    case 9: return CVeskModuleActionMotNodePlayer::kApproach;
    case 10: return CVeskModuleActionMotNodePlayer::kChoose;
    case 11: return CVeskModuleActionMotNodePlayer::kFlight;
    case 12: return CVeskModuleActionMotNodePlayer::kLanding;
    case 53: return CVeskModuleActionMotNodePlayer::kReturn;
    case 54: return CVeskModuleActionMotNodePlayer::kAfterReturn;
    default: return -1;
    }
}

Vector4 RulerPoint(float x, float y, float z) { return {x, y, z, 1.0f}; }
} // namespace

void CVeskModuleActionMotNodePlayer::ResetRulerState() {
    for (std::int32_t& id : m_rulerNodes) id = -1;
    m_path.Reset();
    m_savedPosition = {0.0f, 0.0f, 0.0f, 1.0f};
}

void CVeskModuleActionMotNodePlayer::Init() {
    CVeskModuleActionMotNode::Init();
    // The reset has to come before the scan, or it would wipe the ids just found.
    ResetRulerState();
    ScanRulerNodes();
    const std::uint32_t army = GetArmySlotOfUnit(m_status->GetId());
    // With bit 16 taken from the unit's army, Update goes to LandFromFlight and IsRulerNodeActive
    // answers false, so the base controller does the moving.
    if (GetActionWorld().TakeArmyFlags(army, PlayerBit(16))) m_stateFlags |= kLandFromFlight;
}

void CVeskModuleActionMotNodePlayer::BindNodeSet() {
    CVeskModuleActionMotNode::BindNodeSet();
    // The node set binds once its resources are ready, after Init's scan.
    ScanRulerNodes();
}

std::int32_t CVeskModuleActionMotNodePlayer::Term() {
    const std::int32_t result = CVeskModuleActionMotNode::Term();
    ResetRulerState();
    return result;
}

void CVeskModuleActionMotNodePlayer::ScanRulerNodes() {
    const CVeskMotionCartridgeData* set = GetNodeSet();
    // Without a bound set the slots stay as they are; BindNodeSet runs the scan again.
    if (set == nullptr) return;
    for (std::uint32_t i = 0; i < set->GetEntryCount(); ++i) {
        const CVeskMotionEntry* node = set->GetEntry(i);
        if (node == nullptr || node->nodeRecord == nullptr) continue;
        const std::int32_t slot = RulerSlotOfCategory(CVeskNodeHeader(node->nodeRecord).Category());
        if (slot >= 0) m_rulerNodes[slot] = node->motionNumber;
    }
}

// The position overrides all ask this, so that the base controller's movement and the path's are
// not both applied in one step.
bool CVeskModuleActionMotNodePlayer::IsRulerNodeActive() const {
    return QueryNodeAttribute(43) && (m_stateFlags & kLandFromFlight) == 0;
}

std::uint32_t CVeskModuleActionMotNodePlayer::View() const {
    // Both a missing input module and a negative index end up as view 0.
    const std::int32_t view = m_input != nullptr ? m_input->GetViewIndex() : -1;
    return view > 0 ? static_cast<std::uint32_t>(view) : 0u;
}

bool CVeskModuleActionMotNodePlayer::IsPlayerSide() const { return m_status->TestState(PlayerBit(0) | PlayerBit(1)); }

// Miss mode needs no wait, so its rise can begin at once. Otherwise the approach holds until the
// ruler view is up and its flag is clear.
bool CVeskModuleActionMotNodePlayer::IsRulerViewReady() const {
    const IActionWorld& world = GetActionWorld();
    if (world.IsRulerMissMode()) return true;
    return world.IsRulerView(View()) && !world.IsRulerViewFlagged(View());
}

void CVeskModuleActionMotNodePlayer::StartRulerNode(std::int32_t id) {
    CVeskModuleActionMotNode::StartNode(id);
    // Cleared after the base start, so that the flag is off whatever that start did to it.
    m_requestFlags &= ~motreq::kServed;
}

// In the air the flight node is started when another node is current or when the current one has
// ended. While it still plays it is left alone, so its motion isn't restarted on each update.
void CVeskModuleActionMotNodePlayer::LandFromFlight() {
    if (IsTouchingGround()) {
        StartRulerNode(m_rulerNodes[kLanding]);
    } else if (!((m_requestFlags & motreq::kNodeEnd) == 0 && GetCurrentNodeId() == m_rulerNodes[kFlight])) {
        StartRulerNode(m_rulerNodes[kFlight]);
    }
}

void CVeskModuleActionMotNodePlayer::Update(std::int32_t frame) {
    if ((m_stateFlags & kLandFromFlight) != 0) {
        m_requestFlags |= motreq::kChoiceSkip;
        LandFromFlight();
        return;
    }
    if (!IsRulerNodeActive()) {
        // Cleared before the base update, which would otherwise still see the skip that a travel
        // update set.
        m_requestFlags &= ~motreq::kChoiceSkip;
        CVeskModuleActionMotNode::Update(frame);
        return;
    }
    m_requestFlags |= motreq::kChoiceSkip;
    // CorrectGround reads the same status bit: with it set, an actor that leaves an area of kind
    // 14 isn't stepped back, which would pull it off the curve.
    m_status->SetState(PlayerBit(39));
    RunRulerNode();
}

void CVeskModuleActionMotNodePlayer::RunRulerNode() {
    // The HUD, the cameras, the lights, the sound and the message panel are shared by
    // every character's job: each call group below holds the one lock of such calls
    // (never around a node start, whose entry may take it itself).
    IActionWorld& world = GetActionWorld();
    const bool miss = world.IsRulerMissMode();
    const bool playerSide = IsPlayerSide();
    const bool hud = world.HasRulerPanel();
    // Read before any node start, since a start may change the request flags and the branches
    // below must judge the node that was playing.
    const bool ended = (m_requestFlags & motreq::kNodeEnd) != 0;
    const std::uint32_t view = View();
    // Landing (12) and after-return (54) have no step here and fall to the default.
    switch (GetCurrentNodeCategory()) {
    case 9: {
        // Built once per leg: a running clock bars a rebuild, which would start the curve again
        // from the current place. Until the view is ready there is no curve and the character
        // waits.
        if (!m_path.IsRunning() && IsRulerViewReady()) miss ? BuildReturnRise() : BuildApproachPath();
        if (playerSide && !miss) {
            CActionUiLock lock;
            // This block runs on each update of the approach, so the view and the panel are
            // requested only while they aren't up yet.
            if (!world.IsRulerView(view)) world.RequestRulerView(view);
            if (hud && !world.IsRulerPanelOpen()) world.OpenRulerPanel();
            world.SetGlobalLightScale(0.01f);
            world.SetStageRulerDisplay(true);
            // No stop here: a player's character would never leave the approach.
        }
        if (playerSide && miss) {
            CActionUiLock lock;
            if (!world.IsRulerMissView(view)) world.RequestRulerMissView(view);
        }
        // A duration of -1 stands for no set time, so such a path isn't taken as finished.
        if (m_path.IsRunning() && m_path.clock.duration != -1.0f && m_path.IsFinished()) {
            if (!miss) {
                StartRulerNode(m_rulerNodes[kChoose]);
                if (playerSide && hud) {
                    CActionUiLock lock;
                    world.StartRulerDestinationChoice();
                }
                m_path.Reset();
            } else {
                m_path.Reset();
                // Built while the character is still at the top: the descent runs from the current
                // position to the one BuildReturnRise saved.
                BuildReturnDescent();
                StartRulerNode(m_rulerNodes[kReturn]);
                const CVeskModulePositionBase* p = GetActivePositionModule();
                const Vector4 at = p != nullptr ? p->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
                CActionUiLock lock;
                world.Shake(0, 7, at, 0.0f, true);
                BattleSoundPlaySEAt(kRulerMissSound, at, static_cast<std::uint32_t>(m_status->GetId()), nullptr, nullptr,
                                    1.0f, 1.0f);
            }
            // Without this return an ended approach node would reach the restart below and replace
            // the node just started.
            return;
        }
        // The approach node may be shorter than the curve, so it replays until the path is done.
        if (ended) StartRulerNode(m_rulerNodes[kApproach]);
        return;
    }
    case 10: {
        Vector4 destination;
        // A destination wins over an ended node. Without a panel none is asked for, and the choose
        // node goes on replaying.
        if (hud && world.GetRulerDestination(&destination)) {
            StartRulerNode(m_rulerNodes[kFlight]);
            // The curve starts at the character's present place, so it has to be built before the
            // position steps move it again.
            BuildFlightPath(destination);
        } else if (ended) {
            StartRulerNode(m_rulerNodes[kChoose]);
        }
        return;
    }
    case 11:
        // Ground contact ends the flight, not the end of the curve. FollowRulerPath prepares for
        // it by setting a vertical speed once the curve has run out.
        if (IsTouchingGround()) {
            StartRulerNode(m_rulerNodes[kLanding]);
            m_path.Reset();
            if (playerSide) {
                CActionUiLock lock;
                // Undoes what the approach switched on: the view, the panel, the light scale of
                // 0.01 and the stage's ruler display.
                world.EndRulerView(view);
                if (hud) world.CloseRulerPanel();
                world.SetGlobalLightScale(1.0f);
                world.SetStageRulerDisplay(false);
            }
        } else if (ended) {
            StartRulerNode(m_rulerNodes[kFlight]);
        }
        return;
    case 53:
        if (IsTouchingGround()) {
            if (playerSide) {
                CActionUiLock lock;
                // The miss branch of the approach neither dims the light nor opens the panel, so
                // the view is all there is to end.
                world.EndRulerView(view);
            }
            StartRulerNode(m_rulerNodes[kAfterReturn]);
            {
                CActionUiLock lock;
                world.ShowTextId(kRulerReturnText);
            }
            m_path.Reset();
        } else if (ended) {
            StartRulerNode(m_rulerNodes[kReturn]);
        }
        return;
    default: return;
    }
}

void CVeskModuleActionMotNodePlayer::FaceRulerTarget(CVeskModulePositionBase* position) {
    const IActionWorld& world = GetActionWorld();
    // Half a turn from the panel's yaw, wrapped, so the character faces against it.
    const float a = WrapAngle(world.GetRulerPanelYaw() + kRulerPi);
    float& yaw = position->m_rotation.y;
    const std::int32_t category = GetCurrentNodeCategory();
    if (category == 9 && !world.IsRulerMissMode() && IsRulerViewReady()) {
        // During the approach the turn is gradual, limited by common word 294 in tenths of a
        // degree: a value of 30 would allow about 0.052 radians. The choose node below takes the
        // yaw at once.
        yaw = WrapAngle(yaw + ClampAngleDelta(yaw, a, FieldCommonWord(294) * kRulerTenthDegree));
    } else if (category == 10) {
        yaw = a;
    }
}

void CVeskModuleActionMotNodePlayer::FollowRulerPath(CVeskModulePositionBase* position) {
    const std::int32_t category = GetCurrentNodeCategory();
    // An approach without a ready view or a running curve leaves the position alone; miss mode
    // needs only the curve.
    if (category == 9 && ((!GetActionWorld().IsRulerMissMode() && !IsRulerViewReady()) || !m_path.IsRunning())) return;
    Vector4 point = position->GetPosition();
    const float duration = m_path.clock.duration;
    if ((category == 11 || category == 53) && m_path.IsRunning() && duration != -1.0f && m_path.IsFinished()) {
        m_path.Evaluate(&point, 1.0f);
        // At the end of a flight or return the speed is the remaining height difference less 0.1,
        // with an upper limit. A character already at the end height gets 0 - 0.1 = -0.1, so it
        // counts as falling, and IsAtGroundFor turns down a rising actor.
        position->m_verticalSpeed = std::min(point.y - position->GetPosition().y - 0.1f, FieldCommonWord(12) / 10.0f);
    } else {
        // Share of the curve covered: 1.5 elapsed of 2.0 gives 0.75, and anything past the end
        // stays at 1. Durations of -1 and 0 give 0, which also avoids a division by zero.
        const float t = duration == -1.0f || duration == 0.0f ? 0.0f : std::min(m_path.clock.elapsed / duration, 1.0f);
        m_path.Evaluate(&point, t);
    }
    position->SetLinearVelocity(point);
    position->SetPosition({point.x, ClampFieldHeight(point.y), point.z, 1.0f});
}

void CVeskModuleActionMotNodePlayer::RulerData(float* height, Vector4* stone) const {
    const CVeskModulePositionBase* p = GetActivePositionModule();
    const Vector4 x = p != nullptr ? p->GetPosition() : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    // On failure height and stone come from the character itself, so the approach curve shrinks to
    // a single place and the character stays where it is.
    if (!GetActionWorld().GetStageRulerData(height, stone)) {
        *height = x.y;
        *stone = x;
    }
}

void CVeskModuleActionMotNodePlayer::StartPathOver(float hundredths, std::int32_t easing) {
    m_path.easing = easing;
    // Each segment has one control between two points, so two segments need three points and two
    // controls. A path with other counts, or one already running, isn't started. The time comes in
    // hundredths: 250 gives 2.5.
    if (m_path.pointCount == m_path.controlCount + 1 && !m_path.IsRunning()) m_path.Start(hundredths / 100.0f);
}

void CVeskModuleActionMotNodePlayer::BuildApproachPath() {
    // Emptied first, because StartPathOver accepts only matching counts and a clock that isn't
    // running.
    m_path.Reset();
    float h = 0.0f;
    Vector4 s;
    RulerData(&h, &s);
    // The path builders need an active position module, which gives the start of the curve.
    const Vector4 x = GetActivePositionModule()->GetPosition();
    const float reach = FieldCommonWord(296) / 100.0f, rise = FieldCommonWord(297) / 100.0f;
    // First leg, straight up to the travel height with its control halfway: from 2 to 10 the
    // control is at 6.
    const Vector4 p0 = x, c0 = RulerPoint(x.x, x.y + (h - x.y) * 0.5f, x.z), p1 = RulerPoint(x.x, h, x.z);
    // Second leg, from above the start to the stone. Reach and rise set how far the control lies
    // along it: from x 0 to 20 with a reach of 0.5 it is at 10, and from height 10 to 4 with a
    // rise of 0.25 it is at 8.5.
    const Vector4 c1 = RulerPoint(x.x + (s.x - x.x) * reach, h + (s.y - h) * rise, x.z + (s.z - x.z) * reach);
    m_path.AddPoint(&p0);
    m_path.AddControl(&c0);
    m_path.AddPoint(&p1);
    m_path.AddControl(&c1);
    m_path.AddPoint(&s);
    StartPathOver(FieldCommonWord(293), 1);
}

void CVeskModuleActionMotNodePlayer::BuildReturnRise() {
    m_path.Reset();
    float h = 0.0f;
    Vector4 s;
    RulerData(&h, &s);
    const Vector4 x = GetActivePositionModule()->GetPosition();
    const Vector4 c0 = RulerPoint(x.x, x.y + (h - x.y) * 0.5f, x.z), p1 = RulerPoint(x.x, h, x.z);
    m_path.AddPoint(&x);
    m_path.AddControl(&c0);
    m_path.AddPoint(&p1);
    // Saved before the rise moves the character; this is where the descent will end.
    m_savedPosition = x;
    StartPathOver(FieldCommonWord(298), 2);
}

void CVeskModuleActionMotNodePlayer::BuildFlightPath(const Vector4& d) {
    m_path.Reset();
    float h = 0.0f;
    Vector4 s;
    RulerData(&h, &s);
    const Vector4 x = GetActivePositionModule()->GetPosition();
    // The flight ends at the ground under the destination, whatever height the destination itself
    // carries.
    const float g = GetActionStage().GetGroundHeight(d, nullptr, nullptr);
    const float reach = FieldCommonWord(296) / 100.0f, rise = FieldCommonWord(297) / 100.0f;
    const Vector4 a = RulerPoint(d.x, h, d.z);
    // Reach and rise count back from above the destination toward the start: from x 0 to 100 with
    // a reach of 0.25 the control is at 75.
    const Vector4 c0 = RulerPoint(a.x + (x.x - a.x) * reach, h + (x.y - h) * rise, a.z + (x.z - a.z) * reach);
    // The last leg drops straight down, its control halfway between travel height and ground: 10
    // and 2 give 6.
    const Vector4 c1 = RulerPoint(d.x, h + (g - h) * 0.5f, d.z), p2 = RulerPoint(d.x, g, d.z);
    m_path.AddPoint(&x);
    m_path.AddControl(&c0);
    m_path.AddPoint(&a);
    m_path.AddControl(&c1);
    m_path.AddPoint(&p2);
    StartPathOver(FieldCommonWord(293), 1);
}

void CVeskModuleActionMotNodePlayer::BuildReturnDescent() {
    m_path.Reset();
    const Vector4 x = GetActivePositionModule()->GetPosition();
    const Vector4 s = m_savedPosition;
    // The control lies beyond the end point by half the distance covered: from a top at 10 to a
    // saved height of 0 it is at -5.
    const Vector4 c0 = RulerPoint(s.x + (s.x - x.x) * 0.5f, s.y + (s.y - x.y) * 0.5f, s.z + (s.z - x.z) * 0.5f);
    m_path.AddPoint(&x);
    m_path.AddControl(&c0);
    m_path.AddPoint(&s);
    StartPathOver(FieldCommonWord(298), 1);
}

void CVeskModuleActionMotNodePlayer::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionMotNode::UpdateFromMotion(motion);
    // The path runs on the action's own step, so it stands still whenever that step is 0.
    m_path.AddTime(m_actionStep);
}

void CVeskModuleActionMotNodePlayer::UpdatePositionPre(CVeskModulePositionBase* position) {
    // During travel the curve alone sets the position; the base controller's movement would come
    // on top of it. The same holds for the other overrides that do nothing then.
    if (!IsRulerNodeActive()) CVeskModuleActionMotNode::UpdatePositionPre(position);
}

void CVeskModuleActionMotNodePlayer::UpdatePositionMain(CVeskModulePositionBase* position) {
    if (IsRulerNodeActive()) {
        FaceRulerTarget(position);
    } else {
        CVeskModuleActionMotNode::UpdatePositionMain(position);
    }
}

void CVeskModuleActionMotNodePlayer::UpdatePositionPost(CVeskModulePositionBase* position) {
    if (IsRulerNodeActive()) {
        FollowRulerPath(position);
    } else {
        CVeskModuleActionMotNode::UpdatePositionPost(position);
    }
}

void CVeskModuleActionMotNodePlayer::ApplyPosition(CVeskModulePositionBase* position, bool frozen) {
    if (!IsRulerNodeActive()) CVeskModuleActionMotNode::ApplyPosition(position, frozen);
}

void CVeskModuleActionMotNodePlayer::UpdatePositionFinal(CVeskModulePositionBase* position) {
    if (!IsRulerNodeActive()) CVeskModuleActionMotNode::UpdatePositionFinal(position);
}

void CVeskModuleActionMotNodePlayer::ApplyMotion(CVeskModuleMotionBase* motion, bool frozen) {
    CVeskModuleActionMotNode::ApplyMotion(motion, frozen);
    // The extra blend is wanted just once, on the step where a new travel node brings its motion.
    if (motion == nullptr || !IsRulerNodeActive() || (m_requestFlags & motreq::kNewNodeMotion) == 0) return;
    const CVeskMotionEntry* previous = GetPreviousNode();
    const CVeskMotionEntry* current = GetCurrentNode();
    // The previous node's motion is set at its entry clock first, so that the blend into the
    // current node, over common word 295, has a pose to start from.
    motion->PlayMotion(SelectParameterBlock(previous), previous != nullptr ? previous->nodeRecord : nullptr, m_entryClock,
                       -1.0f, false);
    motion->StartInterpolatedMotion(SelectParameterBlock(current),
                                    current != nullptr ? current->nodeRecord : nullptr, FieldCommonWord(295),
                                    m_actionStep, GetNodeEntryTime(), -1.0f);
}

void CVeskModuleActionMotNodePlayer::PrepareDraw(CVeskModulePositionBase* position) {
    if (!IsRulerNodeActive()) {
        CVeskModuleActionMotNode::PrepareDraw(position);
        return;
    }
    // Only the ground height is refreshed, with no vertical shift; the position itself stays where
    // the curve put it.
    position->UpdateGroundHeight(position->GetPosition(), position->GetRotation(), m_status->GetShapeRadius(), 0.0f);
}

void CVeskModuleActionMotNodePlayer::ApplyEntryFacing(CVeskModulePositionBase* position) {
    // A travel node can start in mid-air on the curve, so the entry facing, offset and root of the
    // base controller are left out here and in the two methods below.
    if (!IsRulerNodeActive()) CVeskModuleActionMotNode::ApplyEntryFacing(position);
}

void CVeskModuleActionMotNodePlayer::ApplyEntryOffset(CVeskModulePositionBase* position) {
    if (!IsRulerNodeActive()) CVeskModuleActionMotNode::ApplyEntryOffset(position);
}

void CVeskModuleActionMotNodePlayer::ApplyEntryRoot(CVeskModulePositionBase* position) {
    if (!IsRulerNodeActive()) CVeskModuleActionMotNode::ApplyEntryRoot(position);
}
