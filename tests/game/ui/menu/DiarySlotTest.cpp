// The diary slot summary over a save-data manager's slots, and the slot window's modes,
// its slot-10 plate and its refusals, stepped by the pad.
#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/SaveDataManager.h"
#include "game/ui/flow/DiarySlotSummary.h"
#include "game/ui/menu/DiarySlotWnd.h"

#include <cstring>
#include <gtest/gtest.h>

namespace shoprig {

struct SavedAt {
    std::uint16_t year;
    std::uint8_t month, day, hour, minute;
};

class DiarySlotTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        CSaveDataManager::Create();
        saves = CSaveDataManager::GetInstance();
        saves->Reset();
        SetCurrentGameData(save.get());
    }
    void TearDown() override {
        if (window.state != CPartWindow::kNotSetUp) window.Terminate();
        SetCurrentGameData(nullptr);
        CSaveDataManager::Destroy();
        ShopRig::TearDown();
    }
    // A diary in the slot: the hero joined, at the level, saved at the date.
    void Saved(std::uint32_t slot, SavedAt at, std::int16_t level = 5, bool secondHero = false) {
        CGameSaveData& b = saves->GetBlock(slot);
        b.protagonistChoice = secondHero ? 1 : 0;
        b.characters[secondHero ? 1 : 0].joined = 1;
        b.characters[secondHero ? 1 : 0].level = level;
        b.playRecord.saveYear = at.year;
        b.playRecord.saveMonth = at.month;
        b.playRecord.saveDay = at.day;
        b.playRecord.saveHour = at.hour;
        b.playRecord.saveMinute = at.minute;
    }
    void Open(std::int32_t mode) {
        window.Initialize();
        window.Show(mode);
        window.SetDecideCallback(this, [](void* c, std::int32_t v) { static_cast<DiarySlotTest*>(c)->decided.push_back(v); });
        window.Open(true, true);
        window.SetInputFocus(true);
        window.Update();
    }
    void Tick() {
        Step();
        window.UpdateInput();
        window.Update();
    }
    void Press(std::uint8_t key) {
        plat::InputKeyEvent(key, true);
        Tick();
        plat::InputKeyEvent(key, false);
        Tick();
    }

    CSaveDataManager* saves = nullptr;
    CUIDiarySlotWnd window;
    std::vector<std::int32_t> decided;
};

// An empty slot answers hero -1 and level 1 beside its block's own values; a slot past
// 10 reads the alternate block.
TEST_F(DiarySlotTest, TheSummaryReadsTheSlotsBlock) {
    CGameSaveData& empty = saves->GetBlock(2);
    empty.currentScenario = 17;
    empty.playRecord.playSeconds = 3725;
    empty.playRecord.saveYear = 2031;
    empty.headBytes6196[7] = 1;
    empty.playRecord.monsterRegistry[2] = 0x3;
    DiarySlotSummary s;
    GetDiarySlotSummary(&s, 2);
    EXPECT_EQ(s.heroId, -1);
    EXPECT_EQ(s.level, 1);
    EXPECT_STREQ(s.name, "");
    EXPECT_EQ(s.slot, 2u);
    EXPECT_EQ(s.currentScenario, 17u);
    EXPECT_EQ(s.playRecordWord, 3725u);
    EXPECT_EQ(s.saveYear, 2031u);
    EXPECT_EQ(s.startOver, 1);
    EXPECT_EQ(s.startOverCopy, 1);
    EXPECT_EQ(s.extraFlag, 1);

    Saved(4, {2030, 6, 7, 8, 9}, 37, true);
    std::strcpy(saves->GetBlock(4).namesOther[1], "Second");
    DiarySlotSummary used;
    GetDiarySlotSummary(&used, 4);
    EXPECT_EQ(used.heroId, 11);
    EXPECT_EQ(used.level, 37);
    EXPECT_STREQ(used.name, "Second");
    EXPECT_EQ(used.saveMonth, 6u);
    EXPECT_EQ(used.saveMinute, 9u);

    saves->GetAlternate().characters[0].joined = 1;
    saves->GetAlternate().characters[0].level = 3;
    DiarySlotInfo alternate;
    GetDiarySlotInfo(&alternate, 12);
    EXPECT_EQ(alternate.character, 0);
    EXPECT_EQ(alternate.level, 3);
    EXPECT_TRUE(alternate.HoldsGame());
    DiarySlotInfo none;
    GetDiarySlotInfo(&none, 2);
    EXPECT_FALSE(none.HoldsGame());
    EXPECT_EQ(none.mark, 1) << "the completed story marks the slot";
    EXPECT_EQ(none.markColour, 1);
}

