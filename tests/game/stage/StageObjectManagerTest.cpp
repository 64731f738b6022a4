// The stage object manager on writer-made containers and on the generator's: groups and
// objects built from the placements (extra groups, water, instanced and far flags, world
// boxes through rotations, hidden classes), gimmicks made for the types that name one,
// containers refused, collision bodies streamed in the battle collision world by the
// eye's distance once a second, and the water height.
#include "game/battle/BattleCollisionWorld.h"
#include "engine/model/Camera.h"
#include "game/stage/GimmickBreak.h"
#include "game/stage/GimmickBreakGate.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageEffects.h"
#include "tests/game/stage/GimmickStandIns.h"
#include "tests/game/stage/StoryFieldCamera.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageMarkerList.h"
#include "game/battle/BattleEnv.h"
#include "game/stage/GimmickLinkedHits.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageQueries.h"
#include "game/stage/StageResourceManager.h"
#include "game/stage/StageSystem.h"
#include "source/system/Random.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/datagen/StageAreas.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/CofWriter.h"
#include "tools/fixtures/StageAreaWriter.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageAreaData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using fixtures::Bytes;

class StageObjects : public SystemHeapTest {
protected:
    // Every gimmick type makes a plain kind, so each placement naming one has its gimmick.
    SStandInGimmicks m_gimmickKinds;
    void SetUp() override {
        SystemHeapTest::SetUp();
        ASSERT_TRUE(m_scope.IsReady());
        CStageResourceManager::Create();
        ASSERT_TRUE(GetStageResourceManager()->Initialize());
        m_collision = datagen::BuildStageCollisionFile(0);
        ASSERT_TRUE(GetStageResourceManager()->ParseCollisionFile(m_collision.data(), static_cast<std::uint32_t>(m_collision.size())));
        ASSERT_TRUE(CGimmickManager::Create());
        ASSERT_TRUE(CreateStageEnvSystem());
        ASSERT_TRUE(CStageObjectManager::Create());
    }
    void TearDown() override {
        CStageObjectManager::Destroy();
        DestroyStageEnvSystem();
        CGimmickManager::Destroy();
        CStageResourceManager::Destroy();
        SystemHeapTest::TearDown();
    }
    CStageObjectManager& Manager() { return *GetStageObjectManager(); }
    bool Load(const fixtures::StageObjectFile& file, fixtures::GimmickDataFile gimmicks = {}) {
        m_bytes = fixtures::WriteStageObjectContainer(file, gimmicks);
        return Manager().LoadContainer(m_bytes.data(), m_bytes.size(), 0);
    }
    // A stage area over a heap of the test's own; null when it cannot be set up.
    CStageAreaData* MakeArea() {
        m_areaHeap.Initialize(m_areaMemory.data(), m_areaMemory.size(), 4, 4, 20);
        CStageAreaData* area = CreateStageAreaData();
        return area != nullptr && area->Setup(&m_areaHeap) ? area : nullptr;
    }
    // The generated field's area package loaded into a fresh area and its terrain's
    // heights built; null when either failed (the failure is reported).
    CStageAreaData* MakeGeneratedFieldArea(datagen::StageTerrainHeights* heights) {
        CStageAreaData* area = MakeArea();
        std::vector<std::uint8_t> package;
        std::string error;
        const bool built = area != nullptr && datagen::BuildStageArea(OVT_DATAGEN_SOURCES, 0, &package, error) &&
                           area->LoadPackage(0, package.data(), package.size()) &&
                           datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, 0, heights, error);
        EXPECT_TRUE(built) << error;
        return built ? area : nullptr;
    }
    // The objects view 0 draws through the camera (at most 16), in index order.
    std::vector<std::uint32_t> DrawnObjects(const fzgl::CCamera& camera) {
        std::vector<CStageObjectManager::SViewDraw> draws(16);
        const std::uint32_t n = Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 16);
        std::vector<std::uint32_t> objects;
        for (std::uint32_t i = 0; i < n; ++i) objects.push_back(draws[i].object);
        std::sort(objects.begin(), objects.end());
        return objects;
    }
    static std::uint32_t WorldObjects() {
        CBattleCollisionWorld* world = GetBattleCollisionWorld();
        world->Update();
        return world->GetObjectCount();
    }

    BattleCollisionScope m_scope;
    Bytes m_collision;
    Bytes m_bytes;
    std::vector<std::uint8_t> m_areaMemory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator m_areaHeap;
};

fixtures::StageObjectModel Box(std::int16_t collision, std::int8_t cls = 5) {
    fixtures::StageObjectModel m;
    m.models[0] = 1;
    m.boxMin = {-100.0f, 0.0f, -10.0f};
    m.boxMax = {100.0f, 50.0f, 10.0f};
    m.firstCollision = collision;
    m.distanceClass = cls;
    return m;
}

fixtures::StageObjectPlacement At(std::uint16_t type, float x, float z) {
    fixtures::StageObjectPlacement p;
    p.type = type;
    p.position = {x, 0.0f, z};
    return p;
}

TEST_F(StageObjects, GroupsAndObjectsAreBuiltFromThePlacements) {
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel turned = Box(0);
    turned.angles = {0.0f, 1.5707964f, 0.0f};
    turned.position = {0.0f, 0.0f, 500.0f};
    fixtures::StageObjectModel hidden = Box(-1, 0), far = Box(-1, 9);
    file.models = {Box(0), turned, hidden, far};
    file.types = {{0, 2, 0, 0, 0, 1}, {2, 1, 6, 0, 0, 0}, {3, 1, -1, 0, 0, 0}};
    fixtures::StageObjectPlacement water = At(1, 0.0f, 0.0f);
    water.flags = 1;
    file.placements = {At(0, 1000.0f, 2000.0f), water, At(2, 5000.0f, 0.0f)};
    file.values = {{{1, 42}}};
    ASSERT_TRUE(Load(file));
    // Type 6 adds one group and four objects, left cleared.
    ASSERT_EQ(Manager().GetGroupCount(), 4u);
    ASSERT_EQ(Manager().GetObjectCount(), 2u + 1u + 4u + 1u);
    const SStageObjectGroup& doors = *Manager().GetGroup(0);
    EXPECT_EQ(doors.objectCount, 2u);
    EXPECT_EQ(doors.flags & SStageObjectGroup::kInstanced, SStageObjectGroup::kInstanced);
    EXPECT_EQ(doors.firstObject, Manager().GetObject(0));
    EXPECT_NE(doors.gimmick, nullptr) << "type 0 makes a gimmick";
    const SStageObject& second = *Manager().GetObject(1);
    EXPECT_EQ(second.linkValue, 42) << "object 1 in the value map";
    EXPECT_EQ(Manager().GetObject(0)->linkValue, -1);
    EXPECT_EQ(second.flags & SStageObject::kInstanced, SStageObject::kInstanced);
    // Turned a quarter about y: 200 along x becomes 200 along z, at the group's place.
    EXPECT_NEAR(second.worldBoxMin.x, 990.0f, 0.01f);
    EXPECT_NEAR(second.worldBoxMax.x, 1010.0f, 0.01f);
    EXPECT_NEAR(second.worldBoxMin.z, 2400.0f, 0.01f);
    EXPECT_NEAR(second.worldBoxMax.z, 2600.0f, 0.01f);
    EXPECT_NEAR(second.extent, 200.0f, 0.01f);
    EXPECT_NEAR(doors.boxMax.z, 2600.0f, 0.01f) << "the group's box spans both objects";

    const SStageObjectGroup& pool = *Manager().GetGroup(1);
    EXPECT_EQ(pool.flags & SStageObjectGroup::kWater, SStageObjectGroup::kWater);
    EXPECT_EQ(Manager().GetObject(2)->flags & (SStageObject::kWater | SStageObject::kHidden),
              SStageObject::kWater | SStageObject::kHidden)
        << "a water object; class 0 is never drawn";
    EXPECT_NE(GetStageEnvSystem()->GetFlags() & CStageEnvSystem::kWaterGroups, 0u);
    const SStageObjectGroup& extra = *Manager().GetGroup(3);
    EXPECT_EQ(extra.index, -1) << "the extra group stays cleared";
    EXPECT_EQ(Manager().GetObject(3)->index, -1);
    EXPECT_EQ(Manager().GetGroup(2)->flags & SStageObjectGroup::kFarClass, SStageObjectGroup::kFarClass);
    EXPECT_EQ(Manager().GetGroup(4), nullptr);
    EXPECT_EQ(Manager().GetObject(8), nullptr);

    // Loading again without water clears the flag.
    file.placements = {At(0, 0.0f, 0.0f)};
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(GetStageEnvSystem()->GetFlags() & CStageEnvSystem::kWaterGroups, 0u);
    EXPECT_EQ(Manager().GetGroupCount(), 1u);
}

// However many pieces a stage holds, loading and starting it leaves the shared random
// sequence where it was (the battle's rolls come from it), and the same stage starts its
// clocks the same way each time.
TEST_F(StageObjects, LoadingAndStartingLeaveTheSharedRandomSequenceAlone) {
    fixtures::StageObjectFile file;
    file.models = {Box(0)};
    file.types = {{0, 1, 0, 0, 0, 0}};
    std::vector<float> clocks[2];
    for (std::size_t pieces : {3u, 40u}) {
        file.placements.clear();
        for (std::size_t i = 0; i < pieces; ++i) file.placements.push_back(At(0, 1000.0f * static_cast<float>(i), 0.0f));
        for (std::vector<float>& run : clocks) {
            SetRandomState(0x1234u);
            ASSERT_TRUE(Load(file));
            Manager().Start();
            EXPECT_EQ(GetRandomState(), 0x1234u) << pieces << " pieces moved the shared sequence";
            run.clear();
            for (std::uint32_t o = 0; o < Manager().GetObjectCount(); ++o) run.push_back(Manager().GetObject(o)->clockTime);
        }
        EXPECT_EQ(clocks[0], clocks[1]) << "the same stage started its clocks differently";
        std::vector<float> distinct(clocks[0]);
        std::sort(distinct.begin(), distinct.end());
        EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "the clocks still differ between pieces";
    }
}

