#include "source/system/SceneRender.h"

// No graphics device is made yet, so nothing is ever recorded or presented here.
bool HasGraphicsDevice() { return false; }

bool BeginSceneRender(std::uint32_t, std::uint32_t, float, std::uint32_t) { return HasGraphicsDevice(); }

void EndSceneRender() {}
