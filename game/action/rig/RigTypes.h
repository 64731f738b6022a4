#pragma once
// The rig kernels' shared operand conventions. An operand is a base address and an
// offset in 16-byte units; element i lies i x stride elements further on, a stride of 0
// reusing one element for every i. Float, mask and index arrays travel as views.
#include "engine/math/MathTypes.h"

#include <cstdint>

// x, y, z: local scale; then the parent index (negative for a root), the local rotation
// and the translation in the parent's unscaled frame (w carried along).
struct RtRigJoint {
    float scale[3];
    std::int32_t parent;
    Quaternion rotation;
    float translation[4];
};
static_assert(sizeof(RtRigJoint) == 48 && alignof(RtRigJoint) == 16);

struct RtRigOperand {
    void* base = nullptr;
    std::int32_t offset = 0;

    Vector4* Vec(std::int32_t i, std::int32_t stride = 1) const {
        return reinterpret_cast<Vector4*>(static_cast<unsigned char*>(base) +
                                          (std::int64_t(offset) + std::int64_t(i) * stride) * 16);
    }
    Quaternion* Quat(std::int32_t i, std::int32_t stride = 1) const {
        return reinterpret_cast<Quaternion*>(Vec(i, stride));
    }
    Matrix44* Mat(std::int32_t i, std::int32_t stride = 1) const {
        return reinterpret_cast<Matrix44*>(static_cast<unsigned char*>(base) +
                                           std::int64_t(offset) * 16 + std::int64_t(i) * stride * 64);
    }
};

// A float, mask or i32 array; kernels read its data and, where they say so, its count.
struct RtRigArrayView {
    void* data = nullptr;
    std::int32_t count = 0;

    float& F(std::int32_t i) const { return static_cast<float*>(data)[i]; }
    std::uint8_t& Mask(std::int32_t i) const { return static_cast<std::uint8_t*>(data)[i]; }
    std::int32_t& I(std::int32_t i) const { return static_cast<std::int32_t*>(data)[i]; }
};

namespace rtrig {
inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 0.017453292f;
// Divisors inside [-kEpsilon, kEpsilon] take a kernel's fallback instead of a quotient.
inline constexpr float kEpsilon = 1.1920929e-5f;
inline bool NearZero(float d) { return d >= -kEpsilon && d <= kEpsilon; }
} // namespace rtrig
