// The program's exhibition services: every entry is there, and the loader entries
// reach the actor resource loader's weapon infos and unit types.
#include "game/action/model/RscLoader.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/app/exhibition/ExhibitionServices.h"
#include "game/battle/UnitTypes.h"
#include "game/data/UnitType.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(ExhibitionHost, EveryServiceIsFilled) {
    const SExhibitionServices& services = GetAppExhibitionServices();
    // The table is a run of function pointers: none of them may be null.
    static_assert(sizeof(SExhibitionServices) % sizeof(void (*)()) == 0);
    void (*entries[sizeof(SExhibitionServices) / sizeof(void (*)())])();
    std::memcpy(entries, &services, sizeof(services));
    for (std::size_t i = 0; i < sizeof(entries) / sizeof(entries[0]); ++i) EXPECT_NE(entries[i], nullptr) << i;
}

TEST(ExhibitionHost, TheLoaderEntriesReachWeaponInfosAndUnitTypes) {
    constexpr std::size_t kHeapSize = 8u << 20;
    void* heap = std::aligned_alloc(64, kHeapSize);
    ASSERT_TRUE(SystemHeap::Instance().Initialize(heap, kHeapSize));
    const SExhibitionServices& s = GetAppExhibitionServices();
    {
        CVeskRscLoader loader;
        // No loader: nothing is busy, loaded or asked for.
        EXPECT_FALSE(s.isLoaderBusy());
        EXPECT_FALSE(s.isModelLoaded(3));
        SetRscLoader(&loader);
        loader.Init(1, nullptr);
        s.requestModel(3);
        s.requestModel(3);
        EXPECT_EQ(loader.CountWeaponInfos(), 1u);
        EXPECT_EQ(loader.GetQueuedCount(), 1u);
        s.cancelLoaderRequests();
        EXPECT_EQ(loader.GetState(), 3); // the queued load goes to the next job
        EXPECT_TRUE(s.isLoaderBusy());
        EXPECT_FALSE(s.isModelLoaded(3));
        const SExhibitionKey unknown{4, CUnitKey::kFamilyMember, 0xFF};
        EXPECT_FALSE(s.hasUnitType(unknown));
        EXPECT_EQ(s.getPairedEquipment(unknown, 0), -1);
        EXPECT_EQ(s.requestUnitTypeResources(unknown), 0);
        // A member is made only by a manager with a factory; one without records is not,
        // and its key is not kept, so a later showcase asks again.
        EXPECT_FALSE(s.addUnitType(unknown));
        CUnitTypeManager::Create();
        CUnitTypeManager* types = CUnitTypeManager::GetInstance();
        ASSERT_NE(types, nullptr);
        types->SetFactory(&GetBattleUnitTypeFactory());
        EXPECT_FALSE(s.addUnitType(unknown));
        EXPECT_FALSE(types->WasRequested(CUnitKey::Make(4, CUnitKey::kFamilyMember, 0xFF)));
        CUnitTypeManager::Destroy();
        loader.Term();
        SetRscLoader(nullptr);
    }
    SystemHeap::Reset();
    std::free(heap);
}

// The two-view camera of the new adventure's twins: distance 350 at every zoom; side
// offset -30 near and -60 far, height 140 near and 90 far, linear between.
TEST(ExhibitionHost, TheTwoViewCameraValuesFollowTheZoom) {
    const SExhibitionServices& s = GetAppExhibitionServices();
    const struct {
        float zoom, distance, offset, height;
    } cases[] = {{0.0f, 350.0f, -30.0f, 140.0f}, {0.5f, 350.0f, -45.0f, 115.0f}, {1.0f, 350.0f, -60.0f, 90.0f}};
    for (const auto& c : cases) {
        float distance = 0, offset = 0, height = 0;
        s.getTwoViewCameraValues(c.zoom, &distance, &offset, &height);
        EXPECT_FLOAT_EQ(distance, c.distance) << c.zoom;
        EXPECT_FLOAT_EQ(offset, c.offset) << c.zoom;
        EXPECT_FLOAT_EQ(height, c.height) << c.zoom;
    }
}

} // namespace
