// Untrusted bytes as a stage's gimmick pack file, played as a battle plays it: the
// links applied at load, every pack triggered in turn over a stage whose gimmicks
// answer from the pack's own byte, the battle's flags restored and every gimmick
// placed. Only gimmicks below 200 are started or asked for their state, area links
// keep states of the kind rows, and a pack index past 199 is refused.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/battle/Battle.h"
#include "game/battle/FieldAreas.h"
#include "game/battle/scene/GimmickPack.h"
#include "tools/fixtures/GimmickPackWriter.h"

#include <cstdlib>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Only a pack with a gimmick (below 200) starts one or asks for its state; positions
// and vectors are looked up by id, any id.
class CFuzzGimmickStage final : public IGimmickPackStage {
public:
    void Activate(std::uint32_t gimmick) override {
        Check(gimmick < 200);
        ++activated;
    }
    bool IsTriggered(std::uint32_t gimmick) const override {
        Check(gimmick < 200);
        return gimmick % 3 == 0;
    }
    Vector4 GetPosition(std::uint32_t gimmick) const override {
        Check(gimmick < 256);
        return Vector4{static_cast<float>(gimmick), 0.0f, 0.0f, 0.0f};
    }
    void SetVector(std::uint32_t gimmick, const Vector4&) override { Check(gimmick < 256); }
    std::uint32_t activated = 0;
};

struct SGimmickFuzzWorld {
    CBattle* battle = nullptr;
    CGimmickPack* packs = nullptr;
    CFuzzGimmickStage stage;
};

// Every area links to the next three, both ways, so that most links a file names
// exist; made once, its states reset before each input.
SGimmickFuzzWorld& GimmickFuzzWorld() {
    static SGimmickFuzzWorld* world = [] {
        EnsureFuzzSystemHeap(16u << 20);
        static SGimmickFuzzWorld made;
        CBattle::Create();
        made.battle = CBattle::GetInstance();
        Check(made.battle != nullptr);
        made.battle->Init();
        for (std::uint32_t a = 0; a < S_BATTLE_AREA::kAreas; ++a) {
            S_AREA_LINK* links = made.battle->GetArea(a)->links;
            for (std::uint32_t l = 0; l < 6; ++l) {
                const std::uint32_t step = l < 3 ? l + 1 : S_BATTLE_AREA::kAreas - (l - 2);
                const std::uint32_t other = (a + step) % S_BATTLE_AREA::kAreas;
                links[l].neighbour = static_cast<std::uint8_t>(other);
                for (std::uint32_t c = 0; c < S_AREA_LINK::kClasses; ++c) links[l].baseA[c] = links[l].baseB[c] = 1;
            }
        }
        CGimmickPack::Create();
        made.packs = CGimmickPack::GetInstance();
        Check(made.packs != nullptr);
        made.packs->SetStage(&made.stage);
        return &made;
    }();
    return *world;
}

void CheckLinkStates(const CBattle& battle) {
    for (std::uint32_t a = 0; a < S_BATTLE_AREA::kAreas; ++a) {
        for (const S_AREA_LINK& link : battle.GetArea(a)->links) {
            for (std::uint32_t c = 0; c < S_AREA_LINK::kClasses; ++c) Check(link.stateA[c] <= 3 && link.stateB[c] <= 3);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GimmickFuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SGimmickFuzzWorld& world = GimmickFuzzWorld();
    CBattle& battle = *world.battle;
    CGimmickPack& packs = *world.packs;
    ResetAreaLinkStates(battle.GetArea(0));
    packs.Clear();
    world.stage.activated = 0;
    if (!packs.LoadBytes(data, size)) {
        // A refused file leaves every pack empty.
        for (std::uint32_t p = 0; p < CGimmickPack::kPacks; ++p) Check(packs.GetPack(p).gimmick == 200);
        return 0;
    }
    packs.ApplyAllLinks();
    CheckLinkStates(battle);
    std::uint32_t withGimmick = 0;
    for (std::uint32_t p = 0; p < CGimmickPack::kPacks; ++p) {
        Check(packs.ApplyPack(p));
        withGimmick += packs.GetPack(p).gimmick < 200 ? 1 : 0;
        (void)packs.IsPackTriggered(p);
        (void)packs.GetGimmickPosition(p);
        packs.SetGimmickVector(p, Vector4{1.0f, 2.0f, 3.0f, 0.0f});
    }
    Check(world.stage.activated == withGimmick);
    CheckLinkStates(battle);
    packs.RestoreFlags();
    Check(!packs.ApplyPack(CGimmickPack::kPacks) && !packs.IsPackTriggered(CGimmickPack::kPacks));
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // As the generator writes the test battle's: one pack without a gimmick.
    fixtures::GimmickPackWriter generated;
    generated.Pack(200, 3, 1, {{2, 3, 0, 0}});
    seeds.push_back(generated.Build());
    fixtures::GimmickPackWriter kinds;
    kinds.Pack(7, 35, 1, {{2, 3, 0, 4}, {3, 4, 1, 2}, {159, 0, 3, 3}})
        .Pack(200, 255, 0, {{2, 3, 1, 1}})
        .Pack(9, 4, 0, {{10, 11, 2, 0}, {160, 1, 0, 0}, {4, 5, 5, 1}})
        .Pack(199, 31, 1, {});
    seeds.push_back(kinds.Build());
}
