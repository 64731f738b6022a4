// The sampling program of 5 tap(s).
#define POSTEFFECT_TAPS 5
#include "PostEffectSampling.hlsli"
