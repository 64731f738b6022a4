// A shared texture slot reads its file once however often it is loaded, stays empty
// for a file that cannot be read, and is empty again after its release.
#include "engine/graphics/TextureContext.h"
#include "game/main/DataArchive.h"
#include "game/ui/menu/CommendationSheet.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "tests/game/ui/PrimFixture.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MenuSheetWriter.h"

#include <gtest/gtest.h>

namespace {

class SharedTextureSlotTest : public PrimFixture {};

TEST_F(SharedTextureSlotTest, ALoadFillsOnlyAnEmptySlot) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteMenuSheets(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
    CloseDataArchive();
    WriteArchive(sink.Archive());
    ASSERT_TRUE(OpenDataArchive());
    SharedTextureSlot slot;
    EXPECT_FALSE(slot.Load(9)) << "no such texture in the archive";
    EXPECT_EQ(slot.Get(), nullptr);
    ASSERT_TRUE(slot.Load(5597));
    TextureList* first = slot.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(slot.Load(5598));
    EXPECT_EQ(slot.Get(), first) << "a loaded slot is never replaced";
    Flush();
    slot.Release();
    EXPECT_EQ(slot.Get(), nullptr);
    slot.Release();
    Flush();
    ReleaseCommendationSheet(); // never loaded: nothing to drop
    EXPECT_EQ(GetCommendationSheet(), nullptr);
}

} // namespace
