#pragma once
// Progress questions of the world map and the quest board over the current game data:
// the scenarios an area lists, and the quests on offer that the player has not seen.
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
void SetScenarioMarkA(std::int32_t scenarioId, bool on);
void SetScenarioMarkB(std::int32_t scenarioId, bool on);
