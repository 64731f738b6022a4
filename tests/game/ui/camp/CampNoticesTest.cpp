// The camp's content notices: new downloadable items announced one by one.
#include "game/ui/camp/CampNotices.h"

#include "game/battle/BattleEnv.h"
#include "game/data/EquipmentFixData.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/DlcPackageWriter.h"
#include "tools/fixtures/DlcTables.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Weapon records 151.. carrying model numbers 310.., one registered file each.
fixtures::Bytes NoticeWeaponPackage(std::uint32_t count) {
    // Records are written back to back while groups gains one entry per record, so both stay in
    // the same order. A count of 3 gives ids 151, 152, 153 with models 310, 311, 312, and the
    // tests use that fixed distance to get from an announced id to its file number.
    fixtures::Bytes records;
    std::vector<std::vector<std::uint32_t>> groups;
    for (std::uint32_t i = 0; i < count; ++i) {
        CWeaponFixData r;
        r.Reset();
        r.id = static_cast<std::uint16_t>(151 + i);
        r.modelIds[0] = static_cast<std::uint16_t>(310 + i);
        const fixtures::Bytes one = fixtures::WriteRecord(r);
        records.insert(records.end(), one.begin(), one.end());
        groups.push_back({310 + i});
    }
    fixtures::DlcPackageWriter p(2, 1);
    p.SetItem(14, records).FileGroups(groups);
    return p.Build();
}

// SetUp builds the singletons around the notices from the bottom up, and TearDown takes them down
// in exact reverse, so the target tables outlast the content manager that is initialized over
// them.
class CampNoticesTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetFrameStep(1);
        fixtures::DlcTargetTables::Create();
        ASSERT_TRUE(DlcMgr::Instance().Initialize());
        list = CPrimDrawList::Create();
        ASSERT_NE(list, nullptr);
        EnterScenario(0);
        CBattleEnv::SetInstance(&env);
    }
    void TearDown() override {
        // env is a member of this fixture, so the global pointer is cleared before the object
        // behind it is destroyed.
        CBattleEnv::SetInstance(nullptr);
        CPrimDrawList::Destroy();
        DlcMgr::Instance().Terminate();
        fixtures::DlcTargetTables::Destroy();
        ArchiveFixture::TearDown();
    }
    void EnterScenario(std::int32_t scenario) {
        S_BATTLE_SCENARIO_SETUP setup;
        setup.sceneType = 0;
        setup.scenarioId = scenario;
        env.SetScenarioSetupUnchecked(setup);
    }
    void Install(std::uint32_t weapons) {
        const fixtures::Bytes bytes = NoticeWeaponPackage(weapons);
        DlcMgr::Instance().MergePackage(bytes.data(), bytes.size());
    }
    // False covers a number without a file id and an unregistered file as well as a seen one; true
    // alone proves that the file is installed and still unannounced.
    bool IsUnseen(std::uint32_t number) const {
        std::int32_t file = 0;
        if (!DlcMgr::NumberToFileId(DlcMgr::kWeapon, number, &file)) return false;
        const DlcMgr::DlcFileInfo* info = DlcMgr::Instance().FindFile(file);
        return info != nullptr && info->unseen != 0;
    }
    // The queue is emptied first, so Count() afterwards holds this frame's sprites alone. Passing
    // false runs the update but skips the draw, which is how a test hides the box.
    void Frame(bool drawn = true) {
        list->ResetQueue();
        notices.Update();
        if (drawn) notices.Draw();
    }

    CBattleEnv env;
    CPrimDrawList* list = nullptr;
    CUIAdInfo notices;
};

TEST_F(CampNoticesTest, WithoutNewContentTheInformationPageEndsAtOnceAndNothingIsDrawn) {
    notices.Init();
    Frame();
    EXPECT_EQ(notices.GetPage(), CUIAdInfo::kPageInformation);
    EXPECT_EQ(notices.GetPageState(), CUIAdInfo::kFinished);
    EXPECT_EQ(list->Count(), 0u);
}