// Keys worked out by hand: stored zeros count as the first month and day, every field
// is capped, and the largest key needs more than 32 bits.
TEST_F(DiarySlotTest, DateKeysOrderDatesAndNeedSixtyFourBits) {
    EXPECT_EQ(DiaryDateKey(0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(DiaryDateKey(1, 1, 1, 0, 0), 0u);
    EXPECT_EQ(DiaryDateKey(1, 0, 1, 0, 0), DiaryDateKey(1, 1, 0, 0, 0));
    EXPECT_EQ(DiaryDateKey(2, 1, 1, 0, 0), 535680u); // 12 x 31 x 24 x 60
    EXPECT_EQ(DiaryDateKey(2026, 12, 20, 5, 7), ((((2025ull * 12 + 11) * 31 + 19) * 24 + 5) * 60 + 7));
    EXPECT_EQ(DiaryDateKey(65535, 255, 255, 255, 255), 5356799999ull);
    EXPECT_EQ(DiaryDateKey(10000, 12, 31, 23, 59), 5356799999ull);
}

// Where each mode puts the cursor; 10 is the slot-10 plate.
TEST_F(DiarySlotTest, EachModeStartsOnItsSlot) {
    struct Case {
        const char* what;
        std::int32_t mode;
        std::vector<std::pair<std::uint32_t, SavedAt>> saved;
        std::int32_t current;
        std::int32_t cursor;
    } cases[] = {
        {"save: first empty", CUIDiarySlotWnd::kSave, {{0, {2030, 1, 1, 0, 0}}, {1, {2030, 1, 1, 0, 0}}}, -1, 2},
        {"continue: latest", CUIDiarySlotWnd::kContinue, {{3, {2030, 5, 1, 0, 0}}, {6, {2031, 1, 1, 0, 0}}, {8, {2029, 12, 31, 23, 59}}}, -1, 6},
        {"continue: same minute, higher slot", CUIDiarySlotWnd::kContinue, {{3, {2030, 5, 1, 4, 4}}, {7, {2030, 5, 1, 4, 4}}}, -1, 7},
        {"continue: month 0 is month 1", CUIDiarySlotWnd::kContinue, {{2, {2030, 0, 5, 0, 0}}, {5, {2030, 1, 4, 0, 0}}}, -1, 2},
        {"continue: slot 10 latest", CUIDiarySlotWnd::kContinue, {{1, {2030, 1, 1, 0, 0}}, {10, {2030, 1, 1, 0, 1}}}, -1, 10},
        {"continue: none stays", CUIDiarySlotWnd::kContinue, {}, -1, 0},
        {"load: first held", CUIDiarySlotWnd::kLoad, {{4, {2030, 1, 1, 0, 0}}, {6, {2031, 1, 1, 0, 0}}}, -1, 4},
        {"load: only slot 10", CUIDiarySlotWnd::kLoad, {{10, {2030, 1, 1, 0, 0}}}, -1, 10},
        {"church: the slot in use", CUIDiarySlotWnd::kChurchSave, {{5, {2030, 1, 1, 0, 0}}}, 5, 5},
        {"church: none in use stays", CUIDiarySlotWnd::kChurchSave, {}, -1, 0},
    };
    for (const Case& c : cases) {
        saves->Reset();
        for (const auto& [slot, at] : c.saved) Saved(slot, at);
        if (c.current >= 0) {
            ASSERT_TRUE(saves->LoadSlot(static_cast<std::uint32_t>(c.current), false));
        }
        Open(c.mode);
        EXPECT_EQ(window.GetCursorSlot(), c.cursor) << c.what;
        EXPECT_EQ(window.m_onSlot10 != 0, c.cursor == 10) << c.what;
        window.Terminate();
    }
}

// Saving never takes slot 10: up from row 0 reaches its plate, a decide there is refused
// with sound 5 and reports nothing; down goes back to row 0. Loading takes it.
TEST_F(DiarySlotTest, SlotTenIsAboveRowZeroAndRefusedWhenSaving) {
    Saved(10, {2030, 1, 1, 0, 0});
    Open(CUIDiarySlotWnd::kChurchSave);
    ASSERT_EQ(window.GetCursorSlot(), 0);
    sounds().clear();
    Press(kUp);
    EXPECT_EQ(window.GetCursorSlot(), 10);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{0}));
    Press(kUp);
    EXPECT_EQ(window.GetCursorSlot(), 10) << "nothing above slot 10";
    sounds().clear();
    Press(kDecide);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{5}));
    EXPECT_TRUE(decided.empty());
    EXPECT_FALSE(window.resultReady);
    EXPECT_EQ(window.GetDecidedSlot(), -1);
    Press(kDown);
    EXPECT_EQ(window.GetCursorSlot(), 0);
    Press(kDown);
    Press(kDecide);
    EXPECT_EQ(decided, (std::vector<std::int32_t>{1}));
    EXPECT_EQ(window.GetDecidedSlot(), 1);
    window.Terminate();

    decided.clear();
    Open(CUIDiarySlotWnd::kLoad);
    ASSERT_EQ(window.GetCursorSlot(), 10);
    sounds().clear();
    Press(kDecide);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(decided, (std::vector<std::int32_t>{10}));
    EXPECT_EQ(window.GetDecidedSlot(), 10);
    EXPECT_TRUE(window.resultReady);
}

