#pragma once
// Stage 0's generated ground for a test, as the battle loads it: the area package (cells,
// fine grids, model bits), the terrain's heights under it, the collision file, and the
// placements and gimmicks (the harbour's ships among them) in a fresh object manager and
// gimmick manager, their hulls in the battle collision world. Set up and taken down by
// the test's fixture around the system heap; the ship gimmicks' creators registered.
#include "engine/core/SafeMemoryAllocator.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageQueries.h"
#include "game/stage/StageResourceManager.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tools/datagen/StageAreas.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class GeneratedStage0World {
public:
    // Each step fails the calling test on its own; IsLoaded tells the fixture.
    void Load() {
        ASSERT_TRUE(m_scope.IsReady());
        CStageResourceManager::Create();
        ASSERT_TRUE(GetStageResourceManager()->Initialize());
        m_collision = datagen::BuildStageCollisionFile(0);
        ASSERT_TRUE(GetStageResourceManager()->ParseCollisionFile(m_collision.data(), static_cast<std::uint32_t>(m_collision.size())));
        RegisterShipGimmicks();
        // The stage's area: its model bits say where a ground ray may meet a deck.
        m_areaHeap.Initialize(m_areaMemory.data(), m_areaMemory.size(), 4, 4, 20);
        CStageAreaData* area = CreateStageAreaData();
        ASSERT_TRUE(area != nullptr && area->Setup(&m_areaHeap));
        std::vector<std::uint8_t> package;
        std::string error;
        ASSERT_TRUE(datagen::BuildStageArea(OVT_DATAGEN_SOURCES, 0, &package, error)) << error;
        ASSERT_TRUE(area->LoadPackage(0, package.data(), package.size()));
        ASSERT_TRUE(datagen::BuildStageTerrainHeights(OVT_DATAGEN_SOURCES, 0, &m_heights, error)) << error;
        // The terrain's samples stand for its heightfield under the grids.
        StageAreaGrids* grids = area->GetGrids();
        grids->terrain = m_heights.heights.data();
        grids->terrainX = m_heights.side + 1;
        grids->terrainZ = m_heights.side + 1;
        grids->terrainCell = m_heights.cell;
        SetStageAreaGrids(grids);
        // The zones, as the stage system installs them for the AI.
        SetStageZones(&GetStageZoneQueries());
        ASSERT_TRUE(CStageObjectManager::Create());
        ASSERT_TRUE(CGimmickManager::Create());
        (void)CGimmickManager::Instance()->Initialize();
        m_objects = fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(0, m_heights),
                                                        datagen::StageGimmickData(0, &m_heights));
        ASSERT_TRUE(CStageObjectManager::Get()->LoadContainer(m_objects.data(), m_objects.size(), 0));
        // The hulls stay in the collision world wherever the view is.
        CStageObjectManager::Get()->StreamPass(nullptr, 0);
        CGimmickManager::Instance()->StartAll();
        Step();
        m_loaded = true;
    }
    void Unload() {
        if (CStageObjectManager::Get() != nullptr) CStageObjectManager::Get()->Unload();
        CGimmickManager::Destroy();
        CStageObjectManager::Destroy();
        SetStageAreaGrids(nullptr);
        SetStageZones(nullptr);
        DestroyStageAreaData();
        CStageResourceManager::Destroy();
        ClearGimmickCreators();
        m_loaded = false;
    }
    bool IsLoaded() const { return m_loaded; }
    // The stage's step as the battle runs it: the gimmicks, then the collision world.
    static void Step(float seconds = 1.0f / 60.0f) {
        CGimmickManager::Instance()->Update(seconds);
        GetBattleCollisionWorld()->Update();
    }
    static CGimmickBasic* OfType(std::int32_t type) {
        for (std::uint32_t i = 0; i < CGimmickManager::kGimmicks; ++i)
            if (CGimmickBasic* g = CGimmickManager::Instance()->GetGimmick(i); g != nullptr && g->type == type) return g;
        return nullptr;
    }

private:
    BattleCollisionScope m_scope;
    std::vector<std::uint8_t> m_areaMemory = std::vector<std::uint8_t>(8u << 20);
    fzgl::CSafeMemoryAllocator m_areaHeap;
    fixtures::Bytes m_collision, m_objects;
    datagen::StageTerrainHeights m_heights;
    bool m_loaded = false;
};