TEST_F(CampNoticesTest, ThreeItemsShowInTurnFor540FramesWithOneChimeEach) {
    Install(3);
    notices.Init();
    ASSERT_EQ(notices.GetNotices().GetCount(), 3u);
    std::vector<std::uint32_t> announced, faded;
    std::uint32_t chimes = 0, frames = 0, inFade = 0;
    bool chimed = false;
    // Three turns need about 3 * 542 = 1626 frames, so the limit of 5000 only stops a run that
    // never finishes.
    while (notices.GetPageState() != CUIAdInfo::kFinished && frames < 5000) {
        const std::int32_t before = notices.GetPageState();
        // The front is read before the update, which may drop the entry, and Begin() is read only
        // when the list has one.
        const std::uint32_t front = notices.GetNotices().GetCount() ? notices.GetNotices().Begin()->dataId : 0;
        Frame();
        ++frames;
        // Updates are counted by the state they start in, so the one that leaves state 5 is
        // included: timer values 0 to 541 make 542.
        if (before == 5) ++inFade;
        if (before == 1 && notices.GetPageState() == 4) {
            announced.push_back(front);
            EXPECT_FALSE(IsUnseen(310 + (front - 151))) << "marked announced as its turn starts";
            // Id 153 is the last of the three and has no successor to check; id 151 checks file
            // 311 and id 152 checks 312.
            if (front < 153) {
                EXPECT_TRUE(IsUnseen(311 + (front - 151))) << "the next one is not yet";
            }
        }
        if (before == 5 && notices.GetPageState() == 6) {
            faded.push_back(inFade);
            inFade = 0;
        }
        // The flag can stay set over many frames, so only its change from false to true counts as
        // a chime.
        if (notices.IsChimePlayed() && !chimed) ++chimes;
        chimed = notices.IsChimePlayed();
    }
    EXPECT_EQ(announced, (std::vector<std::uint32_t>{151, 152, 153})) << "in the content manager's order";
    // Timer 0..540 fades and holds; the update that finds 541 leaves.
    EXPECT_EQ(faded, (std::vector<std::uint32_t>{542, 542, 542}));
    EXPECT_EQ(chimes, 3u);
    Frame();
    EXPECT_EQ(notices.GetPage(), CUIAdInfo::kPageInformation) << "the emptied list gives way";
    EXPECT_EQ(list->Count(), 0u);
}

TEST_F(CampNoticesTest, TheBoxFadesInAndOutAndAHiddenBoxHoldsItsNotice) {
    Install(1);
    notices.Init();
    for (int i = 0; i < 30; ++i) Frame(false); // an event runs: the camp draws no box
    EXPECT_EQ(notices.GetPageState(), 4) << "the notice waits to be seen";
    // The first of these updates still finds an undrawn box and only then is it drawn; the second
    // update sees that and enters state 5.
    Frame();
    Frame(); // the box was drawn: the fade starts at 0
    EXPECT_EQ(notices.GetPageState(), 5);
    // The fade rises over 30 timer steps, so timer 15 gives 127.5, which the integer frame alpha
    // cuts to 127.
    for (int i = 0; i < 16; ++i) Frame(); // timer 0..15
    EXPECT_FLOAT_EQ(notices.GetFade(), 255.0f * 15.0f / 30.0f);
    EXPECT_EQ(notices.GetFrameAlpha(), 127) << "the box follows the fade alone: it never dims here";
    ASSERT_EQ(list->Count(), 1u) << "the box; no glyphs without a text drawer";
    for (int i = 0; i < 100; ++i) Frame(false);
    EXPECT_FLOAT_EQ(notices.GetFade(), 255.0f) << "a fading notice keeps its clock while hidden";
    // The hidden frames took the timer from 16 to 115 and these take it from 116 to 525. That
    // leaves 15 steps of 540, so the fade out is at the same half as before.
    for (int i = 0; i < 410; ++i) Frame();
    EXPECT_FLOAT_EQ(notices.GetFade(), 255.0f * 15.0f / 30.0f) << "timer 525 of 540";
}

TEST_F(CampNoticesTest, ALaterNoticeWaitsForItsOwnShowing) {
    Install(2);
    notices.Init();
    // Up to the update that starts the second notice's turn; an event then hides the box.
    for (std::uint32_t frames = 0; frames < 2000; ++frames) {
        // The state is checked between update and draw, so the loop stops with the second notice's
        // turn begun and its box undrawn. A count of 1 marks that turn, since the first notice is
        // still listed during its own.
        Frame(false);
        if (notices.GetPageState() == 4 && notices.GetNotices().GetCount() == 1) break;
        notices.Draw();
    }
    ASSERT_EQ(notices.GetPageState(), 4) << "the second notice's turn";
    for (int i = 0; i < 20; ++i) Frame(false);
    EXPECT_EQ(notices.GetPageState(), 4) << "the first notice's showing does not count for it";
    Frame();
    Frame();
    EXPECT_EQ(notices.GetPageState(), 5);
}

TEST_F(CampNoticesTest, OutsideTheCampScenariosNothingRuns) {
    Install(1);
    notices.Init();
    // Init has already run under scenario 0, so it is the update that must notice the change and
    // leave both the state and the unseen mark alone.
    EnterScenario(2);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(notices.GetPageState(), 0);
    EXPECT_TRUE(IsUnseen(310)) << "not announced outside the camp";
    EXPECT_EQ(list->Count(), 0u);
}

} // namespace
