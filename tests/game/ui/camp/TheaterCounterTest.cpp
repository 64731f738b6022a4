// The theater's movie picker and visit, and the shrine's conversation, as the camp
// shop runs them.
#include "tests/game/ui/camp/CampFixture.h"

#include "game/data/MusicFixData.h"
#include "game/data/PlayRecord.h"
#include "game/sound/BGMPlay.h"
#include "game/ui/camp/CampShop.h"
#include "game/ui/menu/MovieSelect.h"
#include "game/ui/menu/ShrineShop.h"
#include "game/ui/menu/TheaterShop.h"
#include "game/ui/text/CommonSheet.h"
#include "tests/game/ui/HudSheetStandIn.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace camptest {
namespace {

constexpr std::uint8_t kUp = 200, kLeft = 203, kRight = 205, kDown = 208, kCancel = 14, kDecide = 28;

// The parts of a movie record these tests vary: order is its place in the replay list, and variant
// is the movie's other version, or -1 for none.
struct MovieRow {
    std::int16_t movie;
    std::int16_t order;
    std::int16_t variant;
};

// Each test starts with a created but unfilled movie table, so a test that does not call Movies
// runs on movies without records.
class TheaterTest : public CampFixture {
protected:
    void SetUp() override {
        CampFixture::SetUp();
        UseSaveData();
        CAllMovieFixData::Create();
    }
    void TearDown() override {
        // The picker is a member and is destroyed after this function, when the camp is already
        // gone, so its focus is dropped here first.
        picker.hasFocus = false;
        CAllMovieFixData::Destroy();
        CampFixture::TearDown();
    }
    void Movies(std::initializer_list<MovieRow> rows) {
        fixtures::ByteWriter w;
        // The writes must follow the stored layout exactly, because the table parses these bytes:
        // 4 + 5 * 2 + 1 + 1 = 16 per row.
        for (const MovieRow& r : rows) w.I32(0).I16(r.movie).I16(r.order).I16(r.variant).I16(0).I16(0).I8(0).U8(100);
        ASSERT_TRUE(fixtures::ReadInto(*CAllMovieFixData::GetInstance(), w.Take()));
    }
    void Seen(std::initializer_list<std::uint32_t> movies) {
        // Marks are only added, so a test that goes through several sets has to clear the play
        // record between them.
        for (std::uint32_t m : movies) save->playRecord.SetMovieSeen(m, true);
    }
    std::vector<std::int32_t> Listed() const {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < picker.itemCount; ++i) out.push_back(static_cast<std::int32_t>(picker.list[i]));
        return out;
    }
    // One picker frame with the key newly pressed.
    void Press(std::uint8_t key) {
        // The first Step takes in the key before the picker looks at it. The second takes in the
        // release, without which pressing the same key again would not count as new.
        plat::InputKeyEvent(key, true);
        Step();
        picker.UpdateMain();
        plat::InputKeyEvent(key, false);
        Step();
    }
    void OpenPicker() {
        picker.BuildList();
        picker.SetInputFocus(true);
    }
    CUIMovieSelectWnd picker;
};

