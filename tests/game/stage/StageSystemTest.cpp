// The stage lifecycle over a real archive: creation makes the singletons that exist
// and installs the stage's answers, a load reads the stage's area package (a missing
// one fails at the area data and leaves nothing loaded), the actors' and the AI's
// questions are answered from it, and destruction takes everything down.
#include "game/action/core/ActionStage.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageMarkerList.h"
#include "game/stage/StageAccessors.h"
#include "game/stage/StageObjectManager.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/battle/Battle.h"
#include "game/stage/StagePatternMap.h"
#include "game/stage/StageQueries.h"
#include "game/stage/StageResourceManager.h"
#include "game/stage/StageSystem.h"
#include "game/stage/StageTexturePool.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/CofWriter.h"
#include "tools/fixtures/EnvParamSetWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/fixtures/StageAreaWriter.h"
#include "tests/game/stage/BattleMarkerPoints.h"
#include "tests/game/stage/StageNullDevice.h"
#include "tests/game/stage/StageTerrainPackage.h"
#include "engine/core/Resource.h"
#include "engine/physics/CollisionContext.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/graphics/ContextParams.h"
#include "engine/graphics/GraphicsDevice.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::vector<std::int32_t> g_reads;
void RecordStageRead(std::int32_t id) { g_reads.push_back(id); }

class StageSystemTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        // Stage 2's package (entry 208): 10 x 10 cells of open ground in a ring of void,
        // one zone, the occluder file of one quad.
        auto w = std::make_unique<fixtures::StageAreaWriter>();
        w->Size(10, 10);
        fixtures::StageAreaWriter::SCell voidCell;
        voidCell.kindA = 14;
        voidCell.wallCodes = 0x11;
        w->Cells(0, 0, 9, 9, voidCell);
        w->Cells(1, 1, 8, 8, fixtures::StageAreaWriter::SCell{});
        w->Zone(0, 1, 2, true, 1).ZoneCell(0, 0, 2, 2).ZoneCell(0, 1, 6, 2);
        w->Heights(0, 0, 255, 255, 0);
        fixtures::CofFile occluders;
        const float q[4][3] = {{1000, 500, 2000}, {1000, 0, 2000}, {2000, 0, 2000}, {2000, 500, 2000}};
        occluders.quads.push_back(fixtures::MakeCofQuad(q[0], q[1], q[2], q[3]));
        w->Occluders(fixtures::WriteCof(occluders));
        fixtures::LinkDataWriter archive;
        archive.SetRaw(208, w->Build());
        // The other environment: one cell, its first set an ambient of 0.7.
        auto other = std::make_unique<fixtures::StageAreaWriter>();
        other->Size(1, 1).ParamSet(0, fixtures::EnvParamSetWriter().Ambient(0.7f, 0.2f, 0.3f).Build());
        fixtures::PackedContainerWriter otherPackage(0);
        otherPackage.Add(other->AreaFile()).Add(fixtures::Bytes{});
        archive.SetRaw(172, otherPackage.Build());
        // Stage 2's terrain package: without a device only its items' presence is read.
        archive.SetRaw(448, fixtures::StageTerrainPackage());
        // The common shader set: 37 empty libraries (their slots build nothing).
        fixtures::PackedContainerWriter common(0);
        for (int i = 0; i < 37; ++i) common.Add(fixtures::Bytes{});
        archive.SetRaw(203, common.Build());
        // Stage 2's collision file and model package (the camp's, made for stage 2).
        archive.SetRaw(388, datagen::BuildStageCollisionFile(52));
        archive.SetRaw(328, datagen::BuildStageModelPackage(52));
        archive.SetRaw(568, datagen::BuildStageTexturePool(52));
        // Stage 2's object container: the camp's layout on a flat ground.
        datagen::StageTerrainHeights flat;
        flat.side = 1;
        flat.cell = 64000.0f;
        flat.heights.assign(4, 0.0f);
        archive.SetRaw(268, fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(52, flat), datagen::StageGimmickData(52)));
        m_device = std::make_unique<StageNullDevice>();
        ASSERT_NE(m_device->gfx, nullptr);
        m_context = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 512, true);
        WriteArchive(archive);
        ASSERT_TRUE(OpenDataArchive());
        g_reads.clear();
        SetArchiveReadObserver(&RecordStageRead);
    }
    void TearDown() override {
        SetArchiveReadObserver(nullptr);
        DestroyStageSystem();
        if (m_context != nullptr) fzgl::ReleaseRefLocked(m_context);
        m_device.reset();
        ArchiveFixture::TearDown();
    }
    std::unique_ptr<StageNullDevice> m_device;
    fzgl::CCollisionContext* m_context = nullptr;
};

