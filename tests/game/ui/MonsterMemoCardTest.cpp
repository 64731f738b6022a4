// The monster memo card: its index and defeat count, the second text's lock, and the
// notice panel putting a monster's card on its notice page once the message is read.
#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/TextDrawer.h"
#include "tools/fixtures/StoredRecords.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/hud/MonsterMemoCard.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts with the same two memo entries in the shared memo table. An entry's index is
// the order in which it was added, so swapping the two AddMemo calls would break every check that
// expects monster 41 at index 1.
class MonsterMemoCardTest : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        // One Update then moves a timer by one, which the exact stateTimer checks below rely on.
        SetFrameStep(1);
        AddMemo(40, 0); // entry 0: monster 40, second text free
        AddMemo(41, 1); // entry 1: monster 41, second text locked until 100 defeats
    }
    void TearDown() override {
        CAllMonsterMemoFixData::Destroy();
        ArchiveFixture::TearDown();
    }
    // The record goes through Reset first, so the fields not set here hold their defaults. A
    // counted value of 1 is what ties the second text to the defeat count.
    static void AddMemo(std::int16_t monster, std::uint8_t locked) {
        CMonsterMemoFixData memo;
        memo.Reset();
        memo.monsterId = monster;
        memo.counted = locked;
        querytest::AddFixtureRecord<CAllMonsterMemoFixData>(memo);
    }
};

TEST_F(MonsterMemoCardTest, ANewEntryClearsTheDefeatCountAndALockedTextWaitsForAHundredDefeats) {
    EXPECT_EQ(GetMonsterMemoIndex(41), 1);
    // An id with no memo entry gives -1, which is distinct from the valid index 0.
    EXPECT_EQ(GetMonsterMemoIndex(7), -1);
    CMonsterMemoCard card;
    // SetMonster takes the memo index and not the monster id, so 0 selects monster 40.
    card.SetMonster(0);
    card.defeatCount = 12;
    card.SetMonster(0);
    EXPECT_EQ(card.defeatCount, 12) << "the same entry keeps it";
    card.Update(true);
    EXPECT_EQ(card.viewToggle, 1u);
    card.Update(false);
    EXPECT_EQ(card.viewToggle, 1u) << "only a new press flips it";
    card.SetMonster(1);
    EXPECT_EQ(card.defeatCount, 0);
    card.defeatCount = 99;
    card.Update(true);
    // The toggle is still 1 from entry 0: changing the entry clears the count but leaves the
    // toggle alone.
    EXPECT_EQ(card.viewToggle, 1u) << "locked below 100 defeats";
    card.defeatCount = 100;
    // The call before this one also passed true, yet this one flips the toggle. True therefore
    // means a press in this frame, not a button held down.
    card.Update(true);
    EXPECT_EQ(card.viewToggle, 0u);
}

