/*
 * Drives the battle's paragraph system through its manager: tests build paragraph files in memory,
 * load them, step the manager and read the outcome from its counters, the battle environment and a
 * presenter that records its calls. Other fixtures skip the file and hand single commands to the
 * executor, adding a battle world or an AI manager where a command works on units. Talk tests fill
 * the manager's own queue and advance it frame by frame. Fixtures build on one another, so setup
 * runs base first and teardown in reverse. Much is proved by counters: command 230 adds one and
 * 220 sets a value, so the final number shows what ran and in which order.
 */
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/PlayerManager.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/BattleScene.h"
#include "game/battle/scene/ParagraphCommands.h"
#include "game/battle/scene/ParagraphRecords.h"
#include "tests/game/battle/scene/ParagraphTestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <climits>
#include <thread>

namespace {

using fixtures::ParagraphFileWriter;
using fixtures::Words;

// Fixture for whole paragraphs: a test adds them to w, Load hands the file to the manager and
// Update runs them. Add takes the id, the start tree, the branch tree, then command list A and
// optionally list B.
class ParagraphRunner : public ParagraphTestWorld {
protected:
    std::uint32_t Counter(std::uint32_t i) { return manager().GetState().counters[i].value; }
    // Sums the lengths of all the manager's lists, so 0 means that no paragraph is waiting
    // anywhere. It does not tell which list holds one.
    std::uint32_t Filed() {
        std::uint32_t n = 0;
        for (std::uint32_t l = 0; l < CParagraphManager::kLists; ++l) n += manager().GetList(l).GetCount();
        return n;
    }
    // Joins commands back to back into one word stream. Nothing separates them, so the reader
    // finds the next command only through the length that belongs to each opcode.
    Words Commands(std::initializer_list<Words> commands) {
        Words list;
        for (const Words& c : commands) ParagraphFileWriter::Append(list, c);
        return list;
    }
    ParagraphFileWriter w;
    // Must stay declared after w: members are initialized in declaration order and this
    // initializer calls w.Node. The tests use it as a start or branch tree that holds at once.
    Words always = w.Node(40, {});
};

// Paragraph 20 comes first in the file, yet 500 has to run first. In file order the counter would
// go 0, 1 and then be set to 5; by descending id it is set to 5 and counted on to 6. IsRan takes
// the position in the file, not the id.
TEST_F(ParagraphRunner, HigherIdsRunFirstAndTheNextStartsInTheSameUpdate) {
    w.Add(20, always, always, w.Command(230, {0, 0}));
    w.Add(500, always, always, w.Command(220, {0, 5}));
    ASSERT_EQ(Load(w), 2u);
    manager().Update();
    EXPECT_EQ(Counter(0), 6u) << "500 set 5, then 20 counted on";
    EXPECT_TRUE(manager().GetState().IsRan(0));
    EXPECT_TRUE(manager().GetState().IsRan(1));
    EXPECT_EQ(Filed(), 0u);
}

TEST_F(ParagraphRunner, ATalkPausesTheSequentialListUntilTheQueueIsEmpty) {
    presenter_.talks[1] = {};
    w.Add(100, always, always, Commands({w.Command(50, {1}), w.Command(230, {0, 0})}));
    ASSERT_EQ(Load(w), 1u);
    int updates = 0;
    bool sawTalk = false;
    // The limit of 20 updates turns a pause that never ends into a failed check instead of a
    // hanging test.
    while (Counter(0) == 0 && updates < 20) {
        // Sampled before Update, because an update may empty the queue itself: one that began with
        // a talk waiting must still leave the counter at 0.
        const bool talking = !manager().GetTalks().IsEmpty();
        sawTalk = sawTalk || talking;
        manager().Update();
        ++updates;
        if (talking) {
            EXPECT_EQ(Counter(0), 0u) << "update " << updates;
        }
    }
    EXPECT_TRUE(sawTalk);
    EXPECT_EQ(Counter(0), 1u);
    EXPECT_EQ(presenter_.shown, std::vector<std::int32_t>{1});
    EXPECT_EQ(manager().GetCurrent().paragraph, nullptr);
}

// Paragraph 7000 ends play in the first update and leaves the countdown at 0, which keeps
// paragraph 10 from starting although its tree holds. The second update lets it run.
TEST_F(ParagraphRunner, APlayEndingSevenThousandHoldsTheSequentialListOneUpdate) {
    w.Add(7000, always, always, w.Command(300, {0}));
    w.Add(10, always, always, w.Command(230, {0, 0}));
    ASSERT_EQ(Load(w), 2u);
    manager().Update();
    EXPECT_EQ(manager().GetCountdown(), 0);
    EXPECT_EQ(Counter(0), 0u);
    manager().Update();
    EXPECT_EQ(Counter(0), 1u);
    // The operand 0 of command 300 reaches the presenter as false, and the single entry shows that
    // play was ended once.
    EXPECT_EQ(presenter_.inputOff, std::vector<bool>{false});
}

TEST_F(ParagraphRunner, AfterTheDecisionOnlyMarkerEightyTreesStart) {
    w.Add(10, always, always, w.Command(230, {0, 0}));
    w.Add(11, ParagraphFileWriter::AllOf({w.Node(80, {})}), always, w.Command(230, {1, 0}));
    ASSERT_EQ(Load(w), 2u);
    // Bit 8 is the flag that command 300 raises, set directly here so that no paragraph has to end
    // play first. Paragraph 10 then stays out although its tree holds, while the tree with node 80
    // starts.
    env_.SetFlags(1ull << 8);
    manager().Update();
    EXPECT_EQ(Counter(0), 0u);
    EXPECT_EQ(Counter(1), 1u);
}

// The operand of 270 is the paragraph's position in the file, so both paragraphs ask for
// themselves. Three updates must give exactly three runs: filing again before the step is over
// would let a paragraph run more than once in one update.
TEST_F(ParagraphRunner, ARerunFilesTheParagraphAgainAfterTheStateUpdate) {
    w.Add(10, always, always, Commands({w.Command(230, {0, 0}), w.Command(270, {0})}));
    w.Add(7100, always, always, Commands({w.Command(230, {1, 0}), w.Command(270, {1})}));
    w.Add(11, always, always, w.Command(230, {2, 0}));
    ASSERT_EQ(Load(w), 3u);
    for (int i = 0; i < 3; ++i) manager().Update();
    EXPECT_EQ(Counter(0), 3u);
    EXPECT_EQ(Counter(1), 3u);
    EXPECT_EQ(Counter(2), 1u) << "without a rerun a paragraph runs once";
}

// The start tree holds, so the paragraph runs either way, and only the branch tree decides the
// list. List A would leave 10 in the counter and list B leaves 20.
TEST_F(ParagraphRunner, TheBranchPicksListBWhenItFails) {
    w.Add(10, always, w.Node(20, {0, 1, 2}), w.Command(220, {1, 10}), w.Command(220, {1, 20}));
    ASSERT_EQ(Load(w), 1u);
    manager().Update();
    EXPECT_EQ(Counter(1), 20u);
}

TEST_F(ParagraphRunner, StartUpAndOpeningListsRunOnceWhenAsked) {
    w.Add(10000, always, always, w.Command(230, {0, 0}));
    w.Add(9000, always, always, w.Command(230, {1, 0}));
    ASSERT_EQ(Load(w), 2u);
    manager().Update();
    EXPECT_EQ(Counter(0) + Counter(1), 0u) << "the step leaves both lists alone";
    manager().RunStartupParagraphs();
    manager().RunOpeningParagraphs();
    // The repeated call finds nothing left to run, so the counters stay at 1 instead of reaching
    // 2.
    manager().RunStartupParagraphs();
    EXPECT_EQ(Counter(0), 1u);
    EXPECT_EQ(Counter(1), 1u);
    EXPECT_FALSE(manager().TestFlag(CParagraphManager::kList1Running | CParagraphManager::kList2Running));
}

TEST_F(ParagraphRunner, TheBattleEndRequestWinsThroughARuntimeParagraph) {
    env_.SetScenarioId(69);
    // Scenario 69 refuses the request. It is tried first, while nothing is queued, so the refusal
    // cannot come from an earlier request.
    EXPECT_FALSE(manager().RequestBattleEnd(2));
    env_.SetScenarioId(1);
    ASSERT_TRUE(manager().RequestBattleEnd(0));
    manager().Update();
    EXPECT_EQ(env_.GetResult(), 0);
    EXPECT_EQ(presenter_.inputOff, std::vector<bool>{true});
    EXPECT_EQ(Filed(), 0u);
    // The arena takes runtime records until it is full and gives them back.
    int filed = 0;
    // Tries the direct call first. When that fails, the comma expression clears the queued flag,
    // so that an earlier request does not block the next one, and asks again. The loop therefore
    // ends only when both ways fail, which is how a full arena shows itself.
    while (manager().QueueBattleEndParagraph() || (manager().GetState().endQueuedFlag = 0, manager().RequestBattleEnd(1))) {
        // Stops the loop if records never run out; the upper bound below then fails.
        if (++filed > 1000) break;
    }
    EXPECT_GT(filed, 10);
    EXPECT_LT(filed, 200);
    // Reset has to empty the lists and give the arena's space back, or the request at the end of
    // the test would fail as the last one in the loop did.
    manager().Reset();
    EXPECT_EQ(Filed(), 0u);
    EXPECT_TRUE(manager().RequestBattleEnd(1));
}

TEST_F(ParagraphRunner, LoadingKeepsDamagedParagraphsOutOfTheLists) {
    struct SCase {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing. They write out their own
        // tree words instead of using the fixture's always.
        void (*bend)(ParagraphFileWriter&, Words&);
        std::uint32_t filed;
    };
    // Each case starts from two sound paragraphs. Most then add a damaged third at position 2,
    // which is why number 0 is wrong there and why offset 6, not a multiple of 4, is misaligned.
    // The expected 2 means that the damage costs only the paragraph that has it.
    const SCase cases[] = {
        {"sound", [](ParagraphFileWriter&, Words&) {}, 2},
        {"a header past the end", [](ParagraphFileWriter& f, Words&) { f.Add(10, {40, 0}, {40, 0}, {}).headerOffset = 1 << 20; }, 2},
        {"a number other than its position", [](ParagraphFileWriter& f, Words&) { f.Add(10, {40, 0}, {40, 0}, {}).number = 0; }, 2},
        {"a misaligned tree", [](ParagraphFileWriter& f, Words&) { f.Add(10, {40, 0}, {40, 0}, {}).startOffset = 6; }, 2},
        {"a tree 33 groups deep",
         [](ParagraphFileWriter& f, Words& deep) {
             for (int d = 0; d < 33; ++d) deep = ParagraphFileWriter::AllOf({deep});
             f.Add(10, deep, {40, 0}, {});
         },
         2},
        {"a count word beyond the offsets", [](ParagraphFileWriter& f, Words&) { f.SetCountWord(1000); }, 2},
    };
    for (const SCase& c : cases) {
        ParagraphFileWriter f;
        f.Add(10, always, always, f.Command(230, {0, 0}));
        f.Add(11, always, always, f.Command(230, {0, 0}));
        // A copy, because the deep case wraps the tree in place 33 times. The shared always must
        // stay flat for the cases that follow.
        Words scratch = always;
        c.bend(f, scratch);
        EXPECT_EQ(Load(f), c.filed) << c.what;
        EXPECT_EQ(Filed(), c.filed) << c.what;
    }
    EXPECT_EQ(manager().LoadParagraphs(nullptr, 0), 0u);
    // The smallest file tried is one zero word, 4 bytes long. Like the null buffer above, it has
    // to load as no paragraphs.
    Words one{0};
    EXPECT_EQ(manager().LoadParagraphs(one.data(), 4), 0u);
}

// The counts written in the file are far too large on purpose, and the loader has to find the real
// ones by walking the commands. The first list is 230, 230, 35, 230: the walk stops at 35, so two
// commands remain and the last 230 never runs.
TEST_F(ParagraphRunner, CountsStopAtTheFirstUnknownOpcodeAndTheLastWholeCommand) {
    Words list = Commands({w.Command(230, {0, 0}), w.Command(230, {0, 0})});
    list.push_back(35); // no such opcode
    ParagraphFileWriter::Append(list, w.Command(230, {0, 0}));
    // Add returns the paragraph's header, so the count it worked out can be overwritten before
    // loading.
    w.Add(10, always, always, list).countA = 0x7FFFFFFF;
    Words tail = Commands({w.Command(230, {1, 0})});
    tail.push_back(360); // its operands would lie past the file
    // One past the largest signed 32-bit value, to cover a count that would turn negative when
    // narrowed. The tail is added last so that its lone 360 stands at the end of the file.
    w.Add(11, always, always, tail).countA = 0x80000000ll;
    ASSERT_EQ(Load(w), 2u);
    EXPECT_EQ(manager().GetParagraph(0).countA, 2u);
    manager().Update();
    EXPECT_EQ(Counter(0), 2u);
    EXPECT_EQ(Counter(1), 1u);
}

// Valid positions are therefore 0 to 255, which agrees with command 270 ignoring 256 in the
// command tests.
TEST_F(ParagraphRunner, OnlyTheFirst256ParagraphsAreRead) {
    for (int i = 0; i < 300; ++i) w.Add(10, always, always, {});
    EXPECT_EQ(Load(w), 256u);
    EXPECT_EQ(manager().GetCount(), 256u);
}

TEST_F(ParagraphRunner, AnObjectiveParagraphIsRegisteredByItsStartTree) {
    w.Add(500, w.Node(500, {}), always, Commands({w.Command(300, {0}), w.Command(310, {0})}));
    w.Add(600, w.Node(560, {1, 2}), always, w.Command(300, {0})); // another kind: refused
    w.Add(700, w.Node(170, {10, 2}), always, w.Command(300, {1})); // ends play, not as an objective
    ASSERT_EQ(Load(w), 3u);
    EXPECT_EQ(manager().GetObjectiveKind(), 0);
    EXPECT_EQ(manager().GetObjectiveSlot(0), 0);
    // An empty slot reads -1, so the 0 in the first slot is a real entry and not a default.
    EXPECT_EQ(manager().GetObjectiveSlot(1), -1);
}

// The field's objective is complete when its paragraph runs: announced once, spoken;
// a paragraph that ends play without being an objective announces nothing.
TEST_F(ParagraphRunner, AnObjectiveParagraphThatRunsIsAnnouncedOnce) {
    // The counter command stands ahead of 300 in the same list, so a count of 1 proves that the
    // objective itself ran in that update.
    w.Add(500, always, always, Commands({w.Command(230, {0, 0}), w.Command(300, {0})}));
    w.Add(20, always, always, w.Command(230, {1, 0}));
    ASSERT_EQ(Load(w), 2u);
    ASSERT_EQ(manager().GetObjectiveSlot(0), 0);
    EXPECT_TRUE(presenter_.announcements.empty()) << "not before it runs";
    manager().Update();
    ASSERT_EQ(Counter(0), 1u) << "the objective ran";
    EXPECT_EQ(presenter_.announcements, std::vector<bool>{true});
    // A further update must not announce again: the record still has one entry afterwards.
    manager().Update();
    EXPECT_EQ(presenter_.announcements.size(), 1u);
}

TEST_F(ParagraphRunner, EndingPlayOutsideAnObjectiveAnnouncesNothing) {
    w.Add(700, w.Node(170, {10, 2}), always, w.Command(300, {1}));
    // Has the same start tree as the objective in the test before, but another id and operand 1
    // for command 300, and it ends play without an announcement.
    w.Add(20, always, always, w.Command(300, {1}));
    ASSERT_EQ(Load(w), 2u);
    manager().Update();
    EXPECT_TRUE(presenter_.announcements.empty());
}

// Fixture for single commands, executed straight from a word buffer without a file or a paragraph
// around them. Their effects are read from the manager's state, the environment and the presenter.
class ParagraphCommands : public ParagraphTestWorld {
protected:
    // Executes one command and returns where the executor says the next one starts. The scratch
    // word starts at 0 and must read 1 afterwards, even for an opcode that is not known.
    std::int32_t* Run(Words& cmd) {
        std::uint32_t scratch = 0;
        std::int32_t* next = ExecuteEventCommand(&scratch, cmd.data(), 1);
        EXPECT_EQ(scratch, 1u);
        return next;
    }
    // Braced calls land here, since a temporary cannot bind to the Words& overload. It also checks
    // that the executor moved on by the opcode's full length, in words of four bytes. Refused
    // operands get the same check, so a command that does nothing must still be stepped over.
    void Run(std::initializer_list<std::int32_t> words) {
        Words cmd(words);
        EXPECT_EQ(Run(cmd), cmd.data() + GetEventCommandBytes(cmd[0]) / 4) << cmd[0];
    }
    CParagraphState& state() { return manager().GetState(); }
};

TEST_F(ParagraphCommands, StateCommandsAndTheirRanges) {
    Run({190, 3});
    Run({190, 16});
    EXPECT_EQ(state().timerRunning[3], 1);
    Run({200, 3});
    EXPECT_EQ(state().timerRunning[3], 0);
    // The fields are value, low bound and high bound, here crossed on purpose. Setting 9 passes
    // the low bound 5 and is then cut to 3; applying the low bound last would give 5.
    state().counters[2] = {0, 5, 3};
    Run({220, 2, 9});
    EXPECT_EQ(state().counters[2].value, 3u) << "high wins over a crossing low";
    state().counters[2] = {0, 0, 10};
    Run({230, 2, 0});
    EXPECT_EQ(state().counters[2].value, 1u);
    Run({240, 2, 5, 5});
    EXPECT_EQ(state().counters[2].value, 1u) << "an empty range does nothing";
    // The widest range there is: its width does not fit a signed 32-bit number. The result is not
    // fixed, so only the counter's upper bound of 10 can be checked.
    Run({240, 2, INT_MIN, INT_MAX});
    EXPECT_LE(state().counters[2].value, 10u);
    Run({260, 4, 1});
    EXPECT_EQ(state().switchBits, 1u << 4);
    Run({260, 4, 0x100});
    EXPECT_EQ(state().switchBits, 0u) << "only the low byte counts";
    Run({263, 6});
    // Bit 7 is ignored and leaves the word at bit 6 alone, so 6 is the last bit this command
    // takes.
    Run({263, 7});
    EXPECT_EQ(state().modeBits, 1u << 6);
    Run({267, 6});
    EXPECT_EQ(state().modeBits, 0u);
    // All bits start set so that clearing shows. Command 264 clears bit 12 but leaves 13 as it
    // was.
    state().doneBits = 0xFFFFFFFFu;
    Run({264, 12});
    Run({264, 13});
    EXPECT_EQ(state().doneBits, ~(1u << 12));
    Run({270, 9});
    EXPECT_EQ(state().GetRerunCount(), 0u) << "paragraph 9 never ran";
    // A rerun is accepted only for a paragraph that has run, so the mark is set by hand. The
    // request for 256 is dropped, which keeps the count at 1.
    state().SetRan(9, true);
    Run({270, 9});
    Run({270, 256});
    EXPECT_EQ(state().GetRerunCount(), 1u);
    Run({40, 100});
    Run({40, 99});
    EXPECT_EQ(state().infoTextId, 99);
    state().endQueuedFlag = 1;
    Run({10000});
    EXPECT_EQ(state().endQueuedFlag, 0);
}

TEST_F(ParagraphCommands, TimeLimitAndResult) {
    // Two minutes and 30 seconds are 150 seconds, and at 60 frames each that makes 9000.
    Run({360, 2, 30});
    EXPECT_EQ(env_.GetCountdown(), 9000);
    Run({360, INT_MAX, 59});
    EXPECT_EQ(env_.GetCountdown(), INT_MAX) << "clamped, never wrapped";
    Run({370});
    EXPECT_EQ(env_.GetCountdown(), -1);
    // The refused code goes first, while no result is stored, so that HasResult can show it left
    // nothing behind.
    Run({310, 6});
    EXPECT_FALSE(env_.HasResult());
    Run({310, 0});
    EXPECT_EQ(env_.GetResult(), 0);
}

TEST_F(ParagraphCommands, MapBannersFlagsAndScriptValues) {
    // A last operand of 0 sets the bit and 1 clears it. Only the low five bits of the number
    // count: 33 gives bit 1 and -32 gives bit 0, so clearing bit 1 later leaves the mask at 1.
    Run({1270, 33, 0});
    EXPECT_EQ(presenter_.mapMask, 1u << 1) << "33 addresses bit 1";
    Run({1270, -32, 0});
    EXPECT_EQ(presenter_.mapMask, 1u << 1 | 1u) << "a negative bit is its low five bits";
    Run({1270, 1, 1});
    EXPECT_EQ(presenter_.mapMask, 1u);
    Run({1090, 5});
    EXPECT_EQ(presenter_.mapMode, 0);
    Run({1090, -1});
    EXPECT_EQ(presenter_.mapMode, -1);
    Run({1150, 1});
    Run({1190, 0});
    // The two commands above only prepare masks, and ApplyFlagMasks brings them into the flags.
    // Bit 26 is raised beforehand so that its removal shows; together the masks leave just bit 25.
    env_.SetFlags(1ull << 26);
    env_.ApplyFlagMasks();
    EXPECT_EQ(env_.GetFlags(), 1ull << 25);
    Run({2100, 1});
    Run({2100, 2});
    EXPECT_EQ(state().op2100Mode, 1);
    Run({1300, -7});
    EXPECT_EQ(state().scriptValue, -7.0f);
    Run({2040});
    EXPECT_EQ(env_.GetScriptCount(), 1);
    // Banners: the first shows at once, the next when its time is up.
    Run({2020, 3, 1, 0});
    Run({2020, 8, 2, 0});
    Run({2020, -1, 2, 0});
    EXPECT_EQ(presenter_.banners, std::vector<std::int32_t>{3});
    // The banner on screen still counts: 3 is showing and 8 waits behind it, while the one
    // numbered -1 was not taken.
    EXPECT_EQ(state().bannerCount, 2u);
    for (int i = 0; i < 61; ++i) manager().Update();
    EXPECT_EQ(presenter_.banners, (std::vector<std::int32_t>{3, 8}));
    Run({2030});
    EXPECT_EQ(state().bannerCount, 0u);
}

TEST_F(ParagraphCommands, TalkCodesAndTheirRefusals) {
    // Talks 27 and 61 exist, so their refusal under scenario 5 does not come from a missing talk.
    // Under scenario 6 the same code 27 is queued.
    for (std::int32_t id : {27, 33, 61}) presenter_.talks[id] = {};
    env_.SetScenarioId(5);
    Run({50, 61});
    Run({50, 27});
    Run({50, 40000});
    Run({50, -27});
    EXPECT_TRUE(manager().GetTalks().IsEmpty());
    env_.SetScenarioId(6);
    Run({50, 27});
    EXPECT_EQ(manager().GetTalks().GetCount(), 1u);
}

TEST_F(ParagraphCommands, ThePartyLevelChangeCallsThePartyOut) {
    Run({10000});
    EXPECT_EQ(presenter_.callouts, 1);
}

TEST_F(ParagraphCommands, AnUnknownOpcodeAnswersItself) {
    Words cmd{35, 1, 2};
    // The returned pointer has not moved, because the length of an unknown command cannot be
    // known. This needs the Words& overload, as the braced one expects an advance.
    EXPECT_EQ(Run(cmd), cmd.data());
}

// The first 300 also empties the talk queue, which is why a talk is queued beforehand. The second
// one uses the other operand, so if it had any effect the record would read true, false.
TEST_F(ParagraphCommands, EndingPlayTwiceDoesNothingTheSecondTime) {
    presenter_.talks[1] = {};
    Run({50, 1});
    Run({300, 1});
    EXPECT_TRUE(manager().GetTalks().IsEmpty());
    // Flag 8 can be read only after this call, since the command writes to the masks and not to
    // the flags.
    env_.ApplyFlagMasks();
    EXPECT_TRUE(env_.IsBattleFlagSet(8));
    Run({300, 0});
    EXPECT_EQ(presenter_.inputOff, std::vector<bool>{true});
}

// Commands on units need the battle world.
class ParagraphUnitCommands : public ParagraphCommands {
protected:
    void SetUp() override {
        ParagraphCommands::SetUp();
        CBattle::Create();
        // A fatal failure returns from SetUp here, so Init is never called on a null battle.
        ASSERT_NE(CBattle::GetInstance(), nullptr);
        CBattle::GetInstance()->Init();
    }
    void TearDown() override {
        // Destroyed before the base teardown, the reverse of SetUp, so the battle goes while the
        // world it was created in still stands.
        CBattle::Destroy();
        ParagraphCommands::TearDown();
    }
    // The objective: no enemy left, the battle is won.
    std::uint32_t LoadWinWhenNoEnemyIsLeft() {
        ParagraphFileWriter w;
        Words win;
        ParagraphFileWriter::Append(win, w.Command(300, {0}));
        ParagraphFileWriter::Append(win, w.Command(310, {0}));
        w.Add(500, w.Node(500, {}), w.Node(40, {}), win);
        return Load(w);
    }
    // Fills one army slot for a test. The maximum goes in before the current hit points, so these
    // are never set against a value left over in the slot.
    static CArmy& Unit(std::uint32_t slot, std::int32_t side, std::int32_t maxHp, std::int32_t hp) {
        CArmy& army = CBattle::GetInstance()->GetArmy(slot);
        army.SetFlags(1);
        army.SetSide(side);
        army.SetMaxHp(maxHp);
        (void)army.SetHp(hp);
        return army;
    }
};

// The party members whose level change is pending take it with the callout that shows
// them; while the callout is busy or absent the changes wait for the next command.
TEST_F(ParagraphUnitCommands, ThePartyLevelChangeAppliesWhatIsPendingOnceTheCalloutIsIdle) {
    // Applying a change trades bit 39 for bit 40. The checks compare both bits under one mask, so
    // they would also catch a unit that had both or neither.
    constexpr std::uint64_t kPending = 1ull << 39, kApplied = 1ull << 40;
    CBattle& world = *CBattle::GetInstance();
    CArmy& pending = Unit(20, 0, 100, 10);
    pending.SetFlags(kPending);
    CArmy& settled = Unit(21, 0, 100, 10);
    CArmy& outsider = Unit(22, 0, 100, 10);
    outsider.SetFlags(kPending);
    // Only slots 20 and 21 join the party. Unit 22 carries the pending bit too, which shows that
    // the command goes by the party list and not by the flag alone.
    world.SetPartyUnitSlot(0, 20);
    world.SetPartyUnitSlot(1, 21);
    presenter_.calloutIdle = false;
    state().endQueuedFlag = 1;
    Run({10000});
    EXPECT_EQ(presenter_.callouts, 0);
    EXPECT_EQ(pending.GetFlags() & (kPending | kApplied), kPending) << "waits for the callout";
    EXPECT_EQ(state().endQueuedFlag, 0) << "the battle-end paragraph may come again";
    presenter_.calloutIdle = true;
    Run({10000});
    EXPECT_EQ(presenter_.callouts, 1);
    EXPECT_EQ(pending.GetFlags() & (kPending | kApplied), kApplied);
    EXPECT_EQ(settled.GetFlags() & (kPending | kApplied), 0u);
    EXPECT_EQ(outsider.GetFlags() & (kPending | kApplied), kPending) << "not in the party";
}

TEST_F(ParagraphUnitCommands, HitPointsAndRefusedUnits) {
    CArmy& unit = Unit(12, 1, 1000, 100);
    // The second operand is a percentage of the maximum: 50 of 1000 gives 500, and 30 then lowers
    // the unit to 300. At 101 the command is refused and the 300 stays.
    Run({910, 12, 50, 1});
    EXPECT_EQ(unit.GetHp(), 500) << "healed up to half";
    Run({910, 12, 30, 1});
    EXPECT_EQ(unit.GetHp(), 300) << "above the target: set";
    Run({910, 12, 101, 0});
    EXPECT_EQ(unit.GetHp(), 300);
    // The maximum is capped at 999999 and the current hit points are raised to it, from 300. A
    // negative maximum becomes 0.
    Run({915, 12, 2000000});
    EXPECT_EQ(unit.GetMaxHp(), 999999);
    EXPECT_EQ(unit.GetHp(), 999999);
    Run({915, 12, -5});
    EXPECT_EQ(unit.GetMaxHp(), 0);
    CArmy& hidden = Unit(7, 1, 1000, 10);
    Run({910, 7, 100, 0});
    EXPECT_EQ(hidden.GetHp(), 10) << "slots 4..9 are refused";
    CArmy& gone = Unit(13, 1, 1000, 10);
    gone.SetSide(-1);
    Run({910, 13, 100, 0});
    EXPECT_EQ(gone.GetHp(), 10) << "a unit on no side is not alive";
}

// The query asks, for the units of the other side, whether the fall of one alone would make the
// objective's start tree hold. With 20 alone the answer is 20. With 21 beside it neither fall is
// enough, and 536 stands for no answer. Once 21 counts as defeated, 20 decides again.
TEST_F(ParagraphUnitCommands, ObjectiveQueryAsksWhatADefeatWouldStart) {
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    CBattle& world = *CBattle::GetInstance();
    CArmy& enemy = Unit(20, 1, 100, 100);
    // Unit fills in only the army itself, so the slot is also entered in the side's own list of
    // units.
    ASSERT_TRUE(world.GetSide(1)->units.Add(20));
    ASSERT_EQ(LoadWinWhenNoEnemyIsLeft(), 1u);
    EXPECT_EQ(manager().FindObjectiveTargetUnit(), 20u);
    EXPECT_EQ(enemy.GetFlags() & (1ull << 6), 0u) << "the unit's own flags never change";
    // The assumed defeat lasts only as long as the query, so nothing of it may remain once the
    // answer is back.
    EXPECT_FALSE(manager().IsWhatIfDefeated(20));
    CArmy& second = Unit(21, 1, 100, 100);
    ASSERT_TRUE(world.GetSide(1)->units.Add(21));
    EXPECT_EQ(manager().FindObjectiveTargetUnit(), 536u) << "two candidates";
    second.SetFlags(1ull << 3); // defeated: flagged in the what-if as well
    EXPECT_EQ(manager().FindObjectiveTargetUnit(), 20u);
}

TEST_F(ParagraphUnitCommands, TheLastUnitAnObjectiveWaitsForIsMarkedWhenItsNeighbourFalls) {
    CBattleSceneServices services;
    SetBattleServices(&services);
    S_BATTLE_SCENARIO_SETUP setup = CBattleEnv::GetInstance()->GetSetup();
    setup.scenarioWord30 = 1; // a combat scene
    CBattleEnv::GetInstance()->SetScenarioSetupUnchecked(setup);
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    CBattle& world = *CBattle::GetInstance();
    CArmy& last = Unit(20, 1, 100, 100);
    CArmy& first = Unit(21, 1, 100, 100);
    for (std::uint32_t slot : {20u, 21u}) ASSERT_TRUE(world.GetSide(1)->units.Add(slot));
    ASSERT_EQ(LoadWinWhenNoEnemyIsLeft(), 1u);
    // This fall leaves 20 as the last enemy, so its defeat would now complete the objective. The
    // mark is set as part of handling the neighbour's defeat.
    first.OnDefeated(nullptr);
    // The mask 0xE0 covers bits 5 to 7, and 0xA0 means that 5 and 7 are set while 6 is clear.
    EXPECT_EQ(last.GetFlags2() & 0xE0u, 0xA0u) << "marked target, notable fall";
    EXPECT_EQ(first.GetFlags2() & 0xE0u, 0u);
    // The services object lives on this test's stack, so the global pointer must be dropped before
    // it goes out of scope.
    SetBattleServices(nullptr);
}

// The AI worker asks the objective query while actor jobs read the units' flags:
// the what-if defeat never shows in a unit's own flags.
class ParagraphObjectiveThreads : public ParagraphUnitCommands {};

TEST_F(ParagraphObjectiveThreads, TheQueryOnAWorkerLeavesTheUnitsFlagsAlone) {
    CPlayerManager::GetInstance()->SetSideIndex(0, 0);
    CBattle& world = *CBattle::GetInstance();
    for (std::uint32_t slot : {20u, 22u}) {
        Unit(slot, 1, 100, 100);
        ASSERT_TRUE(world.GetSide(1)->units.Add(slot));
    }
    // Unit 22 counts as defeated already, which leaves 20 as the one right answer for all 200
    // queries.
    world.GetArmy(22).SetFlags(1ull << 3);
    ParagraphFileWriter w;
    w.Add(500, w.Node(500, {}), w.Node(40, {}), w.Command(300, {0}));
    ASSERT_EQ(Load(w), 1u);
    // Both threads touch these two, so they are atomic. The plain answers below is written by the
    // worker alone and read only after its join.
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        while (!done.load()) {
            for (std::uint32_t slot : {20u, 22u}) seen += (world.GetArmy(slot).GetFlags() & (1ull << 6)) != 0 ? 1 : 0;
        }
    });
    std::uint32_t answers = 0;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) answers += manager().FindObjectiveTargetUnit() == 20u ? 1u : 0u;
    });
    worker.join();
    // Set only after the worker has ended, so the reader keeps polling until then. Joining the
    // reader before this line would never return.
    done = true;
    reader.join();
    EXPECT_EQ(answers, 200u);
    EXPECT_EQ(seen.load(), 0);
}

