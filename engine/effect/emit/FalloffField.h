#pragma once
// Falloffs and fields: weights for a point in space (or a moment), 1 near their source
// and falling toward 0 farther away. A field measures a distance (to a point, an axis,
// along a plane's normal, or in time) and turns it into a weight through its falloff;
// composite fields combine other fields. Force fields use them as masks: they bind them
// at initialisation, update them from their own record every frame and weigh their
// force with them. Records are used in place and must have passed VerifyFieldRecord.
#include <cstdint>

namespace fzgl {

enum FalloffKind : std::int32_t { FalloffStep, FalloffLinear, FalloffExponential, FalloffSmooth, FalloffInverse, FalloffExpression };
enum FieldKind : std::int32_t { FieldProduct, FieldLargest, FieldSmallest, FieldMean, FieldPoint, FieldAxis, FieldPlane, FieldTime };
inline constexpr std::int32_t kFalloffKindCount = 6;
inline constexpr std::int32_t kFieldKindCount = 8;
inline constexpr std::uint32_t kFieldMaxDepth = 16;
inline constexpr std::uint32_t kFieldMaxChildren = 16;

struct FalloffOps {
    float (*evaluate)(const std::uint8_t* falloff, float distance);
    void (*bindHook)(std::uint8_t* falloff);
    void (*releaseHook)(std::uint8_t* falloff);
};
struct FieldOps {
    float (*evaluate)(const std::uint8_t* field, const float* point);
    void (*update)(std::uint8_t* field, const std::uint8_t* data);
    void (*bind)(std::uint8_t* field, const std::uint8_t* data);
    void (*release)(std::uint8_t* field);
};
extern const FalloffOps FalloffOpTable[kFalloffKindCount];
extern const FieldOps FieldOpTable[kFieldKindCount];

float EvaluateFalloff(const std::uint8_t* falloff, float distance);
void BindFalloff(std::uint8_t* falloff);
void ReleaseFalloff(std::uint8_t* falloff);
bool IsFalloffBound(const std::uint8_t* falloff);

float EvaluateField(const std::uint8_t* field, const float* point);
void UpdateField(std::uint8_t* field, const std::uint8_t* data);
// Binds what the field holds and sets its current values; the operation pointer then
// records that it ran.
void BindField(std::uint8_t* field, const std::uint8_t* data);
void ReleaseField(std::uint8_t* field);
bool IsFieldBound(const std::uint8_t* field);

// Load check: kinds inside their tables, records and children inside the block, depth
// within kFieldMaxDepth, and every offset into the owner's data (of `ownerSize` bytes)
// inside it.
bool VerifyFieldRecord(const std::uint8_t* field, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                       std::uint32_t ownerSize);

} // namespace fzgl
