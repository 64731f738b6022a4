/*
 * Turns a linked list of effect nodes into vertices and draw entries in a draw list's two arrays.
 * RecordEffectPrimitives resets the recorder, then passes the nodes' records to handlers chosen by
 * record kind. A drawing handler reserves vertices, takes the state from the record, writes and
 * fills the vertices and closes an entry; the order matters because the fill row comes with the
 * state and closing moves the write position past the reservation. Wrapper records lead to a
 * second handler table that applies an instance matrix. When vertices or entries run out, the draw
 * is refused and counted, and recording goes on.
 */
#include "engine/effect/draw/PrimitiveRecorder.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectVector3.h"
#include "engine/effect/draw/PrimitivePrograms.h"
#include "engine/effect/element/ChainElement.h"
#include "engine/effect/element/TrailElement.h"
#include "engine/math/MathMatrix.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace fzgl {

namespace {

namespace pr = primrec;

// Primitive types past the table (types from 61 on are mesh programs) take a row whose
// fills write nothing: row 26's columns 0, 1, 3 and 4, whose empty quad fill serves
// column 2 as well.
S_PRIMITIVE_FILL_ROW EmptyFillRow() {
    const S_PRIMITIVE_FILL_ROW& r = PrimitiveFillOps[26];
    return {{r.quad[0], r.quad[0], r.quad[0]}, r.normal, r.strip};
}
// Built during dynamic initialisation from a table that is filled before it, so the copy is
// complete. SetStateFromNode stores its address, which works because the row lives as long as the
// program.
const S_PRIMITIVE_FILL_ROW kEmptyFillRow = EmptyFillRow();

const S_PRIMITIVE_FILL_ROW& FillRowOf(std::uint32_t type) {
    return type < kPrimitiveFillRowCount ? PrimitiveFillOps[type] : kEmptyFillRow;
}

using namespace effectdraw;

V3 RowOf(const Matrix44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
void SetRow(Matrix44& m, int r, V3 v, float w) { m.m[r][0] = v.x, m.m[r][1] = v.y, m.m[r][2] = v.z, m.m[r][3] = w; }

Matrix44 LoadMatrix(const std::uint8_t* at) {
    Matrix44 m;
    std::memcpy(&m, at, sizeof(m));
    return m;
}

std::uint32_t Kind(const std::uint8_t* record) { return EffectU16(record + pr::kKind); }

// Quad types whose corners split along the other diagonal when the light runs across
// the first one.
bool SplitsByLight(std::uint32_t type) { return type <= 41 && ((0x3F300360000ull >> type) & 1u) != 0; }

// A largest sprite record: the handlers work on copies.
constexpr std::uint32_t kRecordCopyBytes = 144;
// PrimitiveRecordBytes must not return more than this size, as the copies are made without a
// further check.
struct SRecordCopy {
    alignas(16) std::uint8_t bytes[kRecordCopyBytes];
};

// The four corners, their texture coordinates, then the column's fill; one entry.
bool WriteQuad(EffectPrimitiveRecorder* r, const std::uint8_t* record, V3 p, V3 right, V3 up, std::uint32_t column,
               const float* arguments) {
    if (!BeginVertices(r, 4)) return false;
    SetStateFromNode(r, record);
    S_EFFECT_VERTEX* first = r->write;
    const float u0 = EffectF32(record + pr::kRect), v0 = EffectF32(record + pr::kRect + 4);
    const float u1 = EffectF32(record + pr::kRect + 8), v1 = EffectF32(record + pr::kRect + 12);
    V3 c[4] = {p - right + up, p - right - up, p + right + up, p + right - up};
    float uv[4][2] = {{u0, v0}, {u0, v1}, {u1, v0}, {u1, v1}};
    const std::uint32_t type = EffectU16(record + pr::kType);
    if (SplitsByLight(type)) {
        const V3 f{r->view.light.x, r->view.light.y, r->view.light.z};
        const float d1 = std::fabs(Dot(f, c[3] - c[0])), d2 = std::fabs(Dot(f, c[2] - c[1]));
        // On a tie, or when the light runs less along the line from corner 0 to corner 3, those
        // corners become vertices 1 and 2. Positions and texture coordinates are swapped together,
        // so a corner keeps its part of the image.
        if (d1 <= d2) {
            std::swap(c[0], c[1]), std::swap(c[2], c[3]);
            std::swap(uv[0], uv[1]), std::swap(uv[2], uv[3]);
        }
    }
    if (first != nullptr) {
        if (r->identityTransform) {
            for (int i = 0; i < 4; ++i) first[i] = S_EFFECT_VERTEX{c[i].x, c[i].y, c[i].z, 1.0f, 0, 0, uv[i][0], uv[i][1]};
            r->write = first + 4;
        } else {
            for (int i = 0; i < 4; ++i) PushVertex(r, S_EFFECT_VERTEX{c[i].x, c[i].y, c[i].z, 1.0f, 0, 0, uv[i][0], uv[i][1]});
        }
        // Runs after the vertices are written: packing fills read the texture coordinates and one
        // fill reads the positions. It replaces a, so the opaque alpha below has to come after it.
        r->view.fillRow->quad[column](r->view, first, record, arguments);
        // Flag bit 3: the entry carries the inverted alpha (option byte 1) and the
        // vertices are opaque.
        if (record[pr::kFlags] & pr::kFlagInvertedAlpha)
            for (int i = 0; i < 4; ++i) first[i].a |= 0xFF000000u;
    }
    return CloseEntry(r);
}

V3 ViewAxis(const EffectPrimitiveRecorder* r, int i) { return RowOf(r->view.cameraWorld, i); }

// Kind 1 turns the camera's right and up axes by the angle; pq passes the sine first, the order
// RotatedCorner and RotatedTangentWords expect. Sizes are full extents, so size 2 reaches 1 to
// either side of the position.
bool DrawBillboardOnce(EffectPrimitiveRecorder* r, const std::uint8_t* record) {
    const V3 p{EffectF32(record + pr::kPosition), EffectF32(record + pr::kPosition + 4), EffectF32(record + pr::kPosition + 8)};
    const float hw = EffectF32(record + pr::kSize) * 0.5f, hh = EffectF32(record + pr::kSecondSize) * 0.5f;
    if (Kind(record) == 1) {
        const float angle = EffectF32(record + pr::kDepthValue);
        const float s = std::sin(angle), c = std::cos(angle);
        const V3 right = ViewAxis(r, 0) * c + ViewAxis(r, 1) * s;
        const V3 up = ViewAxis(r, 1) * c - ViewAxis(r, 0) * s;
        const float pq[2] = {s, c};
        return WriteQuad(r, record, p, right * hw, up * hh, 1, pq);
    }
    return WriteQuad(r, record, p, ViewAxis(r, 0) * hw, ViewAxis(r, 1) * hh, 0, nullptr);
}

// The oriented kinds' matrix after the orientation mode; false for mode 0x41.
bool OrientedMatrix(const EffectPrimitiveRecorder* r, const std::uint8_t* record, Matrix44* out) {
    Matrix44 m = LoadMatrix(record + pr::kPosition);
    const std::uint8_t mode = record[pr::kFlags] & (pr::kFlagAxisBillboard | pr::kFlagCameraRotation);
    if (mode == (pr::kFlagAxisBillboard | pr::kFlagCameraRotation)) return false;
    if (mode == pr::kFlagAxisBillboard) {
        const V3 y = RowOf(m, 1), p = RowOf(m, 3);
        // Turns the quad about its own y axis towards the camera: the new x is perpendicular to y
        // and to the line to the camera.
        V3 x = Cross(y, ViewAxis(r, 3) - p);
        const float xx = Dot(x, x);
        // When the camera lies on the y axis, the cross product shrinks to almost nothing and its
        // direction means little; the old x row then stays.
        if (xx >= 1.1920929e-5f) {
            // Scales the new axis to the old one's length, read before SetRow overwrites it: a
            // cross product of length 5 and an old length of 2 give a factor of 0.4.
            x = x * (Length(RowOf(m, 0)) / std::sqrt(xx));
            SetRow(m, 0, x, 0.0f);
        }
        V3 z = Cross(RowOf(m, 0), y);
        const float zl = Length(z);
        if (zl > 0.0f) z = z * (Length(RowOf(m, 2)) / zl);
        SetRow(m, 2, z, 0.0f);
        m.m[1][3] = 0.0f;
    } else if (mode == pr::kFlagCameraRotation) {
        Matrix44 rotation = m, camera = r->view.cameraWorld;
        // Both translations are zeroed so that the product combines the rotations alone. Just rows
        // 0 to 2 are copied back, which leaves the record's position in m.
        rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
        camera.m[3][0] = camera.m[3][1] = camera.m[3][2] = 0.0f;
        Matrix44 combined;
        Matrix44Product(&combined, &rotation, &camera);
        for (int i = 0; i < 3; ++i) SetRow(m, i, RowOf(combined, i), m.m[i][3]);
    }
    *out = m;
    return true;
}

std::uint8_t ScaleByte(std::uint32_t value, float factor) {
    const float t = static_cast<float>(value) * factor;
    if (!(t > 0.0f)) return 0;
    return t >= 255.0f ? 255 : static_cast<std::uint8_t>(t);
}

// alpha is a reference into the record, which can be the caller's own, since DrawBlendable may
// pass it on without a copy. It is therefore restored on the way out, also when WriteQuad refuses.
// The early return comes before any change.
bool DrawOrientedOnce(EffectPrimitiveRecorder* r, std::uint8_t* record) {
    Matrix44 m;
    if (!OrientedMatrix(r, record, &m)) return false;
    const V3 p = RowOf(m, 3);
    const float hw = EffectF32(record + pr::kSize) * 0.5f, hh = EffectF32(record + pr::kSecondSize) * 0.5f;
    std::uint8_t& alpha = record[pr::kColour + 3];
    const std::uint8_t kept = alpha;
    if (record[pr::kFlags] & pr::kFlagEdgeFade) {
        const V3 n = RowOf(m, 2), d = ViewAxis(r, 3) - p;
        const float ln = Length(n), ld = Length(d);
        // Cosine of the angle between the normal and the line to the camera: at 60 degrees alpha
        // 200 drops to about 100. A zero-length vector gives 0, and so alpha 0, instead of a
        // division by zero.
        const float facing = (ln > 0.0f && ld > 0.0f) ? std::fabs(Dot(n, d)) / (ln * ld) : 0.0f;
        alpha = ScaleByte(alpha, facing);
    }
    const bool ok = WriteQuad(r, record, p, RowOf(m, 0) * hw, RowOf(m, 1) * hh, 2, &m.m[0][0]);
    alpha = kept;
    return ok;
}

// Twelve bits of a texture coordinate in [0, 1].
std::uint64_t Fixed12(float t) {
    if (!(t > 0.0f)) return 0;
    return t >= 1.0f ? 4095u : static_cast<std::uint64_t>(t * 4095.0f);
}

bool DrawMeshOnce(EffectPrimitiveRecorder* r, std::uint8_t* record) {
    Matrix44 m;
    if (!OrientedMatrix(r, record, &m)) return false;
    const std::uint32_t type = EffectU16(record + pr::kType);
    // Two 32-byte vertices are the room for one 64-byte instance record.
    S_EFFECT_VERTEX* at = ReserveVerticesAs(r, 2, 9);
    if (r->vertexCount == 0) return false; // refused
    SetStateFromNode(r, record);
    // Overwrites what SetStateFromNode and the reservation stored: state becomes the low byte of
    // the type minus 70, and vertexCount carries the type to AppendEffectDrawEntry, which packs
    // bits of it.
    r->state = static_cast<std::uint16_t>((type & 0xFFu) - 70u);
    r->vertexCount = type;
    if (at != nullptr) {
        float rows[12];
        const float sizes[3] = {EffectF32(record + pr::kSize), EffectF32(record + pr::kSecondSize),
                                EffectF32(record + pr::kDepthValue)};
        for (int i = 0; i < 3; ++i) {
            // Transposes: the scaled axes become columns and the position the fourth column,
            // giving three rows of four floats.
            for (int a = 0; a < 3; ++a) rows[4 * i + a] = m.m[a][i] * sizes[a];
            rows[4 * i + 3] = m.m[3][i];
        }
        std::uint8_t instance[64] = {};
        std::memcpy(instance, rows, sizeof(rows));
        std::memcpy(instance + 48, record + pr::kColour, 4);
        if (record[pr::kFlags] & pr::kFlagInvertedAlpha) instance[51] = 255;
        instance[52] = static_cast<std::uint8_t>(record[pr::kValue] | ((record[pr::kFlags] & pr::kFlagValueOffset) ? 0x80u : 0u));
        instance[53] = record[pr::kSecondValue];
        // Four 12-bit fields from bit 0 up, 48 bits in all; the top 16 stay 0.
        const std::uint64_t rect = Fixed12(EffectF32(record + pr::kRect)) | Fixed12(EffectF32(record + pr::kRect + 4)) << 12 |
                                   Fixed12(EffectF32(record + pr::kRect + 8)) << 24 |
                                   Fixed12(EffectF32(record + pr::kRect + 12)) << 36;
        std::memcpy(instance + 56, &rect, 8);
        // The write position isn't moved here; TakeEntrySlot sets it to the end of the
        // reservation.
        std::memcpy(at, instance, sizeof(instance));
    }
    return AppendEffectDrawEntry(r, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(EffectU64(record + pr::kMeshPointer))));
}

// One draw of a blendable kind, the record's own bits for blending cleared.
bool DrawKindOnce(EffectPrimitiveRecorder* r, std::uint8_t* record) {
    switch (Kind(record)) {
    case 0:
    case 1: return DrawBillboardOnce(r, record);
    case 2: return DrawOrientedOnce(r, record);
    default: return DrawMeshOnce(r, record);
    }
}

std::uint32_t PatternOffset(std::uint32_t kind) {
    return kind <= 1 ? pr::kSpritePattern : kind == 2 ? pr::kOrientedPattern : pr::kMeshPattern;
}

// Steps one cell right, at the row's end to the first column of the next row, and after the last
// cell back to the first. In a 4 x 4 atlas (0.75, 0, 1, 0.25) leads to (0, 0.25, 0.25, 0.5).
void NextAtlasFrame(std::uint8_t* record) {
    float u0 = EffectF32(record + pr::kRect), v0 = EffectF32(record + pr::kRect + 4);
    float u1 = EffectF32(record + pr::kRect + 8), v1 = EffectF32(record + pr::kRect + 12);
    const float w = u1 - u0, h = v1 - v0;
    // Slightly above 1, so rounding in the sum does not push the last column or row out.
    constexpr float kEdge = 1.0011920929f;
    if (u1 + w > kEdge) {
        if (v1 + h > kEdge) u0 = 0.0f, v0 = 0.0f, u1 = w, v1 = h;
        else u0 = 0.0f, v0 = v1, u1 = w, v1 = v1 + h;
    } else {
        u0 = u1, u1 = u1 + w;
    }
    SetEffectF32(record + pr::kRect, u0);
    SetEffectF32(record + pr::kRect + 4, v0);
    SetEffectF32(record + pr::kRect + 8, u1);
    SetEffectF32(record + pr::kRect + 12, v1);
}

void SetRgb(std::uint8_t* record, std::uint32_t weight, bool zero) {
    for (int i = 0; i < 3; ++i) record[pr::kColour + i] = zero ? 0 : static_cast<std::uint8_t>(record[pr::kColour + i] * weight >> 8);
}

// Frame blending, or one plain draw of a copy.
bool DrawBlendable(EffectPrimitiveRecorder* r, const std::uint8_t* record) {
    const std::uint32_t kind = Kind(record);
    const std::uint8_t flags = record[pr::kFlags];
    // Without blending the record is drawn as it is; the oriented kinds' fade puts
    // back what it changes.
    if (!(flags & (pr::kFlagColourBlend | pr::kFlagPrePass))) return DrawKindOnce(r, const_cast<std::uint8_t*>(record));
    SRecordCopy copy;
    std::memcpy(copy.bytes, record, PrimitiveRecordBytes(kind));
    std::uint8_t* c = copy.bytes;
    c[pr::kFlags] = static_cast<std::uint8_t>(flags & ~(pr::kFlagColourBlend | pr::kFlagPrePass));
    if (!r->frameBlending) return DrawKindOnce(r, c);
    const std::uint16_t group = EffectU16(c + pr::kCategory);
    if (group == 0 && (flags & pr::kFlagPrePass)) {
        SRecordCopy pre = copy;
        SetRgb(pre.bytes, 0, true);
        if (!DrawKindOnce(r, pre.bytes)) return false;
    }
    const float position = EffectF32(record + PatternOffset(kind));
    // The game's commands can write any value into a particle: a frame position that is
    // not finite blends nothing from the next frame.
    const float fraction = std::isfinite(position) ? position - std::floor(position) : 0.0f;
    // Position 3.25 gives w = 63 and weights 192 and 63: an alpha of 255 becomes 191 in the first
    // draw and 62 in the second.
    const std::uint32_t w = static_cast<std::uint32_t>(fraction * 255.0f);
    const std::uint16_t g = group == 0 ? 1 : group;
    SRecordCopy first = copy, second = copy;
    // With colour blending the first draw keeps its category and the second takes g; with alpha
    // blending both take g. g differs from the record's category only when that is 0.
    if (flags & pr::kFlagColourBlend) {
        SetRgb(first.bytes, 255 - w, false);
        SetRgb(second.bytes, w, false);
    } else {
        first.bytes[pr::kColour + 3] = static_cast<std::uint8_t>(c[pr::kColour + 3] * (255 - w) >> 8);
        second.bytes[pr::kColour + 3] = static_cast<std::uint8_t>(c[pr::kColour + 3] * w >> 8);
        SetEffectU16(first.bytes + pr::kCategory, g);
    }
    if (!DrawKindOnce(r, first.bytes)) return false;
    SetEffectU16(second.bytes + pr::kCategory, g);
    NextAtlasFrame(second.bytes);
    return DrawKindOnce(r, second.bytes);
}

bool DrawVertexList(EffectPrimitiveRecorder* r, std::uint8_t* record, const Matrix44* instance) {
    Matrix44 m = LoadMatrix(record + pr::kListMatrix);
    if (instance != nullptr) {
        Matrix44 both;
        Matrix44Product(&both, &m, instance);
        m = both;
    }
    const std::uint32_t count = EffectU32(record + pr::kListCount);
    const std::uint32_t code = Kind(record) == 3 ? 4u : 1u;
    const std::uint8_t* vertices = record + pr::kListVertices;
    const bool inverted = (record[pr::kFlags] & pr::kFlagInvertedAlpha) != 0;
    // With an instance, the first vertex's colour serves the whole list; without one each vertex
    // keeps its own.
    std::uint32_t shared = EffectU32(vertices + 12);
    if (instance != nullptr) {
        if (inverted) shared |= 0xFF000000u;
        const float o = instance->m[1][3] * 0x1p112f;
        shared = (shared & 0xFFFFFFu) | std::uint32_t{ScaleByte(shared >> 24, o)} << 24;
    }
    S_EFFECT_VERTEX* first = ReserveVerticesAs(r, count, code);
    // A count of 0 is no refusal: it passes and closes an entry without vertices.
    if (r->vertexCount == 0 && count != 0) return false;
    SetStateFromNode(r, record);
    r->layer = r->listLayer;
    // Has to follow SetStateFromNode, whose option1 comes from the record's colour field; a list
    // takes it from its first vertex.
    if (inverted && count != 0) r->option1 = static_cast<std::uint8_t>(255u - (EffectU32(vertices + 12) >> 24));
    if (first != nullptr) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* v = vertices + 32ull * i;
            const float x = EffectF32(v), y = EffectF32(v + 4), z = EffectF32(v + 8);
            S_EFFECT_VERTEX out{x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                                x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                                x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2],
                                1.0f, 0, 0, EffectF32(v + 16), EffectF32(v + 20)};
            std::uint32_t colour = instance ? shared : EffectU32(v + 12);
            if (!instance && inverted) colour |= 0xFF000000u;
            // Taken before PushVertex moves the write position on, so the fill reaches the vertex
            // just written.
            S_EFFECT_VERTEX* at = r->write;
            PushVertex(r, out);
            r->view.fillRow->strip(r->view, at, colour, record);
        }
    }
    return CloseEntry(r);
}

