// The field camera's targeting: the lock-on button and the automatic lock, the turn
// toward what it looks at, the distance large enemies push it back by, the timed reset
// behind the character, the switch to another character, and its answers to the actor
// draw about culling, hiding and fading actors.
#include "game/battle/BattleEnv.h"
#include "game/action/core/ActorQueries.h"
#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/data/GameParameterBlocks.h"
#include "game/render/CameraBattle.h"
#include "game/render/CameraCollision.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/CameraModules.h"
#include "game/render/View.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/LogFile.h"

#include <cmath>

namespace {

// The finish's camera phase holds the view (the field camera turns toward the finish
// actor, and no enemy pushes the camera back meanwhile).
bool IsSceneCameraPhase(std::int32_t viewIndex) {
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    return director != nullptr && director->IsInitialized() &&
           director->IsFinishCameraPhase(static_cast<std::uint32_t>(viewIndex));
}

constexpr float kDegree = kCameraPi / 180.0f;
constexpr std::uint32_t kLockSoundOn = 17;
constexpr std::uint32_t kLockSoundOff = 19;
constexpr std::uint64_t kResetButton = 0x8000;
constexpr std::uint64_t kLockOnButton = 0x10000;
constexpr std::uint64_t kArmyBlocking = 0x6A;
constexpr std::int32_t kAlwaysFarPersonal = 50;

bool AnyFlag(std::initializer_list<std::uint32_t> bits) {
    for (const std::uint32_t b : bits)
        if (IsCameraBattleFlagSet(b)) return true;
    return false;
}


// Without options the answer is -1, which matches no choice tested here: the automatic lock stays
// allowed and the reset leaves the pitch alone.
std::int32_t OptionByte(std::uint32_t n) {
    const CGameOptions* options = GetOptionSettings();
    return options != nullptr ? options->GetChoiceOption(n) : -1;
}

bool IsCombat() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return !(env != nullptr && env->GetSetup().sceneType == 0);
}

