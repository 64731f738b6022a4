/*
 * Moves a group of stage objects between seven heights, either at once or over a set time. A
 * gimmick's update takes the pending request, advances the move and then publishes the request
 * number that describes the new state. The state number alone encodes level and direction, and
 * positions are worked out from the rest positions stored at Init, so repeated moves add up no
 * error. Both gimmick classes wrap the same mix-in and supply it with a position and a camera
 * shake.
 */
#include "game/stage/GimmickTower.h"

#include "game/data/GameParameterBlocks.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageObjectManager.h"

namespace {

constexpr std::uint32_t kTowerBlock = 63;
constexpr std::uint32_t kLastLevelState = 18;

// Without the parameter block the time is 0: the timer then starts at 0 and the move ends in the
// first update with a positive step, before any division by the duration.
float TowerMoveSeconds() {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    return blocks != nullptr && GameParameterBlocks::GetBlockSize(kTowerBlock) > 0
               ? static_cast<float>(blocks->Get(kTowerBlock, 0))
               : 0.0f;
}

// A tower's request field is read once: -1 after it is taken.
void TakeRequest(CGimmickBasic& g, CElevatorTower& tower) {
    // Copied before the request is handled, because a move that starts now loads its timer from
    // moveDuration.
    tower.moveDuration = g.towerMoveDuration;
    if (g.towerRequest >= 0) {
        (void)tower.RequestLevel(g.towerRequest);
        // Cleared even if the request was refused, so a step asked for during a move is dropped
        // and not queued.
        g.towerRequest = -1;
    }
}

} // namespace

void PostTowerEvent(std::int32_t kind) {
    // No actor and no data: the director only rumbles for it. A director that is not
    // there, or a full ring, drops the event.
    if (CViewSceneDirector* director = CViewSceneDirector::GetInstance())
        (void)director->PostEvent(nullptr, nullptr, static_cast<std::uint32_t>(kind));
}

void CElevatorTower::Init(SStageObjectGroup* group) {
    towerGroup = group;
    basePosition = group != nullptr ? group->centre : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        objects[i] = gimmick::ObjectAt(group, i);
        // Must be read before SetLevelState places the objects, as later offsets are added to
        // these positions.
        restPositions[i] = objects[i] != nullptr ? objects[i]->position : Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    }
    (void)SetLevelState(0);
}

void CElevatorTower::ClearTower() {
    for (SStageObject*& o : objects) o = nullptr;
    towerGroup = nullptr;
    moveTimer = 0.0f;
    levelState = 0;
}

void CElevatorTower::Place(float t, std::uint32_t state) {
    t = gimmick::Clamp01(t);
    // f is the level for a resting state and the higher numbered level of a 3k + 2 move. States 3,
    // 4 and 5 give 1, 1 and 2.
    const std::int32_t f = state >= 17 ? 6 : state >= 2 ? static_cast<std::int32_t>((state + 1) / 3) : 0;
    // e is the lower numbered end of a move, so t counts from there in both directions. State 5 at
    // t = 0.25 gives d = -1750 - 7000 = -8750.
    const std::int32_t e = state % 3 == 2 ? f - 1 : f;
    const float d = -kLevelDrop * t - kLevelDrop * static_cast<float>(e);
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        if (objects[i] == nullptr) continue;
        const Vector4& rest = restPositions[i];
        gimmick::PlaceObject(objects[i], Vector4{rest.x, rest.y + d, rest.z, 1.0f});
    }
    // The group follows once its objects are in place.
    if (towerGroup != nullptr) {
        towerGroup->centre = Vector4{basePosition.x, basePosition.y + d, basePosition.z, basePosition.w};
        UpdateGroupBounds(*towerGroup);
    }
}

bool CElevatorTower::SetLevelState(std::uint32_t state) {
    if (state > kLastLevelState) return false;
    // A moving state only loads the timer; the objects first shift in UpdateTower. A resting state
    // places them at once, without a shake.
    if (state % 3 != 0) {
        if (state > 17) return false;
        if (feedbackEnabled != 0) ShakeAt(5, *GetTowerPosition(), 0.1f);
        moveTimer = moveDuration;
        levelState = state;
        return true;
    }
    levelState = state;
    Place(0.0f, state);
    return true;
}

bool CElevatorTower::IsAtLevel(std::int32_t request) const {
    // Request 4 means level 2, which is state 6.
    if (request >= 2 && request <= 8) return levelState == static_cast<std::uint32_t>(request - 2) * 3;
    if (request == 9) return levelState % 3 == 2;
    if (request == 10) return levelState % 3 == 1;
    return false;
}

