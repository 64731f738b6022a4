/*
 * Runs the per-frame behaviour of characters and vehicles: the check for a mount to board, the
 * marker prompt, the climb spot's claim and the aim. The aim state is shared by both modules and
 * works through the status pointer it is given, so that pointer must be set again after each
 * reset. A player-steered aim turns input into a pitch or a distance and projects a point ahead of
 * the actor; otherwise the aim follows the linked target. Ride and marker checks are driven by
 * request bits that one update consumes.
 */
#include "game/action/actions/BehaviorModules.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameOptions.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/GameSaveData.h"
#include "source/system/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kAimQuarterPi = 0.7853982f;
constexpr std::uint32_t kCameraInversionOption = 18;
const Vector4 kBehaviorOrigin = {0.0f, 0.0f, 0.0f, 1.0f};

// Without parameter blocks each word reads as 0, so the dead zone vanishes and an input divisor
// taken from here counts any deflection as full input.
float BehaviorCommon(std::uint32_t word) {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr ? static_cast<float>(blocks->Get(2, word)) : 0.0f;
}

CVeskDataBase* BehaviorActor(const CVeskModuleStatusBase* status) {
    return status != nullptr ? status->GetActor() : nullptr;
}

bool IsAreaFreeForRide(std::uint32_t area) {
    // Areas numbered 160 and up skip the owner lookup and count as free; below that the owner byte
    // must be 1.
    return area >= 160 || GetActionWorld().GetAreaOwnerByte(area) == 1;
}

// A vehicle takes riders while its kind flag says it records them.
bool IsRideFlagSet(const CVeskModuleStatusBase* status) {
    const auto* arms = dynamic_cast<const CVeskModuleStatusArms*>(status);
    return arms != nullptr && (arms->m_kindFlags & 1u) != 0;
}

// A mount pressed against a part that is solid only for it cannot be boarded.
bool IsTouchingSolidPart(CVeskDataBase* mount) {
    const auto* pushBack = dynamic_cast<const CVeskModuleCollisionPBPrim*>(mount->GetCollisionModule());
    return pushBack != nullptr && pushBack->TestContactFlags(1u);
}

// Where a mount faces: the facing (third row) of its attach joint while its model is
// valid, else its own yaw.
float MountFacing(CVeskDataBase* mount) {
    const CVeskModuleModelBase* model = mount->GetModelModule();
    const std::int32_t joint = mount->GetStatusModule()->GetAttachId();
    if (joint >= 0 && joint <= 127 && model->IsModelValid()) {
        if (const Matrix44* m = model->GetJointMatrix(joint)) return std::atan2(m->m[2][0], m->m[2][2]);
    }
    return mount->GetPositionModule()->m_rotation.y;
}

// The options' camera-inversion switch; off while no game is loaded.
bool IsCameraInverted() {
    const CGameSaveData* game = GetCurrentGameData();
    return game != nullptr && game->options.GetFlagOption(kCameraInversionOption) == 1;
}

// Player 0 or 1 aims through the actor: its own, or for a vehicle its rider's.
bool IsAimByPlayer(const CVeskDataBase* actor) {
    const CVeskDataBase* rider = actor->GetStatusModule()->GetKind() == 10 ? GetRiderOfVehicle(actor) : nullptr;
    std::int32_t player = -1;
    return GetControllingPlayerOfActor(rider != nullptr ? rider : actor, &player) && (player == 0 || player == 1);
}

} // namespace

// ---------------------------------------------------------------- aim

