// The stage's flat accessors over a small area of the test's own: each group answers
// from its singleton, neutrally without it, and the ones that test the stage world
// answer as without a stage while it is inactive.
#include "engine/core/SafeMemoryAllocator.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/battle/Battle.h"
#include "game/stage/GimmickBasic.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickKinds.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvParamSet.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageEnvironmentDraw.h"
#include "game/stage/StageHeightFog.h"
#include "game/stage/StageMarkerList.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/stage/BattleMarkerPoints.h"
#include "tests/game/stage/GeneratedStageObjects.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using fixtures::StageAreaWriter;

// The flag says inactive, so an active world clears it. The change goes into the next state, and
// the swap makes it current at once, before the caller's next line.
void SetStageWorld(bool active) {
    if (active) ClearNextStateFlags(actionflags::kStageWorldInactive);
    else SetNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
}

// The position is the preset index and the value its row. Row 1 stands at 0, 6 and 7, so it has no
// single index; row 7 is missing, which the preset test uses.
constexpr std::uint16_t kPresetRows[8] = {1, 2, 5, 6, 3, 4, 1, 1};

// Nothing of the stage exists after SetUp: a test calls MakeStage when it wants the area and the
// environment, so the same fixture also serves the checks made without them.
class StageAccessorsTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        // The time state is shared by the whole program, so the world is made active here and
        // again in TearDown, whatever a test left behind.
        SetStageWorld(true);
        m_heap.Initialize(m_memory.data(), m_memory.size(), 4, 4, 20);
    }
    void TearDown() override {
        CStageMarkerList::Destroy();
        ReleaseStageEnvironmentDraws();
        // The environment system goes before the area data, because SetArea gave it a pointer to
        // that area.
        DestroyStageEnvSystem();
        DestroyStageAreaData();
        // The instance is cleared before the battle is freed, so the singleton does not point to a
        // dead object. In tests without a battle both lines do nothing harmful.
        CBattle::SetInstance(nullptr);
        m_battle.reset();
        SetStageWorld(true);
        ArchiveFixture::TearDown();
    }
    // 6 x 4 cells: columns 0..2 in eye region 1, 3..5 in region 2, which region 1 does
    // not see; ambient code 3 on the left, 9 (none) on the right; two sound points and
    // one segment; the rain effect 41 and the preset rows above.
    void MakeStage() {
        StageAreaWriter w;
        w.Size(6, 4);
        // Fields not set here keep their defaults: the right half has no ground kind of its own
        // and is later counted as kind 0.
        StageAreaWriter::SCell left, right;
        left.eyeRegion = 1;
        left.soundKind = 3;
        left.groundKind = 3;
        right.eyeRegion = 2;
        right.soundKind = 9;
        w.Cells(0, 0, 2, 3, left).Cells(3, 0, 5, 3, right);
        // One bit per region, 32 to a word: 1 << 1 is region 1 itself. Bit 2 stays clear, which
        // hides region 2 from it.
        const std::uint32_t seenFrom1[4] = {1u << 1, 0, 0, 0};
        w.RegionA(1, seenFrom1);
        // Points are given as column, row and kind. Cells are 500 wide, so (2, 1) has its centre
        // at x = 2.5 * 500 = 1250 and z = 1.5 * 500 = 750.
        w.SoundPoint(2, 1, 1).SoundPoint(4, 3, 0).SoundSegment(0, 0, 5, 0, 2);
        w.HeaderU16(68, 41);
        // Eight 16-bit values from byte 52 fill bytes 52 to 67 and end just before the rain effect
        // at 68; index 2 lies at 56.
        for (std::uint32_t i = 0; i < 8; ++i) w.HeaderU16(52 + 2 * i, kPresetRows[i]);
        const fixtures::Bytes package = w.Build();
        CStageAreaData* area = CreateStageAreaData();
        ASSERT_TRUE(area->Setup(&m_heap));
        ASSERT_TRUE(area->LoadPackage(3, package.data(), package.size()));
        ASSERT_TRUE(CreateStageEnvSystem());
        GetStageEnvSystem()->SetArea(area);
    }
    // Declared before m_heap, which works inside this memory, so the memory is still there when
    // the heap is destroyed.
    std::vector<std::uint8_t> m_memory = std::vector<std::uint8_t>(4u << 20);
    fzgl::CSafeMemoryAllocator m_heap;
    std::unique_ptr<CBattle> m_battle;
};

