/*
 * Simulates a spring cloth whose leading particles are skinned to the model and whose remaining
 * ones move freely. Creation validates the section, counts its springs and carves the object and
 * its arrays out of one block. Each step swaps the buffers, places the fixed particles, then
 * predicts the free ones from forces, corrects them along row and column chains, collides them and
 * derives velocities from the corrected movement. m_velocities doubles as scratch for skinned
 * targets and predicted positions, so the order of these calls matters. Temporary arrays come from
 * the set's work stack, whose peak need is reserved at construction; when a push fails, the cloth
 * merely follows its root.
 */
#include "engine/cloth/ClothObject.h"

#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothKindMaker.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothNoise.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/ClothTridiagonal.h"
#include "engine/cloth/ClothWorkStack.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kSpringClothTag = 8;
// Bit 31 of a matrix or bone index selects the base model; the remaining 31 bits are the index
// itself. 0x80000003 means entry 3 of the base model.
constexpr std::uint32_t kSpringExternal = 0x80000000u;
// Upper bound on the substeps run for one call; StepSubstepped drops the time beyond it instead of
// carrying it over, so one long frame cannot burden the following ones.
constexpr std::uint32_t kMaxSubsteps = 256;

// Rounds up to a multiple of 16: 0 stays 0, 16 stays 16, 20 becomes 32. Create and the constructor
// must both use it for the same arrays, or the carved pointers leave the block.
std::uint64_t Align16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

bool HasNeighbour(std::uint32_t i) { return i != kClothNoNeighbour; }

// A matrix of the section's bind-matrix array (bit 31: the base model's), or null.
const Matrix44* BindMatrix(const CModelData* model, const CModelData* base, std::uint32_t index) {
    // The flag has to be stripped before the range check, since with bit 31 set the raw index
    // would exceed any real matrix count. The skinning code turns a null result into the identity.
    const CModelData* owner = (index & kSpringExternal) ? base : model;
    const std::uint32_t i = index & ~kSpringExternal;
    if (owner == nullptr || i >= owner->m_matrixCount) return nullptr;
    return &owner->m_matrices[i];
}

// Finds the cell whose first corner is `a`: next in row, next in column and the corner opposite.
// `quad` is written only on success. CountSprings and AddShearSpring both rely on this one
// function, which keeps the counted and the built shear springs equal.
bool FindShearQuad(const S_CLOTH_SECTION& section, std::uint32_t a, std::uint32_t* quad) {
    const S_CLOTH_NEIGHBOURS* nb = section.neighbours;
    const std::uint32_t N = section.particleCount;
    const std::uint32_t b = nb[a].nextInRow, c = nb[a].nextInColumn;
    if (!HasNeighbour(b) || !HasNeighbour(c)) return false;
    // The opposite corner is reached by two routes, row then column (e) and column then row (g).
    // In a regular grid they meet at the same particle.
    const std::uint32_t e = nb[b].nextInColumn, g = nb[c].nextInRow;
    if (!HasNeighbour(e) || !HasNeighbour(g)) return false;
    std::uint32_t d = kClothNoNeighbour;
    // Where the routes disagree, e is taken if something precedes it in its row. Otherwise the row
    // is followed from g to the first particle that has one before it in its column.
    if (e == g || HasNeighbour(nb[e].previousInRow)) {
        d = e;
    } else {
        std::uint32_t p = g;
        // A closed row has no end, so the walk is limited to N particles.
        for (std::uint32_t walked = 0; HasNeighbour(p) && walked < N; ++walked, p = nb[p].nextInRow) {
            if (HasNeighbour(nb[p].previousInColumn)) {
                d = p;
                break;
            }
        }
    }
    if (!HasNeighbour(d)) return false;
    quad[0] = a, quad[1] = b, quad[2] = c, quad[3] = d;
    return true;
}

} // namespace

// Everything later code indexes or divides by is checked here once; the constructor and the step
// functions use these values without testing them again.
bool ValidateClothSection(const S_CLOTH_SECTION& s, const CModelData& model) {
    const std::uint32_t N = s.particleCount, F = s.fixedCount;
    // Edge springs store particle indices in 16 bits, so 65536 particles, with 65535 as the last
    // index, is the most that fits.
    if (N == 0 || N > 65536 || F > N || s.restPositions == nullptr || s.neighbours == nullptr) return false;
    if (F != 0 && s.bindings == nullptr) return false;
    // Summed in 64 bits, because two large 32-bit counts could wrap to a small total and slip past
    // the checks.
    const std::uint64_t chains = std::uint64_t{s.columnChainCount} + s.rowChainCount;
    if (chains != 0 && s.chainStarts == nullptr) return false;
    if (s.collisionGroupCount != 0 && s.collisionGroups == nullptr) return false;
    const float rate = static_cast<float>(s.substepMultiplier) * s.substepBaseRate;
    // The negated comparison also rejects NaN. The inverse is tested as well because it is the
    // substep length: a tiny positive rate can have an infinite inverse.
    if (!(rate > 0.0f) || !std::isfinite(rate) || !std::isfinite(1.0f / rate)) return false;
    if (!ClothFinite({s.gravityScale, s.normalAirResistance, s.tangentialAirResistance, s.rowBendStiffness,
                    s.columnBendStiffness, s.shearStiffness, s.maxStretchRatio, s.collisionFriction, s.settleTime,
                    s.settleStep, s.gustStrength, s.gustFrequency, s.ringStiffness})) {
        return false;
    }
    // A positive settle time needs a step that ends it within the settle bound.
    if (s.settleTime > 0.0f &&
        (!(s.settleStep > 0.0f) || s.settleTime / s.settleStep > static_cast<float>(CClothObject::kMaxSettleSteps))) {
        return false;
    }
    for (std::uint32_t i = 0; i < N; ++i) {
        const Vector4& r = s.restPositions[i];
        const S_CLOTH_NEIGHBOURS& n = s.neighbours[i];
        if (!ClothFinite({r.x, r.y, r.z, r.w, n.restToNextInRow, n.restToNextInColumn})) return false;
        if (!ClothNeighbourOk(n.previousInRow, N) || !ClothNeighbourOk(n.nextInRow, N) || !ClothNeighbourOk(n.previousInColumn, N) ||
            !ClothNeighbourOk(n.nextInColumn, N)) {
            return false;
        }
    }
    // Negative chain starts are accepted; only starts at or beyond the particle count are refused.
    for (std::uint64_t c = 0; c < chains; ++c)
        if (s.chainStarts[c] >= 0 && static_cast<std::uint32_t>(s.chainStarts[c]) >= N) return false;
    return ValidateClothBindings(s.bindingList, F, s.bindings, model);
}

