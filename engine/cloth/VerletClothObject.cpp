/*
 * Simulates a grid of cloth particles with position Verlet, where indices below the fixed count
 * follow the skeleton and the rest move freely. Create checks the outside data first, because the
 * solver later indexes particles straight from the neighbour table; the constructor then lays the
 * position arrays and rest angles behind the object in the same block. Each Update swaps the two
 * output buffers, skins the fixed particles, carries the free ones over and hands them to Step,
 * which takes at most one fixed-length step and then alternates link solving with collision.
 * Restart puts the cloth back in its rest pose and settles it by running Step repeatedly. The
 * helpers outside the class take their data as arguments, the grid ones with a byte stride, so
 * they do not depend on this cloth's own records.
 */
#include "engine/cloth/VerletClothObject.h"

#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothKindMaker.h"
#include "engine/cloth/ClothLinks.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothNoise.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/ClothWorkStack.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kVerletClothTag = 8;
// The object, then its position arrays.
constexpr std::uint64_t kVerletObjectBytes = (sizeof(CVerletClothObject) + 15) & ~std::uint64_t{15};

bool VerletHasNeighbour(std::uint32_t i) { return i != kClothNoNeighbour; }
// A NaN fails both comparisons and comes back as NaN, so callers depend on the settings having
// been checked as finite.
float VerletClamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The stride is in bytes: larger records can be walked too, as long as each one begins with the
// fields of S_CLOTH_NEIGHBOURS.
const S_CLOTH_NEIGHBOURS& VerletNeighbourAt(const void* table, std::uint32_t stride, std::uint32_t i) {
    return *reinterpret_cast<const S_CLOTH_NEIGHBOURS*>(static_cast<const std::uint8_t*>(table) + std::size_t{i} * stride);
}

// A vector without length gives zero instead of a division by zero, so two coinciding rest points
// add nothing to a sum of directions. The w component is dropped.
Vector4 VerletNormalised3(const Vector4& v) {
    const float l2 = ClothLengthSq3(v);
    return l2 > 0.0f ? ClothScale(Vector4{v.x, v.y, v.z, 0.0f}, 1.0f / std::sqrt(l2)) : Vector4{0, 0, 0, 0};
}

// Create sizes the block by this test and the constructor fills the rest angles by it, so both
// must keep using the same one; otherwise the angles would be written past the block.
bool VerletHasLimits(const S_VERLET_CLOTH_SETTINGS& s) { return s.polarStrength > 0.0f || s.azimuthStrength > 0.0f; }