TEST_F(StageAccessorsTest, WithoutTheSingletonsEveryAccessorIsNeutral) {
    // The setters are called first, with nothing to receive them; the getters below then show that
    // they neither crashed nor left a value behind.
    SetStageTimeOfDay(2);
    SetStageWeather(1);
    ApplyStagePresetRow(3);
    SetStageAlternateLighting(true);
    EXPECT_EQ(GetStageTimeOfDay(), -1);
    EXPECT_FALSE(IsStageRaining());
    EXPECT_EQ(GetStageRainEffectId(), 0);
    EXPECT_EQ(GetStagePresetIndex(), 0);
    EXPECT_EQ(GetStageViewWeatherEffect(0), 0);
    EXPECT_FALSE(IsStageViewRaining(0));
    EXPECT_EQ(GetStageViewLocation(0), -1);
    EXPECT_FALSE(IsStageAlternateLighting());
    EXPECT_EQ(GetCellAmbientSoundId(1, 1), -1);
    EXPECT_EQ(GetCellAmbientLayerSoundId(1, 1, 0), -1);
    EXPECT_EQ(GetAmbientPointCount(), 0);
    EXPECT_EQ(GetAmbientLineCount(), 0);
    // The sevens are marks: a value still 7 afterwards proves that the accessor did not write it.
    Vector4 p{7, 7, 7, 7};
    EXPECT_EQ(GetAmbientPoint(0, &p), -1);
    EXPECT_EQ(p.x, 7.0f) << "nothing written";
    float w = 0, d = 0;
    GetStageExtent(&w, &d);
    EXPECT_EQ(w, 64000.0f);
    EXPECT_EQ(d, 64000.0f);
    EXPECT_EQ(GetModelGimmickType(0), -1);
    EXPECT_FALSE(IsModelGimmickIntact(0));
    EXPECT_EQ(GetModelRecordCount(), 0);
    EXPECT_EQ(GetObjectGroupScriptValue(0), 0xFFFFFFFFu);
    EXPECT_EQ(GetObjectGroupGimmickHp(0), 0.0f);
    Matrix44 m{};
    m.m[0][0] = 5.0f;
    GetStageModelMatrix(&m, 0);
    EXPECT_EQ(m.m[0][0], 5.0f);
    EXPECT_FALSE(IsBoxRegionHidden(0, {0, 0, 0, 1}, {100, 0, 100, 1}));
    EXPECT_FALSE(IsSphereOccluded(0, {0, 0, 0, 1}, 10.0f));
    EXPECT_EQ(CStageMarkerList::GetCount(), 0);
    // p still holds the sevens from above, so a w of 0 shows that this accessor does write its
    // result, unlike GetAmbientPoint.
    GetMarkerPosition(&p, 0);
    EXPECT_EQ(p.w, 0.0f) << "an active world without the list: the empty entry";
}

TEST_F(StageAccessorsTest, EnvironmentTimeWeatherAndPresetRows) {
    MakeStage();
    const CStageEnvSystem* env = GetStageEnvSystem();
    SetStageTimeOfDay(3);
    EXPECT_EQ(GetStageTimeOfDay(), 3);
    SetStageWeather(7);
    EXPECT_TRUE(IsStageRaining()) << "any non-zero weather is rain";
    EXPECT_EQ(env->GetWeatherMode(), 0);
    EXPECT_EQ(env->GetWeatherLimit(), 600.0f);
    EXPECT_EQ(GetStageRainEffectId(), 41);
    EXPECT_TRUE(IsStageViewRaining(0));
    EXPECT_EQ(GetStageViewLocation(0), -1) << "a raining view has no location";
    // The environment has views 0 and 1; index 2 is past the end and has to answer false, although
    // the weather is still on.
    EXPECT_FALSE(IsStageViewRaining(2));
    SetStageWeather(0);
    EXPECT_FALSE(IsStageRaining());
    EXPECT_EQ(env->GetWeatherLimit(), 180.0f);
    EXPECT_EQ(GetStageRainEffectId(), 0);
    EXPECT_FALSE(IsStageViewRaining(0));
    // Rows: index 2 holds row 5 (time 2, rain); row 0 and a row not in the table both
    // answer index 0.
    ApplyStagePresetRow(2);
    // The index was turned into its row, kPresetRows[2] = 5, and the next check finds the way back
    // from 5 to 2.
    EXPECT_EQ(env->GetTimeWeatherRow(), 5);
    EXPECT_EQ(GetStagePresetIndex(), 2);
    EXPECT_EQ(GetStageTimeOfDay(), 2);
    EXPECT_TRUE(IsStageRaining());
    ApplyStagePresetRow(0);
    EXPECT_EQ(GetStagePresetIndex(), 0);
    // Set directly on the system, because no preset index leads to row 7. An index of 0 therefore
    // does not prove that the first preset is in use.
    GetStageEnvSystem()->SetTimeWeatherRow(7);
    EXPECT_EQ(GetStagePresetIndex(), 0) << "row 7 is not in the table";
}

