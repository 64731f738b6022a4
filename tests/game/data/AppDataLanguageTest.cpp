// The start-up load per text language over a fake archive: which entries are opened,
// which tables exist, and that loading twice gives the same tables.
#include "game/data/AppData.h"
#include "game/data/FixTableList.h"
#include "game/main/Main.h"
#include "source/system/Settings.h"

#include "FakeContainers.h"
#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// Packs the items in order; a reader finds an item by its position, so the order of the list
// matters.
Bytes Container(std::initializer_list<Bytes> items) {
    fixtures::PackedContainerWriter w(0);
    for (const Bytes& item : items) w.Add(item);
    return w.Build();
}

Bytes TalkLines(std::initializer_list<std::int16_t> ids) {
    fixtures::ByteWriter w;
    // Each line takes 12 bytes and only the id differs, so an id found later tells which sub-file
    // a talk table was filled from.
    for (std::int16_t id : ids) w.I16(id).I16(5).I16(-1).U8(0).I8(3).I8(7).I8(-1).U8(255).U8(0);
    return w.Take();
}

Bytes WordEntry(std::uint16_t id) {
    fixtures::PackedContainerWriter nested(0);
    // The words sit two containers deep: one outer item that holds 15 sub-files of one record
    // each. All 15 records share the id, which AddArchive derives from the entry number.
    for (int i = 0; i < 15; ++i) nested.Add(fixtures::ByteWriter().U16(id).U8(1).U8(2).U8(3).U8(4).U8(5).U8(0).Take());
    return Container({nested.Build()});
}

void AddArchive(FakeContainers& fake) {
    fixtures::PackedContainerWriter c119(0);
    // Sub-files are addressed by index, so the unused ones are still added, as empty items, to
    // keep 53, 54 and 61 in their places.
    for (int i = 0; i < 67; ++i) {
        Bytes sub;
        if (i == 53) { // the talker list names character 40 at position 1
            sub = fixtures::ByteWriter().I16(-1).I16(40).Fill(22, 0xFF).U8(0).U8(0).Take();
        } else if (i == 54) {
            sub = fixtures::ByteWriter().Fill(26 * 2, 0x11).Take();
        } else if (i == 61) {
            // Four talk tables with one line each. Id 4 is later looked up in the generic camp
            // table and id 1 through GetTalkRecord.
            sub = Container({TalkLines({1}), TalkLines({2}), TalkLines({3}), TalkLines({4})});
        } else if (i == 16) {
            sub = fixtures::ByteWriter().I16(9).Fill(34).Take();
        }
        c119.Add(sub);
    }
    fake.entries[119] = c119.Build();
    fake.entries[121] = Container({fixtures::ByteWriter().I16(4).Fill(48).Take()});
    fake.entries[122] = Container({fixtures::ByteWriter().U16(2).I16(100).Take()});
    // Entry 6984 gets word id 0 and entry 6988 gets id 4, so the id shows which language's entry
    // was read.
    for (std::uint32_t id = 6984; id <= 6988; ++id) fake.entries[id] = WordEntry(static_cast<std::uint16_t>(id - 6984));
    fake.entries[6989] = Container({fixtures::ByteWriter().U32(0).U32(9).I16(3).I16(0).Take()});
    fake.entries[6990] = Container({TalkLines({11})});
    fake.entries[6991] = Container({TalkLines({12})});
}

// What the load leaves behind, to compare two loads.
Bytes State() {
    Bytes all;
    Append(all, Snapshot(*CAllConditionData::GetInstance()));
    Append(all, Snapshot(*CAllSituationVoiceFixData::GetInstance()));
    Append(all, Snapshot(*CAllSituationVoiceFixData::GetInstance()->GetDuetVoiceTable(0)));
    Append(all, Snapshot(*CAllOrbitalManeuverData::GetInstance()));
    Append(all, Snapshot(*CAllMotionOutwardData::GetInstance()));
    CAllTalkFixDataManager& talks = *CAllTalkFixDataManager::GetInstance();
    Append(all, Snapshot(talks.CampGeneric()));
    Append(all, Snapshot(talks.LatinBattleScenario()));
    // The caption table exists only when a Latin-script language is loaded; for Korean the
    // instance is null and the snapshot leaves it out.
    if (CAllMoviecapEngFixData* captions = CAllMoviecapEngFixData::GetInstance()) Append(all, Snapshot(*captions));
    return all;
}

