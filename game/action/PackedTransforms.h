#pragma once
// Packed 16-bit transform records of the game's data (little-endian i16 fields):
// bytes 0-6 quaternion x, y, z, w (/ 10000), 8-12 translation x, y, z (whole units),
// 16-20 scale x, y, z (/ 100), 56-60 a second scale x, y, z (/ 100). The caller hands
// a record of at least kPackedTransformBytes.
#include <cstddef>
#include <cstdint>

struct Matrix44;
struct Quaternion;

constexpr std::size_t kPackedTransformBytes = 62;

void DecodePackedQuaternion(const std::uint8_t* record, Quaternion* out);
// Scale, then rotation, then translation; the second scale multiplies the first.
void BuildMatrixFromPackedTransform(const std::uint8_t* record, Matrix44* out, bool useSecondScale);
