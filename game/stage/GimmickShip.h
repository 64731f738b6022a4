#pragma once
// Ships: gimmicks whose object group floats on the stage's water. The hull state (the
// gimmick's state word) drives the glow and effects of every object; the group sways with
// the weather and follows the sea's height; four hinged parts (objects 1..4) swing down
// and up; a moving ship sails a keyframed track of the gimmick data; a chained ship's
// chain (object 10) breaks under attack. Units standing on a ship ask it how a point on
// it moved since the last step. The shared base drives whichever components a class has.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickBasic.h"
#include "game/stage/GimmickShipLinks.h"

#include <cstdint>

class CGimmickShipBasic;

// Hull states (the gimmick's state word).
enum EShipHull : std::int32_t { kHullDark, kHullBrightening, kHullGlowing, kHullFading, kHullFaded, kHullSunk, kHullSinking };

struct SShipHull {
    static constexpr float kSeconds = 3.0f;
    std::uint8_t outOfView = 1;
};

struct SShipSway {
    enum : std::int32_t { kSwaying, kSettling, kStill };
    static constexpr float kPeriod = 10.0f;
    float angleX = 0.0f, angleZ = 0.0f;
    std::int32_t state = kSwaying;
    float timer = 0.0f;
    float settleFrom = 0.0f, settleDuration = 0.0f;
    // The smoothed lift above the base height the sea gives.
    float lift = 0.0f;
    std::uint8_t moved = 0;
};

struct SShipParts {
    enum : std::int32_t { kStowed, kDeploying, kDeployed, kStowing };
    static constexpr std::uint32_t kParts = 4;
    static constexpr float kSeconds = 1.5f;
    static constexpr float kStowedAngle = 1.0471976f;
    struct SPart {
        std::int32_t state = kStowed;
        float timer = 0.0f;
        float angle = kStowedAngle;
        float startAngle = 0.0f;
        Matrix44 previous{}, current{};
        std::uint8_t moved = 0;
    };
    SPart parts[kParts];
    // The ship's kind-0 block (ship group 0 only): a part is deployed when both its words
    // are 0 or more.
    const std::uint8_t* record = nullptr;
};

struct SShipChain {
    enum : std::int32_t { kIntact, kBreaking, kBroken };
    static constexpr std::uint32_t kObject = 10;
    std::int32_t state = kIntact;
};

struct SShipTrack {
    enum : std::int32_t { kAtStart, kStowing, kSailing, kArrived };
    std::int32_t state = kAtStart;
    float time = 0.0f;
    // Set from outside; nothing here starts a sound.
    std::uint32_t sound = 0;
    std::uint8_t effectsSuspended = 0;
    // Whether the first object's travel effect plays (it follows the view while sailing).
    std::uint8_t effectPlaying = 0;
    // How many of the track's keys the ship has passed on this round, and the frame of
    // the next.
    std::uint32_t keysPassed = 0;
    std::uint32_t nextKeyFrame = UINT32_MAX;
    // The track lines of this step waiting for their decks, each as it was when it happened:
    // the units' positions are the AI worker's while the gimmicks step, so the decks are
    // read once the step has them back.
    struct SLogLine {
        const char* what = nullptr;  // a literal
        std::int32_t key = -1;       // the key passed, or none
        float x = 0.0f, y = 0.0f, z = 0.0f, heading = 0.0f;
        std::uint8_t placed = 0;     // the ship's pose known
    };
    static constexpr std::uint32_t kLogLines = 3;
    SLogLine log[kLogLines];
    std::uint32_t logLines = 0;
};

// What an attachment asks of the ship it rides: present and moving while the ship's pose
// changed this step.
struct SShipMotion {
    CGimmickShipBasic* owner = nullptr;
    std::uint8_t moving = 0;
};

class CGimmickShipBasic : public CGimmickBasic {
public:
    static constexpr std::uint32_t kObjects = 12;
    static constexpr float kSwayReach = 8000.0f, kGlowReach = 3000.0f;

    void InitFromData(SStageObjectGroup* data) override;
    void Start() override;
    void Update(float dt) override;
    bool GetStandPoint(Vector4* moved, Vector4* turned, const Vector4& point, const Vector4& velocity,
                       std::int32_t model) override;
    bool SetState(std::int32_t s) override;

    // Whether the stage object index belongs to this ship, and which of the four parts it
    // is (-1 none).
    bool OwnsObject(std::int32_t object) const;
    std::int32_t PartOfObject(std::int32_t object) const;
    SStageObject* Object(std::uint32_t i) const { return i < kObjects ? objects[i] : nullptr; }
    float GetEmissionScale() const { return emissionScale; }
    // The hull's emission scale, onto every object of the ship too: their draws hand it
    // to the emission maps of their materials.
    void SetEmissionScale(float scale);