bool VerletFiniteMatrix(const Matrix44& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// Builds the axes the angle limits are measured in. Unit directions to the previous particle in
// the row and to the next in the column are summed, so that long links weigh no more than short
// ones. Row 1 is the column direction v, row 2 is a x v, and row 0 is the part of a at right
// angles to v. For a = (1,0,0) and v = (0,-1,0) the rows are (1,0,0), (0,-1,0) and (0,0,-1). Both
// outputs are written even when the result is false, so the caller must test it.
bool ComputeClothFrame(std::uint32_t N, const Vector4* rest, const void* neighbours, std::uint32_t stride,
                       Matrix44* frame, Matrix44* inverse) {
    Vector4 a{0, 0, 0, 0}, v{0, 0, 0, 0};
    for (std::uint32_t i = 0; i < N; ++i) {
        const S_CLOTH_NEIGHBOURS& n = VerletNeighbourAt(neighbours, stride, i);
        if (VerletHasNeighbour(n.previousInRow) && n.previousInRow < N)
            a = ClothAdd(a, VerletNormalised3(ClothSub(rest[n.previousInRow], rest[i])));
        if (VerletHasNeighbour(n.nextInColumn) && n.nextInColumn < N)
            v = ClothAdd(v, VerletNormalised3(ClothSub(rest[n.nextInColumn], rest[i])));
    }
    // Directions that cancel (a closed ring's rows) leave no sideways axis: a sum that
    // short is rounding, not a direction.
    const bool summed = ClothLengthSq3(a) > 1e-6f && ClothLengthSq3(v) > 1e-6f;
    a = VerletNormalised3(a);
    v = VerletNormalised3(v);
    const Vector4 av = ClothCross3(a, v);
    Matrix44 f = ClothIdentity();
    ClothSetRow(&f, 0, ClothCross3(v, av));
    ClothSetRow(&f, 1, v);
    ClothSetRow(&f, 2, av);
    *frame = f;
    *inverse = ClothGeneralInverse(f);
    // With unit a and v the determinant is the squared sine of the angle between them, so this
    // refuses grids whose rows and columns run almost parallel. The rows are orthogonal, but rows
    // 0 and 2 are shorter than 1 when a and v are not at right angles, which is why a general
    // inverse is used.
    const float det = ClothDot3(ClothCross3(ClothRow(f, 0), ClothRow(f, 1)), ClothRow(f, 2));
    return summed && det > 1e-6f && VerletFiniteMatrix(*inverse);
}

// Counts the links from a particle up to the top of its column: the top one gives 0, the third one
// 2. A column that loops gives N. The index passed in must itself be below N, since it is read
// before any test.
std::uint32_t GetColumnDepth(std::uint32_t i, const void* neighbours, std::uint32_t stride, std::uint32_t N) {
    std::uint32_t depth = 0;
    // Bounded by N: a loop in outside data ends the walk.
    for (std::uint32_t p = i; depth < N; ++depth) {
        p = VerletNeighbourAt(neighbours, stride, p).previousInColumn;
        if (!VerletHasNeighbour(p) || p >= N) break;
    }
    return depth;
}

// Azimuth is the angle around the frame's row 0, and polar the angle away from row 0, from 0 to
// pi. In an orthonormal frame a direction straight along row 1 becomes (0,1,0), so both angles are
// pi/2. The length of q cancels out in both arc tangents.
SClothRestAngles ComputeClothRestAngles(const Vector4& q, const Matrix44& inverse) {
    // Into the frame: a direction's components along the inverse's columns.
    const Vector4 lq = ClothRotate3(q, inverse);
    return {std::atan2(lq.y, lq.z), std::atan2(std::sqrt(lq.y * lq.y + lq.z * lq.z), lq.x)};
}

// For callers that hold a rest direction instead of measured angles. The length test is repeated
// in LimitColumnLinkFrom; here it spares the arc tangents for a link that has no direction.
void LimitColumnLink(Vector4* c, const Vector4& i, const Vector4& q, const Matrix44& frame, const Matrix44& inverse,
                     const S_VERLET_CLOTH_SETTINGS& s) {
    if (!(ClothLengthSq3(ClothSub(*c, i)) > 0.0f)) return;
    LimitColumnLinkFrom(c, i, ComputeClothRestAngles(q, inverse), frame, inverse, s);
}

// Moves only the lower end c. Its direction from i is turned into two angles, each angle is
// limited against its rest value, and c is put back at distance l along the new direction. A link
// of zero or NaN length has no angles and is left alone.
void LimitColumnLinkFrom(Vector4* c, const Vector4& i, const SClothRestAngles& rest, const Matrix44& frame,
                         const Matrix44& inverse, const S_VERLET_CLOTH_SETTINGS& s) {
    const Vector4 d = ClothSub(*c, i);
    const float l = std::sqrt(ClothLengthSq3(d));
    if (!(l > 0.0f)) return;
    const Vector4 e = ClothScale(Vector4{d.x, d.y, d.z, 0.0f}, 1.0f / l);
    const Vector4 le = ClothRotate3(e, inverse);
    const float phiE = std::atan2(le.y, le.z);
    const float thetaE = std::atan2(std::sqrt(le.y * le.y + le.z * le.z), le.x);
    const float phi = LimitAngle(phiE, rest.azimuth, s.azimuthLower, s.azimuthUpper, s.azimuthStrength);
    const float theta = LimitAngle(thetaE, rest.polar, s.polarLower, s.polarUpper, s.polarStrength);
    // The inverse of the angle measurement: cos(theta) along row 0, sin(theta)sin(phi) along row 1
    // and sin(theta)cos(phi) along row 2. The order of sine and cosine must match the atan2(y, z)
    // above, or an unlimited link would turn as well.
    const float ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
    const Vector4 F0 = ClothRow(frame, 0), F1 = ClothRow(frame, 1), F2 = ClothRow(frame, 2);
    c->x = i.x + l * (ct * F0.x + st * sp * F1.x + st * cp * F2.x);
    c->y = i.y + l * (ct * F0.y + st * sp * F1.y + st * cp * F2.y);
    c->z = i.z + l * (ct * F0.z + st * sp * F1.z + st * cp * F2.z);
    c->w = i.w;
}

bool ValidateVerletSettings(const S_VERLET_CLOTH_SETTINGS& t) {
    // The reciprocal is tested too because it is the step length: a rate of 1e-39 is positive and
    // finite, but 1 divided by it overflows a float. The negated comparison also refuses NaN.
    if (!(t.stepRate > 0.0f) || !std::isfinite(t.stepRate) || !std::isfinite(1.0f / t.stepRate)) return false;
    if (!ClothFinite({t.gravityScale, t.normalAirResistance, t.tangentialAirResistance, t.damping, t.rowStiffness,
                    t.columnStiffness, t.shearStiffness, t.azimuthLower, t.azimuthUpper, t.azimuthStrength,
                    t.polarLower, t.polarUpper, t.polarStrength, t.collisionFriction, t.settleTime, t.settleStep,
                    t.turbulence, t.turbulenceFrequency})) {
        return false;
    }
    // A positive settle time needs a step that ends it within the settle bound.
    return !(t.settleTime > 0.0f) ||
           (t.settleStep > 0.0f && t.settleTime / t.settleStep <= static_cast<float>(CVerletClothObject::kMaxSettleSteps));
}

bool ValidateClothGrid(std::uint32_t N, const Vector4* rest, const void* neighbours, std::uint32_t stride) {
    for (std::uint32_t i = 0; i < N; ++i) {
        const Vector4& r = rest[i];
        const S_CLOTH_NEIGHBOURS& n = VerletNeighbourAt(neighbours, stride, i);
        if (!ClothFinite({r.x, r.y, r.z, r.w, n.restToNextInRow, n.restToNextInColumn})) return false;
        // SolveConstraints compares these indices only with the no-neighbour value before using
        // them, so an index outside the grid has to be refused here.
        if (!ClothNeighbourOk(n.previousInRow, N) || !ClothNeighbourOk(n.nextInRow, N) || !ClothNeighbourOk(n.previousInColumn, N) ||
            !ClothNeighbourOk(n.nextInColumn, N)) {
            return false;
        }
    }
    return true;
}

// The order matters: counts and pointers are tested before the grid is read, and the grid before a
// frame is computed from it. A section with all its particles fixed is allowed, one without
// particles is not.
bool ValidateVerletClothSection(const S_VERLET_CLOTH_SECTION& s, const CModelData& model) {
    const std::uint32_t N = s.particleCount, F = s.fixedCount;
    if (N == 0 || N > 65536 || F > N || s.restPositions == nullptr || s.neighbours == nullptr) return false;
    if (s.collisionGroupCount != 0 && s.collisionGroups == nullptr) return false;
    const S_VERLET_CLOTH_SETTINGS& t = s.settings;
    if (!ValidateVerletSettings(t) || !ValidateClothGrid(N, s.restPositions, s.neighbours, sizeof(S_CLOTH_NEIGHBOURS)))
        return false;
    // Only the angle limits need a frame, so a grid without one, such as a closed ring, is still
    // accepted while both strengths are zero. The condition must stay the same as in
    // VerletHasLimits.
    if (t.azimuthStrength > 0.0f || t.polarStrength > 0.0f) {
        Matrix44 frame, inverse;
        if (!ComputeClothFrame(N, s.restPositions, s.neighbours, sizeof(S_CLOTH_NEIGHBOURS), &frame, &inverse)) return false;
    }
    return ValidateClothBindings(s.bindingList, F, s.bindings, model);
}

// Decides whether a fixed step is due and keeps the time difference in carry. A step is taken once
// at least half a step is pending, so carry may go negative. There is never more than one step per
// call: time beyond one further step is dropped, and a slow frame slows the cloth down instead of
// piling up steps.
bool TakeVerletStep(float rate, float dt, float* carry) {
    const float h = 1.0f / rate;
    const float pending = dt + *carry;
    // At rate 60 with dt 0.010 and no carry, 0.6 + 0.5 rounds down to 1: a step is taken and carry
    // becomes -0.0067. The next 0.010 leaves 0.0033 pending, 0.2 + 0.5 rounds down to 0, and no
    // step is taken. A dt of 0.05 takes one step, and the remaining 0.033 is cut to 0.0167.
    const float k = std::floor(rate * pending + 0.5f) >= 1.0f ? 1.0f : 0.0f;
    *carry = std::fmin(pending - k * h, h);
    if (!std::isfinite(*carry)) *carry = 0.0f;
    return k != 0.0f;
}

// Works out once per step what is the same for all particles. The result keeps a pointer to
// motion, so motion must outlive it and stay unchanged until the particles have moved.
SVerletAirStep MakeVerletAirStep(const CClothBaseObject& object, const S_CLOTH_ROOT_MOTION& motion, float simulatedTime,
                                 float h, float damping, float normalDrag, float tangentialDrag, float turbulence,
                                 float frequency) {
    SVerletAirStep s;
    s.motion = &motion;
    s.root = object.GetRootMatrix();
    s.keep = 1.0f - VerletClamp01(damping);
    s.h2 = h * h;
    s.normalDrag = normalDrag;
    s.tangentialDrag = tangentialDrag;
    s.turbulence = turbulence;
    s.scale = frequency * 0.01f;
    // Shifting the sample point against the wind, by wind times simulated time, makes the noise
    // pattern drift along with the wind in world space.
    s.offset = ClothScale(ClothRotate3(motion.wind, s.root), -simulatedTime);
    const float windLength2 = ClothLengthSq3(motion.wind);
    // The limit applies to the squared length, so wind slower than 0.001 counts as calm and is not
    // divided by.
    s.gusty = windLength2 > 1e-6f && turbulence > 0.0f;
    s.windInverse = s.gusty ? 1.0f / std::sqrt(windLength2) : 0.0f;
    return s;
}

// Advances one particle by a step. Velocity is not stored: it is the difference between position
// and previous, so code that moves a particle without moving previous also gives it speed.
void MoveVerletParticle(const SVerletAirStep& s, Vector4* position, Vector4* previous, const Vector4& n, float depth) {
    const S_CLOTH_ROOT_MOTION& motion = *s.motion;
    Vector4& P = *position;
    Vector4 W = motion.wind;
    if (s.gusty) {
        const Vector4 q = ClothTransform4(P, s.root);
        const float sample =
            ClothNoise3((q.x + s.offset.x) * s.scale, (q.y + s.offset.y) * s.scale, (q.z + s.offset.z) * s.scale);
        const float t = sample >= 0.0f ? s.turbulence : std::fmin(s.turbulence, 1.0f);
        // The dot product times windInverse is the cosine between the normal and the wind, so a
        // surface facing the wind feels the gust in full and one edge-on to it not at all.
        // Head-on, with a sample of 0.5 and a turbulence of 0.4, the wind is scaled by 1.2.
        W = ClothScale(W, 1.0f + ClothDot3(n, W) * s.windInverse * sample * t);
    }
    const Vector4 d{P.x - previous->x, P.y - previous->y, P.z - previous->z, P.w};
    Vector4 u;
    Vector4 a = ComputeRootFrameAcceleration(motion, Vector4{P.x, P.y, P.z, 1.0f}, d, &u);
    // Drag depends on the speed relative to the air, so the root's own motion is added and the
    // wind taken away. Still cloth in wind is therefore pushed along with it.
    const Vector4 R = ClothSub(ClothAdd(u, motion.linearVelocity), W);
    const float p = ClothDot3(R, n);
    const Vector4 pn = ClothScale(n, p);
    a = ClothSub(ClothSub(a, ClothScale(pn, s.normalDrag)), ClothScale(ClothSub(R, pn), s.tangentialDrag));
    // Depth scales forces and drag but not the motion carried over below: at 0 the particle coasts
    // on with its damped speed.
    a = ClothScale(a, depth);
    *previous = P;
    // d was taken before previous was overwritten; reading the difference here would give zero. A
    // damping of 0.1 keeps 0.9 of the last displacement, and an acceleration of -980 at 60 steps
    // per second adds -0.27.
    P.x += d.x * s.keep + a.x * s.h2;
    P.y += d.y * s.keep + a.y * s.h2;
    P.z += d.z * s.keep + a.z * s.h2;
}

CVerletClothObject* CVerletClothObject::Create(CClothObjectSet* set, const S_VERLET_CLOTH_SECTION* section,
                                               CModelData* modelData, CModelObject* modelObject,
                                               CModelData* baseModelData, std::uint32_t extraCollisionCapacity,
                                               bool doubleBuffered) {
    if (set == nullptr || section == nullptr || modelData == nullptr || !ValidateVerletClothSection(*section, *modelData))
        return nullptr;
    const std::uint64_t N = section->particleCount;
    // Sizes what follows the object: 16 bytes per particle for positions and for previous
    // positions, 16 more for the second output buffer, then the rest angles. 100 particles take
    // 4800 bytes when double buffered, 3200 otherwise. The constructor computes the same offsets,
    // so change both together.
    const std::uint64_t angles = VerletHasLimits(section->settings) ? (N * sizeof(SClothRestAngles) + 15) & ~std::uint64_t{15} : 0;
    const std::uint64_t header = kVerletObjectBytes + N * (doubleBuffered ? 48 : 32) + angles;
    return SClothKindMaker::Make<CVerletClothObject>(set, modelData, kVerletClothTag, header,
                                                     section->collisionGroupCount, section->collisionGroups,
                                                     extraCollisionCapacity, doubleBuffered, set, modelData, section,
                                                     modelObject, baseModelData, doubleBuffered);
}

CVerletClothObject::CVerletClothObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set,
                                       CModelData* modelData, const S_VERLET_CLOTH_SECTION* section,
                                       CModelObject* modelObject, CModelData* baseModelData, bool doubleBuffered)
    : CClothBaseObject(blockSize, headerSize, set, modelData, modelObject, section->rootBone, baseModelData,
                       doubleBuffered),
      m_section(section) {
    const S_VERLET_CLOTH_SECTION& s = *section;
    const std::uint32_t N = s.particleCount;
    m_kind = 2;
    m_settings = s.settings;
    m_stepRate = s.settings.stepRate;
    m_timeCarry = 0.0f;
    m_normalDrag = (s.settings.normalAirResistance - s.settings.tangentialAirResistance) * 30.0f;
    m_tangentialDrag = s.settings.tangentialAirResistance * 30.0f;
    m_friction = s.settings.collisionFriction;
    m_settleTime = s.settings.settleTime;
    m_settleStep = s.settings.settleStep;
    m_turbulence = VerletClamp01(s.settings.turbulence);
    m_simulatedTime = 0.0f;
    m_turbulenceFrequency = s.settings.turbulenceFrequency;
    const Vector4* up = GetUpVector();
    const float g = s.settings.gravityScale * -980.0f;
    m_gravity = Vector4{up->x * g, up->y * g, up->z * g, 0.0f};
    auto* at = reinterpret_cast<std::uint8_t*>(this) + kVerletObjectBytes;
    m_positions = reinterpret_cast<Vector4*>(at);
    m_previous = m_positions + N;
    // Without double buffering both pointers name the same array. Code elsewhere compares them to
    // skip a copy, and swapping them does no harm.
    m_other = IsDoubleBuffered() ? m_positions + 2 * std::size_t{N} : m_positions;
    m_outputWord = 0;
    m_outputBuffers[0] = m_positions;
    m_outputBuffers[1] = m_other;
    for (std::uint32_t i = 0; i < N; ++i) {
        m_positions[i] = s.restPositions[i];
        m_positions[i].w = 1.0f;
    }
    if (m_other != m_positions) std::memcpy(m_other, m_positions, std::size_t{N} * 16);
    // Previous starts equal to position, so the cloth begins without speed.
    std::memcpy(m_previous, m_positions, std::size_t{N} * 16);
    SetCollisionGroups(s.collisionGroupCount, s.collisionGroups);
    const std::uint64_t stepNeed = ClothWorkFrameBytes(std::uint64_t{N} * 16) +
                                   ClothWorkFrameBytes(std::uint64_t{m_collisionCapacity} * sizeof(S_CLOTH_COLLISION_SHAPE)) +
                                   ClothWorkFrameBytes(std::uint64_t{N} * sizeof(S_CLOTH_CONTACT));
    const S_MODEL_PALETTE* list = BindingList();
    const std::uint64_t poseNeed = ClothWorkFrameBytes(std::uint64_t{N} * 16) +
                                   (list != nullptr ? ClothWorkFrameBytes(std::uint64_t{list->count} * 64) : 0);
    // The normals are alive in both cases, with either the collision areas or the binding matrices
    // on top. Those two are not held at once, so the larger sum is enough and adding them would
    // reserve too much.
    const std::uint64_t need = stepNeed > poseNeed ? stepNeed : poseNeed;
    // Remembers whether the reservation succeeded, so that Destroy gives back only what was taken.
    // Without it a push may fail, and Update handles that.
    m_reserved = need <= 0xFFFFFFFFu && set->ReserveWork(static_cast<std::uint32_t>(need));
    if (!ComputeClothFrame(N, s.restPositions, s.neighbours, sizeof(S_CLOTH_NEIGHBOURS), &m_clothFrame,
                           &m_clothFrameInverse)) {
        // Only the angle limits read the frame, and validation refuses them without one.
        m_clothFrame = m_clothFrameInverse = ClothIdentity();
    }
    if (VerletHasLimits(s.settings)) {
        m_restAngles = reinterpret_cast<SClothRestAngles*>(at + std::size_t{N} * (IsDoubleBuffered() ? 48 : 32));
        // The last particle of a column has no link below it and gets empty angles;
        // SolveConstraints skips such particles before it reads them.
        for (std::uint32_t i = 0; i < N; ++i) {
            const std::uint32_t c = s.neighbours[i].nextInColumn;
            m_restAngles[i] = VerletHasNeighbour(c)
                                  ? ComputeClothRestAngles(VerletNormalised3(ClothSub(s.restPositions[c], s.restPositions[i])),
                                                           m_clothFrameInverse)
                                  : SClothRestAngles{};
        }
    }
}