TEST_F(StageAccessorsTest, HeightFogWindAndSeaOfTheEnvironment) {
    // Without the environment: the default wind, no sea, the fog left as it was.
    StartStageEnvironmentDraws();
    // Marked with sevens, so the zeros below are known to be written: the winds exist once the
    // draws are started, even without an environment.
    Vector4 wind{7, 7, 7, 7};
    GetStageWindVector(&wind, 0);
    EXPECT_EQ(wind.x, 0.0f);
    EXPECT_EQ(wind.w, 0.0f);
    EXPECT_EQ(GetStageOceanTexture(), nullptr);
    SetStageHeightFogParams(0, {0.5f, 0.25f, 0.125f, 0.01f}, 100, 900, -50, 400);
    EXPECT_EQ(GetStageEnvironmentHeightFog(0).density, 0.0f) << "skipped without the environment";

    MakeStage();
    // The fourth component of the colour is the fog's density, not an alpha: 0.01 comes back as
    // density below.
    SetStageHeightFogParams(1, {0.5f, 0.25f, 0.125f, 0.01f}, 100, 900, -50, 400);
    const HeightFogParams fog = GetStageEnvironmentHeightFog(1);
    EXPECT_EQ(fog.colour[0], 0.5f);
    EXPECT_EQ(fog.colour[1], 0.25f);
    EXPECT_EQ(fog.colour[2], 0.125f);
    EXPECT_EQ(fog.density, 0.01f);
    EXPECT_EQ(fog.start, 100.0f);
    EXPECT_EQ(fog.end, 900.0f);
    EXPECT_EQ(fog.bottom, -50.0f);
    EXPECT_EQ(fog.top, 400.0f);
    EXPECT_EQ(GetStageEnvironmentHeightFog(0).density, 0.0f) << "only the view given";
    // There is no view 2; the call has only to return without harm.
    SetStageHeightFogParams(2, {1, 1, 1, 1}, 1, 2, 3, 4);

    // A strong steady wind from the sets, stepped for a few seconds, moves view 0's vector.
    SStageEnvParam set;
    set.SetI(SStageEnvParam::kWindStrength, 4);
    set.SetI(SStageEnvParam::kWindDirection, 0);
    ApplyStageEnvironmentView(0, set, {0, -1, 0, 0}, {1, 1, 1, 1});
    // 240 steps of 1/60 s are four seconds, time for the wind to build up from rest.
    for (int i = 0; i < 240; ++i) StepStageEnvironmentDraws(1.0f / 60.0f);
    wind = {7, 7, 7, 7};
    GetStageWindVector(&wind, 0);
    EXPECT_NE(wind.x, 7.0f);
    // The three parts are added as absolute values, so the check does not depend on which way
    // direction 0 points.
    EXPECT_GT(std::fabs(wind.x) + std::fabs(wind.y) + std::fabs(wind.z), 0.0f) << "level 4 blows";
    Vector4 past{7, 7, 7, 7};
    GetStageWindVector(&past, 2);
    EXPECT_EQ(past.x, 7.0f) << "no view 2: nothing written";
    // Before a stage start makes the winds, there is none to copy.
    ReleaseStageEnvironmentDraws();
    wind = {7, 7, 7, 7};
    GetStageWindVector(&wind, 0);
    EXPECT_EQ(wind.x, 7.0f) << "nothing written without a wind";
    EXPECT_EQ(GetStageOceanTexture(), nullptr) << "no sea built";
}

