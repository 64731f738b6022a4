/*
 * Builds small binary behaviour files from text or directly in a writer, loads them into slots,
 * and checks the offsets, the parent links and the order of the tree walk. The path is text to
 * AlgbWriter, Build() to a byte image, then LoadImage into a slot whose getters point into the
 * slot's own file. Damaged images come from changing bytes in one good image, so the offsets used
 * there depend on the layout the first test checks. The last test needs no slot, because it covers
 * the text parser alone.
 */
#include "game/battle/ai/behaviour/AlgBehaviourFile.h"

#include "tests/source/system/EngineSystemFixture.h"
#include "tools/fixtures/AlgbWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using fixtures::AlgbWriter;
using fixtures::Bytes;

// The check is EXPECT because ASSERT returns without a value and cannot be used in a function that
// returns one. After a failed parse the test goes on with whatever the writer holds.
AlgbWriter FromText(const char* text) {
    AlgbWriter file;
    std::string error;
    EXPECT_TRUE(fixtures::ParseAlgbText(text, file, error)) << error;
    return file;
}

// The root with two children (1 leads on to 3), a leaf each, two lists and records.
constexpr const char* kTree = R"(
header 77
record request=2 skill=-1 time=5 cmd=1,2,3
record
list cooldown=-1
action record=1
list cooldown=0
node
child node=1
child node=2
leaf list=0
node
child node=3
node
leaf list=1
node
leaf list=0
)";

// Some callers pass a temporary image and go on reading the slot after that image is destroyed, so
// the slot must not depend on the caller's bytes. The index is added to the first file id, and
// GetIndex() gives it back.
bool Load(CAlgBehaviourFile& slot, const Bytes& bytes, std::uint32_t index = 7) {
    return slot.LoadImage(CAlgBehaviourFile::kFirstFileId + index, bytes.data(), bytes.size());
}

std::uint16_t NodeIndex(const std::uint8_t* node) { return static_cast<std::uint16_t>(node[0] | (node[1] << 8)); }

// Writes little-endian whatever the host's byte order; the cast to unsigned makes -1 four bytes of
// 0xFF. Nothing checks the range, so at + 3 must lie inside the image.
void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
void PutU16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Every block the slots take comes back by the end of each test.
class AlgBehaviourFile : public SmallSystemHeapTest {};

} // namespace

TEST_F(AlgBehaviourFile, LoadsTheTablesAndEveryNodesParent) {
    CAlgBehaviourFile slot;
    const Bytes bytes = FromText(kTree).Build();
    ASSERT_TRUE(Load(slot, bytes));
    EXPECT_EQ(7u, slot.GetIndex());
    EXPECT_EQ(77u, slot.GetHeaderValue());
    ASSERT_EQ(4, slot.GetNodeCount());
    // Records behind the 32-byte header; the lists behind the records: 16 bytes for a list of
    // no actions, 16 + 112 for one.
    EXPECT_EQ(slot.GetFile() + 32, slot.GetRecord(0));
    // Two records of 48 bytes make the 96.
    EXPECT_EQ(slot.GetFile() + 32 + 96, slot.GetActionList(0));
    EXPECT_EQ(slot.GetActionList(0) + 128, slot.GetActionList(1));
    EXPECT_EQ(slot.GetActionList(1) + 16, slot.GetNode(0));
    // A node is 12 bytes plus 132 for each entry, child or leaf. The root has two children and a
    // leaf, so node 1 starts 12 + 396 = 408 bytes after it.
    EXPECT_EQ(slot.GetNode(0) + 12 + 3 * 132, slot.GetNode(1));
    EXPECT_EQ(nullptr, slot.GetParentNode(0));
    EXPECT_EQ(slot.GetNode(0), slot.GetParentNode(1));
    EXPECT_EQ(slot.GetNode(0), slot.GetParentNode(2));
    EXPECT_EQ(slot.GetNode(1), slot.GetParentNode(3));
    EXPECT_EQ(CAlgBehaviourFile::Entry(slot.GetNode(0), 1), slot.GetParentEntry(2));
    EXPECT_EQ(CAlgBehaviourFile::Entry(slot.GetNode(1), 0), slot.GetParentEntry(3));

    // Pre-order, children in entry order: 0, 1, 3, 2.
    std::string order;
    auto record = [](CAlgBehaviourFile*, const std::uint8_t* node, void* arg) {
        *static_cast<std::string*>(arg) += char('0' + NodeIndex(node));
        return 5;
    };
    // The callback returns 5 each time, yet the walk answers 2: with children, the root's result
    // is replaced by their number.
    EXPECT_EQ(2, slot.WalkTree(record, &order)) << "the root's child count";
    EXPECT_EQ("0132", order);

    slot.Free();
    EXPECT_EQ(nullptr, slot.GetFile());
    EXPECT_EQ(CAlgBehaviourFile::kNoFile, slot.GetFileId());
}