TEST_F(StageSystemTest, CreateLoadAnswerUnloadAndDestroyInOrder) {
    CreateStageSystem();
    ASSERT_NE(GetStageAreaData(), nullptr);
    EXPECT_NE(GetStageEnvSystem(), nullptr);
    EXPECT_NE(CStageManager::GetInstance(), nullptr);
    ASSERT_NE(CStageMarkerList::Get(), nullptr);
    EXPECT_TRUE(CStageMarkerList::Get()->HasBlock());
    ASSERT_TRUE(LoadStage(2));
    // The area package, the common shaders, the terrain package, the collision file and
    // the model package, the objects and their pool images, then the other environment at
    // the load's end.
    EXPECT_EQ(g_reads, std::vector<std::int32_t>({208, 203, 448, 388, 328, 268, 568, 172}));
    ASSERT_NE(GetStageResourceManager(), nullptr);
    EXPECT_EQ(GetStageResourceManager()->GetCollisionCount(), 3u);
    EXPECT_EQ(GetStageResourceManager()->GetGroupModelCount(0), datagen::StageGroupModels(52).size());
    // Every object of a group-0 model holds a pool slot of its own; the others none.
    const CStageObjectManager* objects = GetStageObjectManager();
    const CStageTexturePool* pool = GetStageResourceManager()->GetTexturePool();
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(pool, nullptr);
    std::uint32_t withImage = 0;
    std::vector<const fzgl::CDX11TexContext*> given;
    for (std::uint32_t i = 0; i < objects->GetObjectCount(); ++i) {
        const SStageObject& object = *objects->GetObject(i);
        EXPECT_EQ(object.poolTextureIndex, object.modelIndices[0]);
        if (object.poolTextureIndex < 0) {
            EXPECT_EQ(object.poolTexture, nullptr) << i;
            continue;
        }
        ++withImage;
        EXPECT_NE(object.poolTexture, nullptr) << i;
        EXPECT_NE(object.poolTexture, pool->GetDefaultTexture()) << i;
        given.push_back(object.poolTexture);
    }
    EXPECT_GT(withImage, 3u);
    std::sort(given.begin(), given.end());
    EXPECT_EQ(std::unique(given.begin(), given.end()), given.end()) << "a slot for each placed model";
    EXPECT_EQ(pool->CountSlotsInUse(), withImage);
    EXPECT_EQ(objects->CountPoolTextures(), withImage);
    EXPECT_TRUE(GetStageAreaData()->IsLoaded());
    EXPECT_EQ(GetStageAreaGrids(), GetStageAreaData()->GetGrids()) << "the AI reads the loaded grids";
    // The pattern spans 500 units a cell of the area's larger side.
    ASSERT_NE(GetStagePatternMap(), nullptr);
    EXPECT_EQ(GetStagePatternMap()->width, 5000.0f);
    EXPECT_EQ(GetStagePatternMap()->depth, 5000.0f);
    // The actors' stage answers from the area data: void outside the ring, a wall at
    // its inner border (x = 500), the zone between areas 1 and 2.
    const IActionStage& stage = GetActionStage();
    EXPECT_TRUE(stage.IsAreaKind14({250, 0, 2500, 1}));
    EXPECT_FALSE(stage.IsAreaKind14({2500, 0, 2500, 1}));
    Vector4 hit{}, normal{};
    ASSERT_TRUE(stage.StageCollisionSweep({1000, 0, 2500, 1}, {300, 0, 2500, 1}, 30, &hit, &normal));
    EXPECT_GE(hit.x, 530.0f - 1e-3f);
    EXPECT_EQ(normal.x, 1.0f);
    EXPECT_TRUE(HasZoneBetween(2, 1, 1, false));
    Vector4 point{};
    ASSERT_TRUE(GetZonePoint(0, 0, 2, &point, nullptr, nullptr, nullptr));
    EXPECT_EQ(point.x, 3250.0f);
    EXPECT_EQ(stage.GetGroundHeightWithModels({2500, 0, 2500, 1}), 0.0f) << "the cells' base height is their roof";
    // A stage without a package fails at the area data; nothing stays loaded.
    EXPECT_FALSE(LoadStage(3));
    EXPECT_FALSE(GetStageAreaData()->IsLoaded());
    EXPECT_EQ(GetGroundHeight({2500, 0, 2500, 1}, nullptr, nullptr), 0.0f);
    UnloadStage();
    DestroyStageSystem();
    EXPECT_EQ(GetStageAreaData(), nullptr);
    EXPECT_EQ(GetStageEnvSystem(), nullptr);
    EXPECT_EQ(CStageManager::GetInstance(), nullptr);
    EXPECT_EQ(CStageMarkerList::Get(), nullptr);
    EXPECT_EQ(GetStagePatternMap(), nullptr) << "the stage manager's term frees the pattern";
    EXPECT_EQ(GetStageAreaGrids(), nullptr);
    EXPECT_TRUE(GetActionStage().IsAreaKind14({2500, 0, 2500, 1})) << "the neutral stage again";
}

