// The colour override of an instance: the walk over its engine effect's parameter
// records (plain ones and groups, at every depth), the visitor's byte and float
// colours and sizes from their base values, and the walk deferred while it would race
// the channels.
#include "game/effect/EffectSystem.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/element/ParameterRecords.h"
#include "tests/game/effect/EffectTestHeap.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace colour_override_test {

using Effect::CNormalEffectObject;
using Effect::SColourOverride;

constexpr std::int32_t kId = 5;
// The plain sprites' sizes (attributes 33-35) and the groups' float colour (36-39).
constexpr std::int32_t kSizeAt = 64, kGroupColourAt = 360;

bool g_battleFrame = false;
// Handed to the effect system as a plain function, so the flag it answers with has to be a global
// that SetUp and TearDown reset.
bool IsBattleFrame() { return g_battleFrame; }

fixtures::ParticleElementDesc Sprite(float size) {
    fixtures::ParticleElementDesc s = fixtures::MakeAtlasSpriteDesc(8);
    s.colour = {200, 100, 50, 255}; // blue, green, red, alpha
    // Attribute 33 + k names an offset and the template float fills it: Sprite(2.0f) holds 2, 4
    // and 6 at offsets 64, 68 and 72. Three different values make a mix-up between the sizes
    // visible.
    for (std::uint32_t k = 0; k < 3; ++k) {
        s.attributes.push_back({33 + k, kSizeAt + 4 * static_cast<std::int32_t>(k)});
        s.templateFloats.push_back({kSizeAt + 4 * k, size * static_cast<float>(k + 1)});
    }
    return s;
}

fixtures::GroupElementDesc Group() {
    fixtures::GroupElementDesc g;
    g.particleSize = 400;
    g.program = {{0, 2}};
    g.amounts = {0.0f};
    g.children.push_back(Sprite(1.0f));
    fixtures::EmissionSourceDesc source;
    source.rate = fixtures::ScalarConstantCode(1.0f);
    g.sources.push_back(source);
    fixtures::GroupEmitterRecordDesc r;
    r.shape.kind = 10;
    r.targets = {0};
    g.records.push_back(r);
    // Only the offsets 360 to 372 are declared here, within the particle size of 400. No values
    // are given, so SetUp writes them into the live records.
    for (std::uint32_t c = 0; c < 4; ++c) g.attributes.push_back({36 + c, kGroupColourAt + 4 * static_cast<std::int32_t>(c)});
    return g;
}

// One element, one effect: sprite S0, then group G1 holding sprite S1 and group G2,
// which holds sprite S2.
fixtures::Bytes NestedEffect() {
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    fixtures::ParticleEmitterDesc e;
    e.rate = 0.0f;
    fixtures::EmissionSourceDesc source;
    source.rate = fixtures::ScalarConstantCode(1.0f);
    e.sources.push_back(source);
    block.items[0].push_back(fixtures::MakeParticleEmitter(e));
    // The order of the pushes fixes the record numbers that SetUp relies on: this sprite becomes
    // record 0 and the group record 1. Its base size of 2 sets it apart from the sprites in the
    // groups, which have 1.
    block.items[2].push_back(fixtures::MakeParticleElement(Sprite(2.0f)));
    fixtures::GroupElementDesc outer = Group();
    // The nested group comes after the outer group's own sprite, so the sprite is sub-record 0 and
    // the group sub-record 1.
    outer.groupChildren.push_back(Group());
    block.items[2].push_back(fixtures::MakeGroupElement(outer));
    return fixtures::WriteEffectData(desc);
}