void CVerletClothObject::Destroy() {
    // The set is copied first because members must not be read once the destructor has run. The
    // object was built inside a block of the set's allocator, so the block is freed there and not
    // with delete.
    CClothObjectSet* set = m_set;
    if (m_reserved && set != nullptr) set->ReleaseWork();
    this->~CVerletClothObject();
    if (set != nullptr) set->GetAllocator()->Free(this);
}

const S_MODEL_PALETTE* CVerletClothObject::BindingList() const {
    return ClothBindingList(m_modelData, m_section->bindingList);
}

void CVerletClothObject::RefreshBoneMapMask() {
    CClothBaseObject::RefreshBoneMapMask();
    if (const S_MODEL_PALETTE* list = BindingList())
        for (std::uint32_t e = 0; e < list->count; ++e) MarkBoneMaps(list->entries[e].target);
}

// False means that no fixed particle was skinned. Update then has to bring their positions over
// from the other buffer itself.
bool CVerletClothObject::SkinFixedParticles(Vector4* positions, Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    const std::uint32_t F = m_section->fixedCount;
    if (!SkinClothFixedParticles(*this, BindingList(), F, m_section->restPositions, m_section->bindings, positions,
                                 normals, snapshot)) {
        // Nothing skinned: the fixed particles stay, with no bound direction.
        for (std::uint32_t i = 0; i < F; ++i) normals[i] = Vector4{0, 0, 0, 0};
        return false;
    }
    for (std::uint32_t i = 0; i < F; ++i) positions[i].w = 1.0f;
    return true;
}

