// The church's skill window on a small tree: the grid searches, the cursor's sounds,
// decide into refusal, question and learning, the skills a learning makes available,
// the learning animation and the reset view's refund at frame steps 1, 2 and 3.
#include "game/data/CharacterFixData.h"
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SkillFixData.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/window/SkillEditWnd.h"
#include "tests/game/ui/QueryFixture.h"
#include "tests/game/ui/SheetLayoutCheck.h"
#include "tests/game/ui/SkillTreeFixture.h"
#include "tests/source/system/PadFixture.h"
#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/SkillSheetWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using querytest::AddFixtureRecord;

// The sound observer is a lambda without captures, so it cannot reach the fixture; the ids it
// hears go to this namespace-scope list, which SetUp empties for the next test.
std::vector<std::uint32_t> g_skillSounds;

// The small tree of SkillTreeFixture.h.
class SkillEditWndTest : public PadManagerTest {
protected:
    // The order matters: the pad base comes up first, then the skill world and the list element
    // pool, and last the window, which is built on top of them.
    void SetUp() override {
        PadManagerTest::SetUp();
        Plug(1);
        g_skillSounds.clear();
        SetFixedSoundObserver([](std::uint32_t id) { g_skillSounds.push_back(id); });
        world.Start();
        SetListElementPool(64, pool);
        window = std::make_unique<CUISkillEditWnd>();
    }
    void TearDown() override {
        // The window goes first, while the element pool and the skill world it was built on still
        // exist.
        window.reset();
        ClearListElementPool();
        world.Stop();
        SetFixedSoundObserver(nullptr);
        // A neutral pad state and one step release whatever button the test left held before the
        // base fixture closes down.
        plat::InputPadChanged(1, Pad());
        Step();
        PadManagerTest::TearDown();
    }
    CCharacterRecord& Record() { return world.Record(); }
    // The learning view on family 0 (and the given others), browsing.
    void Browse(std::initializer_list<std::int32_t> ids = {0}) {
        // The mode and the requested mode are both forced to 0 after the members are shown, so a
        // test starts in browsing without running the frames of an opening.
        window->SetViewMode(0);
        window->ShowMembers(ids.begin(), static_cast<std::uint32_t>(ids.size()), 0);
        window->mode = window->requestedMode = 0;
    }
    // Feeds one pad state and runs the input handling alone. UpdateMain is not called, so a
    // decision can be read from requestedMode before the window has acted on it. Passing the same
    // buttons again counts as holding them; a new fresh press needs Press(0) in between.
    void Press(std::uint16_t buttons) {
        plat::InputPadChanged(1, Pad(buttons));
        Step();
        window->UpdateInput();
    }
    // One whole frame, update before drawing. Both halves are needed, because the refund of the
    // reset view advances in the drawing.
    void Frame() {
        window->UpdateMain();
        window->DrawMain();
    }
    // Writes the cursor directly, with no search, clamp or sound, so a test can also start from a
    // cell outside the grid.
    void Place(std::int32_t col, std::int32_t row) {
        window->cursorCol = col;
        window->cursorRow = row;
    }
    // The slot under the cursor, or -1 where the cell holds none. Tests compare slots because
    // several moves may end on a different row and column than the one aimed at.
    std::int32_t Slot() const { return CUISkillEditWnd::GetCellSlot(window->cursorCol, window->cursorRow); }

    SmallSkillWorld world;
    std::unique_ptr<CUISkillEditWnd> window;
    // Static, so the elements outlive the window and the fixture object; SetUp hands the same 64
    // to each test and TearDown takes them back.
    static inline CListElement pool[64];
};