TEST_F(StageAccessorsTest, AlternateLightingOnlyWhileTheWorldIsActiveAndItsEnvFlagStays) {
    MakeStage();
    CStageMarkerList::Create();
    SetStageWorld(false);
    SetStageAlternateLighting(true);
    EXPECT_FALSE(IsStageAlternateLighting()) << "an inactive world takes no switch";
    // The flag is read directly because the accessor could answer false just for the inactive
    // world; this shows that the request itself was dropped.
    EXPECT_FALSE(GetStageEnvSystem()->TestEnvFlag(0x2000));
    SetStageWorld(true);
    SetStageAlternateLighting(true);
    EXPECT_TRUE(IsStageAlternateLighting());
    SetStageAlternateLighting(false);
    EXPECT_FALSE(IsStageAlternateLighting());
    // The flag records that the lighting was once switched on, so it cannot tell whether it is on
    // now; IsStageAlternateLighting does that.
    EXPECT_TRUE(GetStageEnvSystem()->TestEnvFlag(0x2000)) << "switching off leaves the flag set";
}

TEST_F(StageAccessorsTest, AmbientCellsPointsAndLines) {
    MakeStage();
    // The main id is 256 plus the cell's code where it has a sound: code 3 gives 259 and a zero
    // byte 256. Layer 3 still answers and layer 4 does not, so layers run from 0 to 3.
    struct Case {
        std::int32_t column, row;
        std::uint32_t layer;
        std::int32_t main, layerId;
    } cases[] = {
        {1, 1, 0, 259, 261},   // code 3; layer byte 0
        {4, 2, 3, -1, 261},    // code 9: none
        {1, 1, 4, 259, -1},    // layer 4 and above: none
        {6, 0, 0, 256, 261},   // outside the grid: the default cell's zero bytes
        {-1, 0, 0, 256, 261},  // a negative cell too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetCellAmbientSoundId(c.column, c.row), c.main) << c.column << "," << c.row;
        EXPECT_EQ(GetCellAmbientLayerSoundId(c.column, c.row, c.layer), c.layerId) << c.column << "," << c.row;
    }
    EXPECT_EQ(GetAmbientPointCount(), 2);
    EXPECT_EQ(GetAmbientLineCount(), 1);
    Vector4 p{};
    EXPECT_EQ(GetAmbientPoint(0, &p), 294);
    EXPECT_EQ(p.x, 1250.0f);
    EXPECT_EQ(p.z, 750.0f);
    EXPECT_EQ(GetAmbientPoint(1, &p), 286);
    // Two points have the indices 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(GetAmbientPoint(2, &p), -1);
    // The line of kind 2 runs along row 0's centres (z = 250) from x = 250 to 2750.
    Vector4 near{9, 9, 9, 9};
    float distance = 0.0f;
    // The distance is measured on the ground: 1500 - 250 = 1250. Counting the listener's height of
    // 50 as well would give about 1251.
    EXPECT_EQ(GetAmbientLineNearest(2, {1000, 50, 1500, 1}, &near, &distance), 288);
    EXPECT_FLOAT_EQ(distance, 1250.0f);
    EXPECT_EQ(near.x, 1000.0f);
    EXPECT_EQ(near.z, 250.0f);
    EXPECT_EQ(near.y, 0.0f) << "nearer than 5000: on the terrain (none here)";
    // The comma makes the call first and then yields the distance it wrote. The listener is 5000 -
    // 2750 = 2250 past the end in x and 6250 - 250 = 6000 away in z, about 6408 in all.
    EXPECT_FLOAT_EQ((GetAmbientLineNearest(2, {5000, 50, 6250, 1}, &near, &distance), distance),
                    std::sqrt(2250.0f * 2250.0f + 6000.0f * 6000.0f)) << "past the end: the end point";
    EXPECT_EQ(near.y, 50.0f) << "farther than 5000: the listener's height";
    near = {9, 9, 9, 9};
    // The id comes back even where no line of the kind exists, so a caller has to look at the
    // distance: FLT_MAX means that near was not written.
    EXPECT_EQ(GetAmbientLineNearest(0, {1000, 50, 1500, 1}, &near, &distance), 286) << "no line of kind 0";
    EXPECT_EQ(distance, FLT_MAX);
    EXPECT_EQ(near.x, 9.0f);
    // A negative x gets no point, while x = 5000 above, beyond the grid's width of 3000, still got
    // one.
    EXPECT_EQ(GetAmbientLineNearest(2, {-1, 50, 1500, 1}, &near, &distance), 288);
    EXPECT_EQ(distance, FLT_MAX) << "a listener outside the field gets no point";
    EXPECT_EQ(GetAmbientLineNearest(16, {1000, 50, 1500, 1}, &near, &distance), -1);
    // Left without values on purpose: the call has to write all 16 flags, false ones included, for
    // the loop below to hold.
    bool kinds[16];
    CollectUsedGroundKinds(kinds);
    for (std::uint32_t k = 0; k < 16; ++k) EXPECT_EQ(kinds[k], k == 0 || k == 3) << k;
    SetStageWorld(false);
    // An active call would set this flag back to false, as no cell has ground kind 5, so its
    // survival shows that nothing was written.
    kinds[5] = true;
    CollectUsedGroundKinds(kinds);
    EXPECT_TRUE(kinds[5]) << "an inactive world leaves the flags alone";
    SetStageWorld(true);
    float w = 0, d = 0;
    GetStageExtent(&w, &d);
    EXPECT_EQ(w, 3000.0f);
    EXPECT_EQ(d, 2000.0f);
}

