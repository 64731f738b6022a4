/*
 * Turns a point or a moment into a weight by reading byte records in place, where the kind at +4
 * picks a row of a function table. A leaf field works out a distance and hands it to the falloff
 * record embedded in it, while composite fields recurse through relative links to their children.
 * VerifyFieldRecord has to pass first, because dispatch indexes the tables without a range check.
 * BindField then sets the current centre, axis or value, UpdateField refreshes it from the owner's
 * data, and EvaluateField reads it. The pointer at +8 serves here as the bound flag; evaluation
 * goes by the kind and does not consult it.
 */
#include "engine/effect/emit/FalloffField.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Falloff: 16 inner radius r, 20 width w, 28 kind 5's code.
constexpr std::uint32_t kRadius = 16, kWidth = 20, kFalloffCode = 28, kFalloffBytes = 28;
// Fields.
constexpr std::uint32_t kChildCount = 16, kChildLinks = 20;
// The centre at +16 is the working value that evaluation reads; the base at +32 is the rest value
// it is rebuilt from.
constexpr std::uint32_t kPointCentre = 16, kPointBase = 32, kPointOffset = 48, kPointFalloff = 64;
// Origin and axis are working values too. The matrix fills 48 to 111 as four rows of four floats,
// and its rows 3 and 1 double as the rest origin and rest axis.
constexpr std::uint32_t kAxisOrigin = 16, kAxisAxis = 32, kAxisMatrix = 48, kAxisPositionOffset = 112,
                        kAxisDirectionOffset = 116, kAxisFalloff = 128;
// The value at +16 caches the weight of the last update, so evaluation needs neither the data nor
// the falloff.
constexpr std::uint32_t kTimeValue = 16, kTimeReference = 20, kTimeFalloff = 32;
constexpr std::uint32_t kDataTime = 16;

std::int32_t FfKind(const std::uint8_t* record) { return EffectI32(record + 4); }
float FfF(const std::uint8_t* at) { return EffectF32(at); }
void FfLoad4(float* out, const std::uint8_t* at) { std::memcpy(out, at, 16); }
void FfStore4(std::uint8_t* at, const float* v) { std::memcpy(at, v, 16); }
// Copied bytewise because records are checked for 4-byte alignment within their block, which is
// less than an 8-byte pointer may need. FfPointerSet and the release functions treat the slot as 8
// bytes.
template <typename T>
void FfStorePointer(std::uint8_t* record, const T* pointer) { std::memcpy(record + 8, &pointer, sizeof pointer); }
bool FfPointerSet(const std::uint8_t* record) { return EffectU64(record + 8) != 0; }

// ---- falloffs: 1 inside r ---------------------------------------------------------------
template <int kKind>
float FoEvaluate(const std::uint8_t* f, float d) {
    // With r = 1, w = 2 and d = 2, x is 1: step gives 0, linear 0.5, exponential about 0.61,
    // smooth 0.5 and inverse 2 / 3. At d == r the step is already 0, since the inner test is
    // strict.
    const float r = FfF(f + kRadius), w = FfF(f + kWidth);
    if (d < r) return 1.0f;
    const float x = d - r;
    if constexpr (kKind == FalloffStep) return 0.0f;
    // Testing x < w first keeps the weight from going negative past the width and avoids the
    // division when w is 0.
    if constexpr (kKind == FalloffLinear) return x < w ? 1.0f - x / w : 0.0f;
    if constexpr (kKind == FalloffExponential) return std::exp(-x / w);
    if constexpr (kKind == FalloffSmooth) {
        // Written as a negated comparison so that a NaN distance also ends at 0.
        if (!(x < w)) return 0.0f;
        const float u = 1.0f - x / w;
        // The cubic has zero slope at u = 0 and u = 1, so the weight joins both flat ends without
        // a kink.
        return u * u * (3.0f - 2.0f * u);
    }
    if constexpr (kKind == FalloffInverse) return w / (x + w);
    return 0.0f;
}
// No radius test: the expression of the distance.
float FoExpression(const std::uint8_t* f, float d) {
    return EvaluateScalarExpression(reinterpret_cast<const std::uint32_t*>(f + kFalloffCode), &d);
}
// Stands in the table's hook columns, so BindFalloff and ReleaseFalloff can call through them
// without a null test.
void FoNoHook(std::uint8_t*) {}

