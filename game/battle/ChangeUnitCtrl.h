#pragma once
// Which battle units have an actor: the ring of free actor indices 0..299 (300..315
// belong to unit slots 520..535 and never enter it), the spawn search that finds a
// valid place near where a unit should appear, and the attach and detach that give a
// unit its actor and take it back, leaving the unit actorless but in play.
#include "engine/math/MathTypes.h"
#include "game/main/Singleton.h"

#include <cstdint>

class CArmy;

class CChangeUnitCtrl : public ISingleton<CChangeUnitCtrl> {
public:
    static constexpr std::uint32_t kCapacity = 300;
    static constexpr std::uint32_t kNoActor = 316;
    static constexpr std::uint32_t kReserved = 158;
    static constexpr std::uint32_t kFixedSlotBase = 520;
    static constexpr std::uint32_t kFixedActorOffset = 220;

    CChangeUnitCtrl() { Init(); }
    void Init();
    std::uint32_t PopActorIndex();
    void PushActorIndex(std::uint32_t index);
    bool IsActorPoolExhausted() const;
    std::uint32_t GetFreeCount() const { return m_count; }

    // The unit's actor index, or 316; *failed when the spawn search (not the pool)
    // failed. A unit that has an actor keeps it.
    std::uint32_t AttachActorToUnitSlot(std::uint32_t unitSlot, const Vector4& start, float direction, bool* failed);
    void AttachActorForPlayer(std::uint32_t player);
    void AttachActor(CArmy& unit, std::uint32_t index, const Vector4& position, std::uint32_t area);
    void DetachActor(std::uint32_t index);

    bool FindSpawnPosition(Vector4* position, std::uint32_t* area, const CArmy& unit, const Vector4& start) const;
    // The search from where the unit itself stands.
    bool FindSpawnPositionFromUnit(Vector4* position, std::uint32_t* area, const CArmy& unit) const;
    static bool IsUnitUnavailable(const CArmy* unit);
    bool IsSpawnPositionOK(const Vector4& candidate, const CArmy& unit, std::uint32_t wantedArea,
                           std::uint32_t* outArea) const;
    // Moves a candidate too near the nearest player out to 500 (other side) or 1,500
    // units plus up to 200; false when the reserve refuses the moved candidate.
    bool KeepAwayFromPlayer(Vector4* candidate, bool otherSide) const;

private:
    std::uint32_t m_ring[kCapacity];
    std::uint32_t m_count = 0;
    std::uint32_t m_head = 0;
};
