#pragma once
// The stage environment a render world of its own sets up without a stage: the
// environment maps, sky and fog a scene's lights read. Nothing is read for it yet; the
// set-up and release are kept so the worlds run them in their order.
#include <cstdint>

void SetupStageEnvironment();
void ReleaseStageEnvironment();
bool IsStageEnvironmentSetUp();
