// The ocean object: the visible water rectangle and its counted texture references.
#include "engine/graphics/TextureBinding.h"
#include "engine/graphics/TextureContext.h"
#include "tests/engine/environment/OceanFixture.h"

using namespace fzgl;
using oceantest::OceanTest;

TEST_F(OceanTest, VisibleRectangleOfACameraLookingDownIsTheSquareUnderIt) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    S_WATER_RECT rect{};
    // A 90-degree view from 100 above sees 100 to each side.
    ASSERT_TRUE(ocean->GetVisibleWaterRect(&rect, DownCamera(100.0f)));
    EXPECT_NEAR(rect.minX, -100.0f, 0.01f);
    EXPECT_NEAR(rect.minZ, -100.0f, 0.01f);
    EXPECT_NEAR(rect.maxX, 100.0f, 0.01f);
    EXPECT_NEAR(rect.maxZ, 100.0f, 0.01f);
    // Reversed depth swaps the near and far corners only: the same rectangle.
    S_WATER_RECT reversedRect{};
    ASSERT_TRUE(ocean->GetVisibleWaterRect(&reversedRect, DownCamera(100.0f, true)));
    EXPECT_NEAR(reversedRect.minX, -100.0f, 0.01f);
    EXPECT_NEAR(reversedRect.maxZ, 100.0f, 0.01f);
    // The plane follows the water level.
    ocean->m_waterLevel = 50.0f;
    ASSERT_TRUE(ocean->GetVisibleWaterRect(&rect, DownCamera(100.0f)));
    EXPECT_NEAR(rect.maxX, 50.0f, 0.01f);
}

TEST_F(OceanTest, VisibleRectangleIsRefusedWhenTheFrustumMissesThePlane) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    S_WATER_RECT rect{1, 2, 3, 4};
    // Straight up from above the water, and straight down with the far plane short of it.
    const CCamera up = Camera(Vector4{0, 10, 0, 1}, Vector4{0, 100, 0, 1}, Vector4{0, 0, 1, 0});
    const CCamera shortFar = Camera(Vector4{0, 100, 0, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 0, 1, 0}, 1.0f, 50.0f);
    for (const CCamera* camera : {&up, &shortFar}) {
        EXPECT_FALSE(ocean->GetVisibleWaterRect(&rect, *camera));
        EXPECT_EQ(rect.minX, 1.0f);
        EXPECT_EQ(rect.maxZ, 4.0f);
    }
}

TEST_F(OceanTest, ReplacingATextureReferenceByItselfKeepsItAlive) {
    CStatisticalOcean* ocean = MakeOcean();
    ASSERT_NE(ocean, nullptr);
    CDX11TexContext* list = m_graphics->gfx->CreateTexContext(2);
    ASSERT_NE(list, nullptr);
    const std::uint32_t before = list->m_refCount;
    ocean->SetHeightMask(list, 0);
    EXPECT_EQ(list->m_refCount, before + 1);
    // Dropping the old count first would end the list here, with the ocean pointing at it.
    ocean->SetHeightMask(list, 1);
    EXPECT_EQ(list->m_refCount, before + 1);
    EXPECT_EQ(ocean->GetHeightMask().first, list);
    EXPECT_EQ(ocean->GetHeightMask().second, 1);
    S_TEXTURE_BINDING records[2];
    list->BindSlotsToRecords(records, 2);
    ocean->SetHeightMask(list, 1);
    EXPECT_EQ(ocean->GetHeightMaskTexture(), &records[1]);
    // An index outside the list binds nothing.
    for (std::int32_t index : {-1, 2, 7}) {
        ocean->SetHeightMask(list, index);
        EXPECT_EQ(ocean->GetHeightMaskTexture(), nullptr) << index;
    }
    ocean->SetHeightMask(nullptr, -1);
    EXPECT_EQ(list->m_refCount, before);
    ReleaseRefLocked(list);
}
