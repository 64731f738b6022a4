// The packed container's reads through a running data archive: whole containers of
// every layout, an index alone with its items read on demand, reloads over a loaded
// view, and damaged index entries.
#include "game/main/PackedContainer.h"
#include "source/system/LogFile.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using fixtures::Bytes;
using fixtures::PackedContainerWriter;

// Item sizes that do not fall on the writer's 16-byte alignment.
const Bytes kItems[3] = {Bytes(5, 0xA1), Bytes(37, 0xB2), Bytes(3, 0xC3)};

Bytes Container(int kind) {
    PackedContainerWriter w(kind);
    for (const Bytes& item : kItems) w.Add(item);
    return w.Build();
}

// Layout k is entry 10 + k; entry 20 is layout 0 stored compressed, so item reads
// decode part of a blob.
constexpr std::uint32_t kCompressedId = 20;
constexpr std::uint32_t kLayoutTableBytes = 4 + 3 * 8;

Bytes WithCount(std::uint32_t count) {
    Bytes b = Container(0);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(count >> (8 * i));
    return b;
}

class PackedContainerArchiveTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        fixtures::LinkDataWriter writer;
        for (int kind = 0; kind < 6; ++kind) writer.SetRaw(10 + kind, Container(kind));
        writer.SetCompressed(kCompressedId, Container(0), 0x10000);
        // Damaged index entries.
        // The smallest count whose table (count * 8 + 4 bytes) overruns the entry.
        writer.SetRaw(30, WithCount(static_cast<std::uint32_t>((Container(0).size() - 4) / 8 + 1)));
        writer.SetRaw(31, WithCount(0x20000000));  // * 8 wraps to 0 in 32 bits
        writer.SetRaw(32, WithCount(0));
        writer.SetRaw(33, Bytes{3, 0});            // shorter than the count word
        WriteArchive(writer);
        ASSERT_TRUE(OpenDataArchive());
        base_ = HeapUsed();
    }

    std::uint64_t base_ = 0;
};

TEST_F(PackedContainerArchiveTest, LoadFileHoldsEveryLayoutWhole) {
    for (std::uint32_t kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const std::uint32_t id = 10 + kind;
        const Bytes stored = Container(static_cast<int>(kind));
        CPackedContainer pc;
        ASSERT_TRUE(pc.LoadFile(kind, id));
        EXPECT_EQ(pc.IsBigEndian(), kind >= 3);
        EXPECT_EQ(pc.GetFileId(), id);
        EXPECT_EQ(pc.GetLength(), stored.size());
        const bool counted = PackedContainerWriter::HasCount(static_cast<int>(kind));
        const bool sized = PackedContainerWriter::HasSizes(static_cast<int>(kind));
        if (counted) {
            EXPECT_EQ(pc.GetCount(), 3u);
        }
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint8_t* item = pc.GetItem(i);
            ASSERT_NE(item, nullptr) << i;
            EXPECT_EQ(Bytes(item, item + kItems[i].size()), kItems[i]) << i;
            if (sized) {
                EXPECT_EQ(pc.GetItemSize(i), kItems[i].size());
            }
        }
        // Layouts without a count word read the first offset as the count.
        if (counted) {
            EXPECT_EQ(pc.GetItem(3), nullptr);
        }
        pc.Release();
        EXPECT_FALSE(pc.IsLoaded());
        EXPECT_EQ(HeapUsed(), base_);
    }
}

