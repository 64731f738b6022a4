/*
 * Builds small content packages in memory, writes them into a scratch DLC folder and opens them
 * through the one shared DlcMgr. Opening a package registers its numbers as file ids and merges
 * its tables and texts into the global record tables, which the tests then query, along with the
 * collected content lists and the unseen flags. Later tests route archive reads through the
 * manager and let a background job do the opening. The manager, the record tables, the text
 * language and the archive are process-wide, so the fixture sets them up and undoes them around
 * each test.
 */
#include "game/data/BattleFixData.h"
#include "game/data/DlcJob.h"
#include "game/data/DlcMgr.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/ModelResourceFixData.h"
#include "game/data/TextWordFixData.h"
#include "source/system/DownloadContent.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"
#include "TableTestSupport.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "tests/engine/core/FsFixture.h"
#include "tools/fixtures/LinkDataWriter.h"
#include "tools/fixtures/ChunkedZlibWriter.h"
#include "tools/fixtures/DlcPackageWriter.h"
#include "tools/fixtures/DlcTables.h"
#include "tools/fixtures/StoredRecords.h"
#include "tools/fixtures/XlTableBuilder.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using fixtures::Bytes;
using fixtures::DlcPackageWriter;

// Builds a table with a single string column. The row position decides the id a text answers to:
// the first row belongs to costume 30, weapon 150 or item 120.
Bytes TextTable(std::vector<const char*> rows) {
    fixtures::XlTableBuilder b({fixtures::kXlString});
    for (const char* r : rows) b.AddRow({r});
    return b.Build();
}

// The stored bytes of a reset record with its id and the one field a test names.
template <class Record, class Field, class Value>
Bytes Stored(std::uint16_t id, Field field, Value value) {
    Record r;
    // Reset gives the fields no test names their default values, so the stored bytes do not depend
    // on uninitialised memory.
    r.Reset();
    r.id = id;
    field(r) = value;
    return fixtures::WriteRecord(r);
}

Bytes Costume(std::uint16_t id, std::uint16_t bodyModel) {
    // The explicit reference return is needed because Stored assigns through the call; a plain
    // lambda would return the field by value.
    return Stored<CCostumeFixData>(id, [](CCostumeFixData& r) -> auto& { return r.bodyModelId; }, bodyModel);
}
Bytes Weapon(std::uint16_t id, std::uint16_t firstModel) {
    return Stored<CWeaponFixData>(id, [](CWeaponFixData& r) -> auto& { return r.modelIds[0]; }, firstModel);
}
Bytes Item(std::uint16_t id, std::int16_t scenario) {
    return Stored<CItemFixData>(id, [](CItemFixData& r) -> auto& { return r.battleScenarioId; }, scenario);
}
Bytes Word(std::uint16_t id, std::int8_t wordClass) {
    return Stored<CTextWordFixData>(id, [](CTextWordFixData& r) -> auto& { return r.wordClass; }, wordClass);
}

// Keeps the manager's own order, so comparing with an ascending list also checks that files stay
// sorted by id.
std::vector<std::int32_t> FileIds(const DlcMgr& m) {
    std::vector<std::int32_t> ids;
    for (auto it = m.GetFiles().Begin(); it != m.GetFiles().End(); ++it) ids.push_back(it->fileId);
    return ids;
}

// The engine file system over a scratch folder the process works in, and the test
// program's shared system heap (other table tests live in it too).
class DlcMgrTest : public FsFixture {
protected:
    void SetUp() override {
        FsFixture::SetUp();
        tabletest::EnsureSystemHeap();
        StartSystem();
        CMain::Instance()->SetQuitFlag(0);
        // The language is process-wide and decides which text and word items a package
        // contributes. Tests start from language 0, and the earlier value is put back in TearDown.
        savedLanguage_ = GetTextLanguage();
        SetTextLanguage(0);
        // The target tables must exist before a package is opened, because opening merges records
        // into them.
        fixtures::DlcTargetTables::Create();
        mkdir((root_ + "/play/x/DLC").c_str(), 0777);
        ASSERT_TRUE(mgr().Initialize());
    }
    // Undoes SetUp from the inside out: the manager ends before the tables it fills, and the
    // archive is closed before the scratch folder's fixture goes.
    void TearDown() override {
        mgr().Terminate();
        fixtures::DlcTargetTables::Destroy();
        SetTextLanguage(savedLanguage_);
        CloseDataArchive();
        FsFixture::TearDown();
    }

