// The text-word tables and the talk tables: records, the nested container of a language
// entry and the lookup by talk kind and language.
#include "game/data/TalkFixData.h"
#include "game/data/TextWordFixData.h"
#include "game/main/PackedContainer.h"
#include "source/system/Settings.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// A record is eight bytes: the id, the word class, four attributes and a closing zero. Class and
// first attribute are both 0xFF, to show that the two read that byte differently.
Bytes Words(std::initializer_list<std::uint16_t> ids) {
    fixtures::ByteWriter w;
    for (std::uint16_t id : ids) w.U16(id).U8(0xFF).U8(0xFF).U8(7).U8(1).U8(2).U8(0);
    return w.Take();
}

// A language entry: one item holding the nested container of the tables.
Bytes LanguageEntry(const fixtures::PackedContainerWriter& nested) {
    fixtures::PackedContainerWriter outer(0);
    outer.Add(nested);
    return outer.Build();
}

bool ReadEntry(IAllDataPolymorphism& table, const Bytes& entry) {
    CPackedContainer container;
    // This copy is gone once the function returns, so the lookups the tests make afterwards work
    // only if the table keeps its records itself.
    Bytes bytes = entry;
    container.Attach(0, bytes.data(), bytes.size());
    return ReadSingleTableContainer(container, table);
}

class TextWords : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllTextWordFixDataManager::Create();
        ASSERT_NE(CAllTextWordFixDataManager::GetInstance(), nullptr);
    }
    void TearDown() override { CAllTextWordFixDataManager::Destroy(); }
    static CAllTextWordFixDataManager& m() { return *CAllTextWordFixDataManager::GetInstance(); }
};

TEST_F(TextWords, RecordReadsNoneAsMinusOneAndAttributesOf255AsZero) {
    ASSERT_TRUE(ReadInto(*m().GetTable(CAllTextWordFixDataManager::kFamily), Words({4})));
    const CTextWordFixDataCommon* w = m().GetWord(CAllTextWordFixDataManager::kFamily, 4);
    ASSERT_NE(w, nullptr);
    // The same stored 0xFF is -1 for the class but 0 for an attribute.
    EXPECT_EQ(w->GetWordClass(), -1);
    EXPECT_EQ(w->GetWordAttribute1(), 0);
    EXPECT_EQ(w->GetWordAttribute2(), 7);
    EXPECT_EQ(w->GetWordAttribute4(), 2);
    EXPECT_EQ(m().GetWord(CAllTextWordFixDataManager::kFamily, 5), nullptr);
    // The tables are numbered 0 to 14, so 15 names none.
    EXPECT_EQ(m().GetWord(15, 4), nullptr);
}

TEST_F(TextWords, LanguageEntryFillsTheFifteenTablesInOrder) {
    fixtures::PackedContainerWriter nested(0);
    // Id 9 goes into every table, so it is id i found in table i that proves the order. Table 9
    // gets id 9 twice, and both records count.
    for (std::uint16_t i = 0; i < 15; ++i) nested.Add(Words({i, 9}));
    // Recovery stones stop at id 9; a ragged sub-file leaves only its own table alone.
    Bytes ragged = Words({1});
    // Twelve bytes are one and a half records.
    ragged.resize(12);
    fixtures::PackedContainerWriter withRagged(0);
    for (std::uint16_t i = 0; i < 15; ++i) withRagged.Add(i == 3 ? ragged : Words({i, 10}));

    ASSERT_TRUE(ReadEntry(m(), LanguageEntry(nested)));
    for (std::uint32_t t = 0; t < 15; ++t) {
        EXPECT_NE(m().GetWord(t, static_cast<std::int32_t>(t)), nullptr) << t;
        EXPECT_EQ(m().GetCount(t), 2) << t;
    }
    // The ragged sub-file does not fail the entry: the answer is still true and the remaining
    // tables are reloaded.
    ASSERT_TRUE(ReadEntry(m(), LanguageEntry(withRagged)));
    EXPECT_EQ(m().GetCount(CAllTextWordFixDataManager::kWeapon), 2); // kept
    EXPECT_EQ(m().GetCount(CAllTextWordFixDataManager::kRecoverStone), 1); // id 10 refused
    EXPECT_EQ(m().GetWord(CAllTextWordFixDataManager::kItem, 9), nullptr); // reloaded
}

