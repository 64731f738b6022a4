/*
 * Follows a placement through a raw byte record and keeps its matrix, inverse and velocity matrix
 * in step. ResolveTrackerSources turns slot numbers into source pointers; UpdateTracker then
 * copies a source matrix or builds one from two joints, by the scale, rotation and translation
 * modes packed in the mode word. UpdateTracker and TrackMatrix both read the stored matrix as the
 * previous one, so the velocity must be worked out before the new matrix is written.
 * CarryTrackerBy relies on the same rule: it rewrites the stored matrix so that the next update
 * sees an outside move as motion.
 */
#include "engine/effect/emit/TransformTracker.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/expr/AxisAngleMatrix.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace tr = tracker;

namespace {

// Compared with a squared distance, so it stands for sources about 0.0035 apart.
constexpr float kTrackerNear = 1.1920929e-05f;
// Compared with 1 - cosine, where it corresponds to an angle of about 2.8 degrees.
constexpr float kTrackerAimed = 0.00119209f;

template <typename T>
T* TrackerSource(const std::uint8_t* t, std::uint32_t field) {
    T* p;
    std::memcpy(&p, t + field, sizeof(p));
    return p;
}
void SetTrackerSource(std::uint8_t* t, std::uint32_t field, const void* p) { std::memcpy(t + field, &p, sizeof(p)); }

float RowLength3(const Matrix44& m, int r) {
    return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
}

// Normalises x, y, z of a row (w copied); a zero row stays zero.
void NormalisedRow(float* out, const float* in) {
    const float l = std::sqrt(in[0] * in[0] + in[1] * in[1] + in[2] * in[2]);
    const float r = l > 0.0f ? 1.0f / l : 0.0f;
    out[0] = in[0] * r, out[1] = in[1] * r, out[2] = in[2] * r, out[3] = in[3];
}

// Works through temporaries, so out may be one of the inputs. Only x, y and z are written.
void CrossRows(float* out, const float* a, const float* b) {
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}

void NormaliseRowsOf(Matrix44& out, const Matrix44& a) {
    for (int i = 0; i < 3; ++i) NormalisedRow(out.m[i], a.m[i]);
}

// With no source resolved the joint counts as standing at identity, so an empty slot still gives a
// defined matrix.
Matrix44 FetchJointMatrix(const std::uint8_t* t, std::uint32_t sourceField, std::uint32_t jointField) {
    Matrix44 m;
    Matrix44Identity(&m);
    if (auto* source = TrackerSource<IModelAttachment>(t, sourceField))
        source->GetBoneMatrix(static_cast<std::uint32_t>(EffectI32(t + jointField)), &m);
    return m;
}

// Stores (I - P M^-1) / dt, or zero when dt is not above 0. With P at x = 1, M at x = 3 and dt =
// 0.5, P M^-1 shifts by -2, and scaling by -1 / 0.5 gives a velocity of 4 along x.
void TrackerVelocity(std::uint8_t* t, const Matrix44& previous, const Matrix44& inverse, float dt) {
    Matrix44 v{};
    if (dt > 0.0f) {
        // Matrix44Multiply(out, a, b) applies b first: P then M^-1 is (M^-1, P).
        Matrix44Multiply(&v, &inverse, &previous);
        for (int i = 0; i < 4; ++i) v.m[i][i] -= 1.0f;
        const float k = -1.0f / dt;
        for (auto& row : v.m)
            for (float& e : row) e *= k;
    }
    SetTrackerMatrix(t, tr::kVelocity, v);
}

} // namespace

Matrix44 TrackerMatrix(const std::uint8_t* t, std::uint32_t field) {
    Matrix44 m;
    std::memcpy(&m, t + field, sizeof(m));
    return m;
}

void SetTrackerMatrix(std::uint8_t* t, std::uint32_t field, const Matrix44& m) { std::memcpy(t + field, &m, sizeof(m)); }

