/*
 * Creates the shared hair compute program and records one simulation step per call. Create
 * resolves every constant handle up front; Simulate then sends the transforms, the record's
 * constants and the collision spheres, binds the hair's buffers, dispatches and unbinds them
 * again. Positions, previous positions and frames are updated in place on the GPU, so each step
 * continues from the one before. The simulator keeps no state of a particular hair, which lets
 * many hairs use it in turn.
 */
#include "engine/model/HairSimulator.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Hair.h"
#include "engine/model/HairCommands.h"
#include "engine/model/HairPrograms.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

// The order must match E_CONSTANT, because Create stores each handle under the index of its name.
constexpr const char* kSimulatorConstantNames[CHairSimulator::kConstants] = {
    "g_currentHairTransformation", "g_previousHairTransformation", "g_numConstraintIterations",
    "g_gravityStrength",           "g_timeStep",                   "g_blendAxis",
    "g_rootStiffnessBase",         "g_tipStiffnessBase",           "g_stiffnessAttenuateStart",
    "g_stiffnessAttenuateEnd",     "g_recoveryThreshold",          "g_numSpheres",
    "g_sphereMatrices",            "g_sphereInvMatrices",          "g_isFirst"};

// Looks at the corner element alone, within 1.19e-5 of 1. A NaN there fails the comparison and so
// counts as not affine.
bool HairAffine(const Matrix44& m) { return std::fabs(m.m[3][3] - 1.0f) <= 1.19e-5f; }

void PutHairFloat(CDX11SynergisticGraphicsContext* context, std::uint32_t handle, float value) {
    hair::PutConstant(context, kGfxSetCsConstants, handle, &value, 1);
}

void PutHairInt(CDX11SynergisticGraphicsContext* context, std::uint32_t handle, std::int32_t value) {
    hair::PutConstant(context, kGfxSetCsConstants, handle, &value, 1);
}

} // namespace

// Copies the bits unconverted, because the word holds an integer.
std::uint32_t HairSphereJoint(const S_MODEL_COLL_SHAPE& shape) {
    std::uint32_t joint;
    std::memcpy(&joint, &shape.values[1], 4);
    return joint;
}

Matrix44 HairSphereLocalMatrix(const S_MODEL_COLL_SHAPE& shape) {
    Matrix44 m;
    std::memcpy(m.m, &shape.values[8], sizeof m.m);
    return m;
}

CHairSimulator* CHairSimulator::Create(CDX11GraphicsDevice* device, IMemoryAllocator* allocator) {
    if (!device) return nullptr;
    if (!allocator) allocator = GetSystem() ? GetSystem()->m_allocator : nullptr;
    if (!allocator) return nullptr;
    // Storage comes from the given allocator, so the object is built in place and must be freed
    // through Destroy, not with delete.
    void* block = allocator->AllocAlignedZeroed(sizeof(CHairSimulator), 16, S_ALLOC_INFO{kModelAllocTag, 0, 0});
    if (!block) return nullptr;
    CHairSimulator* simulator = new (block) CHairSimulator();
    simulator->m_refCount = 1;
    simulator->m_allocator = allocator;
    simulator->m_program = device->CreateComputeShader(kHairSimulateProgram, kHairSimulateProgramSize);
    bool ok = simulator->m_program != nullptr;
    for (std::uint32_t i = 0; ok && i < kConstants; ++i) {
        simulator->m_constants[i] = simulator->m_program->FindConstant(kSimulatorConstantNames[i]);
        // One unresolved name fails the whole creation; otherwise PutConstant would silently skip
        // that value at every step.
        ok = simulator->m_constants[i] != 0;
    }
    if (!ok) {
        // The count is 1 here, so this runs the destructor, which accepts a null program, and
        // frees the block.
        simulator->Release();
        return nullptr;
    }
    return simulator;
}

CHairSimulator::~CHairSimulator() {
    if (m_program) ReleaseRefLocked(m_program);
}

void CHairSimulator::Destroy() {
    // Read before the destructor runs, since the member may not be used after it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CHairSimulator();
    allocator->Free(this);
}

void CHairSimulator::Release() {
    // A count already at 0 is left alone, so it cannot wrap round and destroy twice.
    if (m_refCount && --m_refCount == 0) Destroy();
}