void CVerletClothObject::Update(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    // Tested before the buffers are swapped, so a paused or suspended cloth keeps showing its last
    // result. The negated comparison treats a NaN dt as no time.
    if (!(dt > 0.0f) || IsSuspended()) {
        FollowRoot(dt, snapshot);
        return;
    }
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    {
        // The recording thread exchanges the same pointers (the set's SwapOutputBuffers).
        CClothObjectLock hold(*this);
        std::swap(m_outputBuffers[0], m_outputBuffers[1]);
        m_outputWord = 0;
    }
    // From here m_other holds the last result and m_positions the older buffer to be overwritten.
    // This swap has to go together with the one of the output pointers above.
    std::swap(m_positions, m_other);
    S_CLOTH_WORK_STACK* stack = m_set->GetWorkStack();
    ClothWorkStackSettle(stack);
    auto* normals = static_cast<Vector4*>(ClothWorkPush(stack, std::uint64_t{N} * 16));
    if (normals == nullptr) {
        // The buffers are already swapped, so without this copy the cloth would jump back to an
        // older pose.
        if (m_positions != m_other) std::memcpy(m_positions, m_other, std::size_t{N} * 16);
        FollowRoot(dt, snapshot);
        return;
    }
    if (!IsPosed()) {
        Restart(normals, snapshot, 0);
    } else {
        const bool skinned = SkinFixedParticles(m_positions, normals, snapshot);
        if (m_positions != m_other) {
            // Unskinned fixed particles stay where the last step left them.
            if (!skinned) std::memcpy(m_positions, m_other, std::size_t{F} * 16);
            // Step moves particles in place, so the free ones must first hold the last result.
            // Only their positions are copied: m_previous is a single array shared by both
            // buffers.
            std::memcpy(m_positions + F, m_other + F, std::size_t{N - F} * 16);
        }
        if (m_simulationMode != 0) {
            Step(normals, snapshot, dt);
        } else {
            FollowRoot(dt, snapshot);
        }
    }
    ClothWorkPop(stack);
}