// Loading refuses an empty row with sound 5; the list does not wrap at its ends.
TEST_F(DiarySlotTest, EmptyRowsAreRefusedAndTheListDoesNotWrap) {
    Saved(0, {2030, 1, 1, 0, 0});
    Open(CUIDiarySlotWnd::kLoad);
    ASSERT_EQ(window.GetCursorSlot(), 0);
    Press(kDown);
    ASSERT_EQ(window.GetCursorSlot(), 1);
    EXPECT_TRUE(window.IsSlotUnusable(1));
    sounds().clear();
    Press(kDecide);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{5}));
    EXPECT_TRUE(decided.empty());
    for (int i = 0; i < 12; ++i) {
        Press(kDown);
        for (int f = 0; f < 8; ++f) Tick();
    }
    EXPECT_EQ(window.GetCursorSlot(), 9) << "down on the last row stays";
    float x = 0.0f, y = 0.0f;
    window.GetCursorRowPosition(&x, &y);
    EXPECT_EQ(x, 468.0f + 624.0f);
    EXPECT_GE(y, 128.0f + 222.0f);
    EXPECT_LE(y, 128.0f + 222.0f + 3 * 144.0f);
    EXPECT_TRUE(window.IsSlotUnusable(11));
    EXPECT_TRUE(window.IsSlotUnusable(-1));
}

} // namespace shoprig

namespace shoprig {

// The plate's value texts: hours modulo 1000, minutes, and the date in day, month,
// year order for the Latin-script languages; nothing for an empty slot.
TEST_F(DiarySlotTest, PlayTimeShowsHoursModuloAThousand) {
    DiarySlotInfo info;
    info.character = 0;
    info.level = 42;
    info.playSeconds = 1000 * 3600 + 7 * 3600 + 5 * 60 + 59;
    info.year = 2031;
    info.month = 2;
    info.day = 9;
    info.hour = 6;
    info.minute = 4;
    DiarySlotTexts texts;
    FormatDiarySlotTexts(info, &texts);
    // The number conversion writes full-width digits.
    auto wide = [](const char* digits) {
        std::string out;
        for (const char* d = digits; *d != '\0'; ++d) out += std::string("\xEF\xBC") + static_cast<char>(0x90 + (*d - '0'));
        return out;
    };
    const std::string time = texts.playTime;
    EXPECT_EQ(time.find(wide("007")), 0u) << time;
    EXPECT_EQ(time.rfind(wide("05")), time.size() - wide("05").size()) << time;
    const std::string date = texts.date;
    EXPECT_EQ(date.find(wide("09")), 0u) << date;
    EXPECT_NE(date.find(wide("2031") + " " + wide("06")), std::string::npos) << date;
    EXPECT_LT(date.find(wide("02")), date.find(wide("2031"))) << "day, month, then year";
    EXPECT_NE(std::string(texts.level).find(wide("42")), std::string::npos);
    info.character = -1;
    FormatDiarySlotTexts(info, &texts);
    EXPECT_STREQ(texts.playTime, "");
    EXPECT_STREQ(texts.date, "");
}

// A plate's sprites: white while usable, the grey of 160 after the gamma curve
// (trunc((160 / 255)^2.2 x 255) = 91) while unusable, and alpha 102 on every plate but
// the cursor's once the window has answered; the bar only under a slot with a game.
TEST_F(DiarySlotTest, PlatesGreyWhenUnusableAndDimOnceAnswered) {
    struct Case {
        std::int32_t character;
        std::uint8_t unusable, selected, answered;
        std::uint8_t grey, alpha;
    } cases[] = {{0, 0, 1, 0, 255, 255}, {0, 0, 0, 0, 255, 255}, {0, 0, 1, 1, 255, 255},
                 {0, 0, 0, 1, 255, 102}, {11, 1, 0, 0, 91, 255},  {-1, 1, 0, 1, 91, 102}};
    for (const Case& c : cases) {
        DiarySlotInfo info;
        info.character = c.character;
        info.slot = 4;
        info.unusable = c.unusable;
        info.selected = c.selected;
        info.resultGiven = c.answered;
        CDiarySlotDisplay display;
        display.bar.color = Rgba8{1, 2, 3, 4};
        CUIDiarySlotPlate::DrawSlotInfo(info, &display, 100.0f, 200.0f);
        const Rgba8 want{c.grey, c.grey, c.grey, c.alpha};
        for (const Rgba8 got : {display.frame.color, display.slotNumber.color}) {
            EXPECT_EQ(got.r, want.r) << c.character << " " << int(c.unusable);
            EXPECT_EQ(got.a, want.a) << c.character << " " << int(c.selected) << int(c.answered);
        }
        if (c.character >= 0) {
            EXPECT_EQ(display.bar.color.r, want.r);
            EXPECT_EQ(display.bar.color.a, want.a);
        } else {
            EXPECT_EQ(display.bar.color.a, 4) << "no bar under an empty slot";
        }
    }
}

} // namespace shoprig
