/*
 * Runs the ships of a battle stage: hull lights that glow, fade and go out as the ship sinks, a
 * sway on the sea, hinged parts, a chain, and a track to sail along. One base class holds the
 * behaviour, and the derived ships' constructors switch features on by setting the hull, sway,
 * parts, chain and track pointers. RequestState turns request numbers into calls of the state
 * setters, and Update carries on what they began. The track moves the base pose, the sway tilts
 * the ship around it, and the objects are placed from the group's matrix. RefreshMotion closes the
 * step, so that GetStandPoint can carry riders by that step's movement.
 */
#include "game/stage/GimmickShip.h"

#include "engine/math/Math.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/BattleEnv.h"
#include "game/stage/GimmickData.h"
#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageEnvironmentDraw.h"
#include "game/stage/StageObjectManager.h"
#include "source/system/Random.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kEpsilon = kGimmickEpsilon;
constexpr std::uint32_t kModelDeckMark = 493;
// The battle's unit slots a track line looks through for units on the decks, how many it
// names, and how far from a deck's top a unit still stands on it.
constexpr std::uint32_t kDeckUnitSlots = 536, kDeckUnitsLogged = 4;
constexpr float kDeckStep = 40.0f;

bool StageSeaHeight(float x, float z, float* lift) { return GetStageOceanLift(x, z, lift); }
// Shared by the ships and not null: the setter below puts the stage's own function in place of
// null, so ApplySwayPose can call it unchecked.
ShipSeaHeightFunction g_seaHeight = StageSeaHeight;

// Null while there is no object manager. The callers then treat the ship as one without data: its
// parts are stowed and its track counts as ended.
const CGimmickData* StageGimmickData() {
    const CStageObjectManager* objects = CStageObjectManager::Get();
    return objects != nullptr ? &objects->GetGimmickData() : nullptr;
}

// The sway's amplitude by the stage's weather (0..4), in radians.
float SwayAmplitude() {
    // Weather 2 gives 2 degrees, or 0.0349 radians. With no environment system weather 0 is taken,
    // and a number outside the table gives 1 degree.
    constexpr float kDegrees[5] = {1.0f, 1.0f, 2.0f, 2.0f, 2.0f};
    const CStageEnvSystem* env = GetStageEnvSystem();
    const std::int32_t w = env != nullptr ? env->GetWeather() : 0;
    return (w >= 0 && w < 5 ? kDegrees[w] : 1.0f) * 0.017453292f;
}

Matrix44 Inverse(const Matrix44& m) {
    Matrix44 out;
    (void)Matrix44InverseCopy(&out, &m);
    return out;
}

// Applies the first matrix to a point and then the second, so Product(local, parent) is a world
// pose. The translation sits in row 3, where PlaceAt reads it.
Matrix44 Product(const Matrix44& first, const Matrix44& then) {
    Matrix44 out;
    Matrix44Product(&out, &first, &then);
    return out;
}

Quaternion RotationOfMatrix(const Matrix44& m) {
    Quaternion q;
    (void)QuaternionFromMatrix(&q, &m);
    return q;
}

// A rigid pose's inverse (ships carry no scale once posed).
Matrix44 RigidInverse(const Matrix44& m) {
    Matrix44 out;
    (void)Matrix44InverseOrthonormal(&out, &m);
    return out;
}

// The object at a world matrix (rotation and translation only), taken as it is; its
// bodies follow.
void PlaceAt(SStageObject& object, const Matrix44& world) {
    object.worldMatrix = world;
    object.position = Vector4{world.m[3][0], world.m[3][1], world.m[3][2], 1.0f};
    object.rotation = RotationOfMatrix(world);
    UpdateObjectBounds(object);
    if (object.bodyHandles != nullptr)
        if (CStageObjectManager* objects = GetStageObjectManager()) objects->SetCollisionPose(object, world, object.rotation);
}

// Looks at x, y and z alone; PoseOnTrack tests w separately, as its sign that a key was found.
bool Finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

void SetShipSeaHeightFunction(ShipSeaHeightFunction f) { g_seaHeight = f != nullptr ? f : StageSeaHeight; }

bool IsStageMotionHeldByBattle() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    // Both bits of the mask must be set: flags of 7 hold the motion, flags of 2 or 4 alone do not.
    // UpdateSway asks this; the track runs on regardless.
    return env != nullptr && (env->GetFlagByte() & 6u) == 6u;
}

// --- set-up ---

bool CGimmickShipBasic::CollidesAsDeck(std::uint32_t /*i*/, const SStageObject& object) const {
    // An object without a definition is no deck. The answer decides both the collision kind set in
    // InitFromData and whose boxes FinishTrackLog searches for units.
    return object.definition != nullptr && object.definition[kModelDeckMark] == 1;
}

void CGimmickShipBasic::SetEmissionScale(float scale) {
    emissionScale = scale;
    for (SStageObject* o : objects)
        if (o != nullptr) o->emissionScale = scale;
}

// The order counts: the local matrices are taken from the poses as loaded, before SetRecordedParts
// turns any part. A part's angle 0 is therefore its loaded pose. Were a part turned first, its
// local matrix would already hold the stowed angle and PosePart would add it a second time.
void CGimmickShipBasic::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    motion.owner = this;
    motion.moving = 0;
    const std::uint32_t count = gimmick::ObjectCount(group);
    // Slots beyond the group's object count are null, which is why the loops over the objects test
    // each one.
    for (std::uint32_t i = 0; i < kObjects; ++i) objects[i] = i < count ? gimmick::ObjectAt(group, i) : nullptr;
    if (group != nullptr) {
        const Matrix44 inverseGroup = Inverse(group->world);
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            SStageObject* o = objects[i];
            if (o == nullptr) continue;
            if (CollidesAsDeck(i, *o)) gimmick::SetCollisionKind(o, 4);
            // The object's pose in the group's frame, which PlaceObjects multiplies by the group's
            // matrix to get the world pose back. Without rotation, an object at x 130 in a group
            // at x 100 keeps 30, and stands at 180 once the group is at 150.
            localMatrices[i] = Product(o->worldMatrix, inverseGroup);
            o->flags |= SStageObject::kEmissive;
            emissionIntensity[i] = RandomFloat(0.5f);
            o->emissionIntensity = emissionIntensity[i];
        }
        // One draw is shifted up 16 bits and joined with another. NewSwayTarget takes the ship's
        // sway directions from this word.
        swayRandom = GameRandom() << 16 | GameRandom();
        placedRotation = baseRotation = group->rotation;
        placedPosition = basePosition = group->position;
        UpdateGroupBounds(*group);
    }
    SetEmissionScale(0.0f);
    Matrix44Identity(&hullMotion);
    // The identity motion leaves riders where they are until a step has run. The inverse of the
    // first object's pose is the start from which RefreshMotion measures the first step.
    Matrix44Identity(&inverseFirst);
    if (objects[0] != nullptr) inverseFirst = Inverse(objects[0]->worldMatrix);
    links = &ownLinks;
    ownLinks.Init(StageGimmickData(), id);
    if (hull != nullptr) {
        if (state != kHullDark && state >= 0) (void)SetHull(kHullDark);
        state = kHullDark;
        // The ship counts as out of view to begin with, so the first UpdateHull that finds it in
        // view sees a change and starts its effects.
        hull->outOfView = 1;
    }
    if (sway != nullptr) *sway = SShipSway{};
    if (parts != nullptr) {
        const CGimmickData* gimmickData = StageGimmickData();
        // Only a ship in link group 0 with an id of 0 or more looks for a block. With a null
        // record SetRecordedParts stows every part.
        parts->record = gimmickData != nullptr && linkGroup == 0 && id >= 0
                            ? gimmickData->Find(0, static_cast<std::uint32_t>(id))
                            : nullptr;
        for (SShipParts::SPart& part : parts->parts) part = SShipParts::SPart{};
        SetRecordedParts();
    }
    if (chain != nullptr) {
        if (chain->state != SShipChain::kIntact) (void)SetChainState(SShipChain::kIntact);
        chain->state = SShipChain::kIntact;
        // The chain breaks when hp falls below 1, so an intact chain has to begin with full hp.
        hp = previousHp = maxHp;
    }
    if (track != nullptr) *track = SShipTrack{};
}