// ---- plain handlers ----
bool PlainSprite(EffectPrimitiveRecorder* r, std::uint8_t* record) { return DrawBlendable(r, record); }
bool PlainList(EffectPrimitiveRecorder* r, std::uint8_t* record) { return DrawVertexList(r, record, nullptr); }
bool PlainCallback(EffectPrimitiveRecorder* r, std::uint8_t* record) {
    EffectDrawCallback callback;
    std::memcpy(&callback, record + pr::kCallback, sizeof(callback));
    // A pointer outside the known draw functions is skipped and the record still counts as
    // handled. The null matrix stands for no instance.
    if (IsEffectDrawCallback(callback)) callback(record, r, nullptr);
    return true;
}
bool PlainNothing(EffectPrimitiveRecorder*, std::uint8_t*) { return true; }
bool PlainWrapper(EffectPrimitiveRecorder* r, std::uint8_t* record) {
    std::uint8_t* nested = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(EffectU64(record + pr::kNested)));
    const auto* m = reinterpret_cast<const Matrix44*>(static_cast<std::uintptr_t>(EffectU64(record + pr::kInstanceMatrix)));
    if (nested == nullptr || m == nullptr) return true;
    const std::uint32_t kind = Kind(nested);
    // The kind indexes the table below, so it is checked first. A wrapper inside a wrapper ends in
    // InstancedNothing, which rules out endless nesting.
    if (kind >= kPrimitiveKindCount) return true;
    return EffectInstancedPrimitiveOps[kind](r, nested, m);
}

