// The camp's departure prompt, character talk and music box over a message window and
// a yes/no window that the tests answer themselves.
#include "game/ui/camp/CampTalk.h"

#include "game/battle/Battle.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/TalkFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "source/system/CheckedFormat.h"
#include "source/system/Settings.h"
#include "source/system/FrameStep.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tests/game/ui/GeneratedTextFixture.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The army slot SetUp gives player 0 as its leader. The 536 passed beside it is the value these
// tests use where there is no unit.
constexpr std::uint32_t kCampLeaderSlot = 7;

// The town rules as a script: the lines of each round and what a question answers.
class ScriptedConversation : public ICampConversation {
public:
    // The slot is recorded before the outcome is decided, so a test can check the request even
    // when starts is false. A refusal raises failed, which GetNoEvent reports, and leaves the
    // lines empty. Load(0) reads rounds[0] unchecked, so a test whose talk starts must fill rounds
    // first.
    bool SelectUnit(std::uint32_t unitSlot, std::uint8_t) override {
        selected.push_back(unitSlot);
        if (!starts) failed = true;
        else Load(0);
        return starts;
    }
    // With lines {10, 11} and the cursor at 1 this gives 11 while PeekNextTalk gives -1; one step
    // further both give -1, which stands for no line.
    std::int32_t GetCurrentTalk() const override { return cursor < lines.size() ? lines[cursor] : -1; }
    std::int32_t PeekNextTalk() const override { return cursor + 1 < lines.size() ? lines[cursor + 1] : -1; }
    std::int32_t GetTalkCategory() const override { return 3; }
    void NextTalk() override { ++cursor; }
    bool GetTalkFlag() const override { return question; }
    bool GetNoEvent() const override { return failed; }
    // A yes with a round left loads it and returns 1; a no, or a yes in the last round, clears the
    // question and returns 0. With two rounds, yes in round 0 tests 0 + 1 >= 2, which is false, so
    // round 1 is loaded; yes in round 1 ends the talk.
    std::int32_t ChooseForUnit(std::uint32_t, bool yes) override {
        answers.push_back(yes);
        if (!yes || round + 1 >= rounds.size()) {
            question = false;
            return 0;
        }
        Load(round + 1);
        return 1;
    }
    // The recorded selected and answers stay, so a test can still read them after the talk has
    // closed.
    void ResetTalkList() override {
        lines.clear();
        cursor = 0;
        question = false;
        ++resets;
    }
    void Load(std::size_t r) {
        round = r;
        lines = rounds[r].first;
        question = rounds[r].second;
        cursor = 0;
    }

    // One entry per round: the ids of its lines, and whether a question follows the last of them.
    std::vector<std::pair<std::vector<std::int32_t>, bool>> rounds;
    std::vector<std::int32_t> lines;
    std::size_t cursor = 0, round = 0;
    // Clear starts before Open to make SelectUnit refuse the talk.
    bool question = false, failed = false, starts = true;
    std::vector<std::uint32_t> selected;
    std::vector<bool> answers;
    int resets = 0;
};