void CGimmickShipBasic::Start() {
    if (hull != nullptr) (void)SetHull(kHullDark);
    if (sway != nullptr) {
        // At weight 0 the swing's sine is 0, so the ship is level whatever the old target angles
        // were. The new target then begins a whole period.
        ApplySwayPose(0.0f, true);
        NewSwayTarget();
        sway->state = SShipSway::kSwaying;
    }
    if (parts != nullptr) SetRecordedParts();
    if (chain != nullptr && chain->state != SShipChain::kIntact) (void)SetChainState(SShipChain::kIntact);
    if (track != nullptr && track->state != SShipTrack::kAtStart) (void)SetTrackState(SShipTrack::kAtStart);
}

// A part is deployed when both its words in the ship's block are 0 or more.
void CGimmickShipBasic::SetRecordedParts() {
    for (std::uint32_t i = 0; i < SShipParts::kParts; ++i) {
        // Each part has four bytes, two signed 16-bit words. Part 2 reads bytes 8 to 11; words of
        // 5 and -1 there leave it stowed.
        const std::uint8_t* r = parts->record != nullptr ? parts->record + 4 * i : nullptr;
        const bool deployed = r != nullptr && StageObjectI16(r) >= 0 && StageObjectI16(r + 2) >= 0;
        (void)SetHingedPartState(i, deployed ? SShipParts::kDeployed : SShipParts::kStowed);
    }
}

// --- step ---

void CGimmickShipBasic::Update(float dt) {
    // A step that is no number would get into the timers and the track's time and stay there, so
    // the whole update is skipped.
    if (!std::isfinite(dt)) return;
    // Cleared at the start of each step and set again by PoseOnTrack or ApplySwayPose. UpdateParts
    // reads it to learn whether the parts have to follow the ship.
    motion.moving = 0;
    if (hull != nullptr) UpdateHull(dt);
    // A sailing ship's objects are placed once a step, after the sway has posed it too.
    const Vector4 before = group != nullptr ? group->position : Vector4{};
    if (track != nullptr) UpdateTrack(dt);
    // Read before the sway runs, because the sway sets the same flag; here it can only mean that
    // the track moved the ship.
    const bool sailed = motion.moving != 0;
    if (sailed && group != nullptr) {
        // The sway asks the sea under the group's centre: it moved with the ship.
        group->centre.x += group->position.x - before.x;
        group->centre.z += group->position.z - before.z;
    }
    if (sway != nullptr) UpdateSway(dt);
    // The sway places the objects when it poses the ship. When it is held, still or out of view it
    // does not, and a ship that sailed would leave its objects behind. The parts are left to
    // UpdateParts: one more PosePart in the step would make their previous pose equal the current
    // one and lose their motion.
    if (sailed && (sway == nullptr || sway->moved == 0)) PlaceObjects(false);
    if (parts != nullptr) UpdateParts(dt);
    if (chain != nullptr) UpdateChain();
    if (links != nullptr) links->Update(dt);
    RefreshMotion();
}

// The first object's motion over the step is the inverse of its old pose followed by its new one.
// If the ship went from x 10 to x 12 without turning, a point at 11 goes to 13. The inverse is
// then renewed, so a second call in the same step would reduce the motion to identity.
void CGimmickShipBasic::RefreshMotion() {
    if (objects[0] == nullptr) return;
    hullMotion = Product(inverseFirst, objects[0]->worldMatrix);
    inverseFirst = RigidInverse(objects[0]->worldMatrix);
}

// Relies on a group's objects having consecutive indices. A first index of 10 and an object count
// of 9 make 10 to 18 the ship's own.
bool CGimmickShipBasic::OwnsObject(std::int32_t object) const {
    const SStageObject* first = objects[0];
    return first != nullptr && group != nullptr && object >= first->index &&
           object < first->index + static_cast<std::int32_t>(group->objectCount);
}

// Part k is object k + 1 of the ship. With a first index of 10, object 12 is part 1. The first
// object itself, objects after the parts and objects of other ships give -1.
std::int32_t CGimmickShipBasic::PartOfObject(std::int32_t object) const {
    if (!OwnsObject(object)) return -1;
    const std::int32_t k = object - objects[0]->index - 1;
    return k >= 0 && k < static_cast<std::int32_t>(SShipParts::kParts) ? k : -1;
}

// Tells how far a point standing on one of the ship's objects was carried by the last step. The
// point goes through the step's motion matrix and the difference is returned, with a turn about
// the vertical axis. Returns false for an object that is not this ship's.
bool CGimmickShipBasic::GetStandPoint(Vector4* moved, Vector4* turned, const Vector4& point, const Vector4& /*velocity*/,
                                      std::int32_t model) {
    if (!OwnsObject(model)) return false;
    const std::int32_t k = PartOfObject(model);
    Matrix44 m = hullMotion;
    // A part fully deployed carries its riders by its own last two poses. On a part that is still
    // turning, or stowed, they move with the hull.
    if (k >= 0 && parts != nullptr && parts->parts[k].state == SShipParts::kDeployed) {
        const SShipParts::SPart& part = parts->parts[k];
        m = Product(Inverse(part.previous), part.current);
    }
    const Vector4 p{point.x, point.y, point.z, 1.0f};
    Vector4 to;
    Vector3TransformPoint(&to, &m, &p);
    const Vector4 out{to.x - p.x, to.y - p.y, to.z - p.z, 0.0f};
    // Tested before either output is written, so the caller's vectors are unchanged when this
    // returns false.
    if (!Finite(out)) return false;
    if (moved != nullptr) *moved = out;
    // A turning deck turns its riders by its change of heading.
    if (turned != nullptr) *turned = Vector4{0.0f, std::atan2(m.m[2][0], m.m[2][2]), 0.0f, 0.0f};
    return true;
}