// A mode word of 0x0231, for example, means scale 1, rotation 3 and translation 2.
std::uint32_t GetTrackerScaleMode(const std::uint8_t* t) { return EffectU16(t + tr::kMode) & 0xFu; }
std::uint32_t GetTrackerRotationMode(const std::uint8_t* t) { return (EffectU16(t + tr::kMode) >> 4) & 0xFu; }
std::uint32_t GetTrackerTranslationMode(const std::uint8_t* t) { return (EffectU16(t + tr::kMode) >> 8) & 0xFu; }

// The eight bytes include the source kind and the mode word, so the record falls back to joint
// sources with every mode 0.
void ClearTrackerHeader(std::uint8_t* record) { std::memset(record, 0, 8); }

void ResetTracker(std::uint8_t* t) {
    // One 64-bit write sets two neighbours: on a little-endian machine the low half puts 1 in the
    // reset word and the high half clears the distance.
    SetEffectU64(t + tr::kResetWord, 1);
    SetTrackerSource(t, tr::kSourceA, nullptr);
    SetTrackerSource(t, tr::kSourceB, nullptr);
}

void InitIdentityTracker(std::uint8_t* t) {
    Matrix44 identity;
    Matrix44Identity(&identity);
    SetTrackerMatrix(t, tr::kMatrix, identity);
    SetTrackerMatrix(t, tr::kInverse, identity);
    SetTrackerMatrix(t, tr::kVelocity, Matrix44{});
    SetTrackerSource(t, tr::kSourceA, nullptr);
    SetTrackerSource(t, tr::kSourceB, nullptr);
}

bool ResolveTrackerSources(std::uint8_t* t, const CEffectContainer* container) {
    const bool matrices = static_cast<std::int16_t>(EffectU16(t + tr::kSourceKind)) == 1;
    auto resolve = [&](std::uint32_t slotField) -> const void* {
        const std::int32_t slot = EffectI32(t + slotField);
        // A negative slot means no source.
        if (!container || slot < 0) return nullptr;
        const auto index = static_cast<std::uint32_t>(slot);
        if (matrices) return container->GetUserSlotMatrix(index);
        return container->GetUserSlotAttachment(index);
    };
    const void* a = resolve(tr::kSlotA);
    const void* b = resolve(tr::kSlotB);
    const bool changed = a != TrackerSource<const void>(t, tr::kSourceA) || b != TrackerSource<const void>(t, tr::kSourceB);
    // Kind 0 keeps IModelAttachment pointers, kind 1 matrix pointers: both come typed
    // from the container, never from the data.
    SetTrackerSource(t, tr::kSourceA, a);
    SetTrackerSource(t, tr::kSourceB, b);
    // The pointers must be stored first, since the update reads them. A step of 0 makes the
    // velocity zero, so the jump to a new source is not taken for motion.
    if (changed) UpdateTracker(t, 0.0f);
    return changed;
}

void TakeSourceMatrix(const std::uint8_t* t, Matrix44* out) {
    if (const auto* a = TrackerSource<const Matrix44>(t, tr::kSourceA)) std::memcpy(out, a, sizeof(*out));
    else *out = TrackerMatrix(t, tr::kMatrix);
}

