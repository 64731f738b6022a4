/*
 * Passes quest and story events from the save data to a table of callbacks reached through one
 * borrowed pointer. Each forwarder checks the pointer and then its own slot, so a table may leave
 * slots null. False means either that nobody handled the event or that the handler answered false.
 */
#include "game/data/StoryAdvanceHooks.h"

namespace {
const SStoryAdvanceHooks* g_storyAdvanceHooks = nullptr;
} // namespace

void SetStoryAdvanceHooks(const SStoryAdvanceHooks* hooks) { g_storyAdvanceHooks = hooks; }

bool NotifyQuestAccepted(std::uint32_t questId) {
    const SStoryAdvanceHooks* h = g_storyAdvanceHooks;
    return h != nullptr && h->onQuestAccepted != nullptr && h->onQuestAccepted(questId);
}

bool NotifyQuestCompleted(std::uint32_t questId) {
    const SStoryAdvanceHooks* h = g_storyAdvanceHooks;
    return h != nullptr && h->onQuestCompleted != nullptr && h->onQuestCompleted(questId);
}

bool CanReevaluateStoryEntries() {
    const SStoryAdvanceHooks* h = g_storyAdvanceHooks;
    return h != nullptr && h->reevaluateEntry != nullptr;
}

bool ReevaluateStoryEntry(std::uint32_t index) {
    const SStoryAdvanceHooks* h = g_storyAdvanceHooks;
    return h != nullptr && h->reevaluateEntry != nullptr && h->reevaluateEntry(index);
}