bool ValidateClothBindings(std::int32_t bindingList, std::uint32_t F, const S_CLOTH_BINDING* bindings,
                           const CModelData& model) {
    // A negative list index means the cloth has no skinning, which is valid and leaves the
    // bindings unchecked.
    if (bindingList < 0) return true;
    if (static_cast<std::uint32_t>(bindingList) >= model.m_paletteCount) return false;
    const S_MODEL_PALETTE& list = model.m_palettes[bindingList];
    if (list.count != 0 && list.entries == nullptr) return false;
    if (F != 0 && bindings == nullptr) return false;
    for (std::uint32_t i = 0; i < F; ++i) {
        const S_CLOTH_BINDING& b = bindings[i];
        // The weight count bounds the reads of a binding's four weights and slots, and at least
        // one is required because skinning reads slot 0 unconditionally.
        if (b.weightCount < 1 || b.weightCount > 4) return false;
        if (!ClothFinite({b.direction[0], b.direction[1], b.direction[2], b.weights[0], b.weights[1], b.weights[2], b.weights[3]}))
            return false;
        // Slots index the matrices built from the palette, one per entry, so a palette of three
        // entries allows slots 0 to 2. Only the slots in use are checked.
        for (std::uint32_t k = 0; k < b.weightCount; ++k)
            if (b.slots[k] >= list.count) return false;
    }
    return true;
}

// Counted by construction's own rule, so the arrays always fit what is built.
CClothObject::SSpringCounts CClothObject::CountSprings(const S_CLOTH_SECTION& s) {
    // A free particle may be the centre of two bend springs, one along its row and one along its
    // column, and the first corner of one shear spring. The conditions and the 4900 factor have to
    // stay in step with the constructor's loop.
    SSpringCounts counts{0, 0, 0};
    const std::uint32_t N = s.particleCount, F = s.fixedCount;
    for (std::uint32_t j = F; j < N; ++j) {
        const S_CLOTH_NEIGHBOURS& n = s.neighbours[j];
        if (s.rowBendStiffness * 4900.0f > 0.0f && HasNeighbour(n.previousInRow) && HasNeighbour(n.nextInRow)) ++counts.bend;
        if (s.columnBendStiffness * 4900.0f > 0.0f && HasNeighbour(n.previousInColumn) && HasNeighbour(n.nextInColumn))
            ++counts.bend;
        std::uint32_t quad[4];
        if (s.shearStiffness > 0.0f && FindShearQuad(s, j, quad)) ++counts.shear;
    }
    // An upper bound, not an exact count: AddEdgeSprings skips particles without suitable
    // neighbours. Ten fixed particles with both bend stiffnesses positive reserve room for 20
    // springs.
    if (s.edgeSprings != 0)
        counts.edge = (s.rowBendStiffness * 4900.0f > 0.0f ? F : 0) + (s.columnBendStiffness * 4900.0f > 0.0f ? F : 0);
    return counts;
}

// Returns null for missing arguments or a section that fails validation. Nothing is allocated
// before those checks.
CClothObject* CClothObject::Create(CClothObjectSet* set, const S_CLOTH_SECTION* section, CModelData* modelData,
                                   CModelObject* modelObject, CModelData* baseModelData,
                                   std::uint32_t extraCollisionCapacity, bool doubleBuffered) {
    if (set == nullptr || section == nullptr || modelData == nullptr || !ValidateClothSection(*section, *modelData))
        return nullptr;
    const SSpringCounts counts = CountSprings(*section);
    const std::uint64_t N = section->particleCount;
    // This sum mirrors the constructor's carving: the object, positions and velocities, a third
    // array when double buffered, then the bend, shear and edge springs. For 100 particles the
    // vector arrays take 3200 bytes, or 4800 when double buffered. A new array needs a change in
    // both places.
    const std::uint64_t header = Align16(sizeof(CClothObject)) + N * 16 * (doubleBuffered ? 3 : 2) +
                                 Align16(counts.bend * sizeof(S_CLOTH_BEND_SPRING)) +
                                 Align16(counts.shear * sizeof(S_CLOTH_SHEAR_SPRING)) +
                                 Align16(counts.edge * sizeof(S_CLOTH_EDGE_SPRING));
    return SClothKindMaker::Make<CClothObject>(set, modelData, kSpringClothTag, header, section->collisionGroupCount,
                                               section->collisionGroups, extraCollisionCapacity, doubleBuffered, set,
                                               modelData, section, modelObject, baseModelData, counts, doubleBuffered);
}

