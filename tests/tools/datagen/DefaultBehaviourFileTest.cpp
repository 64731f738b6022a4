// The AI's behaviour files of the default archive load into slots through the archive:
// the fixed ones, each a root whose leaf names its one action list, and the programs the
// AI types name, whose roots open a command branch and a watch branch.
#include "game/battle/ai/behaviour/AlgBehaviourFile.h"
#include "game/main/DataArchive.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/datagen/BehaviourFileWriter.h"
#include "tools/datagen/EntrySink.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DefaultBehaviourFiles : public ArchiveFixture {};

TEST_F(DefaultBehaviourFiles, EveryGeneratedIndexLoadsFromTheArchive) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteBehaviourFiles(OVT_DATAGEN_SOURCES, sink)) << sink.Error();
    WriteArchive(sink.Archive());
    ASSERT_TRUE(OpenDataArchive());
    auto slots = std::make_unique<CAlgBehaviourFile[]>(kBehaviourFileSlots);
    std::uint32_t used = 0;
    for (const std::uint32_t index : {240u, 241u, 242u, 243u, 245u}) {
        CAlgBehaviourFile& slot = slots[used++];
        ASSERT_TRUE(slot.Load(index)) << index;
        EXPECT_EQ(4388u + index, slot.GetFileId());
        EXPECT_EQ(&slot, FindBehaviourFile(slots.get(), index));
        ASSERT_GE(slot.GetNodeCount(), 1);
        EXPECT_EQ(0u, CAlgBehaviourFile::ChildCount(slot.GetNode(0)));
        EXPECT_EQ(1u, CAlgBehaviourFile::LeafCount(slot.GetNode(0)));
        EXPECT_EQ(1, slot.GetActionListCount());
    }
    for (const std::uint32_t index : {1u, 2u}) {
        CAlgBehaviourFile& slot = slots[used++];
        ASSERT_TRUE(slot.Load(index)) << index;
        EXPECT_EQ(2u, CAlgBehaviourFile::ChildCount(slot.GetNode(0))) << index;
        EXPECT_EQ(3, slot.GetNodeCount()) << index;
        EXPECT_EQ(2, slot.GetActionListCount()) << index;
    }
    EXPECT_FALSE(slots[used].Load(244)) << "not generated";
    EXPECT_EQ(nullptr, slots[used].GetFile());
    FreeAllBehaviourFiles(slots.get());
}

} // namespace