TEST_F(StageObjects, ContainersOtherThanTwoGoodFilesAreRefused) {
    fixtures::StageObjectFile file;
    file.models = {Box(0)};
    file.types = {{0, 1, -1, 0, 0, 0}};
    file.placements = {At(0, 0.0f, 0.0f)};
    const Bytes objects = fixtures::WriteStageObjectFile(file);
    const Bytes gimmicks = fixtures::WriteGimmickDataFile({});
    Bytes badMagic = gimmicks;
    badMagic[0] = 'X';
    struct Case {
        const char* name;
        Bytes container;
    };
    const Case cases[] = {
        {"one item", fixtures::PackedContainerWriter(0).Add(objects).Build()},
        {"three items", fixtures::PackedContainerWriter(0).Add(objects).Add(gimmicks).Add(gimmicks).Build()},
        {"items swapped", fixtures::PackedContainerWriter(0).Add(gimmicks).Add(objects).Build()},
        {"a bad gimmick file", fixtures::PackedContainerWriter(0).Add(objects).Add(badMagic).Build()},
        {"a table past the end", Bytes{2, 0, 0, 0, 0xF0, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Manager().LoadContainer(c.container.data(), c.container.size(), 0)) << c.name;
        EXPECT_FALSE(Manager().IsLoaded()) << c.name;
        EXPECT_EQ(Manager().GetGroupCount(), 0u) << c.name;
    }
    EXPECT_EQ(CStageObjectManager::ContainerId(0), 266);
    EXPECT_EQ(CStageObjectManager::ContainerId(52), 318);
    EXPECT_EQ(CStageObjectManager::ContainerId(150), 266) << "stage ids from 150 on share stage 0's";
    EXPECT_EQ(CStageObjectManager::ContainerId(-1), 266);
}

TEST_F(StageObjects, BodiesAreStreamedByTheEyesDistanceOnceASecond) {
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel always = Box(1), physics = Box(2);
    always.alwaysCollide = 1;
    physics.physics = 1;
    file.models = {Box(0), Box(-1), always, physics};
    file.types = {{0, 2, -1, 0, 0, 0}, {2, 1, -1, 0, 0, 0}, {3, 1, -1, 0, 0, 0}};
    file.placements = {At(0, 0.0f, 0.0f), At(1, 50000.0f, 50000.0f), At(2, 20000.0f, 0.0f)};
    ASSERT_TRUE(Load(file));
    const std::uint32_t before = WorldObjects();
    Manager().Start();
    EXPECT_EQ(Manager().GetStreamTimer(), CStageObjectManager::kStreamPeriod) << "Start ran the pass at once";
    EXPECT_EQ(Manager().CountBodies(), 1u) << "no eye yet: only the always-colliding object";
    Manager().Update(1.0f);
    const Vector4 nearEye{100.0f, 500.0f, 0.0f, 1.0f};
    Manager().StreamPass(&nearEye, 1);
    EXPECT_EQ(Manager().CountBodies(), 2u) << "the near group's object with a collision model, and the far always one";
    EXPECT_EQ(WorldObjects(), before + 2u);
    const SStageObject& wall = *Manager().GetObject(0);
    ASSERT_NE(wall.bodyHandles[0], kBattleCollisionNone);
    EXPECT_EQ(GetBattleCollisionWorld()->GetObjectTagValue(wall.bodyHandles[0]), 0u) << "tagged with its index";
    EXPECT_EQ(GetObjectGroup(wall.bodyHandles[0]), static_cast<std::int32_t>(CStageObjectManager::kCollisionGroup));
    EXPECT_EQ(Manager().GetObject(1)->bodyHandles[0], kBattleCollisionNone) << "no collision model";
    // Within the second nothing changes, however far the eye went.
    const Vector4 farEye{-30000.0f, 500.0f, 0.0f, 1.0f};
    Manager().Update(0.5f);
    Manager().StreamPass(&farEye, 1);
    EXPECT_EQ(Manager().CountBodies(), 2u);
    Manager().Update(0.5f);
    Manager().StreamPass(&farEye, 1);
    EXPECT_EQ(Manager().CountBodies(), 1u) << "the wall's body went, the always one stays";
    EXPECT_EQ(WorldObjects(), before + 1u) << "really removed from the world";
    // The eye's height counts: 8,000 straight above is not near.
    Manager().Update(1.0f);
    const Vector4 highEye{0.0f, 8200.0f, 0.0f, 1.0f};
    Manager().StreamPass(&highEye, 1);
    EXPECT_EQ(Manager().CountBodies(), 1u);
    // A physics-driven object keeps its bodies wherever the eye is.
    Manager().Update(1.0f);
    const Vector4 physicsEye{20000.0f, 0.0f, 0.0f, 1.0f};
    Manager().StreamPass(&physicsEye, 1);
    EXPECT_EQ(Manager().CountBodies(), 2u);
    SStageObject& driven = *Manager().GetObject(3);
    driven.collisionMode = 2;
    Manager().Update(1.0f);
    Manager().StreamPass(&farEye, 1);
    EXPECT_NE(driven.bodyHandles[0], kBattleCollisionNone);
    Manager().Unload();
    EXPECT_EQ(WorldObjects(), before) << "the unload takes every body away";
}

TEST_F(StageObjects, ABreakablesChosenPartIsTheObjectShownWithItsBodies) {
    // A three-part breakable (type 45, list index 4) and a plain group of two.
    fixtures::StageObjectFile file;
    file.models = {Box(0), Box(1), Box(2), Box(0), Box(1)};
    file.types = {{0, 3, 45, 0, 0, 0}, {3, 2, -1, 0, 0, 0}};
    fixtures::StageObjectPlacement breakable = At(0, 0.0f, 0.0f);
    breakable.gimmickId = 4;
    breakable.listIndex = 4;
    file.placements = {breakable, At(1, 600.0f, 0.0f)};
    ASSERT_TRUE(Load(file));
    Manager().Start();
    const auto shown = [&](std::uint32_t i) {
        const SStageObject& o = *Manager().GetObject(i);
        return (o.flags & SStageObject::kHidden) == 0 && o.HasBodies();
    };
    const auto hidden = [&](std::uint32_t i) {
        const SStageObject& o = *Manager().GetObject(i);
        return (o.flags & (SStageObject::kHidden | SStageObject::kCollisionOff)) ==
                   (SStageObject::kHidden | SStageObject::kCollisionOff) && !o.HasBodies();
    };
    const Vector4 eye{0.0f, 500.0f, 0.0f, 1.0f};
    Manager().Update(1.0f);
    Manager().StreamPass(&eye, 1);
    EXPECT_TRUE(shown(0) && hidden(1) && hidden(2)) << "part 0 stands at first";
    EXPECT_EQ(Manager().CountBodies(), 3u) << "part 0 and the plain group's two";
    struct Case {
        std::int32_t part;
        bool expected[3];
    };
    for (const Case& c : {Case{2, {false, false, true}}, Case{1, {false, true, false}}, Case{3, {false, false, false}}}) {
        SetGimmickPartState(4, c.part, nullptr);
        Manager().Update(0.1f);
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(c.expected[i] ? shown(i) : hidden(i)) << "part " << c.part << ", object " << i;
    }
    // The streaming pass leaves a hidden part without bodies however near the eye.
    Manager().Update(1.0f);
    Manager().StreamPass(&eye, 1);
    EXPECT_TRUE(hidden(0) && hidden(1) && hidden(2));
    // A whole group hidden and shown again.
    SStageObjectGroup& plain = *Manager().GetGroup(1);
    Manager().HideGroupObjects(plain);
    EXPECT_TRUE(hidden(3) && hidden(4));
    EXPECT_EQ(Manager().CountBodies(), 0u);
    Manager().ShowGroupObjects(plain);
    EXPECT_TRUE(shown(3) && shown(4));
}

TEST_F(StageObjects, TheGroundUnderADeckIsItsTopAndOtherObjectsAreNotGround) {
    // Model ground under both objects of a 20 x 20-cell area at height 0.
    CStageAreaData* area = MakeArea();
    ASSERT_NE(area, nullptr);
    fixtures::StageAreaWriter w;
    w.Size(20, 20);
    for (std::uint32_t x = 10; x < 40; ++x)
        for (std::uint32_t z = 5; z < 20; ++z) w.Bit(x, z, 0);
    const Bytes package = w.Build();
    ASSERT_TRUE(area->LoadPackage(0, package.data(), package.size()));
    SetStageAreaGrids(area->GetGrids());
    // A deck (the generated deck shape, 1.6 m along x, 8 m along z and 20 high) and a wall,
    // both at height 300.
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel deck = Box(1), wall = Box(0);
    deck.deckMark = 1;
    deck.boxMax[1] = 20.0f;
    file.models = {deck, wall};
    file.types = {{0, 1, -1, 0, 0, 0}, {1, 1, -1, 0, 0, 0}};
    fixtures::StageObjectPlacement onDeck = At(0, 1500.0f, 1150.0f), onWall = At(1, 3000.0f, 1150.0f);
    onDeck.position[1] = onWall.position[1] = 300.0f;
    file.placements = {onDeck, onWall};
    ASSERT_TRUE(Load(file));
    Manager().Start();
    const Vector4 eye{2000.0f, 500.0f, 1150.0f, 1.0f};
    Manager().Update(1.0f);
    Manager().StreamPass(&eye, 1);
    ASSERT_EQ(Manager().CountBodies(), 2u);
    UpdateBattleCollisionWorld();
    ResetStageDeckGround();
    std::int32_t object = -2;
    EXPECT_NEAR(GetGroundHeight({1500.0f, 400.0f, 1200.0f, 1.0f}, nullptr, &object), 320.0f, 0.01f) << "on the deck";
    EXPECT_EQ(object, 0) << "the deck's object";
    EXPECT_NEAR(GetGroundHeight({1440.0f, 350.0f, 1500.0f, 1.0f}, nullptr, &object), 320.0f, 0.01f) << "near its end";
    EXPECT_EQ(GetGroundHeight({3000.0f, 400.0f, 1150.0f, 1.0f}, nullptr, &object), 0.0f) << "a wall is no ground";
    EXPECT_EQ(object, -1);
    // The tally the closing log line tells: two answers from the deck (object 0), over x
    // 1440..1500, its top 320 above the terrain at 0, and each answer the deck's top.
    SStageDeckGround tally[kStageDecksTallied];
    ASSERT_EQ(GetStageDeckGrounds(tally, kStageDecksTallied), 1u);
    EXPECT_EQ(tally[0].object, 0);
    EXPECT_EQ(tally[0].answers, 2u);
    EXPECT_EQ(tally[0].lowX, 1440);
    EXPECT_EQ(tally[0].highX, 1500);
    EXPECT_EQ(tally[0].mostAbove, 320);
    EXPECT_EQ(tally[0].mostOffTop, 0);
    ResetStageDeckGround();
    EXPECT_EQ(GetStageDeckGrounds(tally, kStageDecksTallied), 0u);
    SetStageAreaGrids(nullptr);
    DestroyStageAreaData();
}

TEST(StageObjectBounds, ATurnedOrTiltedBoxKeepsEveryCornerInItsWorldBox) {
    // A local box 200 wide, 200 high and 20 deep, its base at the origin. Rows of the
    // world matrix: x, y and z axes, then the translation (5, 6, 7).
    const float h = std::sqrt(0.5f);
    const struct {
        const char* name;
        float rows[3][3];
        float low[3], high[3];
    } cases[] = {
        // A quarter turn about the vertical: x goes to -z, z to x.
        {"turned about y", {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}, {-5, 6, -93}, {15, 206, 107}},
        // Tilted 45 degrees about x: y' = (y - z) h, z' = (y + z) h. The top far corner
        // (y 200, z -10) reaches y 154.5 and the base near one (y 0, z 10) y -1.07;
        // neither is one of four opposite corners.
        {"tilted about x", {{1, 0, 0}, {0, h, h}, {0, -h, h}},
         {-95, 6 - 10 * h, 7 - 10 * h}, {105, 6 + 210 * h, 7 + 210 * h}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SStageObject object;
        object.Clear();
        object.localBoxMin = Vector4{-100, 0, -10, 1};
        object.localBoxMax = Vector4{100, 200, 10, 1};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) object.worldMatrix.m[r][k] = c.rows[r][k];
        object.worldMatrix.m[3][0] = 5;
        object.worldMatrix.m[3][1] = 6;
        object.worldMatrix.m[3][2] = 7;
        UpdateObjectBounds(object);
        const float* low = &object.worldBoxMin.x;
        const float* high = &object.worldBoxMax.x;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(low[k], c.low[k], 1e-3f) << k;
            EXPECT_NEAR(high[k], c.high[k], 1e-3f) << k;
        }
        EXPECT_NEAR(object.centre.y, 0.5f * (c.low[1] + c.high[1]), 1e-3f);
    }
}

