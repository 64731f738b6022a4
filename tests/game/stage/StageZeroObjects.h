#pragma once
// Stage 0's generated models, collision and placed objects on a flat ground, loaded into
// a new resource manager, gimmick manager and object manager (the caller destroys them);
// the files stay in `files` while the stage holds them. The banner's and the flag's object
// indices, or -1.
#include "game/stage/GimmickManager.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <gtest/gtest.h>

#include <cstdint>

struct SStageZeroFiles {
    fixtures::Bytes package, collision, objects;
};

inline void LoadStageZeroObjects(SStageZeroFiles& files, std::int32_t* banner, std::int32_t* flag = nullptr) {
    *banner = -1;
    if (flag != nullptr) *flag = -1;
    CStageResourceManager::Create();
    ASSERT_TRUE(GetStageResourceManager()->Initialize());
    files.package = datagen::BuildStageModelPackage(0);
    ASSERT_TRUE(GetStageResourceManager()->LoadModelPackageBytes(files.package.data(), files.package.size()));
    files.collision = datagen::BuildStageCollisionFile(0);
    ASSERT_TRUE(GetStageResourceManager()->ParseCollisionFile(files.collision.data(),
                                                               static_cast<std::uint32_t>(files.collision.size())));
    ASSERT_TRUE(CGimmickManager::Create());
    ASSERT_TRUE(CStageObjectManager::Create());
    datagen::StageTerrainHeights flat;
    flat.side = 1;
    flat.cell = 64000.0f;
    flat.heights.assign(4, 0.0f);
    files.objects =
        fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(0, flat), datagen::StageGimmickData(0));
    CStageObjectManager& manager = *GetStageObjectManager();
    ASSERT_TRUE(manager.LoadContainer(files.objects.data(), files.objects.size(), 0));
    const std::int16_t model = datagen::StageGroupModelIndex(0, "bannerframe");
    const std::int16_t pole = datagen::StageGroupModelIndex(0, "flagpole");
    ASSERT_GE(model, 0);
    ASSERT_GE(pole, 0);
    for (std::uint32_t o = 0; o < manager.GetObjectCount(); ++o) {
        if (manager.GetObject(o)->modelIndices[0] == model) *banner = static_cast<std::int32_t>(o);
        if (flag != nullptr && manager.GetObject(o)->modelIndices[0] == pole) *flag = static_cast<std::int32_t>(o);
    }
}
