// The story interpreter over arbitrary rows, slots and events. The input holds the
// length of the story rows, the rows (24 bytes each, read through the story record's
// own serializer), slots to overwrite, then operations. Whatever the bytes, every
// operation stays inside the block and the tables, and every event ends.
#include "fuzz/FuzzTarget.h"

#include "fuzz/game/app/FuzzStoryWorld.h"
#include "tools/fixtures/StoryTableBuilder.h"

#include <cstdlib>

namespace {

// Each operation takes five bytes, the op and then a and b, whether or not the case uses them.
// Reads past the end give zero, so a cut-off last operation still runs, with zeros for what is
// missing.
void StoryFuzzOperate(CStoryAdvanceMgr& mgr, FuzzBytes& in) {
    const std::uint8_t op = in.U8();
    const std::int16_t a = in.I16();
    const std::int16_t b = in.I16();
    // The remainder gives every op byte a case: 17 lands on 3, as a plain 3 does. A new case needs
    // the divisor raised with it.
    switch (op % 14) {
    case 0: mgr.StartLine(static_cast<std::uint16_t>(a)); break;
    case 1: mgr.SetPlayFlag(static_cast<std::uint16_t>(a)); break;
    case 2: mgr.SetScenarioResult(static_cast<std::uint16_t>(a), b & 1); break;
    case 3: mgr.PostBattleFinished(static_cast<std::uint16_t>(a)); break;
    case 4: mgr.PostScriptEvent(a); break;
    case 5: mgr.PostQuestResult(static_cast<std::uint16_t>(a)); break;
    case 6: mgr.PostQuestAccepted(static_cast<std::uint16_t>(a)); break;
    case 7: mgr.PostAfterBattle(); break;
    case 8: mgr.JumpLine(a, b); break;
    case 9: mgr.PopFinishedLine(); break;
    case 10: mgr.ResetRuntime(); break;
    // A pending scenario is either the none value or an id below 500. Aborting turns any other
    // value into a crash the fuzzer reports.
    case 11:
        if (mgr.GetPendingScenario() != kStoryNoScenario && mgr.GetPendingScenario() >= 500) std::abort();
        break;
    case 12: mgr.FindConditionLabel(static_cast<std::uint16_t>(a), b, a); break;
    case 13: mgr.ReevaluateEntry(static_cast<std::uint16_t>(a)); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzStoryWorld& world = FuzzStoryWorld::Get();
    FuzzBytes in(data, size);
    // The count is brought into 0 to kSteps, so the rows never ask for more than the record holds;
    // a count of 3 asks for 72 bytes.
    const std::size_t rowBytes = (in.U16() % (CStoryAdvanceData::kSteps + 1)) * 24u;
    // A short input gives what it has, and LoadStory fills the rest of the record with zeros.
    const std::size_t taken = rowBytes < in.Left() ? rowBytes : in.Left();
    FuzzStoryWorld::LoadStory(in.Here(), taken);
    in.Skip(taken);
    world.NewGame();
    // Up to seven slots, five bytes each. This has to follow NewGame, which copies the fresh block
    // over every slot.
    for (std::uint8_t n = in.U8() % 8; n > 0; --n) {
        StoryProgressEntry& slot = world.block.storyProgress[in.U8()];
        slot.value = in.U16();
        // Bytes above 127 become negative here, so 0xFF is stored as -1.
        slot.ownIndex = static_cast<std::int8_t>(in.U8());
        slot.byte3 = in.U8();
    }
    CStoryAdvanceMgr& mgr = *CStoryAdvanceMgr::GetInstance();
    while (!in.Empty()) StoryFuzzOperate(mgr, in);
    // The counter only grows while below 100 and is only set below 100.
    if (world.block.descriptionIndex > 100) std::abort();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::StoryTableBuilder s;
    s.Command(0, 0, 14, 3).Condition(0, 1, 6, 3).Command(0, 2, 5, 8, 1).Condition(0, 3, 0, 8).Command(0, 4, 6, 1);
    s.Condition(0, 5, 5, 3, 1).Condition(0, 6, 4, 2).Command(0, 7, 19, 3, 40).Command(0, 8, 11);
    s.Command(1, 0, 16).Condition(1, 1, 1, 7).Command(1, 2, 20, 17).Condition(1, 3, 7, -1).Command(1, 4, 6, 1);
    const std::uint32_t rows = s.RowCount();
    // The row count goes out as one byte with a zero high byte, so the seed's table must stay
    // below 256 rows.
    OvtFuzzInput seed = {static_cast<std::uint8_t>(rows), 0};
    CStoryAdvanceData data;
    data.Reset();
    for (std::uint32_t i = 0; i < rows; ++i) data.steps[i] = s.Row(i);
    const fixtures::Bytes stored = fixtures::WriteRecord(data);
    // The whole record is serialized, but only the leading rows * 24 bytes are kept, the same
    // length the target takes back from the count.
    seed.insert(seed.end(), stored.begin(), stored.begin() + rows * 24);
    seed.push_back(0); // no slots overwritten
    const std::uint8_t ops[][5] = {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {6, 3, 0, 0, 0}, {2, 8, 0, 1, 0},
                                   {4, 2, 0, 0, 0}, {1, 7, 0, 0, 0}, {7, 0, 0, 0, 0}, {8, 1, 0, 3, 0},
                                   {11, 0, 0, 0, 0}, {9, 0, 0, 0, 0}, {12, 0, 0, 4, 0}};
    for (const auto& op : ops) seed.insert(seed.end(), op, op + 5);
    seeds.push_back(seed);
    // Two rows ask for 48 bytes and only 14 follow, so all of them become row data and no slot or
    // operation is left to run.
    seeds.push_back(OvtFuzzInput{2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 6, 0, 0, 0});
}