// Puts the cloth in its rest pose on the current skeleton and lets it settle. The fixed particles
// are placed first because the normals, and through them the push out of the shapes, depend on
// them. The settle factor is used only when reset is not zero; otherwise -1 is passed in its
// place.
void CVerletClothObject::Restart(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t reset) {
    // A rejected root inside the settle's own steps does not restart again.
    if (m_settling) return;
    m_settling = true;
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    ApplyPose(snapshot);
    (void)SkinFixedParticles(m_positions, normals, snapshot);
    for (std::uint32_t i = 0; i < F; ++i) m_previous[i] = m_positions[i];
    for (std::uint32_t k = F; k < N; ++k) {
        m_positions[k] = m_section->restPositions[k];
        m_positions[k].w = 1.0f;
        m_previous[k] = m_positions[k];
    }
    ComputeParticleNormals(F, N, normals, m_positions, m_section->neighbours, sizeof(S_CLOTH_NEIGHBOURS));
    PushOutOfShapes(F, N, m_positions, normals, snapshot);
    SettleVerletKind(m_settleTime, m_settleStep, reset != 0 ? m_settleFactor : -1.0f, m_stepRate,
                     [&](float dt) { Step(normals, snapshot, dt); });
    // Settling leaves the particles with speed. Making previous equal to position drops it, so the
    // first visible step starts from rest.
    StopMotion(snapshot);
    m_settling = false;
}