class CampTalkTest : public ArchiveFixture {
protected:
    // Save data, battle and player manager are reached through globals, so they are set up anew
    // for each test and the leader is placed in them before a prompt looks for it.
    void SetUp() override {
        ArchiveFixture::SetUp();
        SetFrameStep(1);
        data = std::make_unique<CGameSaveData>();
        data->Reset();
        SetCurrentGameData(data.get());
        CBattle::Create();
        CPlayerManager::Create();
        CPlayerManager::GetInstance()->SetPlayerArmies(0, kCampLeaderSlot, 536);
        CArmy& leader = CBattle::GetInstance()->GetArmy(kCampLeaderSlot);
        leader.SetFlags(1);
        leader.SetSide(0);
        leader.SetActorId(-1);
        // About 1166 units from (9600, 15000), the point the walk test uses as the exit, so a walk
        // does not end at once.
        MoveLeader(9000.0f, 14000.0f);
        yesNo.Setup();
        SetCampConversation(&town);
    }
    // The conversation is unhooked first because town is a member of this fixture: the global
    // pointer must not outlast it. The current save data is likewise reset to null before data
    // frees it.
    void TearDown() override {
        SetCampConversation(nullptr);
        CPlayerManager::Destroy();
        CBattle::Destroy();
        SetCurrentGameData(nullptr);
        ArchiveFixture::TearDown();
    }
    void MoveLeader(float x, float z) { CBattle::GetInstance()->GetArmy(kCampLeaderSlot).SetPosition({x, 0.0f, z, 1.0f}); }
    // The player's answer as the window gives it: its result, then its notice.
    void Answer(std::int32_t value) {
        // 0 is yes, 1 is no and -1 is cancel. The assertion keeps a null callback from being
        // called, but it leaves this helper alone; the calling test goes on.
        yesNo.result = value;
        ASSERT_NE(yesNo.notifyCallback, nullptr) << "nobody asked";
        yesNo.notifyCallback(yesNo.notifyContext);
    }
    // Two separate signals: pageDone says the text is fully shown, which is enough for the lead-in
    // to a question, while advanced is the player's acknowledgement that a warning or a talk line
    // waits for.
    void TextComplete() { message.textBox.pageDone = 1; }
    void Confirm() { message.textBox.advanced = 1; }

    std::unique_ptr<CGameSaveData> data;
    CTalkWindow message;
    CUITalkYesNoWnd yesNo;
    ScriptedConversation town;
};

// State 0 shows the lead-in and state 1 asks. The answer alone does not finish the prompt; the
// update after it does.
TEST_F(CampTalkTest, YesToTheDeparturePromptEndsItWithTheAnswer) {
    CCampDeparturePrompt prompt;
    prompt.Open(&message, &yesNo, true, 536);
    prompt.Update();
    ASSERT_EQ(prompt.GetState(), 0);
    EXPECT_EQ(message.interactive, 0) << "the question's lead-in does not wait";
    prompt.Update();
    EXPECT_EQ(prompt.GetState(), 0) << "until its text is shown";
    TextComplete();
    prompt.Update();
    prompt.Update();
    ASSERT_EQ(prompt.GetState(), 1);
    EXPECT_TRUE(yesNo.hasFocus);
    Answer(0);
    EXPECT_FALSE(yesNo.hasFocus) << "an answered window gives the focus back";
    prompt.Update();
    EXPECT_TRUE(prompt.IsDone());
    EXPECT_TRUE(prompt.GetAnswer());
    prompt.Close();
    // The yes/no window belongs to the fixture and outlives the prompt, so Close has to take the
    // prompt's callback off it.
    EXPECT_EQ(yesNo.notifyCallback, nullptr);
    EXPECT_EQ(message.state, CTalkWindow::kClosing);
}

TEST_F(CampTalkTest, NoOrCancelWalksTheLeaderBackUntilTheExitOr300Frames) {
    struct Case {
        std::int32_t answer;
        bool blocked;
        std::uint32_t updates; // from the one that enters the walk to the one raising done
    };
    // Cancel counts as no. A leader who reaches the exit ends the walk at the next
    // update; a blocked one when the timer reads 300: it stands still on the entering
    // update, so that is update 302, and done follows at 303.
    const Case cases[] = {{1, false, 3}, {-1, false, 3}, {1, true, 303}, {-1, true, 303}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << (c.blocked ? " blocked" : ""));
        // The previous case may have left the leader at the exit, so the start position is set
        // again.
        MoveLeader(9000.0f, 14000.0f);
        CCampDeparturePrompt prompt;
        prompt.Open(&message, &yesNo, true, 536);
        prompt.Update();
        TextComplete();
        prompt.Update();
        prompt.Update();
        Answer(c.answer);
        prompt.Update();
        ASSERT_EQ(prompt.GetState(), 5);
        // Offsets of 60 and -80 give a distance of exactly 100, so the unblocked cases also pin
        // that a leader 100 units from the exit counts as arrived.
        if (!c.blocked) MoveLeader(9600.0f + 60.0f, 15000.0f - 80.0f); // 100 units off
        // Starts at 1 because the update that entered state 5 is counted too. The bound of 1000
        // turns a walk that never ends into a failed comparison instead of a hang.
        std::uint32_t updates = 1;
        while (!prompt.IsDone() && updates < 1000) {
            prompt.Update();
            ++updates;
        }
        EXPECT_EQ(updates, c.updates);
        EXPECT_FALSE(prompt.GetAnswer());
        prompt.Close();
    }
}