// ---- through an instance matrix, whose [1][3] carries the opacity x 2^-112 ----
float InstanceOpacity(const Matrix44* m) { return m->m[1][3] * 0x1p112f; }

// Works on a copy, so the nested record can be drawn again through another matrix. For kinds 0 and
// 1 just the position moves; size and rotation ignore the instance matrix. Kinds 2 and 6 multiply
// their whole matrix by it.
bool InstancedSprite(EffectPrimitiveRecorder* r, std::uint8_t* record, const Matrix44* m) {
    SRecordCopy copy;
    std::memcpy(copy.bytes, record, PrimitiveRecordBytes(Kind(record)));
    std::uint8_t* c = copy.bytes;
    c[pr::kColour + 3] = ScaleByte(c[pr::kColour + 3], InstanceOpacity(m));
    if (Kind(record) <= 1) {
        Vector4 p{EffectF32(c + pr::kPosition), EffectF32(c + pr::kPosition + 4), EffectF32(c + pr::kPosition + 8), 1.0f};
        Vector4Transform(&p, m, &p);
        SetEffectF32(c + pr::kPosition, p.x);
        SetEffectF32(c + pr::kPosition + 4, p.y);
        SetEffectF32(c + pr::kPosition + 8, p.z);
    } else {
        const Matrix44 own = LoadMatrix(c + pr::kPosition);
        Matrix44 both;
        Matrix44Product(&both, &own, m);
        std::memcpy(c + pr::kPosition, &both, sizeof(both));
    }
    return DrawBlendable(r, c);
}
bool InstancedList(EffectPrimitiveRecorder* r, std::uint8_t* record, const Matrix44* m) { return DrawVertexList(r, record, m); }
bool InstancedCallback(EffectPrimitiveRecorder* r, std::uint8_t* record, const Matrix44* m) {
    EffectDrawCallback callback;
    std::memcpy(&callback, record + pr::kCallback, sizeof(callback));
    if (IsEffectDrawCallback(callback)) callback(record, r, m);
    return true;
}
bool InstancedNothing(EffectPrimitiveRecorder*, std::uint8_t*, const Matrix44*) { return true; }

