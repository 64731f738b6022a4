// The AI's behaviour files of the default archive load into slots through the archive:
// the fixed ones, each a root whose leaf names its one action list, and the programs the
// AI types name, whose roots open a command branch and a watch branch, with records that
// close in, swing and choose a target.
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
    // The fighters: a command branch and a watch branch (the wary one a third, where it
    // gives its command up); their records close in (code 13), swing (request 1, the
    // attack button), turn onto the target while they pause (code 43) and look for a
    // target (code 10).
    const struct {
        std::uint32_t index;
        std::uint32_t children;
        std::int32_t nodes, lists;
    } kFighters[] = {{1, 2, 3, 3}, {2, 3, 4, 4}};
    auto word = [](const std::uint8_t* record, std::size_t at) {
        return static_cast<std::int16_t>(record[at] | (record[at + 1] << 8));
    };
    for (const auto& f : kFighters) {
        CAlgBehaviourFile& slot = slots[used++];
        ASSERT_TRUE(slot.Load(f.index)) << f.index;
        EXPECT_EQ(f.children, CAlgBehaviourFile::ChildCount(slot.GetNode(0))) << f.index;
        EXPECT_EQ(f.nodes, slot.GetNodeCount()) << f.index;
        EXPECT_EQ(f.lists, slot.GetActionListCount()) << f.index;
        ASSERT_GE(slot.GetRecordCount(), 4) << f.index;
        EXPECT_EQ(13, word(slot.GetRecord(0), 12)) << f.index;
        EXPECT_EQ(1, word(slot.GetRecord(1), 2)) << f.index;
        EXPECT_EQ(0, word(slot.GetRecord(1), 12)) << f.index; // swings where it stands
        EXPECT_EQ(43, word(slot.GetRecord(2), 12)) << f.index;
        EXPECT_EQ(10, word(slot.GetRecord(3), 12)) << f.index;
    }
    EXPECT_FALSE(slots[used].Load(244)) << "not generated";
    EXPECT_EQ(nullptr, slots[used].GetFile());
    FreeAllBehaviourFiles(slots.get());
}

} // namespace
