// The sampling program of 1 tap(s).
#define POSTEFFECT_TAPS 0
#include "PostEffectSampling.hlsli"