// Moves the end of the reservation but not the write position, so the caller still finds its first
// vertex there.
void TakeVertices(EffectPrimitiveRecorder* r, std::uint32_t n) {
    r->firstVertex = r->verticesUsed;
    r->vertexCount = n;
    r->verticesUsed += n;
    if (r->reservedEnd != nullptr) r->reservedEnd += n;
}

} // namespace

const PrimitiveHandler EffectPrimitiveOps[kPrimitiveKindCount] = {
    PlainSprite, PlainSprite, PlainSprite, PlainList, PlainList, PlainCallback, PlainSprite, PlainNothing, PlainWrapper,
};
const InstancedPrimitiveHandler EffectInstancedPrimitiveOps[kPrimitiveKindCount] = {
    InstancedSprite,   InstancedSprite, InstancedSprite,  InstancedList,    InstancedList,
    InstancedCallback, InstancedSprite, InstancedNothing, InstancedNothing,
};

std::uint32_t PrimitiveRecordBytes(std::uint32_t kind) {
    switch (kind) {
    case 0:
    case 1: return pr::kSpritePattern + 4;
    case 2: return pr::kOrientedPattern + 4;
    case 6: return pr::kMeshPattern + 4;
    case 7: return 16;
    default: return 0;
    }
}

// A new draw function must be added to this list; until then both callback handlers skip it.
bool IsEffectDrawCallback(EffectDrawCallback callback) {
    return callback == RibbonDraw || callback == LineDraw || callback == BladeDraw || callback == ChainDraw;
}