TEST(StageObjectClock, TheClockPlaysItsVariantsSetOnceOrInALoop) {
    const SStageTextureAnimSet ten{20, 2.0f}, empty{0, 30.0f}, still{10, 0.0f};
    const struct {
        const char* name;
        std::int32_t variant;
        float start, speed, dt;
        const SStageTextureAnimSet* set;
        float time;
        std::uint16_t frames;
    } cases[] = {
        {"no set: time 0", 0, 5.0f, 1.0f, 0.5f, nullptr, 0.0f, 0},
        {"looping, inside", 0, 2.0f, 1.0f, 3.0f, &ten, 5.0f, 20},
        {"looping wraps", 1, 9.0f, 1.0f, 2.5f, &ten, 1.5f, 20},
        {"a long step wraps more than once", 0, 0.0f, 1.0f, 25.0f, &ten, 5.0f, 20},
        {"the speed scales the step", 0, 0.0f, 1.2f, 5.0f, &ten, 6.0f, 20},
        {"played once stops at its length", 2, 9.0f, 1.0f, 4.0f, &ten, 10.0f, 20},
        {"variant 3 too", 3, 0.0f, 1.0f, 30.0f, &ten, 10.0f, 20},
        {"no frames: time 0, not a hang", 0, 7.0f, 1.0f, 1.0f, &empty, 0.0f, 0},
        {"rate 0: time 0", 1, 7.0f, 1.0f, 1.0f, &still, 0.0f, 10},
        {"a time not finite starts again", 0, std::nanf(""), 1.0f, 1.0f, &ten, 0.0f, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SStageObject object;
        object.Clear();
        object.variant = c.variant;
        object.clockTime = c.start;
        object.clockSpeed = c.speed;
        EXPECT_EQ(AdvanceObjectClock(object, c.dt, c.set), c.frames);
        EXPECT_NEAR(object.clockTime, c.time, 1e-4f);
    }
}

TEST_F(StageObjects, CollisionNoticesOnObjectsReachTheQueueOnlyWhenTheirGimmickTakesThem) {
    // A door (gimmick 0) and a plain wall: the base gimmick can be attacked by nothing and
    // deals no damage, so neither a hit nor a touch is queued, and the step's delivery
    // leaves nothing behind.
    fixtures::StageObjectFile file;
    file.models = {Box(0), Box(0)};
    file.types = {{0, 1, 0, 0, 0, 0}, {1, 1, -1, 0, 0, 0}};
    file.placements = {At(0, 0.0f, 0.0f), At(1, 500.0f, 0.0f)};
    ASSERT_TRUE(Load(file));
    ASSERT_NE(Manager().GetGroup(0)->gimmick, nullptr);
    for (std::int32_t object : {0, 1, -1, 99}) {
        EXPECT_TRUE(Manager().QueueHit(object, 7)) << object;
        EXPECT_TRUE(Manager().QueueTouch(object, 7, Vector4{1.0f, 0.0f, 0.0f, 0.0f})) << object;
    }
    EXPECT_EQ(Manager().GetHitQueue().GetHitCount(), 0u);
    EXPECT_EQ(Manager().GetHitQueue().GetTouchCount(), 0u);
    Manager().DeliverHits();
    const CStageObjectManager::SHitTotals totals = Manager().GetHitTotals();
    EXPECT_EQ(totals.hits + totals.touches + totals.dropped, 0u);
    // A blow meant for a bound unit that no step delivered goes with the stage.
    SGimmickAttack blow{};
    ASSERT_TRUE(QueueLinkedGimmickHit(3, blow));
    Manager().Unload();
    EXPECT_EQ(GetQueuedLinkedGimmickHits(), 0u);
}

TEST_F(StageObjects, AnAttackObjectsBlowAtABreakablePieceReachesItsGimmickWithTheBlowsActor) {
    // Two breakable walls (type 18, so their pieces are collision kind 4): the first
    // meets the attack objects' blows, the second does not; an attack object's body
    // (group 5, actor 7) lies across each. Only the first blow is delivered, to the wall's
    // gimmick, naming actor 7: with no action running there is no attack behind it, so
    // the wall keeps its durability.
    ClearGimmickCreators();
    ASSERT_TRUE(RegisterGimmickClass<CGimmickBreak>(18));
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel meets = Box(0), deaf = Box(0);
    meets.meetsAttackObjects = 1;
    file.models = {meets, deaf};
    file.types = {{0, 1, 18, 1, 0, 0}, {1, 1, 18, 1, 0, 0}};
    file.placements = {At(0, 0.0f, 0.0f), At(1, 3000.0f, 0.0f)};
    ASSERT_TRUE(Load(file));
    Manager().Start();
    Manager().Update(1.0f);
    const Vector4 eye{1500.0f, 500.0f, 0.0f, 1.0f};
    Manager().StreamPass(&eye, 1);
    ASSERT_EQ(Manager().CountBodies(), 2u);
    for (std::uint32_t o = 0; o < 2; ++o)
        EXPECT_EQ(GetObjectGroup(Manager().GetObject(o)->bodyHandles[0]),
                  static_cast<std::int32_t>(CStageObjectManager::kGimmickCollisionGroup))
            << "a breakable piece is a gimmick's stage object";
    auto* wall = static_cast<CGimmickBreak*>(Manager().GetGroup(0)->gimmick);
    ASSERT_NE(wall, nullptr);
    const float durability = wall->hp;
    for (float x : {0.0f, 3000.0f}) {
        const std::uint32_t blow = RegisterSphereAt({x, 40.0f, 0.0f, 1.0f}, 40.0f, 5, kBattleCollisionOnly);
        ASSERT_NE(blow, kBattleCollisionNone);
        GetBattleCollisionWorld()->SetObjectMask(blow, 0xFBC5);
        GetBattleCollisionWorld()->SetObjectTag(blow, 7);
    }
    GetBattleCollisionWorld()->Update();
    ASSERT_EQ(Manager().GetHitQueue().GetHitCount(), 1u);
    Manager().DeliverHits();
    EXPECT_EQ(Manager().GetHitTotals().hits, 1u);
    EXPECT_EQ(wall->hp, durability);
    // The same blow handed in with its attack wears the wall down.
    SGimmickAttack attack{};
    attack.team = 536;
    attack.player = -1;
    attack.power = 5.0f;
    wall->OnAttackHit(0, &attack);
    EXPECT_FLOAT_EQ(wall->hp, durability - 5.0f);
}

TEST_F(StageObjects, TheGeneratedBridgeIsTheGroundAtItsDeckAStepAboveTheTerrain) {
    datagen::StageTerrainHeights heights;
    CStageAreaData* area = MakeGeneratedFieldArea(&heights);
    ASSERT_NE(area, nullptr);
    SetStageAreaGrids(area->GetGrids());
    ASSERT_TRUE(Load(datagen::StageObjectLayout(0, heights), datagen::StageGimmickData(0)));
    Manager().Start();
    // An eye west of the bridge east of the field (its deck spans x 33720..33880, z
    // 30300..31100).
    const Vector4 eye{33200.0f, 900.0f, 30700.0f, 1.0f};
    Manager().Update(1.0f);
    Manager().StreamPass(&eye, 1);
    UpdateBattleCollisionWorld();
    // Along the bridge's deck, a unit a little above it stands on the deck's top, well
    // above the terrain under the bridge; on the low crossing behind the story battle's
    // leader a unit walking on the terrain steps up onto its top.
    const auto deckAt = [&](float x, float z) -> const SStageObject* {
        for (std::uint32_t o = 0; o < Manager().GetObjectCount(); ++o) {
            const SStageObject* d = Manager().GetObject(o);
            if (d->definition[493] == 1 && x >= d->worldBoxMin.x && x <= d->worldBoxMax.x && z >= d->worldBoxMin.z &&
                z <= d->worldBoxMax.z)
                return d;
        }
        return nullptr;
    };
    struct SCase {
        float x, z;
        bool fromTerrain;
    };
    const float cx = datagen::kCrossingX, cz = datagen::kCrossingZ, ch = datagen::kCrossingHalfLength - 5.0f;
    for (const SCase c : {SCase{33800.0f, 30400.0f, false}, SCase{33800.0f, 30700.0f, false}, SCase{33800.0f, 31000.0f, false},
                          SCase{cx - ch, cz, true}, SCase{cx, cz + 100.0f, true}, SCase{cx + ch, cz - 100.0f, true}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        const SStageObject* deck = deckAt(c.x, c.z);
        ASSERT_NE(deck, nullptr);
        ASSERT_TRUE(deck->HasBodies()) << "the deck is near the eye";
        const float terrain = datagen::SampleTerrainHeight(heights, c.x, c.z);
        const float from = c.fromTerrain ? terrain : deck->worldBoxMax.y + 10.0f;
        std::int32_t object = -1;
        EXPECT_NEAR(GetGroundHeight({c.x, from, c.z, 1.0f}, nullptr, &object), deck->worldBoxMax.y, 0.5f);
        EXPECT_EQ(object, deck->index);
        EXPECT_GE(deck->worldBoxMax.y - terrain, 20.0f);
    }
    // Off the crossing's end no object is the ground.
    std::int32_t object = 0;
    const float beyond = cx - datagen::kCrossingHalfLength - 60.0f;
    (void)GetGroundHeight({beyond, datagen::SampleTerrainHeight(heights, beyond, cz), cz, 1.0f}, nullptr, &object);
    EXPECT_EQ(object, -1);
    SetStageAreaGrids(nullptr);
    DestroyStageAreaData();
}

TEST_F(StageObjects, TheWaterHeightIsTheHighestWaterTopAtOrAboveZero) {
    fixtures::StageObjectFile file;
    file.models = {Box(-1)};
    file.types = {{0, 1, -1, 0, 0, 0}};
    fixtures::StageObjectPlacement low = At(0, 0.0f, 0.0f), level = At(0, 1000.0f, 0.0f), dry = At(0, 2000.0f, 0.0f);
    low.position[1] = -60.0f; // top at -10
    level.position[1] = -50.0f; // top at 0
    low.flags = level.flags = 1;
    file.placements = {low, level, dry};
    ASSERT_TRUE(Load(file));
    float h = -1.0f;
    EXPECT_FALSE(Manager().GetWaterHeight(0.0f, 0.0f, &h)) << "a surface below 0 is none";
    EXPECT_TRUE(Manager().GetWaterHeight(1000.0f, 0.0f, &h));
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FALSE(Manager().GetWaterHeight(2000.0f, 0.0f, &h)) << "not a water group";
    // The stage's water query answers through the environment's water flag.
    h = -1.0f;
    EXPECT_TRUE(GetWaterSurfaceHeight(Vector4{1000.0f, 0.0f, 0.0f, 1.0f}, &h));
    EXPECT_FLOAT_EQ(h, 0.0f);
    file.placements = {At(0, 1000.0f, 0.0f)};
    ASSERT_TRUE(Load(file));
    EXPECT_FALSE(GetWaterSurfaceHeight(Vector4{1000.0f, 0.0f, 0.0f, 1.0f}, &h)) << "no water group: no water";
}

TEST_F(StageObjects, TheGeneratedContainersLoadWithTheirGroupsOnTheGround) {
    datagen::StageTerrainHeights flat;
    flat.side = 4;
    flat.cell = 16000.0f;
    flat.heights.assign(25, 600.0f);
    for (std::uint32_t stage : datagen::kStageModelStages) {
        const fixtures::StageObjectFile file = datagen::StageObjectLayout(stage, flat);
        ASSERT_TRUE(Load(file, datagen::StageGimmickData(stage))) << stage;
        EXPECT_EQ(Manager().GetGroupCount(), file.placements.size());
        EXPECT_GE(Manager().GetObjectCount(), Manager().GetGroupCount());
        for (std::uint32_t o = 0; o < Manager().GetObjectCount(); ++o) {
            const SStageObject& object = *Manager().GetObject(o);
            EXPECT_GE(object.modelIndices[0], 0) << "every object shows a model";
            EXPECT_LT(object.modelIndices[0], static_cast<std::int16_t>(datagen::StageGroupModels(stage).size()));
            // The harbour's ships and pier float on its water at the sea's level (0), and
            // what rides on the moving ship stands on its deck: those lie below the ground.
            const std::int32_t type = object.group->gimmick != nullptr ? object.group->gimmick->type : -1;
            const bool afloat = type == 25 || type == 26 || type == 27 || type == 35;
            const bool aboard = type == 47 || type == 49 || type == 50 || type == 51;
            if (afloat || aboard) {
                EXPECT_GT(object.worldBoxMax.y, 0.0f) << "above the water";
            } else {
                EXPECT_GE(object.worldBoxMax.y, 600.0f) << "nothing buried";
            }
            if (afloat && &object == &object.group->firstObject[0]) {
                EXPECT_TRUE(object.worldBoxMin.y < 0.0f && object.worldBoxMax.y > 0.0f) << "a hull or the pier in the water";
            }
            // On the ground, or resting on another object of its group (a tree's crown on
            // its trunk).
            bool rests = object.worldBoxMin.y <= 600.0f;
            for (std::uint32_t k = 0; k < object.group->objectCount && !rests; ++k) {
                const SStageObject& under = object.group->firstObject[k];
                rests = &under != &object && under.worldBoxMin.y <= 600.0f && under.worldBoxMax.y >= object.worldBoxMin.y;
            }
            // What rides on a ship stands on its deck: the top of a deck under it.
            for (std::uint32_t k = 0; k < Manager().GetObjectCount() && !rests && object.group->gimmick != nullptr; ++k) {
                const SStageObject& deck = *Manager().GetObject(k);
                rests = deck.group != object.group && deck.definition[493] == 1 && std::fabs(deck.worldBoxMax.y - object.worldBoxMin.y) < 0.5f &&
                        deck.worldBoxMin.x <= object.centre.x && object.centre.x <= deck.worldBoxMax.x &&
                        deck.worldBoxMin.z <= object.centre.z && object.centre.z <= deck.worldBoxMax.z;
            }
            // The bridge's deck on its piers; the low crossing a step above the ground.
            if (object.definition[493] != 1) EXPECT_TRUE(rests) << "nothing floating";
            else if (object.group->gimmick != nullptr) EXPECT_TRUE(rests) << "a ship's or the harbour's deck";
            else if (object.group->objectCount == 3) EXPECT_NEAR(object.worldBoxMax.y, 740.0f, 0.01f) << "the deck on its piers";
            else EXPECT_NEAR(object.worldBoxMax.y, 600.0f + datagen::kCrossingRise, 0.01f) << "the crossing";
        }
        EXPECT_GT(CGimmickManager::Instance()->GetCount(), 0u);
    }
}

// A breakable gate's leaves are drawn as what they are: each leaf's model spans the box
// of the leaf's own record (the box its collision and its hits go by), so the two leaves
// meet at the gate's centre and never overlap.
TEST(GeneratedGateLeaves, EachBreakableGatesLeafIsDrawnAtTheLeafsOwnSize) {
    datagen::StageTerrainHeights flat;
    flat.side = 4;
    flat.cell = 16000.0f;
    flat.heights.assign(25, 600.0f);
    const fixtures::StageObjectFile file = datagen::StageObjectLayout(0, flat);
    const std::vector<fixtures::G1mModel> models = datagen::StageGroupModels(0);
    std::uint32_t gates = 0;
    for (const fixtures::StageObjectType& type : file.types) {
        if (type.gimmickType != 55 && type.gimmickType != 56) continue;
        ++gates;
        ASSERT_GE(type.modelCount, 2u);
        for (std::uint32_t i = 0; i < 2; ++i) {
            const fixtures::StageObjectModel& leaf = file.models[type.firstModel + i];
            ASSERT_GE(leaf.models[0], 0);
            ASSERT_LT(static_cast<std::size_t>(leaf.models[0]), models.size());
            const fixtures::G1mGeometry& drawn = models[static_cast<std::size_t>(leaf.models[0])].geometry[0];
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(drawn.boxMin[k], leaf.boxMin[k], 0.01f) << "axis " << k;
                EXPECT_NEAR(drawn.boxMax[k], leaf.boxMax[k], 0.01f) << "axis " << k;
            }
        }
        const fixtures::StageObjectModel& left = file.models[type.firstModel];
        const fixtures::StageObjectModel& right = file.models[type.firstModel + 1];
        EXPECT_LE(left.position[0] + left.boxMax[0], right.position[0] + right.boxMin[0] + 0.01f) << "the leaves overlap";
    }
    EXPECT_EQ(gates, 3u) << "the yard's two breakable gates and the story field's";
}

// A generated breakable gate, closed, blocks the AI's cells under its leaves: its fixed
// footprint (5 to 10 m either side of its centre, a cell before and behind its line) lies
// on its leaves, the leaves' own cells among them; broken, it frees every one of them.
TEST_F(StageObjects, AGeneratedBreakableGateBlocksTheCellsUnderItsClosedLeavesUntilItBreaks) {
    datagen::StageTerrainHeights flat;
    flat.side = 4;
    flat.cell = 16000.0f;
    flat.heights.assign(25, 600.0f);
    ASSERT_TRUE(Load(datagen::StageObjectLayout(0, flat)));
    constexpr float kCell = static_cast<float>(CGimmickAllBreakGate::kCellSize);
    std::uint32_t gates = 0;
    for (std::uint32_t g = 0; g < Manager().GetGroupCount(); ++g) {
        SStageObjectGroup* group = Manager().GetGroup(g);
        if (group->gimmick == nullptr || (group->gimmick->type != 55 && group->gimmick->type != 56)) continue;
        ++gates;
        std::unique_ptr<CAlgManager> ai = std::make_unique<CAlgManager>();
        CAlgManager::SetInstance(ai.get());
        CGimmickBasic* standIn = group->gimmick;
        CGimmickAllBreakGate gate;
        gate.type = standIn->type;
        gate.InitFromData(group);
        gate.Start();
        ASSERT_EQ(gate.state, 2) << "closed";
        // The closed leaves' line: from the centre between them, along them, to their ends.
        const SStageObject& left = group->firstObject[0];
        const SStageObject& right = group->firstObject[1];
        const auto midX = [](const SStageObject& o) { return 0.5f * (o.worldBoxMin.x + o.worldBoxMax.x); };
        const auto midZ = [](const SStageObject& o) { return 0.5f * (o.worldBoxMin.z + o.worldBoxMax.z); };
        const float cx = 0.5f * (midX(left) + midX(right)), cz = 0.5f * (midZ(left) + midZ(right));
        float dx = midX(right) - midX(left), dz = midZ(right) - midZ(left);
        const float length = std::sqrt(dx * dx + dz * dz);
        ASSERT_GT(length, 0.0f);
        dx /= length;
        dz /= length;
        float reach = 0.0f;
        for (const SStageObject* o : {&left, &right})
            for (float x : {o->worldBoxMin.x, o->worldBoxMax.x})
                for (float z : {o->worldBoxMin.z, o->worldBoxMax.z})
                    reach = std::fmax(reach, std::fabs((x - cx) * dx + (z - cz) * dz));
        std::vector<std::pair<std::uint32_t, std::uint32_t>> blocked;
        for (std::uint32_t z = 0; z < CGimmickAllBreakGate::kGridCells; ++z)
            for (std::uint32_t x = 0; x < CGimmickAllBreakGate::kGridCells; ++x)
                if (ai->m_pathHelper.IsFineBlocked(x, z)) blocked.emplace_back(x, z);
        EXPECT_EQ(blocked.size(), CGimmickAllBreakGate::kFootprintPoints) << "gate " << g;
        for (const auto& [x, z] : blocked) {
            // The cell's centre: along the line within the leaves, across it within a cell and a half.
            const float px = (static_cast<float>(x) + 0.5f) * kCell - cx, pz = (static_cast<float>(z) + 0.5f) * kCell - cz;
            const float along = px * dx + pz * dz, across = -px * dz + pz * dx;
            EXPECT_LE(std::fabs(along), reach) << "gate " << g << " cell " << x << "," << z << " beside the leaves";
            EXPECT_LE(std::fabs(across), 1.5f * kCell) << "gate " << g << " cell " << x << "," << z << " off the line";
        }
        // Each leaf's own cells halfway along the footprint are among them.
        for (float side : {-750.0f, 750.0f}) {
            const std::uint32_t x = CGimmickAllBreakGate::CellOf(cx + side * dx), z = CGimmickAllBreakGate::CellOf(cz + side * dz);
            EXPECT_TRUE(ai->m_pathHelper.IsFineBlocked(x, z)) << "gate " << g << " the leaf's cell " << x << "," << z;
        }
        ASSERT_TRUE(gate.RequestState(6)) << "a break with pieces";
        EXPECT_EQ(gate.state, 6);
        for (const auto& [x, z] : blocked) EXPECT_FALSE(ai->m_pathHelper.IsFineBlocked(x, z)) << "gate " << g << " " << x << "," << z;
        group->gimmick = standIn;
        CAlgManager::SetInstance(nullptr);
    }
    EXPECT_EQ(gates, 3u) << "the yard's two breakable gates and the story field's";
}

TEST_F(StageObjects, AViewDrawsTheObjectsWithinTheirClassDistanceAndItsVolume) {
    fixtures::StageObjectFile file;
    file.models = {Box(-1, 3), Box(-1, 9)};
    file.types = {{0, 1, -1, 0, 0, 0}, {1, 1, -1, 0, 0, 0}};
    // Ahead of the eye (looking along -z): near, past class 3's 8,000, a class-9 one far
    // off, and one behind the eye.
    file.placements = {At(0, 0.0f, -3000.0f), At(0, 0.0f, -12000.0f), At(1, 0.0f, -100000.0f), At(0, 0.0f, 3000.0f)};
    ASSERT_TRUE(Load(file));
    fzgl::CCamera camera;
    camera.Set({0, 100, 0, 1}, {0, 100, -1000, 1}, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    std::vector<CStageObjectManager::SViewDraw> draws(16);
    // The near one glows as a ship's hull does.
    SStageObject& glowing = *Manager().GetObject(0);
    glowing.flags |= SStageObject::kEmissive;
    glowing.emissionIntensity = 0.25f;
    glowing.emissionScale = 0.5f;
    const std::uint32_t n = Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 16);
    ASSERT_EQ(n, 2u) << "the near one and the class-9 landmark";
    EXPECT_EQ(draws[0].object, 0u);
    // Each joins its coordinator: the regular objects', the far objects' for class 9.
    EXPECT_EQ(draws[0].coordinator, CStageObjectManager::kRegularObjects);
    EXPECT_EQ(draws[1].coordinator, CStageObjectManager::kFarObjects);
    EXPECT_EQ(draws[0].emissive, 1u);
    EXPECT_EQ(draws[0].emissionIntensity, 0.25f);
    EXPECT_EQ(draws[0].emissionScale, 0.5f);
    EXPECT_EQ(draws[1].emissive, 0u);
    EXPECT_NEAR(draws[0].distance, std::sqrt(3000.0f * 3000.0f + 75.0f * 75.0f) - 100.0f, 0.01f) << "the eye's distance less half the extent";
    EXPECT_EQ(draws[0].far, 0u);
    EXPECT_EQ(draws[1].object, 2u);
    EXPECT_EQ(draws[1].far, 1u) << "past distance entry 10";
    EXPECT_EQ(Manager().GetObject(1)->drawState[0], 1) << "too far";
    EXPECT_EQ(Manager().GetObject(3)->drawState[0], 2) << "outside the view";

    // The 2,048 draws a frame are shared by both views: view 1 continues view 0's count.
    file.placements.assign(1500, At(0, 0.0f, -3000.0f));
    ASSERT_TRUE(Load(file));
    draws.resize(2048);
    EXPECT_EQ(Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 1536), 1500u);
    EXPECT_EQ(Manager().RecordView(1, camera.eye, camera.viewProjection, draws.data(), 1536), 548u);
    EXPECT_EQ(Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 1536), 1500u) << "a new frame";
}