// On this tree slot 0 sits at column 1, row 0, slot 6 at column 1, row 2 and slot 12 at column 0,
// row 4. A search that finds nothing in its own line goes on to neighbouring ones: left from slot
// 0 meets an empty cell at (0, 0) and walks down column 0 to slot 12.
TEST_F(SkillEditWndTest, GridSearchesClampAtTheEdgeAndTestItAgain) {
    Browse();
    struct Case {
        const char* name;
        std::int32_t col, row;
        void (CUISkillEditWnd::*move)();
        std::int32_t slot;
    } const cases[] = {
        {"up from slot 12: column 0 is empty above, column 1 from row 4", 0, 4, &CUISkillEditWnd::MoveUp, 6},
        {"up on row 0 keeps the cell", 1, 0, &CUISkillEditWnd::MoveUp, 0},
        {"right on column 8 keeps the cell", 8, 0, &CUISkillEditWnd::MoveRight, 32},
        {"left from column 1 tries the next rows", 1, 0, &CUISkillEditWnd::MoveLeft, 12},
        {"down from slot 6 to slot 13", 1, 2, &CUISkillEditWnd::MoveDown, 13},
        {"right from slot 12 to slot 13", 0, 4, &CUISkillEditWnd::MoveRight, 13},
    };
    for (const Case& c : cases) {
        // The cursor is set anew for each case, so no case depends on where the one before it
        // ended.
        Place(c.col, c.row);
        (window.get()->*c.move)();
        EXPECT_EQ(Slot(), c.slot) << c.name;
    }
    // The snap moves down before it moves right: from (0, 0) to slot 12 below it.
    Place(42, -3);
    // Both coordinates lie outside the grid, so they must be brought back to (0, 0) before the
    // search. That cell is empty; a search to the right first would have stopped at slot 0 in
    // column 1 instead of slot 12.
    window->SnapCursor();
    EXPECT_EQ(Slot(), 12);
}

TEST_F(SkillEditWndTest, AnEmptyTreeFindsNothingAndADecideTouchesNothing) {
    // The tables are removed before Browse, so the member is shown with no skill data at all and
    // the cursor has no slot to snap to.
    CAllSkillSystemFixData::Destroy();
    CAllSkillLearnFixData::Destroy();
    CAllSkillCommonFixData::Destroy();
    Browse();
    EXPECT_EQ(window->cursorCol, 0);
    EXPECT_EQ(Slot(), -1);
    // With no slot anywhere, a search in each of the four directions must come to an end and leave
    // the cursor where it was.
    for (auto move : {&CUISkillEditWnd::MoveUp, &CUISkillEditWnd::MoveRight, &CUISkillEditWnd::MoveDown,
                      &CUISkillEditWnd::MoveLeft}) {
        const std::int32_t col = window->cursorCol, row = window->cursorRow;
        (window.get()->*move)();
        EXPECT_EQ(window->cursorCol, col);
        EXPECT_EQ(window->cursorRow, row);
    }
    // A copy of the whole record lets the byte comparison below notice a change to any field, not
    // just to the points or the learned bits.
    const CCharacterRecord before = Record();
    Press(plat::kPadB);
    EXPECT_EQ(window->requestedMode, 9);
    // The result tells two refusals apart: -1 when the cell has no skill to learn, 0 when the
    // points do not suffice.
    EXPECT_EQ(window->learnResult, -1); // text 2939
    EXPECT_EQ(std::memcmp(&before, &Record(), sizeof before), 0);
    for (bool flag : window->newFlags) EXPECT_FALSE(flag);
}

// Sound 5 marks a move that failed and sound 0 one that succeeded. The failure is heard on the
// fresh press alone; otherwise a held button at the edge would sound again at each repeat.
TEST_F(SkillEditWndTest, CursorSoundsFreshPressAgainstRepeat) {
    Browse();
    Place(1, 0);
    Press(plat::kPadUp); // stays: a fresh press is an error
    EXPECT_EQ(g_skillSounds, std::vector<std::uint32_t>{5});
    g_skillSounds.clear();
    for (int i = 0; i < 60; ++i) Press(plat::kPadUp); // held: repeats stay silent
    EXPECT_TRUE(g_skillSounds.empty());
    // The release makes the following press a fresh one.
    Press(0);
    Press(plat::kPadDown);
    EXPECT_EQ(Slot(), 6);
    EXPECT_EQ(g_skillSounds, std::vector<std::uint32_t>{0});
}

