/*
 * Checks the way from a packed container through a sub-file into a table, with the trophy table as
 * the example. ReadSingleTableContainer wants a container of one sub-file and replaces the table's
 * records, while ReadTableFromContainer reads a chosen sub-file and adds to them. The fixture
 * creates the singleton for a test and destroys it afterwards.
 */
#include "game/data/QuestFixData.h"
#include "game/main/PackedContainer.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// A record is four bytes; the second is the id modulo 49, so id 50 gets 1.
Bytes Trophies(std::initializer_list<std::uint8_t> ids) {
    fixtures::ByteWriter w;
    for (std::uint8_t id : ids) w.U8(id).I8(static_cast<std::int8_t>(id % 49)).U8(0).I8(3);
    return w.Take();
}

class TableLoading : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllTrophyFixData::Create();
        ASSERT_NE(CAllTrophyFixData::GetInstance(), nullptr);
    }
    void TearDown() override { CAllTrophyFixData::Destroy(); }
    static CAllTrophyFixData& t() { return *CAllTrophyFixData::GetInstance(); }

    // Attaches the container bytes (kept alive by the fixture).
    CPackedContainer& Attach(const fixtures::PackedContainerWriter& writer) {
        // Assigning here discards the bytes of the previous container, so the container must be
        // attached again before its next use.
        m_bytes = writer.Build();
        m_container.Attach(0, m_bytes.data(), m_bytes.size());
        return m_container;
    }

    // Declared before the container, so the bytes are destroyed after it.
    Bytes m_bytes;
    CPackedContainer m_container;
};

TEST_F(TableLoading, OwnResourceNeedsExactlyOneSubFileAndAnswersReadAll) {
    fixtures::PackedContainerWriter one(0);
    one.Add(Trophies({3, 4}));
    EXPECT_TRUE(ReadSingleTableContainer(Attach(one), t()));
    EXPECT_EQ(t().GetCount(), 2);

    fixtures::PackedContainerWriter two(0);
    two.Add(Trophies({7})).Add(Trophies({8}));
    EXPECT_FALSE(ReadSingleTableContainer(Attach(two), t()));
    EXPECT_EQ(t().GetCount(), 2); // nothing read

    fixtures::PackedContainerWriter ragged(0);
    Bytes bad = Trophies({9});
    // Five bytes are not a whole number of four-byte records.
    bad.push_back(0);
    ragged.Add(bad);
    EXPECT_FALSE(ReadSingleTableContainer(Attach(ragged), t())); // ReadAll's refusal is the answer
    EXPECT_EQ(t().GetCount(), 2);

    // A reload replaces what was there.
    fixtures::PackedContainerWriter again(0);
    again.Add(Trophies({5}));
    EXPECT_TRUE(ReadSingleTableContainer(Attach(again), t()));
    EXPECT_EQ(t().GetCount(), 1);
    EXPECT_FALSE(t().Exists(3));
}

TEST_F(TableLoading, MissingResourceLoadsNothing) {
    EXPECT_FALSE(t().Load(120));
    EXPECT_EQ(t().GetCount(), 0);
}

TEST_F(TableLoading, SubFilesAppendAndMissingOnesAreRefused) {
    fixtures::PackedContainerWriter three(0);
    three.Add(Trophies({1})).Add(Bytes{}).Add(Trophies({2, 3}));
    CPackedContainer& c = Attach(three);
    EXPECT_TRUE(ReadTableFromContainer(c, 0, t()));
    // Sub-file 1 exists but is empty, which counts as success and adds nothing; sub-file 3 does
    // not exist and is refused.
    EXPECT_TRUE(ReadTableFromContainer(c, 1, t()));
    EXPECT_TRUE(ReadTableFromContainer(c, 2, t()));
    EXPECT_FALSE(ReadTableFromContainer(c, 3, t()));
    EXPECT_EQ(t().GetCount(), 3);
    // Id 3 came last, from the second non-empty sub-file, so it sits at index 2 behind ids 1 and
    // 2.
    EXPECT_EQ(t().GetById(3), t().GetByIndex(2));
}

} // namespace