// The eye track: a view moves when its direction's dot with the kept one falls below 0.95
// or its eye lies more than 500 from the kept eye; only a move replaces what is kept, so
// small steps add up. Each row follows the one before it.
TEST_F(StageObjects, TheEyeTrackMovesOnATurnPastTheDotOrAWalkPastTheReach) {
    struct Step {
        Vector4 eye, target;
        bool moved;
        Vector4 keptEye;
        const char* why;
    };
    const Vector4 e0{0, 100, 0, 1};
    const Step steps[] = {
        {e0, {0, 100, -1000, 1}, true, e0, "the empty track matches no direction"},
        // (0.3, 0, -1) normalised: dot 1 / sqrt(1.09) = 0.9578.
        {e0, {300, 100, -1000, 1}, false, e0, "a turn of 16.7 degrees"},
        // (0.34, 0, -1): dot 1 / sqrt(1.1156) = 0.9468.
        {e0, {340, 100, -1000, 1}, true, e0, "a turn of 18.8 degrees"},
        {e0, {340, 100, -1000, 1}, false, e0, "the new direction is kept"},
        {e0, {0, 100, -1000, 1}, true, e0, "back by 18.8 degrees"},
        {{0, 100, 400, 1}, {0, 100, -600, 1}, false, e0, "400 from the kept eye"},
        {{0, 100, 520, 1}, {0, 100, -480, 1}, true, {0, 100, 520, 1}, "520 from the kept eye, 120 from the last"},
        {{0, 599, 520, 1}, {0, 599, -480, 1}, false, {0, 100, 520, 1}, "499 up: the height counts"},
        {{0, 601, 520, 1}, {0, 601, -480, 1}, true, {0, 601, 520, 1}, "501 up"},
        {{0, 601, 520, 1}, {0, 601, 520, 1}, true, {0, 601, 520, 1}, "an eye on its target looks nowhere"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Manager().UpdateEyeTrack(1, step.eye, step.target), step.moved) << step.why;
        const CStageObjectManager::SEyeTrack& track = Manager().GetEyeTrack(1);
        EXPECT_EQ(track.moved, step.moved ? 1 : 0) << step.why;
        EXPECT_EQ(track.eye.y, step.keptEye.y) << step.why;
        EXPECT_EQ(track.eye.z, step.keptEye.z) << step.why;
    }
    EXPECT_EQ(Manager().GetEyeTrack(0).moved, 1) << "view 0's track is its own";
}