TEST_F(SkillEditWndTest, DecideRefusesLearnsAndHighlightsWhatBecameAvailable) {
    // Slot states in the record are 0 for locked, 1 for available and 2 for learned. Showing the
    // member is enough to raise slots without a requirement from 0 to 1.
    Browse();
    // Slots 0 and 6 have no requirement: the member's opening unlocked them silently.
    EXPECT_EQ(Record().GetSkillSlotState(0), 1);
    // The two flags differ in purpose: the new mark is set by the silent unlocking too, the
    // highlight is kept for skills that a learning made available.
    EXPECT_TRUE(window->newFlags[0]);
    EXPECT_FALSE(window->highlightFlags[0]);
    EXPECT_EQ(Record().GetSkillSlotState(12), 0);

    // One point short of the cost of slot 6, so the refusal comes from the points and not from the
    // slot's state.
    Record().skillPoints = 4;
    Place(1, 2); // slot 6, cost 5
    Press(plat::kPadB);
    // Without this release the second decide below would count as held and not as a new press.
    Press(0);
    EXPECT_EQ(window->requestedMode, 9);
    EXPECT_EQ(window->learnResult, 0); // short of points: text 2941
    EXPECT_FALSE(window->newFlags[6]);

    // No update has run since the refusal, so the window is put back to browsing by hand.
    window->mode = window->requestedMode = 0;
    Place(1, 0); // slot 0, cost 1
    Press(plat::kPadB);
    EXPECT_EQ(window->requestedMode, 7);
    // Requests the state in which the question is open, without playing the steps that lead there;
    // the update then sets up the answer list.
    window->requestedMode = 8;
    window->UpdateMain();
    // A missing cursor entry reads as -1, so the test fails with a value instead of following a
    // null pointer.
    EXPECT_EQ(window->confirmWindow.list.GetCursorData() != nullptr
                  ? static_cast<const MenuValueRecord*>(window->confirmWindow.list.GetCursorData())->value
                  : -1,
              1); // the second answer preselected
    // Answer 0 agrees. The learning takes effect inside OnConfirm, before any animation: slot 0
    // goes to state 2 and 4 points less its cost of 1 leave 3.
    window->confirmWindow.result = 0;
    window->OnConfirm();
    EXPECT_EQ(window->requestedMode, 5);
    EXPECT_EQ(window->learnSlot, 0);
    EXPECT_EQ(Record().GetSkillSlotState(0), 2);
    EXPECT_EQ(Record().skillPoints, 3);

    // State 2 finds slots 12 and 13 available; the last one animates.
    window->learnSlot = -1;
    // Clearing learnSlot stands for a finished animation, so state 2 can be requested directly.
    // Two frames let the window enter that state and do its search.
    window->requestedMode = 2;
    Frame();
    Frame();
    EXPECT_EQ(window->requestedMode, 4);
    EXPECT_EQ(window->highlightSlot, 13);
    EXPECT_TRUE(window->newFlags[12] && window->newFlags[13]);
    EXPECT_TRUE(window->highlightFlags[12] && window->highlightFlags[13]);

    // The second answer learns nothing.
    Record().skillPoints = 10;
    window->mode = window->requestedMode = 0;
    window->highlightSlot = -1;
    Place(0, 4);
    window->confirmWindow.result = 1;
    window->OnConfirm();
    EXPECT_EQ(window->requestedMode, 0);
    EXPECT_EQ(Record().GetSkillSlotState(12), 1);
}

// The thresholds count frames, not updates. The jump to 80 comes at frame 43, which steps of 1, 2
// and 3 reach at updates 43, 22 (frame 44) and 15 (frame 45). The sound comes at frame 17, reached
// at updates 17, 9 and 6.
TEST_F(SkillEditWndTest, TheLearningAnimationEndsAtItsFrame43) {
    struct Case {
        std::uint32_t step;
        int jumpUpdate, soundUpdate;
    } const cases[] = {{1, 43, 17}, {2, 22, 9}, {3, 15, 6}};
    for (const Case& c : cases) {
        SetFrameStep(c.step);
        // The previous case has learned slot 0, so the record is rebuilt with the member joined
        // and with points to spend.
        Record().Reset(0);
        Record().joined = 1;
        Record().skillPoints = 5;
        Browse();
        Place(1, 0);
        window->confirmWindow.result = 0;
        window->OnConfirm();
        Frame(); // the switch to the learning state
        ASSERT_EQ(window->mode, 5);
        // Drops what was heard before the animation, so the first entry in the list belongs to it.
        g_skillSounds.clear();
        int jump = 0, sound = 0;
        // The limit of 60 ends the loop even if learnSlot never turns negative; the expectations
        // then report the missing event as update 0.
        for (int update = 1; update <= 60 && window->learnSlot >= 0; ++update) {
            Frame();
            if (sound == 0 && !g_skillSounds.empty()) sound = update;
            if (jump == 0 && window->learnFrames == 80.0f) jump = update;
        }
        EXPECT_EQ(jump, c.jumpUpdate) << "step " << c.step;
        EXPECT_EQ(sound, c.soundUpdate) << "step " << c.step;
        EXPECT_EQ(g_skillSounds, std::vector<std::uint32_t>{23});
        Frame();
        EXPECT_EQ(window->requestedMode, 6);
    }
}