TEST_F(TextWords, EntriesOfTheWrongShapeAreRefusedWhole) {
    fixtures::PackedContainerWriter nested(0);
    for (std::uint16_t i = 0; i < 15; ++i) nested.Add(Words({i}));
    ASSERT_TRUE(ReadEntry(m(), LanguageEntry(nested)));

    fixtures::PackedContainerWriter two(0);
    // Three wrong shapes follow: two items where one is expected, fourteen tables instead of
    // fifteen, and an item that is no container.
    two.Add(nested).Add(nested);
    EXPECT_FALSE(ReadEntry(m(), two.Build()));
    fixtures::PackedContainerWriter short14(0);
    // Id 20 is in none of the tables loaded above. If this entry were applied in part, a table
    // would lose its own id and the loop at the end would notice.
    for (std::uint16_t i = 0; i < 14; ++i) short14.Add(Words({20}));
    EXPECT_FALSE(ReadEntry(m(), LanguageEntry(short14)));
    fixtures::PackedContainerWriter noContainer(0);
    noContainer.Add(Bytes{1, 0});
    EXPECT_FALSE(ReadEntry(m(), noContainer.Build()));
    for (std::uint32_t t = 0; t < 15; ++t) EXPECT_NE(m().GetWord(t, static_cast<std::int32_t>(t)), nullptr) << t;
}

TEST(TextWordsEntry, LanguagesWithTables) {
    // The position is the language. Languages 4, 6 and 7 have no resource and answer 0xFFFFFFFF.
    const std::uint32_t expected[] = {6984, 6985, 6986, 6987, 0xFFFFFFFFu, 6988, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (std::uint32_t language = 0; language < 8; ++language)
        EXPECT_EQ(CAllTextWordFixDataManager::ResourceIdOf(language), expected[language]) << language;
}

CTalkFixData Talk(std::int16_t id, std::uint8_t selector, std::int8_t first, std::int8_t second) {
    CTalkFixData t;
    // Reset comes first so that the fields not set below have defined values before the record is
    // written out.
    t.Reset();
    t.id = id;
    t.speakerSelector = selector;
    t.firstSpeaker = first;
    t.secondSpeaker = second;
    return t;
}

TEST(TalkRecord, ActiveSpeakerFollowsTheSelector) {
    EXPECT_EQ(Talk(0, 0, 3, 7).GetActiveSpeakerId(), 3);
    EXPECT_EQ(Talk(0, 1, 3, 7).GetActiveSpeakerId(), 7);
    // Selector 0 picks the first speaker; 255 picks the second just as 1 does.
    EXPECT_EQ(Talk(0, 255, 3, 7).GetActiveSpeakerId(), 7);
    EXPECT_EQ(Talk(0, 0, -1, 7).GetFirstSpeakerId(), -1);
    // Id 3264 is the last voiced one, and a negative id is not voiced.
    EXPECT_TRUE(IsVoicedTalk(3264));
    EXPECT_FALSE(IsVoicedTalk(3265));
    EXPECT_FALSE(IsVoicedTalk(-1));
}

class Talks : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllTalkFixDataManager::Create();
        ASSERT_NE(CAllTalkFixDataManager::GetInstance(), nullptr);
        // The text language is process-wide, so it is saved here and put back in TearDown;
        // otherwise the tests that change it would affect later ones.
        m_language = GetTextLanguage();
    }
    void TearDown() override {
        CAllTalkFixDataManager::Destroy();
        SetTextLanguage(m_language);
    }
    static CAllTalkFixDataManager& m() { return *CAllTalkFixDataManager::GetInstance(); }
    static Bytes Lines(std::initializer_list<std::int16_t> ids) {
        Bytes all;
        // The remainder keeps the speaker within a signed byte: 2999 gives 99, and -1 stays -1.
        for (std::int16_t id : ids) Append(all, WriteRecord(Talk(id, 0, id % 100, 1)));
        return all;
    }
    std::uint32_t m_language = 0;
};

