#pragma once
// A drop item: thrown along its arc, it bounces while it meets the ground fast,
// settles at its drop height, then bobs and spins where it rests until its time runs
// out; a drop that belongs to a player flies to that player's character after 45
// frames. Every step looks its reward item up anew: "empty" (money), "plain" (a
// plain kind, money included) and "other" items differ in height, times and throw.
#include "game/action/actions/ActionModuleBase.h"
#include "source/system/RealTimeUpdater.h"

struct CRewardItem;

class CVeskModuleActionItem : public CVeskModuleActionBase {
public:
    // Request bits of the item.
    static constexpr std::uint64_t kRemove = 1u << 0;
    static constexpr std::uint64_t kThrown = 1u << 1;
    static constexpr std::uint64_t kBounce = 1u << 2;
    static constexpr std::uint64_t kSettled = 1u << 3;
    static constexpr std::uint64_t kNeverExpires = 1u << 5;
    static constexpr std::uint64_t kOwnedByPlayer = 1u << 6;
    static constexpr std::uint64_t kStopped = 1u << 7;
    static constexpr std::uint64_t kFastSpin = 1u << 8;
    static constexpr float kPullWait = 45.0f;

    ~CVeskModuleActionItem() override;

    void Init() override;
    std::int32_t Term() override;
    void AdvanceTime(float step) override;
    void Update(std::int32_t frame) override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;
    void UpdatePositionPre(CVeskModulePositionBase* position) override;
    void UpdatePositionMain(CVeskModulePositionBase* position) override;
    void UpdatePositionPost(CVeskModulePositionBase* position) override;
    void ApplyPosition(CVeskModulePositionBase* position, bool frozen) override;
    void PrepareDraw(CVeskModulePositionBase* position) override;
    void UpdateModel(CVeskModuleModelBase* model) override;
    void UpdateCollision(CVeskModuleCollisionBase* collision) override;
    void SetupPosition(CVeskModulePositionBase* position) override;
    void UpdatePositionFinal(CVeskModulePositionBase* position) override;

    // The per-item values, from the reward item as it is now.
    float GetDropHeight() const;
    float GetItemLifeLength() const;
    float GetItemStopTime() const;
    float GetItemSpinStartTime() const;
    float GetItemSpinEndTime() const;
    // The throw's gravity step on the vertical speed; 0 where a value it divides by is 0.
    float GetThrowGravity() const;
    std::uint64_t GetCollisionGroup() const;
    // Moves the item toward its player's character; whether it took over the movement.
    bool PullTowardPlayer(CVeskModulePositionBase* position);

    float GetElapsed() const { return m_elapsed; }
    // The reward item the drop stands for; null when its index names none.
    const CRewardItem* GetRewardItem() const { return RewardItem(); }
    // A unit that touched the drop but could not take it: the touch count starts over
    // once more than 5 s passed since the last such touch.
    void NoteRefusedTouch();
    const SRealTimeTimer& GetTimer() const { return m_timer; }

private:
    const CRewardItem* RewardItem() const;
    bool IsEmpty() const;
    bool IsPlain() const;
    float GroundUnder(const CVeskModulePositionBase* position) const;
    void StopTimer();

    SRealTimeTimer m_timer;
    float m_elapsed = 0.0f;
    float m_touchTimer = 0.0f;
    std::uint32_t m_touchCount = 0;
};