TEST_F(CampTalkTest, ABagOverItsLimitIsToldInsteadOfAsked) {
    // With a capacity of 0 a single item puts the bag over its limit. The next assertion makes
    // sure the item was really stored, since an empty bag would not bring up the warning.
    data->equipmentBag.SetUsableCapacity(0);
    ASSERT_GT(data->equipmentBag.AddEquipment(CBagItem::Make(1, 3, 1)), -1);
    CCampDeparturePrompt prompt;
    prompt.Open(&message, &yesNo, true, 536);
    prompt.Update();
    ASSERT_EQ(prompt.GetState(), 3);
    EXPECT_EQ(message.interactive, 1) << "the warning waits for the player";
    TextComplete();
    prompt.Update();
    EXPECT_EQ(prompt.GetState(), 3) << "shown is not confirmed";
    Confirm();
    prompt.Update();
    prompt.Update();
    EXPECT_EQ(prompt.GetState(), 5);
    EXPECT_FALSE(yesNo.hasFocus) << "never asked";

    // The bag still holds its item here, yet the prompt goes to state 2 and not 3: being told not
    // to ask takes precedence over the bag's warning.
    CCampDeparturePrompt told;
    told.Open(&message, &yesNo, false, 536);
    told.Update();
    EXPECT_EQ(told.GetState(), 2) << "a prompt that does not ask tells";
}

TEST_F(CampTalkTest, ACharacterTalkPlaysItsLinesAsksAndGoesOnAfterYes) {
    // Round 0 has two lines and a question; round 1 has one line and none, so the talk ends after
    // it.
    town.rounds = {{{10, 11}, true}, {{12}, false}};
    CCampCharacterTalk talk;
    talk.Open(&message, &yesNo, 3, 42);
    EXPECT_EQ(town.selected, std::vector<std::uint32_t>{42});
    talk.Update();
    EXPECT_EQ(message.interactive, 1) << "a line with one after it waits";
    EXPECT_EQ(town.cursor, 1u);
    Confirm();
    talk.Update();
    EXPECT_EQ(message.interactive, 0) << "the last line of the round";
    Confirm();
    talk.Update();
    talk.Update();
    ASSERT_EQ(talk.GetState(), 2) << "the lines done, the question is asked";
    EXPECT_TRUE(yesNo.hasFocus);
    Answer(0);
    // The town hears the answer inside the window's callback, before any further update. The yes
    // has therefore loaded round 1 by the time the next update looks for a line.
    EXPECT_EQ(town.answers, std::vector<bool>{true});
    talk.Update();
    EXPECT_EQ(talk.GetState(), 0);
    EXPECT_EQ(town.cursor, 1u) << "the new round's line is shown";
    Confirm();
    for (int i = 0; i < 3; ++i) talk.Update();
    EXPECT_EQ(talk.GetState(), CCampCharacterTalk::kClosed);
    talk.Close();
    EXPECT_EQ(talk.GetLineStatus(), -1);
    EXPECT_EQ(town.resets, 1);
}