// Expects a section that passed ValidateClothSection and a block sized by Create, since it checks
// neither.
CClothObject::CClothObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set,
                           CModelData* modelData, const S_CLOTH_SECTION* section, CModelObject* modelObject,
                           CModelData* baseModelData, const SSpringCounts& capacity, bool doubleBuffered)
    : CClothBaseObject(blockSize, headerSize, set, modelData, modelObject, section->rootBone, baseModelData,
                       doubleBuffered),
      m_section(section) {
    const S_CLOTH_SECTION& s = *section;
    const std::uint32_t N = s.particleCount, F = s.fixedCount;
    m_kind = 0;
    m_substepRate = static_cast<float>(s.substepMultiplier) * s.substepBaseRate;
    // Normal drag holds only the excess over the tangential drag, so equal resistances make it
    // zero. With 0.5 normal and 0.1 tangential the two fields become 12 and 3.
    m_normalDrag = (s.normalAirResistance - s.tangentialAirResistance) * 30.0f;
    m_tangentialDrag = s.tangentialAirResistance * 30.0f;
    m_friction = s.collisionFriction;
    m_settleTime = s.settleTime;
    m_settleStep = s.settleStep;
    // Stored as the stretch beyond full length: a maximum ratio of 1.1 becomes 0.1.
    m_stretchLimit = s.maxStretchRatio - 1.0f;
    m_ringStiffness = s.ringStiffness;
    m_gustStrength = s.gustStrength;
    m_gustFrequency = s.gustFrequency;
    m_bendCapacity = capacity.bend, m_shearCapacity = capacity.shear, m_edgeCapacity = capacity.edge;
    // The arrays start right after the aligned object and are owned by the same block, so none of
    // them is freed separately.
    auto* at = reinterpret_cast<std::uint8_t*>(this) + Align16(sizeof(CClothObject));
    m_positions = reinterpret_cast<Vector4*>(at);
    at += std::uint64_t{N} * 16;
    m_velocities = reinterpret_cast<Vector4*>(at);
    at += std::uint64_t{N} * 16;
    // Without double buffering both pointers name one array. Step compares them before copying,
    // because memcpy must not be given overlapping ranges.
    m_previous = m_positions;
    if (IsDoubleBuffered()) {
        m_previous = reinterpret_cast<Vector4*>(at);
        at += std::uint64_t{N} * 16;
    }
    m_bend = reinterpret_cast<S_CLOTH_BEND_SPRING*>(at);
    at += Align16(capacity.bend * sizeof(S_CLOTH_BEND_SPRING));
    m_shear = reinterpret_cast<S_CLOTH_SHEAR_SPRING*>(at);
    at += Align16(capacity.shear * sizeof(S_CLOTH_SHEAR_SPRING));
    m_edge = reinterpret_cast<S_CLOTH_EDGE_SPRING*>(at);
    for (std::uint32_t i = 0; i < N; ++i) {
        m_positions[i] = s.restPositions[i];
        // Positions carry w = 1 as points and velocities w = 0 as directions; later steps restore
        // these values after arithmetic on all four components.
        m_positions[i].w = 1.0f;
        m_velocities[i] = Vector4{0, 0, 0, 0};
        m_previous[i] = m_positions[i];
    }
    m_outputBuffers[0] = m_positions;
    m_outputBuffers[1] = m_previous;
    SetCollisionGroups(s.collisionGroupCount, s.collisionGroups);
    const Vector4* up = GetUpVector();
    // The factor is negative, so a positive gravity scale pulls against the up vector.
    const float g = s.gravityScale * -980.0f;
    m_gravity = Vector4{up->x * g, up->y * g, up->z * g, 0.0f};
    const S_CLOTH_NEIGHBOURS* nb = s.neighbours;
    const float rowBend = s.rowBendStiffness * 4900.0f, columnBend = s.columnBendStiffness * 4900.0f;
    // Fixed particles are skipped as spring centres here; they get only the edge springs added
    // below.
    for (std::uint32_t j = F; j < N; ++j) {
        const S_CLOTH_NEIGHBOURS& n = nb[j];
        if (rowBend > 0.0f && HasNeighbour(n.previousInRow) && HasNeighbour(n.nextInRow) && m_bendCount < m_bendCapacity)
            InitBendSpring(&m_bend[m_bendCount++], n.previousInRow, n.nextInRow, j, s.restPositions, rowBend);
        if (columnBend > 0.0f && HasNeighbour(n.previousInColumn) && HasNeighbour(n.nextInColumn) &&
            m_bendCount < m_bendCapacity) {
            InitBendSpring(&m_bend[m_bendCount++], n.previousInColumn, n.nextInColumn, j, s.restPositions, columnBend);
        }
        if (s.shearStiffness > 0.0f) AddShearSpring(j, s.shearStiffness * 4900.0f);
    }
    if (s.edgeSprings != 0) {
        for (std::uint32_t k = 0; k < F; ++k) {
            const S_CLOTH_NEIGHBOURS& n = nb[k];
            // The column call hinges on the row neighbours and prefers the next particle in the
            // column as the free end. The row call hinges on the column neighbours and prefers the
            // previous particle in the row. The last two neighbours are therefore in opposite
            // order in the two calls.
            if (columnBend > 0.0f) AddEdgeSprings(k, n.previousInRow, n.nextInRow, n.previousInColumn, n.nextInColumn, columnBend);
            if (rowBend > 0.0f) AddEdgeSprings(k, n.previousInColumn, n.nextInColumn, n.nextInRow, n.previousInRow, rowBend);
        }
    }
    m_chainWorkSize = MeasureChainWork(s, &m_longestChain);
    // The frames that lie on the stack together during a step: normals, contacts, collision
    // shapes, chains and the rows of one chain. A single row buffer of the longest chain is enough
    // because EachChain pops it before going on.
    const std::uint64_t stepNeed = ClothWorkFrameBytes(std::uint64_t{N} * 16) +
                                   ClothWorkFrameBytes(std::uint64_t{N} * sizeof(S_CLOTH_CONTACT)) +
                                   ClothWorkFrameBytes(std::uint64_t{m_collisionCapacity} * sizeof(S_CLOTH_COLLISION_SHAPE)) +
                                   ClothWorkFrameBytes(m_chainWorkSize) +
                                   ClothWorkFrameBytes(std::uint64_t{m_longestChain} * sizeof(S_CLOTH_TRIDIAGONAL_ROW));
    const S_MODEL_PALETTE* list = BindingList();
    const std::uint64_t poseNeed =
        ClothWorkFrameBytes(std::uint64_t{N} * 16) + (list != nullptr ? ClothWorkFrameBytes(std::uint64_t{list->count} * 64) : 0);
    // Skinning pops its matrices before the step areas are pushed, so the two needs never add up
    // and the larger one covers both. The normals lie beneath either, which is why both sums
    // include them.
    const std::uint64_t need = stepNeed > poseNeed ? stepNeed : poseNeed;
    // A need that does not fit 32 bits is not reserved. The flag lets Destroy give back only a
    // reservation that was really made.
    m_reserved = need <= 0xFFFFFFFFu && set->ReserveWork(static_cast<std::uint32_t>(need));
}

