// The camera manager's step for view 0 (the normal camera committing its view) with the
// collision correction and the camera assist asking a field of 64 stage walls, beside
// the same step with no stage to ask (the correction's queries answer at once). The
// player walks away from the camera (toward -z) toward a wall, so the assist tests and turns each
// step, and the wall in front of the eye pulls it in each step. Goal: at most 30 us
// (p99) a step on one core; the ratio shows what the queries cost over the commit.
// Every step checks that the correction held the eye in front of the wall.
#include "bench/SideBySide.h"
#include "bench/game/render/CameraStepRun.h"
#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/render/CameraCollision.h"
#include "game/render/CameraManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kWalls = 64;
constexpr float kFrontWallZ = 2000.0f;

// Walls across z, 4000 wide: eight the player walks toward (1520 .. 1800), the rest
// from 2000 on behind the look-at; a segment query scans them all and answers the
// nearest crossing.
struct Wall {
    float z, x0, x1;
};
Wall g_walls[kWalls];

bool FieldWallRay(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal, float) {
    bool found = false;
    float best = 2.0f;
    for (const Wall& w : g_walls) {
        if ((from.z - w.z) * (to.z - w.z) > 0.0f || from.z == to.z) continue;
        const float t = (w.z - from.z) / (to.z - from.z);
        const float x = from.x + (to.x - from.x) * t;
        if (x < w.x0 || x > w.x1 || t >= best) continue;
        best = t;
        *hit = Vector4{x, from.y + (to.y - from.y) * t, w.z, 1.0f};
        *normal = Vector4{0.0f, 0.0f, from.z < w.z ? -1.0f : 1.0f, 0.0f};
        found = true;
    }
    return found;
}

Vector4 g_player{1000.0f, 0.0f, 1900.0f, 1.0f};
bool WalkingAway(std::uint32_t, Vector4* position, Vector4* previous) {
    *position = g_player;
    *previous = Vector4{g_player.x, g_player.y, g_player.z + 5.0f, 1.0f};
    return true;
}

struct CameraBench {
    bool ready = false;
    SCameraStageQueries field;

    CameraBench() {
        if (!SystemMemoryBlocks() || !SystemHeap::Initialize()) return;
        for (int i = 0; i < kWalls; ++i) {
            const float z = i < 8 ? 1520.0f + 40.0f * static_cast<float>(i) : kFrontWallZ + 100.0f * static_cast<float>(i - 8);
            g_walls[i] = {z, 0.0f, 4000.0f};
        }
        CViewManager::Create();
        CCameraManager::Create();
        CSaveDataManager::Create();
        if (CViewManager::Get() == nullptr || CCameraManager::Get() == nullptr || GetOptionSettings() == nullptr) return;
        GetOptionSettings()->SetFlagOption(22, 1);
        CCameraManager::Get()->Begin();
        field.rayMask4 = FieldWallRay;
        SCameraActorHooks hooks;
        hooks.playerPosition = WalkingAway;
        SetCameraActorHooks(hooks);
        CCameraManager::Get()->RequestNormalView(0, 1);
        UpdateCameraManager();
        ready = CCameraManager::Get()->IsNormalView(0);
    }
    // The program's singletons and heap go with the run, so that the next benchmark of
    // this program starts from none of them.
    ~CameraBench() {
        SetCameraStageQueries(SCameraStageQueries{});
        SetCameraActorHooks(SCameraActorHooks{});
        if (CCameraManager* camera = CCameraManager::Get()) camera->End();
        CCameraManager::Destroy();
        CSaveDataManager::Destroy();
        CViewManager::Destroy();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
    }
    // Eye beyond the front wall, look-at before it: the step pulls the eye in.
    static void Place() {
        CView* view = CViewManager::Get()->GetView(0);
        view->SetEye(Vector4{1000.0f, 400.0f, 2600.0f, 1.0f});
        view->SetTarget(Vector4{1000.0f, 140.0f, 1900.0f, 1.0f});
    }
    bool Ours() {
        SetCameraStageQueries(field);
        Place();
        UpdateCameraManager();
        return CViewManager::Get()->GetView(0)->eye.z < kFrontWallZ;
    }
    bool Peer() {
        SetCameraStageQueries(SCameraStageQueries{});
        Place();
        UpdateCameraManager();
        return CViewManager::Get()->GetView(0)->eye.z > kFrontWallZ;
    }
};

void BM_CameraManagerStepWithCollision(benchmark::State& state) {
    CameraBench bench;
    RunCameraStepPair(state, bench, "no_collision");
}
BENCHMARK(BM_CameraManagerStepWithCollision)->Unit(benchmark::kMicrosecond);

} // namespace