void CHairSimulator::Simulate(CDX11SynergisticGraphicsContext* context, float timeStep, CHairObject* hair,
                              const Matrix44& current, const Matrix44& previous, std::uint8_t reset,
                              std::uint32_t iterations) {
    if (!context || !hair) return;
    const S_HAIR_HEADER header = HairHeader(*hair->m_record);
    hair::PutWord(context, kGfxSetPassFlag);
    context->m_passFlag = 1;
    // True when this call brings the program in. It has to be read before SetComputeProgram, and
    // decides whether the program is taken off again at the end.
    const bool bound = context->m_computeShader != m_program;
    context->SetComputeProgram(m_program);
    hair::PutConstant(context, kGfxSetCsConstants, m_constants[kCurrentTransform], current.m, 16);
    hair::PutConstant(context, kGfxSetCsConstants, m_constants[kPreviousTransform], previous.m, 16);
    // 0 iterations selects the simulator's own number, 20 unless changed.
    PutHairInt(context, m_constants[kIterations], static_cast<std::int32_t>(iterations ? iterations : m_iterations));
    // The record's gravity is scaled: 2 goes out as 200 with the default scale of 100.
    PutHairFloat(context, m_constants[kGravity], m_gravityScale * header.gravity);
    PutHairFloat(context, m_constants[kTimeStep], timeStep);
    PutHairFloat(context, m_constants[kBlendAxis], m_blendAxis);
    PutHairFloat(context, m_constants[kRootStiffness], header.rootStiffness);
    PutHairFloat(context, m_constants[kTipStiffness], header.tipStiffness);
    PutHairFloat(context, m_constants[kAttenuateStart], header.attenuateStart);
    PutHairFloat(context, m_constants[kAttenuateEnd], header.attenuateEnd);
    PutHairFloat(context, m_constants[kRecoveryThreshold], header.recoveryThreshold);
    PutHairInt(context, m_constants[kIsFirst], reset ? 1 : 0);

    // The spheres of the enabled colliders as they stand now; a joint whose matrix is
    // not affine gives no sphere, and past 16 the rest are left out.
    Matrix44 spheres[kMaxSpheres], inverses[kMaxSpheres];
    // Counts accepted spheres, not colliders looked at, so skipped entries use up none of the 16
    // places and both matrix arrays stay packed from index 0.
    std::uint32_t taken = 0;
    for (std::uint32_t i = 0; i < hair->m_colliderCount && taken < kMaxSpheres; ++i) {
        const S_HAIR_COLLIDER& collider = hair->m_colliders[i];
        if (!collider.enabled || !collider.attachment || !collider.sphere) continue;
        Matrix44 joint;
        collider.attachment->GetBoneMatrix(HairSphereJoint(*collider.sphere), &joint);
        const Matrix44 local = HairSphereLocalMatrix(*collider.sphere);
        Matrix44 world;
        // Local first, then the joint: the sphere's matrix is taken from its joint's space through
        // the joint's current matrix.
        Matrix44Product(&world, &local, &joint);
        if (!HairAffine(world)) continue;
        spheres[taken] = world;
        Matrix44InverseCopy(&inverses[taken], &world);
        ++taken;
    }
    if (taken) {
        hair::PutConstantArray(context, kGfxSetCsConstantArray, m_constants[kSphereMatrices], spheres, 64, taken);
        hair::PutConstantArray(context, kGfxSetCsConstantArray, m_constants[kSphereInverses], inverses, 64, taken);
    }
    // Sent even when it is 0, so that a count set for an earlier hair cannot apply to this one.
    PutHairInt(context, m_constants[kSphereCount], static_cast<std::int32_t>(taken));

    CDX11Buffer* inputs[5] = {hair->m_strandOffsets, hair->m_stiffnesses, hair->m_restPositions, hair->m_distances,
                              hair->m_normalizedLengths};
    // The slot order of inputs and outputs is a contract with the compute program's registers.
    CDX11Buffer* outputs[3] = {hair->m_positions, hair->m_previousPositions, hair->m_frames};
    for (std::uint32_t slot = 0; slot < 5; ++slot) hair::PutBufferView(context, hair::kComputeStage, slot, inputs[slot]);
    for (std::uint32_t slot = 0; slot < 3; ++slot) hair::PutComputeUav(context, slot, outputs[slot]);
    // One group simulates one strand; CheckHairRecord accepts a record only when the two counts
    // are equal.
    context->RecordDispatch(header.dispatchGroups, 1, 1);

    if (bound) context->SetComputeProgram(nullptr);
    // The outputs must leave their unordered slots before the tessellator reads positions and
    // frames as shader views, since Direct3D 11 does not allow a buffer to be bound for both at
    // once.
    for (std::uint32_t slot = 0; slot < 3; ++slot) hair::PutComputeUav(context, slot, nullptr);
    for (std::uint32_t slot = 0; slot < 5; ++slot) hair::PutBufferView(context, hair::kComputeStage, slot, nullptr);
    hair::PutWord(context, kGfxClearPassFlag);
    context->m_passFlag = 0;
}

} // namespace fzgl