void CVerletClothObject::StopMotion(const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    SetRootMatrix(snapshot);
    std::memcpy(m_previous, m_positions, std::size_t{m_section->particleCount} * 16);
}

void CVerletClothObject::Step(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, float dt) {
    S_CLOTH_ROOT_MOTION motion;
    std::uint8_t reset = 0;
    // Root motion is measured over the whole dt, before it is known whether a step is due. If it
    // is rejected, Restart has already posed and settled the cloth, so nothing of this step may
    // follow.
    if (!ComputeRootMotion(&motion, dt, 1.0f / dt, snapshot, &reset)) {
        Restart(normals, snapshot, reset);
        return;
    }
    const float h = 1.0f / m_stepRate;
    // From here on the fixed length h is used instead of dt, which keeps stiffness and damping
    // independent of the frame rate.
    if (!TakeVerletStep(m_stepRate, dt, &m_timeCarry)) return;
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    SClothWorkAreas areas{m_set->GetWorkStack()};
    // Without its areas the step runs untested.
    SClothStepCollision hit;
    (void)PushCollisionStep(&areas, N, h, 1, snapshot, &hit);
    ComputeParticleNormals(F, N, normals, m_positions, m_section->neighbours, sizeof(S_CLOTH_NEIGHBOURS));
    // The simulated time advances here, inside the argument, so it grows only when a step is
    // really taken and the gusts stay in pace with the cloth.
    const SVerletAirStep air = MakeVerletAirStep(*this, motion, m_simulatedTime += h, h, m_settings.damping, m_normalDrag,
                                                 m_tangentialDrag, m_turbulence, m_turbulenceFrequency);
    const float curve = m_curveScale;
    for (std::uint32_t i = F; i < N; ++i)
        MoveVerletParticle(air, &m_positions[i], &m_previous[i], normals[i], curve > 0.0f ? GetDepthScale(i) * curve : 1.0f);
    motion.wind = ClothSub(motion.wind, ClothScale(motion.linearAcceleration, h));
    motion.angularVelocity = ClothAdd(motion.angularVelocity, ClothScale(motion.angularAcceleration, h));
    // The shapes were prepared for this one step: the first pass's advance installs
    // their target, and later passes test against it where it stays.
    for (std::uint32_t pass = 0; pass < m_settings.iterations; ++pass) {
        SolveConstraints();
        if (hit.shapes != nullptr)
            CollideParticlesSwept(F, N, m_previous, m_positions, hit.count, hit.shapes, m_friction, hit.contacts);
    }
}

