/*
 * Answers progress questions for the world map and quest board from the current save data and the
 * fixed scenario and quest tables. Quests and scenarios each have a pair of bit sets in the save,
 * reached through range-checked helpers, so an id outside the range reads as false and writes
 * nothing. The scenario list filters the table row by row and then sorts what passed. Notice
 * questions compare one bit of a feature word with one bit of a notice word. Nothing is cached
 * here, so each answer follows the save data as it stands at the call.
 */
#include "game/ui/query/ProgressQueries.h"

#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/query/WorldMapShow.h"

namespace {

// Rows with a group flag are listed under this category, whatever their own dungeonId says.
constexpr std::int32_t kGroupedCategory = 12;
// The quest state a completed quest is left in.
constexpr std::int32_t kNeverListed = 68;

// The quest's word and bit in the pair of sets that keep quests 0..99 and 100..149.
std::uint32_t* QuestBitWord(std::int32_t questId, bool seen, std::uint32_t* bit) {
    CGameSaveData* data = GetCurrentGameData();
    // Null is returned before *bit is written, so callers must test the pointer before they use
    // the bit.
    if (!data || questId < 0 || questId >= 150) return nullptr;
    const bool high = questId >= 100;
    // The high set counts from 0 again: quest 137 becomes n = 37, which is bit 5 of word 1 in the
    // high set.
    const std::uint32_t n = static_cast<std::uint32_t>(high ? questId - 100 : questId);
    std::uint32_t* set = high ? (seen ? data->questSeenHigh : data->questUnseenHigh) : (seen ? data->questSeen : data->questUnseen);
    *bit = n % 32;
    return set + n / 32;
}

// A quest without a word reads as a clear bit.
bool ReadQuestBit(std::int32_t questId, bool seen) {
    std::uint32_t bit = 0;
    const std::uint32_t* word = QuestBitWord(questId, seen, &bit);
    return word && ((*word >> bit) & 1u);
}

void WriteQuestBit(std::int32_t questId, bool seen, bool on) {
    std::uint32_t bit = 0;
    if (std::uint32_t* word = QuestBitWord(questId, seen, &bit)) *word = on ? *word | (1u << bit) : *word & ~(1u << bit);
}

// Ids 0..499 have a bit; id 70 is bit 6 of word 2. Other ids leave the set untouched.
void WriteScenarioBit(std::uint32_t* set, std::int32_t id, bool on) {
    if (id < 0 || id >= 500) return;
    std::uint32_t& word = set[id / 32];
    const std::uint32_t mask = 1u << (id % 32);
    word = on ? word | mask : word & ~mask;
}

// Read as signed, so a stored 0xFF is -1 and stays below any positive threshold.
std::int32_t ProgressByteA(const CGameSaveData& data) { return static_cast<std::int8_t>(data.headBytes6196[6]); }
bool ProgressByteB(const CGameSaveData& data) { return data.headBytes6196[5] != 0; }

bool IsScenarioListed(const CBtlSnFixData& r, const CGameSaveData& data, std::int32_t category, bool includeCleared) {
    const std::int32_t id = r.id;
    // A grouped row ignores dungeonId, while a plain row must match the category. A plain row with
    // dungeonId 12 therefore shares the list with the grouped ones.
    if (r.groupFlag != 0) {
        if (category != kGroupedCategory || id == kNeverListed) return false;
    } else if (r.dungeonId != category || (category == kGroupedCategory && id == kNeverListed)) {
        return false;
    }
    const std::int32_t state = data.GetScenarioState(static_cast<std::uint32_t>(id));
    // State 0 passes this range test but matches neither return at the end, so it is not listed.
    if (state < 0 || state > 3) return false;
    if (r.type == 4 || r.type == 7) {
        const SWorldMapQueryState* display = GetWorldMapShow();
        // Only an existing display with the switch at 0 hides these types; without a display they
        // stay eligible.
        if (display && display->enableKinds4And7 == 0) return false;
    }
    if (r.type == 7 && !ProgressByteB(data)) return false;
    if (id == 251 && !IsScenario251Open()) return false;
    if (state == 1 || state == 2) return true;
    // In state 3 a row needs one of these types, id 53 or the caller's flag. A type 2 row in state
    // 3 shows only with includeCleared.
    return state == 3 && (r.type == 4 || r.type == 5 || r.type == 7 || id == 53 || includeCleared);
}

} // namespace

