// Two arbitrary shapes through every pair query in both orders: answers must be
// finite and the two orders must mirror each other (points exchanged, normal negated).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/collision/ContactRecord.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"
#include "fuzz/FuzzTarget.h"
#include "tools/collision/PairDispatch.h"

using namespace collisiontest;

namespace {

constexpr int kKinds = 7;

// Values in [-100, 100] from two bytes each; a missing byte reads as 0, so short inputs
// give the degenerate zero sizes the routines must survive.
struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    float Next() {
        uint8_t b[2] = {0, 0};
        for (uint8_t& v : b) v = at < size ? data[at++] : 0;
        const int16_t raw = static_cast<int16_t>(b[0] | (b[1] << 8));
        return static_cast<float>(raw) / 327.67f;
    }
    Vector4 Point() { return Vector4{Next(), Next(), Next(), 0.0f}; }
    float Size() { return std::fabs(Next()); }
};

Quaternion Rotation(Reader& r) {
    Quaternion q{r.Next(), r.Next(), r.Next(), r.Next()};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(len > 1e-3f)) return Quaternion{0, 0, 0, 1};
    return Quaternion{q.x / len, q.y / len, q.z / len, q.w / len};
}

// A record that keeps its kind's invariants (unit axes, non-negative sizes, a triangle
// with a plane); false for a triangle without one, which callers never pass.
bool Decode(Reader& r, Prim kind, AnyShape* s) {
    *s = AnyShape{};
    s->kind = kind;
    const Vector4 c = r.Point();
    switch (kind) {
        case Prim::Box:
            SetOrientedBoxFromRotation(&s->box, c, Rotation(r), Vector4{r.Size(), r.Size(), r.Size(), 0});
            return true;
        case Prim::Sphere: SetSphere(&s->sphere, c, r.Size()); return true;
        case Prim::Cylinder:
            SetCylinder(&s->cylinder, c, fzgl::GetUpAxisFromRotation(Rotation(r)), r.Size(), r.Size());
            return true;
        case Prim::Capsule:
            SetCapsule(&s->capsule, c, fzgl::GetUpAxisFromRotation(Rotation(r)), r.Size(), r.Size());
            return true;
        case Prim::Triangle: {
            const Vector4 b = r.Point(), d = r.Point();
            if (!fzgl::IsValidTriangle(c, b, d)) return false;
            s->triangle = S_TRIANGLE{{c, b, d}, {}};
            fzgl::UpdateTrianglePlane(&s->triangle);
            return true;
        }
        case Prim::Aabb: {
            const Vector4 h{r.Size(), r.Size(), r.Size(), 0};
            s->aabb = S_AABB{c + h, c - h};
            return true;
        }
        case Prim::Segment: s->segment = S_SEGMENT{c, r.Point()}; return true;
    }
    return false;
}

bool Finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }

// Reports the pair before stopping, so a failing input can be read without a debugger.
#define CHECK_PAIR(ok)                                                                                    \
    do {                                                                                                  \
        if (!(ok)) {                                                                                      \
            std::fprintf(stderr, "failed: %s (op %d)\n  A %s\n  B %s\n", #ok, static_cast<int>(op),       \
                         Describe(a).c_str(), Describe(b).c_str());                                       \
            std::abort();                                                                                 \
        }                                                                                                 \
    } while (0)

