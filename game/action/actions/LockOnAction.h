#pragma once
// A charged lock-on attack: while its owner holds the charging move it gathers up to 30
// targets in front of the owner, sorted by how near they lie to its facing, and marks
// them on the battle HUD (the longer the charge, the more it may hold); from the owner's
// release node (attribute 19) it fires one shot of the record's life successor per
// locked target over a fixed time, filling up with repeated targets, then ends. The
// kind block: word 0 the shots' fan (degrees), 1 and 2 the charge marks (frames), 3 and
// 4 the target counts after them (percent of the record's search count), 5 the firing
// time (frames).
#include "game/action/actions/AttackObjectAction.h"

class CVeskModuleActionLockOn : public CVeskModuleActionAAD {
public:
    static constexpr std::int32_t kCapacity = 30;
    struct SLockEntry {
        CVeskDataBase* actor = nullptr;
        // A collision object of the target; -1 until the volley assigns one.
        std::int32_t aimPoint = -1;
        // The facing difference the list is sorted by.
        std::int32_t key = 0;
    };
    enum EVolleyState : std::int32_t { kGathering = 0, kFiring = 1, kDone = 2 };

    void Init() override;
    void UpdateEarlyC() override;
    void UpdateFromMotion(CVeskModuleMotionBase* motion) override;

    std::int32_t MaxTargets() const;
    void GatherTargets();
    void PruneTargets();
    void AssignAimPoints();
    // The owner's release: aim points, then the volley.
    void BeginFiring();
    CVeskDataBase* GetLockTarget(std::int32_t shot) const;
    std::int32_t GetLockAimPoint(std::int32_t shot) const;
    // The shot's launch angles: its pitch (x) and yaw (y).
    void GetShotAngles(Vector4* out, std::int32_t shot) const;

    std::int32_t GetCount() const { return m_count; }
    const SLockEntry& GetEntry(std::int32_t index) const { return index < m_count ? m_storage[index] : m_spareEntry; }
    std::int32_t GetVolleyState() const { return m_volleyState; }
    std::int32_t GetShotsFired() const { return m_shotsFired; }

private:
    void ShowMarkers() const;
    void FireShot();

    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    SLockEntry m_spareEntry = {};
    SLockEntry m_storage[kCapacity] = {};
    std::int32_t m_volleyState = -1;
    float m_fireTimer = 0.0f;
    std::int32_t m_shotsFired = 0;
};