class AppDataByLanguage : public ::testing::TestWithParam<std::uint32_t> {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        m_language = GetTextLanguage();
        // The language has to be set before CAppData is created and loaded, since it decides which
        // tables exist and which entries are opened.
        SetTextLanguage(GetParam());
        // A quit request left by another test of this program would stop the load.
        CMain::Instance()->SetQuitFlag(0);
        CAppData::Create();
        ASSERT_NE(CAppData::GetInstance(), nullptr);
    }
    void TearDown() override {
        CAppData::Destroy();
        // Destroying CAppData must take the managers down with it, or the next language would
        // start with tables left from this one.
        EXPECT_EQ(CAllTextWordFixDataManager::GetInstance(), nullptr);
        EXPECT_EQ(CAllTalkFixDataManager::GetInstance(), nullptr);
        SetTextLanguage(m_language);
    }
    std::uint32_t m_language = 0;
};

TEST_P(AppDataByLanguage, LoadsTheLanguagesTablesTwiceAlike) {
    const std::uint32_t language = GetParam();
    // Of the three parameters, 0 (English) and 5 (Spanish) are Latin-script; 4 is Korean.
    const bool latin = language != 4;
    FakeContainers& fake = UseFakeContainers();
    AddArchive(fake);
    CAppData::GetInstance()->Initialize(LoadFakeContainer);
    const Bytes first = State();
    // Copied before the second load, so that the list compared below covers the first load alone.
    const std::vector<std::uint32_t> opened = fake.opened;
    CAppData::GetInstance()->Initialize(LoadFakeContainer);
    EXPECT_EQ(State(), first);

    std::vector<std::uint32_t> expected = {119};
    // The comparison is ordered: container 119 comes first, then the language entries, then 120 to
    // 123. Spanish gives 119, 6988, 6989, 6990, 6991, 120 and so on, while Korean goes from 119
    // straight to 120.
    if (latin) expected.insert(expected.end(), {language == 5 ? 6988u : 6984u, 6989u, 6990u, 6991u});
    // AddArchive supplies no entry 120 or 123, yet the load still has to ask for them.
    expected.insert(expected.end(), {120u, 121u, 122u, 123u});
    EXPECT_EQ(opened, expected);

    CAllTalkFixDataManager& talks = *CAllTalkFixDataManager::GetInstance();
    EXPECT_NE(talks.CampGeneric().GetById(4), nullptr);
    EXPECT_NE(CAllConditionData::GetInstance()->GetById(9), nullptr);
    EXPECT_NE(CAllOrbitalManeuverData::GetInstance()->GetById(4), nullptr);
    EXPECT_TRUE(CAllSituationVoiceFixData::GetInstance()->HasTalker(40));
    // Sub-file 54 holds 52 bytes, which makes two records of 26.
    EXPECT_EQ(CAllSituationVoiceFixData::GetInstance()->GetDuetVoiceTable(0)->GetCount(), 2);
    if (latin) {
        ASSERT_NE(CAllTextWordFixDataManager::GetInstance(), nullptr);
        // 14 is the last of the 15 word sub-files, so finding it shows that the whole nested
        // container was read. The word id is 4 for Spanish (6988 - 6984) and 0 for English.
        EXPECT_NE(CAllTextWordFixDataManager::GetInstance()->GetWord(14, language == 5 ? 4 : 0), nullptr);
        EXPECT_EQ(CAllMoviecapEngFixData::GetInstance()->GetCount(), 1);
        // Id 11 is stored only in entry 6990, so it can be found only if the Latin battle talk was
        // loaded.
        EXPECT_NE(GetTalkRecord(0, 11), nullptr);
    } else {
        EXPECT_EQ(CAllTextWordFixDataManager::GetInstance(), nullptr);
        EXPECT_EQ(CAllMoviecapEngFixData::GetInstance(), nullptr);
        // The talk manager exists for Korean too, but its Latin battle table stays empty.
        EXPECT_EQ(talks.LatinBattleScenario().GetCount(), 0);
        EXPECT_EQ(GetTalkRecord(0, 11), nullptr);
        EXPECT_NE(GetTalkRecord(0, 1), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(EnglishSpanishKorean, AppDataByLanguage, ::testing::Values(0u, 5u, 4u));

} // namespace