Vector4 S_AIM_STATE::Origin() const {
    CVeskDataBase* actor = BehaviorActor(status);
    if (actor == nullptr) return kBehaviorOrigin;
    const CVeskModuleModelBase* model = actor->GetModelModule();
    // A negative joint, a model that is not valid and a joint without a matrix all fall through to
    // the actor's own position.
    if (joint >= 0 && model->IsModelValid()) {
        if (const Matrix44* m = model->GetJointMatrix(joint)) return {m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
    }
    return actor->GetPositionModule()->GetPosition();
}

bool S_AIM_STATE::IsPlayerSteered() const {
    if (status == nullptr) return false;
    // A vehicle is steered through its ride pair: it follows its player rider's input.
    return status->TestState(3u) || HasPlayerRider(status->GetActor());
}

// One analog value becomes one signed step. Mode 0 adds it to the pitch; the other modes use it to
// change the distance factor and return before the camera inversion, which therefore affects pitch
// only.
void S_AIM_STATE::UpdateInput() {
    CVeskDataBase* actor = BehaviorActor(status);
    if (actor == nullptr || !IsPlayerSteered()) return;
    const CVeskModuleInputBase* input = actor->GetInputModule();
    const float v = static_cast<float>(inputSource == 1 ? input->GetAnalogB() : input->GetAnalogD());
    float step = std::fabs(v) <= BehaviorCommon(143) ? 0.0f : (v < 0.0f ? -rate : rate);
    // A divisor of 0 or below counts every deflection as full input.
    const float full = inputDivisor > 0.0f ? std::clamp(std::fabs(v) / inputDivisor, 0.0f, 1.0f) : 1.0f;
    // With a divisor of 80 a deflection of 40 gives half the rate, and 120 is clamped to the full
    // rate.
    step *= full;
    if (mode != 0) {
        // The parameters are hundredths, and a positive step shortens the distance. Word 279 must
        // not exceed word 280, because std::clamp needs its bounds in order.
        distanceFactor = std::clamp(distanceFactor - (BehaviorCommon(281) / 100.0f) * step, BehaviorCommon(279) / 100.0f,
                                    BehaviorCommon(280) / 100.0f);
        return;
    }
    // A player who inverts the camera aims the way the camera turns.
    if (IsAimByPlayer(actor) && IsCameraInverted()) step = -step;
    // The limit is the whole range, half to each side: pi/4 allows about -0.393 to 0.393 radians.
    pitch = std::clamp(pitch + step, -0.5f * pitchLimit, 0.5f * pitchLimit);
}

void S_AIM_STATE::ComputeAimPoint() {
    CVeskDataBase* actor = BehaviorActor(status);
    if (actor == nullptr) return;
    const Vector4 o = Origin();
    const float yaw = actor->GetPositionModule()->m_rotation.y;
    if (mode == 0) {
        const Vector4 ahead = {o.x, o.y, o.z + distance, 1.0f};
        const Vector4 angles = {pitch, yaw, 0.0f, 0.0f};
        RotatePointAbout(&aimPoint, &ahead, &o, &angles);
        return;
    }
    // Pitch plays no part in this mode: the point lies level ahead, at 500 for a factor of 0.5 and
    // a distance of 1000, and is then set to the ground height found there.
    const Vector4 ahead = {o.x, o.y, o.z + distanceFactor * distance, 1.0f};
    const Vector4 angles = {0.0f, yaw, 0.0f, 0.0f};
    RotatePointAbout(&aimPoint, &ahead, &o, &angles);
    aimPoint.y = GetUnitGroundHeight(status->GetId(), aimPoint, nullptr, nullptr, 100.0f);
}

void S_AIM_STATE::AimAtTarget() {
    const auto* unit = dynamic_cast<const CVeskModuleStatusUnitCommon*>(status);
    CVeskDataBase* target = unit != nullptr ? unit->GetLinkedTargetActor() : nullptr;
    // Without a linked target the aim falls back to the point ahead of the actor. With one, only
    // the aim point changes and the stored pitch stays as it was.
    if (target == nullptr) {
        ComputeAimPoint();
        return;
    }
    const Vector4 t = *GetActorDrawPosition(target->GetStatusModule()->GetId());
    if (mode != 0) {
        aimPoint = t;
        aimPoint.y = GetUnitGroundHeight(status->GetId(), t, nullptr, nullptr, 100.0f);
        return;
    }
    const Vector4 o = Origin();
    MoveTowards(&aimPoint, &o, &t, distance);
}

void S_AIM_STATE::Step() {
    // Input comes first so that the aim point uses this frame's pitch; it does nothing for an
    // actor no player steers.
    UpdateInput();
    if (IsPlayerSteered()) {
        ComputeAimPoint();
    } else {
        AimAtTarget();
    }
}

// Only the pitch is changed. The yaw found here is dropped because the aim takes its yaw from the
// actor's rotation, and the aim point stays as it was until it is next computed.
void S_AIM_STATE::AimToward(const Vector4& point, bool immediate) {
    const Vector4 o = Origin();
    Vector4 p;
    MoveTowards(&p, &o, &point, distance);
    float target = 0.0f, yaw = 0.0f;
    PitchYawBetween(&target, &yaw, &o, &p);
    if (immediate) {
        pitch = target;
        return;
    }
    // Turns by at most the rate per call: from 0 to a target of 0.3 at rate 0.1 takes three calls.
    // The absolute value keeps the clamp bounds in order when the rate is negative.
    pitch += std::clamp(target - pitch, -std::fabs(rate), std::fabs(rate));
}

// ---------------------------------------------------------------- Npc and Pc

bool S_MARKER_REQUEST::IsMarkerAvailable() const {
    const IActionWorld& world = GetActionWorld();
    return marker >= 0 && marker <= 31 && world.IsStoryModeC() && world.GetStoneMarkerState(marker) == 1;
}

void CVeskModuleBehaviorNpc::Init() {
    if (m_status == nullptr) return;
    m_climb.player = m_status->TestState(3u) ? 1 : 0;
    // The shift is done in 64 bits because bit 38 does not fit a 32-bit integer.
    m_ride.enabled = m_status->TestState(3u | (std::uint64_t{1} << 38)) ? 1 : 0;
    m_ride.ownId = m_status->GetId();
}

void CVeskModuleBehaviorNpc::Term() {
    m_ride = S_RIDE_CHECK{};
    m_marker = S_MARKER_REQUEST{};
    m_aim = S_AIM_STATE{};
    m_aiming = 0;
    // The climb state must still be intact here, since its state and claim decide whether a claim
    // is given back before it is cleared.
    ReleaseClimbSpotIfAttached();
}

void CVeskModuleBehaviorNpc::ReleaseClimbSpotIfAttached() {
    if (m_climb.state == 3 && m_climb.claim >= 0) GetActionStage().ReleaseClimbSpotClaim(m_climb.claim);
    m_climb = S_CLIMB_SPOT{};
}

void CVeskModuleBehaviorNpc::Update() {
    RideCheck();
    MarkerStep();
    if (m_aiming != 0) m_aim.Step();
}

bool CVeskModuleBehaviorNpc::IsClimbSpotClaimed() const {
    return m_climb.claim >= 0 && GetActionStage().GetClimbSpotClaims(m_climb.claim) != 0;
}

bool CVeskModuleBehaviorNpc::CanStartClimb() const { return m_climb.state == 2 && !IsClimbSpotClaimed(); }

bool CVeskModuleBehaviorNpc::IsClimbBlocked() const {
    return m_climb.state == 3 && ((m_climb.flags & 8u) != 0 || IsClimbSpotClaimed());
}

Vector4* CVeskModuleBehaviorNpc::ProjectOntoClimbSpot(Vector4* out, const Vector4& point) const {
    const Vector4& b = m_climb.bottom;
    const Vector4& t = m_climb.top;
    const float h = t.y - b.y;
    const float d = point.y - b.y;
    // The spot is never filled, so h is 0: the bottom answers rather than 0 / 0.
    float s = 0.0f;
    // The fraction is taken from height alone: between y 100 and y 300 a point at y 150 gives
    // 0.25. A point beyond the bottom, where d and h differ in sign, keeps 0, and this also holds
    // when the top is the lower end.
    if (h != 0.0f && !((d < 0.0f) != (h < 0.0f) && d != 0.0f)) s = std::clamp(d / h, 0.0f, 1.0f);
    *out = {b.x + s * (t.x - b.x), b.y + s * (t.y - b.y), b.z + s * (t.z - b.z), 1.0f};
    return out;
}

// Bit 0 of the flags asks for a check and is cleared at the end even if an actor is missing, so
// each check needs a new request. Bits 1 to 4 hold the answers of the latest check.
void CVeskModuleBehaviorNpc::RideCheck() {
    if ((m_ride.flags & 1u) == 0) {
        // As an unsigned value -1 becomes very large, so a target that is already cleared is
        // skipped, while ids 0 to 316 are forgotten together with their answers.
        if (static_cast<std::uint32_t>(m_ride.targetId) <= 316u) {
            m_ride.targetId = -1;
            m_ride.flags &= ~0x1Eu;
        }
        return;
    }
    m_ride.flags &= ~0x1Eu;
    CVeskDataBase* self = BehaviorActor(m_status);
    CVeskDataBase* target = m_ride.targetId >= 0 ? GetActorById(m_ride.targetId) : nullptr;
    if (self != nullptr && target != nullptr) {
        IActionWorld& world = GetActionWorld();
        const CVeskModuleStatusBase* ts = target->GetStatusModule();
        const CVeskModulePositionBase* tp = target->GetPositionModule();
        const std::uint32_t area = world.GetAreaIndexAt(tp->GetPosition());
        // A mount already carries someone when a ride pair names it as the one ridden.
        const CVeskActionSystem* system = GetActionSystem();
        const bool rider = system != nullptr && system->m_pairs.FindRideFirstActor(target) >= 0;
        const std::uint32_t targetIndex = static_cast<std::uint32_t>(ts->GetId());
        if (m_ride.enabled != 0 && ts->GetKind() == 10 && IsRideFlagSet(ts) && !rider &&
            world.GetArmyRecordValue(targetIndex) > 0 && !world.IsHostileToFirstPlayer(targetIndex) &&
            IsAreaFreeForRide(area) && m_status->TestState(3u)) {
            m_ride.flags |= 0x10u;
        } else if (ts->GetKind() == 24 && !rider && !IsTouchingSolidPart(target) && IsAreaFreeForRide(area)) {
            const Vector4& a = self->GetPositionModule()->GetPosition();
            const float toSelf = std::atan2(a.x - tp->GetPosition().x, a.z - tp->GetPosition().z);
            // The angle from the mount's facing to this actor picks the side. For a mount facing
            // +z, an actor at offset (1, 0) gives pi/2 and sets 4 alone; one at (-0.1, 1) gives
            // about -0.1 and sets 2 and also 8, being within 45 degrees of the front.
            const float rel = WrapAngle(toSelf - MountFacing(target));
            m_ride.flags |= rel >= 0.0f ? 4u : 2u;
            if (std::fabs(rel) < kAimQuarterPi) m_ride.flags |= 8u;
        }
        const std::uint32_t own = world.GetArmySlotOfUnit(static_cast<std::uint32_t>(m_status->GetId()));
        const std::uint32_t other = world.GetArmySlotOfUnit(static_cast<std::uint32_t>(ts->GetId()));
        // The request goes out even when no answer bit was set; its last value is 1 only for the
        // vehicle case.
        world.RequestActorPrompt(IActionWorld::EActorPrompt::kRide, own, other, (m_ride.flags & 0x10u) != 0 ? 1 : 0);
    }
    m_ride.flags &= ~1u;
}

void CVeskModuleBehaviorNpc::MarkerStep() {
    IActionWorld& world = GetActionWorld();
    if ((m_marker.flags & 1u) != 0) {
        if (m_marker.IsMarkerAvailable()) {
            world.RequestActorPrompt(IActionWorld::EActorPrompt::kMarker, static_cast<std::uint32_t>(m_marker.marker),
                                     m_marker.value, 1);
        }
        // The mask is built in 64 bits because ~1u would be widened with zeros and clear any bits
        // above 31. The marker number itself survives until an update finds no new request and
        // sets it to -1.
        m_marker.flags &= ~std::uint64_t{1};
    } else {
        m_marker.marker = -1;
    }
    CVeskDataBase* self = BehaviorActor(m_status);
    if (self != nullptr && m_marker.IsMarkerAvailable() && self->GetActionModule()->QueryNodeAttribute(58)) {
        world.TouchStoneMarker(m_marker.marker, static_cast<std::uint32_t>(m_status->GetId()));
    }
}

// Starts from a fresh state, so an earlier pitch is lost. No aim point is worked out here; that
// happens in the next update, which steps the aim once m_aiming is set. The joint is narrowed to
// eight signed bits and must fit -128 to 127.
void CVeskModuleBehaviorNpc::StartAim(float rate, std::int32_t joint, std::uint8_t mode) {
    m_aim = S_AIM_STATE{};
    m_aim.pitchLimit = kAimQuarterPi;
    m_aim.distance = BehaviorCommon(mode == 0 ? 282 : 283);
    m_aim.rate = rate;
    m_aim.inputDivisor = 80.0f;
    m_aim.status = m_status;
    m_aim.joint = static_cast<std::int8_t>(joint);
    m_aim.mode = mode;
    m_aiming = 1;
}

// With apply false the settings are kept and only the aim point is worked out again. Neither case
// changes m_aiming, so this does not start the per-frame aim.
void CVeskModuleBehaviorNpc::ResetAim(bool apply) {
    if (apply) {
        m_aim = S_AIM_STATE{};
        m_aim.pitchLimit = kAimQuarterPi;
        m_aim.distance = 1000.0f;
        m_aim.inputDivisor = 80.0f;
        m_aim.status = m_status;
        m_aim.joint = 0;
    }
    if (m_aim.IsPlayerSteered()) {
        m_aim.ComputeAimPoint();
    } else {
        m_aim.AimAtTarget();
    }
}

// The status must already be set, or the origin falls back to (0, 0, 0, 1) and no aim point is
// computed. The pitch found for the point shapes the result only where ComputeAimPoint runs; a
// linked target of an actor no player steers takes precedence.
void CVeskModuleBehaviorNpc::AimAtPoint(float distance, const Vector4& point) {
    m_aim.pitch = 0.0f;
    m_aim.distance = distance;
    const Vector4 o = m_aim.Origin();
    Vector4 p;
    MoveTowards(&p, &o, &point, distance);
    float pitch = 0.0f, yaw = 0.0f;
    PitchYawBetween(&pitch, &yaw, &o, &p);
    // Aim pitches are stored pointing up: never above 0.
    m_aim.pitch = -std::fabs(pitch);
    if (m_aim.IsPlayerSteered()) {
        m_aim.ComputeAimPoint();
    } else {
        m_aim.AimAtTarget();
    }
}

// ---------------------------------------------------------------- Arms

void CVeskModuleBehaviorArms::Init() {
    m_aim = S_AIM_STATE{};
    m_aim.status = m_status;
    std::uint8_t r[32] = {};
    const bool known = m_status != nullptr &&
                       GetActionWorld().GetArmsRecord(static_cast<std::uint32_t>(m_status->GetId()), r);
    if (known) {
        // Joins two bytes, low byte first, into a signed value: 0x2C, 0x01 gives 300, and 0xFF,
        // 0xFF gives -1.
        const auto word = [&r](std::uint32_t at) { return static_cast<std::int16_t>(r[at] | (r[at + 1] << 8)); };
        // The byte counts steps of 5 degrees over the whole range: 12 gives 60 degrees, so 30 to
        // each side.
        m_aim.pitchLimit = static_cast<float>(static_cast<std::int8_t>(r[28])) * 5.0f * 0.017453292f;
        m_aim.distance = static_cast<float>(word(14));
        // The rate is stored in tenths of a degree: 15 gives 1.5 degrees, about 0.026 radians.
        m_aim.rate = static_cast<float>(word(12)) / 10.0f * 0.017453292f;
        const std::int16_t first = word(0);
        // First words 0, 2, 3 and 4 aim from joint 6; 1 and all others use joint 0.
        m_aim.joint = static_cast<std::int8_t>(first == 0 || (first >= 2 && first <= 4) ? 6 : 0);
    } else {
        m_aim.joint = 0;
    }
    m_aim.inputDivisor = BehaviorCommon(144);
    m_armsState = 0;
}

void CVeskModuleBehaviorArms::Term() {
    m_aim = S_AIM_STATE{};
    m_armsState = -1;
}

void CVeskModuleBehaviorArms::Update() {
    // Init leaves the state at 0 and Term at -1, so the aim stands still until the state becomes 3
    // or 4.
    if (m_armsState == 3 || m_armsState == 4) m_aim.Step();
}