TEST_F(StageAccessorsTest, MarkersAnswerTheDefaultPositionWhileTheWorldIsInactive) {
    MakeStage();
    m_battle = std::make_unique<CBattle>();
    // The battle is installed and given its points before the list loads, so that the list finds
    // them.
    CBattle::SetInstance(m_battle.get());
    ASSERT_TRUE(LoadBattleMarkerPoints(*m_battle, {{6, 2100, 40, 0}}));
    CStageMarkerList::Create();
    CStageMarkerList::Get()->Load();
    Vector4 p{};
    GetMarkerPosition(&p, 0);
    EXPECT_EQ(p.x, 2100.0f);
    EXPECT_EQ(p.y, 40.0f);
    EXPECT_EQ(p.w, 1.0f);
    SetStageWorld(false);
    GetMarkerPosition(&p, 0);
    // The default is a real position with w = 1, at height 1000; the empty entry of an active
    // world has w = 0 instead.
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 1000.0f);
    EXPECT_EQ(p.w, 1.0f);
    GetStageFocusPoint(&p);
    EXPECT_EQ(p.y, 1000.0f);
    EXPECT_EQ(GetStageFocusValue(), 1000);
    EXPECT_EQ(GetModelRecordCount(), 0);
}

TEST_F(StageAccessorsTest, RegionVisibilityFollowsTheViewsEyeRegion) {
    MakeStage();
    // A reference into the system's own record, so setting eyeRegion takes effect in the next
    // query with no update in between.
    CStageEnvSystem::SViewRecord& view = GetStageEnvSystem()->GetViewRecord(0);
    // With cells of 500, x from 100 to 1400 covers columns 0 to 2, and 1600 to 2900 covers columns
    // 3 to 5, so neither box touches the other region.
    const Vector4 leftMin{100, 0, 100, 1}, leftMax{1400, 0, 1900, 1};
    const Vector4 rightMin{1600, 0, 100, 1}, rightMax{2900, 0, 1900, 1};
    view.eyeRegion = 1;
    EXPECT_FALSE(IsBoxRegionHidden(0, leftMin, leftMax));
    EXPECT_TRUE(IsBoxRegionHidden(0, rightMin, rightMax)) << "region 1 does not see region 2";
    // This box spans both halves; seeing region 1 is enough to keep it, so a box is hidden when
    // none of its regions is seen.
    EXPECT_FALSE(IsBoxRegionHidden(0, leftMin, rightMax)) << "one overlapping word is enough";
    EXPECT_TRUE(IsPointRegionHidden(0, {2750, 0, 1000, 1}));
    EXPECT_FALSE(IsPointRegionHidden(0, {1000, 0, 1000, 1}));
    view.eyeRegion = -1;
    EXPECT_FALSE(IsBoxRegionHidden(0, rightMin, rightMax)) << "no eye region sees every region";
    EXPECT_FALSE(IsBoxRegionHidden(2, rightMin, rightMax)) << "no third view";
}

} // namespace