TEST_F(StageSystemTest, TheLoadActivatesTheBattlesPresentMarkerPoints) {
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    ASSERT_TRUE(LoadBattleMarkerPoints(*battle, {{4, 0, 0, 1500}, {1, 0, 80, 0}}));
    CreateStageSystem();
    EXPECT_EQ(CStageMarkerList::GetCount(), 0) << "nothing before the load";
    ASSERT_TRUE(LoadStage(2));
    EXPECT_EQ(CStageMarkerList::GetCount(), 1);
    EXPECT_EQ(CStageMarkerList::GetIndex(0), 4);
    UnloadStage();
    DestroyStageSystem();
    CBattle::SetInstance(nullptr);
}

// A unit on a stage object stands on the object's ground kind (its definition's byte
// 494 below 16), not on the area cell's under it; 16 and above, no object, or one past
// the list, leave the cell's.
TEST_F(StageSystemTest, TheGroundKindOfAStageObjectOverridesTheCells) {
    CreateStageSystem();
    ASSERT_TRUE(LoadStage(2));
    const CStageObjectManager* objects = GetStageObjectManager();
    ASSERT_NE(objects, nullptr);
    ASSERT_GT(objects->GetObjectCount(), 0u);
    const SStageObject& object = *objects->GetObject(0);
    const std::int32_t cell = GetGroundKind(object.position, -1, false);
    // The record as the stage's file gives it, its ground byte written in place.
    auto* ground = const_cast<std::uint8_t*>(&object.definition[494]);
    const std::uint8_t stored = *ground;
    const std::uint8_t own = cell == 5 ? 6 : 5;
    *ground = own;
    EXPECT_EQ(GetGroundKind(object.position, 0, false), own);
    EXPECT_EQ(GetGroundKind(object.position, -1, false), cell);
    EXPECT_EQ(GetGroundKind(object.position, static_cast<std::int32_t>(objects->GetObjectCount()), false), cell);
    EXPECT_EQ(GetGroundKind(object.position, 0, true), 9);
    *ground = 16;
    EXPECT_EQ(GetGroundKind(object.position, 0, false), cell);
    *ground = stored;
    UnloadStage();
    DestroyStageSystem();
}

TEST_F(StageSystemTest, ObjectAccessorsOfTheLoadedStageAndTheirNeutralAnswers) {
    CreateStageSystem();
    ASSERT_TRUE(LoadStage(2));
    const CStageObjectManager* objects = GetStageObjectManager();
    ASSERT_NE(objects, nullptr);
    ASSERT_GT(objects->GetObjectCount(), 0u);
    const SStageObject& first = *objects->GetObject(0);
    const std::int32_t kind = static_cast<std::int8_t>(first.definition[489]);
    EXPECT_TRUE(IsStageModelKind(0, kind));
    EXPECT_FALSE(IsStageModelKind(0, kind == 0 ? 1 : 0));
    // The level: the draw distance of the class (0, 4000, 6000 ... 128000) against
    // the entries 0.4 and 0.7 of the table.
    const float c = objects->GetDistance(static_cast<std::uint32_t>(first.DistanceClass() > 9 ? 9 : first.DistanceClass()));
    ASSERT_GT(c, 0.0f);
    EXPECT_EQ(GetStageModelLevel(0, first.diagonal * 0.5f + 0.5f * c, 0.0f), 2);
    EXPECT_EQ(GetStageModelLevel(0, first.diagonal * 0.5f + 0.5f * c, 0.2f * c), 0) << "the offset lowers it";
    EXPECT_EQ(GetModelRecordCount(), static_cast<std::int32_t>(objects->GetObjectData().GetModelCount()));
    Matrix44 m{};
    GetStageModelMatrix(&m, 0);
    EXPECT_EQ(m.m[3][0], first.worldMatrix.m[3][0]);
    // Indices outside the records: neutral values, nothing written.
    const std::int32_t past = static_cast<std::int32_t>(objects->GetObjectCount());
    const std::int32_t records = GetModelRecordCount();
    EXPECT_FALSE(IsStageModelKind(past, 0));
    EXPECT_FALSE(HasStageModelByte492(-1));
    EXPECT_EQ(GetStageModelLevel(past, 1.0e6f, 0.0f), 0);
    EXPECT_EQ(GetModelGimmickType(past), -1);
    EXPECT_EQ(GetModelEffectId(records, 0), -1);
    EXPECT_EQ(GetModelEffectId(0, 8), -1);
    std::int32_t firstPoint = 77, count = 77;
    GetModelEffectPointRange(records, &firstPoint, &count);
    EXPECT_EQ(firstPoint, 77);
    EXPECT_EQ(GetObjectGroupScriptValue(static_cast<std::int32_t>(objects->GetGroupCount())), 0xFFFFFFFFu);
    EXPECT_EQ(GetObjectGroupGimmickMaxHp(-3), 0.0f);
    EXPECT_FALSE(IsStageEffectIdUsed(256));
    EXPECT_FALSE(IsStageEffectIdUsed(-1));
    // While the world is inactive the kind tests answer as without a stage.
    SetNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    EXPECT_TRUE(IsStageModelKind(past, 0));
    EXPECT_FALSE(IsStageModelKind(0, 3));
    EXPECT_TRUE(HasStageModelByte490(past));
    EXPECT_FALSE(HasStageModelByte501(0));
    EXPECT_EQ(GetModelRecordCount(), 0);
    ClearNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    UnloadStage();
    DestroyStageSystem();
}

