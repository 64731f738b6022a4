#pragma once
// The effect seams the lower layers declare (the stage's and the renderer's), filled while the effect
// system stands: installed once it is made, removed before it goes, so that without it
// every seam answers its neutral values and plays nothing. The actors' seam is the
// action-effect manager's own (ActionEffectManager.h).
namespace Effect {

void InstallEffectSeams();
void RemoveEffectSeams();

} // namespace Effect