namespace {

// The generated yard's first object of the first group with a gimmick of the type; -1
// when the yard has none.
std::int32_t FirstObjectOfType(std::int32_t type) {
    const CStageObjectManager* objects = GetStageObjectManager();
    for (std::uint32_t g = 0; g < objects->GetGroupCount(); ++g) {
        // Groups without a gimmick or without objects are passed over, so the index returned
        // belongs to an object whose group has a gimmick to read.
        const SStageObjectGroup* group = objects->GetGroup(g);
        if (group->gimmick != nullptr && group->gimmick->type == type && group->firstObject != nullptr)
            return group->firstObject->index;
    }
    return -1;
}

// An attack on a model reaches the kind of its group on the generated yard: the lever is
// pulled by one hit and returned by the next, a wall that no attack can wear down breaks,
// a plain wall and a stray index change nothing.
TEST(StageModelHits, ALeverMovesAndAWallBreaksAtTheirNextUpdate) {
    // There is no fixture here: the test registers the kinds before the load that needs them, and
    // takes everything down itself at the end.
    RegisterStageGimmickKinds();
    ASSERT_TRUE(LoadGeneratedStage0Objects());
    CGimmickManager& gimmicks = *CGimmickManager::Instance();
    gimmicks.StartAll();
    const auto step = [&gimmicks] { gimmicks.Update(1.0f / 30.0f); };

    const std::int32_t lever = FirstObjectOfType(29), sealed = FirstObjectOfType(45), plain = FirstObjectOfType(10);
    // Checked before the casts below, where an index of -1 would turn into 4294967295.
    ASSERT_GE(lever, 0);
    ASSERT_GE(sealed, 0);
    ASSERT_GE(plain, 0);
    // Refers to the manager's own gimmick, so each later read shows its current state; it must not
    // be used after Unload.
    const CGimmickBasic& leverKind = *GetStageObjectManager()->GetObject(static_cast<std::uint32_t>(lever))->group->gimmick;
    EXPECT_TRUE(IsModelGimmickIntact(lever));
    MarkModelGimmickHit(lever);
    EXPECT_EQ(leverKind.state, 0) << "nothing moves before the update";
    step();
    EXPECT_EQ(leverKind.state, 1) << "pulling";
    step();
    EXPECT_EQ(leverKind.state, 2);
    EXPECT_TRUE(IsModelGimmickIntact(lever)) << "a pulled lever can be moved again";
    // A further step without a hit: a request that was not used up would send the lever on to
    // state 3 here.
    step();
    EXPECT_EQ(leverKind.state, 2) << "one hit, one move";
    MarkModelGimmickHit(lever);
    step();
    EXPECT_EQ(leverKind.state, 3) << "returning";
    step();
    EXPECT_EQ(leverKind.state, 0);

    EXPECT_TRUE(IsModelGimmickIntact(sealed));
    MarkModelGimmickHit(sealed);
    step();
    EXPECT_FALSE(IsModelGimmickIntact(sealed)) << "broken although attacks cannot wear it";

    const CGimmickBasic& plainKind = *GetStageObjectManager()->GetObject(static_cast<std::uint32_t>(plain))->group->gimmick;
    MarkModelGimmickHit(plain);
    MarkModelGimmickHit(-1);
    // The object count is the first index past the last object, so with -1 above both ends of the
    // range are tried.
    MarkModelGimmickHit(static_cast<std::int32_t>(GetStageObjectManager()->GetObjectCount()));
    step();
    EXPECT_EQ(plainKind.state, 0) << "a wall of type 10 takes attacks, not model hits";

    // The objects are unloaded while the gimmick manager still exists, and the creator table is
    // emptied last, so later tests start without these kinds.
    CStageObjectManager::Get()->Unload();
    CGimmickManager::Destroy();
    CStageObjectManager::Destroy();
    ClearGimmickCreators();
}

} // namespace
