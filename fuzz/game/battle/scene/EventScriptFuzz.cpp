// Input: one byte of options, then the bytes of an event-script item (even options) or
// of a whole script container (odd options). The script is requested, stepped for 240
// updates over a battle world whose spawned units take event slots and walk, then the
// skip question is asked and confirmed, and the script units are collected.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/data/UnitKey.h"
#include "tests/game/battle/scene/EventScriptUnitPlacer.h"
#include "tools/fixtures/EventScriptWriter.h"

#include <cmath>
#include <vector>

namespace {

// Spawns stand in the event slots with an actor each; walks move them a step.
class FuzzEventServices final : public IEventScriptServices {
public:
    // Only kind 1 is passed on as 1; 0, 2 or any larger kind from the script becomes 0, so the
    // placer sees just two kinds.
    std::uint32_t SpawnUnit(std::uint32_t kind, const Vector4& at, float direction, const CUnitKey& key) override {
        return PlaceEventScriptUnit(kind == 1 ? 1 : 0, at, direction, key);
    }
    // A slot of 536 or more is ignored, since the battle's army slots run from 0 to 535 here; the
    // number may come straight from the script.
    void RemoveArmyUnit(std::uint32_t slot) override {
        if (CBattle* battle = CBattle::GetInstance(); battle != nullptr && slot < 536) battle->GetArmy(slot).Reset(slot);
    }
    // The cast keeps the low 16 bits of the id, so 65541 makes the same key as 5. The monster
    // lookup below does the same and differs only in its second key argument, 2 instead of 0.
    CUnitKey FindFamilyKey(std::int32_t id) const override { return CUnitKey::Make(static_cast<std::uint16_t>(id), 0); }
    CUnitKey FindMonsterKey(std::int32_t id) const override { return CUnitKey::Make(static_cast<std::uint16_t>(id), 2); }
    std::uint32_t GetControlledUnitSlot() const override { return 0; }
    // Writes and returns the same number of entries, the smaller of the capacity and 4: a capacity
    // of 2 gives 0 and 1 and returns 2, a capacity of 0 writes nothing.
    std::uint32_t ListEventScriptsInUse(std::uint32_t* out, std::uint32_t capacity) const override {
        for (std::uint32_t i = 0; i < capacity && i < 4; ++i) out[i] = i;
        return capacity < 4 ? capacity : 4;
    }
    bool GetMusicRecord(std::uint32_t index, std::int8_t* first, std::uint8_t* third) const override {
        *first = 3;
        *third = index == 0 ? 1 : 0;
        return true;
    }
    // Ids 0 to 3 form one finite chain, 0 to 1 to 2 to 3 and then -1, so following nextId comes to
    // an end. Any other id is refused and leaves the output untouched.
    bool GetTalkRecord(std::int32_t, std::int32_t id, SEventTalkRecord* out) const override {
        if (id < 0 || id > 3) return false;
        out->speaker = id;
        out->nextId = id < 3 ? id + 1 : -1;
        out->voiceId = id;
        return true;
    }
};

// The battle outlives an input, so every slot is reset first to drop units an earlier script left
// behind; only then are slots 0 and 1 filled, or the reset would wipe them.
void ResetFuzzUnits(CBattle& battle) {
    for (std::uint32_t slot = 0; slot < 536; ++slot) battle.GetArmy(slot).Reset(slot);
    CArmy& player = battle.GetArmy(0);
    player.SetKey(CUnitKey::Make(0, 0, 0));
    player.SetSide(0);
    player.SetActorId(0);
    player.SetFlags(1);
    CArmy& partner = battle.GetArmy(1);
    partner.SetKey(CUnitKey::Make(11, 0, 1));
    partner.SetSide(0);
    partner.SetPosition({800.0f, 0.0f, 0.0f, 1.0f});
    partner.SetActorId(1);
    partner.SetFlags(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    EnsureFuzzSystemHeap(32u << 20);
    static CBattleEnv env;
    static FuzzEventServices services;
    // The battle is made and initialised once and reused by later inputs; ResetFuzzUnits brings
    // its units back to the same start each time.
    if (!CBattle::Exists()) {
        CBattle::Create();
        if (!CBattle::Exists()) return 0;
        CBattle::GetInstance()->Init();
    }
    env.Reset();
    CBattleEnv::SetInstance(&env);
    ResetFuzzUnits(*CBattle::GetInstance());
    CGossipEventMgr::Create();
    CGossipEventMgr* mgr = CGossipEventMgr::GetInstance();
    if (mgr == nullptr) return 0;
    mgr->SetServices(&services);

    const std::uint8_t options = data[0];
    std::vector<std::uint8_t> container;
    // Bit 0 picks the container form, bits 1 and 2 the last two arguments of the first request,
    // bit 3 the choice answer. Options 13 means a raw container, arguments 0 and 10, and answer 1.
    if ((options & 1u) != 0) {
        container.assign(data + 1, data + size);
    } else {
        container = fixtures::BuildEventScriptContainer({fixtures::Bytes(data + 1, data + size)});
    }
    // An odd option byte with nothing after it leaves the container empty, which is turned away
    // before the attach. The vector outlives the manager, which is destroyed on both ways out.
    if (container.empty() || !mgr->AttachContainer(container.data(), container.size())) {
        CGossipEventMgr::Destroy();
        return 0;
    }
    (void)mgr->RequestScript(0, (options >> 1) & 1u, (options & 4u) != 0 ? 10 : 0xFFFFFFFFu);
    (void)mgr->RequestScript(1, 0, 0xFFFFFFFFu);
    // The answer is given after the 61st update and the release after the 121st, so a script has
    // time to reach a wait before each and to run on afterwards.
    for (int update = 0; update < 240; ++update) {
        mgr->Update();
        env.ApplyFlagMasks();
        if (update == 60) mgr->OnChoiceAnswered((options >> 3) & 1u);
        if (update == 120) mgr->SetRelease(1);
        (void)mgr->IsEventFinished();
    }
    mgr->BeginSkipConfirmation();
    // The page is marked done by hand between the start of the confirmation and the next update;
    // the answer comes after that update, and one more update follows it.
    mgr->m_skipWindow.textBox.pageDone = 1;
    mgr->Update();
    mgr->OnSkipAnswered(0);
    mgr->Update();
    (void)mgr->CollectScriptUnitNumbers();
    CGossipEventMgr::Destroy();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::EventScriptWriter w;
    w.Command(1, {3, 100, 0, 200, 2, 4, 7});
    w.Command(9, {3, 500, 0, 500});
    w.WaitFor(1);
    w.Command(34, {0, 0, 1, 1});
    w.WaitFor(3);
    w.Command(36, {5, 1});
    w.Command(85, {40, 1, 2, 3});
    w.Command(113, {4});
    w.WaitFor(7);
    w.WaitRange(0, 300);
    w.Command(27, {2});
    w.WaitTime(30);
    fixtures::Bytes item = w.Build();
    // Option byte 0 is even, so the item is wrapped in a container by the target itself. The
    // second seed starts with 3, which sends its own two-item container as it is and sets bit 1 as
    // well.
    item.insert(item.begin(), 0);
    seeds.push_back(item);
    fixtures::EventScriptWriter held;
    held.Command(26);
    held.Command(14, {3, 0, 0, 30, 40, 1, 1, 1});
    held.WaitFor(1);
    fixtures::Bytes container = fixtures::BuildEventScriptContainer({held.Build(), w.Build()});
    container.insert(container.begin(), 3);
    seeds.push_back(container);
}