TEST_F(TheaterTest, TheListHoldsTheSeenStoryMoviesInReplayOrder) {
    // 20 is 2's other version; 30 is in no record; 0 and 1 are never listed.
    Movies({{5, 0, -1}, {2, 1, 20}, {7, 2, -1}});
    // 0 and 1 drop out. Movie 5 has order 0, 2 has order 1, 20 shares its base movie's order 1, 7
    // has order 2, and 30, having no record, comes last.
    Seen({0, 1, 2, 5, 7, 20, 30});
    picker.BuildList();
    EXPECT_EQ(Listed(), (std::vector<std::int32_t>{5, 2, 20, 7, 30})) << "a tie keeps the ascending order";
    EXPECT_EQ(picker.GetCurrentMovie(), 5);
    EXPECT_EQ(picker.tiles[2].movie, 20);
    EXPECT_EQ(picker.tiles[2].thumbnail, 2) << "an alternate version shows its base movie's picture";
    EXPECT_EQ(picker.tiles[5].movie, -1);
    EXPECT_EQ(GetBaseMovieNumber(20), 2);
    EXPECT_EQ(GetBaseMovieNumber(30), 30);
    EXPECT_EQ(GetBaseMovieNumber(75), 75);
    // The rows of 5 and 7 hold -1 as their variant, so a bare search for -1 among the variants
    // would wrongly answer 5.
    EXPECT_EQ(GetBaseMovieNumber(-1), -1) << "no movie is no record's missing alternate";
    // The cell is the movie number less 2, for movies 2 to 42; numbers outside that range have no
    // picture.
    EXPECT_EQ(GetMovieThumbnailCell(2), 0);
    EXPECT_EQ(GetMovieThumbnailCell(42), 40);
    for (std::int32_t none : {0, 1, 43, 69, -1}) EXPECT_EQ(GetMovieThumbnailCell(none), -1) << none;
    // Tiles fill a column of three before the next.
    EXPECT_FLOAT_EQ(picker.tiles[4].position[0], 60.0f + 272.0f);
    // Index 4 is column 4 / 3 = 1 and row 4 % 3 = 1, so one step of 272 across and one of 168 down
    // are added to the first tile's place.
    EXPECT_FLOAT_EQ(picker.tiles[4].position[1], 144.0f + 168.0f);
}

TEST_F(TheaterTest, AnEmptyListNeverMovesTheCursor) {
    // Both are marked as seen but are never listed, so the list is empty although the record is
    // not.
    Seen({0, 1});
    OpenPicker();
    EXPECT_EQ(picker.GetItemCount(), 0u);
    EXPECT_EQ(picker.GetCurrentMovie(), -1);
    // Counts here are unsigned: a last index computed as count - 1 would wrap to a huge number for
    // an empty list and let the cursor run.
    for (std::uint8_t key : {kRight, kDown, kRight, kDown, kLeft, kUp}) {
        Press(key);
        EXPECT_EQ(picker.cursor, 0u) << int{key};
        EXPECT_EQ(picker.top, 0u) << int{key};
        EXPECT_EQ(picker.GetCurrentMovie(), -1);
    }
    EXPECT_TRUE(sounds().empty()) << "no move, no cursor sound";
}

