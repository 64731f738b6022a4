/*
 * Fits two legs to the stage's ground after the motion has posed the model. The constructor
 * describes the legs and the ground probe, Init creates the working pose, and Apply reads the
 * model's pose, solves both legs and writes the result back if it is close enough. A rebuild flag
 * links the frames: it stays set, and setup runs again, until a solve has been accepted.
 */
#include "engine/core/Resource.h"
#include "engine/model/ModelObject.h"
#include "engine/model/PoseTransfer.h"
#include "engine/model/ik/FbIkModule.h"
#include "engine/model/ik/Pose.h"
#include "game/action/core/ActionStage.h"
#include "game/action/model/FuncModelObjects.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/SystemHeap.h"

#include <cmath>

namespace {

constexpr std::uint32_t kToleranceWord = 302;

fzgl::FbIkLimbDesc LegChain(std::int32_t hip, std::int32_t knee, std::int32_t ankle, std::int32_t toe) {
    fzgl::FbIkLimbDesc leg{};
    leg.forwardAxis = Vector4{0, 0, 1, 0};
    leg.lateralAxis = Vector4{1, 0, 0, 0};
    leg.referenceUp = Vector4{0, 1, 0, 0};
    leg.pole = Vector4{-1, 0, 0, 0};
    // Radians: the knee may turn from -135 to -13.5 degrees, so a fully straight 0 lies outside
    // the range.
    leg.kneeMinimum = -2.3561945f;
    leg.kneeMaximum = -0.23561947f;
    leg.hasKneeLimits = 1;
    leg.bones[0] = hip;
    leg.bones[1] = knee;
    leg.bones[2] = ankle;
    leg.bones[3] = toe;
    return leg;
}

fzgl::IMemoryAllocator* LimbPoseAllocator() {
    fzgl::IMemoryAllocator* heap = SystemHeap::GetSubHeapAllocator();
    return heap != nullptr ? heap : fzgl::FbIkWorkAllocator();
}

} // namespace

bool LimbIkGroundProbe(void* /*context*/, const Vector4& start, const Vector4& /*direction*/, float length,
                       float* distance, Vector4* point, Vector4* normal) {
    Vector4 n{0, 1, 0, 0};
    const float ground = GetActionStage().GetGroundHeight(start, &n, nullptr);
    // With start.y 10 and length 3, ground at 14 is refused, while ground at 12 is accepted with a
    // distance of -2. Ground below the start is accepted at whatever depth.
    if (ground - start.y > length) return false;
    *distance = start.y - ground;
    *point = Vector4{start.x, ground, start.z, 1.0f};
    *normal = n;
    return true;
}

CVeskFuncModelIk::CVeskFuncModelIk() {
    m_desc.up = Vector4{0, 1, 0, 0};
    m_desc.forward = Vector4{0, 0, 1, 0};
    m_desc.legs[0] = LegChain(3, 5, 7, 23);
    m_desc.legs[1] = LegChain(4, 6, 8, 24);
    m_settings = fzgl::FbIkFootIkSettings{0, 0, 0.0f, 1.0f, 0.8f, 13.0f, 26.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                          &LimbIkGroundProbe, 1e20f, nullptr};
    fzgl::FootIkInit(&m_solver);
}

CVeskFuncModelIk::~CVeskFuncModelIk() { Term(); }

void CVeskFuncModelIk::Init(std::int32_t /*kind*/, std::uint32_t jointCount, CVeskModuleModelCommon* module) {
    // Releases the pose of an earlier Init before a new one is created.
    Term();
    m_pose = fzgl::CPose::Create(jointCount, LimbPoseAllocator());
    m_mode = 0;
    m_rebuild = 1;
    m_module = module;
    fzgl::FootIkInit(&m_solver);
}

void CVeskFuncModelIk::Term() {
    if (m_pose != nullptr) fzgl::ReleaseRefLocked(m_pose);
    // Null makes a second Term harmless and makes Apply return early.
    m_pose = nullptr;
}

// A stored 15 gives 1.5. A missing word gives 0, and then just an exact solve is accepted.
float CVeskFuncModelIk::Tolerance() {
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    const std::int32_t word =
        blocks != nullptr && kToleranceWord < GameParameterBlocks::GetBlockSize(2) ? blocks->Get(2, kToleranceWord) : 0;
    return static_cast<float>(word) / 10.0f;
}

void CVeskFuncModelIk::Apply(fzgl::LinearArena* arena, fzgl::CJointPose* poseRecord, const Matrix44& actor, bool mode,
                             bool rebuild, bool chain1Off, bool chain2Off) {
    if (m_module != nullptr && !m_module->IsVisible()) return;
    if (m_pose == nullptr || poseRecord == nullptr || poseRecord->joints == nullptr) return;
    Vector4 rootOffset;
    if (!fzgl::ReadPoseFromModel(poseRecord, arena, false, &rootOffset, m_pose)) return;
    // Compared after the early returns, so a mode change on a hidden or unreadable frame is
    // noticed on the next usable one.
    const bool changed = (mode ? 1 : 0) != m_mode;
    m_mode = mode ? 1 : 0;
    if (changed || rebuild) m_rebuild = 1;
    if (m_rebuild != 0) {
        ++m_setups;
        (void)fzgl::FootIkSetup(&m_solver, m_pose, m_desc);
    }
    // The arguments switch a leg off, the solver's flags switch it on, hence the inversion.
    m_solver.legActive[0] = chain1Off ? 0 : 1;
    m_solver.legActive[1] = chain2Off ? 0 : 1;
    m_settings.mode = m_mode;
    float r1 = 0.0f, r2 = 0.0f;
    fzgl::FootIkSolve(&m_solver, actor, m_settings, &r1, &r2, m_pose);
    const float tolerance = Tolerance();
    // Residuals can be negative, so sizes are compared. At tolerance 1.5, 0.4 and -1.2 pass and
    // m_residual becomes 1.2; 0.4 and 1.6 fail, and the record keeps the motion's pose.
    if (std::fabs(r1) <= tolerance && std::fabs(r2) <= tolerance) {
        (void)fzgl::WritePoseToModel(m_pose, poseRecord);
        m_rebuild = 0;
        m_residual = std::fmax(std::fabs(r1), std::fabs(r2));
    }
}