TEST_F(CampTalkTest, CancelInATalkCountsAsNoAndEndsIt) {
    // The second round is there to show that a cancel does not lead into it.
    town.rounds = {{{10}, true}, {{12}, false}};
    CCampCharacterTalk talk;
    talk.Open(&message, &yesNo, 3, 42);
    talk.Update();
    Confirm();
    talk.Update();
    talk.Update();
    ASSERT_EQ(talk.GetState(), 2);
    Answer(-1);
    EXPECT_EQ(town.answers, std::vector<bool>{false});
    talk.Update();
    talk.Update();
    EXPECT_EQ(talk.GetState(), CCampCharacterTalk::kClosed);
}

TEST_F(CampTalkTest, ATalkThatFailsToStartShowsOneEmptyLineAndEnds) {
    town.starts = false;
    CCampCharacterTalk talk;
    talk.Open(&message, &yesNo, 3, 42);
    talk.Update();
    EXPECT_EQ(talk.GetState(), 0);
    // Status 0 means a line is up even though it has no text; -1, seen after the confirmation,
    // means none is.
    EXPECT_EQ(talk.GetLineStatus(), 0) << "the empty line";
    EXPECT_EQ(message.state, CTalkWindow::kOpening);
    talk.Update();
    EXPECT_EQ(talk.GetState(), 0) << "until it is confirmed";
    Confirm();
    talk.Update();
    EXPECT_EQ(talk.GetLineStatus(), -1);
    talk.Update();
    talk.Update();
    EXPECT_EQ(talk.GetState(), CCampCharacterTalk::kClosed);

    SetCampConversation(nullptr);
    CCampCharacterTalk alone;
    alone.Open(&message, &yesNo, 3, 42);
    alone.Update();
    EXPECT_EQ(alone.GetLineStatus(), 0) << "without town rules the talk fails the same way";
}

// Camp generic talks 20.. spoken by the given characters, each followed by the next.
void AddCampTalks(std::initializer_list<std::int8_t> speakers) {
    // Leaves the manager in place for the caller, who must destroy it at the end of the test.
    CAllTalkFixDataManager::Create();
    std::int16_t id = 20;
    for (std::int8_t speaker : speakers) {
        CTalkFixData t;
        t.Reset();
        t.id = id;
        // The last record points at an id that is not added: four speakers give talks 20 to 23,
        // and 23 names 24.
        t.nextId = static_cast<std::int16_t>(id + 1);
        t.speakerSelector = 0;
        t.firstSpeaker = speaker;
        // The table takes its records from an archive, so each one is written to bytes and read
        // back. The bytes stay in stored while the archive reads them.
        fixtures::Bytes stored = fixtures::WriteRecord(t);
        CArchive ar;
        ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
        ASSERT_GE(CAllTalkFixDataManager::GetInstance()->CampGeneric().ReadOneInsertOrReplace(ar), 0);
        ++id;
    }
}

TEST_F(CampTalkTest, ASpeakingCharacterBecomesTheTalkUnitAndNamesFollowTheirRules) {
    CFamilyData family{};
    family.id = 3;
    querytest::AddFixtureRecord<CAllFamilyData>(family);
    AddCampTalks({5, 0, 44, 44});
    CBattle* battle = CBattle::GetInstance();
    battle->SetFamilyUnitSlot(5, 9);
    battle->SetFamilyUnitSlot(0, kCampLeaderSlot);
    battle->SetFamilyUnitSlot(44, 536);
    town.rounds = {{{20, 21, 22, 23}, false}};
    std::vector<std::uint32_t> units;
    CCampCharacterTalk talk;
    // A lambda without captures can serve as a plain function pointer, so the vector travels
    // through the context argument.
    talk.SetConversationUnitSink(&units, [](void* out, std::uint32_t unit) {
        static_cast<std::vector<std::uint32_t>*>(out)->push_back(unit);
    });
    talk.Open(&message, &yesNo, 3, 42);
    talk.Update();
    EXPECT_NE(message.speakerName, nullptr) << "speaker 5 is named";
    Confirm();
    talk.Update(); // the leader speaks: the partner stays the talk unit
    Confirm();
    talk.Update();
    EXPECT_EQ(message.speakerName, nullptr) << "44 is named only once game flag 4 is set";
    // Flag 4 is bit 4 of word 0. It is set between two lines of the same speaker, so the flag is
    // the one thing that differs.
    data->flagWords3388[0] |= 1u << 4;
    Confirm();
    talk.Update();
    EXPECT_NE(message.speakerName, nullptr);
    // Talk 20 is spoken by 5, whose slot is 9; talk 21 by the leader, which reports the partner's
    // slot 42; talks 22 and 23 by 44, whose slot 536 reports nothing.
    EXPECT_EQ(units, (std::vector<std::uint32_t>{9, 42})) << "44 has no unit";
    talk.Close();
    CAllTalkFixDataManager::Destroy();
    CAllFamilyData::Destroy();
}