// --- objects ---

void CGimmickShipBasic::PlaceObjects(bool withParts) {
    if (group == nullptr) return;
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        if (objects[i] == nullptr) continue;
        // Parts need their hinge angle, which the plain local matrix lacks, so PosePart places
        // them. Callers that run outside the usual step pass withParts as true, or the parts would
        // keep their old place.
        const bool isPart = parts != nullptr && i >= 1 && i <= SShipParts::kParts;
        if (isPart) {
            if (withParts) PosePart(i - 1);
            continue;
        }
        PlaceAt(*objects[i], Product(localMatrices[i], group->world));
    }
    UpdateGroupBounds(*group);
}

// The hinge turn is applied first, then the local pose, then the ship's matrix, so the part swings
// about its own X axis wherever the ship stands. Each call moves the current pose into previous,
// and GetStandPoint takes the two as one step's motion.
void CGimmickShipBasic::PosePart(std::uint32_t i) {
    SStageObject* o = objects[i + 1];
    if (o == nullptr || group == nullptr || parts == nullptr) return;
    SShipParts::SPart& part = parts->parts[i];
    Matrix44 turn;
    const Quaternion q = GimmickTurnAboutX(part.angle);
    const Vector4 origin{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix44FromQuaternionTranslation(&turn, &q, &origin);
    part.previous = part.current;
    part.current = Product(Product(turn, localMatrices[i + 1]), group->world);
    PlaceAt(*o, part.current);
}

void CGimmickShipBasic::StartObjectEffects(bool start) {
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        SStageObject* o = objects[i];
        if (o == nullptr) continue;
        // The chain's effects belong to SetChainState, which starts them when the chain is set
        // broken.
        if (chain != nullptr && i == SShipChain::kObject) continue;
        // On a moving ship the first object's slots have separate uses: 0 while it travels, 1 when
        // it breaks up and 2 to 6 for its lights. Starting them together would mix these.
        if (IsMoveShip() && i == 0) continue;
        if (start) (void)o->StartEffects(true);
        else o->StopEffects();
    }
}

// A moving ship's first object carries its lights at effect slots 2..6.
void CGimmickShipBasic::SetEffectSlots(bool start) {
    if (!IsMoveShip() || objects[0] == nullptr) return;
    if (!start) {
        objects[0]->StopEffects();
        return;
    }
    for (std::uint32_t s = 2; s <= 6; ++s) (void)objects[0]->StartEffect(s, true);
}

void CGimmickShipBasic::RestoreObjects() {
    for (SStageObject* o : objects)
        if (o != nullptr) ShowGimmickObject(*o);
    // Full hp goes with the shown objects: a moving ship left with hp below 1 would be broken up
    // again by the next UpdateHull.
    previousHp = hp;
    hp = maxHp;
}

// Breaks each object up, with pieces or without. The first object's effect 1 is started after the
// loop, because StopEffects inside it would end that effect at once.
void CGimmickShipBasic::BreakAll(bool pieces) {
    for (SStageObject* o : objects)
        if (o != nullptr) {
            o->StopEffects();
            BreakGimmickObject(*o, hitVector, !pieces);
        }
    if ((IsMoveShip() || type == 27) && objects[0] != nullptr) (void)objects[0]->StartEffect(1, false);
}

// --- hull ---

bool CGimmickShipBasic::SetState(std::int32_t s) { return hull != nullptr ? SetHull(s) : CGimmickBasic::SetState(s); }

// Puts the hull into state s, doing only the work that the state it comes from calls for. Asking
// for the present state succeeds and does nothing, so timers and effects are not started afresh.
// An unknown state is refused with nothing changed.
bool CGimmickShipBasic::SetHull(std::int32_t s) {
    if (s == state) return true;
    const std::int32_t was = state;
    switch (s) {
    case kHullDark:
        SetEffectSlots(false);
        SetEmissionScale(0.0f);
        if (was == kHullGlowing) StartObjectEffects(false);
        // Sinking hid or broke the objects, so the way out of that state has to show them and
        // refill hp.
        if (was == kHullSunk) RestoreObjects();
        hull->outOfView = 1;
        break;
    case kHullBrightening:
        if (was == kHullDark) {
            hull->outOfView = 1;
            SetEffectSlots(false);
            timer = SShipHull::kSeconds;
        } else {
            (void)SetHull(kHullGlowing);
        }
        break;
    case kHullGlowing:
        SetEmissionScale(1.0f);
        // A mark of 1 makes UpdateHull start the objects' effects as soon as the ship is seen
        // within reach. Brightening from the dark state has set the mark already.
        if (was == kHullBrightening) SetEffectSlots(false);
        else hull->outOfView = 1;
        if (was == kHullSunk) RestoreObjects();
        break;
    case kHullFading:
        if (was == kHullGlowing) {
            StartObjectEffects(false);
            timer = SShipHull::kSeconds;
        } else {
            (void)SetHull(kHullFaded);
        }
        break;
    case kHullFaded:
        SetEmissionScale(0.5f);
        if (was == kHullBrightening || was == kHullGlowing) StartObjectEffects(false);
        if (was == kHullSunk) RestoreObjects();
        break;
    case kHullSunk:
        for (SStageObject* o : objects)
            if (o != nullptr) {
                o->StopEffects();
                // Hides the ship with no break-up, as suits a loaded game or a direct request;
                // kHullSinking is the way that shows it breaking.
                HideGimmickObject(*o);
            }
        break;
    case kHullSinking:
        if (was == kHullSunk) return false;
        BreakAll(true);
        // Sinking takes no time of its own: the state stored is sunk, and a later request to sink
        // is refused.
        s = kHullSunk;
        break;
    default: return false;
    }
    state = s;
    return true;
}

