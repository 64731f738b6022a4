#include "game/main/PackedContainer.h"

#include "SystemHeapScope.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixtures::Bytes;
using fixtures::PackedContainerWriter;

Bytes Three(int kind) { return PackedContainerWriter(kind).Add("AAA").Add("BB").Add("C").Build(); }

Bytes PatchWord(Bytes b, std::size_t at, std::uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * (big ? 3 - i : i)));
    return b;
}

Bytes Cut(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

TEST(PackedContainerTest, AnswersPerLayoutAndIndex) {
    constexpr std::int64_t kNull = -1;
    struct Case {
        std::string name;
        int kind;
        Bytes bytes;
        std::uint32_t index;
        std::uint32_t count;
        std::uint32_t offsetWord;
        std::uint32_t size;
        std::int64_t itemAt; // byte offset of GetItem, kNull for none
    };
    // Items "AAA", "BB", "C" at 32, 48, 64 after a 28-byte (kind 0) table.
    const Case cases[] = {
        {"kind 0 first", 0, Three(0), 0, 3, 32, 3, 32},
        {"kind 0 item 2: words 5 and 6", 0, Three(0), 2, 3, 64, 1, 64},
        {"kind 0 past the count", 0, Three(0), 3, 3, 0, 0, kNull},
        {"kind 3 big-endian", 3, Three(3), 1, 3, 48, 2, 48},
        {"kind 3 read as kind 0", 0, Three(3), 0, 0x03000000, 0x20000000, 0, kNull},
        // One word per item: the size answered is the next item's offset.
        {"kind 1 size is the next offset", 1, Three(1), 0, 3, 16, 32, 16},
        {"kind 4 size is the next offset", 4, Three(4), 1, 3, 32, 48, 32},
        // No count word: word 0 (the first offset) serves as the count.
        {"kind 2 count is the first offset", 2, Three(2), 2, 32, 64, 1, 64},
        {"kind 5 big-endian pairs", 5, Three(5), 0, 32, 32, 3, 32},
        // Damaged tables.
        {"count past the table", 0, PatchWord(Three(0), 0, 0xFFFFFFFF, false), 1000, 0xFFFFFFFF, 0, 0, kNull},
        {"offset past the end", 0, PatchWord(Three(0), 4, 0x7FFFFFF0, false), 0, 3, 0x7FFFFFF0, 0, kNull},
        {"size past the end", 0, PatchWord(Three(0), 8, 0xFFFFFFFF, false), 0, 3, 32, 0, kNull},
        {"offset plus size wraps 32 bits", 0, PatchWord(PatchWord(Three(0), 4, 0xFFFFFFF0u, false), 8, 0x20, false),
         0, 3, 0xFFFFFFF0u, 0, kNull},
        {"item runs past a cut container", 0, Cut(Three(0), 49), 1, 3, 48, 0, kNull},
        {"table cut inside item 2's words", 0, Cut(Three(0), 22), 2, 3, 0, 0, kNull},
        {"shorter than a word", 0, Bytes{3, 0}, 0, 0, 0, 0, kNull},
        {"empty", 0, Bytes{}, 0, 0, 0, 0, kNull},
        {"kind 1 next offset past the end", 1, PatchWord(Three(1), 8, 0x10000, false), 0, 3, 16, 0, 16},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.bytes; // exactly sized: ASan reports any read past it
        CPackedContainer pc;
        EXPECT_EQ(pc.Attach(c.kind, bytes.empty() ? nullptr : bytes.data(), bytes.size()), c.kind >= 3) << c.name;
        EXPECT_EQ(pc.GetCount(), c.count) << c.name;
        EXPECT_EQ(pc.GetItemOffsetWord(c.index), c.offsetWord) << c.name;
        EXPECT_EQ(pc.GetItemSize(c.index), c.size) << c.name;
        const std::uint8_t* item = pc.GetItem(c.index);
        if (c.itemAt == kNull) {
            EXPECT_EQ(item, nullptr) << c.name;
        } else {
            EXPECT_EQ(item, bytes.data() + c.itemAt) << c.name;
        }
    }
}

TEST(PackedContainerTest, CountHeldIsTheCountWithinTheTableTheBytesHold) {
    struct Case {
        const char* name;
        int kind;
        Bytes bytes;
        std::uint32_t held;
    };
    // Three(0) is 65 bytes (16 whole words: count + 7 pairs of room), Three(1) 49 bytes
    // (12 words: count + 11 offsets), Three(2) 65 bytes (8 pairs, no count word).
    const Case cases[] = {
        {"whole table", 0, Three(0), 3},
        {"count word four billion", 0, PatchWord(Three(0), 0, 0xFFFFFFFF, false), 7},
        {"big-endian count four billion", 3, PatchWord(Three(3), 0, 0xFFFFFFFF, true), 7},
        {"one word per item", 1, PatchWord(Three(1), 0, 0xFFFFFFFF, false), 11},
        {"no count word: the first offset, held", 2, Three(2), 8},
        {"table cut inside item 2's words", 0, Cut(Three(0), 22), 2},
        {"count word only", 0, Cut(Three(0), 4), 0},
        {"empty", 0, Bytes{}, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes = c.bytes;
        CPackedContainer pc;
        pc.Attach(c.kind, bytes.empty() ? nullptr : bytes.data(), bytes.size());
        EXPECT_EQ(pc.GetCountHeld(), c.held) << c.name;
    }
}

TEST(PackedContainerTest, NestedContainersAndWordReads) {
    PackedContainerWriter inner(3);
    inner.Add("deep");
    PackedContainerWriter outer(0);
    outer.Add("head").Add(inner);
    Bytes bytes = outer.Build();

    CPackedContainer pc;
    pc.Attach(0, bytes.data(), bytes.size());
    CPackedContainer nested;
    EXPECT_TRUE(nested.Attach(3, pc.GetItem(1), pc.GetItemSize(1)));
    ASSERT_EQ(nested.GetCount(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(nested.GetItem(0)), nested.GetItemSize(0)), "deep");
    EXPECT_EQ(nested.ReadWord(pc.GetItem(1)), 1u);
    EXPECT_EQ(pc.ReadWord(pc.GetItem(1)), 0x01000000u);
}

TEST(PackedContainerTest, AttachedDataStaysThroughRelease) {
    Bytes bytes = Three(0);
    CPackedContainer pc;
    EXPECT_FALSE(pc.IsLoaded());
    EXPECT_EQ(pc.GetFileId(), CPackedContainer::kNoFile);
    EXPECT_TRUE(pc.Attach(4, bytes.data(), bytes.size()));
    // A kind above 5 keeps the earlier table shape and byte order.
    EXPECT_TRUE(pc.Attach(9, bytes.data(), bytes.size()));
    EXPECT_EQ(pc.GetItemOffsetWord(0), 0x20000000u);
    pc.Attach(0, bytes.data(), bytes.size());
    pc.Release();
    EXPECT_TRUE(pc.IsLoaded());
    EXPECT_EQ(pc.GetItem(0), bytes.data() + 32);
}

// Until the archive answers, every read through it fails cleanly and leaves the view
// empty; nothing is taken from a heap.
using PackedContainerHeapTest = SystemHeapTest;

TEST_F(PackedContainerHeapTest, ArchiveReadsFailWhenTheFileIsUnavailable) {
    const std::uint64_t before = UsedBytes();
    CPackedContainer pc;
    EXPECT_FALSE(pc.LoadFile(0, 12));
    EXPECT_FALSE(pc.IsLoaded());
    EXPECT_FALSE(pc.LoadIndex(0, 12, nullptr));
    EXPECT_FALSE(pc.LoadIndex(1, 12, nullptr)); // only counted pair layouts have an index
    EXPECT_FALSE(pc.IsLoaded());
    EXPECT_EQ(pc.GetFileId(), CPackedContainer::kNoFile);
    Bytes bytes = Three(0);
    pc.Attach(0, bytes.data(), bytes.size());
    std::uint8_t buffer[8];
    EXPECT_EQ(pc.ReadItem(0, buffer, 0), nullptr); // attached bytes have no file to read from
    EXPECT_FALSE(pc.LoadFile(0, 12));
    EXPECT_FALSE(pc.IsLoaded()); // a failed load leaves nothing attached
    EXPECT_EQ(UsedBytes(), before);
}

} // namespace