TEST_F(Talks, NestedContainerFillsTheFourSharedTables) {
    fixtures::PackedContainerWriter nested(0);
    // The order of the sub-files decides the table: battle scenario, battle generic, camp
    // scenario, camp generic.
    nested.Add(Lines({1, 2})).Add(Lines({500, 3})).Add(Lines({2999})).Add(Lines({4}));
    ASSERT_TRUE(ReadEntry(m(), LanguageEntry(nested)));
    EXPECT_EQ(m().BattleScenario().GetCount(), 2);
    EXPECT_EQ(m().BattleGeneric().GetCount(), 1); // 500 is past the generic table
    EXPECT_NE(m().CampScenario().GetById(2999), nullptr);
    EXPECT_NE(m().CampGeneric().GetById(4), nullptr);

    fixtures::PackedContainerWriter three(0);
    three.Add(Lines({7})).Add(Lines({7})).Add(Lines({7}));
    // With three sub-files instead of four the entry is refused before any table is touched, so id
    // 4 from the first load is still there.
    EXPECT_FALSE(ReadEntry(m(), LanguageEntry(three)));
    EXPECT_NE(m().CampGeneric().GetById(4), nullptr); // nothing changed
}

TEST_F(Talks, LookupByKindAndLanguageWithoutFallBack) {
    ASSERT_TRUE(ReadInto(m().BattleScenario(), Lines({10, 11})));
    // The Latin copy gets id 10 but not 11, so a lookup that fell back to the shared table would
    // be caught by id 11.
    ASSERT_TRUE(ReadInto(m().LatinBattleScenario(), Lines({10})));
    ASSERT_TRUE(ReadInto(m().CampScenario(), Lines({12})));
    SetTextLanguage(0);
    EXPECT_EQ(GetTalkRecord(0, 10), m().LatinBattleScenario().GetById(10));
    EXPECT_EQ(GetTalkRecord(0, 11), nullptr); // only in the other copy
    EXPECT_EQ(GetTalkRecord(2, 12), m().CampScenario().GetById(12));
    SetTextLanguage(4);
    // Language 4 reads the shared battle table where language 0 read the Latin copy. The camp
    // scenario, kind 2, comes from the same table for both.
    EXPECT_EQ(GetTalkRecord(0, 10), m().BattleScenario().GetById(10));
    EXPECT_EQ(GetTalkRecord(0, 11), m().BattleScenario().GetById(11));
    EXPECT_EQ(GetTalkRecord(2, 12), m().CampScenario().GetById(12));
    // Kind 4 has no table, so the answer is null although id 12 exists under kind 2.
    EXPECT_EQ(GetTalkRecord(4, 12), nullptr);
    // Lookups must answer null once the manager is gone. TearDown calls Destroy a second time, so
    // Destroy has to accept a missing instance.
    CAllTalkFixDataManager::Destroy();
    EXPECT_EQ(GetTalkRecord(2, 12), nullptr);
}

TEST_F(Talks, BattleGenericRefusesIdsFromItsCapacity) {
    // The generic battle table takes ids 0 to 499. Ids 500 and -1 are skipped without failing the
    // read, which leaves one record.
    ASSERT_TRUE(ReadInto(m().BattleGeneric(), Lines({500, -1, 499})));
    EXPECT_EQ(m().BattleGeneric().GetCount(), 1);
    EXPECT_STREQ(m().BattleGeneric().GetName(), "CAllTalkFixData");
}

} // namespace
