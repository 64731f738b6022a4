// The debris pool on stage 0's generated models in the battle collision world: pieces
// made as box bodies of at least 5 each way, lifetimes by class, ids wrapping at 16 bits,
// a failing piece taking the bodies before it along, and the records' removal.
#include "engine/model/Camera.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageDebrisPool.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <gtest/gtest.h>

namespace {

class StageDebris : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        ASSERT_TRUE(m_scope.IsReady());
        CStageResourceManager::Create();
        ASSERT_TRUE(GetStageResourceManager()->Initialize());
        m_package = datagen::BuildStageModelPackage(0);
        ASSERT_TRUE(GetStageResourceManager()->LoadModelPackageBytes(m_package.data(), m_package.size()));
    }
    void TearDown() override {
        CStageResourceManager::Destroy();
        SystemHeapTest::TearDown();
    }
    // A model record of `count` pieces from group model `first`.
    static fixtures::Bytes Record(std::int16_t first, std::uint16_t count, std::uint8_t lifetime, std::int8_t kind,
                                  std::int8_t shadowClass = 0) {
        fixtures::StageObjectFile file;
        fixtures::StageObjectModel m;
        m.shadowClass = shadowClass;
        m.firstDebris = first;
        m.debrisCount = count;
        m.debrisLifetime = lifetime;
        m.materialKind = kind;
        file.models = {m};
        const fixtures::Bytes bytes = fixtures::WriteStageObjectFile(file);
        // The model record starts after the header, the empty type block and its header.
        return fixtures::Bytes(bytes.begin() + 48, bytes.begin() + 48 + 512);
    }
    static std::uint32_t WorldObjects() {
        GetBattleCollisionWorld()->Update();
        return GetBattleCollisionWorld()->GetObjectCount();
    }
    std::uint32_t Spawn(const fixtures::Bytes& record) {
        return m_pool.SpawnFromModelRecord(record.data(), {100, 200, 300, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {100, 200, 300, 1}, 50);
    }

    fixtures::NullGraphics m_device{64ull << 20};
    BattleCollisionScope m_scope;
    fixtures::Bytes m_package;
    CStageDebrisPool m_pool;
};

TEST_F(StageDebris, PiecesAreBoxBodiesForTheirClassesLifetime) {
    // Group 0's models 4 (the lever, 5 across), 5 (the breakable wall) and 6 (a piece).
    const fixtures::Bytes record = Record(4, 3, 2, 3);
    const std::uint32_t before = WorldObjects();
    const std::uint32_t id = Spawn(record);
    ASSERT_EQ(id, 0u);
    const StageDebrisRecord& r = m_pool.GetRecord(0);
    EXPECT_EQ(r.bodyCount, 3u);
    EXPECT_EQ(r.GetPieceModelIndex(2), 6);
    EXPECT_EQ(r.GetPieceModelIndex(3), 4) << "past the count the pieces wrap";
    EXPECT_FLOAT_EQ(r.lifetime, 3.0f) << "class 2";
    EXPECT_EQ(WorldObjects(), before + 3u);
    Vector4 half{};
    GetBattleCollisionWorld()->GetObjectExtents(r.bodies[0], &half);
    EXPECT_FLOAT_EQ(half.x, 5.0f) << "the lever's 2.5 is raised to 5";
    m_pool.Update(2.5f);
    EXPECT_EQ(m_pool.CountInUse(), 1u);
    m_pool.Update(0.5f);
    EXPECT_EQ(m_pool.CountInUse(), 0u) << "its three seconds are over";
    EXPECT_EQ(WorldObjects(), before) << "its bodies were queued for removal";
}