// Only the first %s is replaced by the name. A %d before it, a second %s and a %% are copied as
// they stand, so the result is not run through a formatter here.
TEST(ParagraphMessages, OnlyTheFirstDirectiveTakesTheName) {
    char out[128];
    FormatSubjectMessage(out, sizeof(out), "%s and %s", "Ari");
    EXPECT_STREQ(out, "Ari and %s");
    FormatSubjectMessage(out, sizeof(out), "%d%s%%", "x");
    EXPECT_STREQ(out, "%dx%%");
    // Eight bytes hold seven characters and the terminator, so the twelve characters of the full
    // text are cut after the first exclamation mark.
    char small[8];
    FormatSubjectMessage(small, sizeof(small), "%s!!!!!!", "abcdef");
    EXPECT_STREQ(small, "abcdef!");
    FormatSubjectMessage(small, sizeof(small), nullptr, nullptr);
    EXPECT_STREQ(small, "");
}

class TalkQueueTest : public ParagraphTestWorld {
protected:
    CTalkQueue& talks() { return manager().GetTalks(); }
    // Links the ids from first to last and points the last one at backTo. With -1 the chain ends;
    // with an id inside the chain it becomes a cycle, as 200 to 204 leading back to 201.
    void Chain(std::int32_t first, std::int32_t last, std::int32_t backTo) {
        for (std::int32_t id = first; id <= last; ++id) presenter_.talks[id].next = id < last ? id + 1 : backTo;
    }
};

