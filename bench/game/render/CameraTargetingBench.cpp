// The normal camera's step with its targeting over a battle of 536 armies (the player's
// and 535 enemies, every one a lock candidate with an extra camera distance), beside the
// same distance and angle tests over the same armies in a plain loop. Goals: at most 2x
// the plain loop (ratio at least 0.5) and at most 50 us (p99) a step on one core. Every
// step checks that the lock is held on the nearest enemy and the camera backs off.
#include "bench/SideBySide.h"
#include "bench/game/render/CameraStepRun.h"
#include "game/data/GameParameterBlocks.h"
#include "game/render/CameraBattle.h"
#include "game/render/CameraManager.h"
#include "game/render/CameraMath.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Times one camera manager update against a hand-written scan of the same enemies. TargetingBench
// brings up the memory, the managers and the parameter block, then hands the camera a BenchBattle
// and a fixed player position through global hooks. Each timed step of Ours lets the camera query
// that battle and write its choice back through SetLockTarget; the lock then stays in the battle
// for the next step. Peer reads the same army array directly, with the view's current eye and
// target. The armies stand still, so the right answer is slot 1 on every step.
constexpr std::uint32_t kArmies = 536;
const Vector4 kPlayer{32000.0f, 0.0f, 32000.0f, 1.0f};

// Answers for a single player, index 0, on side 0 in slot 0, with all enemies on side 1. No
// buttons are held and AcquireLockOn refuses, so a lock can only come from SetLockTarget.
class BenchBattle final : public ICameraBattle {
public:
    SCameraArmy armies[kArmies];
    std::uint32_t enemySlots[kArmies];
    std::uint32_t enemies = 0;
    std::uint32_t lock = kNoSlot;

    BenchBattle() {
        for (std::uint32_t i = 0; i < kArmies; ++i) {
            SCameraArmy& a = armies[i];
            // The step is the golden angle in radians, about 137.5 degrees, so successive slots
            // scatter round the player and their bearings differ widely.
            const float angle = static_cast<float>(i) * 2.399963f;
            // The radius grows with the slot, which makes the nearest enemy unique: slot 1 stands
            // 170 units away, slot 2 190 and slot 535 10850. Both checks for slot 1 below depend
            // on this.
            const float r = 150.0f + 20.0f * static_cast<float>(i);
            a.position = a.drawPosition =
                i == 0 ? kPlayer : Vector4{kPlayer.x + r * std::sin(angle), 0.0f, kPlayer.z + r * std::cos(angle), 1.0f};
            a.flags = 1;
            a.side = i == 0 ? 0 : 1;
            a.actorState = 1;
            a.hasBody = true;
            a.hasPersonal = true;
            a.personalId = 2;
            // Only enemies carry an extra distance; Ours looks for its effect as a positive
            // distanceOffset.
            a.extraDistance = i == 0 ? 0 : 100;
            a.actor = static_cast<std::int32_t>(i < 316 ? i : 315);
            a.playerControlled = i == 0;
            if (i != 0) enemySlots[enemies++] = i;
        }
    }
    bool HasPlayer(std::uint32_t player) const override { return player == 0; }
    std::uint32_t GetLockTarget(std::uint32_t) const override { return lock; }
    bool AcquireLockOn(std::uint32_t) override { return false; }
    bool ReleaseLockOn(std::uint32_t) override {
        lock = kNoSlot;
        return true;
    }
    void SetLockTarget(std::uint32_t, std::uint32_t slot) override { lock = slot; }
    void ClearLockTarget(std::uint32_t) override { lock = kNoSlot; }
    std::uint32_t GetPlayerArmySlot(std::uint32_t) const override { return 0; }
    std::int32_t GetPlayerSide(std::uint32_t) const override { return 0; }
    bool GetArmy(std::uint32_t slot, SCameraArmy* out) const override {
        // An out-of-range slot leaves *out untouched, so the caller must test the result.
        if (slot >= kArmies) return false;
        *out = armies[slot];
        return true;
    }
    std::uint32_t GetArmySlotOfActor(std::uint32_t actor) const override { return actor < kArmies ? actor : kNoSlot; }
    std::int32_t GetSideId(std::uint32_t side) const override { return static_cast<std::int32_t>(side); }
    std::uint32_t GetSideArmies(std::uint32_t side, std::uint32_t* slots, std::uint32_t max) const override {
        if (side != 1) return 0;
        // Copies no more than the caller's capacity; a smaller max keeps the lowest slots, which
        // are also the nearest enemies.
        const std::uint32_t n = std::min(max, enemies);
        std::copy(enemySlots, enemySlots + n, slots);
        return n;
    }
    std::uint64_t GetPlayerButtons(std::uint32_t) const override { return 0; }
    void PlaySE(std::int32_t) override {}
};