TEST_F(TheaterTest, SixteenMoviesScrollOneColumnAndPullTheCursorBack) {
    Seen({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    OpenPicker();
    ASSERT_EQ(picker.GetItemCount(), 16u);
    // The cursor moves three entries per column: 0, 3, 6, 9, 12. Movie 2 sits at index 0, so index
    // 15 is movie 17.
    for (int i = 0; i < 4; ++i) Press(kRight);
    EXPECT_EQ(picker.cursor, 12u);
    Press(kDown);
    Press(kDown);
    EXPECT_EQ(picker.cursor, 14u);
    // Keeping the cursor at 14 would point at 3 + 14 = 17, past the last index 15. It drops to 12,
    // and 3 + 12 = 15 is movie 17.
    Press(kRight);
    EXPECT_EQ(picker.top, 3u) << "list index 15 exists, so the grid scrolls one column";
    EXPECT_EQ(picker.cursor, 12u) << "the new column is one long: back to its only entry";
    EXPECT_EQ(picker.GetCurrentMovie(), 17);
    Press(kDown);
    EXPECT_EQ(picker.cursor, 12u) << "the last entry moves no further down";
    Press(kRight);
    EXPECT_EQ(picker.top, 3u);
    // Four presses bring the cursor back to the first shown column without scrolling; the fifth,
    // at the edge, moves top from 3 to 0.
    for (int i = 0; i < 4; ++i) Press(kLeft);
    EXPECT_EQ(picker.cursor, 0u);
    Press(kLeft);
    EXPECT_EQ(picker.top, 0u);
    EXPECT_EQ(picker.GetCurrentMovie(), 2);
    EXPECT_EQ(picker.tiles[picker.cursor].selected, 1);
}

// The left arrow shows once columns lie to the left, the right one while more than the
// fifteen shown remain; the right one is turned half round.
TEST_F(TheaterTest, TheScrollArrowsShowOnlyTowardsHiddenColumns) {
    TextureList* saved = CommonSheet;
    CommonSheet = EmptyHudSheet();
    Seen({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    OpenPicker();
    picker.position[0] = 228.0f;
    picker.position[1] = 120.0f;
    picker.DrawFrame();
    EXPECT_TRUE(picker.arrows[0].IsHidden()) << "the first column is shown";
    ASSERT_FALSE(picker.arrows[1].IsHidden()) << "a sixteenth movie lies to the right";
    // Blink counter 0: no bob; turned by pi the arrow's corners swap places.
    const SpriteDef& arrow = GetCommonSpriteDef(193);
    // After half a turn corner 0 lies where the opposite corner was, one full width and height
    // beyond the arrow's top left at (1656, 430).
    EXPECT_NEAR(picker.arrows[1].corners[0], 1656.0f + arrow.w, 1e-3f);
    EXPECT_NEAR(picker.arrows[1].corners[1], 430.0f + arrow.h, 1e-3f);
    // Set directly instead of scrolling by keys, because DrawFrame works out the arrows from top
    // and the item count.
    picker.top = 3;
    picker.DrawFrame();
    EXPECT_FALSE(picker.arrows[0].IsHidden());
    EXPECT_NEAR(picker.arrows[0].corners[0], 204.0f, 1e-3f);
    EXPECT_TRUE(picker.arrows[1].IsHidden()) << "3 + 15 covers all sixteen";
    CommonSheet = saved;
}

// The glow climbs from 0 to 252 in 30 frames and falls back in the next 30, while the highlight
// under it keeps a constant alpha of 160.
TEST_F(TheaterTest, TheSelectedTileGlowsInASixtyFramePulse) {
    CMovieThumbPlate tile;
    tile.movie = 44; // base movie above 42: no picture, but the tile keeps its highlight
    tile.thumbnail = 44;
    tile.selected = 1;
    const float at[2] = {228.0f, 120.0f};
    struct Case {
        std::uint32_t frames;
        std::uint8_t glow;
    } cases[] = {{0, 0}, {15, 126}, {30, 252}, {45, 126}, {60, 0}};
    for (const Case& c : cases) {
        tile.blinkCounter = c.frames;
        tile.Draw(at);
        EXPECT_FALSE(tile.highlight.IsHidden());
        EXPECT_EQ(tile.highlight.color.a, 160);
        EXPECT_EQ(tile.glow.color.a, c.glow) << c.frames;
        EXPECT_EQ(tile.glow.BlendMode(), 1u);
    }
    tile.selected = 0;
    tile.Draw(at);
    EXPECT_TRUE(tile.highlight.IsHidden());
    EXPECT_TRUE(tile.glow.IsHidden());
    SpriteDef def{};
    // Cell 40 belongs to movie 42 and is the last one, so 41 is refused.
    ASSERT_TRUE(GetMovieThumbnailDef(40, &def));
    EXPECT_EQ(def.x, 0);
    EXPECT_EQ(def.y, 800);
    EXPECT_FALSE(GetMovieThumbnailDef(41, &def));
}

TEST_F(TheaterTest, RandomMovesKeepTheCursorInsideTheList) {
    std::uint32_t seed = 12345;
    // A fixed seed gives the same key sequence on every run, so a failure can be repeated. The
    // upper bits are taken because the low bits of such a generator follow short cycles.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFFu; };
    const std::uint8_t keys[] = {kUp, kDown, kLeft, kRight};
    // The counts sit around the edges of the grid: a column of 3, a page of 15 and the first
    // entries beyond it. 68 fills movies 2 to 69.
    for (std::uint32_t count : {0u, 1u, 2u, 3u, 4u, 14u, 15u, 16u, 17u, 31u, 68u}) {
        save->playRecord = {};
        for (std::uint32_t m = 0; m < count; ++m) save->playRecord.SetMovieSeen(2 + m, true);
        OpenPicker();
        ASSERT_EQ(picker.GetItemCount(), count);
        for (int frame = 0; frame < 300; ++frame) {
            Press(keys[next() % 4]);
            // The grid scrolls by whole columns, so top stays a multiple of 3 whatever the keys
            // do.
            ASSERT_EQ(picker.top % 3, 0u) << count;
            ASSERT_LT(picker.cursor, CUIMovieSelectWnd::kTiles) << count;
            if (count == 0) {
                ASSERT_EQ(picker.cursor + picker.top, 0u);
                ASSERT_EQ(picker.GetCurrentMovie(), -1);
            } else {
                // The list index is top plus cursor. Checking the sum catches a scroll that leaves
                // the cursor on an empty tile of a short last column.
                ASSERT_LT(picker.cursor + picker.top, count) << count << " frame " << frame;
                ASSERT_GE(picker.GetCurrentMovie(), 2) << count;
            }
        }
    }
}

TEST_F(TheaterTest, CancelEndsThePickerWithoutMoving) {
    Seen({2, 3});
    OpenPicker();
    // Starts at a value other than 0, so that a callback reporting 0 can be told from no callback
    // at all.
    std::int32_t told = -5;
    picker.SetOwnerCallback(&told, [](void* c, std::int32_t v) { *static_cast<std::int32_t*>(c) = v; });
    Press(kCancel);
    EXPECT_EQ(picker.done, 1);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{4}));
}

TEST_F(TheaterTest, TheVisitGrantsTheDefaultsAndKeepsOneVersionPerProtagonist) {
    // Movie 12 has the other protagonist's version 60; 40 is a single movie.
    Movies({{12, 0, 60}, {40, 1, -1}});
    // With complete at 0 a fixed set is granted. With it at 1 the other movies follow, but of the
    // pair 12 and 60 only one is: 12 when second is 0, 60 when it is 1. Movie 40 has no other
    // version and is granted either way.
    struct Case {
        std::uint8_t second;
        std::uint8_t complete;
        std::vector<std::uint32_t> seen;
        std::vector<std::uint32_t> unseen;
    } cases[] = {
        {0, 0, {0, 1, 2, 10, 52}, {11, 12, 40, 60}},
        {0, 1, {0, 52, 12, 40}, {60}},
        {1, 1, {0, 52, 60, 40}, {12}},
    };
    for (const Case& c : cases) {
        // Marks from the previous case would otherwise make the unseen checks fail.
        save->playRecord = {};
        save->protagonistChoice = c.second;
        save->headBytes6196[7] = c.complete;
        UnlockDefaultMovies();
        for (std::uint32_t m : c.seen) EXPECT_TRUE(save->playRecord.IsMovieSeen(m)) << m << " second " << int{c.second};
        for (std::uint32_t m : c.unseen) EXPECT_FALSE(save->playRecord.IsMovieSeen(m)) << m << " second " << int{c.second};
    }
}

TEST_F(TheaterTest, MusicFollowsTheBaseMovie) {
    Movies({{36, 0, 61}});
    EXPECT_EQ(GetMovieBGM(36), 30);
    // Movie 61 has no music entry of its own to be found here: the record of 36 names it as
    // variant, so it is looked up as 36.
    EXPECT_EQ(GetMovieBGM(61), 30) << "the alternate plays its base movie's music";
    EXPECT_EQ(GetMovieBGM(10), 58);
    EXPECT_EQ(GetMovieBGM(42), 59);
    EXPECT_EQ(GetMovieBGM(3), -1);
}

// --- the visit through the camp shop ---------------------------------------------

class TheaterVisitTest : public TheaterTest {
protected:
    CUIShopModuleTheater& Theater() {
        return *static_cast<CUIShopModuleTheater*>(camp->GetShop().GetModule(CUICampShop::kTheater));
    }
    // Updates the theater module directly, so the tests put the camp's message window into the
    // state they need by hand.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            Theater().Update();
        }
    }
    // Makes the window look as if its line were shown and the player had acknowledged it, which is
    // what lets the module leave a message.
    void Confirm() {
        camp->GetMessageWindow().state = CTalkWindow::kShown;
        camp->GetMessageWindow().textBox.advanced = 1;
    }
};