std::int32_t ListWorldMapScenarios(std::int32_t* out, std::int32_t capacity, std::int32_t category,
                                   bool includeCleared) {
    if (!out || capacity <= 0) return 0;
    // Filled before the other checks, so a refused category still leaves a clean list of -1.
    for (std::int32_t i = 0; i < capacity; ++i) out[i] = -1;
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    if (category < 2 || category > 49 || !table || !data) return 0;
    std::int32_t count = 0;
    // Sort keys run parallel to out; the count < 500 test below keeps this array in bounds even
    // for a larger capacity.
    std::int16_t keys[500];
    // A full list ends the walk, so the capacity picks rows in table order and the sort arranges
    // only those.
    for (auto it = table->Begin(); !(it == table->End()) && count < capacity && count < 500; ++it) {
        if (it->id < 0 || it->id >= 500 || !IsScenarioListed(*it, *data, category, includeCleared)) continue;
        keys[count] = it->displayOrder;
        out[count++] = it->id;
    }
    // Neighbours swap only when the later key is smaller: equal keys keep their order.
    for (std::int32_t pass = 0; pass + 1 < count; ++pass) {
        // Each pass moves the largest remaining key to the end, so the range shrinks by one. Keys
        // 5, 3, 3 become 3, 5, 3 and then 3, 3, 5.
        for (std::int32_t i = 0; i + 1 < count - pass; ++i) {
            if (keys[i + 1] >= keys[i]) continue;
            const std::int16_t key = keys[i];
            keys[i] = keys[i + 1];
            keys[i + 1] = key;
            const std::int32_t id = out[i];
            out[i] = out[i + 1];
            out[i + 1] = id;
        }
    }
    return count;
}

bool IsScenario251Open() {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    const CBtlSnFixData* r = table ? table->GetById(251) : nullptr;
    // Progress 4 still answers false, 5 answers true.
    return r && data && r->id >= 0 && r->id < 500 && ProgressByteA(*data) > 4;
}

bool IsQuestOffered(std::int32_t questId) { return ReadQuestBit(questId, false); }
bool IsQuestSeen(std::int32_t questId) { return ReadQuestBit(questId, true); }
void SetQuestOffered(std::int32_t questId, bool on) { WriteQuestBit(questId, false, on); }
void SetQuestSeen(std::int32_t questId, bool on) { WriteQuestBit(questId, true, on); }

bool HasNewQuest() {
    const CAllQuestFixData* table = CAllQuestFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    if (!table || !data) return false;
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        const std::int32_t id = it->id;
        // Quests above 149 have no offered or seen bit, and a negative first requirement leaves
        // the row out.
        if (id > 149 || static_cast<std::int8_t>(it->requirementIds[0]) < 0) continue;
        if (data->GetQuestState(static_cast<std::uint32_t>(id)) != 0 && IsQuestOffered(id) && !IsQuestSeen(id)) return true;
    }
    return false;
}

std::int32_t FindAvailableStoryQuestId() {
    const CAllQuestFixData* table = CAllQuestFixData::GetInstance();
    const CGameSaveData* data = GetCurrentGameData();
    // 500 lies above the highest id returned below (149), so it cannot be mistaken for a quest.
    if (!table || !data) return 500;
    for (auto it = table->Begin(); !(it == table->End()); ++it) {
        const std::int32_t id = it->id;
        if (id > 149 || static_cast<std::int8_t>(it->requirementIds[0]) < 0) continue;
        if (it->battleScenarioId < 0 || it->battleScenarioId >= 500) continue;
        if (data->GetQuestState(static_cast<std::uint32_t>(id)) == 1) return id;
    }
    return 500;
}

// Marks A and B live in separate sets; setting one does not clear the other.
void SetScenarioMarkA(std::int32_t scenarioId, bool on) {
    if (CGameSaveData* data = GetCurrentGameData()) WriteScenarioBit(data->scenarioUnseen, scenarioId, on);
}

void SetScenarioMarkB(std::int32_t scenarioId, bool on) {
    if (CGameSaveData* data = GetCurrentGameData()) WriteScenarioBit(data->scenarioSeen, scenarioId, on);
}

std::uint32_t GetFeatureBits() {
    const CGameSaveData* data = GetCurrentGameData();
    return data ? data->flagWords3388[0] : 0;
}

std::uint32_t GetNoticeBits() {
    const CGameSaveData* data = GetCurrentGameData();
    return data ? data->words6232[0] : 0;
}

namespace {
bool NeedsNotice(std::uint32_t feature, std::uint32_t notice) {
    // Without game data both words are 0, so the feature test fails and no notice is due.
    return (GetFeatureBits() >> feature & 1u) != 0 && (GetNoticeBits() >> notice & 1u) == 0;
}
} // namespace

bool NeedsNotice7() { return NeedsNotice(7, 1); }
bool NeedsNotice5() { return NeedsNotice(5, 2); }
bool NeedsNotice4() { return NeedsNotice(4, 5); }
bool NeedsNotice3() { return NeedsNotice(3, 4); }
bool NeedsNotice6() { return NeedsNotice(6, 3); }
bool NeedsNotice2() { return NeedsNotice(2, 7); }
// Unlike NeedsNotice, this answers true without game data, because the word then reads 0.
bool IsNoticeBit0Clear() { return (GetNoticeBits() & 1u) == 0; }
bool IsNoticeBit14Clear() { return (GetNoticeBits() >> 14 & 1u) == 0; }