void CGimmickShipBasic::UpdateHull(float dt) {
    // Without the sunk test the ship would break up again in each step, since hp stays below 1
    // until RestoreObjects refills it.
    if ((IsMoveShip() || type == 27) && hp < 1.0f && !IsSunk()) {
        BreakAll(true);
        state = kHullSunk;
    }
    switch (state) {
    case kHullBrightening:
        // The scale climbs from 0 to 1 as the timer runs down, and is 0.5 when half of kSeconds is
        // left.
        timer -= dt;
        if (timer < kEpsilon) (void)SetHull(kHullGlowing);
        else SetEmissionScale((SShipHull::kSeconds - timer) / SShipHull::kSeconds);
        break;
    case kHullFading:
        // The scale falls from 1 to 0.5, which is what kHullFaded then sets, so the light does not
        // jump at the end. Halfway it is 0.5 * 0.5 + 0.5 = 0.75.
        timer -= dt;
        if (timer < kEpsilon) (void)SetHull(kHullFaded);
        else SetEmissionScale(timer * 0.5f / SShipHull::kSeconds + 0.5f);
        break;
    case kHullGlowing:
    case kHullDark: {
        const bool glowing = state == kHullGlowing;
        // A glowing ship shows its effects only within kGlowReach, a dark one shows its lights at
        // any distance. Effects are touched only when the answer changes, so they are not
        // restarted in every step.
        const std::uint8_t out = gimmick::IsOutOfView(group, glowing ? kGlowReach : FLT_MAX) ? 1 : 0;
        if (out == hull->outOfView) break;
        if (glowing) StartObjectEffects(out == 0);
        else SetEffectSlots(out == 0);
        hull->outOfView = out;
        break;
    }
    default: break;
    }
}

// --- sway ---

float CGimmickShipBasic::Height() const { return group != nullptr ? group->position.y : basePosition.y; }

// Picks a random direction to lean in, scaled to the weather's amplitude, and starts a new period.
void CGimmickShipBasic::NewSwayTarget() {
    float a = 0.0f;
    {
        // Inside this scope the draw uses the ship's own word, which InitFromData seeded.
        const CRandomSequenceScope own(&swayRandom);
        a = RandomFloat(gimmick::kTwoPi);
    }
    // The two squares add up to 2 for any angle, so dividing by the length gives a unit direction.
    // Angle 0 gives (1, 1), then 0.707 each, and at 1 degree a lean of 0.0123 radians on both
    // axes.
    float dx = std::sin(a) + std::cos(a), dz = std::cos(a) - std::sin(a);
    const float len = std::sqrt(dx * dx + dz * dz);
    if (len > 0.0f) {
        dx /= len;
        dz /= len;
    }
    const float amplitude = SwayAmplitude();
    sway->angleX = dx * amplitude;
    sway->angleZ = dz * amplitude;
    sway->timer = SShipSway::kPeriod;
}

// Poses the ship at one point of its swing and places its objects. Weight runs from 0 to 1 and the
// sine from 0 up to 1 and back to 0, so the ship is level at both ends and a new target can be
// taken there without a jerk. Forced puts it at its base height, parts included.
void CGimmickShipBasic::ApplySwayPose(float weight, bool forced) {
    if (group == nullptr || sway == nullptr) return;
    const float w = GimmickClamp01(weight);
    const float s = std::sin(GimmickEaseInOutCosine(0.0f, gimmick::kPi, w));
    const float angles[3] = {gimmick::WrapAngle(s * sway->angleX), 0.0f, gimmick::WrapAngle(s * sway->angleZ)};
    Quaternion turn;
    (void)QuaternionFromEuler(&turn, angles);
    group->rotation = GimmickCompose(baseRotation, turn);
    float y = basePosition.y;
    if (forced) {
        sway->lift = 0.0f;
    } else if (sway->state == SShipSway::kSettling) {
        // The timer runs from settleDuration to 0, so the height goes from settleFrom down to the
        // base. With 3 seconds left at the start, t is 1 then, and a third when 1 second remains.
        const float t = sway->settleDuration > 0.0f ? GimmickClamp01(sway->timer / sway->settleDuration) : 0.0f;
        y = GimmickEaseInSine(basePosition.y, sway->settleFrom, t);
    } else {
        float lift = 0.0f;
        // Where the sea gives no height, or one that is no number, the ship drifts back towards
        // its base height.
        if (!g_seaHeight(group->centre.x, group->centre.z, &lift) || !std::isfinite(lift)) lift = 0.0f;
        // Closes a tenth of the gap at each call, so the ship follows the water softly: from 0
        // towards a sea at 10 it goes to 1, then 1.9.
        sway->lift += (lift - sway->lift) * 0.1f;
        y = basePosition.y + sway->lift;
    }
    group->position = Vector4{basePosition.x, y, basePosition.z, 1.0f};
    Matrix44FromQuaternionTranslation(&group->world, &group->rotation, &group->position);
    PlaceObjects(forced);
    // The first mark tells Update that the objects are placed already, the second makes
    // UpdateParts bring the parts along.
    sway->moved = 1;
    motion.moving = 1;
}

bool CGimmickShipBasic::SetSwayState(std::int32_t s) {
    if (sway == nullptr) return false;
    switch (s) {
    case SShipSway::kSwaying:
        if (sway->state != SShipSway::kSwaying) NewSwayTarget();
        break;
    case SShipSway::kSettling:
        // Settling can only begin from swaying. Asked again while it settles, it succeeds without
        // a restart; a still ship refuses.
        if (sway->state != SShipSway::kSwaying) return sway->state == SShipSway::kSettling;
        sway->settleFrom = Height();
        // Settling lasts for what is left of the present swing, so the lean finishes its way back
        // to level while the height returns to its base.
        sway->settleDuration = sway->timer;
        break;
    case SShipSway::kStill:
        ApplySwayPose(0.0f, true);
        break;
    default: return false;
    }
    sway->state = s;
    return true;
}

void CGimmickShipBasic::UpdateSway(float dt) {
    sway->moved = 0;
    if (IsStageMotionHeldByBattle()) return;
    switch (sway->state) {
    case SShipSway::kSwaying:
        // The timer stands still while the ship is out of reach, so the swing goes on from the
        // same point when it is seen again.
        if (gimmick::IsOutOfView(group, kSwayReach)) return;
        sway->timer -= dt;
        if (sway->timer < kEpsilon) {
            NewSwayTarget();
            ApplySwayPose(0.0f, false);
        } else {
            ApplySwayPose(1.0f - sway->timer / SShipSway::kPeriod, false);
        }
        break;
    case SShipSway::kSettling:
        sway->timer -= dt;
        if (sway->timer < kEpsilon) {
            // The forced pose takes away what little lean and lift are left before the ship stands
            // still.
            ApplySwayPose(0.0f, true);
            sway->state = SShipSway::kStill;
        } else {
            ApplySwayPose(1.0f - sway->timer / SShipSway::kPeriod, false);
        }
        break;
    default: break;
    }
}

// --- parts ---