TEST_F(CampTalkTest, TheMusicBoxTogglesBetweenScenarioMusicAndMusic24) {
    struct Case {
        std::int32_t current, scenario, next;
    };
    // The scenario's music is chosen unless it is already playing or is no usable number; then it
    // is 24. So 50 over 50 gives 24, an unknown 300 gives way to 50, and scenario values -1 and
    // 240 both give 24.
    const Case cases[] = {
        {-1, 50, 50}, {50, 50, 24}, {24, 50, 50}, {300, 50, 50}, {24, -1, 24}, {24, 240, 24}, {-1, 24, 24}, {24, 24, 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCampMusicBoxTalk::NextCampMusic(c.current, c.scenario), c.next) << c.current << " " << c.scenario;
}

TEST_F(CampTalkTest, TheMusicBoxSwitchesOnYesOnly) {
    CBtlSnFixData first = querytest::Scenario(0);
    first.music = 50;
    querytest::AddFixtureRecord<CAllBtlSnFixData>(first);
    for (std::int32_t answer : {0, 1, -1}) {
        SCOPED_TRACE(answer);
        // Set again for each answer, because the yes case leaves 24 behind.
        data->campMusic = 50;
        CCampMusicBoxTalk box;
        box.Open(&message, &yesNo);
        box.Update();
        TextComplete();
        box.Update();
        box.Update();
        ASSERT_EQ(box.GetState(), 2);
        Answer(answer);
        box.Update();
        // Yes takes one more confirmed message before the box is done; no and cancel finish on the
        // update after the answer.
        if (answer == 0) {
            EXPECT_EQ(box.GetState(), 1) << "the new music is named";
            EXPECT_EQ(data->campMusic, 24) << "scenario 0's music gives way to music 24";
            Confirm();
            box.Update();
        } else {
            EXPECT_EQ(data->campMusic, 50);
        }
        EXPECT_TRUE(box.IsDone());
        box.Close();
    }
    CAllBtlSnFixData::Destroy();
}

} // namespace

namespace {

// The default archive's texts as the camp's talks read them.
using CampTalkTextTest = GeneratedTextFixture;

TEST_F(CampTalkTextTest, TheDefaultArchiveNamesTheCampsMusicAndHoldsItsTalkTexts) {
    EXPECT_STREQ(GetMusicName(24), "Embers at Dusk");
    EXPECT_STREQ(GetMusicName(240), "") << "past 239 a music has no name";
    EXPECT_STREQ(GetMusicName(-1), "");
    for (std::int32_t row : {0, 1, 70}) EXPECT_STRNE(GameTextSet().GetExtraText(3, row), "") << row;
    char text[256];
    FormatGameText(text, sizeof text, GameTextSet().GetGameText(4110), {FormatArg::Text(GetMusicName(24))});
    EXPECT_STREQ(text, "The camp now plays \"Embers at Dusk\".");
    for (std::uint32_t row : {4054u, 4064u, 4109u}) EXPECT_STRNE(GameTextSet().GetGameText(row), "") << row;
}

} // namespace
