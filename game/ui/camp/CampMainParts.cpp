/*
 * Keeps the two objects through which the camp reaches its town and its screens. Both pointers
 * start at neutral objects and never become null, so the getters return references without a
 * check.
 */
#include "game/ui/camp/CampMainParts.h"

namespace {
// Overrides nothing, so every call gets the interface's default answer.
class CNeutralCampTownHooks final : public ICampTownHooks {};
class CNeutralCampMainParts final : public ICampMainParts {};
CNeutralCampTownHooks g_neutralCampTown;
CNeutralCampMainParts g_neutralCampParts;
ICampTownHooks* g_campTown = &g_neutralCampTown;
ICampMainParts* g_campParts = &g_neutralCampParts;
} // namespace

void SetCampTownHooks(ICampTownHooks* hooks) { g_campTown = hooks != nullptr ? hooks : &g_neutralCampTown; }
ICampTownHooks& GetCampTownHooks() { return *g_campTown; }
void SetCampMainParts(ICampMainParts* parts) { g_campParts = parts != nullptr ? parts : &g_neutralCampParts; }
ICampMainParts& GetCampMainParts() { return *g_campParts; }