void AppendValue(OvtFuzzInput& out, float v) {
    const int16_t raw = static_cast<int16_t>(std::lround(v * 327.67f));
    out.push_back(static_cast<uint8_t>(raw & 0xFF));
    out.push_back(static_cast<uint8_t>((raw >> 8) & 0xFF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Reader r{data + 1, size - 1};
    AnyShape a, b;
    if (!Decode(r, static_cast<Prim>(data[0] % kKinds), &a)) return 0;
    if (!Decode(r, static_cast<Prim>((data[0] / kKinds) % kKinds), &b)) return 0;
    for (PairOp op : {PairOp::Overlap, PairOp::ClosestPoints, PairOp::Penetration}) {
        PairResult ab, ba;
        const bool hasAB = RunPair(op, a, b, &ab);
        const bool hasBA = RunPair(op, b, a, &ba);
        if (hasAB && ab.answer && op != PairOp::Overlap) {
            CHECK_PAIR(Finite(ab.pA) && Finite(ab.pB));
            if (op == PairOp::Penetration) CHECK_PAIR(Finite(ab.normal));
        }
        if (!hasAB || !hasBA) continue;
        // Two triangles that only touch (a shared vertex, which these inputs produce
        // often) are decided by rounding in either order; all else must agree.
        if (!(a.kind == Prim::Triangle && b.kind == Prim::Triangle)) CHECK_PAIR(ab.answer == ba.answer);
        // Two shapes of one kind run one routine with the roles exchanged, which is not a
        // mirror of itself to the last bit; other pairs swap exactly.
        if (!ab.answer || op == PairOp::Overlap || a.kind == b.kind) continue;
        CHECK_PAIR(std::memcmp(&ab.pA, &ba.pB, sizeof(Vector4)) == 0 && std::memcmp(&ab.pB, &ba.pA, sizeof(Vector4)) == 0);
        if (op == PairOp::Penetration) {
            CHECK_PAIR(ab.normal.x == -ba.normal.x && ab.normal.y == -ba.normal.y && ab.normal.z == -ba.normal.z);
        }
    }
    // The contact-with-features cells: the penetration cell's answer and points, and a
    // feature word on each side that names geometry of that shape.
    const PairOp op = PairOp::Penetration;
    fzgl::S_CONTACT c{};
    bool touching = false;
    if (RunContactWithFeatures(a, b, &c, &touching)) {
        PairResult p;
        CHECK_PAIR(RunPair(op, a, b, &p) && p.answer == touching);
        if (touching) {
            CHECK_PAIR(Finite(c.pointA) && Finite(c.pointB) && Finite(c.normal));
            CHECK_PAIR(FeatureVertexCount(a, c.featureA) > 0 && FeatureVertexCount(b, c.featureB) > 0);
        }
    }
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // Every kind pair, overlapping and apart, plus one all-zero pair of each.
    for (int ka = 0; ka < kKinds; ++ka) {
        for (int kb = 0; kb < kKinds; ++kb) {
            for (float offset : {0.3f, 4.0f}) {
                OvtFuzzInput in{static_cast<uint8_t>(ka + kKinds * kb)};
                const float first[] = {0, 0, 0, 0.2f, 0.1f, 0, 1, 1, 1.5f, 0.5f, 1, 0.5f, 0, 1, 0};
                for (float v : first) AppendValue(in, v);
                const float second[] = {offset, 0.5f, 0, 0, 0.7f, 0.2f, 0.5f, 0.8f, 0.6f, 1.2f, offset, 1, 1, 0.5f, 2};
                for (float v : second) AppendValue(in, v);
                seeds.push_back(in);
            }
            seeds.push_back(OvtFuzzInput{static_cast<uint8_t>(ka + kKinds * kb)});
        }
    }
    // Found by fuzzing: a point-sized box, slightly turned, on the axis of a box that is
    // a bare segment; the two orders once disagreed by a rounding residue.
    OvtFuzzInput box{0};
    const float pointBox[] = {0, 0, 0, 0.01f, 0.02f, 0.03f, 1, 0, 0, 0};
    const float segmentBox[] = {0.012f, 0, 0, 0, 0, 0, 1, 32.17f, 0, 0};
    for (float v : pointBox) AppendValue(box, v);
    for (float v : segmentBox) AppendValue(box, v);
    seeds.push_back(box);
    // Found by fuzzing (byte for byte): a point capsule on a segment's middle, thin
    // cylinders barely touching, a long flat box past a box's edge axis. The two orders
    // once disagreed on each.
    static const std::vector<uint8_t> found[] = {
        {0x10, 0x43, 0x00, 0x00, 0x00, 0x01, 0x00, 0x60, 0x40, 0x48, 0x01, 0x48, 0x01, 0x00, 0x00, 0x00, 0x03, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0c, 0x55, 0xf0, 0x36, 0x8c, 0x06, 0x00, 0x00, 0x00, 0xa4, 0x00, 0x21, 0x00, 0x00, 0x00, 0x48, 0x01, 0x48, 0x01, 0xec, 0x06, 0x00, 0x00, 0x48, 0x01, 0x00, 0x00, 0x48, 0x01, 0x48, 0x01, 0xec},
        {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42, 0x01, 0x00, 0x00, 0x1f, 0x8a, 0x8a, 0x8a, 0x8a, 0x8a, 0x00, 0x00, 0x8a, 0x00, 0x00, 0x00, 0x42, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2b, 0x00, 0x00, 0x1f, 0x8a, 0x8a, 0x60, 0x8a, 0x57, 0x60, 0x8a, 0x57, 0xf8, 0xa4, 0x01, 0xa4, 0x00, 0x96, 0x02},
        {0x18, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x00, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a},
        {0x00, 0xa4, 0x01, 0x1f, 0x05, 0x48, 0x01, 0x48, 0x01, 0xb1, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x1f, 0x05, 0x48, 0x01, 0x48, 0x01, 0xb1, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x01, 0x00, 0x00, 0x62, 0x00, 0x00, 0x00, 0x48, 0x01, 0x00, 0x00, 0x62, 0x00, 0xa4, 0x00, 0x00, 0x00},
        // Two segments meeting end to end at a shallow angle.
        {0x30, 0x30, 0x30, 0x3d, 0x30, 0x30, 0xa0, 0x30, 0x30, 0x30, 0x30, 0x30,
         0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31},
        // A bare segment box grazing a large cube's corner: the rounding slack once
        // differed between the two orders.
        {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x03, 0x07, 0x00, 0x00, 0x0a, 0x48, 0x01, 0x00, 0x00, 0x00, 0x00, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x43, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0xc1, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x00, 0x00},
        // Capsules whose cores lie exactly the sum of the radii apart: the rounding of
        // the core distance once decided the overlap differently in the two orders.
        {0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x29, 0x2f, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x42, 0x00, 0x21, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x42, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x48, 0xff, 0xff, 0xff, 0xff, 0x4a, 0x4a, 0x4a},
        {0x18, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x4a, 0x00},
        // Long segments meeting near an end, their nearest points right at the touching
        // tolerance: the two orders once disagreed.
        {0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31, 0xc7, 0x30, 0x30, 0x30, 0x30, 0x30,
         0x30, 0xa4, 0x00, 0x00, 0xe5, 0x30, 0xc7, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31},
        // A turned box against a sliver triangle: the plane recomputed in the box's frame
        // once rounded to a zero normal.
        {0x1c, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf6, 0x41, 0x00, 0x21, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x03, 0x00,
         0x07, 0x00, 0x0a, 0x00, 0x48, 0x01, 0x00, 0xff, 0xff, 0x02},
        // A zero-radius capsule whose core runs along a triangle's edge: the closest
        // points once divided zero by zero.
        {0x1f, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x1c, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x00, 0xec, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xec, 0x01, 0x00, 0x00, 0x00, 0x00},
    };
    for (const std::vector<uint8_t>& in : found) seeds.push_back(in);
}
