// The start-up load over a real data archive written to a temporary folder: per text
// language, which archive entries are read, and that a second load leaves the tables
// exactly as the first. The fixture is derived from the fixed-table list, so tables
// that join the list are covered without changes here.
#include "game/data/AppData.h"
#include "game/data/FixTableList.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "source/system/Settings.h"

#include "TableTestSupport.h"
#include "tests/engine/core/FsFixture.h"
#include "tools/fixtures/LinkDataWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tabletest;

// Entries 6984..6991 hold the language tables: the text words of the Latin-script
// languages (6984..6988), the English captions (6989) and two battle talk tables.
constexpr std::uint32_t kFirstLanguageEntry = 6984;
constexpr std::uint32_t kLastLanguageEntry = 6991;
// Entries 120..123 are the tables' own resources.
constexpr std::uint32_t kFirstOwnResource = 120;
constexpr std::uint32_t kLastOwnResource = 123;

constexpr std::uint32_t kRecordsPerTable = 3;

template <class Entry>
constexpr bool kHasFlatRecords = requires { typename Entry::Table::Record; } &&
                                 !requires { Entry::Table::kReadsNestedContainer; };

// kRecordsPerTable acceptable records (ids 1, 2, 3) in the table's own stored form;
// empty for tables stored as nested containers, which have tests of their own.
template <class Entry>
Bytes SubFileFor() {
    Bytes all;
    if constexpr (kHasFlatRecords<Entry>) {
        using Record = typename Entry::Table::Record;
        const IdField field = FindIdField<Record>();
        for (std::uint32_t id = 1; id <= kRecordsPerTable; ++id) Append(all, StoredWithId<Record>(field, id));
    }
    return all;
}

Bytes OneSubFile(Bytes sub) {
    fixtures::PackedContainerWriter w(0);
    w.Add(std::move(sub));
    return w.Build();
}

// Container 119 with a sub-file for every listed table, every own resource and every
// language entry, whether or not the code asks for it: only the entries read tell.
fixtures::LinkDataWriter FixDataArchive() {
    std::vector<Bytes> subFiles(kFixDataSubFileCount);
    std::map<std::uint32_t, Bytes> resources;
    ForEachFixTable(FixTableList{}, [&]<class Entry>() {
        if constexpr (Entry::kSubFile >= 0) subFiles[Entry::kSubFile] = SubFileFor<Entry>();
        if constexpr (Entry::kResource != 0) resources[Entry::kResource] = SubFileFor<Entry>();
    });
    fixtures::PackedContainerWriter c119(0);
    for (Bytes& sub : subFiles) c119.Add(std::move(sub));
    fixtures::LinkDataWriter writer;
    writer.SetRaw(kFixDataContainerId, c119.Build());
    for (std::uint32_t id = kFirstOwnResource; id <= kLastOwnResource; ++id) writer.SetRaw(id, OneSubFile(resources[id]));
    for (std::uint32_t id = kFirstLanguageEntry; id <= kLastLanguageEntry; ++id) {
        writer.SetRaw(id, OneSubFile(resources[id]));
    }
    return writer;
}

std::vector<std::int32_t> g_reads;
void RecordRead(std::int32_t id) { g_reads.push_back(id); }

// Every created table in stored form, in list order: equal loads give equal bytes.
Bytes AllTables() {
    Bytes all;
    ForEachFixTable(FixTableList{}, [&]<class Entry>() {
        if constexpr (requires { typename Entry::Table::Record; }) {
            if (const auto* table = Entry::Table::GetInstance()) Append(all, Snapshot(*table));
        }
    });
    return all;
}

struct Language {
    const char* name;
    std::uint32_t id;
    bool latinScript;
    std::uint32_t wordEntry; // its text-word entry when Latin-script
};

class AppDataArchive : public FsFixture, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        EnsureSystemHeap();
        StartSystem();
        CMain::Instance()->SetQuitFlag(0);
        savedLanguage_ = GetTextLanguage();
        SetTextLanguage(GetParam().id);
        ASSERT_TRUE(FixDataArchive().Write(root_ + "/play/x"));
        ASSERT_TRUE(OpenDataArchive());
        CAppData::Create();
        ASSERT_NE(CAppData::GetInstance(), nullptr);
        g_reads.clear();
        SetArchiveReadObserver(RecordRead);
    }
    void TearDown() override {
        SetArchiveReadObserver(nullptr);
        CAppData::Destroy();
        CloseDataArchive();
        SetTextLanguage(savedLanguage_);
        FsFixture::TearDown();
    }

    // Reads of one load, in order.
    static std::vector<std::int32_t> Initialize() {
        g_reads.clear();
        CAppData::GetInstance()->Initialize();
        return g_reads;
    }

    std::uint32_t savedLanguage_ = 0;
};

TEST_P(AppDataArchive, LoadsTwiceAlikeReadingTheLanguagesEntries) {
    const Language& language = GetParam();
    const std::vector<std::int32_t> firstReads = Initialize();
    const Bytes first = AllTables();
    const std::vector<std::int32_t> secondReads = Initialize();
    EXPECT_EQ(AllTables(), first);
    EXPECT_EQ(secondReads, firstReads);

    // Container 119 and the own resource of every table the application data created
    // (a table created only for some languages is read only for them).
    std::set<std::int32_t> expected = {static_cast<std::int32_t>(kFixDataContainerId)};
    bool languageTablesListed = false;
    ForEachFixTable(FixTableList{}, [&]<class Entry>() {
        if constexpr (Entry::kResource != 0) {
            if (Entry::Table::GetInstance() == nullptr) return;
            expected.insert(static_cast<std::int32_t>(Entry::kResource));
            languageTablesListed |= Entry::kResource >= kFirstLanguageEntry && Entry::kResource <= kLastLanguageEntry;
        }
    });
    // Language rule: a Latin-script language also reads its own text-word entry and
    // the two battle talk entries; Korean and Traditional Chinese read no language
    // entry at all. Until the language tables are in the list none is read.
    if (language.latinScript && languageTablesListed) {
        expected.insert({static_cast<std::int32_t>(language.wordEntry), 6990, 6991});
    }
    EXPECT_EQ(std::set<std::int32_t>(firstReads.begin(), firstReads.end()), expected);
    if (!language.latinScript) {
        for (const std::int32_t id : firstReads) {
            EXPECT_FALSE(id >= static_cast<std::int32_t>(kFirstLanguageEntry) &&
                         id <= static_cast<std::int32_t>(kLastLanguageEntry))
                << id;
        }
    }

    // The records came from the archive: every flat table it fed holds them.
    ForEachFixTable(FixTableList{}, [&]<class Entry>() {
        if constexpr (kHasFlatRecords<Entry> && (Entry::kSubFile >= 0 || Entry::kResource != 0)) {
            if (const auto* table = Entry::Table::GetInstance()) {
                EXPECT_EQ(table->GetCount(), static_cast<std::int32_t>(kRecordsPerTable)) << table->GetName();
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(EnglishSpanishKorean, AppDataArchive,
                         ::testing::Values(Language{"English", 0, true, 6984}, Language{"Spanish", 5, true, 6988},
                                           Language{"Korean", 4, false, 0}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

} // namespace