// Builds the frame from joints A and B. Scale and translation take 1 for A and 2 for B. Rotation
// takes 1 or 2 for the source as it is, 3 for A turned the shortest way until its row 2 points at
// B, and 4 for A's row 1 kept upright with row 2 facing B. Other values leave the identity's part.
void CombineSourceMatrices(std::uint8_t* t, Matrix44* out) {
    const std::uint32_t s = GetTrackerScaleMode(t), r = GetTrackerRotationMode(t), tm = GetTrackerTranslationMode(t);
    const Matrix44 a = FetchJointMatrix(t, tr::kSourceA, tr::kJointA);
    Matrix44 b;
    Matrix44Identity(&b);
    if (tm == 2 || (r >= 2 && r <= 4) || s == 2) b = FetchJointMatrix(t, tr::kSourceB, tr::kJointB);
    Matrix44 o;
    Matrix44Identity(&o);
    bool scaleRows = true;
    // Only rotation modes 3 and 4 measure a distance; the others write the stored one back
    // unchanged.
    float distance = EffectF32(t + tr::kDistance);
    const bool sameSource = TrackerSource<void>(t, tr::kSourceA) == TrackerSource<void>(t, tr::kSourceB) &&
                            EffectI32(t + tr::kJointA) == EffectI32(t + tr::kJointB);
    float d[4] = {b.m[3][0] - a.m[3][0], b.m[3][1] - a.m[3][1], b.m[3][2] - a.m[3][2], 0.0f};
    const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    switch (r) {
    case 1:
    case 2: {
        // The rotation of one source; with the scale taken from the same one its rows
        // are used as they stand.
        const Matrix44& from = r == 1 ? a : b;
        if (s == r) {
            for (int i = 0; i < 3; ++i) std::memcpy(o.m[i], from.m[i], 16);
            // These rows already carry their lengths; scaling them again would turn a length of 2
            // into 4.
            scaleRows = false;
        } else {
            NormaliseRowsOf(o, from);
        }
        break;
    }
    case 3: {
        if (sameSource) {
            distance = 0.0f;
            NormaliseRowsOf(o, a);
            break;
        }
        // Too close to give a direction to divide out, so A keeps its own rotation.
        if (d2 < kTrackerNear) {
            distance = d2;
            NormaliseRowsOf(o, a);
            break;
        }
        distance = std::sqrt(d2);
        const float e[3] = {d[0] / distance, d[1] / distance, d[2] / distance};
        float z[4];
        NormalisedRow(z, a.m[2]);
        const float c = z[0] * e[0] + z[1] * e[1] + z[2] * e[2];
        if (1.0f - c < kTrackerAimed) {
            NormaliseRowsOf(o, a);
        } else if (c + 1.0f < kTrackerAimed) {
            // B lies straight behind, where the cross product gives no axis to turn about.
            // Negating rows 0 and 2 is a half turn about row 1 and keeps the handedness.
            const float x0[4] = {-a.m[0][0], -a.m[0][1], -a.m[0][2], a.m[0][3]};
            const float x2[4] = {-a.m[2][0], -a.m[2][1], -a.m[2][2], a.m[2][3]};
            NormalisedRow(o.m[0], x0);
            NormalisedRow(o.m[1], a.m[1]);
            NormalisedRow(o.m[2], x2);
        } else {
            float axis[3];
            CrossRows(axis, z, e);
            // Both inputs are unit vectors, so the length of their cross product is the sine of
            // the angle between them.
            const float sn = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            const float unit[3] = {axis[0] / sn, axis[1] / sn, axis[2] / sn};
            Matrix44 rm;
            AxisAngleMatrix(&rm, unit, sn, c);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    o.m[i][j] = a.m[i][0] * rm.m[0][j] + a.m[i][1] * rm.m[1][j] + a.m[i][2] * rm.m[2][j];
        }
        break;
    }
    case 4:
        if (sameSource) {
            distance = 0.0f;
            NormaliseRowsOf(o, a);
            break;
        }
        if (d2 < kTrackerNear) {
            distance = d[2]; // against row 2 of the identity, still in place
            NormaliseRowsOf(o, a);
            break;
        }
        NormalisedRow(o.m[1], a.m[1]);
        {
            float x[4] = {0, 0, 0, 0};
            CrossRows(x, o.m[1], d);
            NormalisedRow(o.m[0], x);
            CrossRows(o.m[2], o.m[0], o.m[1]);
            o.m[2][3] = 0.0f;
        }
        // Row 2 is perpendicular to row 1, so this measures only the part of the offset across it:
        // with row 1 at (0, 1, 0) and d at (3, 4, 0) the distance is 3.
        distance = d[0] * o.m[2][0] + d[1] * o.m[2][1] + d[2] * o.m[2][2];
        break;
    default: break;
    }
    if (scaleRows && (s == 1 || s == 2)) {
        const Matrix44& from = s == 1 ? a : b;
        for (int i = 0; i < 3; ++i) {
            const float l = RowLength3(from, i);
            for (int j = 0; j < 3; ++j) o.m[i][j] *= l;
        }
    }
    if (tm == 1) std::memcpy(o.m[3], a.m[3], 16);
    else if (tm == 2) std::memcpy(o.m[3], b.m[3], 16);
    SetEffectF32(t + tr::kDistance, distance);
    *out = o;
}