void InitEffectPrimitiveRecorder(EffectPrimitiveRecorder* r) {
    std::memset(static_cast<void*>(r), 0, sizeof(*r));
    InstallPrimitiveFillTables(&r->view);
    SetIdentityTransform(r);
    r->takeNodeUserValue = true;
    r->frameBlending = true;
}

void RecordEffectPrimitives(EffectPrimitiveRecorder* r, S_EFFECT_NODE* nodes, S_EFFECT_DRAW_LIST* list,
                            std::uint32_t maxEntries) {
    list->totalCount = 0;
    list->specialCount = 0;
    if (list->vertices == nullptr) return;
    r->view = list->view;
    r->list = list;
    r->category = r->layer = r->state = r->option1 = r->option2 = 0;
    r->key = 0;
    r->vertexCapacity = list->vertexCapacity;
    r->verticesUsed = r->verticesRefused = 0;
    r->write = r->reservedEnd = list->vertices;
    r->takeNodeUserValue = true;
    SetIdentityTransform(r);
    if (maxEntries > list->entryCapacity) maxEntries = list->entryCapacity;
    // The limit is tested between nodes, and one blended record can add three entries, so
    // totalCount may pass maxEntries; TakeEntrySlot keeps the entries within capacity.
    for (S_EFFECT_NODE* node = nodes; node != nullptr && list->totalCount < maxEntries; node = node->next) {
        // The list runs in depth order, not in memory order: the records one and two
        // nodes on and the node after those are fetched while this one is written.
        if (S_EFFECT_NODE* next = node->next) {
            __builtin_prefetch(next->item);
            if (S_EFFECT_NODE* after = next->next) {
                __builtin_prefetch(after->item);
                __builtin_prefetch(after->next);
            }
        }
        if (r->takeNodeUserValue) r->key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node->resource));
        const std::uint32_t kind = Kind(node->item);
        // The result is ignored: a refused draw doesn't stop the list, and a later, smaller one
        // may still fit.
        if (kind < kPrimitiveKindCount) EffectPrimitiveOps[kind](r, node->item);
    }
    // Reports the demand, not the fill level: 98 vertices taken and 4 refused give 102.
    list->verticesUsed = r->verticesUsed + r->verticesRefused;
    list->verticesRefused = r->verticesRefused;
}