    // Requests shared by the chained and the moving ship; false for what neither knows.
    bool RequestCommon(std::int32_t request);
    bool IsInCommonState(std::int32_t request) const;
    bool SetHingedPartState(std::uint32_t i, std::int32_t s);
    bool SetSwayState(std::int32_t s);
    // Words 0..5 of the chained and the moving ship's records: the four parts, the hull
    // and the sway, each saved as the end of what was under way.
    void SaveCommon(std::uint8_t* record) const;
    void LoadCommon(const std::uint8_t* record);

    Quaternion placedRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 placedPosition{0.0f, 0.0f, 0.0f, 1.0f};
    Quaternion baseRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 basePosition{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix44 inverseFirst{};
    Matrix44 hullMotion{};
    SShipHull* hull = nullptr;
    SShipSway* sway = nullptr;
    SShipParts* parts = nullptr;
    SShipChain* chain = nullptr;
    SShipTrack* track = nullptr;
    SShipLinks* links = &ownLinks;
    SShipMotion motion;
    SStageObject* objects[kObjects] = {};
    // Each object's place in the group (its world times the inverse of the group's).
    Matrix44 localMatrices[kObjects] = {};
    float emissionIntensity[kObjects] = {};
    float emissionScale = 0.0f;
    SShipLinks ownLinks;
    // The sway's own sequence, seeded from the stage load's: the sway targets a ship draws
    // at the stage's start and while an eye is near leave the game's shared sequence (and
    // so the battle's draws) alone.
    std::uint32_t swayRandom = 0;
    // Adds who stands on the decks to the waiting track lines and writes them; on the step's
    // thread once no worker moves a unit.
    void FinishTrackLog();

protected:
    // Chain ship: the chain object; dummy ship: every object; all: objects whose model
    // carries the deck mark. They collide as gimmick-driven ground.
    virtual bool CollidesAsDeck(std::uint32_t i, const SStageObject& object) const;
    void SetRecordedParts();
    void PlaceObjects(bool withParts);
    void PosePart(std::uint32_t i);
    void ApplySwayPose(float weight, bool forced);
    void NewSwayTarget();
    void RefreshMotion();
    void StartObjectEffects(bool start);
    void SetEffectSlots(bool start);
    void RestoreObjects();
    void BreakAll(bool pieces);
    bool SetHull(std::int32_t s);
    void UpdateHull(float dt);
    void UpdateSway(float dt);
    void UpdateParts(float dt);
    void UpdateChain();
    void UpdateTrack(float dt);
    bool SetChainState(std::int32_t s);
    bool SetTrackState(std::int32_t s);
    // The ship at time t of its track; `place` false leaves its objects to the step,
    // which places them once after the sway. True when the track has ended.
    bool PoseOnTrack(float t, bool place = true);
    // A track line of the log: what happened and where the ship lies, taken at once; which
    // of the battle's units stand on its decks, in the ship's own space, is added and the
    // line written by FinishTrackLog.
    void LogTrack(const char* what, std::int32_t key = -1);
    void WriteTrackLine(const SShipTrack::SLogLine& line, const char* deck) const;
    // The keys passed at the track's time counted afresh; true when more than before.
    bool CountKeysPassed();
    bool IsMoveShip() const { return type == 26; }
    bool IsSunk() const { return state == kHullSunk || state == kHullSinking; }
    float Height() const;
};

// Type 25: hull, sway, parts, chain.
class CGimmickChainShip : public CGimmickShipBasic {
public:
    CGimmickChainShip();
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    SShipHull hullPart;
    SShipSway swayPart;
    SShipParts partsPart;
    SShipChain chainPart;

protected:
    bool CollidesAsDeck(std::uint32_t i, const SStageObject& object) const override;
};

// Type 26: hull, sway, parts, track; attackable only when told.
class CGimmickMoveShip : public CGimmickShipBasic {
public:
    CGimmickMoveShip();
    void Start() override;
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return attackable == 1; }
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    SShipHull hullPart;
    SShipSway swayPart;
    SShipParts partsPart;
    SShipTrack trackPart;
    std::uint32_t attackable = 0;
};

// Type 27: a hull only; nobody stands on it.
class CGimmickDummyShip : public CGimmickShipBasic {
public:
    CGimmickDummyShip();
    bool CanBeAttacked(std::int32_t, std::int32_t, std::int32_t) const override { return true; }
    void OnHit(std::int32_t object, std::int32_t actor) override;
    bool GetStandPoint(Vector4*, Vector4*, const Vector4&, const Vector4&, std::int32_t) override { return false; }
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    SShipHull hullPart;

protected:
    bool CollidesAsDeck(std::uint32_t, const SStageObject&) const override { return true; }
};

// The sea's lift above its base level at (x, z); the stage's sea by default, a test's
// function when installed (null: the stage's again). False when there is no sea.
using ShipSeaHeightFunction = bool (*)(float x, float z, float* lift);
void SetShipSeaHeightFunction(ShipSeaHeightFunction f);
// The battle's state byte holds both bit values 2 and 4 (the battle's hold on the stage's
// motions): ships do not sway and riders neither search nor follow. No battle, no hold.
bool IsStageMotionHeldByBattle();

// The ships' and the harbour's creator-table entries.
void RegisterShipGimmicks();
