/*
 * Answers questions and passes on orders about stage gimmicks, as free functions, so that callers
 * need only an index, a script number or a position. Calls go through the one gimmick manager: the
 * function looks a gimmick up by id or by its place in one of the manager's lists, then reads its
 * fields or asks it to change state. Nothing is stored here; what lasts lives in the gimmicks and
 * their object groups. A missing manager or an empty slot gives a plain fallback answer, so
 * callers have to read the return value before they use the outputs. The finders walk a list and
 * report through optional out pointers.
 */
#include "game/stage/GimmickFrontEnd.h"

#include "engine/math/MathMatrix.h"
#include "game/data/GameParameterBlocks.h"
#include "game/stage/GimmickDevice.h"
#include "game/stage/GimmickGate.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageQueries.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kPi = 3.14159265f, kTurn = 6.2831855f;

// May be null, so the callers test it before they look anything up.
CGimmickManager* Manager() { return CGimmickManager::Instance(); }

const CGimmickData* IdList() {
    const CStageObjectManager* objects = CStageObjectManager::Get();
    return objects != nullptr ? &objects->GetGimmickData() : nullptr;
}

// Into (-pi, pi]; a heading that is not finite faces nowhere (NaN refuses every angle).
float Wrap(float a) {
    if (!std::isfinite(a)) return std::numeric_limits<float>::quiet_NaN();
    // std::remainder leaves at most half a turn either way: 3.5 becomes about -2.783. The next
    // line then folds the -pi end onto +pi, so one direction has one value.
    a = std::remainder(a, kTurn);
    return a <= -kPi ? a + kTurn : a;
}

std::int32_t FirstObjectIndex(const CGimmickBasic& g) {
    return g.group != nullptr && g.group->firstObject != nullptr && g.group->objectCount > 0 ? g.group->firstObject->index
                                                                                           : -1;
}

