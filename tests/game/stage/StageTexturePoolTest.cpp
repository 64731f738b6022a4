// The stage texture pool on the null backend with the device's own texture factory:
// 4,800 slots of five sizes, images served into their size or, levels skipped, into a
// smaller one, models served largest first, and the default context for what cannot be
// placed.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureContext.h"
#include "game/stage/StageTexturePool.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/NullGraphics.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sizes are powers of two: (9, 9, 10) describes a 512 x 512 image with its ten levels down to 1 x
// 1. The format is the pool's own, so size, shape and level count alone decide what happens to it.
fixtures::Bytes Bc5Image(std::uint32_t log2Width, std::uint32_t log2Height, std::uint32_t mips) {
    fixtures::G1tFile file;
    file.textures = {fixtures::G1tPlainTexture(CStageTexturePool::kFormat, log2Width, log2Height, mips)};
    file.textures[0].extended = true;
    return fixtures::WriteG1t(file);
}

// 64 x 64 with one level is a size and shape the pool has slots for, so a refusal can only come
// from the format.
fixtures::Bytes Rgba8Image() {
    fixtures::G1tFile file;
    file.textures = {fixtures::G1tPlainTexture(0, 6, 6, 1)};
    file.textures[0].extended = true;
    return fixtures::WriteG1t(file);
}

class StageTexturePoolTest : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        pool = std::make_unique<CStageTexturePool>();
        pool->CreateSlots();
    }
    void TearDown() override {
        // Released here and not with the fixture object, which gtest destroys after TearDown, when
        // the base has already ended its part.
        pool.reset();
        SystemHeapTest::TearDown();
    }
    // Index of the slot whose context this is, -1 for none.
    int SlotOf(const fzgl::CDX11TexContext* context) const {
        // The null check keeps a refused image (null context) from matching a slot whose own
        // context might be null.
        for (std::uint32_t i = 0; i < CStageTexturePool::kSlots; ++i)
            if (context != nullptr && pool->GetSlot(i).context == context) return static_cast<int>(i);
        return -1;
    }
    // Setting inUse is what ends the loop: FindFreeSlot then passes the slot over, until no slot
    // of exactly this size is left.
    void FillSize(std::uint32_t size) {
        while (StageTextureSlot* slot = pool->FindFreeSlot(size)) slot->inUse = 1;
    }

    fixtures::NullGraphics device{256ull << 20};
    std::unique_ptr<CStageTexturePool> pool;
};

TEST_F(StageTexturePoolTest, FiveSizesOfSlotsAndImagesStepDownWhenTheirSizeIsFull) {
    ASSERT_EQ(pool->CountCreatedSlots(), CStageTexturePool::kSlots);
    struct Range {
        std::uint32_t first, size;
    };
    // The probes sit on the borders between sizes: 192 slots of 512, then 512 of 256, 1,024 of
    // 128, 1,024 of 64 and 2,048 of 32, which makes 4,800.
    for (const Range r : {Range{0, 512}, Range{191, 512}, Range{192, 256}, Range{704, 128}, Range{1728, 64},
                          Range{2752, 32}, Range{4799, 32}}) {
        EXPECT_EQ(pool->GetSlot(r.first).size, r.size) << r.first;
        EXPECT_EQ(pool->GetSlot(r.first).texture->m_binding.m_width, r.size) << r.first;
    }
    // The size must match exactly: 16 is not rounded up to a 32 slot, and stepping down from 1024
    // is the work of LoadSlotImage, not of this search.
    EXPECT_EQ(pool->FindFreeSlot(16), nullptr);
    EXPECT_EQ(pool->FindFreeSlot(1024), nullptr);
    const fixtures::Bytes image = Bc5Image(9, 9, 10);
    EXPECT_EQ(SlotOf(pool->LoadSlotImage(image.data(), image.size())), 0);
    FillSize(512);
    EXPECT_EQ(SlotOf(pool->LoadSlotImage(image.data(), image.size())), 192) << "one level skipped";
    FillSize(256);
    FillSize(128);
    FillSize(64);
    // 512 halved four times is 32, so the last six of the ten levels (32 down to 1) fill the slot.
    EXPECT_EQ(SlotOf(pool->LoadSlotImage(image.data(), image.size())), 2752) << "four levels skipped";
    FillSize(32);
    // A single load reports failure as null; putting the default texture in its place is left to
    // LoadBytes.
    EXPECT_EQ(pool->LoadSlotImage(image.data(), image.size()), nullptr) << "every slot taken";
}