// The set is copied to a local because members must not be read once the destructor has run. The
// reservation is released first, and the block goes back to the set's allocator last. The pointer
// is dead afterwards.
void CClothObject::Destroy() {
    CClothObjectSet* set = m_set;
    if (m_reserved && set != nullptr) set->ReleaseWork();
    this->~CClothObject();
    if (set != nullptr) set->GetAllocator()->Free(this);
}

const S_MODEL_PALETTE* CClothObject::BindingList() const { return ClothBindingList(m_modelData, m_section->bindingList); }

// Null stands for both "no list" and an index out of range; skinning then reports false and its
// callers use their own fallback.
const S_MODEL_PALETTE* ClothBindingList(const CModelData* model, std::int32_t index) {
    if (index < 0 || model == nullptr || static_cast<std::uint32_t>(index) >= model->m_paletteCount) return nullptr;
    return &model->m_palettes[index];
}

void CClothObject::RefreshBoneMapMask() {
    CClothBaseObject::RefreshBoneMapMask();
    // The palette's bones are added to those the base class marks, since skinning looks up each
    // entry's target through the snapshot's bone maps.
    if (const S_MODEL_PALETTE* list = BindingList()) {
        for (std::uint32_t e = 0; e < list->count; ++e) {
            MarkBoneMaps(list->entries[e].source);
            MarkBoneMaps(list->entries[e].target);
        }
    }
}

void CClothObject::AddShearSpring(std::uint32_t particle, float stiffnessValue) {
    std::uint32_t q[4];
    // The capacity is tested first, so a full array ends the call before the quad search.
    if (m_shearCount >= m_shearCapacity || !FindShearQuad(*m_section, particle, q)) return;
    InitShearSpring(&m_shear[m_shearCount++], q[0], q[1], q[2], q[3], m_section->restPositions, stiffnessValue);
}

// Ties a fixed particle k to one free neighbour, with p and q spanning the edge through k. `m` is
// the preferred free end and `fallback` is used when it is missing.
void CClothObject::AddEdgeSprings(std::uint32_t k, std::uint32_t p, std::uint32_t q, std::uint32_t fallback,
                                  std::uint32_t m, float stiffnessValue) {
    const std::uint32_t free = HasNeighbour(m) ? m : fallback;
    if (!HasNeighbour(free) || (!HasNeighbour(p) && !HasNeighbour(q)) || m_edgeCount >= m_edgeCapacity) return;
    // At the end of an edge one side is missing and k itself takes its place, so the span is one
    // link instead of two. With both sides missing there would be no span, and the spring was
    // already refused above.
    if (!HasNeighbour(p)) p = k;
    if (!HasNeighbour(q)) q = k;
    // A neighbour that is itself fixed cannot be moved by a spring.
    if (free < m_section->fixedCount) return;
    const Vector4* R = m_section->restPositions;
    const Vector4 d = ClothSub(R[free], R[k]), e = ClothSub(R[q], R[p]);
    const float* dir = m_section->bindings[k].direction;
    const Vector4 bound{dir[0], dir[1], dir[2], 0.0f};
    // p and q are ordered so that the cross product of link and span points along the binding's
    // direction. For d = (0,-1,0) and e = (1,0,0) it is (0,0,1); a direction of (0,0,-1) gives a
    // dot product of -1, so the ends are swapped.
    if (ClothDot3(ClothCross3(d, e), bound) < 0.0f) std::swap(p, q);
    const float length = std::sqrt(ClothLengthSq3(d));
    // Coincident rest positions would divide by zero below; the negated test catches a NaN length
    // too.
    if (!(length > 0.0f)) return;
    // Stiffness falls with link length: 4900 over a length of 10 gives 490. The last field,
    // sqrt(4k), equals 2*sqrt(k), the critical damping of a unit mass, here about 44.3.
    const float stiffness = stiffnessValue / length;
    m_edge[m_edgeCount++] = S_CLOTH_EDGE_SPRING{static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(free),
                                                static_cast<std::uint16_t>(p), static_cast<std::uint16_t>(q), stiffness,
                                                std::sqrt(4.0f * stiffness)};
}