TEST_F(TheaterVisitTest, WithoutTheBackgroundReaderTheVisitGoesStraightToTheFarewell) {
    // No "BackRead" thread: the request finds no slot to run in and is dropped.
    CUICampShop& shop = camp->GetShop();
    shop.StartModule(CUICampShop::kTheater);
    Run(1);
    EXPECT_TRUE(save->playRecord.IsMovieSeen(52)) << "the defaults are granted on entry";
    EXPECT_EQ(save->flagWords3428[0] & CUIShopModuleTheater::kVisitedBit, 0u) << "the visited bit waits for a greeting";
}

TEST_F(TheaterVisitTest, ADecidedMovieIsRequestedAfterTheFadeAndTheListComesBack) {
    Seen({2});
    CUIShopModuleTheater& theater = Theater();
    camp->GetShop().StartModule(CUICampShop::kTheater);
    theater.nextState = 0; // as after the sheet was read, on a later visit
    Run(1);
    Confirm();
    Run(2);
    EXPECT_EQ(theater.state, 4);
    EXPECT_NE(save->flagWords3428[0] & CUIShopModuleTheater::kVisitedBit, 0u);
    EXPECT_TRUE(theater.window.IsRegistered());
    EXPECT_EQ(theater.window.GetCurrentMovie(), 2);
    plat::InputKeyEvent(kDecide, true);
    Run(1);
    plat::InputKeyEvent(kDecide, false);
    EXPECT_EQ(theater.chosenMovie, 2);
    // The decision frame just records the movie; replay mode is switched on a frame later, on
    // entering state 6.
    EXPECT_FALSE(IsMovieReplayMode());
    Run(1);
    EXPECT_EQ(theater.state, 6);
    EXPECT_TRUE(IsMovieReplayMode()) << "the scene's music keeps the movie's while it plays";
    // No fade runs here: the three frames of delay count from the entering frame on.
    Run(2);
    // The entering frame and the two after it use up the delay of three, so the request appears on
    // the next one.
    EXPECT_FALSE(env.HasRequests());
    Run(1);
    ASSERT_EQ(env.GetRequestCount(), 1u);
    const SBattleMovieRequest request = env.PopRequest();
    EXPECT_EQ(request.movie, 2);
    EXPECT_EQ(request.options[0] + request.options[1] + request.options[2], 3);
    // Waits for state 5 with a bound of 200 frames, so a visit that never returns to the list
    // fails the check below instead of looping forever.
    for (int i = 0; i < 200 && theater.state != 5; ++i) Run(1);
    EXPECT_EQ(theater.state, 5) << "back in the list once the movie has played";
    EXPECT_TRUE(theater.window.HasInputFocus());
    EXPECT_FALSE(IsMovieReplayMode());
}

