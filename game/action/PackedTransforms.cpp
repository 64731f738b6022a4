/*
 * Decodes packed 16-bit transform records into a quaternion or a full matrix. Every value goes
 * through one signed little-endian field reader and is then divided by its own unit, while
 * translation stays in whole units.
 */
#include "game/action/PackedTransforms.h"

#include "engine/math/Math.h"

namespace {

float PackedTransformField(const std::uint8_t* record, std::size_t offset) {
    // The cast to 16 bits restores the sign: bytes FF FF read as -1, not 65535.
    return static_cast<float>(static_cast<std::int16_t>(record[offset] | (record[offset + 1] << 8)));
}

Vector4 PackedTransformScale(const std::uint8_t* record, std::size_t offset) {
    return Vector4{PackedTransformField(record, offset) / 100.0f, PackedTransformField(record, offset + 2) / 100.0f,
                   PackedTransformField(record, offset + 4) / 100.0f, 0.0f};
}

}  // namespace

void DecodePackedQuaternion(const std::uint8_t* record, Quaternion* out) {
    *out = Quaternion{PackedTransformField(record, 0) / 10000.0f, PackedTransformField(record, 2) / 10000.0f,
                      PackedTransformField(record, 4) / 10000.0f, PackedTransformField(record, 6) / 10000.0f};
}

void BuildMatrixFromPackedTransform(const std::uint8_t* record, Matrix44* out, bool useSecondScale) {
    Vector4 scale = PackedTransformScale(record, 16);
    if (useSecondScale) {
        // Stored scales of 150 and 200 combine as 1.5 * 2.0 = 3.0. A second scale of 0 flattens
        // that axis, and 100 leaves it unchanged.
        const Vector4 second = PackedTransformScale(record, 56);
        scale = Vector4{scale.x * second.x, scale.y * second.y, scale.z * second.z, 0.0f};
    }
    Quaternion rotation;
    DecodePackedQuaternion(record, &rotation);
    const Vector4 translation{PackedTransformField(record, 8), PackedTransformField(record, 10),
                              PackedTransformField(record, 12), 1.0f};
    Matrix44FromScaleRotationTranslation(out, &scale, &rotation, &translation);
}
