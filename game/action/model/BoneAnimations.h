#pragma once
// Small procedural animations a motion module runs beside its motion: a periodic
// blink, a blink when hit, eyes that follow the target and one joint that turns
// towards it. Each keeps its own timer (sixtieths of a second) and adds bone
// operations to the pass's ring when asked. They own nothing.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CVeskModuleModelBase;
struct CVeskBoneOperationRing;

class CVeskBoneAnimationBase {
public:
    // State values of the started classes.
    static constexpr std::int32_t kBlinkRunning = 0;
    static constexpr std::int32_t kEyeTraceRunning = 1;
    static constexpr std::int32_t kBoneDirTraceRunning = 2;
    static constexpr std::int32_t kDamageBlinkRunning = 3;
    // The timer restarts at 0 before it reaches this.
    static constexpr float kTimerWrap = 2160000.0f;

    virtual ~CVeskBoneAnimationBase() = default;
    virtual void Reset() {
        m_state = -1;
        m_time = 0.0f;
    }
    virtual void Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) = 0;
    virtual void Apply(CVeskBoneOperationRing* ring) = 0;
    // Only a started animation (state 0-3) advances.
    virtual void Advance(float step);

    bool IsRunning() const { return static_cast<std::uint32_t>(m_state) <= 3u; }
    float GetTime() const { return m_time; }

    std::int32_t m_state = -1;
    float m_time = 0.0f;
};

class CVeskEyelidAnimeBase : public CVeskBoneAnimationBase {
public:
    void Reset() override;
    void Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) override {
        m_model = model;
        m_bodyModelId = bodyModelId;
    }
    // The eyelid operations of both sides at the closure.
    void Apply(CVeskBoneOperationRing* ring) override;
    virtual float GetClosure() const { return 0.0f; }
    virtual bool IsLeftEnabled() const { return true; }
    virtual bool IsRightEnabled() const { return true; }

    CVeskModuleModelBase* m_model = nullptr;
    std::int32_t m_bodyModelId = -1;
};

class CVeskBlinkAnime : public CVeskEyelidAnimeBase {
public:
    static constexpr std::int32_t kOpen = 0;
    static constexpr std::int32_t kClosing = 1;
    static constexpr std::int32_t kOpening = 2;
    // Frames of closing and of opening.
    static constexpr float kEyelidFrames = 8.0f;

    void Reset() override;
    void Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) override;
    void Apply(CVeskBoneOperationRing* ring) override;
    void Advance(float step) override;
    float GetClosure() const override;
    bool IsLeftEnabled() const override;
    bool IsRightEnabled() const override;
    // Fully closed now; the next advance starts the opening.
    void SnapClosed();

    std::int32_t m_phase = -1;
    float m_phaseLength = 0.0f;
};

class CVeskBlinkDamageAnime : public CVeskEyelidAnimeBase {
public:
    static constexpr std::int32_t kClosed = 0;
    static constexpr std::int32_t kOpening = 1;
    static constexpr std::int32_t kIdle = 2;

    void Reset() override;
    void Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) override;
    void Apply(CVeskBoneOperationRing* ring) override;
    void Advance(float step) override;
    float GetClosure() const override;
    // Shuts the eyes at once for the closed frames of the common parameters.
    void Trigger();
    bool IsIdle() const { return m_phase == kIdle; }

    std::int32_t m_phase = -1;
    float m_phaseLength = 0.0f;
};

// Trace modes.
namespace tracemode {
constexpr std::int32_t kRest = -1;
constexpr std::int32_t kTracking = 0;
constexpr std::int32_t kReturning = 1;
} // namespace tracemode

class CVeskEyeTrace : public CVeskBoneAnimationBase {
public:
    void Reset() override;
    void Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) override;
    void Apply(CVeskBoneOperationRing* ring) override;

    CVeskModuleModelBase* m_model = nullptr;
    std::int32_t m_bodyModelId = -1;
    std::int32_t m_mode = tracemode::kRest;
    float m_pitch[2] = {0.0f, 0.0f};
    float m_yaw[2] = {0.0f, 0.0f};
};

class CVeskBoneDirTrace : public CVeskBoneAnimationBase {
public:
    void Reset() override;
    void Start(CVeskModuleModelBase* model, std::int32_t bodyModelId) override;
    void Apply(CVeskBoneOperationRing* ring) override;
    void SetTarget(std::int32_t jointId, std::int32_t speedKind);
    void Release();

    CVeskModuleModelBase* m_model = nullptr;
    std::int32_t m_jointId = -1;
    std::int32_t m_mode = tracemode::kRest;
    float m_yaw = 0.0f;
    std::int32_t m_speedKind = -1;
};

// Where a trace looks: the actor's AI group leader's target, at its drawn position
// when it is an actor; false without one.
bool FindTraceTarget(const CVeskModuleModelBase* model, Vector4* point);
// Angle steps of the traces: towards a goal by at most the speed, and back to 0.
float StepAngleTowards(float angle, float goal, float speed);
float ReturnAngle(float angle, float speed);
