#pragma once
// What the AI's mover update and path planner drive in every kind of AI mover (the
// armies, the crowds and the villagers), in this slot order.
#include "engine/math/MathTypes.h"

#include <cstdint>

class IAlgMover {
public:
    virtual ~IAlgMover() = default;
    // 0 army, 1 crowd, 2 villager.
    virtual std::uint32_t GetMoverKind() const = 0;
    virtual std::uint32_t GetUnitSlot() const = 0;
    virtual std::int32_t GetMoveClass() const = 0;
    virtual const Vector4* GetPosition() const = 0;
    virtual float GetDirection() const = 0;
    virtual std::int32_t GetHeightLevel() const = 0;
    virtual std::uint32_t GetAreaIndex() const = 0;
    virtual void GetPathCell(std::uint32_t* column, std::uint32_t* row) const = 0;
    virtual std::uint32_t GetRouteArea() const = 0;
    virtual void SetCruiseHeight(std::int32_t height) = 0;
    virtual void ClearPathFlags() = 0;
    virtual void SetCoarsePathFlag() = 0;
    virtual void SetFinePathFlag() = 0;
    virtual void SetNoPathFlag() = 0;
    virtual void ClearNoPathFlag() = 0;
    virtual void SetPathCell(std::uint32_t column, std::uint32_t row) = 0;
    virtual bool IsWithinReach(const Vector4& goal, std::uint32_t goalArea, float radius, bool sameAreaOnly) const = 0;
    virtual bool HasCoarsePath() const = 0;
    virtual bool HasFinePath() const = 0;
    virtual bool IsStalled() const = 0;
    virtual bool HasNoPath() const = 0;
    virtual bool HasRouteArea(std::uint32_t a, std::uint32_t b, std::uint32_t c) const = 0;
    virtual void SetFacing(float angle, bool clearForcedBits) = 0;
    virtual void ForceFacing(float angle) = 0;
    virtual void ClearFacing() = 0;
};

// The heights the movement classes 0..3 add to a mover's height level, from the AI
// parameters on first use.
std::int32_t GetMoveClassHeightOffset(std::int32_t moveClass);