// On false neither output has been written, so each caller must fill in the fixed particles
// itself. Step passes m_velocities as temporary targets, while Settle writes straight into the
// positions.
bool CClothObject::ComputeFixedTargets(Vector4* targets, Vector4* directions, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    return SkinClothFixedParticles(*this, BindingList(), m_section->fixedCount, m_section->restPositions,
                                   m_section->bindings, targets, directions, snapshot);
}

// Builds one matrix per palette entry, blends them per particle and writes targets and unit
// directions relative to the cloth root. Returns false without a palette, without fixed particles
// or when the work stack has no room.
bool SkinClothFixedParticles(const CClothBaseObject& object, const S_MODEL_PALETTE* list, std::uint32_t F,
                             const Vector4* rest, const S_CLOTH_BINDING* bindings, Vector4* targets, Vector4* directions,
                             const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    if (list == nullptr || F == 0) return false;
    S_CLOTH_WORK_STACK* stack = object.m_set->GetWorkStack();
    auto* S = static_cast<Matrix44*>(ClothWorkPush(stack, std::uint64_t{list->count} * sizeof(Matrix44)));
    if (S == nullptr) return false;
    // The root's inverse as the snapshot path forms it in both paths (the root bone's
    // matrix, its affine inverse), so both give the same targets bit for bit.
    Matrix44 R = ClothIdentity();
    Matrix44 root = ClothIdentity();
    if (snapshot != nullptr && snapshot->rootBone != nullptr) {
        root = *snapshot->rootBone;
    } else if (object.m_modelObject != nullptr) {
        object.m_modelObject->GetBoneMatrix(object.m_rootBone, &root);
    }
    root = ClothRootFromBone(root);
    MatrixInverse4x4(&R, &root);
    for (std::uint32_t e = 0; e < list->count; ++e) {
        const S_MODEL_PALETTE_ENTRY& entry = list->entries[e];
        const Matrix44* bindMatrix = BindMatrix(object.m_modelData, object.m_baseModelData, entry.matrix);
        // An entry without a valid bind matrix is skinned with the identity instead of failing the
        // whole cloth.
        const Matrix44 bind = bindMatrix != nullptr ? *bindMatrix : ClothIdentity();
        Matrix44 skinned = bind;
        const std::uint32_t bone = entry.target;
        if (snapshot != nullptr) {
            const bool base = (bone & kSpringExternal) != 0;
            const std::uint32_t id = bone & ~kSpringExternal;
            const std::int16_t* map = base ? snapshot->baseBoneMap : snapshot->boneMap;
            Matrix44* draw = base ? snapshot->baseDrawMatrices : snapshot->drawMatrices;
            const std::int32_t mapped = base ? snapshot->baseBoneCount : snapshot->boneCount;
            // A bone that the snapshot does not map keeps the bind matrix alone. The id is
            // compared with the count before it indexes the map, and a negative map entry means
            // there is no draw matrix.
            if (map != nullptr && draw != nullptr && id < static_cast<std::uint32_t>(mapped) && map[id] >= 0)
                Matrix44Product(&skinned, &bind, &draw[map[id]]);
        } else if (object.m_modelObject != nullptr) {
            object.m_modelObject->TransformByBone(bone, &skinned, &bind);
        }
        // Multiplying by the root's inverse takes the bone's own placement out, so targets share
        // the space in which the free particles are simulated.
        S[e] = ClothProduct(skinned, R);
    }
    for (std::uint32_t i = 0; i < F; ++i) {
        const S_CLOTH_BINDING& b = bindings[i];
        Matrix44 M = S[b.slots[0]];
        // With one weight the slot's matrix is used as it is and the weight is ignored. Otherwise
        // every element is a weighted sum: weights 0.75 and 0.25 turn elements 2 and 6 into 3. The
        // sum is not divided by the total weight.
        if (b.weightCount > 1) {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    float sum = 0.0f;
                    for (std::uint32_t k = 0; k < b.weightCount; ++k) sum += b.weights[k] * S[b.slots[k]].m[r][c];
                    M.m[r][c] = sum;
                }
        }
        targets[i] = ClothTransform4(rest[i], M);
        Vector4 d = ClothRotate3(Vector4{b.direction[0], b.direction[1], b.direction[2], 0.0f}, M);
        const float l2 = ClothLengthSq3(d);
        // A zero direction stays zero instead of becoming NaN.
        if (l2 > 0.0f) d = ClothScale(d, 1.0f / std::sqrt(l2));
        // The word is copied as raw bits, not converted. It must come after the scaling, which
        // would otherwise change it, and w must not be treated as a number afterwards.
        std::memcpy(&d.w, &b.directionWord, 4);
        directions[i] = d;
    }
    ClothWorkPop(stack);
    return true;
}

