#pragma once
// Gates and doors that open and close over time: their stage objects block passage while
// closed and let units through while open. One state machine (open, closing, closed,
// opening, held from outside, rattling, removed) drives every kind; each kind poses its
// own objects for a motion value (1 the closed pose, 0 the open one) and says when its
// collision follows the doors.
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickBasic.h"

#include <cstdint>

class CGimmickGateBasic : public CGimmickBasic {
public:
    static constexpr float kMoveSeconds = 1.5f;
    static constexpr float kRattleSeconds = 3.0f;
    enum : std::int32_t { kOpen = 0, kClosing = 1, kClosed = 2, kOpening = 3, kHeld = 4, kRattling = 5, kRemoved = 6 };

    // Base set-up, the group always listed, the kind's objects bound, the open pose.
    void InitFromData(SStageObjectGroup* data) override;
    void Start() override { (void)Close(true); }
    // One word: the state, a closing gate saved closed and an opening one open.
    bool SaveState(std::uint8_t* record) override;
    bool LoadState(const std::uint8_t* record) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    bool IsInState(std::int32_t request) const override;
    bool RequestState(std::int32_t request) override;

    bool Open(bool immediate) { return SetState(immediate ? kOpen : kOpening); }
    bool Close(bool immediate) { return SetState(immediate ? kClosed : kClosing); }
    // A held gate (state 4) at the angle: 0 closed, pi/2 and more fully open.
    bool SetHeldAngle(float angle);

    // The kind's pose for the motion value a, its collision at the pose of b.
    virtual void UpdateMotion(float /*a*/, float /*b*/) {}
    virtual void OnMoveStart() {}
    virtual void OnRest() {}
    virtual void OnMoveEnd() {}
    virtual void ShakeCamera(std::int32_t kind);

    // The current transition's length and the kind's (3.0 s for the folding door).
    float duration = kMoveSeconds;
    float configuredDuration = kMoveSeconds;

protected:
    virtual void BindObjects() {}
    // Object i of the group, null past its count.
    SStageObject* GroupObject(std::uint32_t i) const;
    // The family's own machine, which the breakable gate reaches past its own states.
    bool SetGateState(std::int32_t s);
    void UpdateGate(float step);
    // Every object shown with its collision back, or hidden without it and its effects
    // stopped.
    void RestoreObjects();
    void RemoveObjects();
};

// Double swing doors (type 0, and the breakable gates) and double sliding doors (type 1).
class CGimmickGate : public CGimmickGateBasic {
public:
    void UpdateMotion(float a, float b) override;
    void OnMoveStart() override;
    void OnRest() override;
    void OnMoveEnd() override;

    SStageObject* leaves[2] = {};
    SStageObject* third = nullptr;
    Quaternion placedRotations[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    Vector4 placedPositions[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    // The leaves' model box widths, which a sliding door moves them by.
    float widths[2] = {};

protected:
    void BindObjects() override;
};

// A door that sinks 800 (type 2) or rises 700 (type 3) to open.
class CGimmickFallingDoor : public CGimmickGateBasic {
public:
    void UpdateMotion(float a, float b) override;
    void OnMoveStart() override;
    void OnRest() override;
    float Drop() const { return type == 2 ? 800.0f : -700.0f; }

    SStageObject* door = nullptr;
    SStageObject* second = nullptr;
    Vector4 placedPosition{0.0f, 0.0f, 0.0f, 1.0f};
    // Type 2: the door's first effect point in the world at the closed pose.
    Vector4 effectPosition{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 effectRotation{0.0f, 0.0f, 0.0f, 0.0f};

protected:
    void BindObjects() override;
};

// A folding double door (type 4): on each side a hinged panel carries a second one.
class CGimmickClosetDoor : public CGimmickGateBasic {
public:
    static constexpr float kFoldSeconds = 3.0f;
    CGimmickClosetDoor() { duration = configuredDuration = kFoldSeconds; }
    void UpdateMotion(float a, float b) override;
    void OnMoveStart() override;
    void OnRest() override;
    void OnMoveEnd() override;

    // Left carried, left hinged, right carried, right hinged.
    SStageObject* panels[4] = {};
    SStageObject* fifth = nullptr;
    Quaternion placedRotations[4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                                     {0.0f, 0.0f, 0.0f, 1.0f}};
    // Each carried panel's position in its hinged panel's frame.
    Vector4 carriedPositions[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

protected:
    void BindObjects() override;

private:
    // The panels folded to t (1 closed): the panels themselves with their bodies when
    // `bodies` is set, or only the bodies when `bodiesOnly` is.
    void PosePanels(float t, bool bodies, bool bodiesOnly);
};

// An animated gate (type 60): its objects play their open and close variants.
class CGimmickMotionGate : public CGimmickGateBasic {
public:
    static constexpr std::uint32_t kObjects = 4;
    void InitFromData(SStageObjectGroup* data) override;
    void Update(float step) override;
    bool SetState(std::int32_t s) override;
    void OnRest() override;
    // Whether every object's variant has played to its end (or has no animation).
    bool IsAnimationFinished() const;

    SStageObject* objects[kObjects] = {};
    float lastClocks[kObjects] = {-1.0f, -1.0f, -1.0f, -1.0f};
    std::uint32_t count = 0;

private:
    void SetVariant(std::int32_t variant, bool atEnd);
};