// ---- fields -------------------------------------------------------------------------
std::uint8_t* FfChild(std::uint8_t* field, std::uint32_t k) { return EffectLinkTarget(field + kChildLinks + 4 * k); }
// The cast lets both overloads share one link computation; the result is const again, so readers
// cannot write through it.
const std::uint8_t* FfChild(const std::uint8_t* field, std::uint32_t k) {
    return FfChild(const_cast<std::uint8_t*>(field), k);
}
std::uint32_t FfChildren(const std::uint8_t* field) { return EffectU32(field + kChildCount); }

// The product of no children is 1, which leaves a masked force unchanged. A zero ends the loop
// early, so later children are not evaluated.
float FdProduct(const std::uint8_t* field, const float* p) {
    float product = 1.0f;
    for (std::uint32_t k = 0; k < FfChildren(field); ++k) {
        product *= EvaluateField(FfChild(field, k), p);
        if (product == 0.0f) return product;
    }
    return product;
}
// Compares magnitudes but returns the signed value: children 0.2 and -0.7 give -0.7. On a tie the
// earlier child stays, and no children give 0.
float FdLargest(const std::uint8_t* field, const float* p) {
    float kept = 0.0f;
    for (std::uint32_t k = 0; k < FfChildren(field); ++k) {
        const float v = EvaluateField(FfChild(field, k), p);
        // The k == 0 case takes the first child whatever its size, so the starting 0 does not
        // compete with real values.
        if (k == 0 || std::fabs(v) > std::fabs(kept)) kept = v;
    }
    return kept;
}
float FdSmallest(const std::uint8_t* field, const float* p) {
    float kept = 0.0f;
    for (std::uint32_t k = 0; k < FfChildren(field); ++k) {
        const float v = EvaluateField(FfChild(field, k), p);
        if (k == 0 || std::fabs(v) < std::fabs(kept)) kept = v;
        // No magnitude is below 0, so the remaining children cannot change the result.
        if (kept == 0.0f) return kept;
    }
    return kept;
}
// A mean of no children is 0 rather than 0 / 0.
float FdMean(const std::uint8_t* field, const float* p) {
    const std::uint32_t n = FfChildren(field);
    if (n == 0) return 0.0f;
    float sum = 0.0f;
    for (std::uint32_t k = 0; k < n; ++k) sum += EvaluateField(FfChild(field, k), p);
    return sum / static_cast<float>(n);
}
// Hands the same owner data to each child; nested composites pass it further down.
void FdUpdateChildren(std::uint8_t* field, const std::uint8_t* data) {
    for (std::uint32_t k = 0; k < FfChildren(field); ++k) UpdateField(FfChild(field, k), data);
}
void FdBindChildren(std::uint8_t* field, const std::uint8_t* data) {
    for (std::uint32_t k = 0; k < FfChildren(field); ++k) BindField(FfChild(field, k), data);
}
// A child linked twice is released once, since the first release clears its bound pointer.
void FdReleaseChildren(std::uint8_t* field) {
    for (std::uint32_t k = 0; k < FfChildren(field); ++k)
        if (IsFieldBound(FfChild(field, k))) ReleaseField(FfChild(field, k));
}