bool CGimmickShipBasic::SetHingedPartState(std::uint32_t i, std::int32_t s) {
    if (parts == nullptr || i >= SShipParts::kParts) return false;
    SShipParts::SPart& part = parts->parts[i];
    SStageObject* o = objects[i + 1];
    // Part i is object i + 1, and object i + 5 is its partner, shown while the part is stowed and
    // removed once it is deployed. Part 0 goes with objects 1 and 5.
    SStageObject* partner = i + 5 < kObjects ? objects[i + 5] : nullptr;
    switch (s) {
    case SShipParts::kStowed:
        if (o != nullptr) o->StopEffects();
        if (partner != nullptr) ShowGimmickObject(*partner);
        // Set before PosePart, which builds the pose from this angle.
        part.angle = SShipParts::kStowedAngle;
        PosePart(i);
        break;
    case SShipParts::kDeploying:
        // Deploying starts only from fully stowed and stowing only from fully deployed, so a turn
        // under way cannot be reversed. The end states are taken from any state, as set-up and
        // loading need.
        if (part.state != SShipParts::kStowed) return false;
        if (o != nullptr) (void)o->StartEffect(0, true);
        part.timer = SShipParts::kSeconds;
        break;
    case SShipParts::kDeployed:
        part.angle = 0.0f;
        PosePart(i);
        // Taken away without pieces: the last argument is the reverse of what BreakAll receives.
        if (partner != nullptr) BreakGimmickObject(*partner, hitVector, true);
        if (o != nullptr) {
            SetGimmickObjectCollision(*o, true);
            o->StopEffects();
        }
        break;
    case SShipParts::kStowing:
        if (part.state != SShipParts::kDeployed) return false;
        part.startAngle = part.angle;
        if (o != nullptr) (void)o->StartEffect(0, true);
        part.timer = SShipParts::kSeconds;
        break;
    default: return false;
    }
    part.state = s;
    return true;
}

void CGimmickShipBasic::UpdateParts(float dt) {
    // Read once for all parts. UpdateTrack and UpdateSway must have run by now, or a standing part
    // would stay where the ship was a step ago.
    const bool shipMoved = motion.moving != 0;
    for (std::uint32_t i = 0; i < SShipParts::kParts; ++i) {
        SShipParts::SPart& part = parts->parts[i];
        switch (part.state) {
        case SShipParts::kDeploying:
            part.timer -= dt;
            if (part.timer < kEpsilon) {
                (void)SetHingedPartState(i, SShipParts::kDeployed);
            } else {
                part.angle = GimmickEaseInSine(SShipParts::kStowedAngle, 0.0f,
                                               GimmickClamp01((SShipParts::kSeconds - part.timer) / SShipParts::kSeconds));
                PosePart(i);
            }
            break;
        case SShipParts::kStowing:
            part.timer -= dt;
            if (part.timer < kEpsilon) {
                (void)SetHingedPartState(i, SShipParts::kStowed);
            } else {
                // The fraction falls from 1 to 0 with the timer, so the angle goes from startAngle
                // to the stowed angle, the reverse of deploying.
                part.angle = GimmickEaseInSine(SShipParts::kStowedAngle, part.startAngle,
                                               GimmickClamp01(part.timer / SShipParts::kSeconds));
                PosePart(i);
            }
            break;
        default:
            if (shipMoved || part.moved != 0) {
                part.moved = 0;
                PosePart(i);
            } else {
                // Standing parts keep no motion of their own once the ship rests.
                part.previous = part.current;
            }
            break;
        }
    }
}

// --- chain ---

bool CGimmickShipBasic::SetChainState(std::int32_t s) {
    if (chain == nullptr) return false;
    SStageObject* o = objects[SShipChain::kObject];
    switch (s) {
    case SShipChain::kBreaking:
    case SShipChain::kBroken:
        if (chain->state != SShipChain::kIntact) return false;
        if (o != nullptr) {
            // Breaking throws pieces; setting the chain broken does not, but starts its effects
            // instead.
            BreakGimmickObject(*o, hitVector, s == SShipChain::kBroken);
            if (s == SShipChain::kBroken) (void)o->StartEffects(false);
        }
        // Both requests end in broken, so the breaking state is not kept and a second request is
        // refused.
        chain->state = SShipChain::kBroken;
        LogGimmickState(*this, "chain broken");
        return true;
    case SShipChain::kIntact:
        if (chain->state == SShipChain::kIntact) return true;
        if (o != nullptr) ShowGimmickObject(*o);
        // Without full hp UpdateChain would break the restored chain again in the next step.
        previousHp = hp;
        hp = maxHp;
        chain->state = SShipChain::kIntact;
        return true;
    default: return false;
    }
}

void CGimmickShipBasic::UpdateChain() {
    if (chain->state == SShipChain::kIntact && hp < 1.0f) (void)SetChainState(SShipChain::kBreaking);
}

// --- track ---

bool CGimmickShipBasic::PoseOnTrack(float t, bool place) {
    const CGimmickData* data = StageGimmickData();
    // True means that the track has ended. A ship without data, told to sail, therefore arrives in
    // its first sailing step and stays where it is.
    if (data == nullptr || group == nullptr || id < 0) return true;
    // A key sets w to 1: a ship whose data hold no track (or a key of no number) keeps its
    // pose, and its track counts as ended.
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f}, euler{0.0f, 0.0f, 0.0f, 0.0f};
    bool loop = false;
    const bool ended = data->SampleTrack(1, static_cast<std::uint32_t>(id), t, &position, &euler, &loop);
    // Tested before the group is touched, so a bad key leaves the whole pose as it was.
    if (position.w != 1.0f || !Finite(position) || !Finite(euler)) return true;
    const float angles[3] = {euler.x, euler.y, euler.z};
    Quaternion rotation;
    (void)QuaternionFromEuler(&rotation, angles);
    // The base pose moves too, because ApplySwayPose starts from it; with the old base the sway
    // would pull the ship back to where it was.
    group->position = basePosition = position;
    group->rotation = baseRotation = rotation;
    Matrix44FromQuaternionTranslation(&group->world, &group->rotation, &group->position);
    // UpdateTrack passes false here and leaves the placing to Update, after the sway has had its
    // turn.
    if (place) PlaceObjects(true);
    motion.moving = 1;
    return ended;
}