// The wait lasts 52 frames and so scales with the frame step, giving 52, 26 and 18 updates. The
// refund gives three points per update whatever the step: 9 points take the update that ends the
// wait and two more, hence 54, 28 and 20.
TEST_F(SkillEditWndTest, TheResetRefundIsSteppedByTheDrawing) {
    struct Case {
        std::uint32_t step;
        std::uint32_t learned; // bits of slots 0..31
        std::int16_t points;
        int endUpdate;
        std::int32_t pointsAfter;
    } const cases[] = {
        {1, 0, 0, 52, 0},                  // nothing to give back: 52 frames
        {2, 0, 0, 26, 0},
        {3, 0, 0, 18, 0},
        {1, 1u | 1u << 6 | 1u << 12, 0, 54, 9}, // 1 + 5 + 3 by threes from frame 52
        {2, 1u | 1u << 6 | 1u << 12, 0, 28, 9},
        {3, 1u | 1u << 6 | 1u << 12, 0, 20, 9},
        {1, 1u | 1u << 6 | 1u << 12, 9995, 54, 10000}, // clamped
    };
    for (const Case& c : cases) {
        SetFrameStep(c.step);
        Record().Reset(0);
        Record().joined = 1;
        // A learned slot is also an unlocked one, so both bit sets get the same value.
        Record().unlocked[0] = Record().learned[0] = c.learned;
        Record().skillPoints = c.points;
        window->SetViewMode(1);
        const std::int32_t ids[] = {0};
        window->ShowMembers(ids, 1, 0);
        // Takes over the mode that showing the members asked for, in place of the frame that would
        // switch to it.
        window->mode = window->requestedMode;
        window->ForgetAllSkills();
        // The learned bits vanish at once while the points arrive later, during the countdown; a
        // timer of 0 marks the end of both.
        EXPECT_EQ(window->resetTimer, 1000);
        EXPECT_EQ(Record().learned[0], 0u);
        int end = 0;
        for (int update = 1; update <= 600 && window->resetTimer > 0; ++update) {
            Frame();
            if (window->resetTimer == 0) end = update;
        }
        EXPECT_EQ(end, c.endUpdate) << "step " << c.step << " learned " << c.learned;
        EXPECT_EQ(Record().skillPoints, c.pointsAfter);
        // The remainder must be used up in the clamped case too: 9995 + 9 stops at 10000 and the
        // surplus is dropped.
        EXPECT_EQ(window->refundLeft, 0);
    }
}

TEST_F(SkillEditWndTest, CellIconsBadgesAndMembers) {
    Browse();
    Record().learned[0] |= 1u;
    // With t as the skill's icon type, sprite 2t is the learned icon and 2t + 1 the available one.
    // Slot 0 has t = 10, giving 20 and 21; slot 6 has t = 200.
    struct Case {
        std::int32_t slot, icon;
    } const cases[] = {
        {0, 20},   // learned: 2t
        {6, -1},   // 2t + 1 = 401 lies outside the sheet: no sprite
        {12, 166}, // locked
        {13, 166},
        {1, 164},  // no skill
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->GetSlotIcon(c.slot, Record().GetSkillSlotState(c.slot)), c.icon) << c.slot;
    EXPECT_EQ(window->GetSlotIcon(0, 1), 21);
    EXPECT_EQ(window->GetSlotIcon(13, 1), 164); // its skill has no record
    EXPECT_EQ(window->GetSlotIconType(13), 164);
    const CUISkillEditWnd::CostBadge learned = window->GetSlotCostBadge(0);
    EXPECT_EQ(learned.number, 1);
    EXPECT_EQ(learned.colour, 79);
    EXPECT_EQ(window->GetSlotCostBadge(6).number, 5);
    // A locked slot shows no cost, which the badge expresses as -1.
    EXPECT_EQ(window->GetSlotCostBadge(12).number, -1);

    Place(0, 4);
    window->PlaceCursorOnFirstLearned();
    EXPECT_EQ(Slot(), 0);
    EXPECT_EQ(window->infoPanel.slot, 0);
    window->TerminateConfirm();
    EXPECT_EQ(window->confirmWindow.state, CPartWindow::kNotSetUp);

    // Twenty ids, alternating between two members, are more than the window keeps; the list is cut
    // to 16, so index 16 is the first invalid one.
    std::int32_t many[20];
    for (std::int32_t i = 0; i < 20; ++i) many[i] = i % 2 == 0 ? 0 : 1;
    window->ShowMembers(many, 20, 0);
    EXPECT_EQ(window->memberCount, 16u);
    window->SelectMember(16, 0);
    EXPECT_EQ(window->memberId, -1); // beyond the count
    EXPECT_EQ(window->treeRow, -1);
}