    void PutBytes(const std::string& rel, const Bytes& bytes) { Put(rel, std::string(bytes.begin(), bytes.end())); }
    // Offset 0 with length 0 asks for the whole file. An unknown file and a failed read both come
    // back empty, so compare against data known not to be empty.
    static Bytes ReadWhole(std::int32_t id) {
        Bytes out(GetArchiveFileSize(id));
        if (out.empty() || !ReadArchiveFile(id, out.data(), 0, 0, nullptr)) out.clear();
        return out;
    }

    static DlcMgr& mgr() { return DlcMgr::Instance(); }

    void PutPackage(const std::string& name, const Bytes& bytes) { PutBytes("play/x/DLC/" + name + ".bin", bytes); }
    bool Open(const std::string& name, const Bytes& bytes) {
        PutPackage(name, bytes);
        return mgr().OpenPackage("DLC", name.c_str());
    }

    std::uint32_t savedLanguage_ = 0;
};

TEST_F(DlcMgrTest, CostumePackageRegistersSortedFilesWithTheirPathsAndMergesItsTables) {
    DlcPackageWriter p(1, 1);
    p.SetItem(2, TextTable({"Frost Coat"}));
    p.SetItem(9, Word(30, 4));
    p.SetItem(14, Costume(30, 260));
    // The first number of a group is a model and the others are parts. So 260 becomes 260 + 6759 =
    // 7019 and 263 becomes 7022, while parts 261 and 262 become 261 + 6809 = 7070 and 7071.
    p.FileGroups({{260, 261, 262}, {263}});
    EXPECT_TRUE(Open("OVTMAP0000000001LONGER", p.Build()));

    EXPECT_EQ(FileIds(mgr()), (std::vector<std::int32_t>{7019, 7022, 7070, 7071}));
    // The stored name keeps the first 17 characters, although the file was opened under its full,
    // longer name.
    EXPECT_STREQ(mgr().GetPackages().Begin()->name, "OVTMAP0000000001L");
    EXPECT_EQ(mgr().FindFile(7070)->package, &*mgr().GetPackages().Begin());
    char path[64];
    ASSERT_TRUE(mgr().GetFilePath(path, sizeof path, 7019));
    EXPECT_STREQ(path, "DLC/MDL0000000260.bin");
    ASSERT_TRUE(mgr().GetFilePath(path, sizeof path, 7070));
    EXPECT_STREQ(path, "DLC/PRT0000000261.bin");
    // 7020 would be model 261, but 261 was registered as a parts file, so this id has no path.
    EXPECT_FALSE(mgr().GetFilePath(path, sizeof path, 7020));

    EXPECT_STREQ(mgr().GetCostumeText(30, 0), "Frost Coat");
    EXPECT_STREQ(mgr().GetCostumeText(31, 0), "");
    EXPECT_STREQ(mgr().GetCostumeText(29, 0), "");
    ASSERT_NE(CAllCostumeFixData::GetInstance()->GetById(30), nullptr);
    EXPECT_EQ(CAllCostumeFixData::GetInstance()->GetById(30)->bodyModelId, 260);
    ASSERT_NE(CAllTextWordFixDataManager::GetInstance()->GetWord(CAllTextWordFixDataManager::kCostume, 30), nullptr);
    EXPECT_EQ(mgr().GetRevision(0), 1u);

    // Only model 260 has a costume: parts files and numbers without a record add nothing.
    DlcDataList list;
    mgr().CollectDlcData(list);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.Begin()->kind, DlcData::kCostume);
    EXPECT_EQ(list.Begin()->number, 260u);
    EXPECT_EQ(list.Begin()->dataId, 30u);
    // An empty position reads as the default entry.
    EXPECT_EQ(list.End()->kind, -1);
    EXPECT_EQ(list.End()->dataId, 0xFFFFFFFFu);
}