TEST_F(StageTexturePoolTest, ImagesWithoutASlotOfTheirShapeAreRefused) {
    const fixtures::Bytes whole = Bc5Image(7, 7, 1);
    struct Case {
        const char* what;
        fixtures::Bytes file;
        int slot;
    };
    // Only leading levels can be dropped: 1024 with two levels still has its 512 one, with a
    // single level nothing is left to use. A 16 image is below the smallest slot and is not
    // enlarged. The cut file lacks its last 100 bytes. The pool starts empty, so the one accepted
    // image gets slot 0.
    const Case cases[] = {
        {"1024 with two levels goes into a 512 slot", Bc5Image(10, 10, 2), 0},
        {"1024 with one level finds none", Bc5Image(10, 10, 1), -1},
        {"16 x 16", Bc5Image(4, 4, 1), -1},
        {"not square", Bc5Image(6, 5, 2), -1},
        {"not two channels", Rgba8Image(), -1},
        {"cut short", fixtures::Bytes(whole.begin(), whole.end() - 100), -1},
        {"no texture", fixtures::Bytes{1, 2, 3}, -1},
    };
    for (const Case& c : cases) {
        fzgl::CDX11TexContext* context = pool->LoadSlotImage(c.file.data(), c.file.size());
        EXPECT_EQ(SlotOf(context), c.slot) << c.what;
    }
}

TEST_F(StageTexturePoolTest, LargerModelsAreServedFirstAndTheRestShowTheDefault) {
    fzgl::S_TEXTURE_BINDING stage{};
    ASSERT_EQ(pool->SetDefaultTexture(&stage), pool->GetDefaultTexture());
    // Compares addresses: the default context refers to the caller's binding itself, not to a
    // copy.
    EXPECT_EQ(pool->GetDefaultTexture()->Slot(0), &stage);
    // Three 512 images and one 64 image; a package of 4,801 items whose last is beyond
    // what the pool reads.
    fixtures::PackedContainerWriter writer(0);
    const fixtures::Bytes big = Bc5Image(9, 9, 10);
    writer.Add(big).Add(big).Add(big).Add(Bc5Image(6, 6, 1));
    // Fills items 4 to 4800 with nothing, which gives users[5] an empty item and users[4] one that
    // is present but out of the pool's reach.
    for (int i = 4; i < 4801; ++i) writer.Add(fixtures::Bytes{});
    fixtures::Bytes package = writer.Build();
    fzgl::CDX11TexContext* kept = pool->GetSlot(4000).context;
    std::vector<StageTexturePoolUser> users(7);
    users[0] = {0, 10.0f, nullptr};
    users[1] = {1, 10.000005f, nullptr}; // equal size: the larger image number first
    users[2] = {2, 30.0f, nullptr};
    users[3] = {-1, 99.0f, kept};        // names no image: keeps what it has
    users[4] = {4800, 50.0f, nullptr};   // past the items the pool reads
    users[5] = {4, 40.0f, nullptr};      // an empty item: nothing to place
    users[6] = {3, 1.0f, nullptr};
    ASSERT_TRUE(pool->LoadBytes(package.data(), package.size(), users.data(), static_cast<std::uint32_t>(users.size())));
    // By falling size the order is 50 (out of reach), 40 (empty), 30, the two of about 10, then 1.
    // The failed requests use up no slot, so image 2 still gets slot 0.
    EXPECT_EQ(SlotOf(users[2].poolTexture), 0);
    EXPECT_EQ(SlotOf(users[1].poolTexture), 1);
    EXPECT_EQ(SlotOf(users[0].poolTexture), 2);
    EXPECT_EQ(users[3].poolTexture, kept);
    EXPECT_EQ(users[4].poolTexture, pool->GetDefaultTexture());
    EXPECT_EQ(users[5].poolTexture, pool->GetDefaultTexture());
    EXPECT_EQ(SlotOf(users[6].poolTexture), 1728);
    // Three 512 slots and one 64 slot; the context users[3] keeps was never marked as in use.
    EXPECT_EQ(pool->CountSlotsInUse(), 4u);
    EXPECT_FALSE(pool->LoadBytes(nullptr, 0, users.data(), 1));
}

TEST_F(StageTexturePoolTest, TheGeneratedPoolsPlaceAnImagePerGroupModel) {
    for (std::uint32_t stage : datagen::kStageModelStages) {
        fixtures::Bytes package = datagen::BuildStageTexturePool(stage);
        const auto models = static_cast<std::uint32_t>(datagen::StageGroupModels(stage).size());
        std::vector<StageTexturePoolUser> users(models);
        // Sizes rise with the index, so the models are served from the last to the first.
        for (std::uint32_t i = 0; i < models; ++i) users[i] = {static_cast<std::int32_t>(i), 1.0f + i, nullptr};
        // The pool is not emptied between stages, so the count is compared with what earlier
        // stages already took.
        const std::uint32_t before = pool->CountSlotsInUse();
        ASSERT_TRUE(pool->LoadBytes(package.data(), package.size(), users.data(), models));
        EXPECT_EQ(pool->CountSlotsInUse(), before + models) << stage;
        // The default context belongs to no slot and gives -1, so this also catches a model that
        // fell back to it.
        for (const StageTexturePoolUser& user : users) EXPECT_GE(SlotOf(user.poolTexture), 0) << stage;
    }
}

} // namespace