TEST_F(StageSystemTest, ModelResourcesTextureSetsAndBodiesOfTheLoadedStage) {
    CreateStageSystem();
    ASSERT_TRUE(LoadStage(2));
    CStageObjectManager* objects = GetStageObjectManager();
    const CStageResourceManager* resources = GetStageResourceManager();
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(resources, nullptr);
    // The first object with a model in group 0, and one of its slots that names none.
    std::int32_t object = -1;
    for (std::uint32_t k = 0; k < objects->GetObjectCount() && object < 0; ++k)
        if (objects->GetObject(k)->modelIndices[0] >= 0) object = static_cast<std::int32_t>(k);
    ASSERT_GE(object, 0);
    SStageObject& o = *objects->GetObject(static_cast<std::uint32_t>(object));
    const StageModelEntry* model = resources->GetGroupModel(0, o.modelIndices[0]);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(GetStageModelResource(object, 0), model);
    std::int32_t index = 77;
    EXPECT_TRUE(HasStageModelResource(object, &index, 0));
    EXPECT_EQ(index, 0);
    const std::int16_t second = o.modelIndices[1];
    o.modelIndices[1] = -1;
    EXPECT_EQ(GetStageModelResource(object, 1), nullptr) << "a slot that names no model";
    index = 77;
    EXPECT_FALSE(HasStageModelResource(object, &index, 1));
    EXPECT_EQ(index, 77);
    o.modelIndices[1] = second;
    const std::int16_t kept = o.modelIndices[0];
    o.modelIndices[0] = static_cast<std::int16_t>(resources->GetGroupModelCount(0));
    EXPECT_EQ(GetStageModelResource(object, 0), nullptr) << "an index past the group";
    o.modelIndices[0] = kept;
    for (const std::int32_t i : {-1, 4}) EXPECT_EQ(GetStageModelResource(object, i), nullptr) << "slot " << i;
    EXPECT_EQ(GetStageModelResource(static_cast<std::int32_t>(objects->GetObjectCount()), 0), nullptr);
    o.flags |= SStageObject::kNoModel;
    EXPECT_FALSE(HasStageModelResource(object, &index, 0)) << "an object flagged as having no model";
    EXPECT_EQ(GetStageModelResource(object, 0), model) << "the resource itself still answers";
    o.flags &= ~SStageObject::kNoModel;
    // The resources read no texture-animation sets: none for any variant.
    for (const std::int32_t variant : {-1, 0, 3, 4}) EXPECT_EQ(GetStageModelTextureSetFor(object, variant), nullptr);
    EXPECT_EQ(GetStageModelTextureSet(object), nullptr);
    // The camp's package carries the shared list its tents draw; every object reaches the
    // same one, an index outside the records none.
    ASSERT_NE(resources->GetSharedTextures(), nullptr);
    EXPECT_EQ(GetStageSharedTexture(object), resources->GetSharedTextures());
    EXPECT_EQ(GetStageSharedTexture(-1), nullptr);
    EXPECT_EQ(GetStageSharedTexture(static_cast<std::int32_t>(objects->GetObjectCount())), nullptr);
    const std::int16_t tent = datagen::StageGroupModelIndex(52, "tent");
    ASSERT_GE(tent, 0);
    EXPECT_TRUE(resources->GetGroupModel(0, tent)->TestFlagBit1()) << "the tent's canvas is a kind-17 material";
    EXPECT_FALSE(resources->GetGroupModel(0, datagen::StageGroupModelIndex(52, "fence"))->TestFlagBit1());
    // Break-pool bodies: no shape description, or none the pool can build, gives no record.
    const std::uint8_t shape[280] = {}, record[16] = {};
    EXPECT_EQ(AddStageCollisionBody(nullptr, {0, 0, 0, 1}, {0, 0, 0, 0}, 0, record, 1, 2), 0x10000);
    EXPECT_EQ(AddStageCollisionBody(shape, {0, 0, 0, 1}, {0, 0, 0, 0}, 0, record, 1, 2), 0x10000);
    RemoveStageCollisionBody(0x10000);
    EXPECT_EQ(objects->GetDebrisPool().CountInUse(), 0u);
    UnloadStage();
    DestroyStageSystem();
    EXPECT_EQ(GetStageModelResource(object, 0), nullptr) << "without the singletons";
    EXPECT_FALSE(HasStageModelResource(object, &index, 0));
    EXPECT_EQ(GetStageModelTextureSet(object), nullptr);
    EXPECT_EQ(AddStageCollisionBody(shape, {0, 0, 0, 1}, {0, 0, 0, 0}, 0, record, 1, 2), 0x10000);
    RemoveStageCollisionBody(1);
    CollectStageModelLists(0, 0, 0);
}

