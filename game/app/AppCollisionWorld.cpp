/*
 * Keeps one collision world, its walker and its counters in a single file-wide record. Creation
 * fills the world with shapes, drops the walker in above the origin and leaves the record in place
 * for the per-frame update. A null world pointer is the off state: update and destroy return at
 * once on it, and creation answers true even then. Destroying logs the counters before it clears
 * the record, which lets creation run again.
 */
#include "game/app/AppCollisionWorld.h"

#include <cmath>

#include "engine/core/LazyFunctionoid.h"
#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionMover.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/ShapeSetResource.h"
#include "game/main/ArchiveCollisionData.h"
#include "source/system/LogFile.h"

namespace {

constexpr std::uint64_t kAppCollisionCapacity = 1024;
constexpr float kAppWalkerRadius = 0.4f;
constexpr float kAppWalkerHalfLength = 0.5f;
constexpr float kAppWalkerStep = 0.05f;  // along its circle, a frame
constexpr float kAppWalkerFall = 0.1f;   // gravity's pull, a frame
constexpr float kAppHeightReach = 1000.0f;

struct AppCollisionWorld {
    fzgl::CCollisionWorld* world = nullptr;
    fzgl::CCollisionMover* walker = nullptr;
    S_APP_COLLISION_STATS stats{};
};

AppCollisionWorld g_appCollision;

// Adds the output's hit value, so a tested pair that reports 0 leaves the count unchanged.
std::uint64_t AppCollisionCountHit(fzgl::S_CE_BNP_INPUT*, fzgl::S_CE_BNP_OUTPUT* output) {
    g_appCollision.stats.hits += output->hit;
    return 0;
}

gp::LazyConcreteFunctionoid<fzgl::S_CE_BNP_INPUT*, fzgl::S_CE_BNP_OUTPUT*> g_appCollisionHandler(
    &AppCollisionCountHit);

// The world takes its own reference; the one made here goes at once.
void AppCollisionAdd(fzgl::CCollisionShape* shape) {
    // Callers pass clone and create results straight in, so a failed one ends here and is not
    // counted.
    if (shape == nullptr) return;
    if (g_appCollision.world->AddObject(shape)) ++g_appCollision.stats.objects;
    fzgl::ReleaseRefLocked(shape);
}

} // namespace

bool CreateAppCollisionWorld() {
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Get();
    // A second call while a world exists leaves that world and its counters alone.
    if (context == nullptr || g_appCollision.world != nullptr) return true;
    AppCollisionWorld& app = g_appCollision;
    app = AppCollisionWorld{};
    app.world = context->CreateWorld(kAppCollisionCapacity);
    if (app.world == nullptr) {
        OpenLogFile();
        LogPrintf(GetLog(), "Collision World Failed\n");
        return true;
    }
    app.world->RegisterCallback(0, 1, fzgl::kCallbackEither, &g_appCollisionHandler);
    // The id only bounds the loop; the set itself is fetched by its index from 0, and a gap in the
    // range is skipped rather than ending it.
    for (std::uint32_t i = 0;; ++i) {
        const std::int32_t id = kArchiveShapeSetFirstId + std::int32_t(i);
        if (id > kArchiveShapeSetLastId) break;
        const fzgl::CShapeSetResource* set = GetArchiveShapeSet(i);
        if (set == nullptr) continue;
        // The set keeps its own shapes untouched; the world holds copies.
        for (std::uint32_t s = 0; s < set->GetShapeCount(); ++s) {
            AppCollisionAdd(fzgl::CCollisionShape::Clone(context, set->GetShape(s)));
        }
    }
    if (fzgl::CMeshBvhResource* mesh = GetArchiveCollisionMesh()) {
        AppCollisionAdd(fzgl::CCollisionShape::CreateMeshShape(context, mesh));
    }
    if (fzgl::CConvexHullResource* hull = GetArchiveCollisionHull()) {
        AppCollisionAdd(fzgl::CCollisionShape::CreateHullShape(context, hull));
    }
    if (fzgl::CHeightField* field = GetArchiveHeightField(0)) {
        fzgl::CCollisionShape* terrain = fzgl::CCollisionShape::CreateHeightfield(context, field);
        if (terrain != nullptr) terrain->SetCentre(Vector4{0, 0, 0, 0});
        AppCollisionAdd(terrain);
    }
    // The walker starts above everything loaded, so that it falls onto the ground.
    app.world->UpdateBroadPhase(false, nullptr);
    // Only the column at x = 0, z = 0 is asked, between -1000 and 1000.
    const float top = app.world->HeightAt(0.0f, 0.0f, 0, -kAppHeightReach, kAppHeightReach, nullptr);
    // A surface at 3 gives a start at 5; an answer of 1000 or more counts as no ground and gives
    // 2.
    const float startY = (top < kAppHeightReach ? top : 0.0f) + 2.0f;
    app.walker = fzgl::CCollisionMover::Create(fzgl::S_CAPSULE{
        Vector4{0, startY, 0, 0}, Vector4{0, 1, 0, 0}, kAppWalkerHalfLength, kAppWalkerRadius});
    // A walker that cannot join the world is dropped, and the frames then run without one.
    if (app.walker != nullptr && !app.walker->AttachToWorld(app.world)) {
        fzgl::ReleaseRefLocked(app.walker);
        app.walker = nullptr;
    }
    OpenLogFile();
    LogPrintf(GetLog(), "Collision World : %u objects%s\n", unsigned(app.stats.objects),
              app.walker != nullptr ? ", one walker" : "");
    return true;
}