// The inverse of IsAtLevel: state 18 gives 8, state 5 gives 9 and state 7 gives 10.
std::int32_t CElevatorTower::ReachedRequest() const {
    if (levelState % 3 == 0) return static_cast<std::int32_t>(levelState / 3) + 2;
    return levelState % 3 == 2 ? 9 : 10;
}

bool CElevatorTower::RequestLevel(std::int32_t request) {
    const bool atLevel = levelState % 3 == 0;
    const std::uint32_t k = levelState / 3;
    // Requests 0 and 1 jump one level, 9 and 10 travel one, and these four are refused during a
    // move or past the end levels. Requests 2 to 8 jump even in mid-move. From state 6, request 9
    // passes through state 5 to 3, and request 10 through 7 to 9. Request 9 lowers the level
    // number, which raises the tower.
    switch (request) {
    case 0: return atLevel && k > 0 && SetLevelState(3 * (k - 1));
    case 1: return atLevel && k < 6 && SetLevelState(3 * (k + 1));
    case 9: return atLevel && k > 0 && SetLevelState(3 * k - 1);
    case 10: return atLevel && k < 6 && SetLevelState(3 * k + 1);
    default:
        if (request >= 2 && request <= 8) return SetLevelState(static_cast<std::uint32_t>(request - 2) * 3);
        return false;
    }
}

void CElevatorTower::UpdateTower(float step) {
    // Taken before SetLevelState can change levelState.
    const std::uint32_t phase = levelState % 3;
    if (phase == 0) return;
    moveTimer -= step;
    const bool arrived = moveTimer < gimmick::kEpsilon;
    // Here t falls from 1 to 0 as the timer runs out; in the other direction it rises from 0 to 1.
    if (phase == 2) {
        if (arrived) (void)SetLevelState(levelState - 2);
        else Place(moveTimer / moveDuration, levelState);
    } else {
        if (arrived) (void)SetLevelState(levelState + 2);
        else Place((moveDuration - moveTimer) / moveDuration, levelState);
    }
    if (feedbackEnabled != 0) PostTowerEvent(arrived ? 12 : 11);
}

// Plain tower.

void CGimmickElevatorTower::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    // Both fields are set because TakeRequest overwrites moveDuration with towerMoveDuration on
    // each update.
    towerMoveDuration = moveDuration = TowerMoveSeconds();
    Init(data);
    towerLevel = ReachedRequest();
}

void CGimmickElevatorTower::Start() {
    CElevatorTower::Start();
    towerLevel = ReachedRequest();
}

std::int32_t CGimmickElevatorTower::Clear() {
    ClearTower();
    return CGimmickBasic::Clear();
}

void CGimmickElevatorTower::Update(float step) {
    // The request goes first so that its move already advances in this update, and towerLevel
    // comes last to show the result.
    TakeRequest(*this, *this);
    UpdateTower(step);
    towerLevel = ReachedRequest();
}

// The group centre moves along with the tower; basePosition stays where Init found it.
const Vector4* CGimmickElevatorTower::GetTowerPosition() const { return group != nullptr ? &group->centre : &basePosition; }

void CGimmickElevatorTower::ShakeAt(std::int32_t shakeType, const Vector4& position, float strength) {
    // The move's strength of 0.1 reaches the camera as 6.
    if (CCameraManager* camera = CCameraManager::Get()) camera->Shake(0, shakeType, position, strength * 60.0f, 1);
}

// Appearing tower.

void CGimmickAppearElevatorTower::InitFromData(SStageObjectGroup* data) {
    CGimmickAppear::InitFromData(data);
    towerMoveDuration = moveDuration = TowerMoveSeconds();
    Init(data);
    towerLevel = ReachedRequest();
}

void CGimmickAppearElevatorTower::Start() {
    CGimmickAppear::Start();
    CElevatorTower::Start();
    towerLevel = ReachedRequest();
}

std::int32_t CGimmickAppearElevatorTower::Clear() {
    ClearTower();
    return CGimmickAppear::Clear();
}

void CGimmickAppearElevatorTower::Update(float step) {
    // The appearing part runs first, then the tower advances whatever state that part is in.
    CGimmickAppear::Update(step);
    TakeRequest(*this, *this);
    UpdateTower(step);
    towerLevel = ReachedRequest();
}

const Vector4* CGimmickAppearElevatorTower::GetTowerPosition() const {
    return group != nullptr ? &group->centre : &basePosition;
}

void CGimmickAppearElevatorTower::ShakeAt(std::int32_t shakeType, const Vector4& position, float strength) {
    if (CCameraManager* camera = CCameraManager::Get()) camera->Shake(0, shakeType, position, strength * 60.0f, 1);
}