TEST_F(StageSystemTest, GroundAndCellQueriesOfTheLoadedStage) {
    CreateStageSystem();
    ASSERT_TRUE(LoadStage(2));
    // The extent is the grid's, both ends inclusive.
    EXPECT_TRUE(IsInsideStage({5000, 0, 5000, 1}));
    EXPECT_FALSE(IsInsideStage({5000.5f, 0, 10, 1}));
    // Over the void: no ground and an up normal, whatever lies there.
    Vector4 normal{9, 9, 9, 9};
    std::int32_t object = 7;
    EXPECT_EQ(GetGroundHeight({100, 500, 100, 1}, &normal, &object), 0.0f);
    EXPECT_EQ(normal.y, 1.0f);
    EXPECT_EQ(object, 7) << "not written over the void";
    EXPECT_TRUE(IsAreaKind14({100, 0, 100, 1}));
    EXPECT_TRUE(IsAreaKind12({6000, 0, 100, 1})) << "outside the stage";
    // The cell height grid: the interpolated value at a cell's centre is its own.
    StageAreaGrids& grids = *GetStageAreaData()->GetGrids();
    grids.heights[4 * 256 + 4] = 800;
    grids.heights[4 * 256 + 5] = 400;
    grids.heights[5 * 256 + 4] = 800; // level along z: only x weighs
    grids.links[4 * 256 + 4] = 0xFF;
    grids.links[4 * 256 + 5] = 0xFF;
    EXPECT_EQ(GetAreaCellValueInterpolated({1125, 0, 1125, 1}), 800.0f);
    EXPECT_EQ(GetAreaCellValueInterpolated({1187.5f, 0, 1125, 1}), 700.0f) << "a quarter of the way to the neighbour";
    EXPECT_FALSE(AreAreaCellsLinkedAt(4, 4, 6, 4)) << "two columns apart";
    grids.heights[65535] = 123;
    EXPECT_EQ(GetAreaCellValue({-10, 0, 0, 1}), 123) << "a negative x reads the last entry";
    EXPECT_EQ(GetAreaCellValueAt(256, 3), grids.heights[4 * 256]) << "a column past the width reads the next row";
}

TEST_F(StageSystemTest, TheLoadReadsTheOtherEnvironmentsFirstSet) {
    CreateStageSystem();
    ASSERT_TRUE(LoadStage(2));
    CStageEnvSystem* env = GetStageEnvSystem();
    ASSERT_NE(env, nullptr);
    EXPECT_NE(std::find(g_reads.begin(), g_reads.end(), 172), g_reads.end());
    env->SetOther(0, 1, true);
    EXPECT_NEAR(env->GetViewRecord(0).env.F(SStageEnvParam::kAmbient), 0.7f, 1e-6f);
    // The stage's start takes preset 0's row: time 0 in clear weather.
    StartStage();
    EXPECT_EQ(env->GetTimeWeatherRow(), 0);
}

} // namespace