TEST_F(DlcMgrTest, AnOlderRevisionRegistersFilesButKeepsTheNewerTablesAndTexts) {
    DlcPackageWriter first(2, 2);
    first.SetItem(2, TextTable({"Storm Blade"})).SetItem(14, Weapon(150, 300)).FileGroups({{300}});
    // Types 2 and 4 both hold weapons and are compared by revision: 2 was merged first, so
    // revision 1 brings no tables or texts. Its files 301 and 302 are still registered, as 301 +
    // 6909 = 7210 and 7211, and keep pointing at their own package.
    DlcPackageWriter second(4, 1);
    second.SetItem(2, TextTable({"Old Blade"})).SetItem(14, Weapon(150, 399)).FileGroups({{301, 302}});
    EXPECT_TRUE(Open("OVTWEAPON0000001", first.Build()));
    EXPECT_TRUE(Open("OVTWEAPON0000002", second.Build()));

    EXPECT_EQ(FileIds(mgr()), (std::vector<std::int32_t>{7209, 7210, 7211}));
    EXPECT_STREQ(mgr().GetWeaponText(150, 0), "Storm Blade");
    EXPECT_EQ(CAllWeaponFixData::GetInstance()->GetById(150)->modelIds[0], 300);
    EXPECT_STREQ(mgr().FindFile(7211)->package->name, "OVTWEAPON0000002");
    // Weapon text answers ids 150-169 only, even with the table present.
    EXPECT_STREQ(mgr().GetWeaponText(170, 0), "");
}

TEST_F(DlcMgrTest, KoreanSkipsTextWordsAndTakesItsOwnTextItem) {
    SetTextLanguage(4);
    DlcPackageWriter p(1, 1);
    // Text items 2 to 8 follow the language number, so language 4 reads item 6. Filling the others
    // with a different text shows which one was taken.
    for (std::uint32_t k = 0; k < 7; ++k) p.SetItem(2 + k, TextTable({k == 4 ? "korean" : "other"}));
    // Every word item is present, so the missing word 31 comes from the language and not from an
    // empty package.
    for (std::uint32_t k = 0; k < 5; ++k) p.SetItem(9 + k, Word(31, 1));
    EXPECT_TRUE(Open("OVTMAP0000000001", p.Build()));
    EXPECT_STREQ(mgr().GetCostumeText(30, 0), "korean");
    EXPECT_EQ(CAllTextWordFixDataManager::GetInstance()->GetWord(CAllTextWordFixDataManager::kCostume, 31), nullptr);
}

TEST_F(DlcMgrTest, SpanishReadsTheFifthTextWordItem) {
    SetTextLanguage(5);
    DlcPackageWriter p(1, 1);
    // Each word item stores its own position as the word class. Reading class 4 therefore proves
    // that language 5 took item 13, one place lower than its number suggests, as language 4 has no
    // word item.
    for (std::uint32_t k = 0; k < 5; ++k) p.SetItem(9 + k, Word(31, static_cast<std::int8_t>(k)));
    EXPECT_TRUE(Open("OVTMAP0000000001", p.Build()));
    const CTextWordFixData* w =
        CAllTextWordFixDataManager::GetInstance()->GetWord(CAllTextWordFixDataManager::kCostume, 31);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetWordClass(), 4);
}