// Node 1 is named by no entry. The file still loads, but the walk never reaches that node, hence
// the single call.
TEST_F(AlgBehaviourFile, ARootWithoutChildrenHasNoParentsAndWalksOnlyItself) {
    CAlgBehaviourFile slot;
    ASSERT_TRUE(Load(slot, FromText("record\nlist\nnode\nleaf list=0\nnode\n").Build()));
    EXPECT_EQ(nullptr, slot.GetParentNode(0));
    EXPECT_EQ(nullptr, slot.GetParentNode(1)) << "an unreachable node";
    int calls = 0;
    auto count = [](CAlgBehaviourFile*, const std::uint8_t*, void* arg) {
        ++*static_cast<int*>(arg);
        return 9;
    };
    EXPECT_EQ(9, slot.WalkTree(count, &calls)) << "the root's own result";
    EXPECT_EQ(1, calls);
}

TEST_F(AlgBehaviourFile, DamagedFilesAreRefusedAndLeaveTheSlotEmpty) {
    const Bytes good = FromText(kTree).Build();
    // The lists start at 128 and the nodes at 272. Both follow from kTree, so changing its
    // records, lists or actions moves them and the patches below would hit other fields.
    const std::size_t lists = 32 + 96, nodes = lists + 128 + 16;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    // The index cases use the first value out of range, such as child 4 of nodes 0 to 3. Cooldown
    // -2 is refused while -1 is valid, as the first list of kTree shows. The last three cases keep
    // every index in range and break the tree itself: with the root's second child set to 1, node
    // 1 would have two parents, and only one can be recorded.
    const Case cases[] = {
        {"wrong magic", with([](Bytes& b) { b[0] = 'X'; })},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 20)},
        {"negative record count", with([](Bytes& b) { PutI32(b, 4, -1); })},
        {"no nodes", with([](Bytes& b) { PutI32(b, 12, 0); })},
        {"huge node count", with([](Bytes& b) { PutI32(b, 12, 0x7FFFFFFF); })},
        {"cut inside the last node", Bytes(good.begin(), good.end() - 1)},
        {"action count past the end", with([&](Bytes& b) { PutU16(b, lists + 10, 4000); })},
        {"cooldown list 2 of 2", with([&](Bytes& b) { PutU16(b, lists + 128 + 6, 2); })},
        {"cooldown list -2", with([&](Bytes& b) { PutU16(b, lists + 128 + 6, 0xFFFE); })},
        {"action record 2 of 2", with([&](Bytes& b) { PutU16(b, lists + 16 + 4, 2); })},
        {"child node 4 of 4", with([&](Bytes& b) { PutU16(b, nodes + 12, 4); })},
        {"leaf list 2 of 2", with([&](Bytes& b) { PutU16(b, nodes + 12 + 2 * 132 + 4, 2); })},
        {"child naming the root", with([&](Bytes& b) { PutU16(b, nodes + 12, 0); })},
        {"child naming itself", with([&](Bytes& b) { PutU16(b, nodes + 12 + 3 * 132 + 12, 1); })},
        {"two parents of one node", with([&](Bytes& b) { PutU16(b, nodes + 12 + 132, 1); })},
    };
    for (const Case& c : cases) {
        CAlgBehaviourFile slot;
        EXPECT_FALSE(Load(slot, c.bytes)) << c.what;
        EXPECT_EQ(nullptr, slot.GetFile()) << c.what;
    }
    // Shows that the refusals above come from the changes and not from the base image.
    CAlgBehaviourFile slot;
    EXPECT_TRUE(Load(slot, good)) << "the unchanged file still loads";
}

