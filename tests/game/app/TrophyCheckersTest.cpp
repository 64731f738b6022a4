// The game's trophy checkers over a save-data manager with slot 0 in play: what each
// awards at and around its threshold, and the earned set in the play record.
#include "game/app/TrophyCheckers.h"
#include "game/data/PlayRecord.h"
#include "game/data/SaveDataManager.h"
#include "tests/game/main/SystemHeapScope.h"

#include <functional>
#include <vector>

namespace {

class TrophyCheckersTest : public SystemHeapTest {
protected:
    // The heap comes first, then the save data that the checkers read, and the trophy manager
    // last.
    void SetUp() override {
        SystemHeapTest::SetUp();
        CSaveDataManager::Create();
        ASSERT_NE(CSaveDataManager::GetInstance(), nullptr);
        SetTrophyWorld(&GameTrophyWorld());
        CTrophyManager::Create();
        ASSERT_NE(CTrophyManager::GetInstance(), nullptr);
    }
    // Runs in reverse, so the trophy manager is gone before its world and the save data are
    // removed.
    void TearDown() override {
        CTrophyManager::Destroy();
        SetTrophyWorld(nullptr);
        CSaveDataManager::Destroy();
        SystemHeapTest::TearDown();
    }
    // Runs one checker on a fresh slot 0 and answers the trophies it queued.
    static std::vector<std::uint32_t> Run(std::uint32_t checker, const std::function<void(CGameSaveData&)>& prepare) {
        CSaveDataManager* save = CSaveDataManager::GetInstance();
        // The block is blanked before the slot is loaded, and prepare edits the data after that,
        // so its values are what the checker sees.
        save->GetBlock(0).Reset();
        save->LoadSlot(0, false);
        if (prepare) prepare(*save->GetCurrent());
        CTrophyManager* manager = CTrophyManager::GetInstance();
        // Clears what an earlier run queued, so the answer holds this checker's trophies alone.
        manager->Reset();
        CTrophyManager::RequestUnlock(checker);
        manager->RunCheckers();
        std::vector<std::uint32_t> queued;
        // Walks the ids upwards, so the expected lists must be in ascending order, as in {10, 34}.
        for (std::uint32_t id = 0; id < CTrophyManager::kTrophyCount; ++id) {
            if (manager->IsQueued(id)) queued.push_back(id);
        }
        return queued;
    }
};

using Trophies = std::vector<std::uint32_t>;

TEST_F(TrophyCheckersTest, EachCheckerAwardsAtItsThreshold) {
    // Word 2 is the play time and the counters start at word 3, so word 6 is counters[3]. The
    // values are copied because the closure runs later.
    const auto words = [](std::uint32_t index, std::uint32_t value) {
        return [=](CGameSaveData& d) {
            if (index == 2) d.playRecord.playSeconds = value;
            else d.playRecord.counters[index - 3] = value;
        };
    };
    // Puts each bit in a word of its own for counts up to 50, as the index steps by 3 below 150.
    // The 40th bit, i = 39, is bit 7 of word 117.
    const auto groupBits = [](int count) {
        return [=](CGameSaveData& d) {
            for (int i = 0; i < count; ++i) d.words5588[i * 3 % 150] |= 1u << (i % 32);
        };
    };
    // A null prepare leaves a blank slot, so those trophies depend on the request alone.
    // Thresholds are tried on both sides where it matters: 30 hours are 30 * 3600 = 108000
    // seconds, and 107999 gives nothing. Trophy 34 comes at 99 as well as at 100, so only 10
    // depends on that counter.
    const struct {
        const char* name;
        std::uint32_t checker;
        std::function<void(CGameSaveData&)> prepare;
        Trophies awarded;
    } cases[] = {
        {"credits", 0, nullptr, {1}},
        {"first scenario of the run", 15, nullptr, {14}},
        {"last of the twelve scenarios", 26, nullptr, {25}},
        {"gauge level", 27, nullptr, {36}},
        {"upgrades", 31, nullptr, {40}},
        {"named monsters", 40, nullptr, {49}},
        {"shop below 100", 9, words(6, 99), {34}},
        {"shop at 100", 9, words(6, 100), {10, 34}},
        {"second shop", 10, nullptr, {35}},
        {"gold below", 11, words(3, 499999), {}},
        {"gold at", 11, words(3, 500000), {11}},
        {"word 4 at 200", 12, words(4, 200), {12}},
        {"word 7 at 50", 14, words(7, 50), {33}},
        {"word 8 at 99", 32, words(8, 99), {}},
        {"word 9 at 1000", 33, words(9, 1000), {42}},
        {"play time below 30 hours", 37, words(2, 107999), {}},
        {"play time at 30 hours", 37, words(2, 108000), {44}},
        {"39 battle groups", 36, groupBits(39), {}},
        {"40 battle groups", 36, groupBits(40), {46}},
        {"nothing collected", 4, nullptr, {}},
        {"party levels without the battle's unit types", 1, nullptr, {}},
        {"the empty entry of the unit gauge count", 35, nullptr, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.checker, c.prepare), c.awarded) << c.name;
}

TEST_F(TrophyCheckersTest, AwardsFillTheEarnedSetUnlessTheListAlreadyHoldsThem) {
    // Bit 14 belongs to trophy 14, the one that checker 15 awards.
    Run(15, [](CGameSaveData& d) { d.playRecord.words1948[0] = 1u << 14; });
    CPlayRecord* record = GetPlayRecordBlock();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->words1940[0], 0u) << "held by the list's set";
    EXPECT_TRUE(CTrophyManager::GetInstance()->IsQueued(14)) << "still sent to the platform";

    Run(40, nullptr);
    // Trophy 49 lies in the second word, at bit 17. Run has blanked the slot again, so nothing
    // from the first part is left in it.
    EXPECT_EQ(GetPlayRecordBlock()->words1940[1], 1u << (49 - 32));

    // Without a slot in play nothing runs.
    CSaveDataManager::GetInstance()->CloseCurrentSlot();
    // The steps of Run are repeated by hand, because Run would load slot 0 again and undo the
    // closing.
    CTrophyManager* manager = CTrophyManager::GetInstance();
    manager->Reset();
    CTrophyManager::RequestUnlock(15);
    manager->RunCheckers();
    EXPECT_FALSE(manager->IsQueued(14));
}

} // namespace
