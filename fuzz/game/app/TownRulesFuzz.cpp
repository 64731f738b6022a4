// The town rules over arbitrary tables: trigger, condition and action rows, story
// slot labels and the town's context all come from the input, then the entry points
// run in the order it gives. Services answer from the input's units; whatever the
// bytes, every table, list and set is indexed inside its bounds.
#include "fuzz/FuzzTarget.h"

#include "fuzz/game/app/FuzzStoryWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/data/EventFixData.h"
#include "game/data/UnitKey.h"

#include <cstdlib>

namespace {

// Refilled from the input on every run with signed bytes, so a family can be anything from -128 to
// 127. It is a global because the service lambdas capture nothing and so can convert to plain
// function pointers.
std::int32_t g_townFuzzFamilies[8];

// The entries are matched to the fields of STownServices by position, so their order must follow
// that struct. Several of them check the id they are handed and abort when it is out of range,
// which makes a bad id from the town rules show up as a crash at the call.
const STownServices kTownFuzzServices = {
    [](std::uint32_t npc) -> std::uint32_t { return npc < kTownNpcSlots ? npc % 10 : kTownNoUnit; },
    [](std::uint32_t npc, std::uint32_t) {
        if (npc >= kTownNpcSlots) std::abort();
    },
    [](std::uint32_t unit) { return unit < 8 ? g_townFuzzFamilies[unit] : -1; },
    [](std::int32_t family, CUnitKey* key) {
        // Families in the input are not limited to 0 to 99, so the range has to be checked before
        // a key is asked for.
        if (family < 0 || family >= 100) std::abort();
        *key = CUnitKey::Make(static_cast<std::uint16_t>(family), CUnitKey::kFamilyMember);
        // Families divisible by three report failure, which sends callers down both paths. The key
        // is written in either case.
        return family % 3 != 0;
    },
    [](const CUnitKey& key, const float*, float) -> std::uint32_t { return key.id % 9; },
    [](std::uint32_t, float* p) {
        p[0] = p[1] = p[2] = 1.0f;
        return true;
    },
    [](std::uint32_t, const float*) {},
    [](std::uint32_t unit) -> std::uint32_t { return unit * 40; },
    [](std::uint32_t unit, std::uint32_t) {
        // Catches the no-unit value, or anything above it, being passed on as if it were a unit.
        if (unit >= kTownNoUnit) std::abort();
    },
    [](std::uint32_t, std::int32_t motion) {
        if (motion < 0 || motion > 7) std::abort();
    },
    [](std::int32_t table, std::int32_t) {
        if (table < 0 || table > 3) std::abort();
    },
    [](std::int32_t script, bool, std::int32_t) {
        if (script < 0 || script >= 512) std::abort();
    },
    [](std::int32_t* ids, std::uint32_t capacity) -> std::uint32_t {
        // Fills the list to the full capacity it was offered, with ids repeating from 0 to 6, so
        // the caller meets a full list and, above seven entries, duplicates.
        for (std::uint32_t i = 0; i < capacity; ++i) ids[i] = static_cast<std::int32_t>(i % 7);
        return capacity;
    },
    [] { return 0; },
    [](std::int32_t) {},
    [] { return 3; },
    [](std::int32_t marker) {
        if (marker < 0 || marker >= 100) std::abort();
    },
    [](std::int32_t marker) {
        if (marker < 0 || marker >= 100) std::abort();
    },
    [](float, float) { return 0.5f; },
    [](std::uint32_t, float* p, float* yaw) {
        p[0] = p[1] = p[2] = 0.0f;
        *yaw = 0.0f;
        return true;
    },
    [](std::uint32_t, const float*, float) {},
    [](std::uint32_t actor) { return static_cast<std::int32_t>(actor % 5); },
};

// Reads a row count and then the rows, and passes each through the record's serializer, so the
// table is filled by its own reading code and not by direct writes. The row's position becomes its
// id, which keeps ids unique and ascending from 0. Record is deduced from the make function; only
// Table is named by the caller.
template <class Table, class Record>
void TownFuzzLoad(FuzzBytes& in, std::uint32_t capacity, Record (*make)(FuzzBytes&, std::int16_t)) {
    Table& table = *Table::GetInstance();
    // The tables live on between inputs, so the rows of the last one are removed before the new
    // ones go in.
    table.Clear();
    const std::uint32_t n = in.U16() % (capacity + 1);
    fixtures::Bytes stored;
    // Stops when the input runs out, so a large count on a short input does not add thousands of
    // zero rows. The last row may still be partly zeros.
    for (std::uint32_t i = 0; i < n && !in.Empty(); ++i) {
        const fixtures::Bytes one = fixtures::WriteRecord(make(in, static_cast<std::int16_t>(i)));
        stored.insert(stored.end(), one.begin(), one.end());
    }
    fixtures::ReadInto(table, stored);
}

CTownEventData TownFuzzTrigger(FuzzBytes& in, std::int16_t id) {
    CTownEventData t;
    t.Reset();
    t.id = id;
    // An odd first byte takes a one-byte slot, 0 to 255; an even one takes any 16-bit value,
    // negative ones included. Small slots thus come up often while wild ones are still tried.
    t.progressSlot = static_cast<std::int16_t>(in.U8() % 2 ? in.U8() : in.I16());
    t.lowestValue = in.I16();
    t.endValue = in.I16();
    t.conditionGroup = static_cast<std::int8_t>(in.U8());
    t.effectGroup = static_cast<std::int8_t>(in.U8());
    return t;
}

CTownConditionData TownFuzzCondition(FuzzBytes& in, std::int16_t id) {
    CTownConditionData c;
    c.Reset();
    c.id = id;
    c.group = static_cast<std::int8_t>(in.U8());
    // The kind is not limited to known values, so the rules also meet kinds they have no case for.
    c.kind = static_cast<std::int8_t>(in.U8());
    c.arguments[0] = in.I16();
    c.arguments[1] = in.I16();
    return c;
}

CTownEffectData TownFuzzAction(FuzzBytes& in, std::int16_t id) {
    CTownEffectData e;
    e.Reset();
    e.id = id;
    e.group = static_cast<std::int8_t>(in.U8());
    e.kind = static_cast<std::int8_t>(in.U8());
    for (std::int16_t& p : e.arguments) p = in.I16();
    return e;
}

// Each operation takes four bytes, the op, a in two and b, used or not: the bytes 1, 3, 0, 1 call
// EvaluateMode(3).
void TownFuzzOperate(CTownManager& town, FuzzBytes& in) {
    const std::uint8_t op = in.U8();
    const std::int16_t a = in.I16();
    const std::uint8_t b = in.U8();
    switch (op % 16) {
    case 0: town.EvaluateArea(b & 1); break;
    // The remainder keeps the sign of a, so the mode runs from -6 to 6: -8 gives -1.
    case 1: town.EvaluateMode(a % 7); break;
    case 2: town.TalkToUnit(static_cast<std::uint16_t>(a)); break;
    case 3: town.SelectUnit(static_cast<std::uint16_t>(a), b); break;
    case 4: town.ChooseForUnit(static_cast<std::uint16_t>(a), b & 1); break;
    case 5: town.EvaluateMenu(a); break;
    case 6: town.EvaluatePerLine(); break;
    case 7: town.EvaluateScriptValue(a, b); break;
    // The chain stops at the first true answer, so the later questions are asked only when the
    // earlier ones say no.
    case 8: town.HasEventInMode0() || town.HasEventInMode4() || town.HasEventInMode2(); break;
    case 9: {
        std::int32_t out[CTownManager::kGossipCapacity];
        std::uint32_t count = b;
        // The entries are filled before the capacity check below, so kGossipCapacity must cover
        // the whole range of b, up to 255.
        for (std::uint32_t i = 0; i < count; ++i) out[i] = static_cast<std::int32_t>(i);
        town.CollectGossipEvents(out, &count);
        if (count > CTownManager::kGossipCapacity) std::abort();
        break;
    }
    case 10: {
        std::uint32_t count = 0;
        town.CollectSpawnFamilies(&count);
        town.GetTownCharacters(&count);
        if (count > CTownManager::kListCapacity) std::abort();
        town.ClearCollectedLists();
        break;
    }
    case 11: town.SetTalkMode(a % 3); break;
    case 12: town.NextTalk(); town.GetCurrentTalk(); town.GetPreviousTalk(); town.PeekNextTalk(); break;
    case 13: town.TakeFlagSnapshot(); town.TakeQuestSnapshot(); break;
    // The update runs first, so it works with the targets an earlier operation left; the ones set
    // here count from the next update on.
    case 14: town.UpdateFollows(); town.SetFollowTargetA(a); town.SetFollowTargetB(b); break;
    case 15: town.ApplySavedObjectFlags(); town.SetTalkCursor(a); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStoryWorld& world = FuzzStoryWorld::Get();
    // Runs once per process, after Get has set up the system heap. The tables, the manager and the
    // services then stay for all later inputs.
    static const bool ready = [] {
        CAllTownEventData::Create();
        CAllTownConditionData::Create();
        CAllTownEffectData::Create();
        CTownManager::Create();
        SetTownServices(&kTownFuzzServices);
        return CTownManager::GetInstance() != nullptr;
    }();
    if (!ready) std::abort();
    world.NewGame();
    FuzzBytes in(data, size);
    // The order of these three loads is the input's layout: triggers, conditions, actions, each
    // with its own count in front.
    TownFuzzLoad<CAllTownEventData>(in, 2000, TownFuzzTrigger);
    TownFuzzLoad<CAllTownConditionData>(in, 2000, TownFuzzCondition);
    TownFuzzLoad<CAllTownEffectData>(in, 3000, TownFuzzAction);
    for (std::int32_t& f : g_townFuzzFamilies) f = static_cast<std::int8_t>(in.U8());
    // Up to 15 slot values, and a slot may be hit twice. It must come after NewGame, which would
    // overwrite them.
    for (std::uint8_t n = in.U8() % 16; n > 0; --n) world.block.storyProgress[in.U8()].value = in.U16();
    world.block.protagonistChoice = in.U8() & 1;
    static CBattleEnv env;
    S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
    setup.scenarioId = in.U8();
    setup.entryMode = in.U8();
    setup.sceneType = in.U8() % 3;
    env.SetScenarioSetupUnchecked(setup);
    // The 16 bits land in flag bits 8 to 23, so an input value of 1 sets bit 8; the bits outside
    // that range stay zero.
    env.SetFlags(static_cast<std::uint64_t>(in.U16()) << 8);
    // An even byte leaves no current battle environment, so the rules are also run without one.
    CBattleEnv::SetInstance(in.U8() % 2 ? &env : nullptr);
    CTownManager& town = *CTownManager::GetInstance();
    // Comes after the tables, the block and the environment are set, so whatever it reads belongs
    // to this input.
    town.Initialize();
    while (!in.Empty()) TownFuzzOperate(town, in);
    CBattleEnv::SetInstance(nullptr);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    // Two triggers of slot 0 (label window 0..10) over condition set 0 (kind 4, any
    // partner) and action set 0 (placing, gossip, markers, talk list); then every
    // entry point once.
    OvtFuzzInput seed = {2, 0,
                         1, 0, 0, 0, 0, 10, 0, 0, 0,
                         1, 0, 0, 0, 0, 10, 0, 0, 0,
                         1, 0, 0, 4, 0xFF, 0xFF, 0, 0,
                         5, 0,
                         0, 2, 5, 0, 10, 0, 20, 0, 2, 0, 43, 0, 1, 0,
                         0, 1, 7, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 9, 5, 0, 1, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0,
                         0, 3, 3, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                         0, 8, 43, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         5, 11, 2, 43, 7, 9, 0, 8, 0, 0, 0, 0, 0, 0};
    for (std::uint8_t op = 0; op < 16; ++op) seed.insert(seed.end(), {op, 3, 0, 1});
    seeds.push_back(seed);
    // The even chooser byte makes the slot a 16-bit -1, with a window from 0 to 32767. The bytes
    // end there, so the other tables stay empty and no operation follows Initialize.
    seeds.push_back(OvtFuzzInput{1, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0x7F, 0, 0});
}