// One relaxation pass, working in place: later links see what earlier ones have moved, so the
// order of the particles affects the result. Several passes bring the links closer to their rest
// lengths.
void CVerletClothObject::SolveConstraints() {
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    const S_CLOTH_NEIGHBOURS* nb = m_section->neighbours;
    const Vector4* rest = m_section->restPositions;
    const S_VERLET_CLOTH_SETTINGS& s = m_settings;
    const float kr = VerletClamp01(s.rowStiffness), kc = VerletClamp01(s.columnStiffness), ks = VerletClamp01(s.shearStiffness);
    const bool limits = m_restAngles != nullptr;
    Vector4* P = m_positions;
    for (std::uint32_t i = 0; i < N; ++i) {
        const bool fixedI = i < F;
        const std::uint32_t r = nb[i].nextInRow, c = nb[i].nextInColumn;
        if (kr > 0.0f && VerletHasNeighbour(r)) {
            const bool fixedR = r < F;
            const float lr = nb[i].restToNextInRow;
            // The first argument is the end that moves. A fixed end stays where the skeleton put
            // it and the free end takes the whole correction; with two fixed ends nothing happens.
            if (fixedI && !fixedR) RelaxLink(&P[r], P[i], lr, kr);
            else if (!fixedI && !fixedR) RelaxLinkBoth(&P[r], &P[i], lr, kr);
            else if (!fixedI && fixedR) RelaxLink(&P[i], P[r], lr, kr);
        }
        if (!VerletHasNeighbour(c)) continue;
        const float lc = nb[i].restToNextInColumn;
        // Shear links hold the diagonals from i to the row neighbours of c. Their rest length
        // treats the cell as a rectangle: sides of 3 and 4 give 5.
        if (ks > 0.0f) {
            const std::uint32_t d1 = nb[c].nextInRow, d0 = nb[c].previousInRow;
            if (VerletHasNeighbour(d1)) {
                const float lr = nb[c].restToNextInRow;
                RelaxLink(&P[d1], P[i], std::sqrt(lr * lr + lc * lc), ks);
            }
            if (VerletHasNeighbour(d0)) {
                // A row length is stored with the particle at the start of the link, so the link
                // from d0 to c is read from d0 and not from c.
                const float lr = nb[d0].restToNextInRow;
                RelaxLink(&P[d0], P[i], std::sqrt(lr * lr + lc * lc), ks);
            }
        }
        // The rest direction only where a pin reads it, and the limits' rest angles as
        // the object measured them: every pass would pay roots, divisions and arc
        // tangents per link for values that never change.
        if (fixedI && s.pinFirstLinks != 0 && c >= F)
            PinLinkDirection(&P[c], P[i], VerletNormalised3(ClothSub(rest[c], rest[i])), kc);
        if (limits) LimitColumnLinkFrom(&P[c], P[i], m_restAngles[i], m_clothFrame, m_clothFrameInverse, s);
        // The length comes after the pin and the angle limit, which set the direction. Only the
        // lower end moves, so corrections run down the column from the fixed top.
        RelaxLink(&P[c], P[i], lc, kc);
    }
}