float FdPoint(const std::uint8_t* field, const float* p) {
    float c[4];
    FfLoad4(c, field + kPointCentre);
    const float d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    return EvaluateFalloff(field + kPointFalloff, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
}
// Rebuilds the centre from the base plus the data's vector instead of adding to the old centre, so
// repeated updates do not accumulate. A base x of 2 with a data x of 3 gives 5 after any number of
// calls.
void FdUpdatePoint(std::uint8_t* field, const std::uint8_t* data) {
    const std::int32_t offset = EffectI32(field + kPointOffset);
    if (offset <= 0) return;
    float base[4], move[4];
    FfLoad4(base, field + kPointBase);
    FfLoad4(move, data + offset);
    for (int c = 0; c < 4; ++c) base[c] += move[c];
    FfStore4(field + kPointCentre, base);
}
void FdBindPoint(std::uint8_t* field, const std::uint8_t* data) {
    // FdUpdatePoint returns without writing when there is no offset, so that case needs its own
    // copy of the base.
    if (EffectI32(field + kPointOffset) > 0) FdUpdatePoint(field, data);
    else std::memcpy(field + kPointCentre, field + kPointBase, 16);
    if (!IsFalloffBound(field + kPointFalloff)) BindFalloff(field + kPointFalloff);
}
void FdReleasePoint(std::uint8_t* field) {
    std::memcpy(field + kPointCentre, field + kPointBase, 16);
    ReleaseFalloff(field + kPointFalloff);
}

// Distance from the line through o along a: the part of v along a is taken away and the length of
// the rest is measured. With o = 0, a = (0, 1, 0) and p = (3, 5, 4), along is 5, off is (3, 0, 4)
// and the distance 5. The remainder is perpendicular only for an a of unit length.
float FdAxis(const std::uint8_t* field, const float* p) {
    float o[4], a[4];
    FfLoad4(o, field + kAxisOrigin);
    FfLoad4(a, field + kAxisAxis);
    const float v[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    const float along = v[0] * a[0] + v[1] * a[1] + v[2] * a[2];
    const float off[3] = {v[0] - a[0] * along, v[1] - a[1] * along, v[2] - a[2] * along};
    return EvaluateFalloff(field + kAxisFalloff, std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]));
}
// The distance is signed. Points on the side facing away from a get a negative value, which the
// kinds with a radius test weigh as 1 as long as r is not negative.
float FdPlane(const std::uint8_t* field, const float* p) {
    float o[4], a[4];
    FfLoad4(o, field + kAxisOrigin);
    FfLoad4(a, field + kAxisAxis);
    return EvaluateFalloff(field + kAxisFalloff, (p[0] - o[0]) * a[0] + (p[1] - o[1]) * a[1] + (p[2] - o[2]) * a[2]);
}
const std::uint8_t* FfMatrixRow(const std::uint8_t* field, int row) { return field + kAxisMatrix + 16 * row; }
// Origin: the data's position through the matrix; axis: the data's direction through its
// upper 3 x 3, w kept.
void FdUpdateAxis(std::uint8_t* field, const std::uint8_t* data) {
    // The two offsets are independent: either, both or neither may be set, and a value without an
    // offset keeps what it held.
    const std::int32_t position = EffectI32(field + kAxisPositionOffset);
    const std::int32_t direction = EffectI32(field + kAxisDirectionOffset);
    if (position > 0) {
        float q[4], out[4] = {};
        FfLoad4(q, data + position);
        // Row vector times matrix, with q.w included: a w of 1 adds the translation in row 3, a w
        // of 0 leaves it out.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out[c] += q[r] * FfF(FfMatrixRow(field, r) + 4 * c);
        FfStore4(field + kAxisOrigin, out);
    }
    if (direction > 0) {
        float dir[4], out[4] = {};
        FfLoad4(dir, data + direction);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out[c] += dir[r] * FfF(FfMatrixRow(field, r) + 4 * c);
        out[3] = dir[3];
        FfStore4(field + kAxisAxis, out);
    }
}
// Row 3 is what the point (0, 0, 0, 1) maps to and row 1 is where the y direction goes, so the
// rest pose is the matrix's own origin and y axis.
void FdRestoreAxis(std::uint8_t* field, bool origin, bool axis) {
    if (origin) std::memcpy(field + kAxisOrigin, FfMatrixRow(field, 3), 16);
    if (axis) std::memcpy(field + kAxisAxis, FfMatrixRow(field, 1), 16);
}
void FdBindAxis(std::uint8_t* field, const std::uint8_t* data) {
    // Restores just the values that have no data offset; FdUpdateAxis then fills in the others, so
    // both are set before the first evaluation.
    FdRestoreAxis(field, EffectI32(field + kAxisPositionOffset) <= 0, EffectI32(field + kAxisDirectionOffset) <= 0);
    FdUpdateAxis(field, data);
    BindFalloff(field + kAxisFalloff);
}
// Both values return to rest here, including those that followed the data.
void FdReleaseAxis(std::uint8_t* field) {
    FdRestoreAxis(field, true, true);
    ReleaseFalloff(field + kAxisFalloff);
}

