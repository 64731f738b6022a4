/*
 * Answers the camera's obstacle and height questions and moves a view's eye according to the
 * answers. Obstacles come from two sources, the action world's ray cast and the function pointers
 * in g_stage, each pointer being checked for null before it is called. CorrectCameraCollision
 * first works on the line from the look-at point to the eye, then on a line across the near plane.
 * It leaves kCollisionMoved on the module when the first part moved the eye, and StepCameraAssist
 * consumes that flag and gives up its turn for that step. Both write the eye through
 * SetCorrectedEye, so the orbit angles follow it.
 */
#include "game/render/CameraCollision.h"

#include "game/action/core/ActionWorld.h"
#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/render/CameraMath.h"
#include "game/render/CameraModuleBase.h"
#include "game/render/View.h"

#include <cmath>

namespace {

// PushEyeOutOfGeometry lowers its first cast by this and raises the hit by the same amount, so the
// eye returns to its own height.
constexpr float kHeightMargin = 30.0f;
// Stands in for the ceiling when none can be asked for, high enough that an eye below 30000 is not
// clamped.
constexpr float kTopOfWorld = 30000.0f;
// 28 is bits 2, 3 and 4. The ray cast and the visitor use the same mask, so the two agree on which
// objects count.
constexpr std::uint64_t kCameraFilter = 28;
constexpr float kAssistStep = 0.013962634f; // 0.8 degrees

SCameraStageQueries g_stage;

// A null worldActive counts as active. The other pointers still have to be checked one by one.
bool StageActive() { return g_stage.worldActive == nullptr || g_stage.worldActive(); }

Vector4 CameraSub(const Vector4& a, const Vector4& b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
float CameraDot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float CameraLength(const Vector4& v) { return std::sqrt(CameraDot(v, v)); }
// A zero vector stays zero instead of being divided by its length, so moving along the result
// leaves a point where it is.
Vector4 CameraUnit(const Vector4& v) {
    const float l = CameraLength(v);
    return l > 0.0f ? Vector4{v.x / l, v.y / l, v.z / l, 0.0f} : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}
// The w of p is kept, so a position remains a position after the move.
Vector4 CameraAlong(const Vector4& p, const Vector4& d, float k) { return Vector4{p.x + d.x * k, p.y + d.y * k, p.z + d.z * k, p.w}; }

void MoveHitBack(const Vector4& from, Vector4* hit, float radius) {
    if (radius <= 0.0f) return;
    const Vector4 back = CameraUnit(CameraSub(from, *hit));
    *hit = CameraAlong(*hit, back, radius);
}

// The eye moved by the correction: the view takes it and its angles follow.
void SetCorrectedEye(CView& view, const Vector4& eye) {
    if (SetViewEye(view, eye)) view.ComputeOrbitAngles();
}

// Collision objects of kinds 2, 3 or 4 count; a stage model's only when its data
// enables camera collision. Private to this file: the battle's collision world has a
// camera visitor of the same name over its own shapes, and two classes of one name in
// one program share a vtable symbol, so a camera ray could call the other's test.
class CCameraVisitor final : public ICollisionObjectVisitor {
public:
    bool Visit(const SBattleCollisionObject& object) override;
};

bool CCameraVisitor::Visit(const SBattleCollisionObject& object) {
    if ((object.groupFlags & kCameraFilter) == 0) return false;
    // The upper half of the id word names the owner: 0x00050002 gives owner 5. Owners below the
    // stage model count are stage models, and the rest are accepted on their flags alone.
    const std::uint32_t owner = object.idWord >> 16;
    const std::uint32_t models = g_stage.stageModelCount != nullptr ? g_stage.stageModelCount() : 0;
    if (owner < models) return g_stage.stageModelCameraCollision != nullptr && g_stage.stageModelCameraCollision(owner);
    return true;
}

// The collision world's first camera obstacle along the segment.
bool CastCameraRay(const Vector4& from, const Vector4& to, Vector4* hit) {
    const Vector4 d = CameraSub(to, from);
    const float length = CameraLength(d);
    // A segment this short has no usable direction for the cast, so it counts as unobstructed.
    if (length <= kCameraEpsilon) return false;
    CCameraVisitor visitor;
    IActionWorld::SCollisionHitInfo info;
    const Vector4 start{from.x, from.y, from.z, 1.0f};
    const std::uint32_t id =
        GetActionWorld().CastCollisionRay(hit, &info, start, CameraUnit(d), length, kCameraFilter, &visitor);
    // Ids from 1024 upward mean that nothing was hit.
    return id < 1024;
}

} // namespace

// The whole table is replaced, so a pointer left unset in the new one becomes null here too.
// Passing a default table uninstalls the queries.
void SetCameraStageQueries(const SCameraStageQueries& queries) { g_stage = queries; }
const SCameraStageQueries& GetCameraStageQueries() { return g_stage; }


bool CameraCollisionRay(const Vector4& from, const Vector4& to, Vector4* hit, float radius) {
    if (!StageActive() || !CastCameraRay(from, to, hit)) return false;
    MoveHitBack(from, hit, radius);
    return true;
}

bool CameraStageRayMask4(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal, float radius) {
    if (!StageActive() || g_stage.rayMask4 == nullptr || !g_stage.rayMask4(from, to, hit, normal, kCameraEpsilon)) return false;
    MoveHitBack(from, hit, radius);
    return true;
}

bool CameraStageRayOneWay(const Vector4& from, const Vector4& to) {
    // The answer is read from this flag, not from the query's return value, so it has to start as
    // false.
    bool blocked = false;
    if (!StageActive() || g_stage.rayOneWay == nullptr) return false;
    (void)g_stage.rayOneWay(from, to, &blocked, kCameraEpsilon);
    return blocked;
}

bool CameraStageSweepMask4(const Vector4& from, const Vector4& to, float radius, Vector4* position) {
    // The sweep needs somewhere to write a normal; it is dropped here because callers only receive
    // the position.
    Vector4 normal{0, 1, 0, 0};
    return StageActive() && g_stage.sweepMask4 != nullptr && g_stage.sweepMask4(from, to, radius, position, &normal);
}

float CameraTerrainHeight(const Vector4& position) {
    return StageActive() && g_stage.terrainHeight != nullptr ? g_stage.terrainHeight(position) : 0.0f;
}

float CameraGroundHeight(const Vector4& position) {
    return StageActive() && g_stage.groundHeight != nullptr ? g_stage.groundHeight(position) : 0.0f;
}

bool CameraWaterSurfaceHeight(const Vector4& position, float* height) {
    return StageActive() && g_stage.waterSurfaceHeight != nullptr && g_stage.waterSurfaceHeight(position, height);
}

float CameraCeilingHeight(const Vector4& position) {
    return StageActive() && g_stage.ceilingHeight != nullptr ? g_stage.ceilingHeight(position) : kTopOfWorld;
}

// Works on b in place. The lowered pass may already pull it in, and the two casts at normal height
// then run to that nearer eye.
void PushEyeOutOfGeometry(const Vector4& a, Vector4* b, std::uint8_t lowered) {
    Vector4 hit{0, 0, 0, 1};
    if (lowered != 0) {
        const Vector4 la{a.x, a.y - kHeightMargin, a.z, a.w};
        const Vector4 lb{b->x, b->y - kHeightMargin, b->z, b->w};
        if (CameraCollisionRay(la, lb, &hit, 0.0f)) *b = Vector4{hit.x, hit.y + kHeightMargin, hit.z, b->w};
    }
    Vector4 point{0, 0, 0, 1};
    bool found = CameraCollisionRay(a, *b, &point, 0.0f);
    Vector4 wall{0, 0, 0, 1}, normal{0, 1, 0, 0};
    if (CameraStageRayMask4(a, *b, &wall, &normal, 0.0f)) {
        // The hit nearer to a wins, since stopping at the farther one would leave the nearer
        // obstacle between the target and the eye.
        if (!found || CameraLength(CameraSub(wall, a)) < CameraLength(CameraSub(point, a))) point = wall;
        found = true;
    }
    if (!found) return;
    // One unit is kept between eye and surface: with a at x 0, b at x 500 and a hit at x 300, the
    // eye ends at x 299.
    const Vector4 toward = CameraUnit(CameraSub(a, *b));
    *b = Vector4{point.x + toward.x, point.y + toward.y, point.z + toward.z, b->w};
}

void CorrectCameraCollision(CViewModuleBase& module) {
    const std::int32_t type = module.type;
    if (type != 0 && type != 1 && type != 8 && type != 10 && type != 11) return;
    if (module.viewState == nullptr) return;
    // The scene director holding the view under a scene actor (actions 140, 143) skips
    // the correction: no scene actor holds a view until the director's scenes land.
    CView& view = *module.viewState;
    const Vector4 target = view.target;
    Vector4 e = view.eye;
    const Vector4 before = e;
    const float ceiling = CameraCeilingHeight(e);
    // The clamp is skipped when the ground under the target is not below the ceiling over the eye,
    // as that ceiling does not belong to the space the target stands in.
    if (CameraGroundHeight(target) < ceiling && e.y > ceiling) e.y = ceiling;
    PushEyeOutOfGeometry(target, &e, 1);
    // Compared with the eye before the ceiling clamp, so being lowered by the ceiling alone also
    // counts as a correction.
    if (CameraLength(CameraSub(e, before)) > kCameraEpsilon) {
        // A talk camera would stand too close to the speaker: it keeps its eye this step.
        if (!(type == 8 && CameraLength(CameraSub(e, target)) < 200.0f)) {
            module.flags |= CViewModuleBase::kCollisionMoved;
            SetCorrectedEye(view, e);
        }
    }

    // The near plane: a wall cutting it pushes the eye forward.
    const float width = view.m_viewportWidth, height = view.m_viewportHeight;
    // The aspect ratio below divides by the height.
    if (height <= 0.0f) return;
    // Half the horizontal angle in radians, from the vertical one and the aspect ratio: 90 degrees
    // on a square viewport gives atan(1), about 0.785.
    const float half = std::atan(std::tan(view.m_fieldOfViewDegrees * kCameraPi / 180.0f * 0.5f) * width / height);
    const float nearDistance = view.nearDistance;
    const Vector4 eye = view.eye;
    const Vector4 dir = CameraUnit(CameraSub(view.target, eye));
    const Vector4 c = CameraAlong(eye, dir, nearDistance);
    // The right vector of the points as they now stand (the view's own basis is rebuilt
    // only by the commit that follows, so it would still face last step's way).
    Vector4 right = CameraUnit(Vector4{dir.z, 0.0f, -dir.x, 0.0f});
    if (CameraLength(right) <= kCameraEpsilon) right = view.GetRightVector();
    // Ten units are added on each side, so walls just outside the near plane are found too: half
    // 0.785 and a near distance of 20 give 25.7.
    const float w = half * nearDistance + 10.0f;
    const Vector4 left = CameraAlong(c, right, -w), rightEnd = CameraAlong(c, right, w);
    Vector4 hit{0, 0, 0, 1}, normal{0, 1, 0, 0};
    if (!CameraStageRayMask4(left, rightEnd, &hit, &normal, 0.0f)) return;
    // The end nearer to the hit is taken as the one inside the wall, and v then measures how far
    // it reaches in.
    const Vector4 end = CameraLength(CameraSub(hit, left)) <= CameraLength(CameraSub(hit, rightEnd)) ? left : rightEnd;
    const Vector4 v = CameraSub(hit, end);
    if (CameraLength(v) <= kCameraEpsilon) return;
    const Vector4 n = CameraUnit(normal);
    const float along = CameraDot(n, v);
    const Vector4 s{n.x * along, n.y * along, n.z * along, 0.0f};
    const float cosine = CameraDot(dir, n);
    if (std::fabs(cosine) <= kCameraEpsilon) return;
    // The depth along the wall's normal becomes a distance along the view direction: a depth of 6
    // at a cosine of 0.5 needs 12 units forward. A view running parallel to the wall has returned
    // above, because no forward move would clear it.
    float k = CameraLength(s) / std::fabs(cosine);
    // The eye stops one percent short of the target, at 198 of 200 units, since reaching or
    // passing it would lose or reverse the view direction.
    const float limit = 0.99f * CameraLength(CameraSub(view.target, eye));
    if (k > limit) k = limit;
    SetCorrectedEye(view, CameraAlong(eye, dir, k));
}

void StepCameraAssist(CViewModuleBase& module) {
    if (module.type != 0 || module.viewState == nullptr) return;
    // The collision correction has just placed the eye, so turning it in the same step would work
    // against that. Clearing the flag limits the pause to one step per correction.
    if ((module.flags & CViewModuleBase::kCollisionMoved) != 0) {
        module.flags &= ~CViewModuleBase::kCollisionMoved;
        return;
    }
    const CGameOptions* options = GetOptionSettings();
    const bool assistOn = options != nullptr && options->GetChoiceOption(22) == 1;
    if (!assistOn || (module.flags & CViewModuleBase::kTransition) != 0 ||
        (module.flags & CViewModuleBase::kAssistAllowed) == 0)
        return;
    CView& view = *module.viewState;
    const SCameraActorHooks& hooks = GetCameraActorHooks();
    Vector4 position{0, 0, 0, 1}, previous{0, 0, 0, 1};
    const auto player = static_cast<std::uint32_t>(module.playerIndex < 0 ? 0 : module.playerIndex);
    if (hooks.playerPosition != nullptr && hooks.playerPosition(player, &position, &previous)) {
        const Vector4 d = CameraSub(position, previous);
        if (CameraLength(d) > kCameraEpsilon) {
            // The angle between the eye's side of the target and the player's movement, in
            // degrees. Near 0 the player walks toward the camera, near 180 away from it; only 90
            // or more either way goes on.
            const float a = WrapCameraAngle(std::atan2(view.eye.x - view.target.x, view.eye.z - view.target.z) -
                                            std::atan2(d.x, d.z)) *
                            180.0f / kCameraPi;
            if (a > -90.0f && a < 90.0f) return;
            const Vector4 ahead = CameraAlong(view.eye, CameraUnit(d), 500.0f);
            Vector4 hit{0, 0, 0, 1}, normal{0, 1, 0, 0};
            const bool world = CameraCollisionRay(view.eye, ahead, &hit, 0.0f);
            const bool wall = CameraStageRayMask4(view.eye, ahead, &hit, &normal, 0.0f);
            // Set again on each step that finds an obstacle, so the turn runs out four steps after
            // the last one found, counting that step itself.
            if (world || wall) module.assistCounter = 4;
        }
    }
    if (module.assistCounter == 0) return;
    const Vector4 offset = CameraSub(view.eye, view.target);
    const float r = CameraLength(offset);
    const Vector4 u = CameraUnit(offset);
    // Half a turn from the reference yaw, which is the side of the target where an eye looking
    // along that yaw stands.
    const float targetYaw = WrapCameraAngle(module.referenceAngles.y - kCameraPi);
    float delta = WrapCameraAngle(targetYaw - std::atan2(u.x, u.z));
    // The step is limited in both directions: a remaining 0.5 radians turns by about 0.014, while
    // a remaining 0.005 is covered at once without overshooting.
    delta = delta < -kAssistStep ? -kAssistStep : (delta > kAssistStep ? kAssistStep : delta);
    // A turn by delta about the vertical axis of atan2(x, z).
    const float cs = std::cos(delta), sn = std::sin(delta);
    const Vector4 turned{u.x * cs + u.z * sn, u.y, -u.x * sn + u.z * cs, 0.0f};
    // The old distance r and the unchanged vertical part of u keep the eye on its orbit, so only
    // the yaw changes.
    const Vector4 eye = CameraAlong(view.target, turned, r);
    module.SetEye(Vector4{eye.x, eye.y, eye.z, 1.0f});
    SetCorrectedEye(view, Vector4{eye.x, eye.y, eye.z, 1.0f});
    --module.assistCounter;
}