TEST_F(TalkQueueTest, ChainsQueueThirtyAndEndAtRepeatsAndFullQueues) {
    Chain(0, 39, -1);
    EXPECT_TRUE(QueueTalkChain(talks(), 0, 0));
    EXPECT_EQ(talks().GetCount(), 30u);
    EXPECT_FALSE(QueueTalkChain(talks(), 0, 0)) << "full when called";
    talks().Clear();
    // A cycle that starts after 30 ids ends at the full queue.
    Chain(100, 134, 131);
    // Ids 100 to 129 already fill the thirty places, so the cycle from 131 to 134 is never
    // reached. The shorter chain below ends instead at its first repeated id, after five entries.
    EXPECT_TRUE(QueueTalkChain(talks(), 0, 100));
    EXPECT_EQ(talks().GetCount(), 30u);
    talks().Clear();
    Chain(200, 204, 201);
    EXPECT_TRUE(QueueTalkChain(talks(), 0, 200));
    EXPECT_EQ(talks().GetCount(), 5u);
    talks().Clear();
    // True does not mean that something was queued: the 4 as second argument and the id 999, which
    // has no talk, both leave the queue empty. In this test only a queue that is full when called
    // answers false.
    EXPECT_TRUE(QueueTalkChain(talks(), 4, 0));
    EXPECT_TRUE(QueueTalkChain(talks(), 0, 999));
    EXPECT_TRUE(talks().IsEmpty());
}

