#pragma once
// The story-advance manager sits above the save data yet hears of quests accepted and
// completed from it. It registers its event entry points here; while none are
// registered the events are skipped.
#include <cstdint>

struct SStoryAdvanceHooks {
    bool (*onQuestAccepted)(std::uint32_t questId);
    bool (*onQuestCompleted)(std::uint32_t questId);
    // Works story entry `index` out again from the story script (a loaded slot's
    // entry that was missing or out of place).
    bool (*reevaluateEntry)(std::uint32_t index);
};

// Null unregisters. The hooks are not copied: they must outlive their registration.
void SetStoryAdvanceHooks(const SStoryAdvanceHooks* hooks);
// The manager's answer; false when no manager is registered.
bool NotifyQuestAccepted(std::uint32_t questId);
bool NotifyQuestCompleted(std::uint32_t questId);
// Whether a manager that can re-evaluate story entries is registered.
bool CanReevaluateStoryEntries();
bool ReevaluateStoryEntry(std::uint32_t index);