TEST_F(StageDebris, RefusedSpawnsClassesFromTheFileAndWrappingIds) {
    EXPECT_EQ(Spawn(Record(4, 0, 0, 0)), StageDebrisRecord::kFree) << "no pieces";
    EXPECT_EQ(m_pool.SpawnFromModelRecord(nullptr, {}, {0, 0, 0, 1}, {}, {}, 1), StageDebrisRecord::kFree);
    // From the last model of group 0: piece 1 (the model after it) is missing, and piece 0's
    // body goes too.
    const auto last = static_cast<std::int16_t>(datagen::StageGroupModels(0).size() - 1);
    const std::uint32_t before = WorldObjects();
    EXPECT_EQ(Spawn(Record(last, 2, 0, 0)), StageDebrisRecord::kFree);
    EXPECT_EQ(m_pool.CountInUse(), 0u);
    EXPECT_EQ(WorldObjects(), before) << "the bodies made before the failing piece are removed";
    // A lifetime class and a material kind outside their tables read their first rows.
    EXPECT_FLOAT_EQ(CStageDebrisPool::LifetimeOfClass(9), 1.0f);
    EXPECT_FLOAT_EQ(CStageDebrisPool::LifetimeOfClass(-1), 1.0f);
    const fixtures::Bytes odd = Record(6, 1, 200, 77);
    const std::uint32_t id = Spawn(odd);
    ASSERT_NE(id, StageDebrisRecord::kFree);
    EXPECT_EQ(m_pool.GetRecord(0).GetMaterialKind(), 0u);
    EXPECT_FLOAT_EQ(m_pool.GetRecord(0).lifetime, 1.0f);
    m_pool.Remove(id);
    EXPECT_EQ(m_pool.CountInUse(), 0u);
    // 16 records at most; ids count on and wrap at 16 bits.
    const fixtures::Bytes one = Record(6, 1, 1, 1);
    for (std::uint32_t i = 0; i < CStageDebrisPool::kRecords; ++i) EXPECT_NE(Spawn(one), StageDebrisRecord::kFree);
    EXPECT_EQ(Spawn(one), StageDebrisRecord::kFree) << "all 16 records in use";
    m_pool.ResetAll();
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        const std::uint32_t got = Spawn(one);
        ASSERT_EQ(got, i);
        m_pool.Remove(got);
        GetBattleCollisionWorld()->Update();
    }
    EXPECT_EQ(Spawn(one), 0u) << "the id after 65,535 is 0";
}