TEST_F(DlcMgrTest, BattlePackageFeedsItemsAndCollectsAcrossKinds) {
    DlcPackageWriter battle(3, 1);
    // Battle packages keep their texts in item 14 and their item records in item 27, unlike the
    // other kinds. Item 120 names scenario 260, which ties it to battle file 260 + 7059 = 7319.
    battle.SetItem(14, TextTable({"Key of Ash"})).SetItem(27, Item(120, 260)).BattleNumber(260);
    DlcPackageWriter weapon(2, 1);
    weapon.SetItem(14, Weapon(151, 310)).FileGroups({{310}});
    EXPECT_TRUE(Open("OVTMAP0000000002", battle.Build()));
    EXPECT_TRUE(Open("OVTWEAPON0000001", weapon.Build()));
    EXPECT_STREQ(mgr().GetItemText(120, 0), "Key of Ash");
    EXPECT_EQ(FileIds(mgr()), (std::vector<std::int32_t>{7219, 7319}));

    DlcDataList all;
    mgr().CollectDlcData(all);
    ASSERT_EQ(all.GetCount(), 2u);
    // The weapon comes first although its package was opened second, because file 7219 sorts
    // before 7319.
    EXPECT_EQ(all.Begin()->kind, DlcData::kWeapon);
    EXPECT_EQ(all.Begin()->dataId, 151u);
    EXPECT_EQ((++all.Begin())->kind, DlcData::kItem);
    EXPECT_EQ((++all.Begin())->dataId, 120u);

    EXPECT_TRUE(mgr().SetWeaponUnseen(310, false));
    EXPECT_FALSE(mgr().SetWeaponUnseen(311, false));
    // 310 is registered as a weapon, but the model range ends at 299, so the same number is
    // refused when asked for as a model.
    EXPECT_FALSE(mgr().SetModelUnseen(310, false));
    DlcDataList unseen;
    mgr().CollectUnseenDlcData(unseen);
    ASSERT_EQ(unseen.GetCount(), 1u);
    EXPECT_EQ(unseen.Begin()->kind, DlcData::kItem);
    mgr().FlagAllUnseen();
    DlcDataList again;
    mgr().CollectUnseenDlcData(again);
    EXPECT_EQ(again.GetCount(), 2u);
}

// Each kind adds its own offset and checks its own range: model 250 gives 250 + 6759 = 7009. The
// ranges touch, with part 399 at 7208 and weapon 300 at 7209, so converting an id back must check
// the kind as well. A refused id sets the number to 0xFFFFFFFF.
TEST_F(DlcMgrTest, NumberConversionsStayInsideEachKind) {
    struct Case {
        DlcMgr::FileKind kind;
        std::uint32_t number;
        std::int32_t fileId; // -1: refused
    } cases[] = {
        {DlcMgr::kModel, 250, 7009}, {DlcMgr::kModel, 299, 7058}, {DlcMgr::kModel, 300, -1}, {DlcMgr::kModel, 0, -1},
        {DlcMgr::kParts, 399, 7208}, {DlcMgr::kParts, 249, -1},   {DlcMgr::kWeapon, 300, 7209},
        {DlcMgr::kWeapon, 299, -1},  {DlcMgr::kBattle, 449, 7508}, {DlcMgr::kBattle, 450, -1},
    };
    for (const Case& c : cases) {
        std::int32_t id = 0;
        EXPECT_EQ(DlcMgr::NumberToFileId(c.kind, c.number, &id), c.fileId >= 0) << c.kind << " " << c.number;
        if (c.fileId < 0) continue;
        EXPECT_EQ(id, c.fileId);
        std::uint32_t back = 0;
        EXPECT_TRUE(DlcMgr::FileIdToNumber(c.kind, id, &back));
        EXPECT_EQ(back, c.number);
    }
    std::uint32_t n = 0;
    EXPECT_FALSE(DlcMgr::FileIdToNumber(DlcMgr::kWeapon, 7208, &n));
    EXPECT_EQ(n, 0xFFFFFFFFu);
}