TEST_F(TheaterVisitTest, DecidingOnAnEmptyListOnlySoundsAndCancelSaysGoodbye) {
    CUIShopModuleTheater& theater = Theater();
    camp->GetShop().StartModule(CUICampShop::kTheater);
    theater.nextState = 4;
    save->playRecord = {};
    Run(1);
    // The list is built again from the cleared record, which leaves nothing to decide on. The
    // sounds are cleared after that, so what is counted below comes from the keys.
    theater.window.BuildList();
    sounds().clear();
    plat::InputKeyEvent(kDecide, true);
    Run(2);
    plat::InputKeyEvent(kDecide, false);
    EXPECT_EQ(theater.state, 4);
    // The key is held for two frames but sounds once: a held key is not a new press.
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{1}));
    plat::InputKeyEvent(kCancel, true);
    Run(2);
    plat::InputKeyEvent(kCancel, false);
    EXPECT_EQ(theater.state, 1);
    EXPECT_FALSE(theater.window.IsRegistered());
    Confirm();
    Run(2);
    EXPECT_EQ(theater.state, 3);
    // The farewell does not end while its window is still up, so the window is made idle before
    // the module can become inactive.
    camp->GetMessageWindow().state = CTalkWindow::kIdle;
    Run(8);
    EXPECT_FALSE(theater.IsActive());
}

