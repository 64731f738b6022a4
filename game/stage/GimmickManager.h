#pragma once
// The stage's gimmick manager as the battle's rules reach it: the gimmick array with
// the three-state breakables list (the battle's event gimmicks), the elevator towers
// (types 58 and 59) and the appearing gimmicks (type 13). Gimmicks are filed when the
// stage's objects create them; every function below does nothing, or answers its
// neutral value, without the manager or the addressed gimmick.
#include <cstdint>

// A gimmick's state and the request it takes up at its next update; a tower's level
// request and move duration; a breakable's live part, shown parts and drop record.
class CGimmickBasic {
public:
    static constexpr std::uint32_t kDropRecordBytes = 33;

    std::int32_t type = -1;
    std::int16_t gimmickId = -1; // the placement's gimmick id
    std::int32_t state = 0;
    std::int32_t requestedState = -1;

    bool RequestState(std::int32_t next) {
        requestedState = next;
        return true;
    }
    bool IsInState(std::int32_t s) const { return state == s; }
    void SetState(std::int32_t s) {
        state = s;
        requestedState = -1;
    }
    void Update();

    // The step's hit queue asks before it queues a hit (kind 5) or a touch (kind 0) on one
    // of the gimmick's objects and delivers what it queued once a step: the base kind takes
    // neither and does nothing with them.
    bool CanBeAttacked(std::int32_t /*object*/, std::int32_t /*collider*/, std::int32_t /*kind*/) const { return false; }
    bool DealsDamage(std::int32_t /*object*/, std::int32_t /*collider*/, std::int32_t /*kind*/) const { return false; }
    void OnHit(std::int32_t /*object*/, std::int32_t /*actor*/) {}
    void OnTouch(std::int32_t /*object*/, std::int32_t /*actor*/) {}

    // Towers: the level asked for and reached (a tower without a lift stands at once).
    std::int32_t towerRequest = -1;
    std::int32_t towerLevel = -1;
    float towerMoveDuration = 0.0f;
    bool IsTower() const { return type == 58 || type == 59; }

    // Breakables: the part shown (0..2; 3 removed), one bit a shown part.
    std::int32_t activePart = 0;
    std::uint32_t shownParts = 1;
    std::uint8_t dropRecord[kDropRecordBytes] = {};
};

class CGimmickManager {
public:
    static constexpr std::uint32_t kGimmicks = 512;
    static constexpr std::uint32_t kThreeStateGimmicks = 32;

    // Files the gimmick in the first free slot (and a breakable of type 45 or 62 by its
    // placement id in the three-state list); null when full.
    CGimmickBasic* AddGimmick(std::int32_t type, std::int16_t gimmickId);
    CGimmickBasic* GetGimmick(std::uint32_t slot) { return slot < m_count ? &m_gimmicks[slot] : nullptr; }
    std::uint32_t GetCount() const { return m_count; }
    CGimmickBasic* GetThreeState(std::uint32_t i) { return i < kThreeStateGimmicks ? m_threeState[i] : nullptr; }
    // Each gimmick takes up its requested state.
    void Update();
    void Clear();

private:
    CGimmickBasic m_gimmicks[kGimmicks];
    std::uint32_t m_count = 0;
    CGimmickBasic* m_threeState[kThreeStateGimmicks] = {};
};

CGimmickManager* GetGimmickManager();
bool CreateGimmickManager();
void DestroyGimmickManager();

// The battle's event gimmicks are the three-state breakables by list index (0..31).
bool ActivateEventGimmick(std::uint32_t i);
bool DeactivateEventGimmick(std::uint32_t i);
// States 1 and 3.
bool IsEventGimmickActive(std::uint32_t i);
// The breakable copies the drop record and shows the part (state 0), or for a part of
// 3 and more is removed (state 3) and shows nothing new.
void SetGimmickPartState(std::uint32_t i, std::int32_t part, const std::uint8_t* dropSource);

// Every tower asked for the level; whether every tower stands at it (false without a
// tower); every tower's move duration.
void RequestAllTowerLevels(std::int32_t request);
bool AreAllTowersAtLevel(std::int32_t request);
void SetAllTowerMoveDuration(float seconds);
// Every gimmick of type 13 placed with the id takes the state.
void SetAppearGimmicksState(std::int32_t gimmickId, std::int32_t state);