bool PlayerAt(std::uint32_t, Vector4* position, Vector4* previous) {
    *position = *previous = kPlayer;
    return true;
}

struct TargetingBench {
    bool ready = false;
    BenchBattle battle;

    TargetingBench() {
        // Any early return leaves ready false, yet the object is fully constructed, so the
        // destructor still runs and must cope with a partial set-up.
        if (!SystemMemoryBlocks() || !SystemHeap::Initialize()) return;
        CViewManager::Create();
        CCameraManager::Create();
        GameParameterBlocks::Create();
        if (CViewManager::Get() == nullptr || CCameraManager::Get() == nullptr || GameParameterBlocks::GetInstance() == nullptr)
            return;
        // The block is handed out as const; the cast lets the bench write its tuning values in
        // place, before the camera starts.
        auto* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(0));
        if (block == nullptr) return;
        const std::pair<std::uint32_t, std::int32_t> entries[] = {{15, 500}, {16, 0},  {17, 300},  {18, 1000}, {19, 50},
                                                                  {20, 200}, {21, 300}, {29, 500}, {30, 3000}, {32, 10}};
        for (const auto& [entry, value] : entries) block[entry] = value;
        SetCameraBattle(&battle);
        SCameraActorHooks hooks;
        hooks.playerPosition = PlayerAt;
        SetCameraActorHooks(hooks);
        CCameraManager::Get()->Begin();
        CCameraManager::Get()->RequestNormalView(0, 0);
        // One untimed update runs after the request, and ready then records whether the normal
        // view is really in place.
        UpdateCameraManager();
        ready = CCameraManager::Get()->IsNormalView(0);
    }
    ~TargetingBench() {
        // The battle is a member of this object, so the camera's pointer to it is dropped before
        // anything else goes. The managers follow, and the heap and its memory blocks go last.
        SetCameraBattle(nullptr);
        SetCameraActorHooks(SCameraActorHooks{});
        if (CCameraManager* camera = CCameraManager::Get()) camera->End();
        CCameraManager::Destroy();
        GameParameterBlocks::Destroy();
        CViewManager::Destroy();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
    }
    bool Ours() {
        UpdateCameraManager();
        const CViewModuleBase* m = CCameraManager::Get()->GetModule(0);
        return battle.lock == 1 && m != nullptr && m->distanceOffset > 0.0f;
    }
    // The plain loop: each enemy's distance from the player and its bearing from the view.
    bool Peer() {
        const CView* view = CViewManager::Get()->GetView(0);
        float nearest = 1e30f, turn = 0.0f;
        // Starts at a slot no army has, so a scan that finds nothing fails the final check.
        std::uint32_t best = kArmies;
        for (std::uint32_t i = 0; i < battle.enemies; ++i) {
            const SCameraArmy& a = battle.armies[battle.enemySlots[i]];
            const float d = CameraDistance(kPlayer, a.position);
            const float b = std::atan2(a.position.x - view->target.x, a.position.z - view->target.z) -
                            std::atan2(view->target.x - view->eye.x, view->target.z - view->eye.z);
            turn += b;
            if (d < nearest) {
                nearest = d;
                best = battle.enemySlots[i];
            }
        }
        // The summed bearings are otherwise unused; without this the compiler could drop the atan2
        // work and flatter the plain loop.
        benchmark::DoNotOptimize(turn);
        return best == 1;
    }
};

void BM_NormalCameraTargetingStep(benchmark::State& state) {
    TargetingBench bench;
    RunCameraStepPair(state, bench, "plain_loop");
}
BENCHMARK(BM_NormalCameraTargetingStep)->Unit(benchmark::kMicrosecond);

} // namespace
