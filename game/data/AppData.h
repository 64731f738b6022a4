#pragma once
// The application data: creates every fixed table singleton in the fixed order, loads
// them all at start-up and destroys them at shutdown. Everything else reaches a table
// through its own singleton.
#include "game/data/ContainerSource.h"
#include "game/data/HermeticManager.h"
#include "game/main/Singleton.h"

#include <cstdint>

class CPackedContainer;

// Fieldless managers whose operations live with the alchemy and the quests.
class CQuestManager : public ISingleton<CQuestManager> {};

class CAppData : public ISingleton<CAppData> {
public:
    CAppData();
    ~CAppData() override;

    // The start-up load: exclusion flags cleared, every table read again from scratch.
    // Nothing happens once quitting was requested. Containers come from the data
    // archive unless another source is given.
    void Initialize(ContainerLoader load = LoadArchiveContainer);
};

// Korean and Traditional Chinese text.
bool IsAsianLanguage();

// Reads every table from packed container 119 and the tables' own resources, then
// runs the post-load steps. Nothing is loaded when container 119 cannot be read.
void LoadAllFixData(ContainerLoader load = LoadArchiveContainer);
// The container part of the load over container 119 already in memory: sub-files
// the container lacks, and empty ones, are skipped. Runs the post-load steps.
void LoadFixDataFromContainer(const CPackedContainer& container);
