#pragma once
// How movement and the AI place and steer a battle unit or a crowd without knowing
// which it is: the unit slot's full unit and the crowd both answer it, in this order.
#include "engine/math/MathTypes.h"

#include <cstdint>

class IAbstractMover {
public:
    // A requested facing or move direction of 2 pi asks for none.
    static constexpr float kNoFacing = 6.2831855f;

    virtual ~IAbstractMover() = default;
    virtual const Vector4& GetPosition() const = 0;
    virtual void SetPosition(const Vector4& position) = 0;
    virtual float GetDirection() const = 0;
    virtual void SetDirection(float direction) = 0;
    virtual std::uint32_t GetAreaIndex() const = 0;
    virtual void SetAreaIndex(std::uint32_t area) = 0;
    virtual void ApplyMove(const Vector4& position) = 0;
    // The first 16-bit value of the move statistics: the move speed.
    virtual std::int32_t GetMoveStat() const = 0;
    // The way the mover is asked to go; kNoFacing stands still.
    virtual float GetRequestedFacing() const = 0;
    // Scales every step the mover takes.
    virtual float GetSizeRate() const = 0;
    virtual bool IsMob() const = 0;
    // 1 walking on the area grid's height, 2 flying at its own height, 3 a large body.
    virtual std::int32_t GetNavMode() const = 0;
    virtual bool CanMove() const = 0;
    virtual void SetRequestedFacing(float facing) = 0;
};