// A still view draws again what it drew without classifying it; what it did not draw is
// classified every step, and a moved view or an always-listed group classifies all. A
// narrow view turning 16.7 degrees (still) loses the object straight ahead and gains the
// one at 16.7 degrees; turning 18.8 (moved) drops the first.
TEST_F(StageObjects, AStillViewKeepsWhatItDrewAndLooksAnewAtWhatItDidNot) {
    fixtures::StageObjectFile file;
    file.models = {Box(-1, 3)};
    file.types = {{0, 1, -1, 0, 0, 0}};
    file.placements = {At(0, 0.0f, -3000.0f), At(0, 900.0f, -3000.0f)};
    ASSERT_TRUE(Load(file));
    Manager().Start();
    using Drawn = std::vector<std::uint32_t>;
    const auto drawnLooking = [&](float x) {
        fzgl::CCamera camera;
        camera.Set({0, 100, 0, 1}, {x, 100, -1000, 1}, {0, 1, 0, 0}, 0, 0.2f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
        camera.Update(true, true);
        (void)Manager().UpdateEyeTrack(0, camera.eye, camera.target);
        return DrawnObjects(camera);
    };
    EXPECT_EQ(drawnLooking(0.0f), Drawn{0}) << "the one ahead";
    EXPECT_EQ(Manager().GetObject(1)->drawState[0], 2);
    EXPECT_EQ(drawnLooking(300.0f), (Drawn{0, 1})) << "still: the first kept, the second looked at anew";
    EXPECT_EQ(Manager().GetObject(0)->drawState[0], 0);
    EXPECT_EQ(drawnLooking(340.0f), Drawn{1}) << "moved: the first is outside the view";
    EXPECT_EQ(Manager().GetObject(0)->drawState[0], 2);

    // A group whose gimmick moves its objects is classified on a still view too.
    EXPECT_EQ(drawnLooking(0.0f), (Drawn{0})) << "moved back";
    EXPECT_EQ(drawnLooking(300.0f), (Drawn{0, 1})) << "still";
    Manager().GetObject(0)->group->flags |= SStageObjectGroup::kAlwaysListed;
    EXPECT_EQ(drawnLooking(300.0f), (Drawn{1})) << "still, but always listed";
}

// Under the alternate lighting the far classes (4 and up, 5 and up on the battle's stage 4)
// are drawn past their distance; the nearer classes keep theirs, and switching it off
// culls them again. The switch's flag is the marker list's, as the switch writes it.
TEST_F(StageObjects, TheAlternateLightingDrawsTheFarClassesWhateverTheirDistance) {
    fixtures::StageObjectFile file;
    file.models = {Box(-1, 3), Box(-1, 4), Box(-1, 5)};
    file.types = {{0, 1, -1, 0, 0, 0}, {1, 1, -1, 0, 0, 0}, {2, 1, -1, 0, 0, 0}};
    // Each past its class's distance (8,000, 12,000, 16,000) straight ahead of the eye.
    file.placements = {At(0, 0.0f, -12000.0f), At(1, 0.0f, -20000.0f), At(2, 0.0f, -30000.0f)};
    ASSERT_TRUE(Load(file));
    CStageMarkerList::Create();
    ASSERT_NE(CStageMarkerList::Get(), nullptr);
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    fzgl::CCamera camera;
    camera.Set({0, 100, 0, 1}, {0, 100, -1000, 1}, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    const auto drawn = [&] { return DrawnObjects(camera); };
    using Drawn = std::vector<std::uint32_t>;
    EXPECT_EQ(drawn(), Drawn{}) << "each lies past its distance";
    CStageMarkerList::Get()->SetAlternateLighting(true);
    EXPECT_EQ(drawn(), (Drawn{1, 2})) << "classes 4 and 5 past their distance";
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.stageId = 4;
    env.SetScenarioSetupUnchecked(setup);
    EXPECT_EQ(drawn(), Drawn{2}) << "on stage 4 the rule starts at class 5";
    CStageMarkerList::Get()->SetAlternateLighting(false);
    EXPECT_EQ(drawn(), Drawn{});
    CBattleEnv::SetInstance(nullptr);
    CStageMarkerList::Destroy();
}

// The view's occluders cull what lies wholly behind them (draw state 3): a wall quad
// 2,000 ahead of the eye, x 4,000..6,000, 1,500 high, hides an object 1,000 behind its
// middle but not one behind its edge, nor one before it, nor a class-9 landmark; under the
// alternate lighting a class-4 one behind it shows. From the far side the same quad hides
// the near one instead; a stage without occluders hides none.
TEST_F(StageObjects, TheViewsOccludersHideTheObjectsWhollyBehindThem) {
    CStageAreaData* area = MakeArea();
    ASSERT_NE(area, nullptr);
    // A set keeps every quad loaded into it until the stage system goes, so each case
    // takes an area of its own.
    const auto loadArea = [&](bool withWall) {
        if (!withWall) {
            DestroyStageAreaData();
            area = MakeArea();
            if (area == nullptr) return false;
        }
        fixtures::StageAreaWriter w;
        w.Size(40, 40);
        if (withWall) {
            const float c[4][3] = {{4000, 1500, 8000}, {4000, 0, 8000}, {6000, 0, 8000}, {6000, 1500, 8000}};
            fixtures::CofFile cof;
            cof.quads.push_back(fixtures::MakeCofQuad(c[0], c[1], c[2], c[3]));
            w.Occluders(fixtures::WriteCof(cof));
        }
        const Bytes package = w.Build();
        return area->LoadPackage(0, package.data(), package.size());
    };
    ASSERT_TRUE(loadArea(true));
    fixtures::StageObjectFile file;
    file.models = {Box(-1, 3), Box(-1, 9), Box(-1, 4)};
    file.types = {{0, 1, -1, 0, 0, 0}, {1, 1, -1, 0, 0, 0}, {2, 1, -1, 0, 0, 0}};
    // Behind the middle, behind the right edge (its box 6,400..6,600 against the shadow's
    // 1,500 half width there), before the wall, a landmark and a class-4 one behind it.
    file.placements = {At(0, 5000.0f, 7000.0f), At(0, 6500.0f, 7000.0f), At(0, 5000.0f, 9000.0f),
                       At(1, 4700.0f, 7000.0f), At(2, 5300.0f, 7000.0f)};
    ASSERT_TRUE(Load(file));
    const auto drawn = [&](const Vector4& eye, const Vector4& target) {
        fzgl::CCamera camera;
        camera.Set(eye, target, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
        camera.Update(true, true);
        area->UpdateOccluders(0, camera);
        return DrawnObjects(camera);
    };
    using Drawn = std::vector<std::uint32_t>;
    const Vector4 south{5000, 100, 10000, 1}, north{5000, 100, 6000, 1};
    EXPECT_EQ(drawn(south, {5000, 100, 9000, 1}), (Drawn{1, 2, 3})) << "the ones behind the middle hidden";
    EXPECT_EQ(Manager().GetObject(0)->drawState[0], 3);
    CStageMarkerList::Create();
    ASSERT_NE(CStageMarkerList::Get(), nullptr);
    CStageMarkerList::Get()->SetAlternateLighting(true);
    EXPECT_EQ(drawn(south, {5000, 100, 9000, 1}), (Drawn{1, 2, 3, 4})) << "the alternate lighting's class 4 shows";
    CStageMarkerList::Destroy();
    EXPECT_EQ(drawn(north, {5000, 100, 7000, 1}), (Drawn{0, 3, 4})) << "from behind the wall the near side hides (the edge one is out of view)";
    EXPECT_EQ(Manager().GetObject(2)->drawState[0], 3);
    ASSERT_TRUE(loadArea(false));
    EXPECT_EQ(drawn(south, {5000, 100, 9000, 1}), (Drawn{0, 1, 2, 3, 4})) << "no occluders";
    DestroyStageAreaData();
}

// The generated field's occluders on its real objects from the story battle's camera: of
// two probes added to stage 0's layout, a tower 24 km off beyond the great hill on the
// line to its crest (hidden by the hill itself) is not drawn, its draw state 3, while one
// on the hill's far foot left of the wall, whose top the camera sees over the valley, is;
// and every placed object of the stage the view draws without its occluders it draws with
// them (nothing the camera sees lies behind the hill).
TEST_F(StageObjects, FromTheStoryCameraTheHillsOccluderHidesWhatLiesBehindTheHillOnly) {
    datagen::StageTerrainHeights heights;
    CStageAreaData* area = MakeGeneratedFieldArea(&heights);
    ASSERT_NE(area, nullptr);
    fixtures::StageObjectFile file = datagen::StageObjectLayout(0, heights);
    fixtures::StageObjectModel tower;
    tower.models[0] = 1;
    tower.boxMin = {-100.0f, 0.0f, -100.0f};
    tower.boxMax = {100.0f, 400.0f, 100.0f};
    tower.distanceClass = 7;
    file.types.push_back({static_cast<std::int16_t>(file.models.size()), 1, -1, 0, 0, 0});
    file.models.push_back(tower);
    const auto towerType = static_cast<std::uint16_t>(file.types.size() - 1);
    constexpr float kBehindX = 51000.0f, kBehindZ = 42500.0f, kBesideX = 49000.0f, kBesideZ = 35000.0f;
    for (const auto& [x, z] : {std::pair{kBehindX, kBehindZ}, std::pair{kBesideX, kBesideZ}}) {
        fixtures::StageObjectPlacement p = At(towerType, x, z);
        p.position[1] = datagen::SampleTerrainHeight(heights, x, z);
        file.placements.push_back(p);
    }
    ASSERT_TRUE(Load(file, datagen::StageGimmickData(0)));
    Manager().Start();
    // The manager orders its objects by sector: the towers are the objects standing there.
    const auto objectAt = [&](float x, float z) {
        for (std::uint32_t o = 0; o < Manager().GetObjectCount(); ++o) {
            const SStageObject* d = Manager().GetObject(o);
            if (x > d->worldBoxMin.x && x < d->worldBoxMax.x && z > d->worldBoxMin.z && z < d->worldBoxMax.z) return o;
        }
        return Manager().GetObjectCount();
    };
    const std::uint32_t behind = objectAt(kBehindX, kBehindZ), beside = objectAt(kBesideX, kBesideZ);
    ASSERT_LT(behind, Manager().GetObjectCount());
    ASSERT_LT(beside, Manager().GetObjectCount());
    fzgl::CCamera camera;
    storyfield::SetCamera(camera);
    std::vector<CStageObjectManager::SViewDraw> draws(2048);
    const auto drawn = [&] {
        const std::uint32_t n = Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 2048);
        std::vector<std::uint32_t> objects;
        for (std::uint32_t i = 0; i < n; ++i) objects.push_back(draws[i].object);
        std::sort(objects.begin(), objects.end());
        objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
        return objects;
    };
    const auto has = [](const std::vector<std::uint32_t>& objects, std::uint32_t o) {
        return std::binary_search(objects.begin(), objects.end(), o);
    };
    // Until the view's set is built for the camera it hides nothing.
    const std::vector<std::uint32_t> open = drawn();
    ASSERT_TRUE(has(open, behind)) << "the tower behind the hill lies in the view";
    ASSERT_TRUE(has(open, beside));
    area->UpdateOccluders(0, camera);
    const std::vector<std::uint32_t> culled = drawn();
    EXPECT_FALSE(has(culled, behind)) << "the tower behind the hill";
    EXPECT_EQ(Manager().GetObject(behind)->drawState[0], 3);
    EXPECT_TRUE(has(culled, beside)) << "the tower beside the wall";
    EXPECT_EQ(Manager().GetObject(beside)->drawState[0], 0);
    std::vector<std::uint32_t> placed;
    for (const std::uint32_t o : open)
        if (o != behind && o != beside) placed.push_back(o);
    EXPECT_GT(placed.size(), 20u) << "the field's objects before the camera";
    for (const std::uint32_t o : placed) EXPECT_TRUE(has(culled, o)) << "stage object " << o;
    DestroyStageAreaData();
}

// A view's shadow casters: the objects whose record casts within the shadow range (6,000),
// in view or behind the eye, not a non-casting one nor one past the range though it is
// drawn; at most 256 a view, each taking one of the frame's 2,048 draws after the view's
// own, so view 1 has what is left and no caster once they are gone.
TEST_F(StageObjects, AViewListsItsShadowCastersWithinTheShadowRangeInViewOrNot) {
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel casting = Box(-1, 5);
    casting.shadowClass = 1;
    file.models = {casting, Box(-1, 5)};
    file.types = {{0, 1, -1, 0, 0, 0}, {1, 1, -1, 0, 0, 0}};
    file.placements = {At(0, 0.0f, -3000.0f), At(0, 0.0f, 3000.0f), At(0, 0.0f, -7000.0f), At(1, 0.0f, -2000.0f)};
    ASSERT_TRUE(Load(file));
    fzgl::CCamera camera;
    camera.Set({0, 100, 0, 1}, {0, 100, -1000, 1}, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    std::vector<CStageObjectManager::SViewDraw> draws(2048);
    auto casters = std::make_unique<CStageObjectManager::SViewCasters>();
    EXPECT_EQ(Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 16, -1, casters.get()), 3u);
    ASSERT_EQ(casters->count, 2u) << "the near one ahead and the one behind the eye";
    EXPECT_EQ(casters->draws[0].object, 0u);
    EXPECT_EQ(casters->draws[1].object, 1u);
    EXPECT_EQ(casters->draws[1].model, 1);
    EXPECT_NEAR(casters->draws[1].distance, std::sqrt(3000.0f * 3000.0f + 75.0f * 75.0f), 0.01f);
    EXPECT_EQ(Manager().GetObject(1)->drawState[0], 2) << "not drawn, yet it casts";
    EXPECT_EQ(Manager().GetDrawCount(), 5u) << "three draws and two casters";

    file.placements.assign(1500, At(0, 0.0f, -3000.0f));
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 1536, -1, casters.get()), 1500u);
    EXPECT_EQ(casters->count, CStageObjectManager::SViewCasters::kCapacity);
    EXPECT_EQ(Manager().RecordView(1, camera.eye, camera.viewProjection, draws.data(), 1536, -1, casters.get()),
              2048u - 1500u - 256u);
    EXPECT_EQ(casters->count, 0u) << "the frame's draws are gone";
    EXPECT_EQ(Manager().GetDrawCount(), 2048u);
}