// Keeps raw pointers to the five parameter records of one live instance, so that the tests read
// the very bytes an override wrote. The pointers are good only as long as that instance lives.
class ColourOverride : public ::testing::Test {
protected:
    void SetUp() override {
        // The heap has to exist before the system is constructed and created on it.
        ASSERT_TRUE(effecttest::EnsureSystemHeap());
        system = std::make_unique<Effect::CEffectSystem>();
        ASSERT_TRUE(system->Create(rig.gfx));
        const fixtures::Bytes bytes = NestedEffect();
        ASSERT_TRUE(system->SetEffectData(kId, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        g_battleFrame = false;
        Effect::CEffectSystem::SetBattleFrameQuery(&IsBattleFrame);
        instance = system->CreateInstance(kId);
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(instance->GetEngineEffect(), nullptr);
        std::uint8_t* table = fzgl::GetParameterTable(*instance->GetEngineEffect(), 0, 0);
        // The counts are checked before any pointer is taken, as an index beyond them would read
        // outside the table. A fatal failure in SetUp also keeps the test body from running.
        ASSERT_EQ(fzgl::GetParameterRecordCount(table), 2u);
        s0 = fzgl::GetParameterRecord(table, 0);
        g1 = fzgl::GetParameterRecord(table, 1);
        ASSERT_EQ(fzgl::GetSubRecordCount(g1), 2u);
        s1 = fzgl::GetSubRecord(g1, 0);
        g2 = fzgl::GetSubGroup(g1, 1);
        ASSERT_NE(g2, nullptr);
        s2 = fzgl::GetSubRecord(g2, 0);
        // Gives the groups' float colours a known start. With 0.5 a factor of 1.5 gives exactly
        // 0.75, so the tests can compare floats for equality.
        for (std::uint8_t* g : {g1, g2})
            for (std::uint32_t c = 0; c < 4; ++c) fzgl::SetEffectF32(Block(g) + kGroupColourAt + 4 * c, 0.5f);
    }
    void TearDown() override {
        // The query belongs to the class and not to this system, so it would outlive the fixture
        // and answer for later tests in the same program.
        Effect::CEffectSystem::SetBattleFrameQuery(nullptr);
        g_battleFrame = false;
    }
    // The parameters do not lie in the record itself: a link at byte 20 leads to their block, and
    // kSizeAt and kGroupColourAt count from its start.
    static std::uint8_t* Block(std::uint8_t* record) { return fzgl::EffectLinkTarget(record + 20); }
    // The order is blue, green, red, alpha, so index 2 is red and index 3 alpha.
    static std::vector<std::uint8_t> Bytes(std::uint8_t* record) {
        const std::uint8_t* b = fzgl::GetParameterByteColour(record);
        return {b[0], b[1], b[2], b[3]};
    }
    static float F32(std::uint8_t* record, std::int32_t at) { return fzgl::EffectF32(Block(record) + at); }

    // Declared before the system so that it is destroyed after it. The instance and record
    // pointers below own nothing.
    fixtures::NullGraphics rig{64ull << 20};
    std::unique_ptr<Effect::CEffectSystem> system;
    CNormalEffectObject* instance = nullptr;
    std::uint8_t *s0 = nullptr, *g1 = nullptr, *s1 = nullptr, *g2 = nullptr, *s2 = nullptr;
};

// Logs each visited address in the vector behind context, so the order of the calls is checked
// too. The cast is unchecked: context must point to a vector of this very type.
void Record(std::uint8_t* record, std::uint8_t*, void* context) {
    static_cast<std::vector<std::uint8_t*>*>(context)->push_back(record);
}

TEST_F(ColourOverride, TheWalkVisitsPlainRecordsOrGroupsAtEveryDepth) {
    std::vector<std::uint8_t*> seen;
    instance->VisitParameters(&Record, &seen, false);
    // The walk is depth first: s1, then s2 inside g2, then g2 itself. The overrides below have the
    // same reach, changing g2 but not g1.
    EXPECT_EQ(seen, (std::vector<std::uint8_t*>{s0, s1, s2, g2})) << "the top group is not visited itself";
    seen.clear();
    instance->VisitParameters(&Record, &seen, true);
    EXPECT_EQ(seen, (std::vector<std::uint8_t*>{g2, g1})) << "groups only, each after its contents";

    seen.clear();
    // The first argument picks the top record: 1 is g1, 0 the plain sprite s0. The nested call
    // also picks a sub-record of it, where 1 is g2 and 0 the sprite s1. Calls that do not land on
    // a group visit nothing, so four calls log two records.
    instance->VisitParameterRecordAt(1, 0, 0, 0, &Record, &seen);
    instance->VisitParameterRecordAt(0, 0, 0, 0, &Record, &seen); // not a group
    instance->VisitNestedParameterRecordAt(1, 1, 0, 0, 0, &Record, &seen);
    instance->VisitNestedParameterRecordAt(1, 0, 0, 0, 0, &Record, &seen); // sub-record 0 is no group
    EXPECT_EQ(seen, (std::vector<std::uint8_t*>{s1, s2}));
    instance->SetChannelBusy(true);
    // The list is not cleared before this call, so a size still at 2 shows that nothing was added.
    instance->VisitParameterRecordAt(1, 0, 0, 0, &Record, &seen);
    instance->SetChannelBusy(false);
    EXPECT_EQ(seen.size(), 2u) << "nothing while channel busy";
}

TEST_F(ColourOverride, ColoursSetBytesOrScaleFloatsAndSizesComeFromTheirBase) {
    SColourOverride colourOnly;
    // Alpha and size get values while their apply flags stay off: the flags decide what is
    // written, not the values.
    colourOnly.red = 1.5f, colourOnly.green = 0.5f, colourOnly.blue = 0.0f, colourOnly.alpha = 0.25f;
    colourOnly.size = 3.0f;
    colourOnly.applyColour = 1;
    // Byte colours are set without regard to their base: green becomes 0.5 x 255 = 127.5, cut to
    // 127, where scaling its base of 100 would give 50. Float colours are scaled from what they
    // hold.
    instance->SetColourOverride(colourOnly, false);
    // Bytes blue, green, red, alpha: red 382 keeps its low 8 bits, 126; alpha untouched.
    EXPECT_EQ(Bytes(s0), (std::vector<std::uint8_t>{0, 127, 126, 255}));
    EXPECT_EQ(Bytes(s2), (std::vector<std::uint8_t>{0, 127, 126, 255})) << "at every depth";
    EXPECT_EQ(F32(s0, kSizeAt), 2.0f) << "sizes stay";
    EXPECT_EQ(F32(g2, kGroupColourAt), 0.75f) << "a nested group's float red scaled";
    EXPECT_EQ(F32(g2, kGroupColourAt + 12), 0.5f) << "its alpha stays";
    EXPECT_EQ(F32(g1, kGroupColourAt), 0.5f) << "the top group was not visited";

    // The colour flag is off in this second override. That does not undo the first one: red stays
    // at 126 and does not return to its base of 50.
    SColourOverride sized;
    sized.size = 2.0f;
    sized.applySize = 1;
    sized.alpha = 0.5f;
    sized.applyAlpha = 1;
    instance->SetColourOverride(sized, false);
    // Applied twice on purpose: each time the factor 2 works on the base sizes 2, 4 and 6, so the
    // second call changes nothing.
    instance->SetColourOverride(sized, false);
    EXPECT_EQ((std::vector<float>{F32(s0, kSizeAt), F32(s0, kSizeAt + 4), F32(s0, kSizeAt + 8)}),
              (std::vector<float>{4.0f, 8.0f, 12.0f})) << "twice the base, not four times";
    EXPECT_EQ(F32(s1, kSizeAt), 2.0f);
    EXPECT_EQ(Bytes(s0)[3], 127) << "alpha byte 0.5 x 255";
    EXPECT_EQ(Bytes(s0)[2], 126) << "the colour stays as the first override left it";
    EXPECT_EQ(instance->GetColourOverride().size, 2.0f) << "the instance keeps its copy";
}

TEST_F(ColourOverride, HugeAndNonFiniteFactorsGiveDefinedBytes) {
    for (float factor : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SColourOverride o;
        o.red = o.green = o.blue = o.alpha = factor;
        o.applyColour = o.applyAlpha = 1;
        instance->SetColourOverride(o, false);
        const std::vector<std::uint8_t> b = Bytes(s0);
        // C++ leaves the conversion of such floats to an integer undefined, so the results are
        // pinned here. Huge values do not wrap as 1.5 does above: positive ones end at 0xFF,
        // negative ones at 0, and NaN counts as 0.
        const std::uint8_t expected = std::isnan(factor) ? 0 : factor > 0 ? 0xFF : 0x00;
        EXPECT_EQ(b, (std::vector<std::uint8_t>(4, expected))) << factor;
    }
}

TEST_F(ColourOverride, AWalkThatWouldRaceTheChannelsWaitsForTheNextStep) {
    SColourOverride o;
    o.red = 0.0f;
    o.applyColour = 1;
    g_battleFrame = true;
    // The override is stored at once and only its walk is put off. Red's base is 50 and the factor
    // is 0, so the byte shows whether the walk has run.
    instance->SetColourOverride(o, false);
    EXPECT_TRUE(instance->IsColourOverridePending());
    EXPECT_EQ(Bytes(s0)[2], 50) << "untouched during the battle frame";
    g_battleFrame = false;
    // The battle flag is cleared first so that the busy channel is tested alone: either condition
    // is enough to hold the walk back.
    instance->SetChannelBusy(true);
    instance->Step(1.0f / 60.0f, 1);
    EXPECT_EQ(Bytes(s0)[2], 50) << "still channel busy";
    instance->SetChannelBusy(false);
    // The override is not set again. The one kept as pending is applied by the update, now that
    // neither condition holds.
    system->UpdateEffects();
    EXPECT_FALSE(instance->IsColourOverridePending());
    EXPECT_EQ(Bytes(s0)[2], 0) << "applied in the update";
}

} // namespace colour_override_test