bool ReserveVertices(EffectPrimitiveRecorder* r, std::uint32_t n) {
    // The sum is formed in 64 bits, since a 32-bit one could wrap and pass the test. vertexCount =
    // 0 marks the refusal for callers that get just a null pointer back.
    if (n > kMaxEntryVertices || std::uint64_t{r->verticesUsed} + n > r->vertexCapacity) {
        r->verticesRefused += n;
        r->vertexCount = 0;
        return false;
    }
    TakeVertices(r, n);
    r->primitiveCode = 4;
    return r->write != nullptr;
}

bool BeginVertices(EffectPrimitiveRecorder* r, std::uint32_t n) {
    r->layer = r->listLayer;
    return ReserveVertices(r, n);
}

S_EFFECT_VERTEX* ReserveVerticesAs(EffectPrimitiveRecorder* r, std::uint32_t n, std::uint32_t code) {
    S_EFFECT_VERTEX* at = r->write;
    if (!ReserveVertices(r, n)) return nullptr;
    r->primitiveCode = code;
    return at;
}

void PushVertex(EffectPrimitiveRecorder* r, const S_EFFECT_VERTEX& v) {
    const Matrix44& m = r->transform;
    // The position is computed from v and not from out, so the new x doesn't enter y and z. No
    // bounds are checked, so vertices must be reserved first.
    S_EFFECT_VERTEX out = v;
    out.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
    out.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
    out.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
    *r->write++ = out;
}