TEST_F(AlgBehaviourFile, SlotsAreFoundByIndexAndAFullSetHasNoFreeSlot) {
    auto slots = std::make_unique<CAlgBehaviourFile[]>(kBehaviourFileSlots);
    const Bytes bytes = FromText("record\nlist\nnode\nleaf list=0\n").Build();
    EXPECT_EQ(0u, FindFreeBehaviourSlot(slots.get()));
    EXPECT_EQ(nullptr, FindBehaviourFile(slots.get(), 3));
    // The remainder starts the indices over at slot 32, so slot 35 repeats the index of slot 3.
    for (std::uint32_t s = 0; s < kBehaviourFileSlots; ++s) ASSERT_TRUE(Load(slots[s], bytes, s % 32));
    EXPECT_EQ(0xFFFFFFFFu, FindFreeBehaviourSlot(slots.get()));
    // The same index loaded twice: the first slot holding it answers.
    EXPECT_EQ(&slots[3], FindBehaviourFile(slots.get(), 3));
    slots[5].Free();
    EXPECT_EQ(5u, FindFreeBehaviourSlot(slots.get()));
    FreeAllBehaviourFiles(slots.get());
    EXPECT_EQ(0u, FindFreeBehaviourSlot(slots.get()));
    EXPECT_EQ(nullptr, FindBehaviourFile(slots.get(), 3));
}

TEST_F(AlgBehaviourFile, ADeepChainWalksWithoutRecursion) {
    // 10,000 nodes each the only child of the one before.
    AlgbWriter file;
    file.records.resize(1);
    file.lists.resize(1);
    constexpr std::uint16_t kNodes = 10000;
    file.nodes.resize(kNodes);
    // Stops one short of the end, so the last node gets no child and the chain closes with a leaf.
    for (std::uint16_t n = 0; n + 1 < kNodes; ++n) {
        fixtures::AlgbEntry e;
        e.child = static_cast<std::uint16_t>(n + 1);
        file.nodes[n].children.push_back(e);
    }
    file.nodes.back().leaves.resize(1);
    CAlgBehaviourFile slot;
    ASSERT_TRUE(Load(slot, file.Build()));
    EXPECT_EQ(slot.GetNode(kNodes - 2), slot.GetParentNode(kNodes - 1));
    int visited = 0;
    slot.WalkTree([](CAlgBehaviourFile*, const std::uint8_t*, void* arg) { return ++*static_cast<int*>(arg); },
                  &visited);
    EXPECT_EQ(kNodes, visited);
}

TEST(AlgbText, RefusesWhatItCannotRead) {
    AlgbWriter file;
    std::string error;
    // An action belongs to the list before it, and here there is none.
    EXPECT_FALSE(fixtures::ParseAlgbText("action record=0\n", file, error));
    EXPECT_NE(std::string::npos, error.find("line 1")) << error;
    EXPECT_FALSE(fixtures::ParseAlgbText("node\nchild node=x\n", file, error));
    EXPECT_FALSE(fixtures::ParseAlgbText("list\naction start=1;2;3;4;5\n", file, error));
    EXPECT_FALSE(fixtures::ParseAlgbText("bogus\n", file, error));
}
