#pragma once
// The pair classes: hit links (kinds 11-14), trailing, orbit and body hand-over
// (8-10), binds and fusion (15-17), riding (4) and clones (6, 7). Kinds without a
// class of their own yet hold their actors and do nothing.
#include "game/action/ActorCurvePaths.h"
#include "game/action/core/PairManager.h"

class CVeskModuleModelBase;

// The frame steps a class leaves alone.
class CVeskPairQuiet : public CVeskPairBase {
public:
    void Init() override {}
    void Term() override {}
    void BeginFrame() override {}
    void Update() override {}
    void UpdateAfterMotion() override {}
    void UpdateCollision() override {}
    void UpdateAfterModelTransform() override {}
    void UpdateModelPhaseEnd() override {}
    void UpdatePose() override {}
    void EndFrame() override {}
    bool IsFinished() override { return false; }
};

// A kind outside the classes (none so far) holds its actors and does nothing.
class CVeskPairHold final : public CVeskPairQuiet {};

// --- hit links ---
class CVeskPairKeyed : public CVeskPairQuiet {
public:
    void SetKey(float value) override { m_key = value; }
    float m_key = 0.0f;
};

class CVeskPairLv1SyncHitInfo final : public CVeskPairKeyed {
public:
    bool HasKey(float value) const override { return m_key == value; }
    void ApplyHitInfo(const void* hitRecord, std::uint32_t value) override;
};

class CVeskPairLv1PairTrap final : public CVeskPairKeyed {
public:
    bool MatchesParamCategory(std::uint32_t category) const override;
};

class CVeskPairLv1PairBoomerang final : public CVeskPairKeyed {
public:
    bool HasKey(float value) const override { return m_key == value; }
    void OnFirstActorReplaced(CVeskDataBase* actor) override;
};

class CVeskPairLv1ConsecutiveHit final : public CVeskPairQuiet {
public:
    void Init() override;
    bool IsFinished() override;
    void RestartWindow();
    std::uint32_t m_hitCount = 1;
    float m_window = 0.0f;
};

// --- trailing, orbit, hand-over ---
class CVeskPairLv1CloneUnitTraceRecycle final : public CVeskPairQuiet {
public:
    void SetShortParam(std::int16_t value) override { m_order = value; }
    void Init() override;
    void Term() override;
    void Update() override;
    void UpdateCollision() override;
    bool IsFinished() override;

    ActorHandle m_clone = kNoActorHandle;
    std::int32_t m_order = -1;
    std::int32_t m_phase = -1;
    float m_phaseTime = 0.0f;
    std::int32_t m_mode = -1;

private:
    struct STraceView;
    bool ReadTrace(STraceView* view) const;
};

class CVeskPairLv1DeadUnit final : public CVeskPairQuiet {
public:
    void Init() override;
    bool IsFinished() override { return true; }
};

class CVeskPairLv1RevolutionUnit final : public CVeskPairQuiet {
public:
    void Init() override;
    void Term() override;
    void UpdateCollision() override;
    bool IsFinished() override;
    float m_heightOffset = 0.0f;
};

// --- binds and fusion ---
class CVeskPairLv1FusionUnit final : public CVeskPairQuiet {
public:
    void SetShortParam(std::int16_t value) override { m_order = value; }
    void Init() override;
    void Term() override;
    void UpdateAfterMotion() override;
    void UpdateCollision() override;
    bool IsFinished() override;

    BezierPath m_path = {};
    float m_waitTime = 0.0f;
    std::int32_t m_order = 0;

private:
    Vector4 JointPoint() const;
};

class CVeskPairLv1NormalBind final : public CVeskPairQuiet {
public:
    bool IsFinished() override;
};

class CVeskPairLv1VelmorBind final : public CVeskPairQuiet {
public:
    void Init() override;
    void Term() override;
    void UpdateCollision() override;
    bool IsFinished() override;

    std::uint8_t m_struggleCount = 0;
    BezierPath m_path = {};
    std::uint8_t m_released = 0;
};

// --- riding ---
class CVeskPairLv1RideUnit final : public CVeskPairQuiet {
public:
    static constexpr std::uint32_t kRefused = 1u << 4;

    void Init() override;
    void Term() override;
    void BeginFrame() override;
    void UpdateCollision() override;
    void UpdateModelPhaseEnd() override;
    void UpdatePose() override;
    bool IsFinished() override;

    void Mount();
    void Dismount();
    std::int32_t GetMountAttachId() const;
    void LoadSeatOffset();
    bool IsRefused() const { return (m_flags & kRefused) != 0; }

    Vector4 m_seatOffset = {0.0f, 0.0f, 0.0f, 1.0f};
};

// --- clones ---
class CVeskPairLv1CloneUnit final : public CVeskPairQuiet {
public:
    void Init() override;
    void Term() override;
    void SetLinkedObject(const void* object) override { m_link = static_cast<const std::uint8_t*>(object); }
    void SetIndexParam(std::int16_t value) override { m_followUp = value; }
    void UpdateCollision() override;
    void UpdateModelPhaseEnd() override;
    bool IsFinished() override;

    bool IsCloneFollowing() const;
    Vector4 GetTurnedLinkOffset() const;
    bool IsCloneSourceGone() const;

    ActorHandle m_clone = kNoActorHandle;
    std::int32_t m_followUp = -1;
    const std::uint8_t* m_link = nullptr;

private:
    void Follow(const Vector4& d, bool transform);
};

class CVeskPairLv1CloneUnitTrace final : public CVeskPairQuiet {
public:
    void Init() override;
    void Term() override;
    bool IsFinished() override;

    ActorHandle m_clone = kNoActorHandle;
    float m_traceDelay = 0.0f;
    float m_traceScale = 0.0f;
};

namespace pairs {
// The actor the handle names, marked for removal or not; null once it is freed.
CVeskDataBase* ActorOfHandle(ActorHandle handle);
// The removal a pair ends its made actor with: the actor's pairs by a request in its
// job's list (dropped when the list is full), the actor marked for removal in any case.
void RemovePairedActor(CVeskDataBase* actor);
// One model hung on another's joint while the parent is shown: attached when it shows,
// attached again while it is kept through a hidden frame and the child is shown,
// detached when it is neither shown nor kept. The attached state after the step.
bool FollowParentModel(CVeskModuleModelBase* parent, CVeskModuleModelBase* child, std::int32_t joint, bool attached);
// What rides an owner is drawn at the owner's distance from each view.
void CopyOwnerViewDistances(CVeskDataBase* owner, CVeskDataBase* rider);
void SetTraceValues(CVeskPairBase* pair, std::uint8_t delay, std::uint8_t scale);
void SetRecycleValue(CVeskPairBase* pair, std::int8_t value);
void SetHitCount(CVeskPairBase* pair, std::uint32_t count);
} // namespace pairs