TEST_F(DlcMgrTest, DamagedPackagesRegisterOnlyWhatPassesTheirChecks) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool listed; // its name enters the package list
        std::vector<std::int32_t> files;
    };
    DlcPackageWriter overCount(1, 1);
    overCount.FileGroups({{260}});
    // Set after FileGroups so that it replaces the group count written there; the one real group
    // must still register.
    overCount.SetItem(17, fixtures::ByteWriter().U32(1000000).Take());
    DlcPackageWriter ragged(2, 1);
    ragged.FileGroups({{300}, {301}});
    // The five bytes are refused as a whole group, even the complete number 301, which would have
    // become 7210. The first group still registers 300.
    ragged.SetItem(18, Bytes{0x2D, 0x01, 0x00, 0x00, 0x2E}); // 301 and one stray byte
    DlcPackageWriter outOfRange(1, 1);
    // 0 and 249 stand first in their groups and fail the model range, and 400 fails the parts
    // range. Part 250 passes between them and becomes 7059, so one bad number does not discard its
    // group.
    outOfRange.FileGroups({{0, 400, 250}, {249}});
    DlcPackageWriter badBattle(5, 1);
    badBattle.BattleNumber(450);
    DlcPackageWriter unknown(9, 1);
    const std::vector<Case> cases = {
        {"empty file", {}, false, {}},
        {"garbage", Bytes(40, 0xFF), true, {}},
        {"group count past the items", overCount.Build(), true, {7019}},
        {"group not whole numbers", ragged.Build(), true, {7209}},
        {"numbers outside their kind", outOfRange.Build(), true, {7059}},
        {"battle number outside", badBattle.Build(), true, {}},
        {"unknown type", unknown.Build(), true, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mgr().Initialize());
        // The result tells whether the package entered the list, not whether its contents were
        // usable: 40 bytes of garbage return true and register no file.
        EXPECT_EQ(Open("PKG", c.bytes), c.listed) << c.what;
        EXPECT_EQ(mgr().HasPackages(), c.listed) << c.what;
        EXPECT_EQ(FileIds(mgr()), c.files) << c.what;
        mgr().Terminate();
    }
    EXPECT_FALSE(mgr().OpenPackage("DLC", "MISSING"));
}

TEST_F(DlcMgrTest, ADamagedCountLogsOneRefusalPerPackage) {
    // The package's own count word and its group count both claim four billion: only
    // the items the bytes hold are walked, and the refusals take a line or two.
    DlcPackageWriter p(1, 1);
    p.FileGroups({{260}});
    p.SetItem(p.GroupCountItem(), fixtures::ByteWriter().U32(0xFFFFFFFFu).Take());
    Bytes bytes = p.Build();
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = 0xFF;
    char* text = nullptr;
    std::size_t length = 0;
    std::FILE* log = open_memstream(&text, &length);
    ASSERT_NE(log, nullptr);
    AttachLogStream(log);
    EXPECT_TRUE(Open("PKG", bytes));
    ResetLogFileForNewRun();
    // The buffer and length of open_memstream are valid after a flush or close, so the stream is
    // closed before the text is read. The log is reset first so that it is not left with a closed
    // stream, and the buffer belongs to the caller, hence the free.
    std::fclose(log);
    const std::string lines(text, length);
    std::free(text);
    EXPECT_EQ(FileIds(mgr()), (std::vector<std::int32_t>{7019}));
    std::size_t count = 0;
    for (char ch : lines) count += ch == '\n' ? 1 : 0;
    EXPECT_LE(count, 3u) << lines;
}

TEST_F(DlcMgrTest, ADamagedTextTableKeepsTheEarlierText) {
    DlcPackageWriter good(2, 1);
    good.SetItem(2, TextTable({"Good"}));
    // The higher revision matters: with an equal or lower one the text could survive because of
    // the revision check, and the cut table would not be tested.
    DlcPackageWriter bad(2, 2);
    Bytes broken = TextTable({"Bad"});
    broken.resize(18);
    bad.SetItem(2, broken);
    EXPECT_TRUE(Open("A", good.Build()));
    EXPECT_TRUE(Open("B", bad.Build()));
    EXPECT_STREQ(mgr().GetWeaponText(150, 0), "Good");
}

