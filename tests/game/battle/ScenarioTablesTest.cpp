/*
 * Builds scenario containers in memory, reads them into fresh tables and checks which records are
 * kept and how their fields are converted; the decoding of unit type codes is checked first,
 * without a container. Scenario data goes from the writer to packed bytes, through a container,
 * into S_SCENARIO_OBJECTS. A dropped record shows only by the default left in its place, such as
 * index -1 or unit slot 536, so the tests look at those values instead of at an error.
 */
#include "game/battle/Battle.h"
#include "game/battle/ScenarioObjects.h"
#include "game/battle/UnitCodes.h"

#include "tools/fixtures/BattleSetupWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The bytes are copied into a buffer that lives until the read is over, and only the filled tables
// are returned. The results of attaching and reading are dropped, so a test sees a refused
// container by loaded staying 0.
std::unique_ptr<S_SCENARIO_OBJECTS> ReadScenarioFixture(const fixtures::ScenarioWriter& writer, std::uint32_t items = 14) {
    const fixtures::Bytes bytes = writer.Build(items);
    auto objects = std::make_unique<S_SCENARIO_OBJECTS>();
    auto buffer = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    CPackedContainer container;
    (void)container.Attach(0, buffer.get(), bytes.size());
    (void)ReadScenarioObjects(objects.get(), container);
    return objects;
}

} // namespace

TEST(UnitCodes, CodesBecomeKeysByCategory) {
    // The ten-thousands digit picks the category and the rest is the id within it: 20199 gives id
    // 199 of kind 2. The digit is not the kind itself, as 30009 gives kind 4 and 40005 kind 3. An
    // id past its category's end gives the none key, 0xFFFF with 0xFF.
    const struct {
        std::uint32_t code;
        std::uint16_t id;
        std::uint8_t kind;
    } kCases[] = {
        {10011, 11, 0},   // no save data: hero selection reads 0, family 11
        {10000, 11, 0},   {10005, 5, 0},  {10100, 0xFFFF, 0xFF}, {20199, 199, 2}, {20200, 0xFFFF, 0xFF},
        {30009, 9, 4},    {30010, 0xFFFF, 0xFF}, {40005, 5, 3}, {40006, 0xFFFF, 0xFF}, {50000, 0xFFFF, 0xFF},
        {3, 0xFFFF, 0xFF}, // party slot 3 without an environment
    };
    for (const auto& c : kCases) {
        CUnitKey key;
        DecodeUnitTypeCode(&key, c.code);
        EXPECT_EQ(key.id, c.id) << c.code;
        EXPECT_EQ(key.kind, c.kind) << c.code;
    }
    CUnitKey placeholder;
    DecodeUnitTypeCode(&placeholder, 40005);
    EXPECT_FALSE(ResolvePlaceholderKey(&placeholder)); // no battle-entry table
    EXPECT_EQ(placeholder.kind, CUnitKey::kPlaceholder);
    CUnitKey made;
    MakeUnitKey(&made, 150, true, 2);
    EXPECT_EQ(made.id, 50);
    EXPECT_EQ(made.kind, CUnitKey::kAllyMonster);
    EXPECT_EQ(made.partySlot, 2);
    // The same key is used again on purpose: 300 is out of range, and the old ally key must be
    // overwritten with none, not left standing.
    MakeUnitKey(&made, 300, false, 2);
    EXPECT_EQ(made.kind, CUnitKey::kNone);
}

TEST(ScenarioTables, PlacementsKeepSlotsZeroAndTenToSixtyThreeWithConvertedFields) {
    fixtures::ScenarioWriter scenario;
    scenario.Placement(0, 20007, 1, 0, 700, 5)
        .Placement(2, 20008, 0, 10, 10)     // slots 1..9 carry no placement
        .Placement(10, 20009, 0, 12, 34, 9) // 405 degrees: clamped to 360, stored as 0
        .Placement(11, 20010, 2, 1, 1)      // side 2
        .Placement(12, 20300, 0, 1, 1)      // no such monster: none key
        .Placement(64, 20011, 0, 1, 1)
        .Placement(13, 20012, 1, -5, 2147483647); // products in 64 bits, clamped
    const auto objects = ReadScenarioFixture(scenario);
    const S_PLACEMENT_RECORD& first = objects->placements[0];
    EXPECT_EQ(first.unitSlot, 0u);
    EXPECT_EQ(first.key.id, 7);
    EXPECT_EQ(first.side, 1);
    // Coordinates are multiplied by 100 and clamped to 50..63950: 0 becomes 50, 12 becomes 1200,
    // and 700 would be 70000 but ends at 63950.
    EXPECT_EQ(first.position.x, 50.0f);
    EXPECT_EQ(first.position.z, 63950.0f);
    // Directions count in steps of 45 degrees: 5 is 225, which is stored wrapped as -135 degrees,
    // or -2.356 radians.
    EXPECT_FLOAT_EQ(first.direction, -2.3561945f);
    // 536 marks a place without a unit. Slot 2, side 2 and the unknown monster code each end in it
    // by a different check.
    EXPECT_EQ(objects->placements[2].unitSlot, 536u);
    EXPECT_EQ(objects->placements[10].position.x, 1200.0f);
    EXPECT_FLOAT_EQ(objects->placements[10].direction, 0.0f);
    EXPECT_EQ(objects->placements[11].unitSlot, 536u);
    EXPECT_EQ(objects->placements[12].unitSlot, 536u);
    EXPECT_EQ(objects->placements[13].position.x, 50.0f);
    // In 32 bits 2147483647 x 100 would wrap to -100 and clamp to 50, the wrong end of the field.
    EXPECT_EQ(objects->placements[13].position.z, 63950.0f);
    EXPECT_EQ(objects->loaded, 1);
}