TEST_F(StageDebris, TheAccessorRemovesTheObjectManagersRecordsOfAHandleOnly) {
    ASSERT_TRUE(CStageObjectManager::Create());
    CStageDebrisPool& pool = GetStageObjectManager()->GetDebrisPool();
    const fixtures::Bytes record = Record(4, 3, 2, 3);
    const std::uint32_t before = WorldObjects();
    const std::uint32_t first = pool.SpawnFromModelRecord(record.data(), {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, 50);
    const std::uint32_t second = pool.SpawnFromModelRecord(record.data(), {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, 50);
    ASSERT_LT(first, StageDebrisRecord::kFree);
    ASSERT_LT(second, StageDebrisRecord::kFree);
    ASSERT_EQ(WorldObjects(), before + 6u);
    for (const std::int32_t none : {-1, 0x10000, 0x7FFFFFFF}) RemoveStageCollisionBody(none);
    EXPECT_EQ(pool.CountInUse(), 2u) << "handles from 0x10000 name no record";
    RemoveStageCollisionBody(static_cast<std::int32_t>(first));
    EXPECT_EQ(pool.CountInUse(), 1u);
    EXPECT_EQ(WorldObjects(), before + 3u) << "the first record's bodies were queued for removal";
    CStageObjectManager::Destroy();
    RemoveStageCollisionBody(static_cast<std::int32_t>(second));
}

// The pieces of a scattering go into the view where their bodies lie (the body's rotation,
// its centre less the piece's own, turned) and, within the shadow range, into the view's
// casters with the broken model's shadow class and their world boxes: a scattering behind
// the eye casts and is not drawn, one of a model that casts nothing is drawn and does not
// cast.
TEST_F(StageDebris, APiecesBodyPlacesItsDrawAndItCastsAsTheModelItBrokeFrom) {
    ASSERT_TRUE(CGimmickManager::Create());
    ASSERT_TRUE(CreateStageEnvSystem());
    ASSERT_TRUE(CStageObjectManager::Create());
    CStageObjectManager& manager = *GetStageObjectManager();
    fixtures::StageObjectFile file;
    fixtures::StageObjectModel far;
    far.models[0] = 1;
    far.boxMin = {-10.0f, 0.0f, -10.0f};
    far.boxMax = {10.0f, 20.0f, 10.0f};
    file.models = {far};
    file.types = {{0, 1, -1, 0, 0, 0}};
    fixtures::StageObjectPlacement away;
    away.type = 0;
    away.position = {0.0f, 0.0f, -90000.0f};
    file.placements = {away};
    const fixtures::Bytes bytes = fixtures::WriteStageObjectContainer(file, {});
    ASSERT_TRUE(manager.LoadContainer(bytes.data(), bytes.size(), 0));
    CStageDebrisPool& pool = manager.GetDebrisPool();
    const fixtures::Bytes casting = Record(4, 3, 7, 3, 7), plain = Record(4, 3, 7, 3, 0);
    const Quaternion still{0, 0, 0, 1};
    ASSERT_LT(pool.SpawnFromModelRecord(casting.data(), {100, 200, 300, 1}, still, {}, {100, 200, 300, 1}, 80),
              StageDebrisRecord::kFree);
    ASSERT_LT(pool.SpawnFromModelRecord(casting.data(), {0, 200, -3000, 1}, still, {}, {0, 200, -3000, 1}, 80),
              StageDebrisRecord::kFree);
    ASSERT_LT(pool.SpawnFromModelRecord(plain.data(), {-100, 200, 300, 1}, still, {}, {-100, 200, 300, 1}, 80),
              StageDebrisRecord::kFree);
    fzgl::CCamera camera;
    camera.Set({0, 200, -1000, 1}, {0, 200, 1000, 1}, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 200000.0f, 16.0f / 9.0f, 0);
    camera.Update(true, true);
    std::vector<CStageObjectManager::SViewDraw> draws(64);
    auto casters = std::make_unique<CStageObjectManager::SViewCasters>();
    ASSERT_EQ(manager.RecordView(0, camera.eye, camera.viewProjection, draws.data(), 64, -1, casters.get()), 6u)
        << "the pieces ahead, casting or not";
    const float xs[2] = {100.0f, -100.0f};
    for (std::uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].object, CStageObjectManager::kDebrisPiece);
        EXPECT_EQ(draws[i].model, 4 + static_cast<std::int32_t>(i % 3));
        EXPECT_NEAR(draws[i].world.m[3][0], xs[i / 3], 0.01f);
        EXPECT_NEAR(draws[i].world.m[3][1], 200.0f, 0.01f);
        EXPECT_NEAR(draws[i].world.m[3][2], 300.0f, 0.01f);
        EXPECT_FLOAT_EQ(draws[i].world.m[0][0], 1.0f) << "unturned";
    }
    ASSERT_EQ(casters->count, 6u) << "the casting pieces ahead and behind the eye";
    const float zs[2] = {300.0f, -3000.0f};
    for (std::uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(casters->draws[i].object, CStageObjectManager::kDebrisPiece);
        EXPECT_EQ(casters->shadowClass[i], 7);
        EXPECT_NEAR(casters->draws[i].world.m[3][2], zs[i / 3], 0.01f);
        EXPECT_LT(casters->boxMin[i].z, zs[i / 3] + 0.01f);
        EXPECT_GT(casters->boxMax[i].z, casters->boxMin[i].z) << "the piece's model box at its place";
        EXPECT_GT(casters->boxMax[i].y, 200.0f - 0.01f);
    }
    EXPECT_EQ(manager.GetDrawCount(), 12u) << "six draws and six casters";
    CStageObjectManager::Destroy();
    DestroyStageEnvSystem();
    CGimmickManager::Destroy();
}

} // namespace