// --- the shrine ---------------------------------------------------------------------

class ScriptedTalkQueue final : public IShrineTalkQueue {
public:
    // Accepts any unit and records it; the lines to play come from ids, which the test fills
    // itself.
    bool StartTalkList(std::uint32_t unit, std::uint8_t) override {
        started.push_back(unit);
        return true;
    }
    std::int32_t GetCurrentTalk() const override { return position < ids.size() ? ids[position] : -1; }
    std::int32_t GetTalkCategory() const override { return kind; }
    void NextTalk() override {
        ++position;
        ++advances;
    }
    // Drops the lines but keeps started and advances, so they can be checked after the scene has
    // ended.
    void ResetTalkList() override {
        ++resets;
        ids.clear();
        position = 0;
    }
    std::vector<std::int32_t> ids;
    std::size_t position = 0;
    std::int32_t kind = 3;
    std::vector<std::uint32_t> started;
    int resets = 0;
    int advances = 0;
};

class ShrineTest : public CampFixture {
protected:
    void SetUp() override {
        CampFixture::SetUp();
        SetShrineTalkQueue(&queue);
    }
    void TearDown() override {
        // The queue is a member of this fixture, so the global pointer to it is cleared before it
        // is destroyed.
        SetShrineTalkQueue(nullptr);
        CampFixture::TearDown();
    }
    CUIShopModuleBase& Shrine() { return *camp->GetShop().GetModule(CUICampShop::kShrine); }
    ScriptedTalkQueue queue;
};

TEST_F(ShrineTest, AnEmptyQueueEndsTheSceneWithOutcomeFiveOnce) {
    camp->GetShop().SetKeeperUnit(109);
    camp->GetShop().StartModule(CUICampShop::kShrine);
    SetShrineTalkQueue(&queue); // the camp shop installs its own at set-up
    CUIShopModuleBase& shrine = Shrine();
    // A line still on screen but acknowledged: the window closes and the end waits for it.
    camp->GetMessageWindow().state = CTalkWindow::kShown;
    camp->GetMessageWindow().textBox.advanced = 1;
    shrine.Update();
    EXPECT_EQ(queue.started, (std::vector<std::uint32_t>{109})) << "the keeper (character 33) has a unit";
    // These updates bring the empty queue to the closing state 3, where the scene holds while the
    // window is still closing: no result may appear yet.
    for (int i = 0; i < 4; ++i) shrine.Update();
    EXPECT_EQ(shrine.state, 3);
    EXPECT_EQ(camp->GetMessageWindow().state, CTalkWindow::kClosing);
    EXPECT_FALSE(env.HasResult()) << "the scene ends only once the talk window is idle";
    camp->GetMessageWindow().state = CTalkWindow::kIdle;
    shrine.Update();
    shrine.Update();
    EXPECT_FALSE(shrine.IsActive());
    EXPECT_EQ(env.GetResult(), 5);
    EXPECT_EQ(env.GetPendingSetMask() & 0x400u, 0x400u);
    EXPECT_EQ(queue.resets, 1) << "leaving the last state resets the queue";
}

TEST_F(ShrineTest, AKeeperWithoutAUnitStartsNoTalkButTheQueueStillPlays) {
    // 536 stands for no unit here, so StartTalkList must not be called at all.
    camp->GetShop().SetKeeperUnit(536);
    camp->GetShop().StartModule(CUICampShop::kShrine);
    SetShrineTalkQueue(&queue);
    queue.ids = {7, 8};
    queue.kind = 9; // no table of that kind: the queue only advances
    CUIShopModuleBase& shrine = Shrine();
    // Talks 7 and 8 are each passed over, making two advances, and the -1 after them ends the
    // scene within these six updates.
    for (int i = 0; i < 6; ++i) shrine.Update();
    EXPECT_TRUE(queue.started.empty());
    EXPECT_EQ(queue.advances, 2);
    EXPECT_FALSE(shrine.IsActive());
}

} // namespace
} // namespace camptest