std::uint32_t PackEntry(std::uint32_t code, std::uint32_t category, std::uint32_t layer, std::uint32_t material,
                        std::uint32_t count) {
    // Bits 0-2 code, 3-5 category, 6-7 layer, 8-19 material, 20-31 count. Code 4, category 6,
    // layer 0, material 1 and count 4 give 0x00400134.
    return (code & 7u) | (category & 7u) << 3 | (layer & 3u) << 6 | (material & 0xFFFu) << 8 | (count & 0xFFFu) << 20;
}

namespace {

// The slot the entry goes to, or null when the array is full: front entries from the
// start, category 6 from the end, and the two never meet.
S_EFFECT_DRAW_ENTRY* TakeEntrySlot(EffectPrimitiveRecorder* r, std::uint32_t category) {
    // Runs before the capacity test, so even after a refusal the next draw starts behind the
    // vertices already counted as taken.
    r->write = r->reservedEnd;
    S_EFFECT_DRAW_LIST* list = r->list;
    if (std::uint64_t{list->frontCount} + list->backCount >= list->entryCapacity) {
        ++list->entriesRefused;
        return nullptr;
    }
    ++list->totalCount;
    if (category == kBackToFrontCategory) {
        // With capacity 10 the first entry goes to index 9 and the next to 8, so the back part is
        // filled in reverse.
        S_EFFECT_DRAW_ENTRY* e = &list->entries[list->entryCapacity - 1 - list->backCount];
        ++list->backCount;
        if ((r->state >= 52 && r->state <= 57) || (r->state >= 84 && r->state <= 87)) ++list->specialCount;
        return e;
    }
    return &list->entries[list->frontCount++];
}

} // namespace

