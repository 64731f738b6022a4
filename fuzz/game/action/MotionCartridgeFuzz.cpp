// Motion cartridge bytes, copied to a buffer of exactly their size and read: an accepted
// cartridge is bound to a motion-node controller that runs 120 frames with buttons and
// condition answers drawn from the input's own bytes, asking every attribute code and
// display column and reading the running node's effect events on the way, so a record
// read past its list or a link scan without end shows up under the sanitizers or as a
// hang.
#include "fuzz/FuzzTarget.h"

#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/actions/MotionNodeReaders.h"
#include "game/action/effect/EffectModules.h"
#include "tools/fixtures/MotionCartridgeWriter.h"

#include <cstdlib>
#include <vector>

namespace {

std::uint64_t g_cartridgeFuzzButtons = 0;
std::uint64_t g_cartridgeFuzzConditions = 0;
volatile std::int32_t g_cartridgeFuzzSink = 0;

bool CartridgeFuzzAction(const CVeskModuleInputBase*, std::uint32_t action, std::uint32_t, float) {
    return ((g_cartridgeFuzzButtons >> (action & 63u)) & 1u) != 0;
}
bool CartridgeFuzzCondition(const CVeskModuleActionMotNode&, std::uint32_t id, std::uint32_t, bool) {
    return ((g_cartridgeFuzzConditions >> (id & 63u)) & 1u) != 0;
}

std::uint64_t NextCartridgeFuzzWord(std::uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state ^ (state >> 29);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    CVeskMotionCartridgeData set;
    // The key sets the pointer capacity and the party rule: the last byte chooses it.
    static constexpr std::uint8_t kKinds[4] = {CUnitKey::kNone, CUnitKey::kAllyMonster, CUnitKey::kEnemyMonster,
                                               CUnitKey::kArms};
    const std::uint8_t choice = size != 0 ? data[size - 1] : 0;
    const CUnitKey key = CUnitKey::Make(0, kKinds[choice & 3], static_cast<std::uint8_t>((choice >> 2) & 7));
    if (!set.Read(bytes.data(), bytes.size(), key)) {
        if (set.IsLoaded() || set.GetEntryCount() != 0) std::abort();
        return 0;
    }
    // The nested items, every byte of each record the cartridge kept.
    std::int32_t nested = 0;
    for (std::uint32_t i = 0; i < set.GetMemberCount(); ++i)
        nested += set.GetMemberRecord(i)[23] + set.GetMemberGroup(i)[31];
    for (std::uint32_t i = 0; i < set.GetPairCount(); ++i) nested += set.GetPairFirst(i)[31] + set.GetPairSecond(i)[33];
    for (std::uint32_t i = 0; i < set.GetCameraValueCount(); ++i) nested += static_cast<std::int32_t>(set.GetCameraValue(i) & 1);
    // Each entry's scene lights, as the director walks a node's list.
    for (std::uint32_t i = 0; i < set.GetEntryCount(); ++i) {
        const SSceneLightList& lights = set.GetEntry(i)->sceneLights;
        for (std::uint32_t k = 0; k < lights.count; ++k) {
            const SSceneLightItem* item = lights.items[lights.first + k];
            nested += static_cast<std::int32_t>(item->triggerFrame & 1u) + item->entry->joint;
        }
    }
    g_cartridgeFuzzSink = nested;
    SetTestActionHook(&CartridgeFuzzAction);
    SetMotionNodeConditionHook(&CartridgeFuzzCondition);
    std::uint64_t state = size;
    for (std::size_t i = 0; i < size && i < 64; ++i) state = state * 131 + data[i];

    CVeskModuleInputBase input;
    CVeskModuleActionMotNode controller;
    controller.m_input = &input;
    controller.SetNodeSet(&set);
    controller.Init();
    controller.OnSpawned();
    for (int frame = 0; frame < 120; ++frame) {
        g_cartridgeFuzzButtons = NextCartridgeFuzzWord(state);
        g_cartridgeFuzzConditions = NextCartridgeFuzzWord(state);
        const std::uint64_t extra = NextCartridgeFuzzWord(state);
        if ((extra & 15u) == 0)
            controller.RequestReaction(static_cast<std::int32_t>(extra >> 8) % 40, static_cast<float>(extra >> 40) / 1e5f,
                                       1.0f, -1, nullptr);
        if ((extra & 0x3F0u) == 0) controller.m_requestFlags |= motreq::kReset;
        if ((extra & 0x7000u) == 0) controller.StartNodeById(static_cast<std::int32_t>((extra >> 16) % 2000), -1.0f);
        controller.AdvanceTime(static_cast<float>((extra >> 20) & 7u) * 0.5f);
        controller.Update(0);
        controller.UpdateAfterInput(0);
        controller.UpdateFromMotion(nullptr);
        std::int32_t sink = controller.GetCurrentNodeId();
        for (std::int32_t code = 0; code <= 96; ++code) sink += controller.QueryNodeAttribute(code) ? 1 : 0;
        float out = 0.0f;
        sink += controller.QueryIdB() + controller.QueryIdC(&out) + controller.QueryIdE();
        sink += controller.TestNodeTag(0xFF) ? 1 : 0;
        // The running node's effect events, every byte of each.
        SEffectEventList events;
        if (ReadMotionNodeEffectEvents(&controller, &events))
            for (std::uint32_t i = 0; i < events.count; ++i)
                if (const std::uint8_t* event = events.Event(i)) sink += event[0] + event[63];
        g_cartridgeFuzzSink = sink;
    }
    controller.Term();
    SetTestActionHook(nullptr);
    SetMotionNodeConditionHook(nullptr);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    using fixtures::MotionCartridgeWriter;
    MotionCartridgeWriter w;
    const std::size_t idle = w.AddNode({.motionNumber = 0, .length = 30});
    const std::size_t attack = w.AddNode({.motionNumber = 1, .length = 20, .category = 0});
    const std::size_t hit = w.AddNode({.motionNumber = 2, .length = 15, .category = 1});
    w.AddLink(idle, {.inputA = 1, .testA = 1, .target = 1, .windowStart = 0, .windowEnd = 30});
    w.AddLink(idle, {.kind = 1, .target = 0, .flags = 1u << 1, .windowStart = 0, .windowEnd = 32767});
    w.AddLink(attack, {.kind = 2, .inputA = 1, .target = 1, .priority = 1, .windowStart = 5, .windowEnd = 15});
    w.AddLink(attack, {.target = 0, .windowStart = 0, .windowEnd = 30, .leadFrames = 6});
    w.AddLink(attack, {.target = 2, .flags = 1u << 3 | 1u << 5});
    w.AddLink(hit, {.conditions = {4, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .kind = 1, .target = 0, .windowEnd = 32767});
    w.AddEvent(attack, fixtures::Bytes(192, 0));
    w.AddItem3(idle, fixtures::Bytes(12, 3));
    w.AddEffectEvent(attack, fixtures::Bytes(64, 1));
    w.AddGroup(idle, fixtures::Bytes(32, 1), {fixtures::Bytes(24, 2), fixtures::Bytes(24, 3)});
    w.AddPair(hit, fixtures::Bytes(32, 3), fixtures::Bytes(34, 4));
    w.AddCameraValue(attack, 9);
    w.AddSceneLight(attack, {.triggerFrame = 2});
    w.AddSceneLight(attack, {.triggerFrame = 70000});
    w.NodeData(fixtures::EmptyKeyframeBlock(2));
    seeds.push_back(w.Build());
    seeds.push_back(MotionCartridgeWriter().Build());
}