void UpdateAppCollisionWorld() {
    AppCollisionWorld& app = g_appCollision;
    if (app.world == nullptr) return;
    // The direction turns once in 1024 frames: at frame 256 it is a quarter turn, so the motion is
    // about (0, -0.1, 0.05). Taking the remainder before the conversion keeps the float exact
    // however long the run.
    const float turn = float(app.stats.frames % 1024u) * (6.2831855f / 1024.0f);
    if (app.walker != nullptr) {
        app.walker->SetMotion(
            Vector4{std::cos(turn) * kAppWalkerStep, -kAppWalkerFall, std::sin(turn) * kAppWalkerStep, 0});
        app.walker->Move(0);
    }
    app.world->Update(false, false, false, true, nullptr);
    // Read after the update and before the pairs are processed, so it counts this frame's queue.
    app.stats.pairsTested += app.world->GetQueueCount(0);
    app.world->ProcessPairs();
    if (app.walker != nullptr) {
        const Vector4 at = app.walker->GetCentre();
        // The query starts 1.0 below the centre, just under the capsule's lowest point while
        // upright (0.5 + 0.4 = 0.9), and reaches 1000 below the centre.
        const float ground = app.world->HeightAt(at.x, at.z, 0, at.y - kAppHeightReach, at.y - 1.0f, nullptr);
        if (ground < kAppHeightReach) ++app.stats.groundFound;
    }
    ++app.stats.frames;
}

void DestroyAppCollisionWorld() {
    AppCollisionWorld& app = g_appCollision;
    if (app.world == nullptr) return;
    if (app.walker != nullptr) {
        // The walker leaves the world while both still exist, and its reference goes before the
        // world's.
        app.walker->DetachFromWorld(app.world);
        fzgl::ReleaseRefLocked(app.walker);
    }
    OpenLogFile();
    LogPrintf(GetLog(), "Collision World : %llu frames, %llu pairs tested, %llu hits, ground found %llu times\n",
              static_cast<unsigned long long>(app.stats.frames), static_cast<unsigned long long>(app.stats.pairsTested),
              static_cast<unsigned long long>(app.stats.hits), static_cast<unsigned long long>(app.stats.groundFound));
    fzgl::ReleaseRefLocked(app.world);
    // Clears the pointers just released and zeroes the counters, so the getters then give null and
    // zeros.
    app = AppCollisionWorld{};
}

fzgl::CCollisionWorld* GetAppCollisionWorld() { return g_appCollision.world; }
S_APP_COLLISION_STATS GetAppCollisionStats() { return g_appCollision.stats; }