TEST_F(MonsterMemoCardTest, AMonsterNoticeShowsItsCardOnceTheMessageIsRead) {
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    // The draw list keeps the addresses of the panel's own primitives, so the panel has to outlive
    // every check on the queued entries.
    static CBattleNoticePanel panel;
    panel.Reset();
    // 41 is a monster id. The panel looks up the entry itself, which is why the card ends up with
    // memoIndex 1.
    panel.Enqueue(0, 41);
    panel.Open();
    // The bound turns a panel that never reaches state 4 into a failed assertion instead of an
    // endless loop.
    for (int i = 0; i < 10 && panel.state != 4; ++i) {
        panel.Update();
        panel.window.textBox.advanced = 1; // read
    }
    ASSERT_EQ(panel.state, 4);
    EXPECT_EQ(panel.memoCard.memoIndex, 1u);
    EXPECT_EQ(panel.memoCard.page, 1u);
    list->ResetQueue();
    panel.Draw();
    EXPECT_GE(list->Count(), 1u) << "the card";
    // The rectangle holds left, top, right and bottom, so this is the card's full width. The
    // squeeze below is left to the transform.
    EXPECT_FLOAT_EQ(panel.memoCard.prims.frame.rect[2] - panel.memoCard.prims.frame.rect[0], 1176.0f);
    // Opening (t = 9): the card is squeezed to 1 - cos(pi/4) of its width between a
    // transform and its restore; closing at t = 6 to cos(pi/6).
    const struct {
        // A timer of -1 is idle. Both angles fit t x pi/36: 9 gives pi/4 and 6 gives pi/6. Opening
        // at 0 gives 1 - cos(0) = 0, so the first frame still queues the card, at no width.
        std::int32_t opening, closing;
        float scale;
    } squeezes[] = {{9, -1, 0.29289322f}, {-1, 6, 0.86602540f}, {0, -1, 0.0f}};
    for (const auto& c : squeezes) {
        panel.openingTimer = c.opening;
        panel.closingTimer = c.closing;
        list->ResetQueue();
        panel.Draw();
        // The transform, the card and the restore take entries 0, 1 and 2, so fewer than three
        // would make the indexing below run past the end.
        ASSERT_GE(list->Count(), 3u);
        EXPECT_EQ(list->Entries()[0].first, &panel.openTransform);
        EXPECT_EQ(panel.openTransform.enabled, 1u);
        EXPECT_NEAR(panel.openTransform.axisScale[0], c.scale, 1e-6f) << c.opening << " " << c.closing;
        EXPECT_EQ(panel.openTransform.axisScale[1], 1.0f);
        EXPECT_EQ(list->Entries()[2].first, &panel.restoreTransform) << "right after the card";
        // The restore is a transform switched off; without it whatever is queued after the card
        // would be squeezed too.
        EXPECT_EQ(panel.restoreTransform.enabled, 0u);
    }
    panel.openingTimer = panel.closingTimer = -1;
    list->ResetQueue();
    panel.Draw();
    EXPECT_NE(list->Entries()[0].first, &panel.openTransform) << "no transform once both timers are idle";
    for (int i = 0; i < 200; ++i) panel.Update();
    EXPECT_EQ(panel.state, 4) << "no press: the card stays";
    // The instance pointer refers to a local, so it is cleared before env goes out of scope.
    CBattleEnv::SetInstance(nullptr);
    CPrimDrawList::Destroy();
}

// The showcase turns the monster: the card's wait starts once it has its model, and the
// notice ends only after the showcase has.
class FakeShowcase : public INoticeShowcase {
public:
    bool IsIdle() const override { return !begun; }
    void BeginMemo(std::uint32_t memo) override {
        begun = true;
        memoIndex = memo;
    }
    // Nothing counts busyUpdates down: the showcase stays busy until the test sets it back to 0.
    bool IsBusy() const override { return busyUpdates > 0; }
    void SetInteraction(bool on) override { interaction = on; }
    // End is only counted and does not set ended, so a test can hold the panel between asking for
    // the end and seeing it.
    void End() override { ++ends; }
    bool HasEnded() const override { return ended; }
    void Reset() override { begun = false; }
    // Interaction starts true so that a false seen later proves the panel switched it off. In the
    // same way, 999 matches no entry, so memoIndex can only become 1 through BeginMemo.
    bool begun = false, interaction = true, ended = false;
    std::uint32_t memoIndex = 999;
    int busyUpdates = 0, ends = 0;
};