// Re-seats the root and stops all movement; the particle positions are left as they are.
void CClothObject::ResetToModelPose(const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    SetRootMatrix(snapshot);
    for (std::uint32_t i = 0; i < m_section->particleCount; ++i) m_velocities[i] = Vector4{0, 0, 0, 0};
}

// Advances the cloth by dt seconds. A zero, negative or NaN dt, or a suspended cloth, only follows
// the root and leaves the buffers unswapped.
void CClothObject::Step(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    if (!(dt > 0.0f) || IsSuspended()) {
        FollowRoot(dt, snapshot);
        return;
    }
    {
        // The recording thread exchanges the same pointers (the set's SwapOutputBuffers).
        CClothObjectLock hold(*this);
        std::swap(m_outputBuffers[0], m_outputBuffers[1]);
        m_outputWord = 0;
    }
    // After the swap m_previous holds the last result and m_positions the older buffer to be
    // overwritten. With a single buffer the swap changes nothing.
    std::swap(m_positions, m_previous);
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    S_CLOTH_WORK_STACK* stack = m_set->GetWorkStack();
    ClothWorkStackSettle(stack);
    auto* normals = static_cast<Vector4*>(ClothWorkPush(stack, std::uint64_t{N} * 16));
    if (normals == nullptr) {
        // The buffers are already swapped, so the last result is copied over; otherwise the cloth
        // would show positions from two steps ago.
        if (m_positions != m_previous) std::memcpy(m_positions, m_previous, std::size_t{N} * 16);
        FollowRoot(dt, snapshot);
        return;
    }
    // A cloth that has no pose yet has no useful previous state, so it is settled from its rest
    // shape instead of being stepped.
    if (!IsPosed()) {
        Settle(normals, snapshot, 0);
        ClothWorkPop(stack);
        return;
    }
    const bool skinned = ComputeFixedTargets(m_velocities, normals, snapshot);
    for (std::uint32_t i = 0; i < F; ++i) {
        if (skinned) {
            Vector4 target = m_velocities[i];
            target.w = 1.0f;
            m_positions[i] = target;
            m_velocities[i] = ClothScale(ClothSub(target, m_previous[i]), 1.0f / dt);
            m_velocities[i].w = 0.0f;
        } else {
            // Without bindings the fixed particles stay where they are.
            m_positions[i] = m_previous[i];
            m_velocities[i] = Vector4{0, 0, 0, 0};
            normals[i] = Vector4{0, 0, 0, 0};
        }
    }
    // Only the free particles are copied, because the fixed ones have just been given this frame's
    // positions. The step functions then work in place on m_positions.
    if (m_positions != m_previous) std::memcpy(m_positions + F, m_previous + F, std::size_t{N - F} * 16);
    // Mode 0 does not simulate, mode 1 takes the whole dt in one step, and every other value uses
    // substeps.
    switch (m_simulationMode) {
    case 0: FollowRoot(dt, snapshot); break;
    case 1: StepSingle(normals, snapshot, dt); break;
    default: StepSubstepped(normals, snapshot, dt); break;
    }
    ClothWorkPop(stack);
}

// Restarts the cloth from its rest shape: poses the root, places the particles, pushes them out of
// the collision shapes, runs the simulation for the settle time and finally clears the velocities.
void CClothObject::Settle(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t resetRequested) {
    // A rejected root inside the settle's own steps does not settle again.
    if (m_settling) return;
    // The step functions call back here when the root motion is rejected. The flag breaks that
    // recursion and must be cleared on the way out, or the cloth could never settle again.
    m_settling = true;
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    ApplyPose(snapshot);
    if (!ComputeFixedTargets(m_positions, normals, snapshot))
        for (std::uint32_t i = 0; i < F; ++i) normals[i] = Vector4{0, 0, 0, 0};
    for (std::uint32_t i = 0; i < N; ++i) {
        m_velocities[i] = Vector4{0, 0, 0, 0};
        if (i >= F) {
            m_positions[i] = m_section->restPositions[i];
            m_positions[i].w = 1.0f;
        } else {
            m_positions[i].w = 1.0f;
        }
    }
    // The push-out takes the normals as input, so they are computed from the freshly placed
    // particles first.
    ComputeParticleNormals(F, N, normals, m_positions, m_section->neighbours, sizeof(S_CLOTH_NEIGHBOURS));
    PushOutOfShapes(F, N, m_positions, normals, snapshot);
    float T = m_settleTime;
    // A requested reset scales the settle time: 2 with a factor of 0.5 runs for 1, and a factor of
    // 0 skips the loop. A negative factor leaves the time unchanged.
    if (resetRequested != 0 && m_settleFactor >= 0.0f) T *= m_settleFactor;
    if (T > 0.0f && m_settleStep > 0.0f) {
        float elapsed = 0.0f;
        for (std::uint32_t i = 0; i < kMaxSettleSteps && elapsed < T; ++i) {
            // Settle steps longer than two substeps are taken whole. At a rate of 60 the limit is
            // about 0.033, so a step of 0.05 goes to StepSingle and one of 0.02 is substepped.
            if (m_settleStep > 2.0f / m_substepRate) {
                StepSingle(normals, snapshot, m_settleStep);
            } else {
                StepSubstepped(normals, snapshot, m_settleStep);
            }
            elapsed += m_settleStep;
        }
    }
    // Runs even when the settle time is zero, so the cloth has been through at least one attempted
    // substep before its velocities are cleared.
    StepSubstepped(normals, snapshot, 1.0f / m_substepRate);
    ResetToModelPose(snapshot);
    m_settling = false;
}