TEST(ScenarioTables, RecordsLandAtTheirOwnPositionAndShortRecordsAreDropped) {
    fixtures::ScenarioWriter scenario;
    // The first word names the position in the table, so file order matters only when two records
    // name the same one.
    scenario.Record(6, {3, 1, 1, 1}).Record(6, {3, 2, 2, 2}).Record(6, {32, 9, 9, 9}).Record(6, {-1, 9, 9, 9});
    scenario.Record(0, {5, 0, 7});
    // Item 7: one whole record, then half of one naming position 0.
    scenario.Record(7, {4, 1, 2, 3}).Record(7, {0, 7});
    // Waves: a repeat count of 0 runs once.
    std::vector<std::int32_t> wave = {2, 1, 0, 30, 200, 0, 5};
    fixtures::ByteWriter waveBytes;
    for (const std::int32_t w : wave) waveBytes.I32(w);
    // Each entry has five words, the unit code first. 70000 does not fit in 16 bits and is kept as
    // 70000 - 65536 = 4464.
    waveBytes.I32(20004).I32(3).I32(1).I32(70000).I32(0);
    // A wave record is its 7 leading words and 8 entries, so the seven unused entries must be
    // written too. Code 99999 decodes to the none key.
    for (int e = 1; e < 8; ++e) waveBytes.I32(99999).I32(0).I32(0).I32(0).I32(1);
    scenario.RawItem(13, waveBytes.Take());
    const auto objects = ReadScenarioFixture(scenario);
    EXPECT_EQ(objects->table6[3].words[1], 2); // the second record wins
    EXPECT_EQ(objects->arms[5].armsId, 7);
    EXPECT_EQ(objects->table7[4].words[3], 3);
    EXPECT_EQ(objects->table7[0].words[0], -1); // the half record wrote nothing
    const S_WAVE_RECORD& w = objects->waves[2];
    EXPECT_EQ(w.repeatCount, 1);
    EXPECT_EQ(w.entries[0].key.id, 4);
    EXPECT_EQ(w.entries[0].count, 3);
    EXPECT_EQ(w.entries[0].value, static_cast<std::int16_t>(70000));
    EXPECT_EQ(w.entries[1].key.kind, CUnitKey::kNone);

    // A container without its 14 items leaves every table at its defaults.
    const auto thirteen = ReadScenarioFixture(scenario, 13);
    // Position 3 was filled from the same data above, so -1 here means that one missing item
    // refuses the whole container.
    EXPECT_EQ(thirteen->table6[3].words[0], -1);
    EXPECT_EQ(thirteen->loaded, 0);
}

TEST(ScenarioTables, CellLinksStopAtTheFirstFailingBound) {
    fixtures::ScenarioWriter scenario;
    scenario.Record(4, {1, 31, 1, 1, 10, 20, 30, 40, 2})   // whole
        .Record(4, {2, 30, 0, 0, 10, 128, 30, 40, 2})      // z0 128: stops there
        .Record(4, {3, 32, 0, 0, 1, 1, 1, 1, 0})           // target 32: not kept
        .Record(4, {4, 1, 2, 0, 1, 1, 1, 1, 0});           // side 2: not kept
    const auto objects = ReadScenarioFixture(scenario);
    const S_LINK_RECORD& whole = objects->links[1];
    EXPECT_EQ(whole.cellX1, 30);
    EXPECT_EQ(whole.cellZ1, 40);
    EXPECT_EQ(whole.flag, 1);
    EXPECT_FLOAT_EQ(whole.angle, 1.5707963f);
    // Fields are checked and stored in order: x0 is kept, z0 of 128 fails, and x1 stays 0 although
    // its 30 was valid. Index and target were already stored, so the cut link still counts as
    // valid.
    const S_LINK_RECORD& cut = objects->links[2];
    EXPECT_EQ(cut.cellX0, 10);
    EXPECT_EQ(cut.cellZ0, 0);
    EXPECT_EQ(cut.cellX1, 0);
    EXPECT_TRUE(cut.IsValidLink());
    EXPECT_EQ(objects->links[3].index, -1);
    EXPECT_EQ(objects->links[4].index, -1);
}