float Distance(const Vector4& a, const Vector4& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

// The pair read from the id map is the gimmick's id and the state value to test. Both start at -1,
// which is what the manager is asked about if the map read leaves them alone.
bool IsScriptGimmickInState(std::uint32_t scriptIndex) {
    std::int32_t id = -1, value = -1;
    CGimmickManager::ReadIdMap(IdList(), scriptIndex, &id, &value);
    return Manager() != nullptr && Manager()->IsInStateById(id, value);
}

bool RequestScriptGimmickState(std::uint32_t scriptIndex) {
    std::int32_t id = -1, value = -1;
    CGimmickManager::ReadIdMap(IdList(), scriptIndex, &id, &value);
    return Manager() != nullptr && Manager()->RequestStateById(id, value);
}

// Gives 0 when there is no such gimmick or it has no group, but -1 when the group has no
// definition. Otherwise the definition byte is read as signed, so a stored 0xFF also comes back as
// -1.
std::int32_t GetScriptGimmickHitCondition(std::int32_t id) {
    const CGimmickBasic* g = Manager() != nullptr ? Manager()->FindById(id) : nullptr;
    if (g == nullptr || g->group == nullptr) return 0;
    return g->group->definition != nullptr ? static_cast<std::int8_t>(g->group->definition[CGimmickBasic::kDefinitionHitCondition]) : -1;
}

// True means that the slot holds a gimmick, not that the angle was taken: the gate's own answer is
// dropped.
bool SetLookupGateAngle(std::uint32_t i, float angle) {
    CGimmickBasic* g = Manager() != nullptr ? Manager()->GetGate(i) : nullptr;
    if (g == nullptr) return false;
    // Every kind of the gate list moves by the gate machine; a gimmick of another class
    // in the list (a test's own) is left as it is.
    if (auto* gate = dynamic_cast<CGimmickGateBasic*>(g)) (void)gate->SetHeldAngle(angle);
    return true;
}

bool IsLookupGimmickInState3(std::uint32_t i) {
    const CGimmickBasic* g = Manager() != nullptr ? Manager()->GetGate(i) : nullptr;
    return g != nullptr && g->state == 3;
}

bool IsLookupGimmickInState1(std::uint32_t i) {
    const CGimmickBasic* g = Manager() != nullptr ? Manager()->GetGate(i) : nullptr;
    return g != nullptr && g->state == 1;
}

// State 0 has to be accepted before state 4 is asked for. If only the second request is refused
// the result is false, though the first has already been made.
bool RequestLookupGimmickState(std::uint32_t i, bool alsoState4) {
    CGimmickBasic* g = Manager() != nullptr ? Manager()->GetGate(i) : nullptr;
    if (g == nullptr || !g->RequestState(0)) return false;
    return !alsoState4 || g->RequestState(4);
}

// Tells whether at least one slot was filled. A gimmick that refuses the request still counts.
bool ResetLookupGimmicks() {
    bool any = false;
    for (std::uint32_t i = 0; Manager() != nullptr && i < CGimmickManager::kGates; ++i)
        if (CGimmickBasic* g = Manager()->GetGate(i)) {
            (void)g->RequestState(0);
            any = true;
        }
    return any;
}

void SetGimmickTwoPartState(std::uint32_t i, std::int32_t part, const std::uint8_t* dropSource) {
    if (CGimmickBasic* g = Manager() != nullptr ? Manager()->GetBreakableA(i) : nullptr) g->SetPartState(part, dropSource, 2);
}

bool IsTwoPartGimmickActive(std::uint32_t i) {
    const CGimmickBasic* g = Manager() != nullptr ? Manager()->GetBreakableA(i) : nullptr;
    return g != nullptr && (g->state == 1 || g->state == 3);
}

const std::uint8_t* GetTwoStateGimmickDropRecord(std::uint32_t i) {
    const CGimmickBasic* g = Manager() != nullptr ? Manager()->GetBreakableA(i) : nullptr;
    return g != nullptr ? g->dropRecord : nullptr;
}

const std::uint8_t* GetThreeStateGimmickDropRecord(std::uint32_t i) {
    const CGimmickBasic* g = Manager() != nullptr ? Manager()->GetBreakableB(i) : nullptr;
    return g != nullptr ? g->dropRecord : nullptr;
}

void RestoreThreePartGimmick(std::uint32_t i) {
    CGimmickBasic* g = Manager() != nullptr ? Manager()->GetBreakableB(i) : nullptr;
    if (g == nullptr) return;
    // The old hp has to be saved before the refill overwrites it. With hp 30 of 100, previousHp
    // ends as 30 and hp as 100.
    g->previousHp = g->hp;
    g->hp = g->maxHp;
    (void)g->SetState(0);
    SStageObjectGroup* group = g->group;
    // activePart indexes the group's objects, so it is checked against both ends of the array.
    // With no valid part the hp and state are still restored and only the clock reset is left out.
    if (group == nullptr || group->firstObject == nullptr || g->activePart < 0 ||
        static_cast<std::uint32_t>(g->activePart) >= group->objectCount)
        return;
    group->firstObject[g->activePart].ResetClock();
}

void SetThreePartGimmickState1(std::uint32_t i) {
    if (CGimmickBasic* g = Manager() != nullptr ? Manager()->GetBreakableB(i) : nullptr) (void)g->SetState(1);
}

// The first stand point that accepts the point and model wins, so list order decides between
// overlapping ones. Unlike FindDeckMotion, it takes the model from the caller and does not pass
// over type 43.
bool FindShipStandPoint(Vector4* moved, Vector4* turned, const Vector4& point, const Vector4& velocity,
                        std::int32_t model) {
    for (std::uint32_t i = 0; Manager() != nullptr && i < Manager()->GetStandPointCount(); ++i)
        if (CGimmickBasic* g = Manager()->GetStandPoint(i); g != nullptr && g->GetStandPoint(moved, turned, point, velocity, model))
            return true;
    return false;
}

bool FindDeckMotion(Vector4* moved, Vector4* turned, const Vector4& point, const Vector4& velocity) {
    // Leaving early when there are no stand points also saves the ground ray.
    if (Manager() == nullptr || Manager()->GetStandPointCount() == 0) return false;
    std::int32_t object = -1;
    (void)CastGroundRay(point, nullptr, &object, true);
    // The ray names the object under the point, and that index is then offered to the stand points
    // as the model. With no object below, no deck can be carrying the point.
    if (object < 0) return false;
    for (std::uint32_t i = 0; i < Manager()->GetStandPointCount(); ++i) {
        CGimmickBasic* g = Manager()->GetStandPoint(i);
        // The gust's push is no deck's motion: the actors take it by its own question.
        if (g != nullptr && g->type != 43 && g->GetStandPoint(moved, turned, point, velocity, object)) return true;
    }
    return false;
}

// Takes the first match in list order, not the nearest. A match is a type 10 gimmick in state 0,
// within 500 of the position and no more than 45 degrees off the heading.
bool FindTwoStateGimmickAhead(const Vector4& position, float heading, std::int32_t* out) {
    if (Manager() == nullptr || CStageObjectManager::Get() == nullptr) return false;
    constexpr float kReach = 500.0f, kQuarter = 0.7853982f;
    if (out != nullptr) *out = -1;
    for (std::uint32_t i = 0; i < CGimmickManager::kBreakables; ++i) {
        const CGimmickBasic* g = Manager()->GetBreakableA(i);
        if (g == nullptr || g->type != 10 || g->state != 0 || g->group == nullptr) continue;
        const Vector4& c = g->group->centre;
        if (Distance(position, c) > kReach) continue;
        // Heading 0 looks along +z and grows towards +x, hence atan2 of x over z. The difference
        // must be wrapped: bearing 3.0 against heading -3.0 gives 6.0, which is really -0.283 and
        // within the limit. The test is written as a negated <= so that a NaN heading is skipped;
        // a plain > would let it through.
        if (!(std::fabs(Wrap(std::atan2(c.x - position.x, c.z - position.z) - heading)) <= kQuarter)) continue;
        if (out != nullptr) *out = FirstObjectIndex(*g);
        return true;
    }
    return false;
}

// The heading plays no part; distance alone decides, and the first lever within reach is taken.
// The output is the index of the lever's first object, not its place in the lever list.
bool FindLeverInReach(const Vector4& position, float /*heading*/, std::int32_t* out, bool onlyIdle) {
    if (out != nullptr) *out = -1;
    if (Manager() == nullptr || CStageObjectManager::Get() == nullptr) return false;
    constexpr std::uint32_t kSearchBlock = 61, kLeverReach = 36;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // The reach is a tuning value from the parameter blocks. Without them it is 0, which leaves
    // only a lever centred exactly on the position.
    const float reach = blocks != nullptr ? static_cast<float>(blocks->Get(kSearchBlock, kLeverReach)) : 0.0f;
    for (std::uint32_t i = 0; i < CGimmickManager::kLevers; ++i) {
        const CGimmickBasic* g = Manager()->GetLever(i);
        // A lever rests at either end, so onlyIdle admits both state 0 (back) and state 2
        // (pulled).
        if (g == nullptr || g->group == nullptr || (onlyIdle && g->state != 0 && g->state != 2)) continue;
        if (Distance(position, g->group->centre) > reach) continue;
        if (out != nullptr) *out = FirstObjectIndex(*g);
        return true;
    }
    return false;
}

// Finds the nearest ladder part within 500, measured in the ground plane so that height does not
// count. Here the output is the ladder's index in the manager's list, the number the other ladder
// functions take. It is left untouched if there are no ladders, and is -1 if none is near enough.
bool FindLadderPoint(Vector4* lowerOut, Vector4* upperOut, Vector4* upOut, std::int32_t* out, const Vector4& position,
                     bool includeHidden, bool onlyState1) {
    const CGimmickManager* gimmicks = Manager();
    if (gimmicks == nullptr || gimmicks->GetLadderCount() == 0) return false;
    if (out != nullptr) *out = -1;
    float best = 500.0f;
    const SStageObject* candidate = nullptr;
    for (std::uint32_t i = 0; i < gimmicks->GetLadderCount(); ++i) {
        const CGimmickBasic* g = gimmicks->GetLadder(i);
        if (g == nullptr || g->group == nullptr || g->group->firstObject == nullptr || (onlyState1 && g->state != 1)) continue;
        for (std::uint32_t k = 0; k < g->group->objectCount; ++k) {
            const SStageObject& o = g->group->firstObject[k];
            // Parts without an attach record are dropped before distances are compared; otherwise
            // a nearer part with nothing to climb could hide a usable one.
            if (!o.HasAttachRecord() || (!includeHidden && (o.flags & SStageObject::kHidden) != 0)) continue;
            const float dx = o.centre.x - position.x, dz = o.centre.z - position.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // Strictly nearer: of two parts as near, the earlier keeps the climber.
            if (!(d < best)) continue;
            // Shrinking the limit makes this a nearest search: parts at 300, 200 and 200 leave the
            // second one chosen.
            best = d;
            candidate = &o;
            if (out != nullptr) *out = static_cast<std::int32_t>(i);
        }
    }
    return candidate != nullptr && candidate->GetAttachSegment(lowerOut, upperOut, upOut);
}

std::uint32_t GetLadderCount() { return Manager() != nullptr ? Manager()->GetLadderCount() : 0; }

static CGimmickBasic* LadderAt(std::uint32_t i) { return Manager() != nullptr ? Manager()->GetLadder(i) : nullptr; }

bool IsLadderType12(std::uint32_t i) {
    const CGimmickBasic* g = LadderAt(i);
    return g != nullptr && g->type == 12;
}

bool IsLadderSettled(std::uint32_t i) {
    const CGimmickBasic* g = LadderAt(i);
    // A missing ladder counts as settled, as do a hidden one (2) and a breaking one (3).
    return g == nullptr || g->state == 2 || g->state == 3;
}

std::uint32_t GetLadderCounter(std::uint32_t i) {
    const CGimmickBasic* g = LadderAt(i);
    // The cast is unchecked, so the manager's ladder list must hold nothing but CGimmickLadder
    // objects.
    return g != nullptr ? static_cast<const CGimmickLadder*>(g)->counter : 0;
}

void DecrementLadderCounter(std::uint32_t i) {
    if (CGimmickBasic* g = LadderAt(i)) --static_cast<CGimmickLadder*>(g)->counter;
}

float GetLadderHeading(std::uint32_t i) {
    const CGimmickBasic* g = LadderAt(i);
    if (g == nullptr || g->group == nullptr || g->group->firstObject == nullptr) return 0.0f;
    for (std::uint32_t k = 0; k < g->group->objectCount; ++k) {
        Vector4 up{};
        if (!g->group->firstObject[k].GetAttachSegment(nullptr, nullptr, &up)) continue;
        // The heading of the climb frame's y axis in the ground plane.
        const float b = up.z < -1.0f ? -1.0f : up.z > 1.0f ? 1.0f : up.z;
        // The clamp keeps a rounding excess such as 1.0000001 from turning acos into NaN. acos
        // gives only 0 to pi, so the sign comes from x: an axis of x -1, z 0 yields about -1.571.
        // The first part with an attach segment answers for the whole ladder.
        const float h = std::acos(b);
        return up.x < 0.0f ? -h : h;
    }
    return 0.0f;
}

std::int32_t GetMotionGimmickFirstObject(std::uint32_t i) {
    const CGimmickBasic* g = Manager() != nullptr ? Manager()->GetMotion(i) : nullptr;
    return g != nullptr ? FirstObjectIndex(*g) : -1;
}

// The position comes from the group's own field and the angles from its world matrix. Either
// output may be null; on failure neither is written.
bool GetGimmickGroupPose(const CGimmickBasic* g, Vector4* position, Vector4* euler) {
    if (g == nullptr || g->group == nullptr) return false;
    if (position != nullptr) *position = g->group->position;
    if (euler != nullptr) {
        float angles[3] = {};
        (void)MatrixToEuler(angles, &g->group->world);
        *euler = Vector4{angles[0], angles[1], angles[2], 0.0f};
    }
    return true;
}

bool GetMoveShipPose(std::uint32_t i, Vector4* position, Vector4* euler) {
    return GetGimmickGroupPose(Manager() != nullptr ? Manager()->GetMovingShip(i) : nullptr, position, euler);
}

// Turning on addresses the gimmicks of type 64 and turning off those of type 65; the other kind is
// not touched. Immediate sets state 0, otherwise state 1.
void SetAppearGimmicks(bool on, bool immediate) {
    for (std::uint32_t s = 0; Manager() != nullptr && s < CGimmickManager::kGimmicks; ++s)
        if (CGimmickBasic* g = Manager()->GetGimmick(s); g != nullptr && g->type == (on ? 64 : 65))
            (void)g->SetState(immediate ? 0 : 1);
}

bool IsGimmickIdle(std::int32_t slot) {
    const CGimmickBasic* g = Manager() != nullptr && slot >= 0 ? Manager()->GetGimmick(static_cast<std::uint32_t>(slot)) : nullptr;
    if (g == nullptr) return false;
    if (g->type == 40 || g->type == 45 || g->type == 62) return g->state == 0;
    // Clearing bit 1 leaves zero only for states 0 and 2, the lever's two resting ends. States 1
    // and 3 leave 1, and the locked states 4 and 5 stay nonzero, so they are not idle.
    if (g->type == 29) return (g->state & ~2) == 0;
    return false;
}