TEST_F(TalkQueueTest, VoicesStartBelow3265AndTheNextSpeakerIsPassed) {
    presenter_.talks[1].voice = 3265;
    presenter_.talks[1].next = 2;
    presenter_.talks[2].voice = 10;
    presenter_.talks[2].speaker = 7;
    ASSERT_TRUE(QueueTalkChain(talks(), 0, 1));
    // The first update begins the talk and the second one shows it, so the style argument is true
    // exactly when talk 1 goes up. The limit of ten keeps a stuck queue from looping forever.
    for (int i = 0; i < 10 && !talks().IsEmpty(); ++i) talks().Update(1, i == 1);
    EXPECT_TRUE(talks().IsEmpty());
    EXPECT_EQ(presenter_.voices, std::vector<std::int32_t>{10});
    EXPECT_EQ(presenter_.shown, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(presenter_.nextSpeakers[0], 7);
    EXPECT_EQ(presenter_.styles[0], 1u) << "battle flag 28's message log style";
}

// A talk waits for a voice request still pending; its own voice raises the channel's
// talk flag until its text is up, and meanwhile the scene calls the talk voiced (the
// speaker box then stays while the voice speaks).
TEST_F(TalkQueueTest, AVoicedTalkWaitsForAPendingRequestAndRaisesTheTalkFlagUntilItsTextIsUp) {
    CBattleSceneServices services;
    presenter_.talks[1].voice = 0;
    presenter_.talks[1].next = 2;
    presenter_.talks[2].voice = 3265;
    ASSERT_TRUE(QueueTalkChain(talks(), 0, 1));
    ASSERT_EQ(talks().GetCount(), 2u);
    presenter_.requestPending = true;
    // Kept false so that showing the talk and having its text up are separate steps. The talk flag
    // must outlast the first and drop only with the second.
    presenter_.textShown = false;
    talks().Update(1, false);
    EXPECT_TRUE(presenter_.voices.empty()) << "another voice's request is pending";
    EXPECT_FALSE(services.IsParagraphTalkVoiced());
    presenter_.requestPending = false;
    talks().Update(1, false); // voice started
    EXPECT_EQ(presenter_.voices, std::vector<std::int32_t>{0});
    EXPECT_EQ(presenter_.talkFlags, std::vector<bool>{true});
    EXPECT_TRUE(services.IsParagraphTalkVoiced());
    talks().Update(1, false); // shown
    talks().Update(1, false); // the text is not up yet
    EXPECT_EQ(presenter_.talkFlags.size(), 1u);
    presenter_.textShown = true;
    talks().Update(1, false);
    EXPECT_EQ(presenter_.talkFlags, (std::vector<bool>{true, false}));
    talks().Update(1, false); // talk 1 done; talk 2 has no voice
    talks().Update(1, false);
    ASSERT_EQ(talks().GetCount(), 1u);
    EXPECT_EQ(presenter_.voices.size(), 1u);
    EXPECT_EQ(presenter_.talkFlags.size(), 2u) << "a silent talk leaves the flag alone";
    EXPECT_FALSE(services.IsParagraphTalkVoiced());
}

// Two waits are measured one after the other, each lasting 300 updates and giving up on the next.
// The first is for a busy voice channel, which is interrupted so that the talk can show; the
// second is for a text that never comes up, after which the talk is dropped.
TEST_F(TalkQueueTest, BusyVoiceAndSilentPanelTimeOutAfter300Frames) {
    presenter_.talks[1] = {};
    presenter_.channelBusy = true;
    ASSERT_TRUE(QueueTalkChain(talks(), 0, 1));
    talks().Update(1, false); // queued -> voice started
    for (int i = 0; i < 300; ++i) talks().Update(1, false);
    EXPECT_TRUE(presenter_.shown.empty()) << "300 frames still wait";
    talks().Update(1, false);
    EXPECT_EQ(presenter_.shown.size(), 1u);
    EXPECT_EQ(presenter_.interrupts, 1);
    presenter_.textShown = false;
    for (int i = 0; i < 300; ++i) talks().Update(1, false);
    EXPECT_EQ(talks().GetCount(), 1u);
    talks().Update(1, false);
    EXPECT_TRUE(talks().IsEmpty());
}

} // namespace

