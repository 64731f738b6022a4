#pragma once
// The actor-side handle of one object in the battle collision world: which object it
// owns, its group, shape, sizes and tag, and the position and rotation still to be
// handed over. The world sees changes only through SyncBody, once a frame, so a
// frame's moves land in one batch before the world steps.
#include "engine/math/MathTypes.h"

#include <cstdint>

inline constexpr std::uint32_t kCollisionObjectCount = 1024;

// The 16-bit group mask a body of the type starts with.
std::uint16_t DefaultCollisionMask(std::int32_t bodyType);

struct S_COLLISION_BODY {
    static constexpr std::int32_t kBox = 0;
    static constexpr std::int32_t kSphere = 1;
    static constexpr std::int32_t kCapsule = 2;
    static constexpr std::int32_t kHeightCapsule = 3;
    static constexpr std::int32_t kTriangle = 4;
    static constexpr std::int32_t kNoShape = 8;

    std::int32_t objectId = -1;
    std::int32_t bodyType = -1;
    std::int32_t shapeKind = kNoShape;
    Vector4 pendingPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 pendingRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    float sizeA = 0.0f;
    float sizeB = 0.0f;
    float sizeC = 0.0f;
    std::uint16_t tag = 0xFFFF;
    std::uint8_t partA = 0xFF;
    std::uint8_t partB = 0xFF;
    float appliedAngles[3] = {6.2831855f, 6.2831855f, 6.2831855f};
    // Bit 1 enabled, bit 2 re-sized every frame (created only under action attribute 87).
    std::uint8_t flags = 0;
    // The sizes the world object was made or last re-sized with: while A, B and C still
    // equal them the world's size needs no reading.
    float syncedSizes[3] = {-1.0f, -1.0f, -1.0f};

    void ConstructBody() { *this = S_COLLISION_BODY{}; }
    bool OwnsObject() const { return objectId >= 0; }
    void CreateBodyObject();
    void CreateTriangleObject(const Vector4& p0, const Vector4& p1, const Vector4& p2);
    // The full form also forgets the shape and type; the short form keeps them for
    // switching the body on again.
    void ReleaseBodyObject(bool full);
    // Kind 3 takes its full height in B and converts it to the half length.
    void SetBodySizes(float a, float b, float c);
    void SetPendingPosition(const Vector4& p) {
        if (OwnsObject()) pendingPosition = p;
    }
    void SetBodyRotation(const Vector4& angles);
    bool RotationChanged(const Vector4& angles) const;
    float GetBodyHeight() const;
    void SetBodyMask(std::uint32_t extra) const;
    void SyncBody();
};