bool CGimmickShipBasic::SetTrackState(std::int32_t s) {
    if (track == nullptr) return false;
    const std::int32_t was = track->state;
    switch (s) {
    case SShipTrack::kAtStart:
        if (was == s) return true;
        track->time = 0.0f;
        (void)PoseOnTrack(0.0f);
        if (objects[0] != nullptr) objects[0]->StopEffects();
        track->sound = 0;
        track->effectPlaying = 0;
        break;
    case SShipTrack::kStowing:
        // Leaving starts only from the beginning of the track. Parts that are stowed already
        // refuse the call, which does no harm, since UpdateTrack waits for the state and not for
        // the answer.
        if (was != SShipTrack::kAtStart) return false;
        for (std::uint32_t i = 0; i < SShipParts::kParts && parts != nullptr; ++i)
            (void)SetHingedPartState(i, SShipParts::kStowing);
        break;
    case SShipTrack::kSailing:
        if (was != SShipTrack::kAtStart && was != SShipTrack::kStowing) return false;
        if (was == SShipTrack::kStowing) track->time = 0.0f;
        track->effectsSuspended = 1;
        break;
    case SShipTrack::kArrived:
        if (was != SShipTrack::kAtStart && was != SShipTrack::kSailing) return false;
        (void)PoseOnTrack(3.4028235e38f);
        if (was == SShipTrack::kSailing && objects[0] != nullptr) objects[0]->StopEffects();
        track->sound = 0;
        track->effectPlaying = 0;
        break;
    default: return false;
    }
    track->state = s;
    // Counted afresh when sailing starts, so that UpdateTrack compares against the first key after
    // the present time.
    if (s == SShipTrack::kSailing) CountKeysPassed();
    LogTrack(s == SShipTrack::kSailing   ? "track sailing"
             : s == SShipTrack::kArrived ? "track arrived"
             : s == SShipTrack::kStowing ? "track stowing its parts"
                                         : "track at its start");
    return true;
}

// Counts the keys up to the track's time, notes the frame of the next one, and tells whether the
// count has grown. Without data the next frame is the largest number, which an ordinary frame does
// not reach.
bool CGimmickShipBasic::CountKeysPassed() {
    const CGimmickData* data = StageGimmickData();
    const std::uint32_t was = track->keysPassed;
    track->keysPassed = track->nextKeyFrame = 0;
    if (data != nullptr && id >= 0) track->keysPassed = data->CountTrackKeysPassed(1, static_cast<std::uint32_t>(id), track->time);
    track->nextKeyFrame = data != nullptr && id >= 0 ? data->GetTrackKeyFrame(1, static_cast<std::uint32_t>(id), track->keysPassed) : UINT32_MAX;
    return track->keysPassed > was;
}

// Queues a line with the ship's place at this moment; FinishTrackLog writes it later with the
// deck's units. The text is kept as a pointer until then, so it has to live that long; the callers
// here pass literals.
void CGimmickShipBasic::LogTrack(const char* what, std::int32_t key) {
    if (track == nullptr) return;
    // More lines in one step than the ship makes: the oldest waiting one is written without
    // its deck rather than any line lost.
    if (track->logLines == SShipTrack::kLogLines) {
        WriteTrackLine(track->log[0], "");
        for (std::uint32_t i = 1; i < SShipTrack::kLogLines; ++i) track->log[i - 1] = track->log[i];
        --track->logLines;
    }
    SShipTrack::SLogLine& line = track->log[track->logLines++];
    line = SShipTrack::SLogLine{what, key};
    if (group != nullptr) {
        line.x = group->position.x;
        line.y = group->position.y;
        line.z = group->position.z;
        line.heading = std::atan2(group->world.m[2][0], group->world.m[2][2]);
        line.placed = 1;
    }
}

void CGimmickShipBasic::WriteTrackLine(const SShipTrack::SLogLine& l, const char* deck) const {
    char line[320];
    if (l.placed != 0 && l.key >= 0)
        (void)std::snprintf(line, sizeof line, "%s %d at (%.0f, %.0f, %.0f) heading %.2f%s", l.what, l.key, l.x, l.y, l.z, l.heading, deck);
    else if (l.placed != 0)
        (void)std::snprintf(line, sizeof line, "%s at (%.0f, %.0f, %.0f) heading %.2f%s", l.what, l.x, l.y, l.z, l.heading, deck);
    else if (l.key >= 0) (void)std::snprintf(line, sizeof line, "%s %d%s", l.what, l.key, deck);
    else (void)std::snprintf(line, sizeof line, "%s%s", l.what, deck);
    LogGimmickState(*this, line);
}

// Writes the queued track lines, each ending with the units found on deck. The search through the
// unit slots is done once for all of them, and not at all when no line waits.
void CGimmickShipBasic::FinishTrackLog() {
    if (track == nullptr || track->logLines == 0) return;
    // Who stands on a deck: over one of its objects' boxes, within a step of its top.
    char deck[160];
    int used = 0;
    // snprintf returns the length it wanted, so used can pass the end of the buffer. With used at
    // 170 of 160 bytes the room is 0 and nothing more is added, where a plain subtraction would
    // wrap to a huge size.
    const auto room = [&] { return used >= 0 && static_cast<std::size_t>(used) < sizeof deck ? sizeof deck - static_cast<std::size_t>(used) : 0; };
    deck[0] = '\0';
    std::uint32_t aboard = 0;
    const Matrix44 toShip = group != nullptr ? RigidInverse(group->world) : Matrix44{};
    for (std::uint32_t a = 0; group != nullptr && a < kDeckUnitSlots; ++a) {
        const CArmy* army = GetArmyByIndex(a);
        if (army == nullptr || !army->IsAlive()) continue;
        const Vector4 at{army->GetPosition().x, army->GetPosition().y, army->GetPosition().z, 1.0f};
        bool onDeck = false;
        for (std::uint32_t i = 0; i < kObjects && !onDeck; ++i) {
            const SStageObject* o = objects[i];
            if (o == nullptr || !CollidesAsDeck(i, *o)) continue;
            Vector4 local;
            // The unit is taken into the object's own frame, where the box stays upright however
            // the ship leans. With a box top at 100, heights from 60 to 140 count as standing on
            // it.
            const Matrix44 toObject = RigidInverse(o->worldMatrix);
            Vector3TransformPoint(&local, &toObject, &at);
            onDeck = local.x >= o->localBoxMin.x && local.x <= o->localBoxMax.x && local.z >= o->localBoxMin.z &&
                     local.z <= o->localBoxMax.z && local.y >= o->localBoxMax.y - kDeckStep && local.y <= o->localBoxMax.y + kDeckStep;
        }
        if (!onDeck) continue;
        Vector4 spot;
        // Given in the ship's frame, so the figures stay the same for a unit that rides along
        // without walking.
        Vector3TransformPoint(&spot, &toShip, &at);
        if (aboard < kDeckUnitsLogged && room() > 0)
            used += std::snprintf(deck + used, room(), "%s unit %u at (%.0f, %.0f, %.0f)", aboard == 0 ? "; on its deck:" : ",", a,
                                  spot.x, spot.y, spot.z);
        // Counts every unit on deck, named or not: with 6 aboard the first 4 slots are named and
        // "and 2 more" follows.
        ++aboard;
    }
    if (room() > 0) {
        if (aboard == 0) (void)std::snprintf(deck + used, room(), "; nobody on its deck");
        else if (aboard > kDeckUnitsLogged) (void)std::snprintf(deck + used, room(), " and %u more", aboard - kDeckUnitsLogged);
    }
    for (std::uint32_t i = 0; i < track->logLines; ++i) WriteTrackLine(track->log[i], deck);
    track->logLines = 0;
}