// The instanced field's objects and the far class's (9) draw through the view's own draws
// and cast as any other: within the shadow range each is listed with its class and box.
TEST_F(StageObjects, InstancedAndFarClassObjectsCastAsAnyOther) {
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel rock = Box(-1, 5), landmark = Box(-1, 9);
    rock.shadowClass = 7;
    landmark.shadowClass = 4;
    file.models = {rock, landmark};
    file.types = {{0, 1, -1, 0, 0, 1}, {1, 1, -1, 0, 0, 0}};
    file.placements = {At(0, 0.0f, -2000.0f), At(0, 400.0f, -2000.0f), At(1, 0.0f, -4000.0f)};
    ASSERT_TRUE(Load(file));
    ASSERT_NE(Manager().GetObject(0)->flags & SStageObject::kInstanced, 0u);
    fzgl::CCamera camera;
    camera.Set({0, 100, 0, 1}, {0, 100, -1000, 1}, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    std::vector<CStageObjectManager::SViewDraw> draws(16);
    auto casters = std::make_unique<CStageObjectManager::SViewCasters>();
    EXPECT_EQ(Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 16, -1, casters.get()), 3u);
    ASSERT_EQ(casters->count, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SStageObject& object = *Manager().GetObject(casters->draws[i].object);
        EXPECT_EQ(casters->shadowClass[i], i < 2 ? 7 : 4);
        EXPECT_EQ(casters->boxMin[i].x, object.worldBoxMin.x);
        EXPECT_EQ(casters->boxMax[i].z, object.worldBoxMax.z);
    }
}

