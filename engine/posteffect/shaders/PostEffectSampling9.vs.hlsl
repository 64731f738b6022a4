// The sampling program of 9 tap(s).
#define POSTEFFECT_TAPS 9
#include "PostEffectSampling.hlsli"