// Stores predicted positions, not velocities, in m_velocities, while m_positions keeps the start
// of the step. Forces act as accelerations: position 5, velocity 2, force -10 and h = 0.1 give a
// velocity of 1 and a prediction of 5.1. Fixed particles are predicted where they already are.
void CClothObject::PredictPositions(std::uint32_t first, std::uint32_t end, const Vector4* forces, float h) {
    for (std::uint32_t i = 0; i < first; ++i) m_velocities[i] = m_positions[i];
    for (std::uint32_t i = first; i < end; ++i)
        m_velocities[i] = ClothAdd(ClothScale(ClothAdd(ClothScale(forces[i], h), m_velocities[i]), h), m_positions[i]);
}

// Ends the phase begun by PredictPositions: predictions become positions, and velocity is the
// distance actually moved times `rate`, which must be the inverse of the h used there. If
// constraints pull the 5.1 of that example back to 5.05, the velocity becomes 0.5. Corrections
// thus feed into velocity by themselves.
void CClothObject::UpdateFromPredicted(std::uint32_t first, std::uint32_t end, float rate) {
    for (std::uint32_t i = 0; i < first; ++i) m_velocities[i] = Vector4{0, 0, 0, 0};
    for (std::uint32_t i = first; i < end; ++i) {
        // The old position has to be saved before it is overwritten, as the velocity is the
        // difference between the two.
        const Vector4 old = m_positions[i];
        Vector4 p = m_velocities[i];
        p.w = 1.0f;
        m_positions[i] = p;
        m_velocities[i] = ClothScale(ClothSub(m_velocities[i], old), rate);
        m_velocities[i].w = 0.0f;
    }
}

namespace {

// Solves the chains one after another, so later chains see the corrections of earlier ones. The
// first pass moves predicted positions; the second corrects velocities, with the links measured
// from `positions`, and then limits stretch.
void EachChain(S_CLOTH_CHAIN* chains, std::uint32_t count, S_CLOTH_WORK_STACK* stack, Vector4* points,
               float ringStiffness, bool velocities, Vector4* positions, float stretchLimit) {
    S_CLOTH_CHAIN* chain = chains;
    for (std::uint32_t c = 0; c < count; ++c, chain = ClothNextChain(chain)) {
        if (chain->nodeCount < 2) continue;
        UpdateChainLinks(chain, velocities ? positions : points);
        auto* rows = static_cast<S_CLOTH_TRIDIAGONAL_ROW*>(ClothWorkPush(stack, std::uint64_t{chain->nodeCount} * 16));
        // Without room for the rows this chain is left uncorrected for the pass, and the loop goes
        // on with the next.
        if (rows == nullptr) continue;
        if (velocities) {
            SolveChainVelocities(chain, points, rows);
        } else {
            SolveChainPositions(chain, points, rows, ringStiffness);
        }
        ClothWorkPop(stack);
        // Rings are relaxed, never snapped: a ring has no anchored first node, so a snap
        // would drag every node after the first long link round the ring into the body.
        if (velocities && !(chain->flags & kClothChainRing)) (void)LimitChainStretch(chain, positions, stretchLimit);
    }
}

} // namespace

// Prepares collision data, forces and chains for one step call. On false the outputs may be partly
// filled and must not be used.
bool CClothObject::PushStepAreas(SClothWorkAreas* areas, float stepTime, std::uint32_t substeps,
                                 const S_CLOTH_FRAME_SNAPSHOT* snapshot, SStepAreas* out) {
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    if (!PushCollisionStep(areas, N, stepTime, substeps, snapshot, &out->collision)) return false;
    // With collision the forces take the start of the contact area.
    out->forces = out->collision.contacts != nullptr ? reinterpret_cast<Vector4*>(out->collision.contacts)
                                                     : static_cast<Vector4*>(areas->Push(std::uint64_t{N} * 16));
    out->chains = out->forces != nullptr ? static_cast<S_CLOTH_CHAIN*>(areas->Push(m_chainWorkSize)) : nullptr;
    if (out->chains == nullptr) return false;
    // Row chains are written directly behind the column chains, and chainStarts is split the same
    // way. EachChain can therefore walk both as one list, columns first.
    S_CLOTH_CHAIN* rows = BuildColumnChains(out->chains, m_section->columnChainCount, F, N, m_section->neighbours,
                                            m_section->chainStarts);
    (void)BuildRowChains(rows, m_section->rowChainCount, F, N, m_section->neighbours,
                         m_section->chainStarts + m_section->columnChainCount);
    out->chainCount = m_section->columnChainCount + m_section->rowChainCount;
    return true;
}