// With the stage's models loaded on a device: the load counts the instanced objects of
// each model record and gives each of the record's models an instance set with room for
// all of them (the plain objects of the same model not counted), and the views mark the
// instanced objects' draws as copies of it.
class StageInstancedObjects : public StageObjects {
protected:
    fixtures::NullGraphics m_device{64ull << 20};
    Bytes m_package;
};

TEST_F(StageInstancedObjects, AnInstancedRecordsModelGetsRoomForEveryPlacementAndItsDrawsAreCopies) {
    CStageResourceManager& resources = *GetStageResourceManager();
    m_package = datagen::BuildStageModelPackage(0);
    ASSERT_TRUE(resources.LoadModelPackageBytes(m_package.data(), m_package.size()));
    const auto rock = static_cast<std::int16_t>(datagen::StageGroupModels(0).size() - 1);
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel model = Box(-1, 5);
    model.models[0] = rock;
    file.models = {model, model};
    file.types = {{0, 1, -1, 0, 0, 1}, {1, 1, -1, 0, 0, 0}};
    for (int i = 0; i < 6; ++i) file.placements.push_back(At(0, -1500.0f + 600.0f * static_cast<float>(i), -3000.0f));
    file.placements.push_back(At(1, -300.0f, -2000.0f));
    file.placements.push_back(At(1, 300.0f, -2000.0f));
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(resources.GetInstanceSetCount(), 1u) << "one record counted";
    const StageModelEntry* entry = resources.GetGroupModel(0, rock);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsInstanced());
    ASSERT_NE(entry->instanceSet, nullptr);
    const auto& set = *static_cast<const StageModelInstanceSet*>(entry->instanceSet);
    EXPECT_EQ(set.instanceCapacity, 6u) << "the six instanced placements, not the two plain ones";
    fzgl::CCamera camera;
    camera.Set({0, 100, 0, 1}, {0, 100, -1000, 1}, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    std::vector<CStageObjectManager::SViewDraw> draws(16);
    const std::uint32_t n = Manager().RecordView(0, camera.eye, camera.viewProjection, draws.data(), 16, -1, nullptr);
    ASSERT_EQ(n, 8u);
    std::uint32_t copies = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const bool instanced = (Manager().GetObject(draws[i].object)->flags & SStageObject::kInstanced) != 0;
        EXPECT_EQ(draws[i].instanced != 0, instanced) << i;
        copies += draws[i].instanced;
    }
    EXPECT_EQ(copies, 6u);
}