TEST_F(PackedContainerArchiveTest, LoadIndexReadsOnlyTheTableAndItemsOnDemand) {
    struct Case {
        const char* name;
        std::uint32_t kind, id;
    };
    const Case cases[] = {{"little-endian", 0, 10}, {"big-endian", 3, 13}, {"compressed entry", 0, kCompressedId}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPackedContainer pc;
        ASSERT_TRUE(pc.LoadIndex(c.kind, c.id, nullptr));
        EXPECT_EQ(pc.GetLength(), kLayoutTableBytes);
        EXPECT_EQ(pc.GetCount(), 3u);
        EXPECT_EQ(pc.GetItemSize(2), kItems[2].size()); // sizes check against the entry, not the table
        EXPECT_EQ(pc.GetItem(0), nullptr);               // the items are not held

        // First item into a new heap block, last into the caller's buffer, one past the end.
        auto* first = static_cast<std::uint8_t*>(pc.ReadItem(0, nullptr, 0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Bytes(first, first + kItems[0].size()), kItems[0]);
        SystemHeapFree(first);
        Bytes buffer(kItems[2].size() + 4, 0xEE);
        EXPECT_EQ(pc.ReadItem(2, buffer.data(), 0), buffer.data());
        EXPECT_EQ(buffer, (Bytes{0xC3, 0xC3, 0xC3, 0xEE, 0xEE, 0xEE, 0xEE}));
        Bytes part(2, 0);
        EXPECT_EQ(pc.ReadItem(1, part.data(), 2), part.data()); // a caller-chosen size
        EXPECT_EQ(part, Bytes(2, 0xB2));
        EXPECT_EQ(pc.ReadItem(3, buffer.data(), 0), nullptr);
        EXPECT_EQ(pc.ReadItem(3, nullptr, 0), nullptr);
        // A size reaching past the entry would make the archive read a different range.
        EXPECT_EQ(pc.ReadItem(2, nullptr, 64), nullptr);
        pc.Release();
        EXPECT_EQ(HeapUsed(), base_);
    }
    // Only the counted pair layouts have an index of their own.
    for (std::uint32_t kind : {1u, 2u, 4u, 5u}) {
        CPackedContainer pc;
        EXPECT_FALSE(pc.LoadIndex(kind, 10 + kind, nullptr)) << kind;
        EXPECT_FALSE(pc.IsLoaded()) << kind;
    }
    EXPECT_EQ(HeapUsed(), base_);
}

// Each load lets go of what the view held: the heap holds one block at a time, and a
// failed load leaves nothing behind.
TEST_F(PackedContainerArchiveTest, ReloadWithoutReleaseKeepsOneBlock) {
    CPackedContainer pc;
    ASSERT_TRUE(pc.LoadFile(0, 10));
    const std::uint64_t oneContainer = HeapUsed();
    ASSERT_GT(oneContainer, base_);
    ASSERT_TRUE(pc.LoadFile(3, 13));
    EXPECT_EQ(HeapUsed(), oneContainer);
    EXPECT_EQ(pc.GetFileId(), 13u);
    ASSERT_TRUE(pc.LoadIndex(0, 10, nullptr));
    const std::uint64_t oneIndex = HeapUsed();
    ASSERT_TRUE(pc.LoadIndex(3, 13, nullptr));
    EXPECT_EQ(HeapUsed(), oneIndex);
    EXPECT_TRUE(pc.IsBigEndian());
    ASSERT_TRUE(pc.LoadFile(0, kCompressedId));
    EXPECT_EQ(HeapUsed(), oneContainer);
    EXPECT_FALSE(pc.IsBigEndian());
    EXPECT_FALSE(pc.LoadFile(0, 99)); // absent
    EXPECT_FALSE(pc.IsLoaded());
    EXPECT_EQ(pc.GetFileId(), CPackedContainer::kNoFile);
    EXPECT_EQ(HeapUsed(), base_);
    ASSERT_TRUE(pc.LoadIndex(0, 10, nullptr));
    // The destructor frees the last one.
}

// An entry the archive does not hold fails like any other read, with its log line.
TEST_F(PackedContainerArchiveTest, AbsentEntryIsLoggedAsAFailedRead) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    AttachLogStream(log);
    CPackedContainer pc;
    EXPECT_FALSE(pc.LoadFile(0, 99));
    EXPECT_FALSE(pc.IsLoaded());
    std::fflush(log);
    std::rewind(log);
    char text[256] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, log);
    ResetLogFileForNewRun();
    std::fclose(log);
    EXPECT_EQ(std::string(text, n), "Read Archive File Failed : 99 no such file\n");
}

TEST_F(PackedContainerArchiveTest, DamagedIndexIsRefused) {
    struct Case {
        const char* name;
        std::uint32_t id;
    };
    const Case cases[] = {
        {"table one pair longer than the entry", 30},
        {"count * 8 wraps 32 bits", 31},
        {"count 0", 32},
        {"entry shorter than a word", 33},
        {"absent entry", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPackedContainer pc;
        ASSERT_TRUE(pc.LoadIndex(0, 10, nullptr)); // a good index first: the failure lets it go
        EXPECT_FALSE(pc.LoadIndex(0, c.id, nullptr));
        EXPECT_FALSE(pc.IsLoaded());
        EXPECT_EQ(pc.ReadItem(0, nullptr, 0), nullptr);
        EXPECT_EQ(HeapUsed(), base_);
    }
}

} // namespace