void UpdateTracker(std::uint8_t* t, float dt) {
    Matrix44 m;
    if (static_cast<std::int16_t>(EffectU16(t + tr::kSourceKind)) == 1) TakeSourceMatrix(t, &m);
    else CombineSourceMatrices(t, &m);
    // Velocity needs the new inverse and the old matrix together, so both are read or computed
    // before either field is overwritten.
    Matrix44 inverse = TrackerMatrix(t, tr::kInverse);
    MatrixInverse4x4(&inverse, &m); // a singular M keeps the previous inverse
    TrackerVelocity(t, TrackerMatrix(t, tr::kMatrix), inverse, dt);
    SetTrackerMatrix(t, tr::kInverse, inverse);
    SetTrackerMatrix(t, tr::kMatrix, m);
}

std::uint8_t* TrackMatrix(std::uint8_t* t, const Matrix44* m, float dt) {
    // Source A serves here as the mark that a matrix was seen before; later calls test it for null
    // but do not replace it.
    const bool hadPrevious = TrackerSource<const void>(t, tr::kSourceA) != nullptr && dt > 0.0f;
    Matrix44 inverse = TrackerMatrix(t, tr::kInverse);
    MatrixInverse4x4(&inverse, m);
    if (hadPrevious) {
        TrackerVelocity(t, TrackerMatrix(t, tr::kMatrix), inverse, dt);
    } else {
        SetTrackerMatrix(t, tr::kVelocity, Matrix44{});
        SetTrackerSource(t, tr::kSourceA, m);
    }
    SetTrackerMatrix(t, tr::kInverse, inverse);
    SetTrackerMatrix(t, tr::kMatrix, *m);
    return hadPrevious ? t + tr::kVelocity : nullptr;
}

void CarryTrackerBy(std::uint8_t* t, const Matrix44& undo) {
    // The update takes the stored matrix as the previous one P and finds V = (I - P M^-1)
    // / dt: with P the undoing followed by M (where the sources hold the frame), P M^-1 is
    // the undoing itself, so a point of the frame moves by its share of the move over the
    // step.
    // Several moves before one step compose.
    const Matrix44 current = TrackerMatrix(t, tr::kMatrix);
    Matrix44 previous;
    // Undoing a shift of 2 from a frame at x = 3 stores x = 1; an update with dt = 0.5 that finds
    // it at 3 again reads a velocity of 4.
    Matrix44Product(&previous, &undo, &current);
    SetTrackerMatrix(t, tr::kMatrix, previous);
}

// Negative slots pass, as they mean none. The loop covers the 48 floats of the matrix, inverse and
// velocity, because one NaN there would spread into the next velocity.
bool VerifyTransformTracker(const std::uint8_t* t) {
    for (std::uint32_t field : {tr::kSlotA, tr::kSlotB})
        if (EffectI32(t + field) >= static_cast<std::int32_t>(CEffectContainer::kUserSlotCount)) return false;
    for (std::uint32_t at = tr::kMatrix; at < tr::kSourceA; at += 4)
        if (!std::isfinite(EffectF32(t + at))) return false;
    return true;
}

} // namespace fzgl