// Cuts the elapsed time into substeps of fixed length, so stiffness and damping behave alike at
// different frame rates.
void CClothObject::StepSubstepped(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, float dt) {
    S_CLOTH_ROOT_MOTION motion;
    std::uint8_t reset = 0;
    if (!ComputeRootMotion(&motion, dt, 1.0f / dt, snapshot, &reset)) {
        Settle(normals, snapshot, reset);
        return;
    }
    const float t = dt + m_timeCarry;
    const float h = 1.0f / m_substepRate;
    // Rounds to the nearest whole substep and carries the rest, which may be negative. At a rate
    // of 60, dt = 0.04 gives 2.4, so 2 substeps and a carry of 0.0067; the next 0.04 gives 2.8, so
    // 3 substeps and a carry of -0.0033.
    float steps = std::floor(m_substepRate * t + 0.5f);
    if (!(steps >= 0.0f)) steps = 0.0f;
    std::uint32_t n = steps > static_cast<float>(kMaxSubsteps) ? kMaxSubsteps : static_cast<std::uint32_t>(steps);
    m_timeCarry = steps > static_cast<float>(kMaxSubsteps) ? 0.0f : t - static_cast<float>(n) * h;
    // Too short a frame moves nothing, but its time stays in the carry and counts towards the next
    // call.
    if (n == 0) return;
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    SClothWorkAreas areas{m_set->GetWorkStack()};
    SStepAreas work;
    // Collision is given the time really simulated, n * h, which can differ from dt because of the
    // rounding.
    if (!PushStepAreas(&areas, static_cast<float>(n) * h, n, snapshot, &work)) {
        FollowRoot(dt, snapshot);
        return;
    }
    const SClothStepCollision& hit = work.collision;
    // Depth factors apply only with a positive curve scale.
    const CClothObject* curve = m_curveScale > 0.0f ? this : nullptr;
    for (std::uint32_t step = 0; step < n; ++step) {
        ComputeParticleNormals(F, N, normals, m_positions, m_section->neighbours, sizeof(S_CLOTH_NEIGHBOURS));
        m_simulatedTime += h;
        ComputeAirForces(F, N, work.forces, m_positions, m_velocities, normals, motion, m_normalDrag, m_tangentialDrag,
                         m_gustStrength, m_gustFrequency, m_rootMatrix, m_simulatedTime, curve);
        AccumulateSpringForces(work.forces, normals);
        // Must come before the collision: forces and contacts can share memory, so the forces have
        // to be used up by the time contacts are written.
        PredictPositions(F, N, work.forces, h);
        EachChain(work.chains, work.chainCount, areas.stack, m_velocities, m_ringStiffness, false, nullptr, 0.0f);
        if (hit.shapes != nullptr)
            CollideParticlesSwept(F, N, m_positions, m_velocities, hit.count, hit.shapes, m_friction, hit.contacts);
        UpdateFromPredicted(0, N, m_substepRate);
        EachChain(work.chains, work.chainCount, areas.stack, m_velocities, 0.0f, true, m_positions, m_stretchLimit);
        // The root keeps accelerating during the frame, so the wind felt in its moving frame
        // changes each substep. An acceleration of 6 at a rate of 60 takes 0.1 off the wind per
        // substep.
        motion.wind = ClothSub(motion.wind, ClothScale(motion.linearAcceleration, h));
        motion.angularVelocity = ClothAdd(motion.angularVelocity, ClothScale(motion.angularAcceleration, h));
    }
    // The velocity pass runs over whole chains, fixed nodes included, so any velocity left on
    // those is cleared here.
    for (std::uint32_t i = 0; i < F; ++i) m_velocities[i] = Vector4{0, 0, 0, 0};
}

// Takes the whole dt in one pass. Bend, shear and edge springs are not applied here: only the
// chains, gravity and air forces, and collision shape the result.
void CClothObject::StepSingle(Vector4* normals, const S_CLOTH_FRAME_SNAPSHOT* snapshot, float dt) {
    // Whole steps leave no remainder, and an old carry would otherwise be added when substepping
    // resumes.
    m_timeCarry = 0.0f;
    S_CLOTH_ROOT_MOTION motion;
    std::uint8_t reset = 0;
    if (!ComputeRootMotion(&motion, dt, 1.0f / dt, snapshot, &reset)) {
        Settle(normals, snapshot, reset);
        return;
    }
    const std::uint32_t N = m_section->particleCount, F = m_section->fixedCount;
    SClothWorkAreas areas{m_set->GetWorkStack()};
    SStepAreas work;
    if (!PushStepAreas(&areas, dt, 1, snapshot, &work)) {
        FollowRoot(dt, snapshot);
        return;
    }
    const SClothStepCollision& hit = work.collision;
    ComputeParticleNormals(F, N, normals, m_positions, m_section->neighbours, sizeof(S_CLOTH_NEIGHBOURS));
    m_simulatedTime += dt;
    ComputeAirForces(F, N, work.forces, m_positions, m_velocities, normals, motion, m_normalDrag, m_tangentialDrag,
                     m_gustStrength, m_gustFrequency, m_rootMatrix, m_simulatedTime, nullptr);
    PredictPositions(F, N, work.forces, dt);
    EachChain(work.chains, work.chainCount, areas.stack, m_velocities, m_ringStiffness, false, nullptr, 0.0f);
    if (hit.shapes != nullptr)
        CollideParticlesSwept(F, N, m_positions, m_velocities, hit.count, hit.shapes, m_friction, hit.contacts);
    // The rate is the inverse of this step's dt rather than m_substepRate, matching the h given to
    // PredictPositions.
    UpdateFromPredicted(0, N, 1.0f / dt);
    EachChain(work.chains, work.chainCount, areas.stack, m_velocities, 0.0f, true, m_positions, m_stretchLimit);
    for (std::uint32_t i = 0; i < F; ++i) m_velocities[i] = Vector4{0, 0, 0, 0};
}

} // namespace fzgl
