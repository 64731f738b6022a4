#pragma once
// Stage 0's generated placements and gimmick data, loaded on a flat ground into a fresh
// object manager and gimmick manager with the creators the test registered.
#include "game/stage/GimmickManager.h"
#include "game/stage/StageObjectManager.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <cstdint>
#include <vector>

inline bool LoadGeneratedStage0Objects() {
    if (!CStageObjectManager::Create()) return false;
    CGimmickManager::Create();
    if (CGimmickManager::Instance() == nullptr) return false;
    (void)CGimmickManager::Instance()->Initialize();
    datagen::StageTerrainHeights flat;
    flat.side = 1;
    flat.cell = 64000.0f;
    flat.heights.assign(4, 0.0f);
    const std::vector<std::uint8_t> bytes =
        fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(0, flat), datagen::StageGimmickData(0));
    return CStageObjectManager::Get()->LoadContainer(bytes.data(), bytes.size(), 0);
}
