/*
 * Turns quads read from a stream into shadow volumes and tests shapes against them. Load moves
 * pool elements from the free list to the used list. Build walks the used list, writes a
 * depth-sorted record for each quad that may be on screen, drops quads covered by nearer ones and
 * loosens planes whose edge is off screen. The queries reduce a shape to a depth key and a test
 * per plane, using those records and the near plane Build kept. A successful Load clears m_built,
 * so queries answer false until Build has run again.
 */
#include "engine/model/Occluder.h"

#include "engine/core/InputStream.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace fzgl {

namespace {

constexpr float kFloatMax = 3.4028235e38f;
// With a zero normal and the largest finite w, any finite point with w 1 scores kFloatMax, so this
// plane never turns a shape away.
constexpr Vector4 kDisabledPlane{0, 0, 0, kFloatMax};
constexpr std::uint32_t kCofMagic = 0x464F435Fu;   // "_COF"
constexpr std::uint32_t kCofVersion = 0x30303130u; // "0100"
constexpr std::uint64_t kCofHeaderBytes = 16;
constexpr std::uint64_t kCofQuadBytes = 64;

// Assembles the word from its lowest byte up, so neither the host's byte order nor the alignment
// of p matters.
std::uint32_t OccU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
float OccF32(const std::uint8_t* p) {
    const std::uint32_t bits = OccU32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

float OccDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float OccDot4(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Vector4 OccSub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vector4 OccCross(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
Vector4 OccPoint(const Vector4& v) { return {v.x, v.y, v.z, 1.0f}; }

// Zero stays zero; an infinite squared length gives not-a-number components.
Vector4 OccNormalize(const Vector4& v) {
    const float squared = OccDot3(v, v);
    if (squared == 0.0f) return {0, 0, 0, 0};
    // Dividing by an infinite length would give a zero normal, which IsSupportInside lets through.
    // With not-a-number components each comparison against the plane fails instead, so the quad
    // hides nothing.
    if (std::isinf(squared)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, 0.0f};
    }
    const float length = std::sqrt(squared);
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// The plane through the eye and the corners a and b.
Vector4 EdgePlane(const Vector4& eye, const Vector4& a, const Vector4& b) {
    // For an eye at the origin, a = (1,-1,1) and b = (1,1,1), the cross product is (-2,0,2). The
    // normal is then about (-0.71,0,0.71), and the point (0,0,2) scores 1.41, on the inner side.
    // Swapping a and b flips the sign.
    const Vector4 n = OccNormalize(OccCross(OccSub(eye, a), OccSub(eye, b)));
    return {n.x, n.y, n.z, -OccDot3(n, eye)};
}

// A triangle is rejected when its corner deepest inside one frustum plane still lies
// strictly outside it.
bool IsTriangleRejected(const S_FRUSTUM& f, const Vector4& a, const Vector4& b, const Vector4& c) {
    static constexpr int kOrder[6] = {0, 1, 4, 2, 3, 5};
    for (int i : kOrder) {
        const Vector4& p = f.planes[i].nd;
        const float da = OccDot3(p, a) + p.w, db = OccDot3(p, b) + p.w, dc = OccDot3(p, c) + p.w;
        // The planes face outwards, so the smallest of the three distances belongs to the
        // innermost corner. A triangle outside the frustum but not wholly beyond a single plane is
        // kept, which costs work but loses no occluder.
        if (std::min(da, std::min(db, dc)) > 0.0f) return true;
    }
    return false;
}

// Support point of an interval box in a direction: per axis the maximum when the
// direction component is positive.
Vector4 BoxSupport(const S_AABB& box, const Vector4& d) {
    return {d.x > 0.0f ? box.maximum.x : box.minimum.x, d.y > 0.0f ? box.maximum.y : box.minimum.y,
            d.z > 0.0f ? box.maximum.z : box.minimum.z, 1.0f};
}

Vector4 OrientedSupport(const S_ORIENTED_BOX& box, const Vector4& d) {
    Vector4 p = box.centre;
    const float extents[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    for (int i = 0; i < 3; ++i) {
        // Each axis adds its full extent towards d or away from it. An axis at right angles to d
        // takes the negative side, which leaves the point's reach along d unchanged.
        const float s = OccDot3(box.axis[i], d) > 0.0f ? extents[i] : -extents[i];
        p = {p.x + s * box.axis[i].x, p.y + s * box.axis[i].y, p.z + s * box.axis[i].z, 1.0f};
    }
    return p;
}

// Tests only the shape's deepest point against the normal; if that is strictly inside, the whole
// convex shape is. For the plane x > 2 and a box from x = 3 to 5, the support towards -x is 3, the
// result is 1, and the box passes.
template <class Support>
bool IsSupportInside(const Vector4& plane, Support support) {
    if (plane.x == 0.0f && plane.y == 0.0f && plane.z == 0.0f) return true;
    const Vector4 q = support(Vector4{-plane.x, -plane.y, -plane.z, 0.0f});
    return OccDot3(plane, q) + plane.w > 0.0f;
}

// The callback must accept all five planes; the first refusal ends the test.
bool AllPlanes(const S_OCCLUDER_ACTIVE& a, auto&& inside) {
    for (const Vector4& side : a.sides) {
        if (!inside(side)) return false;
    }
    return inside(a.plane);
}

// The corner two planes share, as the relabelling moves the planes.
std::uint32_t SharedCorner(const std::uint32_t a[2], const std::uint32_t b[2]) {
    // The two pairs must have a corner in common: when a[0] is not in b, a[1] is returned
    // unchecked.
    if (a[0] == b[0] || a[0] == b[1]) return a[0];
    return a[1];
}

} // namespace

COccluder* COccluder::Create(std::uint32_t capacity, IMemoryAllocator* allocator) {
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    if (!allocator) return nullptr;
    // The object, the elements and the active records share one block. Rounding the header up to
    // 16 keeps both arrays on the alignment their types demand, and the 64-bit product cannot wrap
    // for a 32-bit capacity.
    const std::uint64_t header = (sizeof(COccluder) + 15) & ~std::uint64_t{15};
    const std::uint64_t size =
        header + std::uint64_t{capacity} * (sizeof(S_OCCLUDER_ELEMENT) + sizeof(S_OCCLUDER_ACTIVE));
    void* block = allocator->AllocAligned(size, 16, S_ALLOC_INFO{kAllocTag, 0, 0});
    if (!block) return nullptr;
    auto* set = new (block) COccluder();
    auto* bytes = static_cast<std::uint8_t*>(block);
    set->m_refCount = 1;
    set->m_allocator = allocator;
    set->m_capacity = capacity;
    set->m_elements = reinterpret_cast<S_OCCLUDER_ELEMENT*>(bytes + header);
    set->m_active = reinterpret_cast<S_OCCLUDER_ACTIVE*>(bytes + header + std::uint64_t{capacity} * sizeof(S_OCCLUDER_ELEMENT));
    for (std::uint32_t i = 0; i < capacity; ++i) {
        new (&set->m_elements[i]) S_OCCLUDER_ELEMENT{};
        new (&set->m_active[i]) S_OCCLUDER_ACTIVE{};
    }
    set->ResetElements();
    return set;
}

void COccluder::Release() {
    OVT_ASSERT(m_refCount > 0);
    if (--m_refCount == 0) Destroy();
}

void COccluder::Destroy() {
    // The allocator must be read before the destructor ends the object's life. Freeing this one
    // block also releases both arrays.
    IMemoryAllocator* allocator = m_allocator;
    this->~COccluder();
    allocator->Free(this);
}

void COccluder::ResetElements() {
    for (std::uint32_t i = 0; i < m_capacity; ++i) {
        m_elements[i].groupId = -1;
        // Links are distances in elements, so 1 means the next slot; a capacity of 3 gives 1, 1,
        // 0. No element links to itself, which leaves 0 free to mean the end.
        m_elements[i].next = i + 1 < m_capacity ? 1 : 0;
        m_elements[i].previous = 0;
    }
    m_freeHead = m_capacity ? m_elements : nullptr;
    m_usedHead = nullptr;
}

// Pops the free head and pushes it onto the front of the used list, so the newest element is the
// used head. The group id and m_usedCount are left to the caller.
S_OCCLUDER_ELEMENT* COccluder::AllocateElement() {
    S_OCCLUDER_ELEMENT* e = m_freeHead;
    if (!e) return nullptr;
    m_freeHead = e->next ? e + e->next : nullptr;
    e->previous = 0;
    e->next = m_usedHead ? static_cast<std::int32_t>(m_usedHead - e) : 0;
    if (m_usedHead) m_usedHead->previous = static_cast<std::int32_t>(e - m_usedHead);
    m_usedHead = e;
    return e;
}

// The element must be on the used list. Both neighbours are resolved before its links are
// overwritten. With the list 2, 1, 0, freeing 1 sets element 2's next to -2 and element 0's
// previous to 2. m_usedCount is not changed here.
S_OCCLUDER_ELEMENT* COccluder::FreeElement(S_OCCLUDER_ELEMENT* e) {
    S_OCCLUDER_ELEMENT* next = e->next ? e + e->next : nullptr;
    S_OCCLUDER_ELEMENT* previous = e->previous ? e + e->previous : nullptr;
    e->groupId = -1;
    if (previous) {
        previous->next = next ? static_cast<std::int32_t>(next - previous) : 0;
    } else {
        m_usedHead = next;
    }
    if (next) next->previous = previous ? static_cast<std::int32_t>(previous - next) : 0;
    e->previous = 0;
    e->next = m_freeHead ? static_cast<std::int32_t>(m_freeHead - e) : 0;
    m_freeHead = e;
    return next;
}

std::int32_t COccluder::Load(IInputStream* stream) {
    if (!stream) return -1;
    std::uint8_t header[kCofHeaderBytes];
    if (stream->Read(header, 0, kCofHeaderBytes) < kCofHeaderBytes) return -1;
    const std::uint64_t count = OccU32(header + 12);
    // 64-bit sums: a count near 2^32 must not wrap past either check.
    if (OccU32(header) != kCofMagic || OccU32(header + 4) != kCofVersion) return -1;
    // The size field must match the count exactly: three quads need 16 + 3 * 64 = 208.
    if (OccU32(header + 8) != kCofHeaderBytes + kCofQuadBytes * count) return -1;
    if (count == 0 || count > std::uint64_t{m_capacity} - m_usedCount) return -1;

    std::int32_t group = -1;
    for (std::uint64_t i = 0; i < count; ++i) {
        S_OCCLUDER_ELEMENT* e = AllocateElement();
        OVT_ASSERT(e); // the count was checked against the free capacity
        // The head moves with each allocation, so the first element's index serves as a
        // provisional id until all quads are in.
        if (group < 0) group = static_cast<std::int32_t>(Index(e));
        e->groupId = group;
        std::uint8_t quad[kCofQuadBytes];
        bool ok = stream->Read(quad, 0, kCofQuadBytes) == kCofQuadBytes;
        for (int c = 0; ok && c < 4; ++c) {
            // The fourth float of each corner in the stream is ignored; w is 1 so that OccDot4
            // with a plane gives a distance.
            const Vector4 corner{OccF32(quad + 16 * c), OccF32(quad + 16 * c + 4), OccF32(quad + 16 * c + 8), 1.0f};
            // A non-finite corner would give not-a-number depth keys, which no sort orders.
            ok = std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z);
            e->corners[c] = corner;
        }
        if (!ok) {
            // The failed group sits at the front of the used list, so freeing runs newest first
            // and stops at the older groups. That also restores the free list's former order, and
            // m_usedCount has not been raised yet.
            for (S_OCCLUDER_ELEMENT* f = e; f && f->groupId == group;) f = FreeElement(f);
            return -1;
        }
    }
    S_OCCLUDER_ELEMENT* head = m_usedHead;
    // In a fresh pool, three quads take indices 0, 1 and 2: the provisional id is 0, the head is
    // 2, and 2 is returned.
    const std::int32_t h = static_cast<std::int32_t>(Index(head));
    for (S_OCCLUDER_ELEMENT* e = head; e && e->groupId == group; e = e->next ? e + e->next : nullptr) e->groupId = h;
    m_usedCount += static_cast<std::uint32_t>(count);
    m_built = 0;
    return h;
}

bool COccluder::Build(const S_CAMERA& camera) {
    S_FRUSTUM frustum{};
    BuildFrustum(&frustum, camera.viewProjection, (camera.flags & S_CAMERA::kReversedDepth) != 0,
                 FRUSTUM_NEAR_Z_ZERO);
    if (m_built && std::memcmp(frustum.planes, m_frustum.planes, sizeof frustum.planes) == 0 &&
        std::memcmp(frustum.signs, m_frustum.signs, sizeof frustum.signs) == 0) {
        return true;
    }
    m_frustum = frustum;
    const Vector4& nearPlane = frustum.planes[4].nd;

    m_activeCount = 0;
    for (S_OCCLUDER_ELEMENT* e = m_usedHead; e; e = e->next ? e + e->next : nullptr) {
        const Vector4* c = e->corners;
        // The quad is split along the diagonal from corner 0 to corner 2 and skipped only if both
        // halves are rejected, possibly by different planes.
        if (IsTriangleRejected(frustum, c[0], c[1], c[2]) && IsTriangleRejected(frustum, c[2], c[3], c[0])) continue;
        S_OCCLUDER_ACTIVE& a = m_active[m_activeCount++];
        const Vector4 n = OccNormalize(OccCross(OccSub(c[0], c[1]), OccSub(c[0], c[2])));
        a.plane = {n.x, n.y, n.z, -OccDot3(n, c[0])};
        a.element = e;
        a.depthKey = kFloatMax;
        // The near plane faces the eye, so the negated distance is depth beyond it. Corner depths
        // 5, 7, 9 and 6 give the key 5; a corner in front of the near plane makes the key
        // negative.
        for (int i = 0; i < 4; ++i) a.depthKey = std::min(a.depthKey, -OccDot4(nearPlane, c[i]));
        a.hidden = 0;
    }
    // Nearest first: the covering pass below looks only at later records, and Query stops at the
    // first one that is too deep.
    std::sort(m_active, m_active + m_activeCount,
              [](const S_OCCLUDER_ACTIVE& x, const S_OCCLUDER_ACTIVE& y) { return x.depthKey < y.depthKey; });

    const Vector4 eye = camera.eye;
    for (std::uint32_t i = 0; i < m_activeCount; ++i) {
        S_OCCLUDER_ACTIVE& a = m_active[i];
        const Vector4* c = a.element->corners;
        std::uint32_t tl, tr, bl, br;
        // The eye must end up on the negative side of the plane, so the other branch flips it.
        // Each branch walks the edges in the opposite direction to the other, which keeps the side
        // normals pointing inwards from either face of the quad.
        if (OccDot4(a.plane, eye) < 0.0f) {
            tl = 3, tr = 0, bl = 2, br = 1;
            a.sides[0] = EdgePlane(eye, c[2], c[3]);
            a.sides[1] = EdgePlane(eye, c[0], c[1]);
            a.sides[2] = EdgePlane(eye, c[3], c[0]);
            a.sides[3] = EdgePlane(eye, c[1], c[2]);
        } else {
            a.plane = {-a.plane.x, -a.plane.y, -a.plane.z, -a.plane.w};
            tl = 0, tr = 3, bl = 1, br = 2;
            a.sides[0] = EdgePlane(eye, c[1], c[0]);
            a.sides[1] = EdgePlane(eye, c[3], c[2]);
            a.sides[2] = EdgePlane(eye, c[0], c[3]);
            a.sides[3] = EdgePlane(eye, c[2], c[1]);
        }
        // The second branch packs 0, 3, 1, 2 as 0 + 12 + 16 + 128 = 156. These names follow the
        // quad's own corner order and may be turned against the screen until the relabelling
        // below.
        a.cornerBits = static_cast<std::uint8_t>(tl | tr << 2 | bl << 4 | br << 6);
    }

    for (std::uint32_t i = 0; i < m_activeCount; ++i) {
        const S_OCCLUDER_ACTIVE& a = m_active[i];
        // Whatever a hidden quad covers is also covered by the nearer quad hiding it, so its own
        // pass can be skipped.
        if (a.hidden) continue;
        for (std::uint32_t j = i + 1; j < m_activeCount; ++j) {
            S_OCCLUDER_ACTIVE& b = m_active[j];
            if (b.hidden) continue;
            bool inside = true;
            for (int k = 0; k < 4 && inside; ++k) {
                const Vector4& p = b.element->corners[k];
                inside = AllPlanes(a, [&](const Vector4& plane) { return OccDot4(plane, p) > 0.0f; });
            }
            // A volume is bounded by planes and therefore convex, so four corners inside put the
            // whole quad inside.
            if (inside) b.hidden = 1;
        }
    }
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_activeCount; ++i) {
        // Moving records forward in place keeps their depth order.
        if (!m_active[i].hidden) m_active[kept++] = m_active[i];
    }
    m_activeCount = kept;

    if (m_activeCount) {
        const Vector4 forward = OccSub(camera.target, camera.eye);
        const float fl = std::sqrt(OccDot3(forward, forward));
        const Vector4 f{forward.x / fl, forward.y / fl, forward.z / fl, 0.0f};
        const Vector4 sc = OccCross(f, camera.up);
        const float sl = std::sqrt(OccDot3(sc, sc));
        const Vector4 s{sc.x / sl, sc.y / sl, sc.z / sl, 0.0f};
        const Vector4 u = OccCross(s, f);
        // New (left, right, top, bottom) as indices into the old (L, R, T, B).
        static constexpr std::uint32_t kRelabel[4][4] = {{0, 1, 2, 3}, {2, 3, 1, 0}, {1, 0, 3, 2}, {3, 2, 0, 1}};
        for (std::uint32_t i = 0; i < m_activeCount; ++i) {
            S_OCCLUDER_ACTIVE& a = m_active[i];
            float best = -100.0f;
            std::uint32_t winner = 0;
            for (std::uint32_t k = 0; k < 4; ++k) {
                const Vector4* p = a.sides;
                const std::uint32_t* r = kRelabel[k];
                // Inner normals of a well-labelled quad point right, left, down and up for left,
                // right, top and bottom, giving a score of up to 4. If the old top normal points
                // right, bottom left, right down and left up, relabelling 1 scores 4 and
                // relabelling 0 scores 0.
                const float score = OccDot3(p[r[0]], s) - OccDot3(p[r[1]], s) - OccDot3(p[r[2]], u) + OccDot3(p[r[3]], u);
                if (score > best) best = score, winner = k;
            }
            // Corners each old plane passes through: left (TL, BL), right (TR, BR), top
            // (TL, TR), bottom (BL, BR).
            const std::uint8_t bits = a.cornerBits;
            const std::uint32_t tl = Corner(bits, 0), tr = Corner(bits, 1), bl = Corner(bits, 2), br = Corner(bits, 3);
            const std::uint32_t through[4][2] = {{tl, bl}, {tr, br}, {tl, tr}, {bl, br}};
            const std::uint32_t* r = kRelabel[winner];
            const Vector4 old[4] = {a.sides[0], a.sides[1], a.sides[2], a.sides[3]};
            for (int k = 0; k < 4; ++k) a.sides[k] = old[r[k]];
            // A new corner is where its two new sides meet. With old corners 0, 3, 1, 2 and
            // relabelling 1, the new top-left joins old top {0, 3} and old right {3, 2}, giving 3;
            // the full result is 3, 2, 0, 1.
            const std::uint32_t ntl = SharedCorner(through[r[0]], through[r[2]]);
            const std::uint32_t ntr = SharedCorner(through[r[1]], through[r[2]]);
            const std::uint32_t nbl = SharedCorner(through[r[0]], through[r[3]]);
            const std::uint32_t nbr = SharedCorner(through[r[1]], through[r[3]]);
            a.cornerBits = static_cast<std::uint8_t>(ntl | ntr << 2 | nbl << 4 | nbr << 6);
        }

        for (std::uint32_t i = 0; i < m_activeCount; ++i) {
            S_OCCLUDER_ACTIVE& a = m_active[i];
            const Vector4* c = a.element->corners;
            const Vector4& tl = c[Corner(a.cornerBits, 0)];
            const Vector4& tr = c[Corner(a.cornerBits, 1)];
            const Vector4& bl = c[Corner(a.cornerBits, 2)];
            const Vector4& br = c[Corner(a.cornerBits, 3)];
            auto outside = [&](int plane, const Vector4& p) { return OccDot4(frustum.planes[plane].nd, p) >= 0.0f; };
            const bool outLeft = outside(0, tl) && outside(0, bl);
            const bool outRight = outside(1, tr) && outside(1, br);
            // A side whose two corners are both on or beyond the matching screen edge need not
            // limit the volume, since a shape reaching past it there is off screen. Copying the
            // opposite plane makes the test redundant; with both sides out, neither limits it.
            if (outLeft && outRight) {
                a.sides[0] = a.sides[1] = kDisabledPlane;
            } else if (outLeft) {
                a.sides[0] = a.sides[1];
            } else if (outRight) {
                a.sides[1] = a.sides[0];
            }
            const bool outTop = outside(3, tl) && outside(3, tr);
            const bool outBottom = outside(2, bl) && outside(2, br);
            if (outTop && outBottom) {
                a.sides[2] = a.sides[3] = kDisabledPlane;
            } else if (outTop) {
                a.sides[2] = a.sides[3];
            } else if (outBottom) {
                a.sides[3] = a.sides[2];
            }
        }
    }
    // Set even when no record is left, so an unchanged camera does not repeat the work.
    m_built = 1;
    return true;
}

template <class Inside>
bool COccluder::Query(float key, Inside inside) const {
    for (std::uint32_t i = 0; i < m_activeCount; ++i) {
        const S_OCCLUDER_ACTIVE& a = m_active[i];
        // With record keys 5, 12 and 20 and a shape key of 10, only the first record is tested.
        if (a.depthKey > key) return false;
        if (AllPlanes(a, inside)) return true;
    }
    return false;
}

template <class Support>
bool COccluder::IsConvexOccluded(Support support) const {
    if (!m_built || !m_activeCount) return false;
    const Vector4& n = m_frustum.planes[4].nd;
    // The support point towards the near plane's outward normal is the shape's nearest point. For
    // a near plane at z = 1 facing -z and a box from z = 4 to 6, the key is 3.
    const float key = -(OccDot3(n, support(n)) + n.w);
    return Query(key, [&](const Vector4& plane) { return IsSupportInside(plane, support); });
}

bool COccluder::IsBoxOccluded(const S_AABB& box) const {
    return IsConvexOccluded([&](const Vector4& d) { return BoxSupport(box, d); });
}

bool COccluder::IsOrientedBoxOccluded(const S_ORIENTED_BOX& box) const {
    return IsConvexOccluded([&](const Vector4& d) { return OrientedSupport(box, d); });
}

bool COccluder::IsCapsuleOccluded(const S_CAPSULE& capsule) const {
    if (!m_built || !m_activeCount) return false;
    const Vector4& n = m_frustum.planes[4].nd;
    const Vector4& c = capsule.centre;
    const Vector4& ax = capsule.axis;
    const float h = capsule.halfLength, r = capsule.radius;
    const Vector4 end1{c.x - ax.x * h, c.y - ax.y * h, c.z - ax.z * h, 1.0f};
    const Vector4 end2{c.x + ax.x * h, c.y + ax.y * h, c.z + ax.z * h, 1.0f};
    const Vector4& nearest = OccDot3(OccSub(end2, end1), n) > 0.0f ? end2 : end1;
    // Moving the nearer end by the radius along the normal reaches the capsule's nearest point,
    // provided the normal has unit length.
    const Vector4 p{nearest.x + r * n.x, nearest.y + r * n.y, nearest.z + r * n.z, 1.0f};
    const float key = -(OccDot3(n, p) + n.w);
    // A capsule is the hull of two equal spheres, so both end centres must be more than r inside.
    // With r = 2, distances 3 and 2.5 pass, while 3 and 1.5 fail.
    return Query(key, [&](const Vector4& plane) { return OccDot4(plane, end1) > r && OccDot4(plane, end2) > r; });
}

bool COccluder::IsSphereOccluded(const S_SPHERE& sphere) const {
    if (!m_built || !m_activeCount) return false;
    const Vector4& n = m_frustum.planes[4].nd;
    const Vector4 centre = OccPoint(sphere.centre);
    const float r = sphere.radius;
    const Vector4 p{centre.x + r * n.x, centre.y + r * n.y, centre.z + r * n.z, 1.0f};
    const float key = -(OccDot3(n, p) + n.w);
    // Strictly more than the radius is needed: a sphere touching a plane counts as visible.
    return Query(key, [&](const Vector4& plane) { return OccDot4(plane, centre) > r; });
}

} // namespace fzgl