float FdTime(const std::uint8_t* field, const float*) { return FfF(field + kTimeValue); }
// The absolute difference makes the weight symmetric around the reference: with a reference of 3,
// moments 1 and 5 both give distance 2.
void FdUpdateTime(std::uint8_t* field, const std::uint8_t* data) {
    SetEffectF32(field + kTimeValue,
                 EvaluateFalloff(field + kTimeFalloff, std::fabs(FfF(data + kDataTime) - FfF(field + kTimeReference))));
}
// Computes the weight at once, so FdTime has a current value before the first update.
void FdBindTime(std::uint8_t* field, const std::uint8_t* data) {
    BindFalloff(field + kTimeFalloff);
    FdUpdateTime(field, data);
}
void FdReleaseTime(std::uint8_t* field) { ReleaseFalloff(field + kTimeFalloff); }

} // namespace

// Indexed by the record's kind, so the rows must stay in the order of FalloffKind.
const FalloffOps FalloffOpTable[kFalloffKindCount] = {
    {FoEvaluate<FalloffStep>, FoNoHook, FoNoHook},        {FoEvaluate<FalloffLinear>, FoNoHook, FoNoHook},
    {FoEvaluate<FalloffExponential>, FoNoHook, FoNoHook}, {FoEvaluate<FalloffSmooth>, FoNoHook, FoNoHook},
    {FoEvaluate<FalloffInverse>, FoNoHook, FoNoHook},     {FoExpression, FoNoHook, FoNoHook},
};

// Rows follow the order of FieldKind. The four composites differ in evaluation alone, and axis and
// plane share all but theirs.
const FieldOps FieldOpTable[kFieldKindCount] = {
    {FdProduct, FdUpdateChildren, FdBindChildren, FdReleaseChildren},
    {FdLargest, FdUpdateChildren, FdBindChildren, FdReleaseChildren},
    {FdSmallest, FdUpdateChildren, FdBindChildren, FdReleaseChildren},
    {FdMean, FdUpdateChildren, FdBindChildren, FdReleaseChildren},
    {FdPoint, FdUpdatePoint, FdBindPoint, FdReleasePoint},
    {FdAxis, FdUpdateAxis, FdBindAxis, FdReleaseAxis},
    {FdPlane, FdUpdateAxis, FdBindAxis, FdReleaseAxis},
    {FdTime, FdUpdateTime, FdBindTime, FdReleaseTime},
};

float EvaluateFalloff(const std::uint8_t* falloff, float distance) {
    return FalloffOpTable[FfKind(falloff)].evaluate(falloff, distance);
}
void BindFalloff(std::uint8_t* falloff) {
    const FalloffOps* ops = &FalloffOpTable[FfKind(falloff)];
    ops->bindHook(falloff);
    FfStorePointer(falloff, ops);
}
// The hook runs before the slot is cleared, so it still sees the record as bound.
void ReleaseFalloff(std::uint8_t* falloff) {
    FalloffOpTable[FfKind(falloff)].releaseHook(falloff);
    std::memset(falloff + 8, 0, 8);
}
bool IsFalloffBound(const std::uint8_t* falloff) { return FfPointerSet(falloff); }

float EvaluateField(const std::uint8_t* field, const float* point) { return FieldOpTable[FfKind(field)].evaluate(field, point); }
void UpdateField(std::uint8_t* field, const std::uint8_t* data) { FieldOpTable[FfKind(field)].update(field, data); }
void BindField(std::uint8_t* field, const std::uint8_t* data) {
    const FieldOps* ops = &FieldOpTable[FfKind(field)];
    ops->bind(field, data);
    FfStorePointer(field, ops);
}
void ReleaseField(std::uint8_t* field) {
    // Makes releasing an unbound or already released field harmless.
    if (!FfPointerSet(field)) return;
    FieldOpTable[FfKind(field)].release(field);
    std::memset(field + 8, 0, 8);
}
bool IsFieldBound(const std::uint8_t* field) { return FfPointerSet(field); }