float Horizontal(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float Bearing(const Vector4& from, const Vector4& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// Bit 0 must be set and none of bits 1, 3, 5 and 6: flags 0x01 pass, 0x03 do not.
bool IsOpposingCandidate(const SCameraArmy& army) {
    return (army.flags & 1u) != 0 && (army.flags & kArmyBlocking) == 0;
}


// One line per change of the lock: what the camera now aims at.
void LogLock(std::int32_t view, const char* what, std::uint32_t slot, float distance) {
    LogPrintf(GetLog(), "Camera Lock : view %d %s army %u at %.0f units\n", view, what, slot, distance);
}

} // namespace

bool CViewModuleNormal::IsLineClear(const Vector4& from, const Vector4& to) const {
    Vector4 hit, normal;
    // Both wrappers answer "no hit" while the stage world is inactive.
    return !CameraCollisionRay(from, to, &hit, 0.0f) && !CameraStageRayMask4(from, to, &hit, &normal, 0.0f);
}

// Runs in one of two halves: while kAutoLock is set it decides whether to keep the lock, otherwise
// it searches for a new target. Battle flags 19 and 20 pause both, timers included.
void CViewModuleNormal::UpdateAutoLock() {
    if (IsCameraBattleFlagSet(19) || IsCameraBattleFlagSet(20)) return;
    const float s = GetViewFrameStep();
    autoLockTime += s;
    idleLockTime += s;
    ICameraBattle& battle = GetCameraBattle();
    const std::uint32_t player = GetPlayer();
    if (!battle.HasPlayer(player)) return;
    const float margin = GetCameraParameter(15);
    // Used twice: as the least time an automatic lock is held, and as the pause before a new
    // search after one is let go.
    const float wait = GetCameraParameter(16);
    SCameraArmy self;
    const bool hasSelf = battle.GetArmy(battle.GetPlayerArmySlot(player), &self);
    if ((stateWord & kAutoLock) != 0) {
        const std::uint32_t target = battle.GetLockTarget(player);
        SCameraArmy t;
        const bool hasTarget = battle.GetArmy(target, &t);
        // The player record drops a target that fell or left its side (slot 536): that lets
        // go of the lock too, or the held lock would keep the search from taking the next.
        if (autoLockTime <= wait || (target != ICameraBattle::kNoSlot && !hasTarget)) return;
        // Every condition must hold; one failure lets go. kManualTurn is among them, so a camera
        // reset asked for by the player also ends an automatic lock.
        const bool keep = !IsCameraBattleFlagSet(8) && (stateWord & kLockedOn) != 0 && target != ICameraBattle::kNoSlot &&
                          (stateWord & kManualTurn) == 0 && t.hasBody && hasSelf &&
                          CameraDistance(self.position, t.position) <= static_cast<float>(t.lockRange) + margin &&
                          t.actorState == 1 && IsLineClear(lookAt, t.drawPosition);
        if (keep) return;
        battle.ClearLockTarget(player);
        // kLockedOn stays set here; UpdateLockOnInput clears it once the player record names no
        // target, and the search below waits for that.
        stateWord &= ~kAutoLock;
        idleLockTime = 0.0f;
        LogLock(viewIndex, "let go of", target, hasSelf && hasTarget ? CameraDistance(self.position, t.position) : 0.0f);
        return;
    }
    if (IsCameraBattleFlagSet(8) || OptionByte(32) == 1 || (stateWord & kLockedOn) != 0 || idleLockTime < wait || !hasSelf) return;
    const std::int32_t ownSide = battle.GetPlayerSide(player);
    std::uint32_t nearest = ICameraBattle::kNoSlot;
    float nearestDistance = 0.0f;
    SCameraArmy chosen;
    for (std::uint32_t side = 0; side < 2; ++side) {
        if (battle.GetSideId(side) == ownSide) continue;
        std::uint32_t slots[ICameraBattle::kSearchedPerSide];
        const std::uint32_t n = battle.GetSideArmies(side, slots, ICameraBattle::kSearchedPerSide);
        for (std::uint32_t i = 0; i < n; ++i) {
            SCameraArmy a;
            if (!battle.GetArmy(slots[i], &a) || !IsOpposingCandidate(a)) continue;
            // Distance is measured from the player's army but sight from the look-at point. The
            // distance test comes first, so rays are cast only for an enemy nearer than the best
            // so far; on a tie the earlier one stays.
            const float e = CameraDistance(self.position, a.position);
            if (nearest != ICameraBattle::kNoSlot && e >= nearestDistance) continue;
            if (!IsLineClear(lookAt, a.drawPosition)) continue;
            nearest = slots[i];
            nearestDistance = e;
            chosen = a;
        }
    }
    if (nearest == ICameraBattle::kNoSlot) return;
    // Taken within the lock range + margin - 200, held out to range + margin: a manual
    // turn blocks a new lock until the enemy has left the taking range.
    if (nearestDistance + 200.0f > static_cast<float>(chosen.lockRange) + margin) {
        // With a lock range of 1000 and a margin of 300 an enemy is taken up to 1100 and kept up
        // to 1300, so one hovering at the edge does not switch the lock on and off.
        stateWord &= ~kManualTurn;
        return;
    }
    if ((stateWord & kManualTurn) != 0) return;
    battle.SetLockTarget(player, nearest);
    // Both bits together mark an automatic lock; kLockedOn alone marks any other lock, and the
    // button handling treats the two differently.
    stateWord |= kLockedOn | kAutoLock;
    autoLockTime = 0.0f;
    LogLock(viewIndex, "locked by itself on", nearest, nearestDistance);
}

std::uint32_t CViewModuleNormal::GetHeldAutoLock() const {
    const ICameraBattle& battle = GetCameraBattle();
    const std::uint32_t player = GetPlayer();
    if ((stateWord & (kAutoLock | kLockedOn)) != (kAutoLock | kLockedOn) || !battle.HasPlayer(player)) return ICameraBattle::kNoSlot;
    return battle.GetLockTarget(player);
}

void CViewModuleNormal::AdoptCarriedAutoLock() {
    const CCameraManager* manager = CCameraManager::Get();
    if (manager == nullptr || viewIndex < 0) return;
    const auto view = static_cast<std::uint32_t>(viewIndex);
    const std::uint32_t carried = manager->GetCarriedAutoLock(view);
    const ICameraBattle& battle = GetCameraBattle();
    const std::uint32_t player = GetPlayer();
    // The carried slot counts only while the player record still targets it; otherwise the bits
    // would claim a lock the battle does not have.
    if (carried == ICameraBattle::kNoSlot || !battle.HasPlayer(player) || battle.GetLockTarget(player) != carried) return;
    stateWord |= kLockedOn | kAutoLock;
    autoLockTime = manager->GetCarriedAutoLockTime(view);
}

// Brings the state bits in line with the player record, then reads the buttons, then refreshes
// attentionPoint. In that order a lock taken in this step has its point right away.
void CViewModuleNormal::UpdateLockOnInput() {
    ICameraBattle& battle = GetCameraBattle();
    const std::uint32_t player = GetPlayer();
    if (AnyFlag({19, 20, 22, 23, 35, 36, 37, 38, 40, 51, 52}) || !battle.HasPlayer(player)) return;
    if (IsCameraBattleFlagSet(8)) {
        (void)battle.ReleaseLockOn(player);
        stateWord &= ~kLockedOn;
        return;
    }
    const std::uint32_t target = battle.GetLockTarget(player);
    if ((stateWord & (kLockedOn | kAutoLock)) != 0) {
        if (target == ICameraBattle::kNoSlot) stateWord &= ~kLockedOn;
    } else if (target != ICameraBattle::kNoSlot) {
        // A target found in the record while neither bit is on is taken over as an ordinary lock,
        // one the button can release.
        stateWord |= kLockedOn;
    }
    // The battle has no input hold of its own yet; the action's attributes hold the buttons.
    const bool held = (actionAttributes & 0x14u) == 0x14u || (actionAttributes & 0x20u) != 0 ||
                      TestPlayerActionAttr(player, 27);
    if (!held) {
        const std::uint64_t buttons = battle.GetPlayerButtons(player);
        const bool automatic = (stateWord & kAutoLock) != 0;
        const bool locked = (stateWord & kLockedOn) != 0;
        // A lock that is not automatic refuses the reset; an automatic one gives way, as
        // kManualTurn fails the keep test in UpdateAutoLock.
        if ((!locked || automatic) && (buttons & kResetButton) != 0) {
            actionAttributes |= kResetRequest;
            stateWord |= kManualTurn;
            LogPrintf(GetLog(), "Camera Reset : view %d turns behind the character over 12 frames\n", viewIndex);
        }
        // An automatic lock ignores this button. Otherwise the state and the sound change only
        // when the battle confirms the release or the new lock.
        if (!automatic && (buttons & kLockOnButton) != 0) {
            if (locked) {
                const std::uint32_t was = battle.GetLockTarget(player);
                if (battle.ReleaseLockOn(player)) {
                    stateWord &= ~kLockedOn;
                    battle.PlaySE(kLockSoundOff);
                    LogLock(viewIndex, "released", was, 0.0f);
                }
            } else if (battle.AcquireLockOn(player)) {
                stateWord |= kLockedOn;
                battle.PlaySE(kLockSoundOn);
                SCameraArmy self, t;
                const std::uint32_t slot = battle.GetLockTarget(player);
                const bool both = battle.GetArmy(battle.GetPlayerArmySlot(player), &self) && battle.GetArmy(slot, &t);
                LogLock(viewIndex, "locked on", slot, both ? CameraDistance(self.position, t.position) : 0.0f);
            }
        }
    }
    if ((stateWord & kLockedOn) == 0) return;
    SCameraArmy t;
    // A target must have bit 0 set and a side of 0 or 1. One that does not costs the lock bit in
    // the same step, so the zeroed point is not followed as a lock.
    if (battle.GetArmy(battle.GetLockTarget(player), &t) && (t.flags & 1u) != 0 && t.side < 2 && t.side >= 0) {
        attentionPoint = t.position;
    } else {
        stateWord &= ~kLockedOn;
        attentionPoint = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    }
}

// An action that names a point to attend to (attribute 63): the camera turns toward the
// character's behaviour target, easing in from the step it first appears. A target at the
// origin is none (the behaviour keeps that while it aims at nothing), so the camera never
// turns toward the world's origin.
void CViewModuleNormal::UpdateActionAttention() {
    const SCameraActorHooks& hooks = GetCameraActorHooks();
    const std::uint32_t player = GetPlayer();
    if (!hooks.playerActionAttr(player, 63)) {
        stateWord &= ~kActionAttention;
        return;
    }
    const Vector4 target = hooks.playerBehaviorTarget(player);
    attentionPoint = target;
    if (target.x == 0.0f && target.y == 0.0f && target.z == 0.0f) {
        stateWord &= ~kActionAttention;
        return;
    }
    if ((stateWord & kActionAttention) != 0) {
        attentionTime += GetViewFrameStep();
    } else {
        attentionTime = 0.0f;
        stateWord |= kActionAttention;
    }
}

// The finish's camera phase takes the camera: the field camera turns toward the finish
// actor's drawn body, easing in one step at a time, while it stands on the field.
void CViewModuleNormal::UpdateSceneAttention() {
    const CViewSceneDirector* director = CViewSceneDirector::GetInstance();
    const auto view = static_cast<std::uint32_t>(viewIndex);
    const bool phase = IsSceneCameraPhase(viewIndex);
    SCameraArmy army;
    // The phase test must stay first: it guarantees a director before GetFinishUnit is called on
    // it.
    if (phase && GetCameraBattle().GetArmy(director->GetFinishUnit(view), &army) && army.actorState == 1) {
        attentionPoint = army.drawPosition;
        if ((stateWord & kSceneAttention) != 0) {
            attentionTime += 1.0f;
        } else {
            attentionTime = 0.0f;
            stateWord |= kSceneAttention;
        }
        return;
    }
    stateWord &= ~kSceneAttention;
}

// Finds the largest push any opposing army asks for and moves distanceOffset toward it. Early
// returns leave the offset where it was, whereas a search that finds nobody lets it slide back to
// 0.
void CViewModuleNormal::UpdateEnemyDistanceBonus() {
    if (!IsCombat() || IsSceneCameraPhase(viewIndex)) return;
    ICameraBattle& battle = GetCameraBattle();
    const std::uint32_t player = GetPlayer();
    SCameraArmy self;
    const std::int32_t ownSide = battle.GetPlayerSide(player);
    if (!battle.HasPlayer(player) || ownSide < 0 || !battle.GetArmy(battle.GetPlayerArmySlot(player), &self)) return;
    const float full = GetCameraParameter(29), none = GetCameraParameter(30);
    float g = 0.0f;
    for (std::uint32_t side = 0; side < 2; ++side) {
        if (battle.GetSideId(side) == ownSide) continue;
        std::uint32_t slots[ICameraBattle::kNoSlot];
        const std::uint32_t n = battle.GetSideArmies(side, slots, ICameraBattle::kNoSlot);
        for (std::uint32_t i = 0; i < n; ++i) {
            SCameraArmy a;
            if (!battle.GetArmy(slots[i], &a) || !IsOpposingCandidate(a) || a.actorState != 1) continue;
            // A missing personal record leaves the offset as it stands.
            if (!a.hasPersonal) return;
            const auto extra = static_cast<float>(a.extraDistance);
            if (a.extraDistance == 0) continue;
            float e = 0.0f;
            if (a.personalId == kAlwaysFarPersonal) {
                e = extra;
            } else {
                const float d = CameraDistance(self.position, a.position);
                // Inside full the whole extra applies, beyond none nothing, and in between it
                // falls in a straight line: with 500 and 1500, an extra of 200 at distance 1000
                // gives 100. The none > full test avoids dividing by zero.
                if (d < full) e = extra;
                else if (d < none && none > full) e = (none - d) * extra / (none - full);
            }
            if (e > g) g = e;
        }
    }
    const float step = GetCameraParameter(32);
    const float a = distanceOffset;
    // Moves by at most step a call and lands exactly: from 0 toward 25 with a step of 10 it goes
    // 10, 20, 25.
    distanceOffset = std::fabs(a - g) > step ? a + (g > a ? step : -step) : g;
}

// Turns the eye around the look-at point: yaw for a lock, an action or a scene, and pitch for an
// action alone. attentionPoint is shared by the three Update methods that write it, so the last
// one to run decides the aim.
void CViewModuleNormal::TurnTowardAttention() {
    if ((stateWord & (kLockedOn | kActionAttention | kSceneAttention)) == 0 || (stateWord & kSceneOverride) != 0) return;
    const float s = GetViewFrameStep();
    const bool attention = (stateWord & (kActionAttention | kSceneAttention)) != 0;
    // A divisor that falls to 1: with parameter 26 at 20 the first step takes a twentieth of the
    // angle, and from an attentionTime of 19 on the whole of it.
    const float ease = GetCameraParameter(26) - attentionTime > 1.0f ? GetCameraParameter(26) - attentionTime : 1.0f;
    float c = WrapCameraAngle(Bearing(lookAt, attentionPoint) - Bearing(eye, lookAt));
    bool turn = true;
    if ((stateWord & kLockedOn) != 0) {
        const float g = Horizontal(lookAt, attentionPoint);
        const float nearD = GetCameraParameter(17), farD = GetCameraParameter(18);
        const float rate0 = GetCameraParameter(19) / 100.0f;
        const float rate1 = ((stateWord & kAutoLock) != 0 ? GetCameraParameter(21) : GetCameraParameter(20)) / 100.0f;
        // A close target's bearing swings with every small movement, so under nearD a locked
        // camera does not turn its yaw. The order tests also keep the division below from meeting
        // a zero span.
        if (farD <= nearD || rate0 >= rate1 || g < nearD) {
            turn = false;
        } else {
            // Speed grows with distance: with near 200, far 1000 and rates of 1 and 3 degrees, a
            // target at 600 is followed at 2 degrees a frame. c is then limited to that in both
            // directions.
            const float rate = g <= farD ? rate0 + (rate1 - rate0) * (g - nearD) / (farD - nearD) : rate1;
            const float v = s * rate * kDegree;
            c = c < -v ? -v : (c > v ? v : c);
        }
    }
    if (attention) c /= ease;
    if (turn) {
        const float b = (attention ? GetCameraParameter(23) : GetCameraParameter(22)) / 100.0f * kDegree;
        // A dead zone of b: smaller angles are ignored and larger ones lose b, so 5 degrees with a
        // zone of 2 turns by 3. The turn thus grows from zero at the edge of the zone instead of
        // jumping.
        if (!(b > std::fabs(c))) {
            if (b != 0.0f) c += c > 0.0f ? -b : b;
            if (c != 0.0f) {
                Vector4 turned = eye;
                OrbitEye(lookAt, &turned, c, 0.0f);
                SetEyeTarget(turned, lookAt);
            }
        }
    }
    if ((stateWord & kActionAttention) == 0) return;
    const float d = CameraDistance(lookAt, attentionPoint);
    if (!(d > 0.0f)) return;
    const SCameraControlParams& control = GetControlParams();
    const float q = (lookAt.y - attentionPoint.y) / d;
    // The ratio is limited to what asin accepts, as rounding can pass 1. A point 50 above at a
    // distance of 100 gives -0.5 and so a pitch of +30 degrees, before the limits of the control
    // set apply.
    float w = -std::asin(q < -1.0f ? -1.0f : (q > 1.0f ? 1.0f : q));
    w = w < control.minElevation ? control.minElevation : (w > control.maxElevation ? control.maxElevation : w);
    float u = (w - GetPitch()) / ease;
    const float b = GetCameraParameter(25) / 100.0f * kDegree;
    if (b > std::fabs(u)) return;
    if (b != 0.0f) u += u > 0.0f ? -b : b;
    Vector4 turned = eye;
    OrbitEye(lookAt, &turned, 0.0f, u);
    SetEyeTarget(turned, lookAt);
}

// Consumes the reset request and sets up turns of 12 frames. The character's facing is taken here
// once, so later turning by the character does not move the goal.
bool CViewModuleNormal::StartTimedReset() {
    if ((actionAttributes & kResetRequest) == 0) return false;
    const std::uint32_t player = GetPlayer();
    yawTurnTarget = GetPlayerActorRotation(player).y;
    yawTurnRemaining = yawTurnLength = 12.0f;
    pitchTurnTarget = GetDistanceParams().defaultPitch;
    pitchTurnRemaining = pitchTurnLength = 12.0f;
    // Bit 0 marks a yaw turn under way and bit 1 a pitch turn; StepTimedReset clears each as it
    // ends. The pitch turn runs only when option 21 is 1, though its goal is filled in either way.
    stateWord |= 1u;
    if (GetControlParams().yawInertia != 0) yawInertia = 0.0f;
    if (OptionByte(21) == 1) stateWord |= 2u;
    actionAttributes &= ~kResetRequest;
    // The first of the 12 frames turns at once.
    return StepTimedReset();
}

bool CViewModuleNormal::StepTimedReset() {
    if ((stateWord & 3u) == 0) return false;
    float yaw = 0.0f, pitch = 0.0f;
    bool stepped = false;
    if ((stateWord & 1u) != 0) {
        if (StepYawTurn(&yaw, lookAt)) stateWord &= ~1u;
        else stepped = true;
    }
    if ((stateWord & 2u) != 0) {
        if (StepPitchTurn(&pitch)) stateWord &= ~2u;
        else stepped = true;
    }
    if (!stepped) return false;
    Vector4 turned = eye;
    OrbitEye(lookAt, &turned, yaw, pitch);
    SetEyeTarget(turned, lookAt);
    return true;
}

// Tests whether the camera can travel to the new character in a straight line and flags the long
// transition if not. t and e serve only the rays; the eye itself is not set here.
void CViewModuleNormal::OnPlayerSwitched(const Vector4& newPosition) {
    if (!IsCombat()) return;
    const float h = GetDistanceParams().targetHeight;
    const Vector4 t{newPosition.x, newPosition.y + h, newPosition.z, newPosition.w};
    const Vector4 e{eye.x - lookAt.x + newPosition.x, eye.y - lookAt.y + newPosition.y + h, eye.z - lookAt.z + newPosition.z,
                    newPosition.w};
    Vector4 hit, normal;
    const bool blocked = CameraCollisionRay(lookAt, t, &hit, 0.0f) || CameraCollisionRay(eye, e, &hit, 0.0f) ||
                         CameraStageRayMask4(lookAt, t, &hit, &normal, 0.0f) ||
                         CameraStageRayMask4(eye, e, &hit, &normal, 0.0f) || CameraStageRayOneWay(lookAt, t) ||
                         CameraStageRayOneWay(eye, e);
    if (blocked) flags |= kLongTransition;
    flags |= kTransition | kReanchor;
    StartTransition(1, 1, kTransitionFrames, 0);
}

bool CViewModuleNormal::IsActorCulled(const Vector4& /*position*/, float /*radius*/, std::int32_t /*actor*/) const {
    return IsCameraBattleFlagSet(52);
}

bool CViewModuleNormal::IsActorHidden(const Vector4& /*position*/, float /*radius*/, std::int32_t actor) const {
    if (actor < 0) return false;
    const ICameraBattle& battle = GetCameraBattle();
    SCameraArmy a;
    if (!battle.GetArmy(battle.GetArmySlotOfActor(static_cast<std::uint32_t>(actor)), &a)) return false;
    return a.playerControlled && ((stateWord & (1u << 4)) != 0 || closeHideTime > 0.0f);
}

std::int32_t CViewModuleNormal::GetActorFadeRequest(const Vector4& /*position*/, float radius, std::int32_t actor) const {
    if (actor < 0 || actor >= 316 || viewState == nullptr) return 2;
    const ICameraBattle& battle = GetCameraBattle();
    SCameraArmy a;
    if (!battle.GetArmy(battle.GetArmySlotOfActor(static_cast<std::uint32_t>(actor)), &a)) return 2;
    // Asked before the transition test, so an eye inside a body gets 3 even while the camera is
    // blending.
    if (IsEyeInsideBody(viewState->eye, a.position)) return 3;
    if ((flags & kTransition) != 0) return 2;
    if (a.playerControlled && IsCampMenuOpen()) return 3;
    if ((a.flags & 2u) != 0 || a.kind4) return 1;
    const Vector4& viewEye = viewState->eye;
    const Vector4& viewTarget = viewState->target;
    const Vector4 d{a.position.x - viewEye.x, a.position.y - viewEye.y, a.position.z - viewEye.z, 0.0f};
    float f = 1.0f;
    if (a.character) {
        f = 2.0f;
        const Vector4& own = GetPlayerActorDrawPosition(GetPlayer());
        const float turn = std::fabs(WrapCameraAngle(Bearing(viewTarget, a.position) - Bearing(viewTarget, viewEye)));
        // Only a character no farther from the eye than the player's own, within 30 degrees of the
        // line back to the eye and clear of the player's body goes on to the distance test.
        if (CameraDistance(a.position, viewEye) > CameraDistance(own, viewEye) || turn >= 30.0f * kDegree ||
            CameraDistance(own, a.drawPosition) < radius + 100.0f)
            return 1;
    }
    if (a.playerControlled) f = 0.6666667f;
    // At least 100: a character of radius 40 gives 80 and is raised to 100, so small bodies still
    // get a useful zone.
    const float size = f * radius > 100.0f ? f * radius : 100.0f;
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    // Height is ignored. With a size of 100 and parameters 11 and 12 at 80 and 150, a distance of
    // 70 answers 0, 100 answers 2 and 160 answers 1.
    if (h > GetCameraParameter(12) / 100.0f * size) return 1;
    if (h < GetCameraParameter(11) / 100.0f * size) return 0;
    return 2;
}