void CGimmickShipBasic::UpdateTrack(float dt) {
    if (track->state == SShipTrack::kStowing) {
        // A ship without parts skips the loop and sails at once. Otherwise it waits until each
        // part has turned fully in.
        bool stowing = false;
        for (std::uint32_t i = 0; i < SShipParts::kParts && parts != nullptr; ++i)
            stowing |= parts->parts[i].state != SShipParts::kStowed;
        if (!stowing) (void)SetTrackState(SShipTrack::kSailing);
        return;
    }
    if (track->state != SShipTrack::kSailing) return;
    track->time += dt;
    if (PoseOnTrack(track->time, false)) {
        (void)SetTrackState(SShipTrack::kArrived);
        // Arriving has posed the ship at the track's end, so the key and the effect below are left
        // out for this step.
        return;
    }
    // Each corner of the round it passes is a line of the log.
    if (CGimmickData::TrackFrame(track->time) >= track->nextKeyFrame && CountKeysPassed()) {
        // One line for each step that passes keys, naming the last of them: if the count goes from
        // 2 to 4 in one step, key 3 is logged.
        LogTrack("track passed key", static_cast<std::int32_t>(track->keysPassed - 1));
    }
    // The travel effect plays while someone can see the ship.
    const bool out = gimmick::IsOutOfView(group, FLT_MAX);
    // True only when the effect and the view disagree: playing while out of view, or silent while
    // in view.
    if (objects[0] != nullptr && out == (track->effectPlaying != 0)) {
        if (out) objects[0]->StopEffects();
        else (void)objects[0]->StartEffect(0, true);
        track->effectPlaying = out ? 0 : 1;
    }
    // The ship's sound follows the group centre (issue 44's sound calls move it).
}

// --- requests shared by the chained and the moving ship ---

bool CGimmickShipBasic::RequestCommon(std::int32_t r) {
    constexpr std::int32_t kHullOfRequest[4] = {kHullDark, kHullBrightening, kHullFading, kHullSunk};
    if (r >= 0 && r <= 3) return SetHull(kHullOfRequest[r]);
    if (r >= 4 && r <= 19) {
        // Four requests for each part. Request 10 gives (10 - 4) / 4 = part 1, and 6 % 4 = 2,
        // which is deploying.
        const auto i = static_cast<std::uint32_t>((r - 4) / 4);
        constexpr std::int32_t kPart[4] = {SShipParts::kDeployed, SShipParts::kStowed, SShipParts::kDeploying,
                                           SShipParts::kStowing};
        return SetHingedPartState(i, kPart[(r - 4) % 4]);
    }
    if (r >= 20 && r <= 22) return SetSwayState(r == 20 ? SShipSway::kStill : r == 21 ? SShipSway::kSettling : SShipSway::kSwaying);
    return false;
}

bool CGimmickShipBasic::IsInCommonState(std::int32_t r) const {
    // Hull requests 1 and 2 count as met while the change is still running. Those for the parts
    // and for settling are met only when the movement is over, so a part still deploying answers
    // false to both kinds.
    switch (r) {
    case 0: return state == kHullDark;
    case 1: return state == kHullBrightening || state == kHullGlowing;
    case 2: return state == kHullFading || state == kHullFaded;
    case 3: return state == kHullSunk;
    case 20:
    case 21: return sway != nullptr && sway->state == SShipSway::kStill;
    case 22: return sway != nullptr && sway->state == SShipSway::kSwaying;
    default: break;
    }
    if (r >= 4 && r <= 19 && parts != nullptr) {
        const std::int32_t s = parts->parts[(r - 4) / 4].state, k = (r - 4) % 4;
        return (k == 0 || k == 2) ? s == SShipParts::kDeployed : s == SShipParts::kStowed;
    }
    return false;
}

namespace {

// In-between states are saved as where they end.
std::uint32_t SavedHull(std::int32_t s) {
    return static_cast<std::uint32_t>(s == kHullBrightening ? kHullGlowing : s == kHullFading ? kHullFaded
                                                                         : s == kHullSinking ? kHullSunk
                                                                                             : s);
}
// The end state can be set from anything, while deploying and stowing need the right state before
// them and might be refused on loading.
std::uint32_t SavedPart(std::int32_t s) {
    return static_cast<std::uint32_t>(s == SShipParts::kDeploying ? SShipParts::kDeployed
                                      : s == SShipParts::kStowing ? SShipParts::kStowed
                                                                  : s);
}
std::uint32_t SavedSway(std::int32_t s) { return static_cast<std::uint32_t>(s == SShipSway::kSettling ? SShipSway::kStill : s); }

} // namespace

// Parts come first, then the hull in word 4 and the sway in word 5, so the parts have to fit into
// words 0 to 3. The parts and sway pointers are used unchecked: a ship that calls this must have
// both.
void CGimmickShipBasic::SaveCommon(std::uint8_t* record) const {
    for (std::uint32_t i = 0; i < SShipParts::kParts; ++i) WriteGimmickWord(record, i, SavedPart(parts->parts[i].state));
    WriteGimmickWord(record, 4, SavedHull(state));
    WriteGimmickWord(record, 5, SavedSway(sway->state));
}

void CGimmickShipBasic::LoadCommon(const std::uint8_t* record) {
    // The parts go before the hull, because stowing a part shows its partner object. In the other
    // order a ship saved as sunk would come back with those objects visible.
    for (std::uint32_t i = 0; i < SShipParts::kParts; ++i)
        (void)SetHingedPartState(i, static_cast<std::int32_t>(ReadGimmickWord(record, i)));
    (void)SetHull(static_cast<std::int32_t>(ReadGimmickWord(record, 4)));
    (void)SetSwayState(static_cast<std::int32_t>(ReadGimmickWord(record, 5)));
}

// --- the chained ship ---

CGimmickChainShip::CGimmickChainShip() {
    hull = &hullPart;
    sway = &swayPart;
    parts = &partsPart;
    chain = &chainPart;
}

bool CGimmickChainShip::CollidesAsDeck(std::uint32_t i, const SStageObject& object) const {
    return i == SShipChain::kObject || CGimmickShipBasic::CollidesAsDeck(i, object);
}

void CGimmickChainShip::OnHit(std::int32_t object, std::int32_t actor) {
    const SStageObject* chainObject = objects[SShipChain::kObject];
    // Only hits on the chain count, and none once the ship is sunk; the hull of this ship takes no
    // damage here.
    if (chainObject == nullptr || object != chainObject->index || state == kHullSunk) return;
    (void)ApplyHitOnObject(*this, object, actor);
}

