/*
 * Keeps a plain flag, not a count: one release undoes any number of set-ups.
 */
#include "game/stage/StageEnvironment.h"

namespace {

bool g_stageEnvironment = false;

} // namespace

void SetupStageEnvironment() { g_stageEnvironment = true; }
void ReleaseStageEnvironment() { g_stageEnvironment = false; }
bool IsStageEnvironmentSetUp() { return g_stageEnvironment; }