float CVerletClothObject::GetDepthScale(std::uint32_t particle) const {
    const float c = m_curveScale;
    const std::uint32_t N = m_section->particleCount;
    const S_CLOTH_NEIGHBOURS* nb = m_section->neighbours;
    // The depth of particle 0 stands for the length of the whole curve; when it has nothing above
    // it, the flat scale is returned.
    const std::uint32_t D = GetColumnDepth(0, nb, sizeof(S_CLOTH_NEIGHBOURS), N);
    // Without control values (none is set by default) the curve is flat.
    if (!VerletHasNeighbour(nb[0].previousInColumn) || D <= 1 || m_curveCount == 0) return c;
    const std::uint32_t a = GetColumnDepth(particle, nb, sizeof(S_CLOTH_NEIGHBOURS), N);
    if (a + 1 >= D || m_curveCount == 1) return m_curve[m_curveCount - 1] * c;
    // Spreads the control values evenly over the depths and blends between two neighbours. With D
    // = 5, values 1, 0.5, 0 and depth 1, x = 1 * 2 / 4 = 0.5, halfway between the first two: 0.75,
    // times the scale.
    const float x = static_cast<float>(a) * static_cast<float>(m_curveCount - 1) / static_cast<float>(D - 1);
    const std::uint32_t k = static_cast<std::uint32_t>(x);
    const float f = x - static_cast<float>(k);
    // Keeps the second index inside the curve if rounding brings x up to the last value.
    const std::uint32_t k1 = k + 1 < m_curveCount ? k + 1 : m_curveCount - 1;
    return (m_curve[k] + (m_curve[k1] - m_curve[k]) * f) * c;
}

// The values are copied, so the caller may free its array. A refused call leaves the old curve in
// place.
bool CVerletClothObject::SetDepthCurve(const float* values, std::uint32_t count) {
    if (values == nullptr || count == 0 || count > kMaxCurveValues) return false;
    std::memcpy(m_curve, values, std::size_t{count} * 4);
    m_curveCount = count;
    return true;
}

} // namespace fzgl
