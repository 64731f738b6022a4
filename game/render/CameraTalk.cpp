// The talk camera: who speaks to whom, the framing of each mode, the side of the line
// between them that the camera keeps, the hand-back, and what it fades.
#include "game/action/core/ActorQueries.h"
#include "game/data/GameParameterBlocks.h"
#include "game/render/CameraBattle.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/CameraModules.h"
#include "game/render/View.h"
#include "source/system/LogFile.h"

#include <cmath>

namespace {

constexpr float kDegree = kCameraPi / 180.0f;
constexpr std::uint32_t kNoArmy = ICameraBattle::kNoSlot;
// A new camp speaker this far from the one framed is refused.
constexpr float kSpeakerJump = 100.0f;
const Vector4 kSubScreenAPoint{14830.0f, 3180.0f, 13380.0f, 1.0f};


bool ArmyAt(std::uint32_t slot, SCameraArmy* out) { return slot < kNoArmy && GetCameraBattle().GetArmy(slot, out); }

// Half the actor's draw position and half its head reference.
Vector4 HeadPoint(const SCameraArmy& army) {
    if (army.actor < 0) return army.position;
    const Vector4& draw = GetActorDrawPositionById(army.actor);
    Vector4 joint{0, 0, 0, 1};
    GetActorJointPosition(army.actor, &joint);
    return Vector4{(draw.x + joint.x) * 0.5f, (draw.y + joint.y) * 0.5f, (draw.z + joint.z) * 0.5f, 1.0f};
}

float Horizontal(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

Vector4 Lerp(const Vector4& a, const Vector4& b, float k) {
    return Vector4{a.x * (1.0f - k) + b.x * k, a.y * (1.0f - k) + b.y * k, a.z * (1.0f - k) + b.z * k, a.w * (1.0f - k) + b.w * k};
}

void StartTalkTransition(CViewModuleBase& m) { m.StartTransition(1, 1, CViewModuleBase::kTransitionFrames, 0); }

} // namespace

// Remembers the view the talk starts from. savedEye and savedLookAt are what Finish restores and
// what ComputeEye takes its hand-back offset from; without a view only the parameter indices are
// set.
void CViewModuleTalk::Init(std::uint8_t keepView, CView* view) {
    distanceParamIndex = 4;
    controlParamIndex = 0;
    if (view == nullptr) return;
    committedEye = view->eye;
    committedLookAt = view->target;
    if (keepView != 0) StartTalkTransition(*this);
    savedLookAt = view->target;
    savedEye = view->eye;
    SetEyeTarget(view->eye, view->target);
    talkEye = eye;
    talkLookAt = lookAt;
}

// Picks the speaker in a fixed order: the selected camp unit, then the menu unit, then the
// conversation speaker. It then finds the listener and settles the side; UpdateInput turns these
// into an eye and a look-at point.
void CViewModuleTalk::Update() {
    CViewModuleBase::Update();
    distanceParamIndex = controlParamIndex = 4;
    const std::uint32_t selected = GetCampSelectedUnit();
    const std::uint32_t menu = GetCampMenuUnit();
    const SCameraCampQueries& screens = GetCameraCampQueries();
    const std::uint32_t talker = screens.conversationSpeaker != nullptr ? screens.conversationSpeaker() : kNoArmy;
    SCameraArmy probe;
    std::uint32_t source = kNoArmy;
    if (ArmyAt(selected, &probe)) {
        talkMode = 0;
        source = selected;
    } else if (ArmyAt(menu, &probe)) {
        // The sub-screen is read when coming from no talk or from a conversation; any other mode
        // in 0 to 7 stays. Sub-screen 1 gives mode 4, and a value outside 0 to 5 falls back to
        // entry 0, mode 2.
        if (talkMode < 0 || talkMode > 7 || talkMode == 1) {
            static constexpr std::int32_t kSubScreenModes[6] = {2, 4, 5, 3, 6, 7};
            const std::int32_t sub = screens.menuSubScreen != nullptr ? screens.menuSubScreen() : 0;
            talkMode = kSubScreenModes[sub >= 0 && sub <= 5 ? sub : 0];
        }
        source = menu;
    } else if (ArmyAt(talker, &probe)) {
        talkMode = 1;
        source = talker;
    } else {
        // Speaker and listener keep their last values here, so fade answers still recognise them
        // while Apply, seeing -1, starts the hand-back.
        talkMode = -1;
        noTalkTime += GetViewFrameStep();
        return;
    }
    SCameraArmy s;
    if (!ArmyAt(source, &s)) return;
    if (source != speaker) {
        SCameraArmy old;
        // Conversations are exempt, as is the first speaker. Otherwise a new speaker 99 units away
        // is taken and one at exactly 100 is refused.
        if (speaker != kNoArmy && talkMode != 1 && ArmyAt(speaker, &old) && CameraDistance(old.position, s.position) >= kSpeakerJump)
            return; // refused: the camera stays on the speaker it frames
        if (speaker != kNoArmy) StartTalkTransition(*this);
        talkSide = -1;
        speaker = source;
        LogPrintf(GetLog(), "Camera Talk : view %d frames army %u (mode %d)\n", viewIndex, speaker, talkMode);
    }
    speakerPoint = HeadPoint(s);
    speakerPosition = s.position;
    const std::uint32_t to = talkMode == 1 ? (screens.conversationListener != nullptr ? screens.conversationListener() : kNoArmy)
                                           : GetCameraBattle().GetPlayerArmySlot(GetPlayer());
    SCameraArmy l;
    if (!ArmyAt(to, &l)) {
        // Outside a hand-back, ComputeLookAt and ComputeEye return early without a listener and
        // the last framing holds.
        listener = kNoArmy;
        return;
    }
    if (to != listener) talkSide = -1;
    listener = to;
    listenerPoint = HeadPoint(l);
    listenerPosition = l.position;
    // The side is chosen once per pair and then kept, so the camera does not jump across the line
    // as the eye moves.
    if (talkSide != 0 && talkSide != 1) {
        talkSide = 1;
        const float ax = listenerPosition.x - speakerPosition.x, az = listenerPosition.z - speakerPosition.z;
        const float bx = eye.x - speakerPosition.x, bz = eye.z - speakerPosition.z;
        // The sign of the cross product tells the eye's side. With the speaker at the origin, the
        // listener at z 100 and the eye at x -50, it is -5000 and the side is 0; an eye on the
        // line, or coinciding positions, leaves 1.
        if ((ax != 0.0f || az != 0.0f) && (bx != 0.0f || bz != 0.0f) && bx * az - bz * ax < 0.0f) talkSide = 0;
    }
}

// Hand-back states come first so that they win over a frozen or missing pair. The result stays in
// talkLookAt, so a plain return repeats the last point.
void CViewModuleTalk::ComputeLookAt() {
    const float h = GetDistanceParams().targetHeight;
    if ((stateWord & kFinishing) != 0) {
        const Vector4 p = GetPlayerActorMotionPosition(GetPlayer());
        talkLookAt = Vector4{p.x, p.y + h, p.z, p.w};
        return;
    }
    if ((stateWord & kFinishedSmoothly) != 0) {
        talkLookAt = savedLookAt;
        return;
    }
    if ((stateWord & kFrozen) != 0 || speaker == kNoArmy || listener == kNoArmy) return;
    switch (talkMode) {
    case 2:
    case 3: talkLookAt = Vector4{speakerPosition.x, speakerPosition.y + h, speakerPosition.z, speakerPosition.w}; break;
    case 7: talkLookAt = Vector4{speakerPosition.x, speakerPosition.y + h + GetCameraParameter(52), speakerPosition.z, speakerPosition.w}; break;
    case 4: talkLookAt = kSubScreenAPoint; break;
    case 5: talkLookAt = speakerPoint; break;
    case 0:
    case 1:
    case 6:
        // Halfway between the two on the ground, but at the height of the speaker's head point
        // rather than an average.
        talkLookAt = Vector4{(speakerPosition.x + listenerPosition.x) * 0.5f, speakerPoint.y,
                             (speakerPosition.z + listenerPosition.z) * 0.5f, (speakerPosition.w + listenerPosition.w) * 0.5f};
        break;
    default: break;
    }
}

// Places the eye relative to talkLookAt, so ComputeLookAt must have run first in the same step.
void CViewModuleTalk::ComputeEye() {
    if ((stateWord & kFinishing) != 0) {
        // Adds the eye's offset from before the talk to the new look-at point, which restores the
        // old direction and distance around wherever the player now stands.
        talkEye = Vector4{savedEye.x - savedLookAt.x + talkLookAt.x, savedEye.y - savedLookAt.y + talkLookAt.y,
                          savedEye.z - savedLookAt.z + talkLookAt.z, savedEye.w - savedLookAt.w + talkLookAt.w};
        return;
    }
    if ((stateWord & kFinishedSmoothly) != 0) {
        talkEye = savedEye;
        return;
    }
    if ((stateWord & kFrozen) != 0 || speaker == kNoArmy || listener == kNoArmy) return;
    Vector4 q = talkLookAt;
    switch (talkMode) {
    case 2:
    case 3:
    case 7: {
        const std::uint32_t entry = talkMode == 2 ? 44 : (talkMode == 3 ? 46 : 50);
        const float g = Horizontal(talkLookAt, listenerPosition);
        // k is the share of the way to the listener that covers the wanted distance: 150 out of
        // 600 gives 0.25. The clamp stops the eye at the listener when the two are closer than
        // that, and the zero case avoids a division.
        float k = g > 0.0f ? GetCameraParameter(entry) / g : 1.0f;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        q = Lerp(talkLookAt, listenerPosition, k);
        OrbitEye(talkLookAt, &q, 0.0f, WrapCameraAngle(GetCameraParameter(entry + 1) * kDegree));
        talkEye = q;
        return;
    }
    case 4:
        q.x += 300.0f;
        OrbitEye(talkLookAt, &q, 150.0f * kDegree, 0.0f);
        q.y += 20.0f;
        talkEye = q;
        return;
    case 5:
        q.x += GetCameraParameter(48);
        OrbitEye(talkLookAt, &q, 0.0f, GetCameraParameter(49) * kDegree);
        talkEye = q;
        return;
    case 0:
    case 1:
    case 6: {
        const Vector4 u{speakerPoint.x - listenerPoint.x, speakerPoint.y - listenerPoint.y, speakerPoint.z - listenerPoint.z, 0.0f};
        const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
        const float psi = std::atan2(u.x, u.z);
        // A speaker above the listener gives a negative pitch, which lowers the eye: 50 higher
        // over a length of 100 is -30 degrees, then limited to -12.
        float theta = length > 0.0f ? -std::asin(u.y / length) : 0.0f;
        theta = theta < -12.0f * kDegree ? -12.0f * kDegree : (theta > 12.0f * kDegree ? 12.0f * kDegree : theta);
        // Matches the sign test in Update, so the eye lands on the side it was already on, 35
        // degrees off the line and beyond the listener.
        float yawOffset = (talkSide != 0 ? 35.0f : -35.0f) * kDegree;
        float pitchOffset = 0.0f;
        if (talkMode == 1) {
            const CCameraManager* manager = CCameraManager::Get();
            yawOffset = manager != nullptr ? manager->GetTalkParamB() * kDegree : 0.0f;
            pitchOffset = manager != nullptr ? manager->GetTalkParamA() * kDegree : 0.0f;
        }
        float w = CameraDistance(speakerPosition, listenerPosition);
        // Keeps the eye back when the two stand close: 50 apart with a minimum distance of 200
        // gives 140.
        if (w < 0.7f * GetMinDistance()) w = 0.7f * GetMinDistance();
        // (0, 0, -w) turned by the pitch about x, then by the yaw about y.
        const float p = theta + pitchOffset, y = psi + yawOffset;
        const float vy = w * std::sin(p), vz = -w * std::cos(p);
        talkEye = Vector4{talkLookAt.x + vz * std::sin(y), talkLookAt.y + vy, talkLookAt.z + vz * std::cos(y), talkLookAt.w};
        return;
    }
    default: return;
    }
}

void CViewModuleTalk::UpdateInput() {
    ComputeLookAt();
    ComputeEye();
    SetEyeTarget(talkEye, talkLookAt);
    const CCameraManager* manager = CCameraManager::Get();
    // Set after this step's framing, so the freeze holds the points just computed.
    if (talkMode == 1 && manager != nullptr && manager->GetTalkParamC() != 0) stateWord |= kFrozen;
    (void)StepTransition();
}

void CViewModuleTalk::Apply() {
    CViewModuleBase::Apply();
    if (talkMode == -1) BeginFinish();
    // Waits for the blend to end before asking for the normal camera, so the hand-back is seen
    // through.
    if ((stateWord & (kFinishing | kFinishedSmoothly)) != 0 && (flags & kTransition) == 0) {
        if (CCameraManager* manager = CCameraManager::Get())
            manager->WriteRequest(static_cast<std::uint32_t>(viewIndex), CCameraManager::kNormal, 1);
    }
}

void CViewModuleTalk::BeginFinish() {
    // Apply calls this on every step without a talk; the guard keeps the transition from
    // restarting each time.
    if ((stateWord & kFinishing) != 0) return;
    StartTalkTransition(*this);
    stateWord |= kFinishing;
}

// A smooth finish starts the blend and leaves the request to Apply; otherwise the saved view is
// written and the request made at once.
void CViewModuleTalk::Finish(std::uint8_t smooth) {
    if (smooth != 0) {
        if ((stateWord & kFinishedSmoothly) != 0) return;
        StartTalkTransition(*this);
        stateWord |= kFinishedSmoothly;
        return;
    }
    if (viewState != nullptr) {
        (void)SetViewTarget(*viewState, savedLookAt);
        (void)SetViewEye(*viewState, savedEye);
    }
    if (CCameraManager* manager = CCameraManager::Get())
        manager->WriteRequest(static_cast<std::uint32_t>(viewIndex), CCameraManager::kNormal, 1);
}

std::int32_t CViewModuleTalk::GetActorFadeRequest(const Vector4& /*position*/, float /*radius*/, std::int32_t actor) const {
    if (actor < 0 || viewState == nullptr) return 2;
    const ICameraBattle& battle = GetCameraBattle();
    const std::uint32_t slot = battle.GetArmySlotOfActor(static_cast<std::uint32_t>(actor));
    SCameraArmy a;
    if (!battle.GetArmy(slot, &a)) return 2;
    if (slot == speaker) return 1;
    if (slot == listener) {
        if (IsCampMenuOpen()) return 3;
        if ((talkMode >= 2 && talkMode <= 5) || talkMode == 7) return 0;
        return noTalkTime < 10.0f ? 2 : 1;
    }
    const Vector4 m = GetActorMotionPosition(actor);
    const Vector4& e = viewState->eye;
    const Vector4& t = viewState->target;
    // An actor farther from the eye than the target cannot stand in front of it, so the angle is
    // not examined.
    if (CameraDistance(m, e) > CameraDistance(t, e)) return 1;
    const float d = WrapCameraAngle(std::atan2(t.x - e.x, t.z - e.z) - std::atan2(m.x - e.x, m.z - e.z)) / kDegree;
    return d < 30.0f || d > 150.0f ? 0 : 2;
}