namespace {

// Bounds for one check: the block that holds the records, and the size of the owner's data that
// offsets point into.
struct FieldCheck {
    const std::uint8_t* begin;
    const std::uint8_t* end;
    std::uint32_t ownerSize;
    bool Inside(const std::uint8_t* at, std::uint64_t bytes) const {
        // The order matters: once at <= end holds, end - at is not negative and its cast to
        // unsigned cannot wrap.
        return at >= begin && at <= end && bytes <= static_cast<std::uint64_t>(end - at) && (at - begin) % 4 == 0;
    }
    // An offset into the owner's data: 0 or less is none.
    bool DataOffset(const std::uint8_t* field, std::uint32_t at, std::uint32_t width) const {
        const std::int32_t offset = EffectI32(field + at);
        // The sum is 64-bit so a large offset cannot wrap past the limit. With 64 bytes of owner
        // data and a width of 16, offset 48 passes and 52 fails.
        return offset <= 0 || static_cast<std::uint64_t>(offset) + width <= ownerSize;
    }
    bool Falloff(const std::uint8_t* f) const {
        if (!Inside(f, kFalloffBytes)) return false;
        const std::int32_t kind = FfKind(f);
        if (kind < 0 || kind >= kFalloffKindCount) return false;
        if (kind != FalloffExpression) return true;
        // The fixed 28 bytes end where the code starts, so an expression needs room for at least
        // one word more.
        if (!Inside(f, kFalloffCode + 4)) return false;
        static const ExpressionInputShape kDistance{4};
        // The verifier may read up to the block's end. The word count is capped because it is
        // passed on as 32 bits.
        const std::uint64_t words = static_cast<std::uint64_t>(end - f - kFalloffCode) / 4;
        return VerifyEffectExpression(reinterpret_cast<const std::uint32_t*>(f + kFalloffCode),
                                      static_cast<std::uint32_t>(words < 0xFFFFFFFFu ? words : 0xFFFFFFFFu),
                                      ExpressionType::Scalar, kDistance, end, nullptr) == ExpressionVerifyResult::Ok;
    }
    bool Field(const std::uint8_t* field, std::uint32_t depth) const {
        // The depth limit also ends the recursion when links form a cycle. The 16 bytes cover the
        // kind and the pointer slot before the kind is read.
        if (depth >= kFieldMaxDepth || !Inside(field, 16)) return false;
        switch (FfKind(field)) {
        case FieldProduct:
        case FieldLargest:
        case FieldSmallest:
        case FieldMean: {
            // Covers the count itself before it is read; the next size test covers the links it
            // announces.
            if (!Inside(field, kChildLinks)) return false;
            const std::uint32_t n = FfChildren(field);
            if (n > kFieldMaxChildren || !Inside(field, kChildLinks + 4ull * n)) return false;
            for (std::uint32_t k = 0; k < n; ++k) {
                const std::uint8_t* link = field + kChildLinks + 4 * k;
                // A link is a signed offset from its own address, so the target may lie on either
                // side and is range-checked by the recursive call.
                if (!Field(link + EffectI32(link), depth + 1)) return false;
            }
            return true;
        }
        case FieldPoint:
            return Inside(field, kPointFalloff) && DataOffset(field, kPointOffset, 16) && Falloff(field + kPointFalloff);
        case FieldAxis:
        case FieldPlane:
            return Inside(field, kAxisFalloff) && DataOffset(field, kAxisPositionOffset, 16) &&
                   DataOffset(field, kAxisDirectionOffset, 16) && Falloff(field + kAxisFalloff);
        case FieldTime:
            // The moment sits at a fixed place in the owner's data, so the owner needs at least 20
            // bytes instead of an offset check.
            return Inside(field, kTimeFalloff) && kDataTime + 4 <= ownerSize && Falloff(field + kTimeFalloff);
        default: return false;
        }
    }
};

} // namespace

bool VerifyFieldRecord(const std::uint8_t* field, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd,
                       std::uint32_t ownerSize) {
    return FieldCheck{blockBegin, blockEnd, ownerSize}.Field(field, 0);
}

} // namespace fzgl