// The effect side as the stage sees it: what it was asked to play and stop, and the
// handles it answers (from `next`, or `refuse` for every ask).
class CObjectEffects final : public IStageEffects {
public:
    struct SPlayed {
        std::int32_t effect;
        Vector4 position, rotation;
        std::int32_t owner;
    };
    void PlayWeatherEffect(std::uint32_t, std::int32_t) override {}
    void StopWeatherEffect(std::uint32_t, std::int32_t) override {}
    std::int32_t PlayObjectEffect(std::int32_t effect, const Vector4& position, const Vector4& rotation,
                                  std::int32_t owner) override {
        played.push_back({effect, position, rotation, owner});
        return refuse != 0 ? refuse : next++;
    }
    void StopObjectEffect(std::int32_t handle) override { stopped.push_back(handle); }
    std::vector<SPlayed> played;
    std::vector<std::int32_t> stopped;
    std::int32_t next = 3, refuse = 0;
};

TEST_F(StageObjects, AnObjectsEffectPointsPlayThroughTheStageEffectSeamAndStop) {
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel lamp = Box(-1);
    lamp.position = {0.0f, 100.0f, 0.0f};
    // Three attached effects (the middle one's id past the 512 the stage plays), then a
    // numbered attachment that is no effect point.
    lamp.attachments = {{{0.0f, 0.5f, 0.0f}, {10.0f, 0.0f, 0.0f}, 0, 7},
                        {{}, {0.0f, 20.0f, 0.0f}, 0, 600},
                        {{}, {0.0f, 0.0f, 30.0f}, 0, 9},
                        {{}, {}, 1, 4}};
    file.models = {lamp};
    file.types = {{0, 1, -1, 0, 0, 0}};
    file.placements = {At(0, 1000.0f, 2000.0f)};
    ASSERT_TRUE(Load(file));
    SStageObject& object = *Manager().GetObject(0);
    ASSERT_EQ(object.EffectPointCount(), 3u);
    EXPECT_FALSE(object.StartEffects(false)) << "nothing plays before the effect side is installed";
    EXPECT_EQ(object.effectHandles[0], SStageObject::kNoEffect);

    CObjectEffects effects;
    SetStageEffects(&effects);
    EXPECT_TRUE(object.StartEffects(false));
    ASSERT_EQ(effects.played.size(), 2u) << "id 600 is skipped";
    EXPECT_EQ(effects.played[0].effect, 7);
    EXPECT_EQ(effects.played[0].owner, -1) << "in the world";
    EXPECT_NEAR(effects.played[0].position.x, 1010.0f, 1e-3f);
    EXPECT_NEAR(effects.played[0].position.y, 100.0f, 1e-3f);
    EXPECT_NEAR(effects.played[0].rotation.y, 0.5f, 1e-5f);
    EXPECT_NEAR(effects.played[1].position.z, 2030.0f, 1e-3f);
    EXPECT_EQ(object.effectHandles[0], 3);
    EXPECT_EQ(object.effectHandles[1], SStageObject::kNoEffect);
    EXPECT_EQ(object.effectHandles[2], 4);
    EXPECT_FALSE(object.StartEffect(0, false)) << "a point already playing";
    EXPECT_FALSE(object.StartEffect(3, false)) << "past the effect points";

    object.StopEffects();
    EXPECT_EQ(effects.stopped, (std::vector<std::int32_t>{3, 4}));
    for (std::uint8_t handle : object.effectHandles) EXPECT_EQ(handle, SStageObject::kNoEffect);

    // Attached: the stored place, owned by the object; an override replaces it.
    const Vector4 over{1.0f, 2.0f, 3.0f, 1.0f};
    EXPECT_TRUE(object.StartEffect(2, true, &over));
    EXPECT_EQ(effects.played.back().owner, 0);
    EXPECT_EQ(effects.played.back().position.z, 3.0f);
    EXPECT_TRUE(object.StartEffect(0, true));
    EXPECT_EQ(effects.played.back().position.x, 10.0f);
    // The stage's unload stops what still plays.
    effects.stopped.clear();
    Manager().Unload();
    EXPECT_EQ(effects.stopped.size(), 2u);

    // A failure (-1) or a handle the byte cannot hold leaves the point free.
    ASSERT_TRUE(Load(file));
    for (std::int32_t refused : {-1, 255, 1000}) {
        effects.refuse = refused;
        EXPECT_FALSE(Manager().GetObject(0)->StartEffects(false)) << refused;
        EXPECT_EQ(Manager().GetObject(0)->effectHandles[0], SStageObject::kNoEffect) << refused;
    }
    SetStageEffects(nullptr);
}

// The loading job's step after the load readies the objects again from their
// definitions: model slots, the no-model flag, and the distance table of the stage.
TEST_F(StageObjects, FinishingTheLoadTakesTheModelsAndDistancesAgain) {
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel shown = Box(-1), bare = Box(-1);
    shown.models = {3, -1, 4, -1};
    bare.models = {-1, -1, -1, -1};
    file.models = {shown, bare};
    file.types = {fixtures::StageObjectType{0, 2, -1, 0, 0, 0}};
    file.placements = {At(0, 0.0f, 0.0f)};
    ASSERT_TRUE(Load(file));
    SStageObject& first = *Manager().GetObject(0);
    SStageObject& second = *Manager().GetObject(1);
    first.modelIndices[0] = 9;
    first.modelIndices[2] = 9;
    first.flags |= SStageObject::kNoModel;
    second.modelIndices[1] = 7;
    second.flags &= ~SStageObject::kNoModel;
    Manager().SetupDistances(0, true);
    ASSERT_FLOAT_EQ(Manager().GetDistance(1), 2000.0f);

    EXPECT_TRUE(FinishStageObjectLoad());
    EXPECT_EQ(first.modelIndices[0], 3);
    EXPECT_EQ(first.modelIndices[2], 4);
    EXPECT_EQ(first.flags & SStageObject::kNoModel, 0u);
    EXPECT_EQ(second.modelIndices[1], -1);
    EXPECT_NE(second.flags & SStageObject::kNoModel, 0u) << "all four slots negative";
    EXPECT_FLOAT_EQ(Manager().GetDistance(1), 4000.0f);
    EXPECT_FLOAT_EQ(Manager().GetDistance(13), 6000.0f);
}

TEST_F(StageObjects, AGroupsAttachmentPointAndItsModelSwap) {
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel a = Box(-1), b = Box(-1), lit = Box(-1);
    a.models = {1, -1, -1, 2};
    b.models = {3, -1, -1, -1};
    lit.models = {5, 6, 7, 8};
    file.models = {a, b, lit, lit, lit, lit};
    fixtures::StageObjectType unlit{0, 2, -1, 0, 0, 0};
    unlit.attachKind = 3;
    unlit.attachPoint = {0.0f, 50.0f, 100.0f};
    unlit.attachAngles = {0.0f, 0.25f, 0.0f};
    unlit.alternate = 1;
    fixtures::StageObjectType burning{2, 2, -1, 0, 0, 0}, single{2, 1, -1, 0, 0, 0}, otherSet{4, 2, -1, 0, 0, 0};
    otherSet.modelSet = 1;
    fixtures::StageObjectType pointless{0, 2, -1, 0, 0, 0};
    pointless.alternate = 9;
    file.types = {unlit, burning, single, otherSet, pointless};
    fixtures::StageObjectPlacement turned = At(0, 1000.0f, 2000.0f);
    turned.angles = {0.0f, 0.5f, 0.0f};
    file.placements = {turned, At(4, 0.0f, 0.0f)};
    ASSERT_TRUE(Load(file));
    SStageObjectGroup& group = *Manager().GetGroup(0);

    // The point through the group's world: (0, 50, 100) turned 0.5 about y, at the place.
    Vector4 point{}, euler{};
    ASSERT_TRUE(AttachToGroup(group, &point, &euler));
    const Vector4 turnedPoint = [&] {
        Vector4 local{0.0f, 50.0f, 100.0f, 1.0f}, out{};
        Vector3TransformPoint(&out, &group.world, &local);
        return out;
    }();
    EXPECT_NEAR(point.x, turnedPoint.x, 1e-3f);
    EXPECT_NEAR(point.z, turnedPoint.z, 1e-3f);
    EXPECT_NEAR(std::hypot(point.x - 1000.0f, point.z - 2000.0f), 100.0f, 1e-3f);
    EXPECT_NEAR(point.y, 50.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 0.75f, 1e-4f) << "the group's turn after the point's own";
    EXPECT_NEAR(euler.x, 0.0f, 1e-5f);
    EXPECT_FALSE(AttachToGroup(*Manager().GetGroup(1), &point, nullptr)) << "attachment kind 0";

    // The swap: refused without force, for another object count or another model set, and
    // for an alternate past the types; else object i takes the other type's model i.
    const std::uint8_t* const types[] = {nullptr, Manager().GetObjectData().GetObjectType(2),
                                         Manager().GetObjectData().GetObjectType(3)};
    EXPECT_FALSE(Manager().ApplyDefinitionModels(group, nullptr, false)) << "without force";
    EXPECT_FALSE(Manager().ApplyDefinitionModels(group, types[1], true)) << "one object, not two";
    EXPECT_FALSE(Manager().ApplyDefinitionModels(group, types[2], true)) << "another model set";
    EXPECT_FALSE(Manager().ApplyDefinitionModels(*Manager().GetGroup(1), nullptr, true)) << "alternate 9 of 5 types";
    EXPECT_EQ(group.firstObject[0].modelIndices[0], 1);
    ASSERT_TRUE(Manager().ApplyDefinitionModels(group, nullptr, true)) << "the alternate, type 1";
    EXPECT_EQ(group.firstObject[0].modelIndices[3], 8);
    EXPECT_EQ(group.firstObject[1].modelIndices[0], 5);
    // Back to its own type's models.
    ASSERT_TRUE(Manager().ApplyDefinitionModels(group, group.definition, true));
    EXPECT_EQ(group.firstObject[0].modelIndices[3], 2);
    EXPECT_EQ(group.firstObject[1].modelIndices[1], -1);
    EXPECT_EQ(group.firstObject[1].flags & SStageObject::kNoModel, 0u);
}

} // namespace
