// The command rows of a story line: what a line changes in the game data and what it
// leaves for the game flow. Parameters are read signed and checked against both ends
// of their range: a negative one must not reach an index below the field it names.
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/app/story/StoryRows.h"
#include "game/data/BagItem.h"
#include "game/data/BattleFixData.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"

namespace {

// Lies outside the family range 0..99, so it cannot be mistaken for a family id.
constexpr std::int32_t kStoryOtherProtagonist = 999;
constexpr std::uint32_t kStoryFreeSkillSlot = 9;
// Families whose characters learn the free skill for command 19's parameters 0..10.
constexpr std::int32_t kStorySkillFamilies[11] = {0, 12, 13, 2, 3, 7, 8, 9, 5, 6, 4};

bool StoryInRange(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

// A character parameter as a family id: 0..99 as it stands, 999 the protagonist not
// chosen; -1 for everything else.
std::int32_t StoryCharacterFamily(const CGameSaveData& block, std::int32_t p) {
    // Families 0 and 11 are the two protagonists: choice 0 gives 11, any other choice gives 0.
    if (p == kStoryOtherProtagonist) return block.protagonistChoice != 0 ? 0 : 11;
    return StoryInRange(p, 0, 99) ? p : -1;
}

CCharacterRecord* StoryCharacterOfFamily(CGameSaveData& block, std::int32_t family) {
    return family < 0 ? nullptr : block.GetCharacter(FamilyIdToCharacterIndex(static_cast<std::uint32_t>(family)));
}

// The range is checked before the table is asked, and an id without a row counts as no scenario.
bool StoryScenarioHasRow(std::int32_t id) {
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    return StoryInRange(id, 0, CGameSaveData::kScenarios - 1) && table != nullptr && table->GetById(id) != nullptr;
}

// A protagonist joining through 999 takes over the chosen one's experience, unless carriedOver is
// set, in which case the record keeps its own. Characters named by family id just join.
void StoryJoin(CGameSaveData& block, std::int32_t p) {
    const std::int32_t family = StoryCharacterFamily(block, p);
    if (family < 0) return;
    block.JoinCharacter(static_cast<std::uint32_t>(family));
    if (p != kStoryOtherProtagonist || block.carriedOver != 0) return;
    CCharacterRecord* joined = StoryCharacterOfFamily(block, family);
    const CCharacterRecord* chosen = StoryCharacterOfFamily(block, block.GetProtagonistFamilyId());
    if (joined != nullptr && chosen != nullptr) joined->experience = chosen->experience;
}

void StoryAddToParty(CGameSaveData& block, std::int32_t p) {
    const std::int32_t index = FamilyIdToCharacterIndex(static_cast<std::uint32_t>(StoryCharacterFamily(block, p)));
    // A member already in the party or a full party leaves everything unchanged.
    if (index < 0 || block.party.HasCharacter(index) || block.party.IsFull()) return;
    block.party.AddMember(static_cast<std::uint32_t>(index));
}

void StoryGiveItem(CGameSaveData& block, std::int32_t itemId) {
    if (!StoryInRange(itemId, 0, 149)) return;
    const CAllItemFixData* items = CAllItemFixData::GetInstance();
    const CItemFixData* item = items != nullptr ? items->GetById(itemId) : nullptr;
    // Only items whose data names bag 1 are given, as they go straight into importantBag.
    if (item == nullptr || item->bag != 1) return;
    block.importantBag.AddItem(itemId, 1);
    block.worldProgress.AddObtainedItem(CBagItem::Make(CBagItem::kItem, static_cast<std::int16_t>(itemId), 1));
}

// Two uses share one parameter: 0..10 teach the skill to a family from the table, 11..14 store
// 1..4 in a head byte, so 12 stores 2. Command 13 writes that same byte, and the later write wins.
void StoryLearnFreeSkills(CGameSaveData& block, std::int32_t p) {
    if (StoryInRange(p, 0, 10)) {
        if (CCharacterRecord* c = StoryCharacterOfFamily(block, kStorySkillFamilies[p])) c->LearnSkillFree(kStoryFreeSkillSlot);
        // Parameter 0 teaches a second character too, picked by character index 1 and not by
        // family id.
        if (p == 0)
            if (CCharacterRecord* second = block.GetCharacter(1)) second->LearnSkillFree(kStoryFreeSkillSlot);
    } else if (StoryInRange(p, 11, 14)) {
        block.headBytes6196[0] = static_cast<std::uint8_t>(p - 10);
    }
}

// Only the argument's low byte decides: 0x0001 sets the flag, 0x0100 clears it. An index outside
// 0..254 makes no change.
void StorySetFlag(CGameSaveData& block, std::int32_t index, std::uint16_t argument) {
    if (!StoryInRange(index, 0, 254)) return;
    const std::uint32_t bit = 1u << (index % 32);
    std::uint32_t& word = block.flagWords3388[index / 32];
    word = (argument & 0xFFu) != 0 ? (word | bit) : (word & ~bit);
}

} // namespace

// False is what stops RunCommands at the next condition. Without game data a command row still
// returns true, so the walk goes on to the row where the line has to stop.
bool StoryThread::RunCommandRow(CStoryAdvanceMgr& owner, const CStoryStep& row) {
    if (IsStoryConditionRow(row)) return false;
    CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) return true;
    const std::int32_t p1 = row.commandArguments[0];
    const std::int32_t p2 = row.commandArguments[1];
    switch (row.commandKind) {
    case 0:
    case 1:
    case 2:
    case 3:
        // The command number is itself the state written: command 3 marks the scenario cleared,
        // command 2 failed.
        if (StoryScenarioHasRow(p1)) block->SetScenarioState(p1, static_cast<std::uint32_t>(row.commandKind));
        break;
    case 4: StoryAddToParty(*block, p1); break;
    case 5:
        // Stored unchecked; GetPendingScenario ignores anything outside 0..499, so -1 withdraws an
        // earlier request.
        pendingScenario = p1;
        pendingScenarioFlag = p2 != 0 ? 1 : 0;
        break;
    case 6:
        // Only noted here; Advance or JumpToLabel follows it once the current commands are done.
        // If several rows ask, the last one counts.
        if (p1 != -1) pendingJumpLabel = static_cast<std::int16_t>(p1);
        break;
    case 7:
        if (StoryInRange(p1, 0, 255)) block->RaiseHighWater(static_cast<std::uint8_t>(p1));
        break;
    case 8:
        if (const std::int32_t f = StoryCharacterFamily(*block, p1); f >= 0) block->LeaveCharacter(static_cast<std::uint32_t>(f));
        break;
    case 9: StoryJoin(*block, p1); break;
    case 10:
        if (const std::int32_t f = StoryCharacterFamily(*block, p1); f >= 0) block->RejoinCharacter(static_cast<std::uint32_t>(f));
        break;
    case 11:
        // Counts up to 100 at most, one more than command 17 can set directly.
        if (block->descriptionIndex < 100) ++block->descriptionIndex;
        break;
    case 12: block->headBytes6196[5] = 1; break;
    case 13:
        if (StoryInRange(p1, 0, 255)) block->headBytes6196[0] = static_cast<std::uint8_t>(p1);
        break;
    case 14:
        if (StoryInRange(p1, 0, 149)) MarkQuestAvailable(p1);
        break;
    case 15:
        if (StoryInRange(p1, 0, 199)) block->mailBox.Add(static_cast<std::uint32_t>(p1));
        break;
    case 17:
        if (StoryInRange(p1, 0, 99)) block->descriptionIndex = static_cast<std::uint32_t>(p1);
        break;
    case 18: StoryGiveItem(*block, p1); break;
    case 19:
        // The notification is queued even when p1 teaches nothing, so a row can use this command
        // for its message alone.
        if (p2 != -1) owner.Notifications().Append(p2);
        StoryLearnFreeSkills(*block, p1);
        break;
    case 20:
        if (StoryInRange(p1, 0, 239)) block->locationValue = static_cast<std::int16_t>(p1);
        break;
    case 21:
        if (StoryInRange(p1, 0, 12)) block->headBytes6196[6] = static_cast<std::uint8_t>(p1);
        break;
    case 22:
        if (StoryInRange(p1, 0, 2)) block->bytes6220[0] = static_cast<std::uint8_t>(p1);
        break;
    default: break;
    }
    // Reached by every command row, including kinds without a case and rows whose parameter was
    // refused, so a row can serve just to set or clear a flag.
    StorySetFlag(*block, row.followUp, row.followUpArgument);
    return true;
}