TEST_F(MonsterMemoCardTest, TheCardWaitsForTheShowcaseAndTheNoticeEndsAfterIt) {
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    FakeShowcase showcase;
    SetNoticeShowcase(&showcase);
    static CBattleNoticePanel panel;
    panel.Reset();
    panel.Enqueue(0, 41);
    panel.Open();
    panel.Update(); // open: the showcase begins with entry 1, not yet interactive
    EXPECT_TRUE(showcase.begun);
    EXPECT_EQ(showcase.memoIndex, 1u);
    EXPECT_FALSE(showcase.interaction);
    showcase.busyUpdates = 1;
    for (int i = 0; i < 10 && panel.state != 4; ++i) {
        panel.window.textBox.advanced = 1;
        panel.Update();
    }
    ASSERT_EQ(panel.state, 4);
    // Thirty updates would have moved the timer well past 0 if the busy showcase did not hold it.
    for (int i = 0; i < 30; ++i) panel.Update();
    EXPECT_EQ(panel.stateTimer, 0u) << "held while the showcase loads";
    EXPECT_FALSE(showcase.interaction);
    showcase.busyUpdates = 0;
    panel.Update();
    EXPECT_TRUE(showcase.interaction);
    EXPECT_EQ(panel.stateTimer, 1u);
    // A decide press after the wait, as the panel takes it: the closing starts.
    panel.closingTimer = 0;
    panel.requestedState = 5;
    // Enough updates for the closing to run out and for state 6 to be updated repeatedly, so a
    // count of 1 shows that End is not called again on each of them.
    for (int i = 0; i < 30; ++i) panel.Update();
    EXPECT_EQ(panel.state, 6) << "waiting for the showcase";
    EXPECT_EQ(showcase.ends, 1);
    showcase.ended = true;
    for (int i = 0; i < 3; ++i) panel.Update();
    EXPECT_TRUE(panel.IsFinished());
    EXPECT_FALSE(showcase.begun) << "reset";
    // The panel reaches the showcase through this global pointer, which must not outlive the local
    // object.
    SetNoticeShowcase(nullptr);
    CBattleEnv::SetInstance(nullptr);
}

// The full page (the monster list's) shows the monster's experience and money, its
// registered mark from the save's registry, and a line per drop.
TEST_F(MonsterMemoCardTest, TheFullPageShowsTheFiguresTheMarkAndTheDrops) {
    CAllMonsterData::Create();
    CMonsterData monster{};
    monster.Reset();
    monster.id = 41;
    monster.words[21 - 4] = 1234; // experience
    monster.words[22 - 4] = 56;   // money
    // The record is written to bytes and read back by the table's own reader, so the card finds
    // monster 41 by the normal lookup.
    ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterData::GetInstance(), fixtures::WriteRecord(monster)));
    auto save = std::make_unique<CGameSaveData>();
    // The unique_ptr keeps ownership. The global pointer is cleared at the end of the test, before
    // the save is freed.
    SetCurrentGameData(save.get());
    // The handle is just a non-null value with no texture behind it; it may be stored but not
    // dereferenced.
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    // Counts the glyph sprites that are visible. The checks use a lower bound, one glyph per
    // digit, so extra glyphs on the line do not fail them.
    const auto shown = [](const CPrimSprt* glyphs, std::uint32_t n) {
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < n; ++i) k += glyphs[i].IsHidden() ? 0 : 1;
        return k;
    };
    static CMonsterMemoCard card;
    card.Reset();
    card.SetMonster(1);
    card.page = 0;
    card.Draw();
    EXPECT_TRUE(card.prims.registered.IsHidden()) << "not registered yet";
    EXPECT_GE(shown(card.prims.exp, CMonsterMemoCard::kLineGlyphs), 4u) << "1234";
    EXPECT_GE(shown(card.prims.gold, CMonsterMemoCard::kLineGlyphs), 2u) << "56";
    save->playRecord.SetMonsterRegistered(41);
    // The card is not set up again after the registration, so Draw itself must look the mark up in
    // the save.
    card.Draw();
    ASSERT_FALSE(card.prims.registered.IsHidden());
    EXPECT_FLOAT_EQ(card.prims.registered.rect[0], card.origin[0] + 828.0f);
    EXPECT_FLOAT_EQ(card.prims.registered.rect[1], card.origin[1] + 40.0f);
    // The notice page shows none of them.
    card.page = 1;
    // The same card has just shown the mark and both figures, so Draw has to hide what the earlier
    // page left behind.
    card.Draw();
    EXPECT_TRUE(card.prims.registered.IsHidden());
    EXPECT_EQ(shown(card.prims.exp, CMonsterMemoCard::kLineGlyphs), 0u);
    EXPECT_EQ(shown(card.prims.gold, CMonsterMemoCard::kLineGlyphs), 0u);
    CTextDrawer::Destroy();
    SetCurrentGameData(nullptr);
    CAllMonsterData::Destroy();
}

} // namespace
