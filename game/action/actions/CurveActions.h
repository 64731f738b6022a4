#pragma once
// Flights along a chain of quadratic curves from where the actor starts to a battle
// unit, over a fixed time in seconds; they show effects on the way and then remove
// their actor. The base holds the path, its timing, the placement and the end rule;
// the two flights build their paths and check their target.
#include "game/action/ActorCurvePaths.h"
#include "game/action/actions/ActionModuleBase.h"

class CVeskModuleActionCurveBase : public CVeskModuleActionBase {
public:
    CVeskModuleActionCurveBase() { m_path.Reset(); }
    ~CVeskModuleActionCurveBase() override { m_path.Stop(); }

    void Init() override;
    std::int32_t Term() override;
    void AdvanceTime(float step) override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    virtual void BuildPath(std::uint32_t /*armySlot*/) {}
    virtual void UpdatePathTarget() {}
    virtual void StartPath() {}
    virtual void OnArrived() {}

    const BezierPath& GetPath() const { return m_path; }

protected:
    // The end check: a running path whose set duration has passed arrives and leaves.
    void CheckPathEnd();
    // Starts the path over the seconds when it has its points and is not running.
    void StartBuiltPath(float seconds);
    // The effect answer with the position module's place and turn.
    std::int32_t AnswerEffect(std::int32_t effect, Vector4* position, Vector4* rotation) const;

    BezierPath m_path;
};

// Shared by both flights: the target unit's army slot and its check.
class CVeskModuleActionCurveToUnit : public CVeskModuleActionCurveBase {
public:
    static constexpr std::uint32_t kNoArmy = 536;

    void Init() override;
    std::int32_t Term() override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    std::uint32_t GetArmySlot() const { return m_armySlot; }

protected:
    // The battle exists, the army is active and on side 0 or 1.
    bool IsTargetValid() const;

    std::uint32_t m_armySlot = kNoArmy;
};

// Flies to a unit over a control point drawn at random on an arc; its arrival starts
// the unit's real-time update.
class CVeskModuleActionCurveIO : public CVeskModuleActionCurveToUnit {
public:
    void BuildPath(std::uint32_t armySlot) override;
    void UpdatePathTarget() override;
    void StartPath() override;
    void OnArrived() override;
    std::int32_t GetSpecialId(std::uint32_t request, Vector4* position, Vector4* rotation,
                              const CVeskModuleModelBase** model, std::int32_t* joint, float* scale) const override;
};

// Flies to a unit's drawn place over a control point raised above the midpoint.
class CVeskModuleActionCurveCharaChange : public CVeskModuleActionCurveToUnit {
public:
    void BuildPath(std::uint32_t armySlot) override;
    void UpdatePathTarget() override;
    void StartPath() override;
    std::int32_t GetSpecialId(std::uint32_t request, Vector4* position, Vector4* rotation,
                              const CVeskModuleModelBase** model, std::int32_t* joint, float* scale) const override;
};