// Browse comes first because it makes slots 0 and 6 available. The cheapest costs 1, so one point
// is just enough and the comparison includes equality.
TEST_F(SkillEditWndTest, MemberCanLearnWhenAnAvailableSlotCostsWithinItsPoints) {
    Browse();
    Record().skillPoints = 0;
    EXPECT_FALSE(CanMemberLearnSkill(0));
    Record().skillPoints = 1;
    EXPECT_TRUE(CanMemberLearnSkill(0));
    EXPECT_FALSE(CanMemberLearnSkill(-1));
    EXPECT_FALSE(CanMemberLearnSkill(57)); // no record
}

TEST_F(SkillEditWndTest, ShoulderButtonsSwitchMembersOnlyWithTwo) {
    Browse({0});
    Press(plat::kPadRightShoulder);
    window->UpdateMain();
    EXPECT_TRUE(g_skillSounds.empty());
    EXPECT_EQ(window->memberIndex, 0);
    Press(0);
    Browse({0, 1});
    // Going left from index 0 leads to the last member. The single sound in the list also shows
    // that neither the lone member's press nor the second Browse made one.
    Press(plat::kPadLeftShoulder); // wraps to the last member
    window->UpdateMain();
    EXPECT_EQ(window->memberIndex, 1);
    EXPECT_EQ(window->memberId, 1);
    EXPECT_EQ(g_skillSounds, std::vector<std::uint32_t>{0});
}

} // namespace

namespace {

TEST(SkillSheetTest, TheGeneratorsLayoutMatchesTheTableAndEveryCellIsItsOwnColour) {
    datagen::SheetLayout layout;
    std::string error;
    // An assertion that stops the test, since everything below reads the layout.
    ASSERT_TRUE(datagen::ReadSheetLayout(std::string(OVT_DATAGEN_SOURCES) + "/sheets/skill.txt", false, &layout, error))
        << error;
    ExpectLayoutMatches(layout, SkillSheetSpriteTable(), CUISkillEditWnd::kSheetSprites);
    // A probe at each cell's centre, in every file, finds a colour no other cell or
    // file has.
    std::set<std::uint32_t> seen;
    for (std::uint32_t file = 5611; file <= 5616; ++file) {
        const std::vector<std::uint8_t> pixels = datagen::SkillSheetPixels(layout, file);
        ASSERT_EQ(pixels.size(), 1024u * 1024u * 4u);
        // A sample of the cells, among them 164 and 166, the icons for no skill and for a locked
        // one.
        for (std::uint32_t n : {0u, 15u, 16u, 164u, 166u, 191u}) {
            const SpriteDef& d = SkillSheetSpriteTable()[n];
            // Four bytes per pixel in rows of 1024; adding 32 to both coordinates leads from a
            // cell's corner to its centre.
            const std::uint8_t* p = &pixels[((d.y + 32u) * 1024u + d.x + 32u) * 4u];
            EXPECT_EQ(p[3], 255);
            // Red, green and blue are packed into one number, and the insertion fails if it is
            // already present. Alpha is checked separately and left out of the key.
            EXPECT_TRUE(seen.insert(p[0] | p[1] << 8 | p[2] << 16).second) << file << " cell " << n;
            // Flat: the cell's corner has the centre's colour.
            EXPECT_EQ(std::memcmp(p, &pixels[(d.y * 1024u + d.x) * 4u], 4), 0);
        }
        // The window's parts: the sub-box is flat, the cursor frame a ring with a clear
        // middle, the badge a disc with clear corners.
        const auto alphaAt = [&pixels](const SpriteDef& d, std::uint32_t u, std::uint32_t v) {
            // u and v count from the sprite's own corner; byte 3 of a pixel is its alpha.
            return pixels[((d.y + v) * 1024u + d.x + u) * 4u + 3];
        };
        const SpriteDef* table = SkillSheetSpriteTable();
        const SpriteDef& box = table[CUISkillEditWnd::kSubBoxSprite];
        const SpriteDef& cursor = table[CUISkillEditWnd::kCursorSprite];
        const SpriteDef& badge = table[CUISkillEditWnd::kBadgeSprite];
        EXPECT_EQ(box.w, 84);
        EXPECT_EQ(box.h, 104);
        EXPECT_EQ(alphaAt(box, 42, 52), 255);
        EXPECT_EQ(alphaAt(cursor, 2, 60), 255);
        EXPECT_EQ(alphaAt(cursor, 64, 60), 0);
        EXPECT_EQ(alphaAt(badge, 20, 20), 255);
        EXPECT_EQ(alphaAt(badge, 1, 1), 0);
    }
}

} // namespace