bool CGimmickChainShip::SaveState(std::uint8_t* record) {
    if (record == nullptr) return false;
    SaveCommon(record);
    // Only 0 and 2 are written; on loading, anything but 0 means broken.
    WriteGimmickWord(record, 6, chainPart.state == SShipChain::kIntact ? 0u : 2u);
    return true;
}

bool CGimmickChainShip::LoadState(const std::uint8_t* record) {
    if (record == nullptr) return false;
    LoadCommon(record);
    (void)SetChainState(ReadGimmickWord(record, 6) == 0 ? SShipChain::kIntact : SShipChain::kBroken);
    return true;
}

bool CGimmickChainShip::IsInState(std::int32_t r) const {
    if (r == 23) return chainPart.state == SShipChain::kIntact;
    // Both ways of breaking end in the same state, so both requests are answered by it.
    if (r == 24 || r == 25) return chainPart.state == SShipChain::kBroken;
    return IsInCommonState(r);
}

bool CGimmickChainShip::RequestState(std::int32_t r) {
    if (r == 23) return SetChainState(SShipChain::kIntact);
    if (r == 24) return SetChainState(SShipChain::kBroken);
    if (r == 25) return SetChainState(SShipChain::kBreaking);
    return RequestCommon(r);
}

// --- the moving ship ---

CGimmickMoveShip::CGimmickMoveShip() {
    hull = &hullPart;
    sway = &swayPart;
    parts = &partsPart;
    track = &trackPart;
}

void CGimmickMoveShip::Start() {
    CGimmickShipBasic::Start();
    // Hits are ignored until request 28 allows them. This comes after the common start, which
    // leaves the flag alone.
    attackable = 0;
}

void CGimmickMoveShip::OnHit(std::int32_t object, std::int32_t actor) {
    if (attackable != 1 || IsSunk()) return;
    (void)ApplyHitOnObject(*this, object, actor);
}

bool CGimmickMoveShip::SaveState(std::uint8_t* record) {
    if (record == nullptr) return false;
    SaveCommon(record);
    // A ship still stowing is saved as sailing from time 0, which is where it would go next.
    // SaveCommon has saved its turning parts as stowed to match.
    const bool stowing = trackPart.state == SShipTrack::kStowing;
    WriteGimmickWord(record, 6, static_cast<std::uint32_t>(stowing ? SShipTrack::kSailing : trackPart.state));
    WriteGimmickFloat(record, 7, stowing ? 0.0f : trackPart.time);
    WriteGimmickWord(record, 8, attackable);
    return true;
}

bool CGimmickMoveShip::LoadState(const std::uint8_t* record) {
    if (record == nullptr) return false;
    LoadCommon(record);
    const auto s = static_cast<std::int32_t>(ReadGimmickWord(record, 6));
    const float t = ReadGimmickFloat(record, 7);
    if (s == SShipTrack::kSailing) {
        // Written directly, because SetTrackState takes sailing only from the start or from
        // stowing, while a loaded ship may be in any state. The time then gives the pose, and the
        // keys before it are counted without being logged.
        trackPart.state = SShipTrack::kSailing;
        trackPart.time = std::isfinite(t) && t > 0.0f ? t : 0.0f;
        (void)PoseOnTrack(trackPart.time);
        (void)CountKeysPassed();
    } else if (s == SShipTrack::kArrived || s == SShipTrack::kAtStart) {
        (void)SetTrackState(s);
    }
    // Anything but 1 in the record counts as not attackable, so the flag stays 0 or 1, the two
    // values IsInState asks about.
    attackable = ReadGimmickWord(record, 8) == 1 ? 1u : 0u;
    return true;
}

bool CGimmickMoveShip::IsInState(std::int32_t r) const {
    switch (r) {
    case 23: return trackPart.state == SShipTrack::kAtStart;
    case 24:
    case 25: return trackPart.state == SShipTrack::kArrived;
    case 26: return state == kHullSunk;
    case 27: return attackable == 0;
    case 28: return attackable == 1;
    default: return IsInCommonState(r);
    }
}

bool CGimmickMoveShip::RequestState(std::int32_t r) {
    // Parts take no requests from the moment the ship begins to leave until it arrives. One
    // deployed during the stowing would hold the ship back, as UpdateTrack waits for all of them.
    const bool leaving = trackPart.state == SShipTrack::kStowing || trackPart.state == SShipTrack::kSailing;
    if (r >= 4 && r <= 19 && leaving) return false;
    switch (r) {
    case 23: return SetTrackState(SShipTrack::kAtStart);
    case 24: return SetTrackState(SShipTrack::kArrived);
    case 25: return SetTrackState(SShipTrack::kStowing);
    case 26: return SetHull(kHullSinking);
    case 27:
    case 28: attackable = r == 28 ? 1u : 0u; return true;
    default: return RequestCommon(r);
    }
}

// --- the dummy ship ---

CGimmickDummyShip::CGimmickDummyShip() { hull = &hullPart; }

void CGimmickDummyShip::OnHit(std::int32_t object, std::int32_t actor) {
    // With no chain and no attackable flag, a hit on the ship counts as long as it is not sunk.
    if (!IsSunk()) (void)ApplyHitOnObject(*this, object, actor);
}

bool CGimmickDummyShip::SaveState(std::uint8_t* record) {
    if (record == nullptr) return false;
    WriteGimmickWord(record, 0, SavedHull(state));
    // This ship has no sway, so the word is fixed at still, and LoadState reads the hull's word
    // alone.
    WriteGimmickWord(record, 1, static_cast<std::uint32_t>(SShipSway::kStill));
    return true;
}

bool CGimmickDummyShip::LoadState(const std::uint8_t* record) {
    if (record == nullptr) return false;
    (void)SetHull(static_cast<std::int32_t>(ReadGimmickWord(record, 0)));
    return true;
}

bool CGimmickDummyShip::IsInState(std::int32_t r) const {
    switch (r) {
    case 0: return state == kHullDark;
    case 1: return state == kHullBrightening || state == kHullGlowing;
    case 2: return state == kHullFading || state == kHullFaded;
    case 3:
    case 4: return state == kHullSunk;
    default: return false;
    }
}

bool CGimmickDummyShip::RequestState(std::int32_t r) {
    // Requests 3 and 4 both hide the ship without a break-up; a ship that is already sunk answers
    // true.
    constexpr std::int32_t kHullOfRequest[5] = {kHullDark, kHullBrightening, kHullFading, kHullSunk, kHullSunk};
    return r >= 0 && r <= 4 && SetHull(kHullOfRequest[r]);
}