TEST_F(DlcMgrTest, TheArchiveAnswersRegisteredLooseFiles) {
    fixtures::LinkDataWriter writer;
    writer.SetRaw(0, Bytes(16, 1));
    ASSERT_TRUE(writer.Write(root_ + "/play/x"));
    ASSERT_TRUE(OpenDataArchive());
    SetDlcFileSource(&mgr());

    DlcPackageWriter p(1, 1);
    p.FileGroups({{260}});
    EXPECT_TRUE(Open("OVTMAP0000000001", p.Build()));
    // The size is 98309 bytes, so with 0x10000-byte chunks the file has a full chunk and a second
    // one of 32773 bytes. The partial read below starts exactly on that boundary.
    const Bytes model = fixtures::MakeGameLikeBytes(0x18000 + 5, 7);
    // Written after the package was opened: registering a number does not need the loose file to
    // exist yet.
    PutBytes("play/x/DLC/MDL0000000260.bin", fixtures::BuildChunkedZlib(model.data(), model.size(), 0x10000));

    // The answered size is the unpacked one, which is what callers need to size their buffers.
    EXPECT_EQ(GetArchiveFileSize(7019), model.size());
    EXPECT_EQ(ReadWhole(7019), model);
    std::vector<std::uint8_t> part(100);
    ASSERT_NE(ReadArchiveFile(7019, part.data(), 0x10000, 100, nullptr), nullptr);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), model.begin() + 0x10000));
    // Registered without a file, and not registered at all.
    EXPECT_TRUE(mgr().FindFile(7019));
    EXPECT_EQ(GetArchiveFileSize(7020), 0u);
    EXPECT_EQ(ReadArchiveFile(7020, part.data(), 0, 0, nullptr), nullptr);
    // A loose file cut short fails its read instead of answering stale bytes.
    Bytes cut = fixtures::BuildChunkedZlib(model.data(), model.size(), 0x10000);
    cut.resize(cut.size() / 2);
    PutBytes("play/x/DLC/MDL0000000260.bin", cut);
    std::vector<std::uint8_t> whole(model.size());
    EXPECT_EQ(ReadArchiveFile(7019, whole.data(), 0, 0, nullptr), nullptr);
    // Detaches the manager while 7019 is still registered, which shows that the archive finds
    // loose files through this source alone.
    SetDlcFileSource(nullptr);
    EXPECT_EQ(GetArchiveFileSize(7019), 0u);
}

TEST_F(DlcMgrTest, TheJobRegistersThePackagesOnItsThread) {
    // The job prepares the manager itself, so the one started in SetUp is ended first.
    mgr().Terminate();
    DlcPackageWriter p(1, 1);
    p.FileGroups({{261}});
    PutPackage(GetDlcPackageName(0), p.Build());
    ASSERT_TRUE(CDlcJob::Create());
    EXPECT_FALSE(CDlcJob::Create());
    ASSERT_TRUE(CDlcJob::Start(0));
    while (CDlcJob::Instance().GetState() == CDlcJob::kRunning) plat::SleepMs(1);
    // The manager is read after the job has left the running state, as its thread fills the file
    // list until then.
    EXPECT_EQ(CDlcJob::Instance().GetState(), CDlcJob::kSucceeded);
    EXPECT_FALSE(CDlcJob::Poll());
    EXPECT_EQ(FileIds(mgr()), (std::vector<std::int32_t>{7020}));
    EXPECT_EQ(GetDlcFileSource(), &mgr());
    EXPECT_TRUE(CDlcJob::Terminate());
    EXPECT_EQ(GetDlcFileSource(), nullptr);
    // Started again so that the fixture's TearDown finds the manager in the state SetUp left it.
    ASSERT_TRUE(mgr().Initialize());
}

} // namespace