namespace {

// Orders reach only accepted units whose AI record runs.
class ParagraphOrderCommands : public ParagraphUnitCommands {
protected:
    void SetUp() override {
        ParagraphUnitCommands::SetUp();
        CAlgManager::SetInstance(ai_.get());
    }
    void TearDown() override {
        // Cleared first, because the fixture still owns the AI manager and frees it only when it
        // is itself destroyed. No global pointer may remain by then.
        CAlgManager::SetInstance(nullptr);
        ParagraphUnitCommands::TearDown();
    }
    CAlgArmy& Record(std::uint32_t slot) { return *ai_->GetArmy(slot); }
    std::unique_ptr<CAlgManager> ai_ = std::make_unique<CAlgManager>();
};

TEST_F(ParagraphOrderCommands, AiFlagsPatternsAndCancelsReachAcceptedRunningUnits) {
    Unit(12, 1, 100, 100);
    Unit(5, 1, 100, 100);
    Run({490, 12, 1});
    EXPECT_TRUE(Record(12).TestFlag(22));
    Run({490, 12, 0});
    EXPECT_FALSE(Record(12).TestFlag(22));
    Run({490, 5, 1});
    EXPECT_FALSE(Record(5).TestFlag(22)) << "slot 5 is no unit operand";

    Run({550, 12, 9});
    EXPECT_EQ(Record(12).m_algoId, 0xFFFFFFFFu) << "its AI is not running";
    // Flag 0 is what makes a record count as running. Slot 5 gets it as well, so that its later
    // refusal can come only from the slot number.
    Record(12).MarkFlag(0);
    Record(5).MarkFlag(0);
    Run({550, 12, 256});
    EXPECT_EQ(Record(12).m_algoId, 0xFFFFFFFFu) << "no pattern 256";
    Run({550, 12, 9});
    EXPECT_EQ(Record(12).m_algoId, 9u);
    Run({550, 5, 9});
    EXPECT_EQ(Record(5).m_algoId, 0xFFFFFFFFu);

    // The order kind is set by hand so that the cancel has something to reset. The 570 for slot 5
    // must not stop the one for slot 12.
    Record(12).m_orderKind = 7;
    Run({570, 5});
    Run({570, 12});
    EXPECT_EQ(Record(12).m_orderKind, 0u);
    // Squads and groups out of range and cells off the field change nothing and the
    // stream still moves on.
    Run({1600, 32, 9});
    Run({1610, 0, 128, 0, 1});
    Run({1740, 64, 1, 1, 0});
    Run({1735, 12, -1, 3, 2, 1});
    EXPECT_FALSE(Record(12).HasFlag(17));
}

} // namespace

namespace {

// The pause screen reads the battle note through the manager while it exists; a note
// above 99 is ignored, a reset goes back to the first.
TEST_F(ParagraphRunner, TheBattleNoteIsReadWhileTheManagerExists) {
    ASSERT_EQ(GetBattleNoteSource(), CParagraphManager::GetInstance());
    manager().SetBattleNoteIndex(42);
    // One above the highest index taken, so the earlier 42 has to survive. The 99 below is still
    // accepted.
    manager().SetBattleNoteIndex(100);
    EXPECT_EQ(GetBattleNoteSource()->GetBattleNoteIndex(), 42u);
    manager().SetBattleNoteIndex(99);
    EXPECT_EQ(GetBattleNoteSource()->GetBattleNoteIndex(), 99u);
    manager().Reset();
    EXPECT_EQ(GetBattleNoteSource()->GetBattleNoteIndex(), 0u);
    CParagraphManager::Destroy();
    EXPECT_EQ(GetBattleNoteSource(), nullptr);
    // Creates the manager again, so the test leaves the singleton present as it found it.
    CParagraphManager::Create();
}

} // namespace