bool CloseEntry(EffectPrimitiveRecorder* r) {
    S_EFFECT_DRAW_ENTRY* e = TakeEntrySlot(r, r->category);
    if (e == nullptr) return false;
    e->word = PackEntry(r->primitiveCode, r->category, r->layer, r->material, r->vertexCount);
    e->firstVertex = r->firstVertex;
    e->key = r->key;
    e->mesh = 0;
    e->state = r->state;
    e->option1 = r->option1;
    e->option2 = r->option2;
    e->reserved = 0;
    return true;
}

bool CloseEntryAndClearLayer(EffectPrimitiveRecorder* r) {
    const bool ok = CloseEntry(r);
    r->layer = 0;
    return ok;
}

bool AppendEffectDrawEntry(EffectPrimitiveRecorder* r, const void* mesh) {
    S_EFFECT_DRAW_ENTRY* e = TakeEntrySlot(r, r->category);
    if (e == nullptr) return false;
    const std::uint64_t type = r->vertexCount;
    std::uint64_t word = 0;
    // Keeps the top 24 bits of the slot's first 8 bytes and replaces the low 40: category, type
    // bit 15, type bits 8-9, 12 bits of material and 22 bits of first vertex.
    std::memcpy(&word, e, 8);
    word &= ~0xFFFFFFFFFFull;
    word |= (r->category & 7u) | ((type >> 15) & 1u) << 3 | ((type >> 8) & 3u) << 4 | std::uint64_t{r->material & 0xFFFu} << 6 |
            std::uint64_t{r->firstVertex & 0x3FFFFFu} << 18;
    std::memcpy(e, &word, 8);
    e->key = r->key;
    e->mesh = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(mesh));
    e->state = r->state;
    e->option1 = r->option1;
    e->option2 = r->option2;
    return true;
}

void SetStateFromNode(EffectPrimitiveRecorder* r, const std::uint8_t* record) {
    r->material = EffectU16(record + pr::kMaterial);
    r->category = EffectU16(record + pr::kCategory);
    const std::uint32_t type = EffectU16(record + pr::kType);
    r->view.fillRow = &FillRowOf(type);
    // Types 61 to 69 give negative programs, which wrap in 16 bits: -9 becomes 65527.
    r->state = static_cast<std::uint16_t>(PrimitiveProgramOfType(type));
    r->option2 = (record[pr::kFlags] & pr::kFlagOption2) ? 1 : 0;
    r->option1 = (record[pr::kFlags] & pr::kFlagInvertedAlpha) ? static_cast<std::uint8_t>(255u - record[pr::kColour + 3]) : 0;
}

void SetVertexTransform(EffectPrimitiveRecorder* r, const Matrix44& m) {
    r->transform = m;
    Matrix44 identity;
    Matrix44Identity(&identity);
    // Compares bits, so a -0.0 counts as a difference; the vertices then just take the longer path
    // through PushVertex.
    r->identityTransform = std::memcmp(&m, &identity, sizeof(m)) == 0;
}
void SetIdentityTransform(EffectPrimitiveRecorder* r) {
    Matrix44Identity(&r->transform);
    r->identityTransform = true;
}

} // namespace fzgl
