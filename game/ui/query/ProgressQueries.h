#pragma once
// Progress questions of the world map and the quest board over the current game data:
// the scenarios an area lists, the quests on offer that the player has not seen, and
// the features that opened but still wait for their first notice.
#include <cstdint>

// Fills capacity entries with -1, then the listed scenario ids of an area category
// (2..49) in ascending sort key (equal keys keep table order); the count.
std::int32_t ListWorldMapScenarios(std::int32_t* out, std::int32_t capacity, std::int32_t category,
                                   bool includeCleared);
bool IsScenario251Open();
bool IsQuestOffered(std::int32_t questId);
bool IsQuestSeen(std::int32_t questId);
void SetQuestOffered(std::int32_t questId, bool on);
void SetQuestSeen(std::int32_t questId, bool on);
bool HasNewQuest();
// The first quest in table order that is offered at the counter (state 1) and carries
// a battle scenario (a story quest); 500 when there is none or no game data.
std::int32_t FindAvailableStoryQuestId();
void SetScenarioMarkA(std::int32_t scenarioId, bool on);
void SetScenarioMarkB(std::int32_t scenarioId, bool on);

// A feature bit (the story flags' first word) is set while its notice bit (the camp's
// notice word) is still clear.
bool NeedsNotice7(); // feature 7, notice 1
bool NeedsNotice5(); // feature 5, notice 2
bool NeedsNotice4(); // feature 4, notice 5
bool NeedsNotice3(); // feature 3, notice 4
bool NeedsNotice6(); // feature 6, notice 3
bool NeedsNotice2(); // feature 2, notice 7
bool IsNoticeBit0Clear();
bool IsNoticeBit14Clear();
// The two words themselves; 0 without game data.
std::uint32_t GetFeatureBits();
std::uint32_t GetNoticeBits();
